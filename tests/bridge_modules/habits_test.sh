#!/usr/bin/env bash
# habits_test.sh LAUNCHER FXHOST_EXE HABITS_FOLDER
# The habit modules (habit_module.cpp) beside the bridge, through fxhost as a user runs it: list,
# render from frame 12 without a sequence, both image origins with and without BottomLineFirst, and
# validate. The well-behaved ones are listed, render their pictures and pass every check; a module
# built for a newer interface that asks for no more than the host's works, one that asks for more
# is refused with a note; a damaged descriptor is reported with its file and reason;
# each refusing one passes its frames through and is reported by name with its message.
. "$(dirname "$0")/../host/fxhost_script.sh"
habits=$(readlink -f "$3")
cd "$work"

# bridge FOLDER MODULE...: the bridge as installed with the habit modules named (KIND or KIND=NAME).
bridge() {
  local folder=$1; shift
  install_set "$folder" bridge
  for m in "$@"; do cp "$habits/habit_${m%%=*}.vdf" "$folder/${m#*=}.vdf"; done
}
# render FOLDER EFFECT OUT [OPTION...]: 3 frames of the clip from frame 12, without a sequence event.
render() {
  local folder=$1 effect=$2 out=$3; shift 3
  fx render "$folder/Korvex.fex" "$effect" --size 32x24 --frames 3 --first-frame 12 --no-sequence --in clip.bgra \
    --out "$out" "$@" >/dev/null 2>render.err || fail "render $effect $*: $(cat render.err)"
}
# validate FOLDER: sets $out and $status.
validate() {
  out=$(fx validate "$1/Korvex.fex"); status=$?
  echo "== validate $1"; echo "$out"
  grep -Eq '^15 checks: [0-9]+ passed, [0-9]+ failed' <<<"$out" || fail "$1: no summary"
  ! grep -q 'crashed' <<<"$out" || fail "$1: a check crashed"
}
# bottom_left FILE: the first frame's bottom-left pixel (blue, green, red, alpha in hex).
bottom_left() { od -An -tx1 -j $((23 * 32 * 4)) -N 4 "$1" | tr -d ' '; }

ffmpeg -nostdin -v error -f lavfi -i "testsrc=size=32x24:rate=25" -frames:v 3 -f rawvideo -pix_fmt bgra clip.bgra ||
  fail "no clip"

# --- the well-behaved: started before they run, three filters of one module, a newer module ------
bridge good unstarted three newer future position position=Upright
printf '%s\n' '<EffectDescriptor><Property subguid="5E1F0C2A-7B3D-4E59-8A61-2C4D6E8F0A1B"><n/></Property><VDUB>' \
  '<Compatibility><General BottomLineFirst="yes"/></Compatibility></VDUB></EffectDescriptor>' >good/Upright.XML
out=$(fx list good/Korvex.fex); echo "$out"
for name in "Habit buffered" "Habit invert" "Habit swap" "Habit grey" "Habit newer" "Habit shift"; do
  grep -q "^[0-9]*: ${name}Korvex (V3.1.1)\$" <<<"$out" || fail "list: no \"$name\""
done
[ "$(grep -c '^[0-9]*: Habit shiftKorvex' <<<"$out")" = 2 ] || fail "list: the shift filter twice (habit_position, Upright)"
grep -q '^note: future.vdf needs version 15 of the filter interface or later; this bridge speaks versions 4 to 14: its filters are not offered$' <<<"$out" ||
  fail "list: no note of the module for a newer interface"
! grep -q 'Habit future' <<<"$out" || fail "list: the module for a newer interface is offered"
! grep -q 'newer.vdf' <<<"$out" || fail "list: a note of the module that asks for version 12"
! grep -q '^descriptor error' <<<"$out" || fail "list: a descriptor error in the good folder"

# The filter that sizes its buffer in startProc runs from frame 12 and inverts like the others.
for effect in "Habit buffered" "Habit newer" "Habit invert" "Habit swap" "Habit grey"; do
  render good "${effect}Korvex (V3.1.1)" "good-${effect// /_}.bgra"
