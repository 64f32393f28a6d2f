#!/usr/bin/env bash
# Installs, builds and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
cd build
# Two more programs than cores: the web-engine tests spend most of their
# time waiting for their pages, and the others fill those waits.
ctest --output-on-failure --parallel "$(( $(nproc) + 2 ))"
