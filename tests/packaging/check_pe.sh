#!/usr/bin/env bash
# check_pe.sh [--64] FILE [EXPORT...]
# Checks a shipped file: a PE32 (i686) DLL, or with --64 a PE32+ (x86-64) one (or, for a .exe, a
# program), that imports only Windows system libraries, exports exactly the named functions, and
# carries neither debug sections nor a symbol table.
set -euo pipefail
objdump=i686-w64-mingw32-objdump format=pei-i386 form="PE32 i686"
if [ "${1:-}" = --64 ]; then
  objdump=x86_64-w64-mingw32-objdump format=pei-x86-64 form="PE32+ x86-64"
  shift
fi
file="$1"; shift
fail() { echo "FAIL $(basename "$file"): $*" >&2; exit 1; }
[ -f "$file" ] || fail "missing"
dump=$("$objdump" -p "$file")
grep -q "file format $format\$" <<<"$dump" || fail "not a $form file"
characteristics=$(sed -n '/^Characteristics/,/^$/p' <<<"$dump")
if [[ $file == *.exe ]]; then
  ! grep -qE '^\s*DLL$' <<<"$characteristics" || fail "a DLL, not a program"
else
  grep -qE '^\s*DLL$' <<<"$characteristics" || fail "not a DLL"
fi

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

# Release files carry no debug information.
debug=$("$objdump" -h "$file" | awk '$2 ~ /^\.(debug|zdebug)/ {print $2}')
[ -z "$debug" ] || fail "carries debug sections: $(echo $debug)"
! "$objdump" -f "$file" | grep -q 'HAS_SYMS' || fail "carries a symbol table"

echo "ok $(basename "$file") ($(stat -c %s "$file") bytes): imports $(echo $imports); exports [$(echo $exports)]; no debug sections"