done
cmp -s clip.bgra good-Habit_buffered.bgra && fail "Habit buffered: passed through unfiltered"
cmp -s good-Habit_buffered.bgra good-Habit_newer.bgra || fail "Habit buffered and Habit newer differ"
cmp -s good-Habit_buffered.bgra good-Habit_invert.bgra || fail "Habit buffered and Habit invert differ"
for f in good-Habit_swap.bgra good-Habit_grey.bgra; do cmp -s clip.bgra "$f" && fail "$f: not filtered"; done
cmp -s good-Habit_swap.bgra good-Habit_grey.bgra && fail "Habit swap and Habit grey give the same picture"

# Position: without the setting a top-left image comes out upside down (today's pictures); with
# BottomLineFirst both origins give the picture of a bottom-left one: a red line at the bottom.
guid_upright="{5E1F0C2A-7B3D-4E59-8A61-2C4D6E8F0A1B}"
for origin in top bottom; do
  render good "Habit shiftKorvex (V3.1.1)" "shift-$origin.bgra" --origin $origin
  render good "$guid_upright" "upright-$origin.bgra" --origin $origin
done
[ "$(bottom_left shift-bottom.bgra)" = 0000ffff ] || fail "shift, bottom origin: no red line at the bottom"
[ "$(bottom_left shift-top.bgra)" != 0000ffff ] || fail "shift, top origin: red line at the bottom without the setting"
cmp -s shift-top.bgra shift-bottom.bgra && fail "shift: both origins alike without the setting"
cmp -s upright-top.bgra upright-bottom.bgra || fail "BottomLineFirst: the origins give different pictures"
cmp -s upright-top.bgra shift-bottom.bgra || fail "BottomLineFirst: not the bottom-left picture"

validate good
[ $status = 0 ] || fail "good: validate exited $status"
grep -q '^pass  setup .*note: future.vdf needs version 15' <<<"$out" || fail "good: the note is not in the setup check"
[ "$(grep -c '^pass ' <<<"$out")" = 14 ] || fail "good: not every check passed"

# --- refusing in startProc, beside a damaged descriptor ---------------------------------------
bridge start refuse_start newer=Damaged
: >start/Damaged.XML
out=$(fx list start/Korvex.fex); echo "$out"
grep -q '^descriptor error: Damaged.XML cannot be read (it is empty): "Habit newer" is offered without it - ' <<<"$out" ||
  fail "list: the damaged descriptor is not reported"
grep -q '^[0-9]*: Habit newerKorvex (V3.1.1)$' <<<"$out" || fail "list: the module of the damaged descriptor is not offered"
render start "Habit refusesKorvex (V3.1.1)" refused.bgra
cmp -s clip.bgra refused.bgra || fail "refusing start: the frames are not passed through"
validate start
[ $status = 1 ] || fail "start: validate exited $status, not 1"
grep -q '^FAIL  setup .*1 descriptor error: Damaged.XML cannot be read (it is empty)' <<<"$out" ||
  fail "start: the setup check does not report the descriptor"
for check in references sizes instances; do
  grep "^FAIL  $check " <<<"$out" |
    grep -Fq 'went on: "**** ERROR **** VDF-StartProc-E:F=' || fail "start: the $check check does not quote the error line"
  grep "^FAIL  $check " <<<"$out" |
    grep -Fq 'Filter="Habit refuses" - M=This host doesn'"'"'t support this filter! It needs version 12 of the filter interface."' ||
    fail "start: the $check check does not name the filter with its message"
done

# --- refusing in runProc -----------------------------------------------------------------------
bridge run refuse_run
render run "Habit refuses framesKorvex (V3.1.1)" refused-run.bgra
cmp -s clip.bgra refused-run.bgra || fail "refusing run: the frames are not passed through"
validate run
[ $status = 1 ] || fail "run: validate exited $status, not 1"
grep -q '^pass  setup ' <<<"$out" || fail "run: the setup check should pass"
grep "^FAIL  sizes " <<<"$out" | grep -Eq 'VDF-RunProc-E:F=[0-9]+ - W=1 - Filter="Habit refuses frames" - M=cannot filter frame [0-9]+: 1x1 is not a size it takes"' ||
  fail "run: the sizes check does not quote the expanded message"

finish "every habit module rendered and reported as it should"
