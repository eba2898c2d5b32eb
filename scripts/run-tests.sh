#!/usr/bin/env bash
# Runs every test suite: the C++ tests through CTest, then the front end's tests when present.
set -euo pipefail
build="${1:-build}"
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 300
# Each fuzz target for a short while, from a fixed seed so that the run repeats itself: a crash
# fails the tests. `make fuzz` searches longer with a new seed each time.
OMBREL_FUZZ_SEED="${OMBREL_FUZZ_SEED:-1}" bash scripts/run-fuzz.sh "${OMBREL_FUZZ_SECONDS:-20}"
if [ -x scripts/run-ui-tests.sh ]; then
  bash scripts/run-ui-tests.sh "$build"
fi
