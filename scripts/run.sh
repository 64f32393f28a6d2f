#!/usr/bin/env bash
# Installs, builds and starts the application (under xvfb-run when no display).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
# Chromium refuses to start its sandbox as root and ends the program.
if [ "$(id -u)" = 0 ]; then
  export QTWEBENGINE_DISABLE_SANDBOX=1
fi
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1440x1000x24" env QTWEBENGINE_DISABLE_SANDBOX=1 ./build/host/Zarqelin_AI "$@"
fi
exec ./build/host/Zarqelin_AI "$@"
