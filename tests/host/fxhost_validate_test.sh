#!/usr/bin/env bash
# fxhost_validate_test.sh LAUNCHER FXHOST_EXE BROKEN_PLUGIN INVERT_PLUGIN TABLE_RESIZED TABLE_CARELESS
# fxhost validate and bench from a Linux shell, and render of video files through ffmpeg: the
# shipped plug-ins pass every check, a deliberately broken plug-in is reported (its crash included)
# without ending the run, a filter module that keeps a table of the first frame's size fails the
# session check, and bench prints its figures beside a plain copy.
. "$(dirname "$0")/fxhost_script.sh"
# The bridge with the old-film module beside it, and nothing else (the build folder holds test modules).
install_set "$work/bridge" bridge oldfilm
cp "$3" "$work/broken_test.fex"
cp "$4" "$work/invert_test.fex"
install_set "$work" overlay
install_set "$work/resized" bridge
install_set "$work/careless" bridge
cp "$5" "$work/resized/"
cp "$6" "$work/careless/"
cd "$work"

# --- validate ----------------------------------------------------------------------------------
for plugin in Orlenta.fex bridge/Korvex.fex; do
  out=$(fx validate "$plugin"); status=$?
  echo "$out"
  [ $status = 0 ] || fail "validate $plugin exited $status"
  grep -Eq '^15 checks: 1[45] passed, 0 failed' <<<"$out" || fail "validate $plugin: summary"
  [ "$(grep -c '^pass ' <<<"$out")" -ge 13 ] || fail "validate $plugin: pass lines"
  grep -Eq '^pass  session .*3 sizes, both origins, two instances; pictures equal to those of each clip played alone' <<<"$out" ||
    fail "validate $plugin: the session check"
done
out=$(fx validate bridge/Korvex.fex)
grep -q '^skip  threads .*filter modules' <<<"$out" || fail "validate Korvex: threads not skipped"

out=$(fx validate broken_test.fex); status=$?
echo "$out"
[ $status = 1 ] || fail "validate of the broken plug-in exited $status, not 1"
grep -q '^FAIL  query-interface .*unknown identifier' <<<"$out" || fail "broken: unknown identifier not reported"
grep -Eq '^FAIL  sizes .*crashed \(exception 0xC0000005\)' <<<"$out" || fail "broken: the crash not reported"
grep -q '^pass  exports ' <<<"$out" || fail "broken: exports should pass"
grep -Eq '^15 checks: [0-9]+ passed, [0-9]+ failed' <<<"$out" || fail "broken: no summary after the crash"
json=$(fx validate broken_test.fex --json)
grep -q '"name": "sizes", .*"result": "fail", "detail": "the plug-in crashed' <<<"$json" || fail "broken --json: $json"
fx validate missing.fex >/dev/null 2>&1
[ $? != 0 ] || fail "validate of a missing file passed"

# A module-wide table across frame sizes: kept from the first frame, the session check reports it
# (and no other check does); made for each size, every check passes.
out=$(fx validate resized/Korvex.fex); status=$?
[ $status = 0 ] && grep -q '^15 checks: 14 passed, 0 failed, 1 skipped' <<<"$out" || fail "resized table: $out"
out=$(fx validate careless/Korvex.fex); status=$?
echo "$out"
[ $status = 1 ] && grep -q '^15 checks: 13 passed, 1 failed, 1 skipped' <<<"$out" &&
  grep -q '^FAIL  session .*, clip 2 (97x61, bottom origin), frame 0: the picture differs from the same frame played first in a fresh process' <<<"$out" ||
  fail "careless table: the session check did not report it"

