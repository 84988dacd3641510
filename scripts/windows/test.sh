#!/usr/bin/env bash
# Builds the Windows targets with MinGW-w64 into build-win/ and runs their tests under Wine.
#
#   scripts/windows/test.sh [third-party prefix]   (default: what build-deps.sh gives)
set -euo pipefail
cd "$(dirname "$0")/../.."
prefix="${1:-$(scripts/windows/build-deps.sh)}"

export WINEPREFIX="$PWD/build-win/wine" WINEDEBUG=-all
. scripts/windows/wine-prefix.sh
stop_wine() { "$wineserver" -k 2>/dev/null || true; }
trap stop_wine EXIT

# Wine's first start makes its prefix; the server is then kept up for the whole run, and
# every start after this one takes a fraction of a second.
warm_wine() {
  init_wine_prefix
  {
    "$wineserver" -p || true
    timeout 60 "${wine[@]}" cmd /c exit || true
  } >/dev/null 2>&1 </dev/null
}
warm_wine &
wine_job=$!

# With a Linux build beside it, the Windows hub-invoke is compared with the Linux one.
linux_invoke="$PWD/build/backend/hub-invoke"
[ -x "$linux_invoke" ] || linux_invoke=""
cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-toolchain.cmake \
  -DHUB_WIN_DEPS_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHUB_WERROR=ON \
  -DHUB_LINUX_INVOKE="$linux_invoke" >/dev/null
# Test discovery runs the test programs under Wine while building.
wait "$wine_job"
cmake --build build-win
ctest --test-dir build-win --output-on-failure -j "$(nproc)"
