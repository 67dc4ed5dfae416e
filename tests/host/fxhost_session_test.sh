#!/usr/bin/env bash
# fxhost_session_test.sh LAUNCHER FXHOST_EXE INVERT_PLUGIN TABLE_RESIZED TABLE_CARELESS
# fxhost render playing sessions, through its launcher: clips of several sizes and both origins back
# to back, one output file per size, previews through a second instance, frame numbers continuing
# or restarting, a sequence for the run or for each clip; and a filter module that keeps a table of
# the first frame's size, which a session shows and a single clip does not.
. "$(dirname "$0")/fxhost_script.sh"
cp "$3" "$work/invert_test.fex"
install_set "$work" overlay
install_set "$work/film" bridge oldfilm
install_set "$work/resized" bridge
install_set "$work/careless" bridge
cp "$4" "$work/resized/"
cp "$5" "$work/careless/"
cd "$work"

clip() {  # clip NAME WxH FRAMES: a raw test clip
  ffmpeg -nostdin -v error -f lavfi -i "testsrc=size=$2:rate=25" -frames:v "$3" -f rawvideo -pix_fmt bgra "$1"
}
negate() {  # negate IN WxH OUT: what the inverting effect gives
  ffmpeg -nostdin -v error -f rawvideo -pix_fmt bgra -s "$2" -i "$1" -vf negate -f rawvideo -pix_fmt bgra "$3"
}
frames_of() { echo $(($(stat -c %s "$1") / ($2 * $3 * 4))); }  # frames_of FILE W H

clip a.raw 32x16 3
clip b.raw 17x9 4
clip c.raw 40x30 2
cat >session.txt <<'EOF'
# three sizes, one of an odd width, both origins
in=a.raw size=32x16
in=b.raw size=17x9 origin=bottom pitch-pad=12   # padded rows
in=c.raw size=40x30 frames=2
EOF

# --- one file per size, each clip's frames as the effect makes them; previews of their own size ------
fx render invert_test.fex 0 --session session.txt --out o.raw --preview-every 2 --preview-out p.raw 2>err.txt ||
  fail "session render exited $?: $(cat err.txt)"
tail -1 err.txt | grep -Eq '^fxhost: 9 frames and 4 previews in ' || fail "session closing line: $(cat err.txt)"
for c in a:32x16 b:17x9 c:40x30; do
  negate "${c%%:*}.raw" "${c#*:}" "expected-${c%%:*}.raw"
  cmp -s "o-${c#*:}.raw" "expected-${c%%:*}.raw" || fail "session: the ${c#*:} clip is not the inverted ${c%%:*}.raw"
