#!/usr/bin/env bash
# Builds the fuzz targets (tests/fuzz, clang with libFuzzer, AddressSanitizer
# and UndefinedBehaviorSanitizer) into build-fuzz/ and runs them.
#
#   bash scripts/fuzz.sh TARGET [libFuzzer options]   one target for long
#   bash scripts/fuzz.sh --check                      every target briefly (CI)
#   bash scripts/fuzz.sh --list                       the targets
#
# A long run keeps what it finds in build-fuzz/corpus/TARGET (used again by
# the next run) next to the seeds in tests/fuzz/corpus/TARGET, stops after
# 30 minutes unless told otherwise (e.g. -max_total_time=7200, -runs=10000000)
# and writes an input that failed to build-fuzz/findings/. Replay one with
# build-fuzz/TARGET FILE. With ZQ_FUZZ_BUILT=1 the build step is skipped, so
# several long runs can start at once from one build.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

if [ "${ZQ_FUZZ_BUILT:-0}" != 1 ]; then
  cmake -S tests/fuzz -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null
  cmake --build build-fuzz --parallel
fi
mapfile -t targets < build-fuzz/targets.txt

# Third-party leaks only (see the file); any other report ends the run.
export LSAN_OPTIONS="suppressions=$root/scripts/sanitizer-suppressions.txt:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export ASAN_OPTIONS="detect_leaks=1"

# The longest input of a target: room for real documents (the shipped deck
# is 74 KiB) and for the first 64 KiB of the deep-nesting seed, not much more
# (longer inputs only slow a run down).
max_len() {
  case "$1" in
    hijri_date) echo 16 ;;
    cloud_path | update_handoff_record) echo 4096 ;;
    answer_markdown | package_reply) echo 8192 ;;
    update_stage_files) echo 16384 ;;
    answer_shaping | arabic_search | page_bridge) echo 32768 ;;
    learning_deck) echo 98304 ;;
    *) echo 65536 ;;
  esac
}

# Mutations a check makes: a few seconds' worth for each target.
check_runs() {
  case "$1" in
    answer_markdown | update_handoff_record | update_stage_files) echo 300 ;;
    canonical_catalogue | research_catalogue) echo 600 ;;
    saved_cookies) echo 1000 ;;
    cached_user_record) echo 2000 ;;
    agent_address | answer_shaping | notes_list) echo 3000 ;;
    learning_deck | google_session | package_reply) echo 6000 ;;
    *) echo 20000 ;;
  esac
}

# Seeds: the target's own and the shared JSON fixtures (the deep-nesting document).
seeds() { printf '%s\n' "$root/tests/fuzz/corpus/$1" "$root/tests/fixtures/json"; }

case "${1:-}" in
  "" | -h | --help)
    sed -n '2,15p' "$0"
    exit 1
    ;;
  --list)
    printf '%s\n' "${targets[@]}"
    ;;
  --check)
    # Each target over its seeds, then a fixed number of mutations from a
    # fixed seed, so that a check passes or fails the same way on every
    # machine; two at a time. New inputs go to a scratch folder, never to the
    # seeds.
    scratch=$(mktemp -d)
    trap 'rm -rf "$scratch"' EXIT
    mkdir -p "$scratch/findings"
    check() {
      local t=$1 seed
      mapfile -t seed < <(seeds "$t")
      mkdir -p "$scratch/$t"
      if ! "build-fuzz/$t" -seed=1 -runs="$(check_runs "$t")" -timeout=30 -rss_limit_mb=4096 -max_len="$(max_len "$t")" \
          -artifact_prefix="$scratch/findings/$t-" -print_final_stats=1 "$scratch/$t" "${seed[@]}" \
          >"$scratch/$t.log" 2>&1; then
        echo "fuzz target $t failed:" >&2
        tail -n 60 "$scratch/$t.log" >&2
        return 1
      fi
      echo "$t: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$scratch/$t.log" | grep -o '[0-9]*$') runs"
    }
    export -f check check_runs max_len seeds
    export scratch root
    printf '%s\n' "${targets[@]}" | xargs -P 2 -I{} bash -c 'check {}'
    ;;
  *)
    target=$1
    shift
    if ! printf '%s\n' "${targets[@]}" | grep -qx "$target"; then
      echo "no fuzz target named $target; the targets are: ${targets[*]}" >&2
      exit 1
    fi
    mkdir -p "build-fuzz/corpus/$target" build-fuzz/findings
    mapfile -t seed < <(seeds "$target")
    exec "build-fuzz/$target" -max_total_time=1800 -timeout=30 -rss_limit_mb=4096 -max_len="$(max_len "$target")" \
      -print_final_stats=1 -artifact_prefix="build-fuzz/findings/$target-" "$@" \
      "build-fuzz/corpus/$target" "${seed[@]}"
    ;;
esac
