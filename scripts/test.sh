#!/usr/bin/env bash
# Installs, builds and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
cd build
# Two more tests than cores: the web-engine tests spend much of their time
# waiting on their pages, so two more keep the cores busy.
ctest --output-on-failure --parallel "$(( $(nproc) + 2 ))"
