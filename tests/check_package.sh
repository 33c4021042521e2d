#!/bin/sh
# The player package as CPack builds it: its name (version from the build's own CPack set-up), exactly the
# files players need at the top of the zip, every one named after the plug-in so that unpacking it into the
# game folder overwrites nothing of the game's, Windows line ends, texts that agree with the code, the
# notices of the libraries linked into the .asi, and a SHA-256 list of the other files that the package
# build also printed. No file in it carries the INI's own name, so an update can never replace a player's
# settings: the second half unpacks the zip over an edited install with "Replace all", as Windows
# Explorer does, and reads the settings back from the plug-in's log.
#   check_package.sh BUILD_DIR WINE ASI_LOADER   (run through wine-test.sh: the loader runs under Wine)
set -eu
build_dir=$1
wine=$2
loader=$3
source_dir=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
name=$(sh "$source_dir/scripts/package-name.sh" "$build_dir")
cpack --config "$build_dir/CPackConfig.cmake" -B "$work" >"$work/cpack.txt" 2>&1 || { cat "$work/cpack.txt"; exit 1; }
zip="$work/$name"
[ -f "$zip" ] || { echo "no $zip; cpack wrote:"; ls "$work"; exit 1; }
/usr/bin/python3 - "$zip" "$source_dir" "$work/cpack.txt" <<'PY'
import hashlib, os, re, sys, zipfile
zip_path, source, cpack_output = sys.argv[1], sys.argv[2], open(sys.argv[3]).read()
version = re.search(r'PluginVersion = "([0-9.]+)"', open(os.path.join(source, "src/shell/ProcessState.h")).read()).group(1)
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
                   "OrvaneRawMouseFix-LICENSE.txt", "OrvaneRawMouseFix-NOTICES.txt", "OrvaneRawMouseFix-SHA256.txt",
                   "OrvaneRawMouseFix-defaults.ini"])
    if names != want:
        sys.exit(f"zip holds {names}, expected {want}")
    if any(name.lower() == "orvane-raw-mouse-fix.ini" for name in names):
        sys.exit("the zip holds a file under the INI's name: an update would replace the player's settings")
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
    # Tuning starts with a copy of the defaults under the INI's name; both texts say so.
    for name in ["OrvaneRawMouseFix-README.txt", "OrvaneRawMouseFix-defaults.ini"]:
        if "copy" not in texts[name] or "orvane-raw-mouse-fix.ini" not in texts[name]:
            problems.append(f"{name} does not tell to copy the defaults to orvane-raw-mouse-fix.ini")
    # The log lines a player compares with their own must be the ones the code writes.
    for quoted in re.findall(r'"(exe: [^"%]*)"', verification) + [header_line]:
        if quoted not in readme:
            problems.append(f"the README does not quote the log line {quoted!r}")
    if f"OrvaneRawMouseFix {version}" not in readme or version not in texts["OrvaneRawMouseFix-CHANGELOG.txt"]:
        problems.append(f"the README or the changelog does not name version {version}")
    if "MIT License" not in texts["OrvaneRawMouseFix-LICENSE.txt"]:
        problems.append("the licence file is not the MIT licence")
    # The runtime libraries linked statically into the .asi, each with the licence text its notice needs.
    notices = texts["OrvaneRawMouseFix-NOTICES.txt"]
    for library, licence_words in [("mingw-w64 C runtime", "Redistributions in binary form must reproduce"),
                                   ("winpthreads", "Permission is hereby granted, free of charge"),
                                   ("libgcc and libstdc++", "GCC RUNTIME LIBRARY EXCEPTION")]:
        if library not in notices or licence_words not in notices:
            problems.append(f"the notices lack {library} or its licence text ({licence_words!r})")
    # One line per other file, "<sha256>  <name>", in name order, each matching the file in the zip, and the
    # same lines in what the package build printed.
    listed = texts["OrvaneRawMouseFix-SHA256.txt"].splitlines()
    expected = [f"{hashlib.sha256(z.read(name)).hexdigest()}  {name}" for name in names
                if name != "OrvaneRawMouseFix-SHA256.txt"]
    if listed != expected:
        problems.append(f"the SHA-256 list {listed} does not match the zip's files {expected}")
    for line in expected:
        if line not in cpack_output:
            problems.append(f"the package build did not print {line!r}")
