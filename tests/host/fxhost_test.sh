#!/usr/bin/env bash
# fxhost_test.sh LAUNCHER FXHOST_EXE PLUGIN
# fxhost from a Linux shell, through its launcher, on the inverting test plug-in: list, params,
# render of raw and PNG frames read back by ffmpeg, and the errors for bad input; the warnings about
# settings blocks, on the old-film filter through the bridge; and on the overlay (Orlenta.fex),
# render with a fixed clock.
. "$(dirname "$0")/fxhost_script.sh"
plugin=$(readlink -f "$3")
cd "$work"
cp "$plugin" invert_test.fex   # a relative path, as a user types it
install_set "$work" overlay

# --- list and params -------------------------------------------------------------------------
out=$(fx list invert_test.fex) || fail "list exited $?"
grep -q '^0: Invert Test$' <<<"$out" || fail "list: no effect 0 in: $out"
grep -q '{6A1C0E10-7D2B-4C55-9A11-203142536475}' <<<"$out" || fail "list: GUID missing"
out=$(fx list invert_test.fex --json) || fail "list --json exited $?"
grep -q '"index": 2, "name": "Invert Test (over-releasing)", "vendor": "fxhost tests"' <<<"$out" || fail "list --json: $out"

out=$(fx params invert_test.fex "Invert Test") || fail "params exited $?"
grep -Eq '^1 +Long +Strength +100 +100 +0\.\.100 step 1' <<<"$out" || fail "params: $out"
grep -Eq '^2 +Bool +Invert Alpha +false +false' <<<"$out" || fail "params: $out"
out=$(fx params invert_test.fex 0 --json) || fail "params --json exited $?"
grep -q '"id": 1, "name": "Strength", "kind": "Long", "value": 100, "default": 100, "step": 1, "minimum": 0, "maximum": 100' <<<"$out" ||
  fail "params --json: $out"

# --- render ------------------------------------------------------------------------------------
W=32; H=16; N=3
ffmpeg -v error -f lavfi -i "testsrc=size=${W}x${H}:rate=25" -frames:v $N -f rawvideo -pix_fmt bgra in.raw ||
  { fail "ffmpeg could not make the input"; exit 1; }
# What the effect should give: every colour inverted, alpha kept.
ffmpeg -v error -f rawvideo -pix_fmt bgra -s ${W}x${H} -i in.raw -vf negate -f rawvideo -pix_fmt bgra expected.raw
md5() { ffmpeg -v error -f rawvideo -pix_fmt bgra -s ${W}x${H} -i "$1" -f framemd5 - | grep -v '^#'; }

fx render invert_test.fex "Invert Test" --size ${W}x${H} --in in.raw --out out.raw --progress 2>progress.txt ||
  fail "render exited $?: $(cat progress.txt)"
[ "$(grep -c '^fxhost: frame' progress.txt)" = $N ] || fail "--progress: $(cat progress.txt)"
# The closing line: frames, seconds, frames per second, the effect's share of the time.
tail -1 progress.txt | tr -d '\r' | grep -Eq "^fxhost: $N frames in [0-9]+\.[0-9]{2} s, [0-9]+\.[0-9] frames/s, [0-9]+% of the time in the effect$" ||
  fail "closing line: $(tail -1 progress.txt)"
[ "$(md5 out.raw)" = "$(md5 expected.raw)" ] || fail "rendered clip read back by ffmpeg differs from the inverted input"
[ "$(md5 out.raw | wc -l)" = $N ] || fail "ffmpeg reads $(md5 out.raw | wc -l) frames, not $N"

# The host image's layout does not change the clip; piping keeps every byte.
fx render invert_test.fex 0 --size ${W}x${H} --in in.raw --out bottom.raw --origin bottom --pitch-pad 12 ||
  fail "render --origin bottom exited $?"
cmp -s bottom.raw out.raw || fail "--origin bottom --pitch-pad 12 gives another clip"
fx render invert_test.fex 0 --size ${W}x${H} --frames $N <in.raw >piped.raw --in - --out - || fail "piped render exited $?"
cmp -s piped.raw out.raw || fail "piped render differs"

