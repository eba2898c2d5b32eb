#!/usr/bin/env bash
# Runs every Google Benchmark program in build/bench.
set -euo pipefail
build="${1:-build}"
shopt -s nullglob
for program in "$build"/bench/*_bench; do
  echo "== $(basename "$program")"
  "$program" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
done