# --- bench -------------------------------------------------------------------------------------
out=$(fx bench invert_test.fex "Invert Test" --size 64x48 --frames 5); status=$?
echo "$out"
[ $status = 0 ] || fail "bench exited $status"
grep -Eq '^effect +[0-9.]+ +[0-9.]+ +[0-9.]+$' <<<"$out" || fail "bench: effect line"
grep -Eq '^plain copy +[0-9.]+ +[0-9.]+ +[0-9.]+$' <<<"$out" || fail "bench: copy line"
grep -Eq '^ratio +[0-9.]+ ' <<<"$out" || fail "bench: ratio line"
grep -Eq '^fastest +[0-9.]+ ms effect, [0-9.]+ ms copy, ratio [0-9.]+ ' <<<"$out" || fail "bench: fastest line"
json=$(fx bench invert_test.fex 0 --size 32x16 --frames 3 --json)
grep -Eq '"frames": 3,' <<<"$json" && grep -Eq '"ratio": [0-9.]+,' <<<"$json" &&
  grep -Eq '"instruction_set": "(sse2|avx2)",' <<<"$json" &&
  grep -Eq '"fastest_ratio": [0-9.]+\}' <<<"$json" || fail "bench --json: $json"
# The kernels' instruction set: the processor's choice, or SSE2 where the environment keeps it.
grep -Eq '^kernels +(sse2|avx2) ' <<<"$out" || fail "bench: kernels line"
FX_INSTRUCTION_SET=sse2 fx bench invert_test.fex 0 --size 32x16 --frames 2 | grep -Eq '^kernels +sse2 ' ||
  fail "bench: FX_INSTRUCTION_SET=sse2 does not give the kernels line sse2"
# Frames from a raw clip and parameters as for render; a clip without a whole frame is refused.
ffmpeg -nostdin -v error -f lavfi -i "testsrc=size=32x16:rate=25" -frames:v 2 -f rawvideo -pix_fmt bgra clip.raw
fx bench invert_test.fex 0 --size 32x16 --frames 3 --in clip.raw --set 1=0 --json >/dev/null ||
  fail "bench --in --set exited $?"
fx bench invert_test.fex 0 --size 64x48 --frames 3 --in clip.raw 2>err.txt >/dev/null
[ $? = 1 ] && grep -q 'holds no whole 64x48 BGRA frame' err.txt || fail "bench --in of a short clip: $(cat err.txt)"
fx bench invert_test.fex 0 >/dev/null 2>&1
[ $? = 2 ] || fail "bench without --size should exit 2"
fx bench invert_test.fex "Invert Test (over-releasing)" --size 16x16 --frames 2 2>err.txt >/dev/null
grep -q 'warning' err.txt || fail "bench: the over-releasing effect gave no reference warning"

# --- render with video files through ffmpeg ------------------------------------------------------
ffmpeg -nostdin -v error -f lavfi -i "testsrc=size=64x48:rate=10" -frames:v 7 -c:v libx264 -pix_fmt yuv444p -qp 0 in.mkv ||
  { fail "ffmpeg could not make the input"; exit 1; }
fx render invert_test.fex 0 --in in.mkv --out out.mkv || fail "render of a video file exited $?"
probe=$(ffprobe -v error -count_packets -show_entries stream=width,height,r_frame_rate,nb_read_packets -of csv=p=0 out.mkv)
[ "$probe" = "64,48,10/1,7" ] || fail "render video: the output is $probe, not 64,48,10/1,7"
# The colours are inverted: each colour value of the output and of the input add up to 255, give
# or take what the video coding loses at sharp colour edges (on average a few levels).
rgb() { ffmpeg -nostdin -v error -i "$1" -frames:v 1 -f rawvideo -pix_fmt rgb24 - | od -An -tu1 -v | tr -s ' ' '\n' | grep -v '^$'; }
paste <(rgb out.mkv) <(rgb in.mkv) |
  awk '{ d = $1 + $2 - 255; s += d < 0 ? -d : d; n++ } END { exit !(n == 64 * 48 * 3 && s / n < 16) }' ||
  fail "render video: the picture is not the inverted input"
fx render invert_test.fex 0 --in missing.mp4 --out x.mp4 2>/dev/null
[ $? != 0 ] && [ ! -e x.mp4 ] || fail "render of a missing video should fail and write nothing"
fx render broken_test.fex 0 --in in.mkv --out y.mp4 2>/dev/null
[ $? != 0 ] && [ ! -e y.mp4 ] && [ -z "$(ls -A . | grep part)" ] || fail "a failed render should leave no output"

finish "all fxhost validate, bench and video checks passed"
