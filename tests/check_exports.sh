#!/bin/sh
# Checks the plug-in's PE tables: the one export is exactly InitializeASI, and every import is a
# system DLL (no libgcc, libstdc++ or winpthread runtime DLLs to ship).
set -eu
dll="$1"
dump=$(i686-w64-mingw32-objdump -p "$dll")
exports=$(printf '%s\n' "$dump" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | grep -E '^\s+\[' | awk '{print $NF}')
if [ "$exports" != "InitializeASI" ]; then
  echo "FAIL: exports are: $exports"; exit 1
fi
imports=$(printf '%s\n' "$dump" | grep -i 'DLL Name:' | awk '{print tolower($3)}' | sort -u)
for dll_name in $imports; do
  case "$dll_name" in
    kernel32.dll|user32.dll|msvcrt.dll|advapi32.dll|ntdll.dll|api-ms-win-*) ;;
    *) echo "FAIL: imports a non-system DLL: $dll_name"; exit 1 ;;
  esac
done
echo "exports: $exports; imports: $(echo $imports)"
