#!/usr/bin/env bash
# Draws the golden pictures of the vector views again, on purpose: after the look of the drawing
# view, the bevel profile view or the Material Splits panel has been changed and the new look
# checked by eye. The vector window tests (VectorGoldens.* in BUILD, default build/asan) take them
# under their own X server exactly as they later compare them, into tests/app/vector/golden.
# make_vector_goldens.sh [BUILD]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/asan}"
if [ ! -f "$build/build.ninja" ]; then
  echo "make_vector_goldens: no configured build in $build (give its folder)" >&2
  exit 1
fi
cmake --build "$build" -j "${FF_JOBS:-2}" --target ff_app_vector_x11_tests
out="$root/tests/app/vector/golden"
mkdir -p "$out"
rm -f "$out"/*.png
FF_WRITE_VECTOR_GOLDENS="$out" ASAN_OPTIONS=detect_leaks=0 \
  "$build/tests/ff_app_vector_x11_tests" --gtest_filter='VectorGoldens.*'
ls "$out"/*.png
