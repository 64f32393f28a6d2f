#!/usr/bin/env bash
# Checks that every source file of the program (app/, native/, host/) and of
# the tests' support library compiles on its own, as the default
# configuration (no unity groups) compiles it: the normal and sanitizer
# builds join each folder's sources into one unit, where a file can lean on
# what another file of its folder included. The benchmarks are checked too,
# for CI, which does not build them. Only the compiler's front end runs (no
# code is generated), into build-alone/; the tests themselves (one unit each,
# built by both builds) and linking are skipped.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-alone -G Ninja -DZQ_UNITY_BUILD=OFF -DZQ_BUILD_TESTS=ON -DZQ_BUILD_BENCHMARKS=ON \
  "-DCMAKE_CXX_COMPILER_LAUNCHER=$PWD/scripts/syntax-only-compiler.sh" \
  "-DCMAKE_CXX_LINKER_LAUNCHER=$PWD/scripts/syntax-only-compiler.sh" >/dev/null
# The tool that makes sources for the build runs, so it is compiled in full.
ZQ_GENERATE_CODE=1 ninja -C build-alone app/zq_embed_page_fonts
# Generated code (moc's and rcc's) is no unity group's: both builds compile
# it on its own already.
mapfile -t objects < <(ninja -C build-alone -t targets all | sed -n -E 's/^((app|native|host|benchmarks|tests\/CMakeFiles\/ZqTestSupport\.dir)\/[^:]*\.o): .*/\1/p' |
  grep -v -E '_autogen/|/\.rcc/')
ninja -C build-alone "${objects[@]}"
echo "Every source of app/, native/, host/, the benchmarks and the test support compiles on its own (${#objects[@]} files)."
