#!/usr/bin/env bash
# bench_figures.sh — measures the README's benchmark figures and writes them into its "Benchmark
# figures" table, each with the date and the machine's load at the time.
#
#   tools/bench_figures.sh [--build DIR] [--no-build] [--repetitions N] [--dry-run]
#                          [--readme FILE] KEY|BENCH...
#   tools/bench_figures.sh --list
#   tools/bench_figures.sh --all
#
# A figure is one row of the table below: our benchmark and, where there is one, its peer (the
# outside library doing the same work), both in the same benchmark program and run in the same
# process one after the other, so that both see the same machine. A whole run takes long: name the
# figures (by key, or by benchmark program for all of its figures) to measure a subset. The README
# row a figure fills carries the marker <!-- fig:KEY --> in its first cell; rows without one are
# left as they are.
#
# The benchmark programs are built (Release, benchmarks on) in DIR, build/release by default,
# with FF_JOBS jobs (2 unless set); --no-build runs the ones DIR holds. --dry-run prints the
# figures without writing them.
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)

# key | benchmark program | our benchmark | its peer ("-" for none) | how the figure reads
# The last field is the figure's text: {ours} and {peer} are the median CPU times of one
# iteration, {ours_each} and {peer_each} of one item where the benchmark counts items, {ratio} ours
# over the peer's.
FIGURES=$(
    cat <<'EOF'
name_intern|ff_core_bench|internDistinct/1000000|internDistinctUnorderedMap/1000000|{ours} / {peer} ({ratio}; was 72.6 s with 4,093 fixed buckets)
keyword_find|ff_core_bench|findKeywords|-|{ours_each}
matrix_points|ff_core_bench|transformPoints|-|{ours}
stream_read_file|ff_core_bench|BM_CommandStreamReadFile|BM_PlainSplitAndStrtodFile|{ours} CPU vs {peer} for a plain read, split and `strtod` pass over the same file in the same run ({ratio}; was 4.3×: the test tree's blob reader allocated and zero-filled every hexadecimal line twice)
font_load_dejavu|ff_text_fonts_bench|BM_FontLoad_OursEveryOutline|BM_FontLoad_FreeType|every outline {ours} against FreeType's {peer} in the same run ({ratio}). Raising the quadratic pieces to cubics took an eighth of that (without it 6.20 ms instead of 7.05); a contour's pieces are now raised in a short loop of their own before its records are written, 2.5 % faster, the same curves bit for bit (alternated with the build before on one core, six runs at load 15–24: 6.89 against 7.07 ms, FreeType 4.1 ms). Keeping quadratics until a cubic is needed would only move that work: the character build scales every glyph outline at once, and raising after scaling changes the meshes. Font 3.32 ms and records only 3.26 ms (last measured at load 1). History: from about 5× FreeType (20.9 ms) through deferred arc lengths, packed glyphs, curves built straight in normal form, one point block per shape, one-pass decoding, components decoded once and contours written straight into the shapes, to 1.09–1.43× on a quieter machine
EOF
)

usage() {
    sed -n '2,19p' "$0" | sed 's/^# \{0,1\}//'
    exit 2
}

build=$top/build/release
build_programs=1
readme=$top/README.md
repetitions=3
dry_run=0
wanted=()
while [ $# -gt 0 ]; do
    case "$1" in
        --build)
            build=${2:?}
            shift 2
            ;;
        --repetitions)
            repetitions=${2:?}
            shift 2
            ;;
        --dry-run)
            dry_run=1
            shift
            ;;
        --no-build)
            build_programs=0
            shift
            ;;
        --readme)
            readme=${2:?}
            shift 2
            ;;
        --list)
            echo "$FIGURES" | awk -F'|' '{ printf "%-20s %-18s %s%s\n", $1, $2, $3, ($4 == "-" ? "" : " vs " $4) }'
            exit 0
            ;;
        --all)
            mapfile -t wanted < <(echo "$FIGURES" | cut -d'|' -f1)
            shift
            ;;
        -h | --help) usage ;;
        -*) usage ;;
        *)
            wanted+=("$1")
            shift
            ;;
    esac
