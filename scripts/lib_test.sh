#!/usr/bin/env bash
# The build scripts' shared helper (lib.sh): a step that succeeds shows only its warnings; one
# that fails shows everything it printed, says which step failed and passes its status on.
set -uo pipefail
cd "$(dirname "$0")"
. ./lib.sh

passed=0
failures=0
check() {  # WHAT, then a command that must succeed
  local what=$1
  shift
  if "$@"; then
    echo "ok: $what"
    passed=$((passed + 1))
  else
    echo "FAILED: $what"
    failures=$((failures + 1))
  fi
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

step() { echo "progress line"; echo "a warning" >&2; [ "$1" = ok ] || { echo "the error itself"; return 3; }; }

quietly step ok >"$work/out" 2>"$work/err"
check "a step that succeeds returns 0" test $? -eq 0
check "its progress is held back" test ! -s "$work/out"
check "its warnings show" grep -qx "a warning" "$work/err"

quietly step fail >"$work/out" 2>"$work/err"
check "a step that fails passes its status on" test $? -eq 3
check "its output shows on standard error" grep -qx "the error itself" "$work/err"
check "with its progress" grep -qx "progress line" "$work/err"
check "and names the step that failed" grep -qx "lib_test: failed: step fail" "$work/err"

echo "$passed passed, $failures failed"
exit $((failures > 0))
