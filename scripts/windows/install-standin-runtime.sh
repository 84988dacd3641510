#!/usr/bin/env bash
# Registers the stand-in Edge web view runtime (shell/tests/win/standin_runtime) in a Wine
# prefix the way the runtime's own installer registers the real one, per machine; or
# removes every registration again, so that a test sees no runtime at all.
#
#   scripts/windows/install-standin-runtime.sh <wineprefix> <EmbeddedBrowserWebView.dll> [version]
#   scripts/windows/install-standin-runtime.sh --remove <wineprefix>
#
# Installing puts the DLL at
#   C:\Program Files (x86)\Microsoft\EdgeWebView\Application\<version>\EBWebView\x64\
# and writes, in the 32-bit view of HKLM (SOFTWARE\WOW6432Node\Microsoft\EdgeUpdate\...):
#   ClientState\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}  EBWebView = the versioned folder
#   Clients\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}      pv        = <version>
# The version is 131.0.2903.70 unless given. Removing deletes those keys, their per-user
# twins under HKCU\Software\Microsoft\EdgeUpdate, and the folder.
set -euo pipefail

usage() {
  echo "usage: $0 <wineprefix> <EmbeddedBrowserWebView.dll> [version] | --remove <wineprefix>" >&2
  exit 2
}

remove=0
if [ "${1:-}" = "--remove" ]; then
  remove=1
  shift
  [ $# -eq 1 ] || usage
else
  [ $# -eq 2 ] || [ $# -eq 3 ] || usage
fi
prefix="$1"
dll="${2:-}"
version="${3:-131.0.2903.70}"
[ -d "$prefix" ] || { echo "$0: no Wine prefix at $prefix" >&2; exit 1; }

export WINEPREFIX="$prefix" WINEDEBUG=-all
. "$(dirname "$0")/wine-prefix.sh"
channel='{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}'
machine='HKLM\SOFTWARE\WOW6432Node\Microsoft\EdgeUpdate'
user='HKCU\Software\Microsoft\EdgeUpdate'
application_dir="$prefix/drive_c/Program Files (x86)/Microsoft/EdgeWebView/Application"

# reg's output is only noise; its exit status tells. Bounded, so a stuck server cannot hang a test.
reg() { timeout 60 "${wine[@]}" reg "$@" >/dev/null 2>&1 </dev/null; }

if [ "$remove" = 1 ]; then
  for root in "$machine" "$user"; do
    for key in ClientState Clients; do
      # A key that is not there is fine; one that stays is not.
      reg delete "$root\\$key\\$channel" /f || true
      if reg query "$root\\$key\\$channel"; then
        echo "$0: could not remove $root\\$key\\$channel" >&2
        exit 1
      fi
    done
  done
  rm -rf "$application_dir"
  exit 0
fi

[ -f "$dll" ] || { echo "$0: no DLL at $dll" >&2; exit 1; }
mkdir -p "$application_dir/$version/EBWebView/x64"
cp "$dll" "$application_dir/$version/EBWebView/x64/EmbeddedBrowserWebView.dll"
folder="C:\\Program Files (x86)\\Microsoft\\EdgeWebView\\Application\\$version"
reg add "$machine\\ClientState\\$channel" /v EBWebView /t REG_SZ /d "$folder" /f
reg add "$machine\\Clients\\$channel" /v pv /t REG_SZ /d "$version" /f
