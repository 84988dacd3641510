#!/usr/bin/env bash
# Builds the interface and every C++ target into build/.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh

(cd ui && npm run --silent build)
quietly cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHUB_WERROR=ON
# The interface's start page, drawn into its index.html with the backend's own catalogue.
quietly cmake --build build --target hub-invoke
answer=$(build/backend/hub-invoke list_tools) || { echo "build: hub-invoke list_tools: $answer" >&2; exit 1; }
printf '%s' "${answer#ok }" >build/catalogue.json
(cd ui && node tools/prerender.mjs ../build/catalogue.json)
cmake --build build
