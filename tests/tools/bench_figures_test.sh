#!/usr/bin/env bash
# The benchmark figures script on a stand-in benchmark program and a scratch page: the marked rows
# get their figures with the date and the load, other rows stay, and a figure the program did not
# report or a row the page lacks fails the run.
set -uo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Stand-in benchmark programs: the medians of the benchmarks the filter names, in the library's
# JSON, from a table by program (name, CPU time, wall time, unit, items/s, bytes/s, counters).
mkdir -p "$scratch/build/bench"
cat >"$scratch/build/bench/stand_in" <<'PROGRAM'
#!/usr/bin/env python3
import json, os, re, sys
# findKeywords looks 25 keywords up an iteration: 410 ns, 16.4 ns each.
runs = {
    "ff_core_bench": [
        ("internDistinct/1000000", 1420, 1420, "ms", 0, 0, {}),
        ("internDistinctUnorderedMap/1000000", 1270, 1270, "ms", 0, 0, {}),
        ("findKeywords", 410, 410, "ns", 60975609.756, 0, {}),
        ("BM_CommandStreamReadFile", 605, 716, "ms", 0, 0, {}),
        # A wall time that rounds to a second at three digits.
        ("BM_CommandStreamWriteFile", 70, 999.7, "ms", 0, 742e6, {}),
    ],
    "ff_exchange_models_bench": [
        ("BM_ImportedObjectMemory/10000/iterations:1", 90, 95, "ms", 0, 0, {"B/object": 13512.0}),
    ],
    "ff_render_output_bench": [
        ("BM_ViewportHundredLetters/iterations:10/real_time", 221, 563, "ms", 0, 0, {"fps": 1.776}),
    ],
}[os.path.basename(sys.argv[0])]
wanted = next(a.split("=", 1)[1] for a in sys.argv if a.startswith("--benchmark_filter="))
out = []
for name, cpu, real, unit, items, nbytes, counters in runs:
    if re.search(wanted, name):
        run = {"name": name + "_median", "run_name": name, "aggregate_name": "median", "cpu_time": cpu,
               "real_time": real, "time_unit": unit, **counters}
        if items: run["items_per_second"] = items
        if nbytes: run["bytes_per_second"] = nbytes
        out.append(run)
print(json.dumps({"context": {}, "benchmarks": out}))
PROGRAM
chmod +x "$scratch/build/bench/stand_in"
for program in ff_core_bench ff_exchange_models_bench ff_render_output_bench; do
  ln -s stand_in "$scratch/build/bench/$program"
done
echo "CMAKE_BUILD_TYPE:STRING=Release" >"$scratch/build/CMakeCache.txt"

readme() {
  cat >"$scratch/README.md" <<'TEXT'
| benchmark | figure |
|---|---|
| intern names <!-- fig:name_intern --> | 9 s / 9 s (old) |
| keyword lookup <!-- fig:keyword_find --> | 99 ns |
| unmarked row | 1 ms |
| write a file <!-- fig:stream_write_file --> | old |
| heap per object <!-- fig:imported_object_memory --> | old |
| viewport <!-- fig:viewport_letters --> | old |
TEXT
}

run() {
  "$top/tools/bench_figures.sh" --build "$scratch/build" --no-build --repetitions 1 \
    --page "$scratch/README.md" "$@" >"$scratch/out" 2>&1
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
grep -q "stream_read_file: ff_core_bench did not report BM_PlainSplitAndStrtodFile$" "$scratch/out" ||
  fail "the figure without its peer is not named: $(cat "$scratch/out")"

# A figure whose row the README lacks, and a name the script does not know.
readme
sed -i '/fig:keyword_find/d' "$scratch/README.md"
run keyword_find && fail "a figure without its README row passed"
grep -q "the table has 0 rows marked" "$scratch/out" || fail "the missing row is not named"
run no_such_figure && fail "an unknown figure passed"
grep -q "no figure or benchmark no_such_figure" "$scratch/out" || fail "the unknown name is not named"
run sector_cut && fail "a figure whose program was not built passed"
grep -q "no $scratch/build/bench/ff_geometry_bench to run" "$scratch/out" || fail "the missing program is not named: $(cat "$scratch/out")"

# A dry run prints and leaves the README alone.
readme
cp "$scratch/README.md" "$scratch/before"
run --dry-run keyword_find || fail "a dry run failed: $(cat "$scratch/out")"
cmp -s "$scratch/README.md" "$scratch/before" || fail "a dry run changed the README"
grep -q "^keyword_find: 16.4 ns" "$scratch/out" || fail "a dry run printed no figure"

# Rates, wall and CPU times and a benchmark's own counters, scaled, from programs of their own.
readme
run stream_write_file imported_object_memory viewport_letters || fail "figures of three programs failed: $(cat "$scratch/out")"
grep -qF "| write a file <!-- fig:stream_write_file --> | 742 MB/s CPU (1 s wall); Release build" "$scratch/README.md" ||
  fail "the bytes a second and the wall time are not in the row: $(cat "$scratch/README.md")"
grep -qF "| heap per object <!-- fig:imported_object_memory --> | 13.5 KB (was 16.2 KB" "$scratch/README.md" ||
  fail "the scaled counter is not in the row: $(cat "$scratch/README.md")"
grep -qF "| viewport <!-- fig:viewport_letters --> | 1.78 frames/s on llvmpipe (563 ms, 221 ms CPU); " "$scratch/README.md" ||
  fail "the counter and the wall and CPU times are not in the row: $(cat "$scratch/README.md")"

# The check of the benchmark page's table: the real page passes; a row without a key, a key the script
# does not know, a key marked twice and a key without a row each fail, named.
"$top/tools/bench_figures.sh" --check >"$scratch/out" 2>&1 || fail "the benchmark page's table fails its check: $(cat "$scratch/out")"
{
  echo "### Benchmark figures"
  echo
  echo "| benchmark | figure |"
  echo "|---|---|"
  sed -n '/^# Benchmark figures/,/^#/p' "$top/docs/benchmarks.md" | grep '^| .*<!-- fig:' |
    grep -v -e 'fig:tokenizer ' -e 'fig:world_matrices '
  echo "| a figure without a key | 1 ms |"
  echo "| a key of nothing <!-- fig:no_such_key --> | 1 ms |"
  echo "| a second world <!-- fig:world_matrices --> | 1 ms |"
  echo "| and a third <!-- fig:world_matrices --> | 1 ms |"
} >"$scratch/check.md"
"$top/tools/bench_figures.sh" --check --page "$scratch/check.md" >"$scratch/out" 2>&1 &&
  fail "a table with faults passed its check"
for message in "a row with 0 keys: | a figure without a key" \
  "a row with a key the script does not know: no_such_key" \
  "tokenizer: the table has 0 rows marked" "world_matrices: the table has 2 rows marked"; do
  grep -qF "$message" "$scratch/out" || fail "the check does not say \"$message\": $(cat "$scratch/out")"
done
[ "$(wc -l <"$scratch/out")" = 4 ] || fail "the check says more than the four faults: $(cat "$scratch/out")"

[ "$failures" = 0 ] && echo "bench_figures: all checks passed"
exit $((failures > 0))
