#!/bin/sh
# Runs a command on a display of its own: Xvfb picks a free display number itself
# (-displayfd), so tests started side by side never share a display; -noreset keeps it
# answering while one client leaves and the next connects.
#
#   with_xvfb.sh WIDTHxHEIGHT COMMAND [ARGUMENT...]
size=$1
shift
number_file=$(mktemp)
trap 'rm -f "$number_file"' EXIT
Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$number_file" 2>/dev/null &
server=$!
for _ in $(seq 200); do
  [ -s "$number_file" ] && break
  kill -0 "$server" 2>/dev/null || { echo "Xvfb did not start" >&2; exit 1; }
  sleep 0.05
done
[ -s "$number_file" ] || { kill "$server"; echo "Xvfb gave no display number" >&2; exit 1; }
DISPLAY=:$(head -n 1 "$number_file")
export DISPLAY
"$@"
status=$?
kill "$server"
wait "$server" 2>/dev/null
exit "$status"
