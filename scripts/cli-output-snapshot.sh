#!/usr/bin/env bash
# Prints what `ombrel compute`, `ombrel review` and `ombrel input` answer (text and --json,
# with the exit status) on every fixture workspace under tests/fixtures, into one folder per
# workspace. A restructuring that must not change any answer is checked by taking a snapshot
# with the program before and after and comparing the two folders:
#
#   scripts/cli-output-snapshot.sh /tmp/before-ombrel /tmp/snapshot-before
#   scripts/cli-output-snapshot.sh build/bin/ombrel   /tmp/snapshot-after
#   diff -r /tmp/snapshot-before /tmp/snapshot-after && echo identical
#
# Each workspace is copied first: computing rewrites its data/review/marshaller-notes.json.
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 OMBREL_PROGRAM OUTPUT_FOLDER" >&2
  exit 2
fi
program=$(realpath "$1")
output=$2
root=$(cd "$(dirname "$0")/.." && pwd)
# The same folder every time: an answer that names the workspace names the same path.
scratch="${TMPDIR:-/tmp}/ombrel-cli-snapshot-$(id -u)"
rm -rf "$scratch"
mkdir -p "$scratch"
trap 'rm -rf "$scratch"' EXIT

rm -rf "$output"
mkdir -p "$output"
while IFS= read -r data; do
  workspace=$(dirname "$data")
  name=${workspace#"$root/tests/fixtures/"}
  name=${name//\//-}
  copy="$scratch/$name"
  cp -r "$workspace" "$copy"
  mkdir -p "$output/$name"
  for run in "compute" "compute --json" "review" "review --json" "input"; do
    file="$output/$name/${run// /}"
    # shellcheck disable=SC2086 # the subcommand and its flag are two words on purpose
    status=0
    "$program" $run --workspace "$copy" >"$file.out" 2>"$file.err" || status=$?
    echo "$status" >"$file.status"
  done
done < <(find "$root/tests/fixtures" -type d -name data | sort)
echo "$(find "$output" -name '*.out' | wc -l) answers in $output"
