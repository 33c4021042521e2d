#!/bin/sh
# The player package as CPack builds it: its name (version from the build's own CPack set-up), exactly the
# files players need at the top of the zip, every one named after the plug-in so that unpacking it into the
# game folder overwrites nothing of the game's, Windows line ends, and texts that agree with the code.
set -eu
build_dir=$1
source_dir=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
name=$(sh "$source_dir/scripts/package-name.sh" "$build_dir")
cpack --config "$build_dir/CPackConfig.cmake" -B "$work" >"$work/cpack.txt" 2>&1 || { cat "$work/cpack.txt"; exit 1; }
zip="$work/$name"
[ -f "$zip" ] || { echo "no $zip; cpack wrote:"; ls "$work"; exit 1; }
/usr/bin/python3 - "$zip" "$source_dir" <<'PY'
import os, re, sys, zipfile
zip_path, source = sys.argv[1], sys.argv[2]
version = re.search(r'PluginVersion = "([0-9.]+)"', open(os.path.join(source, "src/shell/Startup.h")).read()).group(1)
verification = open(os.path.join(source, "src/verify/BuildVerification.cpp")).read()
build = dict((k, int(v, 16)) for k, v in re.findall(r"constexpr \S+ (\w+) = (0x[0-9A-Fa-f]+);",
                                                   open(os.path.join(source, "src/verify/HostAddresses.h")).read()))
# The header line as the check writes it for the reference build (format "exe: base=%08lX timestamp=...").
header_line = (f"exe: base={build['ImageBase']:08X} timestamp=0x{build['TimeDateStamp']:08X} "
               f"sizeOfImage=0x{build['SizeOfImage']:08X} machine=0x{build['Machine']:04X}")
problems = []
with zipfile.ZipFile(zip_path) as z:
    names = sorted(z.namelist())
    want = sorted(["OrvaneRawMouseFix.asi", "OrvaneRawMouseFix-README.txt", "OrvaneRawMouseFix-CHANGELOG.txt",
                   "OrvaneRawMouseFix-LICENSE.txt", "orvane-raw-mouse-fix.ini"])
    if names != want:
        sys.exit(f"zip holds {names}, expected {want}")
    if os.path.basename(zip_path) != f"OrvaneRawMouseFix-{version}-win32.zip":
        problems.append(f"{os.path.basename(zip_path)} does not carry the plug-in's version {version}")
    if z.read("OrvaneRawMouseFix.asi")[:2] != b"MZ":
        problems.append("OrvaneRawMouseFix.asi is not a Windows module")
    texts = {}
    for name in want:
        if name.endswith(".asi"):
            continue
        data = z.read(name)
        if b"@" in data or data.count(b"\n") != data.count(b"\r\n"):
            problems.append(f"{name}: unreplaced @ variable or a line end other than CR LF")
        texts[name] = data.decode("utf-8")
    readme = texts["OrvaneRawMouseFix-README.txt"]
    # The log lines a player compares with their own must be the ones the code writes.
    for quoted in re.findall(r'"(exe: [^"%]*)"', verification) + [header_line]:
        if quoted not in readme:
            problems.append(f"the README does not quote the log line {quoted!r}")
    if f"OrvaneRawMouseFix {version}" not in readme or version not in texts["OrvaneRawMouseFix-CHANGELOG.txt"]:
        problems.append(f"the README or the changelog does not name version {version}")
    if "MIT License" not in texts["OrvaneRawMouseFix-LICENSE.txt"]:
        problems.append("the licence file is not the MIT licence")
if problems:
    sys.exit("\n".join(problems))
print("package ok:", os.path.basename(zip_path), "holds", ", ".join(names))
PY