if problems:
    sys.exit("\n".join(problems))
print("package ok:", os.path.basename(zip_path), "holds", ", ".join(names))
print(texts["OrvaneRawMouseFix-SHA256.txt"].replace("\r\n", "\n"), end="")
PY

# An update over an edited install. The install: an older unpacking of the package (every file differs
# from the new one) plus the player's own INI, copied from the defaults and edited. The new zip is then
# unpacked over it with every file replaced. Each file of the zip must now be the new one, the player's
# INI untouched, and the plug-in must run with the player's settings.
install="$work/install"
/usr/bin/python3 - "$zip" "$install" <<'PY'
import os, sys, zipfile
zip_path, install = sys.argv[1], sys.argv[2]
os.makedirs(install)
with zipfile.ZipFile(zip_path) as z:
    for name in z.namelist():
        with open(os.path.join(install, name), "wb") as old:
            old.write(b"an older version of " + name.encode() + b"\r\n")
    defaults = z.read("OrvaneRawMouseFix-defaults.ini").decode("utf-8")
    edited = defaults.replace("\r\nGlobal=1.0\r\n", "\r\nGlobal=2.5\r\n").replace("\r\nY=1.0\r\n", "\r\nY=0.8\r\n")
    edited = edited.replace("\r\nFollowBehind=1\r\n", "\r\nFollowBehind=0\r\n")
    if edited.count("=2.5") != 1 or "Y=0.8" not in edited or "FollowBehind=0" not in edited:
        sys.exit("the defaults file no longer holds Global=1.0, Y=1.0 and FollowBehind=1 on lines of their own")
    with open(os.path.join(install, "orvane-raw-mouse-fix.ini"), "w", newline="") as ini:
        ini.write(edited)
    z.extractall(install)  # "Replace all"
    for name in z.namelist():
        if open(os.path.join(install, name), "rb").read() != z.read(name):
            sys.exit(f"{name} was not replaced by the new version")
    if open(os.path.join(install, "orvane-raw-mouse-fix.ini"), newline="").read() != edited:
        sys.exit("the player's orvane-raw-mouse-fix.ini changed")
PY
windows_path() { printf 'Z:%s' "$1" | tr / '\\'; }
status=0
"$wine" "$loader" "$(windows_path "$install/OrvaneRawMouseFix.asi")" \
  --wait-for "$(windows_path "$install/orvane-raw-mouse-fix.log")" "config: Global=" >"$work/loader.txt" 2>&1 || status=$?
# The Wine server ends a process that is slow to go after ExitProcess with SIGKILL (exit 137 here, the
# Windows exit code lost): on a loaded emulated machine that can meet a loader that was done. The log
# below still shows whether it got its line; a loader that said why it failed, or ended otherwise, fails.
if [ "$status" = 137 ] && ! grep -q '^asi_loader: ' "$work/loader.txt"; then
  echo "note: the loader's process was ended with SIGKILL (exit 137) on its way out; its log is judged below"
elif [ "$status" != 0 ]; then
  echo "the loader failed (exit $status):"; cat "$work/loader.txt"; exit 1
fi
/usr/bin/python3 - "$install/orvane-raw-mouse-fix.log" <<'PY'
import re, sys
messages = [re.sub(r"^\S+ \+\s*\S+ ms \[t\s*\d+\] ", "", line) for line in open(sys.argv[1], newline="").read().split("\r\n")]
want = ["config: DirectCamera=1 RawPitch=1 RawAim=1 WallStop=0; AutoCamera FollowBehind=0 TiltWhileMoving=1 "
        "AvoidWalls=1 CombatFraming=1 ScriptedViews=1",
        "config: Global=2.500 X=1.000 Y=0.800 AimX=0.700 AimY=0.700 ZoomMatch=1 AimZoomed=1.000 UseGameSlider=1"]
settings = [m for m in messages if m.startswith("config:")]
if settings != want:
    sys.exit("after the update the plug-in did not run with the player's settings:\n  " + "\n  ".join(settings))
print("update over an edited install with \"Replace all\": the player's INI kept, the plug-in logged")
for line in settings:
    print("  " + line)
PY
