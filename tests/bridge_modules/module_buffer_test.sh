#!/usr/bin/env bash
# module_buffer_test.sh LAUNCHER FXHOST_EXE MODULE_BUFFER_VDF MODULE_ONE_SIZE_VDF
# The module-buffer filter (module_buffer_module.cpp: one buffer for the whole module, sized by
# startProc) beside the bridge, through fxhost as an editor plays it: a render instance and a preview
# instance of its effect take turns frame by frame at two sizes (each frame, then its preview at half
# size), over clips of two sizes. Every frame and every preview must be the picture that one instance
# gives alone, with no filter fault in the bridge's log; and validate, whose session check plays two
# instances at different sizes, passes. A module that serves one size at a time (MODULE_ONE_SIZE)
# fails validate's session check, which says that it keeps state for the whole module.
. "$(dirname "$0")/../host/fxhost_script.sh"
install_set "$work/bridge" bridge
cp "$3" "$work/bridge/"
cd "$work"
effect="Module bufferKorvex (V3.1.1)"

# clip NAME WxH FRAMES: a raw test clip; with a fourth word 2, the clip at twice the size, each pixel
# a block of 2 x 2, so that a preview's box average of it is the clip of the given size exactly.
clip() {
  local scale=${4:-1} w=${2%x*} h=${2#*x}
  ffmpeg -nostdin -v error -f lavfi -i "testsrc=size=$2:rate=25" -frames:v "$3" \
    -vf "scale=$((w * scale)):$((h * scale)):flags=neighbor" -f rawvideo -pix_fmt bgra "$1" || fail "no clip $1"
}
# render LOG OUT OPTION...: the effect through fxhost with the bridge's log in LOG; a fault is a failure.
render() {
  local log=$1 out=$2; shift 2
  rm -f "$log"
  KORVEX_LOG="Z:$work/$log" fx render bridge/Korvex.fex "$effect" --out "$out" "$@" >/dev/null 2>render.err ||
    fail "render $out $*: exited $?: $(cat render.err)"
  local fault
  fault=$(tr -d '\r' <"$log" 2>/dev/null | grep -o -m1 '[*]\{4\} ERROR [*]\{4\}.*')
  [ -z "$fault" ] || fail "render $out $*: the bridge logged a fault: $fault"
}
# differing GOT EXPECTED W H: the numbers of the frames in which two raw files of WxH frames differ.
differing() {
  local size=$(($3 * $4 * 4)) k list=""
  [ -f "$1" ] || { echo " (no $1)"; return; }
  [ "$(stat -c %s "$1")" = "$(stat -c %s "$2")" ] || list=" (lengths differ)"
  for ((k = 0; k < $(stat -c %s "$2") / size; k++)); do
    cmp -s -i $((k * size)) -n $size "$1" "$2" || list="$list $k"
  done
  echo "$list"
}
# same GOT EXPECTED WxH WHAT: fails naming the frames in which GOT is not EXPECTED.
same() {
  local frames
  frames=$(differing "$1" "$2" "${3%x*}" "${3#*x}")
  [ -z "$frames" ] || fail "$4: frames$frames differ from one instance alone ($1)"
}

# Clips of 64x48 and of an odd 30x22, each the twice-sized picture of a small clip of its preview's size.
clip a.raw 32x24 4 2
clip b.raw 15x11 3 2
clip a-small.raw 32x24 4
clip b-small.raw 15x11 3
printf 'in=a.raw size=64x48\nin=b.raw size=30x22\n' >session.txt
sizes="64x48:a 30x22:b 32x24:a-small 15x11:b-small"

# --- one instance alone: each clip by itself is the inverted clip --------------------------------
for s in $sizes; do
  size=${s%%:*} name=${s#*:}
  render alone.log "alone-$size.raw" --size "$size" --in "$name.raw"
  ffmpeg -nostdin -v error -f rawvideo -pix_fmt bgra -s "$size" -i "$name.raw" -vf negate -f rawvideo -pix_fmt bgra \
    "inverted-$size.raw" || fail "ffmpeg could not invert $name.raw"
  same "alone-$size.raw" "inverted-$size.raw" "$size" "one instance alone, $size: not the inverted clip"
done

# --- two instances taking turns at two sizes ---------------------------------------------------
# Frame, its preview, frame, ... over both clips: the render instance at 64x48 then 30x22, the preview
# instance at 32x24 then 15x11.
render session.log out.raw --session session.txt --preview-every 1 --preview-out preview.raw
for s in $sizes; do
  size=${s%%:*}
  case $s in *-small) got=preview-$size.raw what="previews of $size" ;; *) got=out-$size.raw what="frames of $size" ;; esac
  same "$got" "alone-$size.raw" "$size" "two instances, $what"
done

# --- validate: its session check plays a render and a preview instance at different sizes -------
out=$(fx validate bridge/Korvex.fex); status=$?
echo "$out"
if [ $status != 0 ]; then
  fail "validate exited $status: $(grep -m1 '^FAIL' <<<"$out")"
elif ! grep -q '^pass  session .*pictures equal to those of each clip played alone' <<<"$out"; then
  fail "validate: the session check did not compare the pictures"
fi

# --- a module that serves one size at a time: validate names what it keeps -----------------------
install_set "$work/one_size" bridge
cp "$4" "$work/one_size/" || fail "the one-size module cannot be put beside the bridge"
out=$(fx validate one_size/Korvex.fex); status=$?
echo "$out"
[ $status = 1 ] || fail "validate of the one-size module exited $status, not 1"
grep -q '^FAIL  session .*through one instance alone the session passes: the effect keeps state for the whole module' \
  <<<"$out" || fail "validate did not say that the one-size module keeps state for the whole module"

finish "two instances of a module with one buffer rendered what one instance renders alone; validate names a module that serves one size at a time"
