#!/usr/bin/env python3
"""No C++ exception can start in the plug-in: the .asi's link map (with its cross-reference table) holds
none of the code that throws, rethrows, catches or unwinds for a catch. The fixture plug-in that throws
on purpose is read the same way and must be flagged, so the check is known to read a real map.

usage: check_no_throw.py PLUGIN_MAP THROWING_FIXTURE_MAP
"""
import sys

# Entry points of C++ exception handling: any one of them in the map means a throw or a catch site.
EXCEPTION_SYMBOLS = (
    "__cxa_throw",
    "__cxa_rethrow",
    "__cxa_begin_catch",
    "__gxx_personality_v0",
    "_Unwind_RaiseException",
    "_Unwind_Resume_or_Rethrow",
)
CROSS_REFERENCE_HEADER = "Cross Reference Table"


def exception_symbols(map_path):
    """{symbol: [the files that ask for it]} for every exception symbol linked in; None when the map
    has no cross-reference table."""
    with open(map_path, encoding="utf-8", errors="replace") as handle:
        lines = handle.read().splitlines()
    try:
        start = lines.index(CROSS_REFERENCE_HEADER)
    except ValueError:
        return None
    found = {}
    current = None
    for line in lines[start + 1:]:
        if line and not line[0].isspace():
            fields = line.split()
            current = fields[0] if fields and fields[0] in EXCEPTION_SYMBOLS else None
            if current:
                found[current] = []
        elif current and line.strip():
            found[current].append(line.strip())
    return found


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip().splitlines()[-1])
        return 2
    plugin_map, fixture_map = argv[1], argv[2]

    fixture = exception_symbols(fixture_map)
    if not fixture or "__cxa_throw" not in fixture:
        print(f"FAIL: the throwing fixture's map {fixture_map} shows no __cxa_throw: the check cannot see throws")
        return 1

    plugin = exception_symbols(plugin_map)
    if plugin is None:
        print(f"FAIL: {plugin_map} has no cross-reference table (link with -Wl,--cref)")
        return 1
    if plugin:
        for symbol, askers in sorted(plugin.items()):
            print(f"FAIL: the plug-in links {symbol}, asked for by: {', '.join(askers) or '(nothing named)'}")
        return 1
    print(f"no C++ exception code in the plug-in (fixture flagged: {', '.join(sorted(fixture))})")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
