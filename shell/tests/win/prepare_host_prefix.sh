#!/usr/bin/env bash
# The Windows host's tests run in a Wine prefix of their own, made once and kept: the
# program registers the URL scheme and holds the single-instance guard, and one test needs
# a prefix where no runtime is registered, none of which may meet the other Windows tests.
# Each run starts with a large screen at 150 % and no runtime registered.
#
#   shell/tests/win/prepare_host_prefix.sh <wineprefix>
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
scripts="$here/../../../scripts/windows"
prefix="$1"
"$scripts/prepare-wine-prefix.sh" "$prefix"
WINEPREFIX="$prefix" WINEDEBUG=-all timeout 60 /usr/lib/wine/wine64 regedit /S "Z:$here/large_screen.reg" \
  >/dev/null 2>&1 </dev/null
"$scripts/install-standin-runtime.sh" --remove "$prefix"
