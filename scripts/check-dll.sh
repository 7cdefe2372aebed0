#!/usr/bin/env bash
# Reads a plug-in DLL's export and import tables: it must export plugMain and
# nothing else (no ordinal-only entry either) and import only from the
# system's own DLLs, so that a host needs nothing installed beside it. In a
# 32-bit DLL plugMain must also be __stdcall: it returns with "ret $0xc",
# removing its three arguments, as a host expects.
# Usage: check-dll.sh OBJDUMP DLL
set -euo pipefail
objdump=$1 dll=$2
allowed="kernel32.dll user32.dll msvcrt.dll"
tables=$("$objdump" -p "$dll")

names=$(awk '/^\[Ordinal\/Name Pointer\] Table/ {on = 1; next}
             on && /^[ \t]*\[ *[0-9]+\]/ {print $NF; next}
             {on = 0}' <<<"$tables")
entries=$(grep -cE '^[[:space:]]*\[ *[0-9]+\] \+base\[' <<<"$tables" || true)
imports=$(sed -nE 's/^[[:space:]]*DLL Name: (.*)$/\1/p' <<<"$tables" | tr '[:upper:]' '[:lower:]' | sort -u)

status=0
if [ "$names" != "plugMain" ] || [ "$entries" != 1 ]; then
  echo "$dll: exports $(tr '\n' ' ' <<<"$names")($entries entries), expected plugMain alone"
  status=1
fi
for dep in $imports; do
  if [[ " $allowed " != *" $dep "* ]]; then
    echo "$dll: imports $dep, beyond $allowed"
    status=1
  fi
done
[ -n "$imports" ] || { echo "$dll: no import table read"; status=1; }
if grep -q 'file format pei-i386' <<<"$tables"; then
  base=$(awk '$1 == "ImageBase" {print $2}' <<<"$tables")
  rva=$(awk '/\+base\[/ && /Export RVA/ {print $(NF - 2); exit}' <<<"$tables")
  start=$((0x$base + 0x$rva))
  ret=$("$objdump" -d --start-address=$start --stop-address=$((start + 256)) "$dll" |
        grep -m1 -E '\sret' | sed -E 's/.*\t//; s/ +/ /g' || true)
  if [ "$ret" != 'ret $0xc' ]; then
    echo "$dll: plugMain returns with \"$ret\", expected \"ret \$0xc\" (__stdcall)"
    status=1
  fi
fi
[ $status -ne 0 ] || echo "$dll: exports plugMain; imports $(tr '\n' ' ' <<<"$imports")"
exit $status
