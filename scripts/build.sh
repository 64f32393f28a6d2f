#!/usr/bin/env bash
# Configures and builds everything into build/ (the benchmarks too, unless
# ZQ_BUILD_BENCHMARKS=OFF).
set -euo pipefail
cd "$(dirname "$0")/.."
# -g1: line tables only. Stack traces keep files and lines; compiling takes
# about half the time of full debug information. One unit per source folder:
# a whole build from scratch takes a fraction of the time.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" \
  -DZQ_UNITY_BUILD=ON "-DZQ_BUILD_BENCHMARKS=${ZQ_BUILD_BENCHMARKS:-ON}" >/dev/null
cmake --build build --parallel