# Parameters by id: strength 0 leaves the picture as it was.
fx render invert_test.fex 0 --size ${W}x${H} --in in.raw --out same.raw --set 1=0 --set 2=0 || fail "--set exited $?"
cmp -s same.raw in.raw || fail "--set 1=0 does not reach the effect"

# PNG out and in.
fx render invert_test.fex 0 --size ${W}x${H} --in in.raw --frames 2 --out 'frame%02d.png' || fail "PNG render exited $?"
[ -f frame00.png ] && [ -f frame01.png ] || fail "PNG frames missing: $(ls)"
ffmpeg -v error -i frame01.png -f rawvideo -pix_fmt bgra png1.raw
cmp -s png1.raw <(tail -c +$((W * H * 4 + 1)) out.raw | head -c $((W * H * 4))) || fail "PNG frame 1 differs"
fx render invert_test.fex 0 --in frame00.png --size ${W}x${H} --out back.raw || fail "PNG input exited $?"
cmp -s back.raw <(head -c $((W * H * 4)) in.raw) || fail "inverting a PNG of the inverted frame does not give the input back"

# --- a fixed clock: the overlay's date and time item shows it, the same in every run -------------
clock() { fx render Orlenta.fex 0 --size 160x120 --frames 2 --clock "$1" --out "$2" || fail "render --clock \"$1\" exited $?"; }
clock "2024-02-29 23:59:58" a.raw
clock "2024-02-29 23:59:58" b.raw
clock "2024-02-29 23:59:59" c.raw
cmp -s a.raw b.raw || fail "two renders with the same --clock differ"
cmp -s a.raw c.raw && fail "renders with clocks a second apart are the same"
# With the date and time item off, the clock changes nothing.
fx render Orlenta.fex 0 --size 160x120 --frames 2 --set 3=0 --clock "2024-02-29 23:59:58" --out d.raw &&
  fx render Orlenta.fex 0 --size 160x120 --frames 2 --set 3=0 --clock "1999-12-31 23:59:59" --out e.raw &&
  cmp -s d.raw e.raw || fail "with the date and time item off, the clock still changes the picture"

# --- bad input: one line on standard error, a non-zero exit, no output file ---------------------
expect_error() {  # expect_error WORD OUTPUT-FILE fxhost-args...
  local word=$1 file=$2; shift 2
  rm -f "$file" "$file.part"
  fx "$@" 2>err.txt >/dev/null
  local rc=$?
  [ $rc -ne 0 ] || fail "$* exited 0"
  [ "$(wc -l <err.txt)" = 1 ] || fail "$*: not one line on stderr: $(cat err.txt)"
  grep -q -- "$word" err.txt || fail "$*: no \"$word\" in: $(cat err.txt)"
  [ ! -e "$file" ] && [ ! -e "$file.part" ] || fail "$*: left $file"
}
expect_error "not a whole number of ${W}x$((H - 1))" bad.raw render invert_test.fex 0 --size ${W}x$((H - 1)) --in in.raw --out bad.raw
expect_error "holds 3 frame" bad.raw render invert_test.fex 0 --size ${W}x${H} --in in.raw --frames 4 --out bad.raw
expect_error "short input" bad.raw render invert_test.fex 0 --size ${W}x${H} --frames 4 --in - --out bad.raw <in.raw
expect_error "unknown effect" bad.raw render invert_test.fex Nope --size ${W}x${H} --in in.raw --out bad.raw
expect_error "cannot read missing.raw" bad.raw render invert_test.fex 0 --size ${W}x${H} --in missing.raw --out bad.raw
expect_error "no such file" bad.raw render missing.fex 0 --size ${W}x${H} --in in.raw --out bad.raw
expect_error "not a library" bad.raw render in.raw 0 --size ${W}x${H} --in in.raw --out bad.raw
expect_error "unknown parameter id 9" bad.raw render invert_test.fex 0 --size ${W}x${H} --in in.raw --out bad.raw --set 9=1
expect_error "not a Long value" bad.raw render invert_test.fex 0 --size ${W}x${H} --in in.raw --out bad.raw --set 1=4.5
expect_error "not a Bool value" bad.raw render invert_test.fex 0 --size ${W}x${H} --in in.raw --out bad.raw --set 2=maybe
expect_error "--size" bad.raw render invert_test.fex 0 --size 32by16 --in in.raw --out bad.raw
expect_error "unknown effect" x params invert_test.fex 7
for bad in "2024-02-30 12:00:00" "2023-02-29 12:00:00" "1969-12-31 23:59:59" "2038-01-01 00:00:00" \
           "2024-02-29 24:00:00" "2024-02-29 23:60:00" "2024-02-29T23:59:58" "2024-02-29 23:59:58x" "now"; do
  expect_error "--clock" bad.raw render Orlenta.fex 0 --size ${W}x${H} --out bad.raw --clock "$bad"
