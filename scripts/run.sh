#!/usr/bin/env bash
# Sets up a fresh machine, builds everything and starts the application.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
if [ -x build/shell/mirecastle-hub ]; then
  exec build/shell/mirecastle-hub "$@"
fi
# Without the window, show the backend at work: the catalogue as the interface gets it.
exec build/backend/hub-invoke list_tools
