#!/usr/bin/env bash
# Measures the host against the floor (a minimal WebKitGTK window loading a one-line page
# from a custom scheme), side by side in one run, under its own Xvfb:
#   start-up   exec to the final picture (the hub: the grid of 17 cards), median of RUNS
#   memory     PSS of the program and every process it started, at that moment, median
#   binary     stripped size
#   round trip invoke against the floor's raw script message (mean of 1,000 sequential calls)
#   lines/s    progress lines reaching the page during a 100,000-line install
#   interface  the same install through the interface: button to result line, longest frame gap
#
#   shell/bench/run_benchmarks.sh [BUILD_DIR] [RUNS]     (defaults: build, 7)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
runs=${2:-7}
hub=$PWD/$build/shell/mirecastle-hub
floor=$PWD/$build/shell/bench/floor-window
timer=$PWD/$build/shell/bench/paint-timer
for program in "$hub" "$floor" "$timer"; do
  [ -x "$program" ] || { echo "missing $program: build first (scripts/build.sh)" >&2; exit 1; }
done

profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT
export HOME=$profile XDG_DATA_HOME=$profile/data XDG_CACHE_HOME=$profile/cache XDG_CONFIG_HOME=$profile/config
# Its own runtime directory, so a hub the user runs does not take these launches over.
mkdir -m 700 "$profile/runtime" && export XDG_RUNTIME_DIR=$profile/runtime
export WEBKIT_DISABLE_DMABUF_RENDERER=1

# The bridge figures first; this run also marks the hub's introduction as seen, so the
# start-up runs below end on the grid.
bridge=$(xvfb-run -a -s "-screen 0 1280x800x24" node shell/bench/bridge_bench.mjs "$hub" "$floor" "$PWD/shell/tests/fixtures/bin")

interface=$(xvfb-run -a -s "-screen 0 1280x800x24" node shell/bench/interface_lines_bench.mjs "$hub" "$PWD/shell/tests/fixtures/bin")

paint_runs=$(xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  for i in $(seq "$1"); do
    for name in floor hub; do
      program=$2; [ "$name" = hub ] && program=$3
      "$4" "$program" | tr "\n" " " | sed "s/^/$name /"; echo
    done
  done' _ "$runs" "$floor" "$hub" "$timer")

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
field() { echo "$paint_runs" | awk -v n="$1" -v k="$2" '$1 == n { for (i = 2; i < NF; i++) if ($i == k) print $(i + 1) }' | median; }

stripped_size() {
  local copy=$profile/stripped
  strip -o "$copy" "$1"
  stat -c %s "$copy"
}

floor_paint=$(field floor paint_ms); hub_paint=$(field hub paint_ms)
floor_pss=$(field floor pss_kib); hub_pss=$(field hub pss_kib)
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
value() { echo "$bridge" | awk -v k="$1" '$1 == k { print $2 }'; }

echo "figure                         floor      hub        hub/floor"
printf "start-up to final picture ms   %-10s %-10s %s\n" "$floor_paint" "$hub_paint" "$(ratio "$hub_paint" "$floor_paint")"
printf "memory PSS, all processes MiB  %-10s %-10s %s\n" "$((floor_pss / 1024))" "$((hub_pss / 1024))" "$(ratio "$hub_pss" "$floor_pss")"
printf "stripped binary KiB            %-10s %-10s\n" "$(($(stripped_size "$floor") / 1024))" "$(($(stripped_size "$hub") / 1024))"
printf "round trip us (command)        %-10s %-10s %s\n" "$(value roundtrip_floor_us)" "$(value roundtrip_command_us)" \
  "$(ratio "$(value roundtrip_command_us)" "$(value roundtrip_floor_us)")"
printf "round trip us (host operation) %-10s %-10s %s\n" "$(value roundtrip_floor_us)" "$(value roundtrip_host_operation_us)" \
  "$(ratio "$(value roundtrip_host_operation_us)" "$(value roundtrip_floor_us)")"
printf "raw message in the hub's page us %-9s %-10s %s\n" "$(value roundtrip_floor_us)" "$(value roundtrip_hub_raw_us)" \
  "$(ratio "$(value roundtrip_hub_raw_us)" "$(value roundtrip_floor_us)")"
printf "install lines per second       %-10s %-10s\n" "-" "$(value install_lines_per_second)"
echo "$bridge" | grep install_lines_numbered
echo "through the interface: $interface"