done

# A frame-number pattern is bounded: a width that once overflowed fxhost's stack is refused.
expect_error "--out pattern must hold one %d, %Nd or %0Nd with N up to 10" "f%0100000000d.png" \
  render invert_test.fex 0 --size ${W}x${H} --in in.raw --out "f%0100000000d.png"
expect_error "--in pattern must hold one %d" bad.raw render invert_test.fex 0 --size ${W}x${H} --in "f%d%d.png" --out bad.raw

# The output never replaces an input, however it is named: refused before any work, input intact.
cp in.raw keep.raw
ln -s keep.raw link.raw
ln keep.raw hard.raw
for spelling in keep.raw ./keep.raw "$PWD/../$(basename "$PWD")/keep.raw" link.raw hard.raw; do
  fx render invert_test.fex 0 --size ${W}x${H} --in keep.raw --out "$spelling" 2>err.txt
  [ $? = 2 ] && [ "$(wc -l <err.txt)" = 1 ] && grep -q "it is the input keep.raw" err.txt ||
    fail "--out $spelling over --in keep.raw: $(cat err.txt)"
  cmp -s keep.raw in.raw || fail "--out $spelling replaced the input"
done

# One line per failure, before the first frame where it can be known; nothing left behind.
: >empty.raw
expect_error "cannot write nofolder/x.raw: the folder nofolder does not exist" nofolder/x.raw \
  render invert_test.fex 0 --size ${W}x${H} --in in.raw --out nofolder/x.raw
expect_error "cannot write nofolder/f%02d.png: the folder nofolder does not exist" x.png \
  render invert_test.fex 0 --size ${W}x${H} --in in.raw --out "nofolder/f%02d.png"
expect_error "empty.raw holds no frames: the file is empty" bad.raw render invert_test.fex 0 --size ${W}x${H} --in empty.raw --out bad.raw
expect_error "cannot write /dev/full: no space left on device" bad.raw render invert_test.fex 0 --size ${W}x${H} --in in.raw --out /dev/full
fx render invert_test.fex 0 --size ${W}x${H} --in in.raw --out - >/dev/full 2>err.txt
[ $? = 1 ] && [ "$(cat err.txt)" = "fxhost: cannot write standard output: no space left on device" ] ||
  fail "standard output on a full device: $(cat err.txt)"
# A read-only folder: by its permissions, or, for root (whom permissions do not stop), a read-only
# mount where one can be made.
mkdir ro
chmod 555 ro
if [ -w ro ]; then mount -t tmpfs -o ro,size=64k fxhost-test ro 2>/dev/null || rmdir ro; fi
if [ -d ro ] && [ ! -w ro ]; then
  expect_error "cannot write ro/x.raw: the folder ro is read-only" ro/x.raw render invert_test.fex 0 --size ${W}x${H} --in in.raw --out ro/x.raw
  mountpoint -q ro && umount ro
else
  echo "skipped: no read-only folder can be made here"
fi
# A full file system, where a small one can be mounted: checked before the first frame when the
# input's length is known, the file of the output's name kept.
mkdir tiny
if mount -t tmpfs -o size=16k fxhost-test tiny 2>/dev/null; then
  echo old >tiny/x.raw
  fx render invert_test.fex 0 --size 64x48 --frames 20 --out tiny/x.raw 2>err.txt
  [ $? = 1 ] && grep -q '^fxhost: cannot write tiny/x.raw: no space left on device (.* MB needed, .* MB free)$' err.txt ||
    fail "full file system: $(cat err.txt)"
  [ "$(cat tiny/x.raw)" = old ] && [ "$(ls tiny)" = x.raw ] || fail "full file system: $(ls -l tiny)"
  umount tiny
