#!/usr/bin/env bash
# framework_test.sh LAUNCHER FXHOST_EXE FRAMEWORK_VDF REFUSING_VDF...
# A filter with the habits of modules built on the later SDK's framework (framework_module.cpp)
# beside the bridge, through fxhost as a user runs it: its settings are kept in the project as the
# script call the filter writes, and restored in another process through its own function (its data
# holds a pointer to itself, which a copy of its memory would break); it reads pixmaps and the frame
# fields of version 14; a saved call it cannot take is refused on one line and it keeps its
# settings. Filters that ask for what an effect cannot give (no 32-bit pixels, a larger picture,
# half the frame rate) pass their frames through, say so on one line, and validate names them.
. "$(dirname "$0")/../host/fxhost_script.sh"
install_set "$work/bridge" bridge
cp "${@:3}" "$work/bridge/"
cd "$work"
effect="Framework habitsKorvex (V3.1.1)"

ffmpeg -nostdin -v error -f lavfi -i "testsrc=size=64x48:rate=25" -frames:v 2 -f rawvideo -pix_fmt bgra clip.bgra ||
  fail "no clip"

# render NAME OPTION...: two frames from frame 5 at 30000/1001, the image bottom line first, with the
# bridge's log in NAME.log; the picture in NAME.bgra.
render() {
  local name=$1; shift
  rm -f "$name.log"
  KORVEX_LOG="Z:$work/$name.log" fx render bridge/Korvex.fex "$effect" --size 64x48 --frames 2 --first-frame 5 \
    --rate 30000/1001 --origin bottom --in clip.bgra --out "$name.bgra" "$@" >/dev/null 2>"$name.err" ||
    fail "render $name: $(cat "$name.err")"
}
# pixel FILE FRAME INDEX: the blue, green and red bytes of pixel INDEX of the frame as one number.
pixel() {
  local b g r
  read -r b g r < <(od -An -tu1 -j $(($2 * 64 * 48 * 4 + $3 * 4)) -N 3 "$1")
  echo $((b + 256 * g + 65536 * r))
}
# colour FILE FRAME: blue and green of a pixel below the top row ("B G").
colour() { od -An -tu1 -j $(($2 * 64 * 48 * 4 + 64 * 4 * 10 + 40)) -N 2 "$1" | xargs; }
faults() { tr -d '\r' <"$1" | grep -o '[*]\{4\} ERROR [*]\{4\}.*'; }

# --- the default settings are the script call the filter writes --------------------------------
out=$(fx params bridge/Korvex.fex "$effect" --json) || fail "params exited $?"
grep -q '"name": "FILTERDATA".*"script": "Config(40, 200)"' <<<"$out" || fail "params: no script text: $out"

render default
[ "$(colour default.bgra 0)" = "40 200" ] || fail "default: not the filter's picture: $(colour default.bgra 0)"
[ -z "$(faults default.log)" ] || fail "default: a fault: $(faults default.log)"
# What the filter saw, frame by frame: source and output frame numbers, the start time in 100 ns,
# the preview flag (a frame 360 pixels wide or less), the output frame, one source frame, the rate.
for k in 0 1; do
  f=$((5 + k)) start=$(( ((5 + k) * 10000000 * 1001 + 15000) / 30000 ))
  expected="$f $f $start 1 $f 1 30000 1001" seen=""
  for i in 0 1 2 3 4 5 6 7; do seen="$seen $(pixel default.bgra $k $i)"; done
  [ "${seen# }" = "$expected" ] || fail "frame $k: the filter saw \"${seen# }\", not \"$expected\""
done

# --- settings saved from the dialog in one process, restored in another ------------------------
fx dialog bridge/Korvex.fex "$effect" --save 0=saved.bin >/dev/null 2>dialog.err || fail "dialog: $(cat dialog.err)"
grep -aq 'Config(1, 2)' saved.bin || fail "the saved block is not the filter's call: $(od -c saved.bin | head -3)"
render restored --opaque 0=saved.bin
[ "$(colour restored.bgra 1)" = "1 2" ] || fail "restored: the settings did not follow: $(colour restored.bgra 1)"
[ -z "$(faults restored.log)" ] || fail "restored: a fault: $(faults restored.log)"

# --- blocks the filter cannot take: refused on one line, the filter keeps its settings ----------
for bad in 'Config(1)' 'Other(1, 2)' 'Config(1, "x")' 'Config(1, 2'; do
  printf '#vdf-script 1\n%s\0' "$bad" >bad.bin
  render bad --opaque 0=bad.bin
  [ "$(colour bad.bgra 0)" = "40 200" ] || fail "$bad: not the default picture: $(colour bad.bgra 0)"
  [ "$(faults bad.log | grep -c 'saved settings refused')" = 1 ] ||
    fail "$bad: not one refusal line: $(faults bad.log)"
  [ "$(grep -c '^fxhost: warning: Filter="Framework habits": saved settings refused' bad.err)" = 1 ] ||
    fail "$bad: render does not say so in one line: $(cat bad.err)"
