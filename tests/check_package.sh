#!/bin/sh
# The player package as CPack builds it: its name and exactly the three files players need, at the top
# of the zip so that it unpacks straight into the game's plug-in folder.
set -eu
build_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cpack --config "$build_dir/CPackConfig.cmake" -B "$work" >"$work/cpack.txt" 2>&1 || { cat "$work/cpack.txt"; exit 1; }
zip="$work/OrvaneRawMouseFix-1.0.1-win32.zip"
[ -f "$zip" ] || { echo "no $zip; cpack wrote:"; ls "$work"; exit 1; }
/usr/bin/python3 - "$zip" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    names = sorted(z.namelist())
    want = sorted(["OrvaneRawMouseFix.asi", "README.txt", "orvane-raw-mouse-fix.ini"])
    if names != want:
        sys.exit(f"zip holds {names}, expected {want}")
    if z.read("OrvaneRawMouseFix.asi")[:2] != b"MZ":
        sys.exit("OrvaneRawMouseFix.asi is not a Windows module")
    for text in ("README.txt", "orvane-raw-mouse-fix.ini"):
        data = z.read(text)
        if b"@" in data or data.count(b"\n") != data.count(b"\r\n"):
            sys.exit(f"{text}: unreplaced @ variable or a line end other than CR LF")
print("package ok:", ", ".join(names))
PY
