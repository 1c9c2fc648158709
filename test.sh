#!/usr/bin/env bash
# Sets up what is missing, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")"

./tools/deps.sh

jobs=$(nproc)
# The C library's allocator asks for huge pages: compilers and linkers then take an eighth of the
# page faults, which on a virtual machine cost a quarter of clang's compile time. The same settings
# our programs give themselves at start, so they need not start again.
export GLIBC_TUNABLES=glibc.malloc.hugetlb=1:glibc.malloc.top_pad=33554432
# Each test program runs as this many processes (a process per test case would cost most of the
# sanitizer run in start-ups alone).
shards=4

echo "== style and layering checks"
./tools/check_format.sh
./tools/check_layering.sh

# Every test runs once, in the build that suits it. Long, purely numeric cases (large sameness
# comparisons against brute force or a whole scan, extreme mesh sizes), the movie past 1 GB (bulk
# writing) and the developers' tool run as a program (hundreds of program starts, each a process
# that the sanitizers would slow tenfold) run in the optimised build; the sanitizer build runs
# everything else, readers, parsers and fuzz targets included, and the tool's commands are the
# libraries those tests check. The optimised build is still built whole: it is the GCC build whose
# warnings stop the run, and run.sh and the benchmarks use it. The ray hierarchy's cases run
# there also because only there do they land in memory that earlier cases left full of their
# bytes, where a byte a build forgot to write shows (the sanitizers' allocator fills new blocks).
numeric_only=$(paste -sd: <<'EOF'
MovieTest.LargeAviContinuesInOpenDmlLists
AmbientOcclusionTest.DistancesOfABlockingDome
OutlineOffsetGrid.OffsetsMatchTheWholeOutlineScanBitForBit
EdgeProximityGrid.AnswersAsTheWholeOutlineScan
RayCasterTest.NearestHitEqualsBruteForceOnRandomSoups
RayCasterTest.ClosedTriangleMeshesEqualBruteForceFromInsideOutsideAndAlongAxes
ElementHierarchyTest.AHierarchyBuiltOverAnEarlierOnesMemoryEqualsBruteForce
ElementHierarchyTest.EveryWalkFindsTheBruteForceNearestOnAwkwardMeshes
ElementHierarchyTest.RaysThatAreNotFiniteMeetNothing
ElementHierarchyTest.LeavesOfLinesAloneLetNoRayIn
ElementHierarchyTest.BuildsIntoMemoryOfAnyContentsAreTheSame
ElementHierarchyTest.OneAndSeveralThreadsBuildTheSameHierarchy
ElementHierarchyTest.ALargeHierarchyGatheredInPartsEqualsBruteForce
Curve2Evaluation.CubicArcTableMatchesThePlainPasses
BoxFilter.LargeFramesAverageWithoutBanding
PolyShape2Reference.LargeLoops
PolyShape2Reference.LargeLatticeAndGlyphInputs
ExtrusionLibraryTest.EveryBevelClosesOnEveryOutline
ObjectXTest.LongContoursAreKeptWhole
ObjectXTest.ExtremeMeshingValuesStayBounded
CurveFit.StraightLineIsOneUnsplitSegment
HeadTailCapsTest.LathesOfFacesWithHolesAreClosedAndFaceOutward
HeadTailCapsTest.SlopedLathesOfFacesWithHolesFaceOutward
PolyShape2Reference.BrokenAndDegenerateLoops
CurveFlattening.SameSamplesAsTheReferenceAtTheSampleLimit
DisplayMesh.MatchesTheFirstVersion
MeshNormals.MatchesTheFirstVersionBitForBit
EOF
)

