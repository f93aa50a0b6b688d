#!/usr/bin/env bash
# ./bench.sh [FILTER]: builds the release benchmarks and runs every family whose name matches
# FILTER (a substring; all families when empty). Prints the tables plus RATIO and VALUE lines.
set -euo pipefail
cd "$(dirname "$0")"
filter="${1:-}"
scripts/install-deps.sh
cmake --preset bench >/dev/null
cmake --build --preset bench
shopt -s nullglob
status=0
for exe in build/bench/bin/orvo_bench_*; do
  family="${exe##*/orvo_bench_}"
  if [[ -n "$filter" && "$family" != *"$filter"* ]]; then continue; fi
  echo "== $family"
  "$exe" --benchmark_counters_tabular=true || status=1
done
exit $status
