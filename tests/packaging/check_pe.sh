#!/usr/bin/env bash
# check_pe.sh FILE [EXPORT...]
# Checks that FILE is a PE32 (i686) DLL that imports only Windows system libraries and exports
# exactly the named functions.
set -euo pipefail
file="$1"; shift
objdump=i686-w64-mingw32-objdump
fail() { echo "FAIL $(basename "$file"): $*" >&2; exit 1; }
[ -f "$file" ] || fail "missing"
dump=$("$objdump" -p "$file")
grep -q 'file format pei-i386' <<<"$dump" || fail "not a PE32 i686 file"
grep -q 'Characteristics.*' <<<"$dump" || true
grep -qE '^\s*DLL$|\bDLL\b' <<<"$dump" || fail "not a DLL"

allowed='^(kernel32|user32|gdi32|comctl32|comdlg32|shell32|advapi32|ole32|oleaut32|msvcrt|ws2_32|shlwapi|version|uxtheme)\.dll$'
imports=$(sed -n 's/^\s*DLL Name: //p' <<<"$dump" | tr 'A-Z' 'a-z' | sort -u)
for dll in $imports; do
  grep -qE "$allowed" <<<"$dll" || fail "imports $dll, which is not a Windows system library"
done

# Export names: the lines of the [Ordinal/Name Pointer] Table.
exports=$(sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$dump" | sed -n 's/^\s*\[ *[0-9]*\] //p' | sort)
expected=$(printf '%s\n' "$@" | sed '/^$/d' | sort)
if [ "$exports" != "$expected" ]; then
  fail "exports differ: got [$(echo $exports)], expected [$(echo $expected)]"
fi
echo "ok $(basename "$file"): imports $(echo $imports); exports [$(echo $exports)]"
