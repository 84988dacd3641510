#!/usr/bin/env bash
# Sets up a fresh machine, builds everything and runs every test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

# The Windows targets' third-party libraries build in the background meanwhile (once per
# machine; later runs find them cached).
deps_out="$(mktemp)"
nice scripts/windows/build-deps.sh >"$deps_out" &
deps_job=$!

scripts/build.sh

status=0
ctest --test-dir build --output-on-failure -j "$(nproc)" || status=1
# ctest lists a skipped test without its reason: say what each window test lacked.
ctest_log=build/Testing/Temporary/LastTest.log
if [ -f "$ctest_log" ]; then
  awk '/^[0-9]+\/[0-9]+ Test: /{name=$3} sub(/^warning: skipped: /, ""){print "test: warning: " name " skipped: " $0}' \
    "$ctest_log" >&2
fi
(cd ui && npm run --silent test) || status=1
# The unit tests again under AddressSanitizer, UndefinedBehaviorSanitizer and
# ThreadSanitizer, and the fuzz targets for a bounded time.
scripts/sanitize.sh || status=1

if wait "$deps_job"; then
  scripts/windows/test.sh "$(cat "$deps_out")" || status=1
else
  echo "test: the Windows third-party build failed" >&2
  status=1
fi
rm -f "$deps_out"
exit "$status"
