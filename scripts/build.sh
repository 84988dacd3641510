#!/usr/bin/env bash
# Builds the interface and every C++ target into build/.
set -euo pipefail
cd "$(dirname "$0")/.."
(cd ui && npm run --silent build)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHUB_WERROR=ON >/dev/null
# The interface's start page, drawn into its index.html with the backend's own catalogue.
cmake --build build --target hub-invoke >/dev/null
answer=$(build/backend/hub-invoke list_tools)
printf '%s' "${answer#ok }" >build/catalogue.json
(cd ui && node tools/prerender.mjs ../build/catalogue.json)
cmake --build build