done
# Without a log of the person's own, render says so all the same.
fx render bridge/Korvex.fex "$effect" --size 64x48 --frames 2 --in clip.bgra --out bad.bgra --opaque 0=bad.bin \
  >/dev/null 2>bad.err || fail "render without a log: $(cat bad.err)"
grep -q '^fxhost: warning: Filter="Framework habits": saved settings refused' bad.err ||
  fail "render without a log does not say so: $(cat bad.err)"
fx render bridge/Korvex.fex "$effect" --size 64x48 --frames 2 --in clip.bgra --out good.bgra --opaque 0=saved.bin \
  >/dev/null 2>good.err || fail "render: $(cat good.err)"
! grep -q 'warning' good.err || fail "a warning for settings it took: $(cat good.err)"

# --- aligned rows: where the editor's rows keep the promise and where they do not -----------------
# (61 pixels: rows of 244 bytes; a padding of 4 bytes: rows of 260 or 276; 64 pixels: rows of 256)
for shape in 61x48:0 61x48:4 64x48:0 64x48:4; do
  size=${shape%:*} pad=${shape#*:} w=${shape%x*}
  ffmpeg -nostdin -v error -f lavfi -i "testsrc=size=64x48:rate=25" -frames:v 2 -vf "crop=$w:48:0:0" \
    -f rawvideo -pix_fmt bgra -y in.bgra || fail "no clip $size"
  rm -f aligned.log
  KORVEX_LOG="Z:$work/aligned.log" fx render bridge/Korvex.fex "Framework alignedKorvex (V3.1.1)" --size "$size" \
    --frames 2 --pitch-pad "$pad" --in in.bgra --out aligned.bgra >/dev/null 2>aligned.err ||
    fail "render aligned $shape: $(cat aligned.err)"
  [ -z "$(faults aligned.log)" ] || fail "aligned $shape: a fault: $(faults aligned.log)"
  # Every pixel of the last column is the filter's (blue 40, green 200), the source's red kept.
  last=$(od -An -tu1 -j $(((w * 30 + w - 1) * 4)) -N 3 aligned.bgra | xargs)
  red=$(od -An -tu1 -j $(((w * 30 + w - 1) * 4 + 2)) -N 1 in.bgra | xargs)
  [ "$last" = "40 200 $red" ] || fail "aligned $shape: the last column is \"$last\", not \"40 200 $red\""
done

# --- validate passes the well-behaved filter alone beside the bridge -------------------------------
install_set alone bridge
cp bridge/framework.vdf alone/
out=$(fx validate alone/Korvex.fex 2>&1) || fail "validate of the framework filter alone: $out"
guid=$(fx list alone/Korvex.fex | grep -A3 ': Framework habitsKorvex' | sed -n 's/^ *GUID *//p' | tr -d '\r')
[ -n "$guid" ] || fail "list: no GUID for the framework filter"
! grep -q "warning: every frame of $guid" <<<"$out" || fail "validate warns of the framework filter: $out"
# A filter that silently does nothing passes, with one warning in its session line.
install_set idle bridge
cp bridge/framework_idle.vdf idle/
out=$(fx validate idle/Korvex.fex 2>&1) || fail "validate of the idle filter: $out"
[ "$(grep -c 'warning: every frame of .* came out black while its input moved' <<<"$out")" = 1 ] ||
  fail "validate does not warn once of the idle filter: $out"

# --- filters that ask for what an effect cannot give: frames passed through, one line each -----
for refusal in "not_supported:Framework refusing:does not take 32-bit RGB pixels" \
  "scope:Framework scope:makes a picture of another size than its source" \
  "alters:Framework halves:changes the frame rate or the number of frames"; do
  file=${refusal%%:*} rest=${refusal#*:}
  name=${rest%%:*} why=${rest#*:}
  rm -f refusing.log
  KORVEX_LOG="Z:$work/refusing.log" fx render bridge/Korvex.fex "${name}Korvex (V3.1.1)" --size 64x48 --frames 2 \
    --in clip.bgra --out refusing.bgra >/dev/null 2>refusing.err || fail "render $name: $(cat refusing.err)"
  cmp -s clip.bgra refusing.bgra || fail "$name: the frames did not pass through"
  [ "$(faults refusing.log | grep -c "Filter=\"$name\" $why.*: its frames pass through")" = 1 ] ||
    fail "$name: not one line that says why: $(faults refusing.log)"
  # validate, on the filter alone beside the bridge: no check crashes, and its refusal is named.
  install_set "$file" bridge
  cp "bridge/framework_$file.vdf" "$file/"
  out=$(fx list "$file/Korvex.fex" 2>&1)
  grep -q "^note: \"$name\" $why.*: its frames will pass through\$" <<<"$out" || fail "list does not note $name: $out"
  out=$(fx validate "$file/Korvex.fex" 2>&1) && fail "validate $name: passed"
  ! grep -q 'crashed' <<<"$out" || fail "validate $name: a check crashed: $out"
  grep -q "Filter=\"$name\" $why" <<<"$out" || fail "validate does not name $name's refusal: $out"
done
finish "framework habits: settings across processes, pixmaps, frame fields, aligned rows, refusals"
