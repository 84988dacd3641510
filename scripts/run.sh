#!/usr/bin/env bash
# Sets up a fresh machine, builds everything and starts the application.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
program=build/shell/mirecastle-hub
# A build configured without the window may still hold an older program: never start that.
if grep -qx 'HUB_BUILD_SHELL:BOOL=OFF' build/CMakeCache.txt; then
  echo "run: $program is not built: build/ is configured without the window (HUB_BUILD_SHELL=OFF);" \
    "turn it on with: cmake -B build -DHUB_BUILD_SHELL=ON" >&2
  exit 1
fi
if [ ! -x "$program" ]; then
  echo "run: $program is missing after the build; scripts/build.sh's output above tells why" >&2
  exit 1
fi
exec "$program" "$@"
