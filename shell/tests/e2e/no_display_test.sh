#!/bin/sh
# Without a display the program cannot start: it reports a fatal error with its source
# location on standard error and aborts at once.
program=$1
errors=$(mktemp)
trap 'rm -f "$errors"' EXIT
env -u DISPLAY -u WAYLAND_DISPLAY "$program" 2>"$errors"
status=$?
cat "$errors"
[ "$status" -eq 134 ] || { echo "expected an abort (134), got $status"; exit 1; }
grep -q '^mirecastle-hub: fatal error: failed to run the application: cannot open the display$' "$errors" || exit 1
grep -q '^  at .*web_engine\.cpp:[0-9]* (' "$errors" || exit 1
echo "aborted with a fatal error report"
