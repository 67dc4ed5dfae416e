#!/usr/bin/env bash
# fxhost_signals_test.sh LAUNCHER FXHOST_EXE INVERT_PLUGIN
# Interrupting a render: SIGINT, SIGTERM and SIGHUP (a terminal closed), to the launcher alone, to
# its process group (as a terminal's Ctrl-C does) and to fxhost.exe alone, while it writes raw
# frames itself and while ffmpeg encodes an MP4. Each time every process it started ends, the
# partial output is removed, a file of the output's name that was there before is kept, and the
# launcher ends with 128+N and one line; a signal to fxhost.exe is an interruption, never a success. No duration is asserted: the waits
# end as soon as what they wait for happens, within generous bounds.
. "$(dirname "$0")/fxhost_script.sh"
cp "$3" "$work/invert_test.fex"
cd "$work"

# The render's processes: fxhost.exe and ffmpeg, started in this folder.
ours() {
  local p
  for p in /proc/[0-9]*; do
    [ "$(readlink "$p/cwd" 2>/dev/null)" = "$work" ] || continue
    case "$(cat "$p/comm" 2>/dev/null)" in fxhost.exe|ffmpeg) echo "${p#/proc/}" ;; esac
  done
}

# until SECONDS COMMAND...: waits until the command succeeds; false when it never did.
until_true() {
  local limit=$1; shift
  local end=$((SECONDS + limit))
  while [ $SECONDS -lt $end ]; do "$@" && return 0; sleep 0.2; done
  return 1
}
written() { [ -n "$(find . -maxdepth 1 -name "$1" -size +0 2>/dev/null)" ]; }
ended() { ! kill -0 "$1" 2>/dev/null; }
nothing_left() { [ -z "$(ours)" ] && [ -z "$(find . -maxdepth 1 -name '*part*')" ]; }

# interrupt NAME OUTPUT PARTIAL SIGNAL TARGET STATUS: a long render into OUTPUT (a file "old" of
# that name is there before), SIGNAL sent to TARGET (launcher, group or fxhost.exe) once PARTIAL
# has grown; then the checks.
interrupt() {
  local name=$1 output=$2 partial=$3 signal=$4 target=$5 status=$6
  echo old >"$output"
  # Frames from a stream without end (as many as the run takes, so no room is asked for up front).
  setsid "$launcher" render invert_test.fex 0 --size 64x48 --in - --out "$output" </dev/zero 2>err.txt &
  local pid=$!
  until_true 300 written "$partial" || { fail "$name: no partial output appeared: $(cat err.txt)"; kill -KILL -- -"$pid"; return; }
  case $target in
    launcher) kill -"$signal" "$pid" ;;
    group) kill -"$signal" -- -"$pid" ;;
    fxhost.exe) kill -"$signal" "$(ours | while read -r p; do [ "$(cat "/proc/$p/comm")" = fxhost.exe ] && echo "$p"; done | head -1)" ;;
  esac
  until_true 60 ended "$pid" || { fail "$name: the launcher did not end"; kill -KILL -- -"$pid"; }
  wait "$pid"; local got=$?
  [ $got = "$status" ] || fail "$name: exit status $got, not $status"
  # SIGKILL leaves the launcher no word to say; what it started is stopped from outside it.
  if [ "$signal" = KILL ]; then
    until_true 10 nothing_left
  else
    [ "$(wc -l <err.txt)" = 1 ] && grep -Eq '^fxhost: render interrupted after [0-9]+ frames$' err.txt ||
      fail "$name: not one line saying after how many frames: $(cat err.txt)"
  fi
  [ "$(cat "$output")" = old ] || fail "$name: the file of the output's name was not kept"
  [ -z "$(find . -maxdepth 1 -name '*part*')" ] || fail "$name: partial files left: $(ls -a)"
  local left
  left=$(ours)
  [ -z "$left" ] || { fail "$name: processes left: $left"; kill -KILL $left 2>/dev/null; }
}

# fxhost.exe writes raw frames itself (out.raw.part); ffmpeg encodes the MP4 (.out.part.mp4).
# SIGINT reaches fxhost.exe as a Ctrl-C, which it answers itself after its frame; SIGTERM and SIGHUP
# end it at once, and the launcher cleans up after it.
for output in out.raw:out.raw.part out.mp4:.out.part.mp4; do
  for signal in INT:130 TERM:143 HUP:129; do
    for target in launcher group fxhost.exe; do
      interrupt "${output%%:*}, SIG${signal%%:*} to the $target" "${output%%:*}" "${output#*:}" "${signal%%:*}" \
        "$target" "${signal#*:}"
    done
  done
done
# SIGKILL to the launcher: a watcher outside its process group stops the render.
for output in out.raw:out.raw.part out.mp4:.out.part.mp4; do
  interrupt "${output%%:*}, SIGKILL to the launcher" "${output%%:*}" "${output#*:}" KILL launcher 137
done

finish "every interruption stopped everything and left nothing"
