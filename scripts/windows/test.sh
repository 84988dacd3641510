#!/usr/bin/env bash
# Builds the Windows targets with MinGW-w64 into build-win/ and runs their tests under Wine.
#
#   scripts/windows/test.sh [third-party prefix]   (default: what build-deps.sh gives)
set -euo pipefail
cd "$(dirname "$0")/../.."
. scripts/lib.sh
prefix="${1:-$(scripts/windows/build-deps.sh)}"

export WINEPREFIX="$PWD/build-win/wine" WINEDEBUG=-all
. scripts/windows/wine-prefix.sh
# The window host's tests also run in a prefix of their own (build-win/wine-host).
stop_wine() {
  for p in build-win/wine build-win/wine-*; do
    [ -d "$p" ] && WINEPREFIX="$PWD/$p" "$wineserver" -k 2>/dev/null || true
  done
}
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

# The Linux build (scripts/build.sh) comes first: it builds the interface and the tool that
# compresses it into the program, which runs on this machine. Its hub-invoke is what the
# Windows one is compared with.
linux_invoke="$PWD/build/backend/hub-invoke"
embed_ui="$PWD/build/shell/hub-embed-ui"
if [ ! -x "$embed_ui" ] || [ ! -x "$linux_invoke" ] || [ ! -f ui/dist/index.html ]; then
  echo "windows/test: build for Linux first (scripts/build.sh): the Windows build needs its interface and tools" >&2
  exit 1
fi
quietly cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-toolchain.cmake \
  -DHUB_WIN_DEPS_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHUB_WERROR=ON \
  -DHUB_LINUX_INVOKE="$linux_invoke" -DHUB_LINUX_EMBED_UI="$embed_ui"
# Test discovery runs the test programs under Wine while building.
wait "$wine_job"
cmake --build build-win
ctest --test-dir build-win --output-on-failure -j "$(nproc)"
