#!/bin/sh
# What the program says on standard error when the single-instance guard cannot do its work:
# a later launch that the running instance does not answer in time says that its link was
# not handed over and exits 0 without a window; a launch for which no place can hold the
# guard says why and opens its window as an instance of its own.
#
#   guard_notice_test.sh PROGRAM PROBE        (on a display; as root)
#
# PROBE is the single-instance probe, here the running instance under the program's own
# identifier with a main loop that stands still. The test runs in a mount namespace of its
# own whose /run/user is empty, so the user's runtime directory is the test's alone.
set -u
program=$1
probe=$2
if [ -z "${GUARD_NOTICE_ISOLATED:-}" ]; then
  exec env GUARD_NOTICE_ISOLATED=1 unshare --mount --propagation private "$0" "$@"
fi
mount -t tmpfs -o mode=0755 tmpfs /run/user || { echo "cannot mount /run/user (run as root)"; exit 1; }

home=$(mktemp -d)
pids=
trap 'for p in $pids; do kill "$p" 2>/dev/null; done; rm -rf "$home"' EXIT
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache"
unset XDG_RUNTIME_DIR XDG_STATE_HOME
runtime=/run/user/$(id -u)
status=0
fail() {
  echo "FAIL: $*"
  status=1
}
# Waits up to 20 s for a line of FILE that is LINE.
wait_for_line() {
  for _ in $(seq 200); do
    grep -qxF -- "$2" "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

# 1. The running instance does not answer: the later launch gives up after 10 s. (With no
# runtime directory, both meet in the state directory of the home.)
"$probe" com.mirecastle.hub stall >"$home/probe.out" 2>/dev/null &
instance=$!
pids="$pids $instance"
wait_for_line "$home/probe.out" first || fail "the probe did not become the instance"
timeout 40 "$program" 'mirecastle://install?pkg=uv' >/dev/null 2>"$home/later.err"
later=$?
cat "$home/later.err"
[ "$later" -eq 0 ] || fail "the later launch exited with $later"
grep -qxF 'mirecastle-hub: another instance is running but did not answer within 10 s; this launch'"'"'s link was not handed over' \
  "$home/later.err" || fail "the later launch did not say that its link was not handed over"

kill "$instance"
wait "$instance" 2>/dev/null

# 2. No place can hold the guard: no runtime directory, and the state directory is a file.
rm -rf "$home/.local/state"
: >"$home/.local/state"
"$program" >/dev/null 2>"$home/unguarded.err" &
running=$!
pids="$pids $running"
why="$runtime: No such file or directory (os error 2); $home/.local/state/com.mirecastle.hub: Not a directory (os error 20)"
if wait_for_line "$home/unguarded.err" "mirecastle-hub: running without the single-instance guard: $why"; then
  shown=
  for _ in $(seq 200); do
    shown=$(xdotool search --name '^Mirecastle 工具 Hub$' 2>/dev/null) && [ -n "$shown" ] && break
    kill -0 "$running" 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$shown" ] || fail "the unguarded launch opened no window"
else
  cat "$home/unguarded.err"
  fail "the unguarded launch did not say why"
fi

[ "$status" -eq 0 ] && echo "the guard's notices are given"
exit "$status"
