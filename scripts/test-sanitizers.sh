#!/usr/bin/env bash
# Builds the project with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-asan/ and runs the whole suite there with LeakSanitizer on. Any report
# fails the test that caused it. Extra arguments go to ctest (e.g. -R name).
# The sanitizer options are set per test by tests/CMakeLists.txt, so ctest in
# build-asan/ can also be run directly.
set -euo pipefail
cd "$(dirname "$0")/.."

# -O1: much faster to build and run than -O0, and still keeps frames readable.
# Benchmarks are not built: they do not run in the suite.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" -DZQ_SANITIZE=ON -DZQ_BUILD_BENCHMARKS=OFF -DZQ_UNITY_BUILD=ON >/dev/null
cmake --build build-asan --parallel

cd build-asan
# Two more tests than cores: the web-engine tests spend much of their time
# waiting on their pages, so two more keep the cores busy.
ctest --output-on-failure --parallel "$(( $(nproc) + 2 ))" "$@"
