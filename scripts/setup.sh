#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks to build, run and test the hub.
# Safe to run again: it only installs what is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  g++ cmake ninja-build pkg-config git clang-14 libclang-rt-14-dev
  nlohmann-json3-dev libgtest-dev libgmock-dev
  libcurl4-openssl-dev ca-certificates openssl libbrotli-dev libidn2-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev libgl1-mesa-dri
  xvfb xauth webkit2gtk-driver xdotool x11-utils xdg-utils fonts-wqy-microhei fonts-noto-color-emoji
  chromium
  g++-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-win32 wine wine64 dpkg-dev googletest xz-utils
  # The icons rendered from the brand mark (rsvg-convert, pngtopam, icotool); the installer.
  librsvg2-bin netpbm icoutils nsis
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
command -v node >/dev/null 2>&1 || missing+=(nodejs npm)

if ((${#missing[@]})); then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -q
  "${sudo_cmd[@]}" apt-get install -y -q "${missing[@]}"
fi

# The interface's dependencies, pinned by its lockfile.
stamp=ui/node_modules/.lock-stamp
if [ ! -f "$stamp" ] || ! cmp -s ui/package-lock.json "$stamp"; then
  (cd ui && npm ci --no-audit --no-fund)
  cp ui/package-lock.json "$stamp"
fi
