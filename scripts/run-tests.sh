#!/usr/bin/env bash
# Runs every test suite: the C++ tests through CTest, then the front end's tests when present.
set -euo pipefail
build="${1:-build}"
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 300
# Each fuzz target for a short while: a crash found since the last run fails the tests.
bash scripts/run-fuzz.sh "${OMBREL_FUZZ_SECONDS:-20}"
if [ -x scripts/run-ui-tests.sh ]; then
  bash scripts/run-ui-tests.sh "$build"
fi
