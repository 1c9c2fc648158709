#!/usr/bin/env bash
# The README figures script on a stand-in benchmark program and a scratch README: the marked rows
# get their figures with the date and the load, other rows stay, and a figure the program did not
# report or a row the README lacks fails the run.
set -uo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# A stand-in ff_core_bench: the medians of the benchmarks the filter names, in the library's JSON.
mkdir -p "$scratch/build/bench"
cat >"$scratch/build/bench/ff_core_bench" <<'PROGRAM'
#!/usr/bin/env bash
filter=""
for a in "$@"; do case $a in --benchmark_filter=*) filter=${a#*=} ;; esac; done
row() { printf '{"name": "%s_median", "run_name": "%s", "aggregate_name": "median", "cpu_time": %s, "time_unit": "%s", "items_per_second": %s}' "$1" "$1" "$2" "$3" "$4"; }
rows=()
# findKeywords looks 25 keywords up an iteration: 410 ns, 16.4 ns each.
for entry in "internDistinct/1000000 1420 ms 0" "internDistinctUnorderedMap/1000000 1270 ms 0" \
             "findKeywords 410 ns 60975609.756" "BM_CommandStreamReadFile 605 ms 0"; do
  set -- $entry
  [[ $1 =~ $filter ]] && rows+=("$(row "$1" "$2" "$3" "$4")")
done
printf '{"context": {}, "benchmarks": [%s]}\n' "$(IFS=,; echo "${rows[*]}")"
PROGRAM
chmod +x "$scratch/build/bench/ff_core_bench"
echo "CMAKE_BUILD_TYPE:STRING=Release" >"$scratch/build/CMakeCache.txt"

readme() {
  cat >"$scratch/README.md" <<'TEXT'
| benchmark | figure |
|---|---|
| intern names <!-- fig:name_intern --> | 9 s / 9 s (old) |
| keyword lookup <!-- fig:keyword_find --> | 99 ns |
| unmarked row | 1 ms |
TEXT
}

run() {
  "$top/tools/bench_figures.sh" --build "$scratch/build" --no-build --repetitions 1 \
    --readme "$scratch/README.md" "$@" >"$scratch/out" 2>&1
}

readme
if ! run name_intern keyword_find; then
  fail "a run of two known figures failed: $(cat "$scratch/out")"
fi
today=$(date -u +%Y-%m-%d)
grep -qF "| intern names <!-- fig:name_intern --> | 1.42 s / 1.27 s (1.12×; was 72.6 s with 4,093 fixed buckets); Release build, measured $today, load " "$scratch/README.md" ||
  fail "the peer's figure and the ratio are not in the row: $(cat "$scratch/README.md")"
grep -qE "\| keyword lookup <!-- fig:keyword_find --> \| 16\.4 ns; Release build, measured $today, load [0-9.]+–[0-9.]+ on [0-9]+ cores \|$" "$scratch/README.md" ||
  fail "the lone figure, date and load are not in the row: $(cat "$scratch/README.md")"
grep -qxF "| unmarked row | 1 ms |" "$scratch/README.md" || fail "an unmarked row changed"

# By program name every figure of that program is measured: the stand-in reports no matrix
# figure and no peer for the stream read, so the run fails and names them.
readme
run ff_core_bench && fail "a run with unreported figures passed"
grep -q "matrix_points: ff_core_bench did not report transformPoints" "$scratch/out" ||
  fail "the unreported figure is not named: $(cat "$scratch/out")"
grep -q "stream_read_file: ff_core_bench did not report BM_CommandStreamReadFile and BM_PlainSplitAndStrtodFile" "$scratch/out" ||
  fail "the figure without its peer is not named: $(cat "$scratch/out")"

# A figure whose row the README lacks, and a name the script does not know.
readme
sed -i '/fig:keyword_find/d' "$scratch/README.md"
run keyword_find && fail "a figure without its README row passed"
grep -q "the README has 0 rows marked" "$scratch/out" || fail "the missing row is not named"
run no_such_figure && fail "an unknown figure passed"
grep -q "no figure or benchmark no_such_figure" "$scratch/out" || fail "the unknown name is not named"

# A dry run prints and leaves the README alone.
readme
cp "$scratch/README.md" "$scratch/before"
run --dry-run keyword_find || fail "a dry run failed: $(cat "$scratch/out")"
cmp -s "$scratch/README.md" "$scratch/before" || fail "a dry run changed the README"
grep -q "^keyword_find: 16.4 ns" "$scratch/out" || fail "a dry run printed no figure"

[ "$failures" = 0 ] && echo "bench_figures: all checks passed"
exit $((failures > 0))
