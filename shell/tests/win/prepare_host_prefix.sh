#!/usr/bin/env bash
# The Windows host's tests run in a Wine prefix of their own, made once and kept: the
# program registers the URL scheme and holds the single-instance guard, and one test needs
# a prefix where no runtime is registered, none of which may meet the other Windows tests.
# Each run starts with a large screen at 150 % and no runtime registered, and keeps the
# prefix's server up until WindowsHost.StopPrefix.
#
#   shell/tests/win/prepare_host_prefix.sh <wineprefix>
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
scripts="$here/../../../scripts/windows"
export WINEPREFIX="$1" WINEDEBUG=-all
. "$scripts/wine-prefix.sh"
init_wine_prefix
{
  "$wineserver" -p
  timeout 60 "${wine[@]}" regedit /S "Z:$here/large_screen.reg"
} >/dev/null 2>&1 </dev/null
"$scripts/install-standin-runtime.sh" --remove "$WINEPREFIX"
