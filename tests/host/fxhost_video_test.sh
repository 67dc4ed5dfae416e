#!/usr/bin/env bash
# fxhost_video_test.sh LAUNCHER FXHOST_EXE INVERT_PLUGIN
# Users' own clips through the launcher and ffmpeg, with tiny fixtures made here by ffmpeg: a phone
# clip turned by its display matrix, a clip of variable frame rate, odd sizes into MP4, MKV and MOV,
# several clips of different sizes into one file per size; and every failure as one line with
# nothing left behind: an output that is the input, a missing, read-only or full output folder, a
# clip of no frames, a file that is no video.
. "$(dirname "$0")/fxhost_script.sh"
on_exit() { for m in tiny ro; do mountpoint -q "$work/$m" && umount "$work/$m"; done; }
cp "$3" "$work/invert_test.fex"
cd "$work"

fx() { "$launcher" render invert_test.fex 0 "$@"; }
lossless() {  # lossless NAME WxH FRAMES [ffmpeg output options...]
  local name=$1 size=$2 frames=$3; shift 3
  ffmpeg -nostdin -v error -f lavfi -i "testsrc=size=$size:rate=10" -frames:v "$frames" -c:v libx264 -qp 0 \
    -pix_fmt yuv444p "$@" "$name" || fail "ffmpeg could not make $name"
}
probe() { ffprobe -v error -count_packets -show_entries "stream=$2" -of csv=p=0 "$1"; }
negated() { ffmpeg -nostdin -v error -i "$1" -vf format=bgra,negate -f rawvideo -pix_fmt bgra -; }
no_partials() { [ -z "$(find . -name '*part*')" ] || fail "$1: partial files left: $(find . -name '*part*')"; }

# --- a phone clip turned by its display matrix: rendered as it shows (16 wide, 32 high) ------------
lossless flat.mp4 32x16 3
ffmpeg -nostdin -v error -i flat.mp4 -c copy -metadata:s:v:0 rotate=90 turned.mp4
fx --in turned.mp4 --out turned.raw 2>err.txt || fail "turned clip exited $?: $(cat err.txt)"
[ "$(stat -c %s turned.raw)" = $((16 * 32 * 4 * 3)) ] && cmp -s turned.raw <(negated turned.mp4) ||
  fail "the turned clip is not rendered as it shows"

# --- a clip of variable frame rate keeps its timing, and says what changed ---------------------------
lossless vfr.mkv 32x16 10 -vf "setpts='if(lt(N,5),N*0.1,0.5+(N-5))/TB'" -fps_mode vfr
fx --in vfr.mkv --out vfr-out.mkv 2>err.txt || fail "variable frame rate exited $?: $(cat err.txt)"
duration=$(ffprobe -v error -show_entries format=duration -of csv=p=0 vfr-out.mkv)
awk "BEGIN { exit !($duration > 4.4 && $duration < 4.8) }" || fail "variable frame rate: 4.6 s became $duration s"
[ "$(grep -c 'warning: vfr.mkv has a variable frame rate (10 frames over 4.6 s): rendered at a constant 10/1 frames per second' err.txt)" = 1 ] ||
  fail "variable frame rate: no word of it: $(cat err.txt)"

# --- odd sizes: MP4 and MKV keep the exact size (VP9), MOV gets one more column and row -------------
lossless odd.mkv 33x17 5
for ext in mp4 mkv; do
  fx --in odd.mkv --out "odd-out.$ext" 2>err.txt || fail "odd size to .$ext exited $?: $(cat err.txt)"
  [ "$(probe "odd-out.$ext" codec_name,width,height,pix_fmt,nb_read_packets)" = "vp9,33,17,yuv420p,5" ] ||
    fail "odd size to .$ext: $(probe "odd-out.$ext" codec_name,width,height,pix_fmt,nb_read_packets)"
  # The picture is the inverted clip, give or take what the coding loses.
  paste <(ffmpeg -nostdin -v error -i "odd-out.$ext" -f rawvideo -pix_fmt gray - | od -An -tu1 -v -w1) \
        <(ffmpeg -nostdin -v error -i odd.mkv -vf negate -f rawvideo -pix_fmt gray - | od -An -tu1 -v -w1) |
    awk '{ d = $1 - $2; s += d < 0 ? -d : d; n++ } END { exit !(n == 33 * 17 * 5 && s / n < 8) }' ||
    fail "odd size to .$ext: not the inverted picture"
