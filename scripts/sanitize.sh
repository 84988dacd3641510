#!/usr/bin/env bash
# The sanitizer and fuzz runs of the test command; any report fails the run.
#   build-asan  GCC, AddressSanitizer + UndefinedBehaviorSanitizer (leaks checked): the
#               backend tests and the host's unit tests
#   build-tsan  GCC, ThreadSanitizer: the same tests
#   build-fuzz  clang, libFuzzer + ASan + UBSan: replays fuzz/regressions, then fuzzes every
#               target for HUB_FUZZ_SECONDS (60 by default), all at once
# Unit tests only: the window binary and the interface are not built here.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh

fuzz_seconds=${HUB_FUZZ_SECONDS:-60}
jobs=$(nproc)
status=0

export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1

# The tests labelled "unit" (every GoogleTest case of every layer: result, text, platform,
# contract, backend, the host's context, core, plugins and start-up), all of them under each
# sanitizer, built by the one target that depends on every unit-test program: a test added
# anywhere is built and run here without naming it. The whole-program tests (labels "window", "slow")
# need what is not built here: they run in build/ only.

step() { printf '\n== sanitize: %s (%ss)\n' "$1" "$SECONDS"; }

configure() {  # DIR, then cmake options
  local dir=$1
  shift
  quietly cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DHUB_WERROR=ON "$@"
}
# The host's unit tests embed the small test page, not the interface.
test_page=-DHUB_UI_DIST="$PWD/shell/tests/fixtures/dist"

step "AddressSanitizer + UndefinedBehaviorSanitizer build"
configure build-asan "$test_page" -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DHUB_SANITIZE=address,undefined
cmake --build build-asan --target unit_tests
step "AddressSanitizer + UndefinedBehaviorSanitizer tests"
ctest --test-dir build-asan --output-on-failure -j "$jobs" -L unit || status=1

step "ThreadSanitizer build"
configure build-tsan "$test_page" -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DHUB_SANITIZE=thread
cmake --build build-tsan --target unit_tests
step "ThreadSanitizer tests"
# Some kernels randomise mappings where ThreadSanitizer wants its shadow: run without ASLR.
no_aslr=()
if setarch "$(uname -m)" -R true 2>/dev/null; then no_aslr=(setarch "$(uname -m)" -R); fi
"${no_aslr[@]}" ctest --test-dir build-tsan --output-on-failure -j "$jobs" -L unit || status=1

step "fuzz build (clang)"
CC=clang-14 CXX=clang++-14 configure build-fuzz "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" \
  -DHUB_BUILD_TESTS=OFF -DHUB_BUILD_SHELL=OFF -DHUB_SANITIZE=address,undefined -DHUB_BUILD_FUZZ=ON
cmake --build build-fuzz --target fuzzers
fuzz/run.sh build-fuzz "$fuzz_seconds" || status=1

step "done, status $status"
exit "$status"
