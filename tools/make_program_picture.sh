#!/usr/bin/env bash
# Saves the picture of the program's window that the README shows (docs/facetforge.png):
# facetforge on the bundled project examples/title.vlp, under a private X server of 1280 x 1024,
# as the server shows the window when it is drawn and idle. Needs a built facetforge (default:
# build/release, as ./run.sh leaves it). An optional folder receives the picture instead of docs/.
#
# With --goldens [BUILD] it draws the golden pictures of the program again, on purpose: after its
# look has been changed and the new look checked by eye. The program's window tests
# (FacetforgeProgram.LooksAsItsGoldenPictures and the Preferences window's test in BUILD, default
# build/asan) take them under their own X server exactly as they later compare them, into
# tests/app/facetforge/golden.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
if [ "${1:-}" = "--goldens" ]; then
  build="${2:-$root/build/asan}"
  if [ ! -f "$build/build.ninja" ]; then
    echo "make_program_picture: no configured build in $build (give its folder)" >&2
    exit 1
  fi
  cmake --build "$build" -j "${FFJOBS:-3}" --target facetforge ff_app_facetforge_tests
  out="$root/tests/app/facetforge/golden"
  mkdir -p "$out"
  rm -f "$out"/program-*.png
  FF_WRITE_PROGRAM_GOLDENS="$out" ASAN_OPTIONS=detect_leaks=0 \
    "$build/tests/ff_app_facetforge_tests" --gtest_filter='FacetforgeProgram.LooksAsItsGoldenPictures:FacetforgeProgram.Preferences*'
  ls "$out"/program-*.png
  exit 0
fi
program="${FACETFORGE:-$root/build/release/app/facetforge/facetforge}"
out="${1:-$root/docs}"
mkdir -p "$out"
home=$(mktemp -d)
fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" 2>/dev/null &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; rm -rf "$fifo" "$home"' EXIT
read -r display <"$fifo"
# The user folders of this run are its own, so the picture does not depend on earlier runs.
FACETFORGE_HOME="$home" DISPLAY=":$display" "$program" --screenshot "$out/facetforge.png" \
  "$root/examples/title.vlp" >/dev/null
