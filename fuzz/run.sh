#!/usr/bin/env bash
# Runs the fuzz targets of a build: fuzz/run.sh BUILD_DIR [SECONDS]
#  1. replays every input kept in fuzz/regressions/<target>/: any failure fails the run;
#  2. fuzzes every target for SECONDS (60 by default), all at the same time, from the
#     corpus kept in BUILD_DIR/fuzz-corpus/<target> (the URL target also from the inputs of
#     the WPT URL corpus, read where the test data lives); a crash fails the run and its
#     input is left in BUILD_DIR/fuzz-findings/.
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: fuzz/run.sh BUILD_DIR [SECONDS]}
seconds=${2:-60}
targets=(json_reader pretty_writer configs_reader command_arguments progress_lines url_parser)
url_corpus=${HUB_URL_CORPUS:-$PWD/../shared/testdata/urltestdata.json}
# Each input must finish within 20 s and 2 GiB; new inputs are at most 4 KiB (kept inputs
# are replayed whole).
limits=(-timeout=20 -rss_limit_mb=2048)
status=0

replay() {  # TARGET: runs each kept input of TARGET once
  local files=("fuzz/regressions/$1"/*)
  [ -e "${files[0]}" ] || return 0
  "$build/fuzz/fuzz_$1" "${limits[@]}" "${files[@]}" >"$build/fuzz-logs/replay-$1.log" 2>&1
}

mkdir -p "$build/fuzz-logs" "$build/fuzz-findings"
# The scratch profiles of the command target live in the build, emptied each run.
rm -rf "$build/fuzz-scratch"
mkdir -p "$build/fuzz-scratch"
TMPDIR=$(cd "$build/fuzz-scratch" && pwd)
export TMPDIR
for t in "${targets[@]}"; do
  if ! replay "$t"; then
    echo "fuzz: a kept regression input of $t fails again: $build/fuzz-logs/replay-$t.log"
    tail -n 30 "$build/fuzz-logs/replay-$t.log"
    status=1
  fi
done

seeds=()
if [ -f "$url_corpus" ]; then
  rm -rf "$build/fuzz-seeds/url_parser"
  "$build/fuzz/url_seeds" "$url_corpus" "$build/fuzz-seeds/url_parser" >/dev/null && seeds=("$build/fuzz-seeds/url_parser")
else
  echo "fuzz: $url_corpus is missing: the URL target starts without seeds"
fi

pids=()
for t in "${targets[@]}"; do
  mkdir -p "$build/fuzz-corpus/$t"
  extra=()
  [ "$t" = url_parser ] && extra=("${seeds[@]}")
  nice "$build/fuzz/fuzz_$t" "${limits[@]}" -max_len=4096 -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$build/fuzz-findings/$t-" "$build/fuzz-corpus/$t" "${extra[@]}" \
    >"$build/fuzz-logs/fuzz-$t.log" 2>&1 &
  pids+=($!)
done
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then
    echo "fuzz: $t: $(grep -m1 -o 'stat::number_of_executed_units: [0-9]*' "$build/fuzz-logs/fuzz-$t.log" | grep -o '[0-9]*$') inputs, no finding"
  else
    echo "fuzz: $t FOUND A FAULT; its input is in $build/fuzz-findings/ (log: $build/fuzz-logs/fuzz-$t.log)"
    grep -m1 -B2 -A25 -E '^==[0-9]+==ERROR|^property broken|runtime error' "$build/fuzz-logs/fuzz-$t.log"
    status=1
  fi
done

exit "$status"
