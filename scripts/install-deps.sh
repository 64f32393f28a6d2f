#!/usr/bin/env bash
# Installs every Debian 12 package needed to build, test and run Zarqelin AI.
# Safe to run more than once.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config ccache mold
  qt6-base-dev qt6-base-private-dev qt6-base-dev-tools qt6-l10n-tools
  qt6-webengine-dev qt6-webengine-dev-tools qt6-webchannel-dev qt6-declarative-dev
  qt6-svg-dev libqt6svg6 libqt6sql6-sqlite libgl-dev libxcb1-dev
  qcoro-qt6-dev nlohmann-json3-dev libbenchmark-dev libsqlite3-dev
  xvfb xauth openbox fonts-dejavu-core
  woff2 shellcheck python3
  clang-14 libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
