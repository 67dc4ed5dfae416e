#!/usr/bin/env bash
# validate_misbehaving_test.sh LAUNCHER FXHOST_EXE ENTRY_FAULT_MODULE SIZED FAULTING THROWING_START FPU
# fxhost validate with one misbehaving filter module at a time beside the bridge. A filter that
# sizes its buffers in startProc passes every check; one that faults, throws or leaves the
# floating-point state changed fails the checks that reach it, quoting the bridge's error line;
# validate itself never crashes and always ends with its summary.
. "$(dirname "$0")/../host/fxhost_script.sh"
cd "$work"

# validate_beside MODULE: runs validate on a bridge with only MODULE beside it; sets $out and $status.
validate_beside() {
  rm -rf bridge
  install_set bridge bridge
  cp "$1" bridge/
  out=$(fx validate bridge/Korvex.fex); status=$?
  echo "== $(basename "$1")"; echo "$out"
  grep -Eq '^15 checks: [0-9]+ passed, [0-9]+ failed' <<<"$out" || fail "$(basename "$1"): no summary"
  ! grep -q 'crashed' <<<"$out" || fail "$(basename "$1"): a check crashed"
}

# A filter sized in startProc: frames of every size reach it only after a restart.
validate_beside "$4"
[ $status = 0 ] || fail "sized: validate exited $status"
grep -Eq '^pass  sizes ' <<<"$out" || fail "sized: the sizes check did not pass"
grep -Eq '^pass  instances ' <<<"$out" || fail "sized: the instances check did not pass"

# expect_quoted MODULE NAME LINE: every check that renders fails, quoting the error line that starts
# with LINE (frame numbers and widths differ from check to check).
expect_quoted() {
  validate_beside "$1"
  [ $status = 1 ] || fail "$2: validate exited $status, not 1"
  for check in references sizes instances; do
    grep "^FAIL  $check " <<<"$out" | grep -Fq "went on: \"$3" || fail "$2: the $check check does not quote \"$3\""
  done
  grep -Eq '^pass  exports ' <<<"$out" || fail "$2: the exports check should pass"
}
expect_quoted "$5" faulting '**** ERROR **** VDF-RunProc-E:F='
expect_quoted "$6" "throwing start" '**** ERROR **** VDF-StartProc-E:F='
grep "^FAIL  references " <<<"$out" | grep -Fq 'W=64 - Filter="Probe" - M=probe says no"' ||
  fail "throwing start: no filter name and thrown text"
expect_quoted "$7" "floating point" \
  '**** ERROR **** VDF-FPU: the filter "Probe" left the floating-point state changed (MXCSR); restored"'
# A module whose entry point crashes is left out; the fault is reported all the same.
expect_quoted "$3" "entry point" '**** ERROR **** VDF-ModuleInit: '

finish "validate reported every misbehaving module"
