#!/usr/bin/env bash
# Builds the Windows targets with MinGW-w64 into build-win/ and runs their tests under Wine.
#
#   scripts/windows/test.sh [third-party prefix]   (default: what build-deps.sh gives)
set -euo pipefail
cd "$(dirname "$0")/../.."
prefix="${1:-$(scripts/windows/build-deps.sh)}"

export WINEPREFIX="$PWD/build-win/wine" WINEDEBUG=-all
wine=/usr/lib/wine/wine64
stop_wine() { /usr/lib/wine/wineserver -k 2>/dev/null || true; }
trap stop_wine EXIT

# Wine's first start makes its prefix; the server is kept up for the whole run, and every
# start after this one takes a fraction of a second. Output goes nowhere: a tool that kept
# our pipes open would hold the build up.
# Their exit codes say little (wineboot's is not 0 on a fresh prefix): the tests tell.
warm_wine() {
  mkdir -p "$WINEPREFIX"
  "$wine" wineboot -i || true
  # Windows without a display.
  "$wine" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f || true
  /usr/lib/wine/wineserver -p || true
  "$wine" cmd /c exit || true
} >/dev/null 2>&1 </dev/null
warm_wine &
wine_job=$!

cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-toolchain.cmake \
  -DHUB_WIN_DEPS_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHUB_WERROR=ON \
  -DHUB_LINUX_INVOKE="$PWD/build/backend/hub-invoke" >/dev/null
# Test discovery runs the test programs under Wine while building.
wait "$wine_job"
cmake --build build-win
ctest --test-dir build-win --output-on-failure -j "$(nproc)"