# The optimised build runs the numeric cases and the tool's program tests: only their programs
# are built whole there; the others are compiled for GCC's warnings alone (-fsyntax-only).
built_programs=ff_tools_tests
for name in ${numeric_only//:/ }; do
  file=$(grep -rlE "TEST(_F|_P)?\(${name%%.*}, *${name#*.}\)" tests || true)
  file=${file%%$'\n'*}
  if [ -z "$file" ]; then
    echo "test.sh: the numeric case $name is in no file under tests/" >&2
    exit 1
  fi
  folder=$(dirname "${file#tests/}")
  built_programs="$built_programs;ff_${folder//\//_}_tests"
done

# The benchmark programs built whole in the optimised build, whose short form runs after its
# tests; the others are compiled for GCC's warnings alone, as the test programs are.
bench_programs="ff_render_raytrace_bench;ff_text_fonts_bench;ff_exchange_bench"

# lld links the test programs several times faster than the default linker.
linker="-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld"
program_tests='^tools$'
left_out_tests='^tools$'
# The random command sequences play one fixed seed in the sanitizer run instead of their short
# run's three: on two cores the three take two and a half minutes and one a minute and a half of
# the half hour the whole run may take. Seed 71594 reaches Select All, a bevel, a material and a
# style on the title, the ruler, a drag, Convert Text To Outlines, a paste and a new primitive
# (docs/development.md). tools/command_sequences.sh plays new seeds for as long as it is given.
export FF_SEQUENCE_SEEDS=71594

# Test programs run side by side: an OpenMP thread that waits for work sleeps instead of
# spinning, which would take the processor from the other programs.
export OMP_WAIT_POLICY=passive

# A test process that hangs is stopped after ten minutes (the slowest share takes three on a
# loaded machine) and run once more, so one stuck process reports itself by name instead of
# holding the run until CI's limit. A test that fails is not run again.
ctest_limits=(--timeout 600 --repeat after-timeout:2)

echo "== sanitizer build (clang, AddressSanitizer + UndefinedBehaviorSanitizer, fuzz targets)"
# Line tables are all the sanitizer reports need, and cost far less to compile and link; -O1
# runs the tests about four times as fast as unoptimised code, for a little more compile time.
# The test code itself is compiled unoptimised: the tests' work is in the libraries, which keep
# -O1, and their compile takes under a third of the time at -O1.
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DFF_SANITIZE=ON -DFF_FUZZ=ON -DFF_BENCH=OFF -DFF_WERROR=ON \
  -DFF_TEST_SHARDS="$shards" -DFF_TEST_COMPILE_OPTIONS=-O0 "$linker" \
  "-DFF_TESTED_PROGRAM=$PWD/build/release/app/facetforge/facetforge" \
  "-DCMAKE_C_FLAGS_DEBUG=-gline-tables-only -O1" "-DCMAKE_CXX_FLAGS_DEBUG=-gline-tables-only -O1" \
  >/dev/null
# Each source changed by the newest commits compiles on its own, outside its unity batch.
./tools/check_alone.sh
cmake --build build/asan -j "$jobs"

# No debug information: the tests need none, and it is a third of the compile time. The test
# code itself is not optimised (under half the compile time of -O2, and the numeric cases run as
# fast: their work is in the libraries, which keep -O2).
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFF_WERROR=ON \
  -DFF_TEST_SHARDS="$shards" -DFF_TEST_COMPILE_OPTIONS=-O0 "$linker" \
  "-DFF_TEST_PROGRAMS_BUILT=$built_programs" -DFF_BENCH_SYNTAX_ONLY=ON \
  "-DFF_BENCH_PROGRAMS_BUILT=$bench_programs" \
  "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG" \
  >/dev/null
# The optimised build compiles while the sanitizer tests run, at the lowest priority: the program
# tests spend half their time waiting for the program under test, and the compilers take that
# time instead of leaving it idle. Its program comes first: every program test but the first
# title's road and the random command sequences starts the optimised program (half the processor
# time of the sanitized one, which those two keep), and runs once it is built.
release_log=build/release/build-output.txt
nice -n 19 cmake --build build/release -j "$jobs" --target facetforge >"$release_log" 2>&1 &
release_build=$!
# A run stopped by a failed test stops the build as well (ninja stops its compilers).
trap 'pkill -TERM -P "$release_build" 2>/dev/null; kill "$release_build" 2>/dev/null || true' EXIT
(cd build/asan &&
  GTEST_FILTER="-$numeric_only" ctest -j "$jobs" -LE "$left_out_tests|^optimised_program\$" \
    --output-on-failure "${ctest_limits[@]}")
if ! wait "$release_build"; then
  cat "$release_log"
  echo "test.sh: the optimised program failed to build" >&2
  exit 1
fi
nice -n 19 cmake --build build/release -j "$jobs" >>"$release_log" 2>&1 &
release_build=$!
(cd build/asan &&
  GTEST_FILTER="-$numeric_only" ctest -j "$jobs" -L '^optimised_program$' -LE "$left_out_tests" \
    --output-on-failure "${ctest_limits[@]}")

echo "== release build and the numeric cases"
if ! wait "$release_build"; then
  cat "$release_log"
  echo "test.sh: the optimised build failed" >&2
  exit 1
fi
trap - EXIT
tail -n 1 "$release_log"
cd build/release
# Only the numeric cases: a program without any runs none and ends at once.
GTEST_FILTER="$numeric_only" ctest -j "$jobs" -LE "$left_out_tests" --output-on-failure \
  "${ctest_limits[@]}"
ctest -j "$jobs" -L "$program_tests" --output-on-failure "${ctest_limits[@]}"

echo "== benchmarks, short form"
# A few rounds of each, so that a benchmark that crashes or reports an error stops the run; their
# times are not judged here (a shared CI machine's are no measure).
log=bench-short.txt
rays='^(BM_KdClosestHit|BM_EmbreeIntersect1)(Coherent)?/200000$'
first_structure='^BM_FirstRayStructureFreshProcess/200000/'
bench/ff_render_raytrace_bench --benchmark_min_time=0.05 \
  --benchmark_filter="$rays|$first_structure" | tee "$log"
# Every outline of three fonts beside FreeType, and a first 3D text in a fresh process.
outlines='^BM_FontLoad(|Liberation|Type1)_(OursEveryOutline|FreeType)$'
bench/ff_text_fonts_bench --benchmark_min_time=0.05 --benchmark_filter="$outlines" | tee -a "$log"
bench/ff_exchange_bench --benchmark_min_time=0.05 \
  --benchmark_filter='^BM_TextFreshProcessPerTriangle/letters:26/' | tee -a "$log"
if grep -q 'ERROR OCCURRED' "$log"; then
  echo "test.sh: a benchmark reported an error" >&2
  exit 1
fi

echo "== end-to-end checks on the bundled examples"
cd ../..
./tools/end_to_end.sh
