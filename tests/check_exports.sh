#!/bin/sh
# Checks the plug-in's PE tables: the one export is exactly InitializeASI, every import is a system DLL
# (no libgcc, libstdc++ or winpthread runtime DLLs to ship), and Windows will run the guarded read's
# exception handler: NO_SEH (0x0400) clear in DllCharacteristics and no load configuration, so no SafeSEH
# table that could leave the handler out. Wine runs the handler either way, so only the file can show it.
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
characteristics=$(printf '%s\n' "$dump" | awk '$1 == "DllCharacteristics" {print $2}')
if [ -z "$characteristics" ] || [ $((0x$characteristics & 0x400)) -ne 0 ]; then
  echo "FAIL: DllCharacteristics 0x$characteristics: NO_SEH set (or unreadable), no exception handler would run"; exit 1
fi
load_config=$(printf '%s\n' "$dump" | awk '/Load Configuration Directory/ {print $3 $4}')
if [ "$load_config" != "0000000000000000" ]; then
  echo "FAIL: a load configuration ($load_config): its SafeSEH table must list the guard's handler"; exit 1
fi
echo "exports: $exports; imports: $(echo $imports); DllCharacteristics 0x$characteristics, no load configuration"
