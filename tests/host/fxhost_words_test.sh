#!/usr/bin/env bash
# fxhost_words_test.sh LAUNCHER FXHOST_EXE INVERT_PLUGIN TWIN_PLUGIN
# One right word for each failure a user meets: each refusal is one line that names its cause, with
# status 2 (or 1 for a file that cannot be read) and nothing written; and what fxhost says where a
# run goes on: a session file with a byte-order mark, a clip cut short, a bridge whose descriptor is
# damaged, a module of the other word size, two effects under one GUID.
. "$(dirname "$0")/fxhost_script.sh"
cp "$3" "$work/invert_test.fex"
cp "$4" "$work/twin_test.fex"
install_set "$work/film" bridge oldfilm
cd "$work"

clip() {  # clip NAME WxH FRAMES: a tiny video clip
  ffmpeg -nostdin -v error -f lavfi -i "testsrc=size=$2:rate=10" -frames:v "$3" -c:v libx264 -qp 0 "$1" ||
    fail "ffmpeg could not make $1"
}
clip v.mp4 32x16 3
ffmpeg -nostdin -v error -f lavfi -i "testsrc=size=32x16:rate=25" -frames:v 2 -f rawvideo -pix_fmt bgra a.raw
printf 'in=v.mp4 size=32x16\n' >video-session.txt
mkdir folder
many=()
for i in $(seq 0 1000); do many+=(--in v.mp4); done

# --- refusals: status|the one line|the render's arguments after PLUGIN EFFECT (one word per tab) -----
rows=(
  "1|fxhost: cannot read folder: it is a folder|--session	folder	--out	x.raw"
  "2|fxhost: v.mp4 is not a session file: it holds bytes that are not text|--session	v.mp4	--out	x.raw"
  "2|fxhost: video-session.txt line 1: in=v.mp4 is a video file: a session takes raw BGRA and PNG frames; give videos with --in|--session	video-session.txt	--out	x.raw"
  "2|fxhost: --preview-every 1000000000 previews none of the run's 3 frames, so --preview-out would be empty|--in	v.mp4	--out	r.mp4	--preview-every	1000000000	--preview-out	p.mp4"
  "2|fxhost: --preview-every 5 previews none of the run's 2 frames, so --preview-out would be empty|--size	32x16	--in	a.raw	--out	o.raw	--preview-every	5	--preview-out	p.raw"
  "2|fxhost: more than 1000 --in|${many[*]}	--out	r.mp4"
)
: >err.txt
for row in "${rows[@]}"; do
  IFS='|' read -r status line words <<<"$row"
  IFS=$'\t ' read -r -a args <<<"$words"
  before=$(ls -A)
  fx render invert_test.fex 0 "${args[@]}" </dev/null >/dev/null 2>err.txt
  got=$?
  [ "$got" = "$status" ] || fail "${args[*]:0:6}: status $got, not $status"
  [ "$(cat err.txt)" = "$line" ] || fail "${args[*]:0:6}: not the one line \"$line\": $(cat -v err.txt | head -3)"
  [ "$(ls -A)" = "$before" ] || fail "${args[*]:0:6}: files were written: $(ls -A)"
done

# --- a session file saved with a byte-order mark reads as without one --------------------------------
printf '\xef\xbb\xbfin=a.raw size=32x16\n' >bom.txt
fx render invert_test.fex 0 --session bom.txt --out bom.raw 2>err.txt || fail "byte-order mark: exited $?: $(cat err.txt)"
fx render invert_test.fex 0 --size 32x16 --in a.raw --out plain.raw 2>/dev/null
cmp -s bom.raw plain.raw || fail "byte-order mark: not the clip's frames"

# --- --list-outputs with a video clip: the names the render would write, and nothing written -----------
[ "$(fx render invert_test.fex 0 --in v.mp4 --in a.raw --size 32x16 --out r.mp4 --list-outputs 2>err.txt)" = \
  "$(printf 'out\tr.mp4\t32x16')" ] || fail "--list-outputs with a video clip: $(cat err.txt)"
[ ! -e r.mp4 ] || fail "--list-outputs wrote r.mp4"

# --- a clip cut short is called so, and its frames are rendered ------------------------------------
ffmpeg -nostdin -v error -f lavfi -i "testsrc=size=32x16:rate=10" -frames:v 40 -c:v libx264 -qp 0 whole.mkv
head -c $(($(stat -c %s whole.mkv) / 2)) whole.mkv >cut.mkv
fx render invert_test.fex 0 --in cut.mkv --out cut.raw 2>err.txt || fail "clip cut short: exited $?: $(cat err.txt)"
frames=$(($(stat -c %s cut.raw) / (32 * 16 * 4)))
grep -Eq "^fxhost: warning: cut.mkv is cut short: its frames end at [0-9.]+ s of the 4 s it says it lasts; its $frames frames are rendered$" err.txt &&
  [ "$frames" -gt 0 ] && [ "$frames" -lt 40 ] && ! grep -q 'variable frame rate' err.txt ||
  fail "clip cut short: $frames frames, $(cat err.txt)"

# --- what list and render say of a plug-in's effects and modules --------------------------------------
fx list twin_test.fex >out.txt 2>err.txt
grep -qx 'note: effects 0 and 1 share the GUID {2F7B9C31-5E04-4A8D-B162-0C9E33487A15}; an editor tells effects apart by their GUID, so it offers only one of them' out.txt ||
  fail "two effects under one GUID: $(cat out.txt err.txt)"
# A module of the other word size than the bridge's: a PE header of that machine is enough.
bits=$(od -An -t x2 -j $(($(od -An -t u4 -j 60 -N 4 "$FXHOST_EXE") + 4)) -N 2 "$FXHOST_EXE" | tr -d ' ')
if [ "$bits" = 8664 ]; then mine=64 other=32 machine='\x4c\x01'; else mine=32 other=64 machine='\x64\x86'; fi
{ printf 'MZ'; head -c 58 /dev/zero; printf '\x40\0\0\0PE\0\0'"$machine"; head -c 400 /dev/zero; } >film/Other.vdf
note="note: Other.vdf is a $other-bit module; this $mine-bit bridge cannot load it, so its filters are not offered"
fx list film/Korvex.fex >out.txt 2>err.txt
grep -qxF "$note" out.txt || fail "a module of the other word size: $(cat out.txt err.txt)"
fx validate film/Korvex.fex >out.txt 2>&1
grep -qF "$note" out.txt || fail "validate says nothing of the module of the other word size: $(head -5 out.txt)"
rm film/Other.vdf
# A damaged descriptor: the render goes on, and says so once.
echo "<Effect" >film/Filter.XML
fx render film/Korvex.fex 1 --size 32x16 --frames 2 --out film.raw 2>err.txt || fail "damaged descriptor: exited $?: $(cat err.txt)"
[ "$(grep -c 'descriptor' err.txt)" = 1 ] &&
  grep -q '^fxhost: warning: descriptor error: Filter.XML cannot be read (.*): ".*" is offered without it - ' err.txt ||
  fail "damaged descriptor: $(cat err.txt)"

finish "every failure had its right word"
