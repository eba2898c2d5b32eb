#!/usr/bin/env bash
# Writes what the command line answers on every fixture workspace under tests/fixtures into one
# folder, so that a restructuring that must not change any answer can be checked by taking a
# snapshot with the program before and after and comparing the two folders:
#
#   scripts/cli-output-snapshot.sh /tmp/ombrel-before/ombrel /tmp/snapshot-before
#   scripts/cli-output-snapshot.sh build/bin/ombrel          /tmp/snapshot-after
#   diff -r /tmp/snapshot-before /tmp/snapshot-after && echo identical
#
# For every workspace and every supported tax year (the copy's taxpayer.json is set to that
# year): `compute`, `compute --json`, `review`, `review --json` and `input`, each with its
# standard output, standard error and exit status. Then `rules --year Y` for every year. With
# EXPORT_FIXTURES="returns/business forms/household ..." (paths under tests/fixtures) the
# full-service packet of those workspaces is exported too: its return-data.json is kept and the
# filled-in values of every PDF field are listed (qpdf --json), one file per PDF.
#
# The review's timings are masked (TIME), since they differ from run to run.
# Each workspace is copied first: computing rewrites its data/review/marshaller-notes.json.
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 OMBREL_PROGRAM OUTPUT_FOLDER" >&2
  exit 2
fi
program=$(realpath "$1")
output=$2
root=$(cd "$(dirname "$0")/.." && pwd)
years=${YEARS:-"2024 2025 2026"}
# The same folder every time: an answer that names the workspace names the same path.
scratch="${TMPDIR:-/tmp}/ombrel-cli-snapshot-$(id -u)"
rm -rf "$scratch"
mkdir -p "$scratch"
trap 'rm -rf "$scratch"' EXIT

run() {  # FILE-STEM PROGRAM-ARGUMENTS...
  local stem=$1 status=0
  shift
  "$program" "$@" >"$stem.out" 2>"$stem.err" || status=$?
  echo "$status" >"$stem.status"
}

# The review reports how long each agent took; those figures differ from run to run.
mask_times() {  # FILE
  sed -i -E \
    -e 's/("(durationMs|totalMs)": )[-0-9.e+]+/\1TIME/' \
    -e '/"agentTimings": \{/,/\}/ s/(": )[-0-9.e+]+/\1TIME/' \
    -e 's/(review agents? in )[0-9.]+ ms/\1TIME ms/' "$1"
}

rm -rf "$output"
mkdir -p "$output"
while IFS= read -r data; do
  workspace=$(dirname "$data")
  name=${workspace#"$root/tests/fixtures/"}
  name=${name//\//-}
  for year in $years; do
    copy="$scratch/$name"
    rm -rf "$copy"
    cp -r "$workspace" "$copy"
    if [ -f "$copy/data/taxpayer.json" ]; then
      sed -i -E "s/\"taxYear\": *[0-9]{4}/\"taxYear\": $year/" "$copy/data/taxpayer.json"
    fi
    folder="$output/$name/$year"
    mkdir -p "$folder"
    run "$folder/compute" compute --workspace "$copy"
    run "$folder/compute-json" compute --workspace "$copy" --json
    run "$folder/review" review --workspace "$copy"
    run "$folder/review-json" review --workspace "$copy" --json
    mask_times "$folder/review.out"
    mask_times "$folder/review-json.out"
    run "$folder/input" input --workspace "$copy"
  done
done < <(find "$root/tests/fixtures" -type d -name data | sort)

mkdir -p "$output/rules"
for year in $years; do run "$output/rules/$year" rules --year "$year"; done

for fixture in ${EXPORT_FIXTURES:-}; do
  name=${fixture//\//-}
  copy="$scratch/$name"
  rm -rf "$copy" "$scratch/packet"
  cp -r "$root/tests/fixtures/$fixture" "$copy"
  folder="$output/export-$name"
  mkdir -p "$folder"
  run "$folder/export" export --workspace "$copy" --mode full-service --out "$scratch/packet"
  # The data file of the return, which holds the computed result as the packet sees it.
  find "$scratch/packet" -name return-data.json -exec cp {} "$folder/return-data.json" \;
  while IFS= read -r pdf; do
    form=${pdf#"$scratch/packet/"}
    form=${form//\//-}
    # Field name and value of every filled-in field, in the file's own order.
    qpdf --json --json-key=acroform "$pdf" |
      jq -r '.acroform.fields[] | select(.value != null and .value != "") | "\(.fullname)\t\(.value)"' \
        >"$folder/$form.fields"
  done < <(find "$scratch/packet" -name '*.pdf' | sort)
done
echo "$(find "$output" -name '*.out' | wc -l) answers in $output"
