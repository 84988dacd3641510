#!/usr/bin/env bash
# Sets up a fresh machine, builds everything and runs every test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh

status=0
ctest --test-dir build --output-on-failure -j "$(nproc)" || status=1
if [ -f ui/package.json ]; then
  (cd ui && npm run --silent test) || status=1
fi
# The unit tests again under AddressSanitizer, UndefinedBehaviorSanitizer and
# ThreadSanitizer, and the fuzz targets for a bounded time.
scripts/sanitize.sh || status=1
exit "$status"
