#!/bin/sh
# Runs a test command only when the programs it needs are on PATH. Otherwise it names what is
# missing and exits with 77, which ctest shows as skipped (SKIP_RETURN_CODE), never as passed.
# The check is made when the test runs: a program installed or removed after configuring counts.
#
#   require.sh PROGRAM... -- COMMAND [ARGUMENT...]
missing=
while [ "$#" -gt 0 ] && [ "$1" != -- ]; do
  command -v "$1" >/dev/null 2>&1 || missing="$missing $1"
  shift
done
[ "$#" -gt 0 ] || { echo "require.sh: no -- before the command" >&2; exit 2; }
shift
if [ -n "$missing" ]; then
  echo "warning: skipped: not found on PATH:$missing (scripts/setup.sh installs them)"
  exit 77
fi
"$@"
status=$?
# A command that fails with 77 itself has failed: only a missing program skips.
[ "$status" -ne 77 ] || status=1
exit "$status"
