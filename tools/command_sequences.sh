#!/usr/bin/env bash
# Plays random command sequences through the running program with new seeds for a while, as a
# developer does before a release, and tells how many sequences and steps ran and which seeds
# failed; each failing batch's output, with its seeds and steps, is kept under build/sequences/.
#
#   tools/command_sequences.sh [MINUTES [STEPS]]     (60 minutes of 12-step sequences by default)
#
# The test program is the sanitizer build's (./test.sh makes it), so that a sequence also finds
# what the sanitizers see.
set -euo pipefail
cd "$(dirname "$0")/.."

minutes=${1:-60}
steps=${2:-12}
program=build/asan/tests/ff_app_facetforge_sequences_tests
if [ ! -x "$program" ]; then
  echo "command_sequences: no $program: run ./test.sh (or build it in build/asan) first" >&2
  exit 1
fi
out=build/sequences
mkdir -p "$out"

until=$(($(date +%s) + minutes * 60))
played=0
failed=()
batch=0
while [ "$(date +%s)" -lt "$until" ]; do
  # Five new seeds a batch: one program start for the X server, a program start per sequence.
  seeds=$(for _ in 1 2 3 4 5; do echo $((RANDOM * 32768 + RANDOM)); done | paste -sd,)
  batch=$((batch + 1))
  log="$out/batch-$batch.txt"
  FF_SEQUENCE_SEEDS=$seeds FF_SEQUENCE_STEPS=$steps "$program" --gtest_filter='Seeds/*' >"$log" 2>&1 || true
  played=$((played + 5))
  mapfile -t bad < <(sed -n 's/^\[  FAILED  \] .*GetParam() = \([0-9]*\).*/\1/p' "$log" | sort -u)
  if [ "${#bad[@]}" -gt 0 ]; then
    failed+=("${bad[@]}")
    echo "batch $batch: seeds ${bad[*]} failed (see $log)"
  else
    rm -f "$log"
  fi
done

echo "command sequences: $played played, $steps steps each ($((played * steps)) steps)," \
  "${#failed[@]} failed${failed[*]:+: seeds ${failed[*]}}"
[ "${#failed[@]}" -eq 0 ]
