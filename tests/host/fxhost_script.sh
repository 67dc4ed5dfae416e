# Sourced by the fxhost script tests with their arguments: LAUNCHER and FXHOST_EXE first. Sets
# `launcher`, exports FXHOST_EXE and Wine's quiet settings, makes the work folder `work` (removed at
# the end, after the test's own `on_exit`), and gives `fx` (the launcher), `fail` (counts),
# `finish MESSAGE` (the exit) and `install_set FOLDER SET...` (shipped sets into a folder).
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
# install_set FOLDER SET...: the files of each shipped set named (bridge, oldfilm, overlay: the sets of
# the top-level CMakeLists.txt, as the build lists them in out/shipped-sets.txt beside fxhost.exe) put
# into FOLDER, as users install them. A missing file ends the test.
install_set_script=$(readlink -f "$(dirname "${BASH_SOURCE[0]}")/../../scripts/install-set")
install_set() {
  "$install_set_script" "$(dirname "$FXHOST_EXE")/shipped-sets.txt" "$@" ||
    { fail "install_set $*: the build's shipped set is not whole"; exit 1; }
}
