#!/usr/bin/env bash
# fxhost_outputs_test.sh LAUNCHER FXHOST_EXE INVERT_PLUGIN
# No output lands on another file: every name a render writes (each per-size name, each preview
# name, a PNG pattern) is checked before any work against every file the run reads and against the
# other outputs, through links and spellings. Each row is a command, its status, its one line and
# the proof that nothing was written: the folder holds the same files, byte for byte, afterwards.
. "$(dirname "$0")/fxhost_script.sh"
cp "$3" "$work/invert_test.fex"
cd "$work"

clip() {  # clip NAME WxH FRAMES: a tiny video clip
  ffmpeg -nostdin -v error -f lavfi -i "testsrc=size=$2:rate=10" -frames:v "$3" -c:v libx264 -qp 0 "$1" ||
    fail "ffmpeg could not make $1"
}
clip r-32x16.mp4 32x16 2
clip b.mp4 16x16 2
clip v.mp4 32x16 3
clip w.mp4 31x15 2
ffmpeg -nostdin -v error -f lavfi -i "testsrc=size=32x16:rate=25" -frames:v 2 -f rawvideo -pix_fmt bgra a.raw
printf 'in=a.raw size=32x16\n' >s.mp4  # a session file with a video's name
printf 'in=a.raw size=32x16\n' >s.txt
printf 'in=v.mp4 size=32x16\n' >video-session.txt
mkdir folder
ln -s . here  # the same folder under another name

# Every file of the folder with its checksum, links as links.
snapshot() { find . -mindepth 1 \( -type f -o -type l \) ! -name err.txt -printf '%p %l\n' | sort | while read -r f l; do
  echo "$f $l $( [ -L "$f" ] || md5sum <"$f")"; done; }

# status|the one line on standard error|the render's arguments after PLUGIN EFFECT (one word per tab)
rows=(
  # A per-size name is an input.
  "2|fxhost: cannot write r-32x16.mp4 (--out): it is the input r-32x16.mp4; fxhost never writes over a file it reads|--in	r-32x16.mp4	--in	b.mp4	--out	r.mp4"
  # The session file, under a video's name, is the output.
  "2|fxhost: cannot write s.mp4 (--out): it is the session file s.mp4; fxhost never writes over a file it reads|--session	s.mp4	--out	s.mp4"
  "2|fxhost: cannot write s.txt (--out): it is the session file s.txt; fxhost never writes over a file it reads|--session	s.txt	--out	s.txt"
  # A session and clips of the command line.
  "2|fxhost: --session names the clips: give --in in the session file|--session	s.txt	--in	v.mp4	--out	r.mp4"
  "2|fxhost: --session names the clips: give --in in the session file|--session	s.txt	--in	a.raw	--size	32x16	--out	r.raw"
  # Previews into the output: the same name, a per-size name of it, the same PNG pattern spelt otherwise.
  "2|fxhost: cannot write r.mp4 (--preview-out): --out writes it too; each output needs a name of its own|--in	v.mp4	--out	r.mp4	--preview-every	1	--preview-out	r.mp4"
  "2|fxhost: cannot write r-32x16.mp4 (--preview-out): --out writes it too; each output needs a name of its own|--in	v.mp4	--in	w.mp4	--out	r.mp4	--preview-every	1	--preview-out	r-32x16.mp4"
  "2|fxhost: cannot write ./f%02d.png (--preview-out): --out writes it too; each output needs a name of its own|--in	v.mp4	--out	f%02d.png	--preview-every	1	--preview-out	./f%02d.png"
  # Raw frames written by fxhost.exe itself: another spelling, a linked folder, another case.
  "2|fxhost: cannot write ./o.raw (--preview-out): --out writes it too; each output needs a name of its own|--size	32x16	--in	a.raw	--out	o.raw	--preview-every	1	--preview-out	./o.raw"
  "2|fxhost: cannot write here/o.raw (--preview-out): --out writes it too; each output needs a name of its own|--size	32x16	--in	a.raw	--out	o.raw	--preview-every	1	--preview-out	here/o.raw"
  "2|fxhost: cannot write here/A.RAW (--out): it is the input a.raw under another name; fxhost never writes over a file it reads|--size	32x16	--in	a.raw	--out	here/A.RAW"
  # A folder as the output, raw or video.
  "2|fxhost: cannot write folder (--out): it is a folder|--size	32x16	--in	a.raw	--out	folder"
  "2|fxhost: cannot write here/folder (--out): it is a folder|--in	v.mp4	--out	here/folder"
)
for row in "${rows[@]}"; do
  IFS='|' read -r status line words <<<"$row"
  IFS=$'\t' read -r -a args <<<"$words"
  before=$(snapshot)
  fx render invert_test.fex 0 "${args[@]}" </dev/null >/dev/null 2>err.txt
  got=$?
  [ "$got" = "$status" ] || fail "${args[*]}: status $got, not $status"
  [ "$(cat err.txt)" = "$line" ] || fail "${args[*]}: not the one line \"$line\": $(cat err.txt)"
  [ "$(snapshot)" = "$before" ] || fail "${args[*]}: the folder changed: $(diff <(echo "$before") <(snapshot))"
done

finish "no output landed on another file"
