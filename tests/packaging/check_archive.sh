#!/usr/bin/env bash
# check_archive.sh CMAKE ARCHIVE MANIFEST SHIP FXHOST_EXE
# The archive users download of one build (scripts/make-archive), as they get it:
#   - SHA256SUMS beside it names it, and its checksum holds;
#   - unpacked into an empty folder (by CMAKE, which every lane has), it holds one folder of the
#     archive's name with exactly the files of every shipped set MANIFEST names, each the same as the
#     build's SHIP folder has it, and INSTALL.txt, LICENSE and THIRD-PARTY-NOTICES.txt;
#   - INSTALL.txt names every shipped file;
#   - fxhost validate passes on each plug-in (.fex) there, as installed beside the rest of the set:
#     run by the archive's own fxhost.exe where it holds one (the product's archive), otherwise by
#     FXHOST_EXE, the build's.
set -euo pipefail
cmake=$1 archive=$2 manifest=$3 ship=$4 fxhost_exe=$5
here=$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")
root=$(readlink -f "$here/../..")
zip=$(basename "$archive") name=$(basename "$archive" .zip)
fail() { echo "FAIL $zip: $*" >&2; exit 1; }
[ -f "$archive" ] || fail "missing (the build's target \"package\" makes it)"

sums=$(dirname "$archive")/SHA256SUMS
[ -f "$sums" ] || fail "no SHA256SUMS beside it"
[ "$(awk '{ print $2 }' "$sums")" = "$zip" ] || fail "SHA256SUMS names $(awk '{ print $2 }' "$sums" | paste -sd ' '), not $zip alone"
(cd "$(dirname "$archive")" && sha256sum --check --quiet SHA256SUMS) || fail "its checksum does not hold"

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
(cd "$unpacked" && "$cmake" -E tar xf "$archive") || fail "cannot be unpacked"
[ "$(ls -A "$unpacked")" = "$name" ] || fail "holds $(ls -A "$unpacked" | paste -sd ' '), not one folder $name"
set_dir=$unpacked/$name

shipped=$(awk '!/^#/ && NF { $1 = ""; print }' "$manifest" | tr ' ' '\n' | sed '/^$/d' | sort)
expected=$(printf '%s\n' $shipped INSTALL.txt LICENSE THIRD-PARTY-NOTICES.txt | sort)
got=$(cd "$set_dir" && find . -mindepth 1 | sed 's|^\./||' | sort)
[ "$got" = "$expected" ] || fail "holds [$(echo $got)], not [$(echo $expected)]"
for file in $shipped; do
  cmp -s "$set_dir/$file" "$ship/$file" || fail "its $file differs from the build's $ship/$file"
  grep -qF "$file" "$set_dir/INSTALL.txt" || fail "INSTALL.txt does not name $file"
done
cmp -s "$set_dir/LICENSE" "$root/LICENSE" || fail "its LICENSE differs from the project's"
cmp -s "$set_dir/THIRD-PARTY-NOTICES.txt" "$root/THIRD-PARTY-NOTICES.txt" || fail "its notices differ from the project's"

exe=$fxhost_exe
[ -f "$set_dir/fxhost.exe" ] && exe=$set_dir/fxhost.exe
plugins=$(cd "$set_dir" && find . -maxdepth 1 -name '*.fex' | sed 's|^\./||' | sort)
[ -n "$plugins" ] || fail "holds no plug-in"
for plugin in $plugins; do
  out=$(FXHOST_EXE=$exe "$root/scripts/fxhost" validate "$set_dir/$plugin" 2>&1) ||
    { echo "$out" >&2; fail "fxhost validate fails on $plugin"; }
  echo "ok $zip: fxhost validate $plugin ($(basename "$exe") from $(dirname "$exe"))"
done
echo "ok $zip: checksum, the files of every set as shipped, INSTALL.txt, LICENSE and notices"