done
fx --in odd.mkv --out odd-out.mov 2>err.txt || fail "odd size to .mov exited $?: $(cat err.txt)"
[ "$(probe odd-out.mov codec_name,width,height)" = "h264,34,18" ] &&
  grep -q 'warning: odd-out.mov is 33x17: MOV and M4V take even sizes' err.txt || fail "odd size to .mov: $(cat err.txt)"

# --- several clips, each its own size: one file per size ---------------------------------------------
lossless small.mp4 32x16 2
fx --in small.mp4 --in odd.mkv --in turned.mp4 --out many.mp4 --preview-every 2 2>err.txt ||
  fail "several clips exited $?: $(cat err.txt)"
for f in many-32x16.mp4:2 many-33x17.mp4:5 many-16x32.mp4:3; do
  [ "$(probe "${f%%:*}" nb_read_packets)" = "${f#*:}" ] || fail "several clips: ${f%%:*}: $(ls many*)"
done
[ ! -e many.mp4 ] || fail "several clips also wrote many.mp4"
tail -1 err.txt | grep -q '^fxhost: 10 frames and 5 previews in ' || fail "several clips: $(cat err.txt)"

# --- failures: one line, a non-zero status, the input intact, nothing left --------------------------
expect_failure() {  # expect_failure WORDS fxhost-render-args...
  local words=$1; shift
  fx "$@" >/dev/null 2>err.txt
  local status=$?
  [ $status != 0 ] || fail "$*: exited 0"
  [ "$(wc -l <err.txt)" = 1 ] && grep -qF -- "$words" err.txt || fail "$*: not one line with \"$words\": $(cat err.txt)"
  no_partials "$*"
}
cp small.mp4 mine.mp4
ln -s mine.mp4 link.mp4
for spelling in mine.mp4 ./mine.mp4 link.mp4; do
  expect_failure "cannot write $spelling (--out): it is the input mine.mp4" --in mine.mp4 --out "$spelling"
done
cmp -s mine.mp4 small.mp4 || fail "the input was replaced"
expect_failure "cannot write nofolder/x.mp4: the folder nofolder does not exist" --in small.mp4 --out nofolder/x.mp4
ln -s /dev/full full.mp4
expect_failure "cannot write full.mp4: no space left on device" --in small.mp4 --out full.mp4
ffmpeg -nostdin -v error -f lavfi -i "testsrc=size=32x16:rate=10" -frames:v 0 -c:v libx264 empty.mp4
expect_failure "empty.mp4 holds no video frames" --in empty.mp4 --out x.mp4
echo "not a video" >text.mp4
expect_failure "ffmpeg cannot read text.mp4 as a video" --in text.mp4 --out x.mp4
expect_failure "cannot read missing.mp4: no such file" --in missing.mp4 --out x.mp4
mkdir ro
chmod 555 ro
if [ -w ro ]; then mount -t tmpfs -o ro,size=64k fxhost-test ro 2>/dev/null || rmdir ro; fi
if [ -d ro ] && [ ! -w ro ]; then
  expect_failure "cannot write ro/x.mp4: the folder ro is read-only" --in small.mp4 --out ro/x.mp4
else
  echo "skipped: no read-only folder can be made here"
fi
# A full file system, where a small one can be mounted: the file of the output's name is kept.
mkdir tiny
if mount -t tmpfs -o size=16k fxhost-test tiny 2>/dev/null; then
  ffmpeg -nostdin -v error -f lavfi -i "nullsrc=size=96x64:rate=10,geq=random(1)*255:128:128" -frames:v 20 \
    -c:v libx264 -qp 0 noise.mkv
  echo old >tiny/x.mp4
  expect_failure "cannot write tiny/x.mp4: no space left on device" --in noise.mkv --out tiny/x.mp4
  [ "$(cat tiny/x.mp4)" = old ] && [ "$(ls -A tiny)" = x.mp4 ] || fail "full file system: $(ls -la tiny)"
else
  echo "skipped: no small file system can be mounted here"
fi

finish "all fxhost video checks passed"
