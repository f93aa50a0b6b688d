#!/usr/bin/env bash
# Builds and runs every test: the default build with all tests, the thread- and input-heavy test
# programs again under AddressSanitizer+UBSan and ThreadSanitizer, then each fuzz target for a
# bounded time over the seeds it generates. Environment: JOBS (parallel jobs, default: CPUs),
# ORVO_FUZZ_SECONDS (per fuzz target, default 30), ORVO_SKIP_SANITIZERS=1, ORVO_SKIP_FUZZ=1.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs="${JOBS:-$(nproc)}"
fuzz_seconds="${ORVO_FUZZ_SECONDS:-30}"

step() { printf '\n== %s\n' "$*"; }

has_target() {  # has_target <build dir> <target>
  # Read the whole list first: grep -q stopping early would fail the pipeline under pipefail.
  local targets
  targets="$(cmake --build "$1" --target help 2>/dev/null)" || return 1
  grep -q "^$2:" <<<"$targets"
}

scripts/install-deps.sh

step "default build and all tests"
cmake --preset default >/dev/null
cmake --build --preset default -j "$jobs"
ctest --preset default -j "$jobs"

if [[ "${ORVO_SKIP_SANITIZERS:-0}" != 1 ]]; then
  for preset in asan tsan; do
    step "$preset: sanitizer test programs"
    cmake --preset "$preset" >/dev/null
    if has_target "build/$preset" orvo_sanitize_tests; then
      cmake --build --preset "$preset" -j "$jobs" --target orvo_sanitize_tests
      ctest --preset "$preset" -j "$jobs"
    else
      echo "no sanitizer test programs yet"
    fi
  done
fi

if [[ "${ORVO_SKIP_FUZZ:-0}" != 1 ]]; then
  step "fuzz targets, ${fuzz_seconds}s each"
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz -j "$jobs"
  shopt -s nullglob
  for exe in build/fuzz/bin/fuzz_*; do
    name="${exe##*/}"
    corpus="build/fuzz/corpus/$name"
    rm -rf "$corpus" && mkdir -p "$corpus"
    echo "-- $name"
    log="build/fuzz/$name.log"
    if ! ORVO_FUZZ_SEED_DIR="$corpus" "$exe" "$corpus" -max_total_time="$fuzz_seconds" \
      -rss_limit_mb=2048 -print_final_stats=1 >"$log" 2>&1; then
      tail -n 60 "$log"
      echo "$name found a fault (log: $log)"
      exit 1
    fi
    tail -n 4 "$log"
  done
fi

step "all tests passed"
