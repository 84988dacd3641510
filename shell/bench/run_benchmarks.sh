#!/usr/bin/env bash
# Measures the host against the floor (a minimal WebKitGTK window loading a one-line page
# from a custom scheme) in paired rounds under its own Xvfb: each round runs the floor and
# the hub one right after the other, which goes first alternating, and takes the ratio
# hub / floor within the round, so a busy moment of a shared machine falls on both sides
# of one ratio. Printed: the medians of each side and of the rounds' ratios, with the
# ratios' range.
#   start-up   exec to the final picture (the hub: the grid of 17 cards)
#   memory     PSS of the program and every process it started, at that moment
#   binary     stripped size
#   round trip invoke against the floor's raw script message (mean of 1,000 sequential
#              calls), and the CPU time the program itself spends per call (all its
#              threads, not the web process)
#   lines/s    progress lines reaching the page during a 100,000-line install
#   interface  the same install through the interface: button to result line, longest frame gap
#
#   shell/bench/run_benchmarks.sh [BUILD_DIR] [ROUNDS]     (defaults: build, 9)
set -euo pipefail
build=$(realpath "${1:-$(dirname "$0")/../../build}")
rounds=${2:-9}
cd "$(dirname "$0")/../.."
hub=$build/shell/mirecastle-hub
floor=$build/shell/bench/floor-window
timer=$build/shell/bench/paint-timer
for program in "$hub" "$floor" "$timer"; do
  [ -x "$program" ] || { echo "missing $program: build first (scripts/build.sh)" >&2; exit 1; }
done

profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT
export HOME=$profile XDG_DATA_HOME=$profile/data XDG_CACHE_HOME=$profile/cache XDG_CONFIG_HOME=$profile/config
# Without a /run/user/<uid> (as on the build machines) the single-instance guard lives in
# this HOME, so a hub the user runs does not take these launches over; with one, quit it first.
export WEBKIT_DISABLE_DMABUF_RENDERER=1
xvfb() { xvfb-run -a -s "-screen 0 1280x800x24" "$@"; }

# The bridge rounds first; they also mark the hub's introduction as seen, so the start-up
# rounds below end on the grid. One line of "name value" pairs per round.
bridge=$(for i in $(seq "$rounds"); do
  order=floor-first; [ $((i % 2)) -eq 0 ] && order=hub-first
  xvfb node shell/bench/bridge_bench.mjs "$hub" "$floor" "$PWD/shell/tests/fixtures/bin" "$order" | tr '\n' ' '
  echo
done)

interface=$(xvfb node shell/bench/interface_lines_bench.mjs "$hub" "$PWD/shell/tests/fixtures/bin")

paint=$(xvfb bash -c '
  for i in $(seq "$1"); do
    order="floor hub"; [ $((i % 2)) -eq 0 ] && order="hub floor"
    for name in $order; do
      program=$2; [ "$name" = hub ] && program=$3
      "$4" "$program" | tr "\n" " " | sed "s/^/${name}_/; s/ \([a-z]\)/ ${name}_\1/g"
    done
    echo
  done' _ "$rounds" "$floor" "$hub" "$timer")

# The value after KEY in each round's line.
column() { awk -v k="$1" '{ for (i = 1; i < NF; i++) if ($i == k) print $(i + 1) }'; }
# hub / floor per round.
ratios() { awk -v a="$2" -v b="$3" '{ for (i = 1; i < NF; i++) { if ($i == a) x = $(i + 1); if ($i == b) y = $(i + 1) } print x / y }' <<<"$1"; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
range() { sort -g | awk 'NR == 1 { lo = $1 } { hi = $1 } END { printf "%.2f-%.2f", lo, hi }'; }
# One row: label, the runs, the floor key, the hub key, the unit's divisor.
row() {
  local floor_median hub_median ratio
  floor_median=$(column "$3" <<<"$2" | median)
  hub_median=$(column "$4" <<<"$2" | median)
  ratio=$(ratios "$2" "$4" "$3")
  printf "%-34s %-10s %-10s %-6.2f %s\n" "$1" "$(awk -v v="$floor_median" -v d="${5:-1}" 'BEGIN { printf "%.1f", v / d }')" \
    "$(awk -v v="$hub_median" -v d="${5:-1}" 'BEGIN { printf "%.1f", v / d }')" "$(median <<<"$ratio")" "$(range <<<"$ratio")"
}

stripped_size() {
  local copy=$profile/stripped
  strip -o "$copy" "$1"
  stat -c %s "$copy"
}

echo "paired rounds: $rounds"
echo "figure                             floor      hub        ratio  (rounds' range)"
row "start-up to final picture ms" "$paint" floor_paint_ms hub_paint_ms
row "memory PSS, all processes MiB" "$paint" floor_pss_kib hub_pss_kib 1024
row "round trip us (command)" "$bridge" roundtrip_floor_us roundtrip_command_us
row "round trip us (host operation)" "$bridge" roundtrip_floor_us roundtrip_host_operation_us
row "round trip us (raw message)" "$bridge" roundtrip_floor_us roundtrip_hub_raw_us
row "program CPU per call us (command)" "$bridge" cpu_floor_us cpu_command_us
row "program CPU per call us (host op)" "$bridge" cpu_floor_us cpu_host_operation_us
row "program CPU per call us (raw)" "$bridge" cpu_floor_us cpu_hub_raw_us
printf "%-34s %-10s %-10s\n" "stripped binary KiB" "$(($(stripped_size "$floor") / 1024))" "$(($(stripped_size "$hub") / 1024))"
lines=$(column install_lines_per_second <<<"$bridge")
printf "%-34s %-10s %-10s (rounds %s)\n" "install lines per second" "-" "$(median <<<"$lines")" "$(range <<<"$lines" | sed 's/\.00//g')"
echo "fewest numbered lines reaching the page in a round: $(column install_lines_numbered <<<"$bridge" | sort -n | head -1) of 100000"
echo "through the interface: $interface"
