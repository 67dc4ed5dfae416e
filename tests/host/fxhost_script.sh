# Sourced by the fxhost script tests with their arguments: LAUNCHER and FXHOST_EXE first. Sets
# `launcher`, exports FXHOST_EXE and Wine's quiet settings, makes the work folder `work` (removed at
# the end, after the test's own `on_exit`), and gives `fx` (the launcher), `fail` (counts) and
# `finish MESSAGE` (the exit).
set -uo pipefail
launcher=$(readlink -f "$1")
export FXHOST_EXE=$(readlink -f "$2")
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
work=$(mktemp -d)
on_exit() { :; }
trap 'on_exit; rm -rf "$work"' EXIT
fx() { "$launcher" "$@"; }
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
finish() {
  [ $failures = 0 ] && echo "$1"
  exit $((failures > 0))
}