else
  echo "skipped: no small file system can be mounted here"
fi

# --set outside the range fxhost params shows: one warning, the value set all the same.
fx render invert_test.fex 0 --size ${W}x${H} --in in.raw --out range.raw --set 1=250 2>err.txt || fail "--set 1=250 exited $?"
[ "$(grep -c warning err.txt)" = 1 ] &&
  grep -qF 'fxhost: warning: --set 1=250: 250 is outside the range 0..100, what fxhost params shows for "Strength"; set all the same' err.txt ||
  fail "--set outside the range: $(cat err.txt)"
fx render invert_test.fex 0 --size ${W}x${H} --in in.raw --out range.raw --set 1=100 2>err.txt
! grep -q warning err.txt || fail "--set inside the range warned: $(cat err.txt)"

# A plug-in that keeps a host reference is named on standard error.
fx render invert_test.fex "Invert Test (leaky)" --size ${W}x${H} --in in.raw --out leak.raw 2>err.txt ||
  fail "leaky render exited $?"
grep -q 'warning: leaked [0-9]* reference(s) to format companion' err.txt || fail "leak not reported: $(cat err.txt)"

# --- settings blocks (--opaque) -------------------------------------------------------------------
# The old-film filter through the bridge: its block is 84 bytes, read when a sequence starts and at
# frame 0. A block of zeros gives another picture than the descriptor's "Real old cinema".
install_set bridge bridge oldfilm
film="{5B0E6D2A-3C41-4F8E-9A7D-0C2F61E84B13}"
head -c 84 /dev/zero >zeros.bin
head -c 80 /dev/zero >short.bin
film_render() {  # film_render OUTPUT fxhost-render-options...: standard error in OUTPUT.err, but for
  local result=$1; shift  # the closing line with the run's speed
  fx render bridge/Korvex.fex "$film" --size 64x48 --frames 2 --out "$result" "$@" 2>"$result.all" ||
    fail "render $* exited $?: $(cat "$result.all")"
  tr -d '\r' <"$result.all" | grep -vE '^fxhost: [0-9]+ frames in ' >"$result.err" || true
  grep -qE '^fxhost: 2 frames in ' "$result.all" || fail "render $*: no closing line: $(cat "$result.all")"
}
# The block is read wherever the run begins (the filter has its settings from its first frame on):
# no warning, and another picture than without the block.
while read -r name options; do
  film_render "default-$name.raw" $options
  film_render "zeros-$name.raw" $options --opaque 0=zeros.bin
  [ ! -s "zeros-$name.raw.err" ] || fail "--opaque with '$options': a warning: $(cat "zeros-$name.raw.err")"
  ! cmp -s "default-$name.raw" "zeros-$name.raw" || fail "--opaque with '$options': the block made no difference"
done <<'RUNS'
sequence
frame0 --no-sequence
sequence5 --first-frame 5
anywhere --no-sequence --first-frame 5
RUNS
# Nor does the output replace a settings block the run reads.
cp zeros.bin block.raw
fx render bridge/Korvex.fex "$film" --size 64x48 --opaque 0=block.raw --out block.raw 2>err.txt
[ $? = 2 ] && grep -q 'it is the settings block block.raw' err.txt && cmp -s block.raw zeros.bin ||
  fail "--out over the settings block: $(cat err.txt)"
# A block of another size is set all the same, with a warning.
film_render short.raw --opaque 0=short.bin
[ "$(cat short.raw.err)" = 'fxhost: warning: --opaque 0=short.bin: 84 bytes expected, 80 given (the effect made "FILTERDATA" 84 bytes long)' ] ||
  fail "short block: $(cat short.raw.err)"
! cmp -s default-sequence.raw short.raw || fail "the short block made no difference"

[ $failures = 0 ] || echo "$failures failure(s)" >&2
finish "fxhost: all command-line checks passed"
