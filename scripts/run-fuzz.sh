#!/usr/bin/env bash
# Builds the libFuzzer targets in fuzz/ with clang (address and undefined-behaviour sanitizers)
# into build-fuzz/ and runs each for SECONDS (default 60), seeded from the test fixtures.
# Prints executions and crashes per target; a crash leaves its input in
# build-fuzz/crashes/<target>/ and makes the script fail. Usage: run-fuzz.sh [SECONDS]
# OMBREL_FUZZ_SEED fixes libFuzzer's random seed, so that a short run repeats itself.
set -euo pipefail
seconds="${1:-60}"
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-fuzz"
cd "$root"

if ! command -v clang++ >/dev/null; then
  echo "run-fuzz: clang++ is not installed (scripts/install-deps.sh installs it)" >&2
  exit 1
fi
cmake -S fuzz -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo ${CMAKE_FLAGS:-} >/dev/null
if ! cmake --build "$build" -j "${JOBS:-$(nproc)}" >"$build/build.log" 2>&1; then
  grep -E 'error|FAILED' "$build/build.log" | head -20 >&2
  echo "run-fuzz: the fuzz targets did not build (whole output in $build/build.log)" >&2
  exit 1
fi

# Seeds: every JSON fixture for the JSON readers, plus the workspace documents joined as one
# input for the loader (documents cut at 0xFF bytes, in the loader target's order).
seed() {
  local target="$1" folder="$build/corpus/$1"
  mkdir -p "$folder"
  case "$target" in
    fuzz_workspace_loader)
      for workspace in tests/fixtures/returns/*/data tests/fixtures/input/*/data; do
        [ -d "$workspace" ] || continue
        local out="$folder/seed-$(echo "$workspace" | tr '/' '-')"
        : >"$out"
        for name in taxpayer income/w2s income/1099-int income/schedule-c deductions payments; do
          [ -f "$workspace/$name.json" ] && cat "$workspace/$name.json" >>"$out"
          printf '\xff' >>"$out"
        done
      done
      ;;
    fuzz_spreadsheet)
      find tests/fixtures -type f \( -name '*.csv' -o -name '*.xlsx' \) -size -256k | while read -r file; do
        cp "$file" "$folder/seed-$(echo "$file" | tr '/' '-')"
      done
      ;;
    fuzz_pdf_intake)
      find tests/fixtures assets/forms -type f -name '*.pdf' -size -512k | head -20 | while read -r file; do
        cp "$file" "$folder/seed-$(echo "$file" | tr '/' '-')"
      done
      ;;
    *)
      { ls src/engine/rules/*.json; find tests/fixtures -name '*.json' -size -64k; } | head -200 | while read -r file; do
        cp "$file" "$folder/seed-$(echo "$file" | tr '/' '-')"
      done
      ;;
  esac
}

status=0
for target in fuzz_json_parse fuzz_workspace_loader fuzz_redact_pii fuzz_spreadsheet fuzz_pdf_intake; do
  seed "$target"
  # Inputs that once crashed a target are run again on every run.
  if [ -d "fuzz/regressions/$target" ]; then cp fuzz/regressions/"$target"/* "$build/corpus/$target/"; fi
  mkdir -p "$build/crashes/$target"
  log="$build/$target.log"
  set +e
  "$build/$target" "$build/corpus/$target" -max_total_time="$seconds" -max_len=262144 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$build/crashes/$target/" -print_final_stats=1 ${OMBREL_FUZZ_SEED:+-seed="$OMBREL_FUZZ_SEED"} >"$log" 2>&1
  code=$?
  set -e
  runs=$(grep -m1 'stat::number_of_executed_units' "$log" | awk '{print $2}')
  crashes=$(find "$build/crashes/$target" -type f | wc -l)
  echo "fuzz: $target: ${runs:-?} executions in ${seconds}s, $crashes crash(es)"
  if [ "$code" -ne 0 ] || [ "$crashes" -ne 0 ]; then
    tail -40 "$log" >&2
    status=1
  fi
done
exit $status
