#!/usr/bin/env bash
# Builds and runs every benchmark program (Google Benchmark) in build/benchmarks.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
for program in build/benchmarks/*_benchmark; do
  echo "== $(basename "$program")"
  "$program" "$@"
done
