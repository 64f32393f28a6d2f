#!/usr/bin/env bash
# Builds the project with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-asan/ and runs the whole suite there with LeakSanitizer on. Any report
# fails the test that caused it. Extra arguments go to ctest (e.g. -R name).
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"

# -O1: much faster to build and run than -O0, and still keeps frames readable.
# Benchmarks are not built: they do not run in the suite.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" -DZQ_SANITIZE=ON -DZQ_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build build-asan --parallel

# Leak suppressions name third-party libraries only (see the file).
# new_delete_type_mismatch=0: Qt WebEngine 6.4 frees its own page objects with
# a mismatched size, and GCC 12's AddressSanitizer cannot suppress that report
# by library (only this switch turns it off).
export ASAN_OPTIONS="detect_leaks=1:new_delete_type_mismatch=0"
export LSAN_OPTIONS="suppressions=$root/scripts/sanitizer-suppressions.txt:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

cd build-asan
ctest --output-on-failure --parallel "$(nproc)" "$@"
