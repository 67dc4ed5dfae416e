#!/usr/bin/env bash
# check_version.sh WINDRES VERSION FILE...
# Each file carries the version resource of VERSION (the project's version, from project() in the
# top-level CMakeLists.txt): its FILEVERSION and PRODUCTVERSION are VERSION's numbers, its texts
# FileVersion and ProductVersion are VERSION, OriginalFilename is the file's own name, and it names
# the product, describes the file and carries the copyright line. WINDRES, the build's resource
# compiler, reads the resources back out of the file.
set -euo pipefail
windres=$1 version=$2
shift 2
IFS=. read -r major minor patch <<<"$version"
numbers="$major, $minor, $patch, 0"
for file in "$@"; do
  name=$(basename "$file")
  fail() { echo "FAIL $name: $*" >&2; exit 1; }
  [ -f "$file" ] || fail "missing"
  info=$("$windres" -i "$file" -O rc 2>/dev/null | sed -n '/ VERSIONINFO$/,/^END$/p') || true
  [ -n "$info" ] || fail "carries no version resource"
  value() { sed -n "s/^ *VALUE \"$1\", \"\(.*\)\"\$/\1/p" <<<"$info"; }
  for field in FILEVERSION PRODUCTVERSION; do
    got=$(sed -n "s/^ *$field //p" <<<"$info")
    [ "$got" = "$numbers" ] || fail "$field is \"$got\", not \"$numbers\""
  done
  for field in FileVersion ProductVersion; do
    [ "$(value $field)" = "$version" ] || fail "$field is \"$(value $field)\", not \"$version\""
  done
  [ "$(value OriginalFilename)" = "$name" ] || fail "OriginalFilename is \"$(value OriginalFilename)\""
  for field in ProductName FileDescription LegalCopyright; do
    [ -n "$(value $field)" ] || fail "no $field"
  done
  echo "ok $name: version $version, \"$(value FileDescription)\", $(value LegalCopyright)"
done
