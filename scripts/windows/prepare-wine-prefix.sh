#!/usr/bin/env bash
# Makes (or refreshes) a Wine prefix for the Windows tests and starts its server:
# Windows without a display (the null graphics driver), no crash dialog waiting for a click,
# and the server kept up, so that every later start takes a fraction of a second.
#
#   scripts/windows/prepare-wine-prefix.sh <wineprefix>
#
# Output goes nowhere: a tool that kept our pipes open would hold the caller up. The steps'
# exit codes say little (wineboot's is not 0 on a fresh prefix): the tests tell. Each step is
# bounded in time.
set -uo pipefail
export WINEPREFIX="$1" WINEDEBUG=-all
wine=/usr/lib/wine/wine64
server=/usr/lib/wine/wineserver
{
  mkdir -p "$WINEPREFIX"
  timeout 300 "$wine" wineboot -i
  timeout 60 "$wine" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f
  timeout 60 "$wine" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f
  # The desktop that wineboot started keeps the driver it had: the server starts again so
  # that every window gets the new one.
  "$server" -k
  timeout 60 "$server" -w
  "$server" -p
  timeout 60 "$wine" cmd /c exit
} >/dev/null 2>&1 </dev/null
exit 0
