#!/usr/bin/env bash
# ./bench.sh [FILTER]: builds the release benchmarks of every family whose name matches FILTER
# (a substring; all families when empty) and runs them. Besides the tables, each program prints
# "RATIO <family>.<name> <subject/baseline>" and "VALUE <family>.<name> <number>" lines.
set -euo pipefail
cd "$(dirname "$0")"
filter="${1:-}"
scripts/install-deps.sh
cmake --preset bench >/dev/null
families=()
for dir in bench/*/; do
  family="$(basename "$dir")"
  [[ "$family" == "support" ]] && continue
  [[ -n "$filter" && "$family" != *"$filter"* ]] && continue
  families+=("$family")
done
if [[ ${#families[@]} -eq 0 ]]; then
  echo "bench.sh: no benchmark family matches '$filter'" >&2
  exit 2
fi
# Only the chosen families are built, so one family's build problem does not stop the others.
status=0
for family in "${families[@]}"; do
  echo "== $family"
  if ! cmake --build --preset bench --target "orvo_bench_$family"; then
    echo "bench.sh: building $family failed" >&2
    status=1
    continue
  fi
  "build/bench/bin/orvo_bench_$family" --benchmark_counters_tabular=true || status=1
done
exit $status