done
[ ${#wanted[@]} -gt 0 ] || usage
case "$repetitions" in
    '' | *[!0-9]* | 0)
        echo "bench_figures: --repetitions wants a positive whole number" >&2
        exit 2
        ;;
esac

# The chosen rows: a key names one, a benchmark program all of its own.
chosen=$(echo "$FIGURES" | awk -F'|' -v names="${wanted[*]}" '
    BEGIN { n = split(names, list, " "); for (i = 1; i <= n; i++) want[list[i]] = 1 }
    ($1 in want) || ($2 in want) { print; seen[$1] = 1; seen[$2] = 1 }
    END { for (w in want) if (!(w in seen)) { print "bench_figures: no figure or benchmark " w > "/dev/stderr"; bad = 1 }
          exit bad }')

programs=$(echo "$chosen" | cut -d'|' -f2 | sort -u)
if [ "$build_programs" = 1 ]; then
    if [ ! -f "$build/build.ninja" ]; then
        cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFF_BENCH=ON -DFF_WERROR=ON \
            -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
    fi
    # shellcheck disable=SC2086  # one target per word
    cmake --build "$build" -j "${FF_JOBS:-2}" --target $programs >/dev/null
fi
[ -f "$readme" ] || {
    echo "bench_figures: no $readme" >&2
    exit 2
}

results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT
for program in $programs; do
    # Our benchmarks and their peers in one process, interleaved by the library's own order.
    names=$(echo "$chosen" | awk -F'|' -v p="$program" '$2 == p { print $3; if ($4 != "-") print $4 }' |
        sed 's/[][\\.^$*+?(){}|]/\\&/g' | paste -sd'|')
    echo "bench_figures: running $program ($repetitions repetitions)" >&2
    # A figure measured while the machine is busy says so: the load is read before and after.
    cut -d' ' -f1 /proc/loadavg >"$results/$program.load"
    "$build/bench/$program" --benchmark_filter="^($names)\$" \
        --benchmark_repetitions="$repetitions" --benchmark_report_aggregates_only=true \
        --benchmark_format=json >"$results/$program.json"
    cut -d' ' -f1 /proc/loadavg >>"$results/$program.load"
done

# The build the figures come from, named in each row ("Release build").
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
# The load is the whole machine's, so its cores are all of them, even when the run is pinned to one.
CHOSEN=$chosen BUILD_TYPE=$build_type python3 - "$results" "$dry_run" "$(date -u +%Y-%m-%d)" "$(nproc --all)" "$readme" <<'PY'
import json, os, re, sys

results, dry_run, today, cores, readme = sys.argv[1], sys.argv[2] == "1", sys.argv[3], sys.argv[4], sys.argv[5]
chosen = [line.split("|", 4) for line in os.environ["CHOSEN"].splitlines() if line]


def medians(program):
    try:
        with open(f"{results}/{program}.json") as f:
            runs = json.load(f)["benchmarks"]
    except (OSError, ValueError, KeyError):
        print(f"bench_figures: {program} gave no report", file=sys.stderr)
        return {}
    out = {}
    for run in runs:
        # With one repetition the library reports the run itself, with more their aggregates.
        if run.get("aggregate_name", "median") != "median":
            continue
        secs = run["cpu_time"] * {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[run["time_unit"]]
        each = 1.0 / run["items_per_second"] if run.get("items_per_second") else None
        out[run.get("run_name", run["name"])] = (secs, each)
    return out


def shown(secs):
    for unit, scale in (("s", 1.0), ("ms", 1e-3), ("µs", 1e-6), ("ns", 1e-9)):
        if secs >= scale or unit == "ns":
            v = secs / scale
            return (f"{v:.3g}" if v < 1000 else f"{v:,.0f}") + " " + unit


with open(readme, encoding="utf-8") as f:
    text = f.read()
failed = False
for key, program, ours, peer, form in chosen:
    loads = open(f"{results}/{program}.load").read().split()
    got = medians(program)
    if ours not in got or (peer != "-" and peer not in got):
        print(f"bench_figures: {key}: {program} did not report {ours}" + ("" if peer == "-" else f" and {peer}"), file=sys.stderr)
        failed = True
        continue
    def fill(figure, side, measured):
        secs, each = measured
        figure = figure.replace("{" + side + "}", shown(secs))
        return figure.replace("{" + side + "_each}", shown(each) if each else "(no item count)")

    our_secs = got[ours][0]
    figure = fill(form, "ours", got[ours])
    if peer != "-":
        figure = fill(figure, "peer", got[peer]).replace("{ratio}", f"{our_secs / got[peer][0]:.2f}×")
    built = f"{os.environ['BUILD_TYPE']} build, " if os.environ.get("BUILD_TYPE") else ""
    figure += f"; {built}measured {today}, load {loads[0]}–{loads[-1]} on {cores} cores"
    print(f"{key}: {figure}")
    # The marked row's figure cell is replaced; its description stays.
    row = re.compile(r"^(\| [^\n]*<!-- fig:" + re.escape(key) + r" -->[^\n]*?\| )[^\n]*\|$", re.M)
    text, count = row.subn(lambda m: m.group(1) + figure + " |", text)
    if count != 1:
        print(f"bench_figures: {key}: the README has {count} rows marked <!-- fig:{key} -->", file=sys.stderr)
        failed = True
if not dry_run:
    with open(readme, "w", encoding="utf-8") as f:
        f.write(text)
sys.exit(1 if failed else 0)
PY
