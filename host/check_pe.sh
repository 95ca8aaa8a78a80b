#!/usr/bin/env bash
# Checks the built plug-in as the editor's loader sees it: a 32-bit x86 DLL whose export
# directory is named Velbrin.qvf, whose one export is GetFilterTable at ordinal 1, with no
# resources, importing exactly the five system functions it calls and nothing else.
# Usage: check_pe.sh Velbrin.qvf [objdump]
set -euo pipefail
dll=$1
objdump=${2:-i686-w64-mingw32-objdump}

dump=$("$objdump" -p "$dll")
headers=$("$objdump" -h "$dll")
failed=0

expect() {  # description, pattern that must match a line of the dump
  if ! grep -Eq -- "$2" <<<"$dump"; then
    echo "FAIL: $1" >&2
    failed=1
  fi
}

expect "PE32 image for i386" '^Magic[[:space:]]+010b[[:space:]]+\(PE32\)'
expect "pei-i386 file format" 'file format pei-i386$'
expect "marked as a DLL" '^[[:space:]]+DLL$'
expect "export directory named Velbrin.qvf" '^Name[[:space:]]+[0-9a-f]+ Velbrin\.qvf$'
expect "ordinal base 1" '^Ordinal Base[[:space:]]+1$'
expect "one export address" 'Export Address Table[[:space:]]+00000001$'
expect "one export name" '\[Name Pointer/Ordinal\] Table[[:space:]]+00000001$'
expect "GetFilterTable is the first ordinal, by name" '^[[:space:]]+\[ +0\] GetFilterTable$'
expect "empty resource directory" '^Entry 2 00000000 00000000 Resource Directory'
if grep -q '\.rsrc' <<<"$headers"; then
  echo "FAIL: the module has a resource section" >&2
  failed=1
fi

# Every imported function as DLL!name, sorted, from the interpreted import tables.
imports=$(awk '
  /^[[:space:]]*DLL Name:/ { dll = toupper($3); next }
  /^[[:space:]]*$/ { next }
  dll != "" && /^[[:space:]]+[0-9a-f]+[[:space:]]+[0-9]+[[:space:]]+[A-Za-z_]/ { print dll "!" $3; next }
  /^There is|^The Export/ { dll = "" }
' <<<"$dump" | sort)
wanted=$(printf '%s\n' KERNEL32.DLL!VirtualAlloc KERNEL32.DLL!VirtualFree KERNEL32.DLL!lstrlenA \
  USER32.DLL!GetKeyState USER32.DLL!wsprintfA | sort)
if [ "$imports" != "$wanted" ]; then
  echo "FAIL: imports differ from the five system functions:" >&2
  diff <(echo "$wanted") <(echo "$imports") >&2 || true
  failed=1
fi

[ "$failed" -eq 0 ] && echo "$dll: PE layout, export and imports as expected"
exit "$failed"