done
[ ! -e o.raw ] || fail "session of several sizes wrote o.raw"
# A preview after every second frame of the run (positions 2, 4, 6, 8): one of clip a, two of b, one of c.
for p in 16x8:1 9x5:2 20x15:1; do
  size=${p%%:*} w=${size%x*} h=${size#*x}
  [ -f "p-$size.raw" ] && [ "$(frames_of "p-$size.raw" "$w" "$h")" = "${p#*:}" ] ||
    fail "preview file p-$size.raw: $(ls -l p-*.raw 2>&1)"
done
listing=$(fx render invert_test.fex 0 --session session.txt --out o.raw --preview-every 2 --preview-out p.raw --list-outputs)
[ "$listing" = "$(printf 'out\to-32x16.raw\t32x16\nout\to-17x9.raw\t17x9\nout\to-40x30.raw\t40x30\npreview\tp-16x8.raw\t16x8\npreview\tp-9x5.raw\t9x5\npreview\tp-20x15.raw\t20x15')" ] ||
  fail "--list-outputs: $listing"
# Previews through the render instance itself give the same frames to a filter without state.
fx render invert_test.fex 0 --session session.txt --out s.raw --preview-every 2 --preview-out q.raw \
  --preview-instance same 2>/dev/null || fail "--preview-instance same exited $?"
for s in 32x16 17x9 40x30; do cmp -s "s-$s.raw" "o-$s.raw" || fail "--preview-instance same: frames of $s differ"; done
for s in 16x8 9x5 20x15; do cmp -s "q-$s.raw" "p-$s.raw" || fail "--preview-instance same: previews of $s differ"; done
# The same clips given with --in share one size; several sizes cannot share standard output.
fx render invert_test.fex 0 --size 32x16 --in a.raw --in a.raw --out twice.raw 2>/dev/null &&
  cmp -s twice.raw <(cat expected-a.raw expected-a.raw) || fail "--in twice: not both clips inverted in one file"
fx render invert_test.fex 0 --session session.txt --out - >/dev/null 2>err.txt
[ $? = 2 ] && grep -q 'the frames come in 3 sizes (32x16, 17x9, 40x30), one file for each: --out needs a file name, not -' err.txt ||
  fail "several sizes to standard output: $(cat err.txt)"

# --- frame numbers: a timeline's (continuing) or each clip's own (restarting) --------------------
# The overlay draws the frame number and the time code; the date and time item is off.
clip n1.raw 160x120 3
clip n2.raw 96x64 2
printf 'in=n1.raw size=160x120\nin=n2.raw size=96x64\n' >numbers.txt
overlay() { fx render Orlenta.fex 0 --set 3=0 "$@" 2>/dev/null || fail "overlay render $* exited $?"; }
overlay --session numbers.txt --out cont.raw
overlay --session numbers.txt --out restart.raw --numbering restart
overlay --size 96x64 --in n2.raw --out alone3.raw --first-frame 3
overlay --size 96x64 --in n2.raw --out alone0.raw
cmp -s cont-96x64.raw alone3.raw || fail "--numbering continue: the second clip is not numbered from 3"
cmp -s restart-96x64.raw alone0.raw || fail "--numbering restart: the second clip is not numbered from 0"
cmp -s cont-160x120.raw restart-160x120.raw || fail "the first clip depends on the numbering"

# --- sequences: the old film through the bridge, with the bridge's log ---------------------------
film="{5B0E6D2A-3C41-4F8E-9A7D-0C2F61E84B13}"
sequences() {  # sequences OPTIONS...: how many sequences the render instance (instance 1) started
  rm -f seq.log
  KORVEX_LOG="Z:$work/seq.log" fx render film/Korvex.fex "$film" --session numbers.txt --out seq.raw "$@" 2>/dev/null ||
    fail "film session $* exited $?"
  tr -d '\r' <seq.log | grep -c '(01) .*BaseUI-RTFX_StartSequence:Filter:'
}
[ "$(sequences)" = 1 ] || fail "--sequence whole (the default): not one sequence"
[ "$(sequences --sequence clip)" = 2 ] || fail "--sequence clip: not one sequence per clip"
[ "$(sequences --no-sequence)" = 0 ] || fail "--no-sequence: a sequence started"
fx render film/Korvex.fex "$film" --session numbers.txt --out x.raw --sequence clip --no-sequence 2>err.txt
[ $? = 2 ] && grep -q 'do not go together' err.txt || fail "--sequence with --no-sequence: $(cat err.txt)"

# --- a module-wide table across sizes -------------------------------------------------------------
# Played after a clip of another size, the careless module's frames differ from the same clip played
# alone; the module that resizes its table gives the same frames, with previews between them or not.
table_run() {  # table_run KIND OUT OPTIONS...: the table module's effect, "Resized table" or "Careless table"
  local kind=$1 result=$2; shift 2
  fx render "$kind/Korvex.fex" "${kind^} tableKorvex (V3.1.1)" --out "$result" "$@" 2>/dev/null ||
    fail "$kind render $* exited $?"
}
for kind in resized careless; do
  table_run $kind "$kind-session.raw" --session numbers.txt
  table_run $kind "$kind-previews.raw" --session numbers.txt --preview-every 1 --preview-out "$kind-p.raw"
  table_run $kind "$kind-alone.raw" --size 96x64 --in n2.raw
done
cmp -s resized-session-96x64.raw resized-alone.raw || fail "resized table: the second clip differs from the clip alone"
cmp -s resized-previews-96x64.raw resized-alone.raw || fail "resized table: previews between the frames changed them"
! cmp -s careless-session-96x64.raw careless-alone.raw || fail "careless table: the session did not show the kept table"
cmp -s careless-alone.raw resized-alone.raw || fail "the two table modules differ on a clip alone"

finish "all fxhost session checks passed"
