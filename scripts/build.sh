#!/usr/bin/env bash
# Builds the interface (when present) and every C++ target into build/.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -f ui/package.json ]; then
  (cd ui && npm run --silent build)
fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHUB_WERROR=ON >/dev/null
cmake --build build
