#!/usr/bin/env bash
# Saves the pictures of docs/first-title.md (docs/first-title-*.png) by running the road the page
# tells: the program test FirstTitleRoad, which starts facetforge blank under its own X server,
# makes the title, its bevel, its gold, its animation and its movie with counted xdotool inputs,
# quits and reopens it, and with FF_FIRST_TITLE_PICTURES set leaves a picture of each step. The
# pictures of the whole window are halved; the others keep the screen's pixels.
#
#   tools/make_first_title_pictures.sh [BUILD] [FOLDER]
#
# BUILD is a configured build (default build/asan, as ./test.sh leaves it); FOLDER receives the
# pictures instead of docs/. Needs ImageMagick (convert).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/asan}"
out="${2:-$root/docs}"
if [ ! -f "$build/build.ninja" ]; then
  echo "make_first_title_pictures: no configured build in $build (give its folder)" >&2
  exit 1
fi
command -v convert >/dev/null || { echo "make_first_title_pictures: convert is needed" >&2; exit 1; }
cmake --build "$build" -j "${FFJOBS:-3}" --target facetforge ffdev ff_app_facetforge_road_tests
shots=$(mktemp -d)
trap 'rm -rf "$shots"' EXIT
FF_FIRST_TITLE_PICTURES="$shots" ASAN_OPTIONS=detect_leaks=0 \
  "$build/tests/ff_app_facetforge_road_tests" --gtest_filter='FirstTitleRoad.*'
mkdir -p "$out"
for shot in "$shots"/first-title-*.png; do
  name=$(basename "$shot")
  case "$name" in
    first-title-animation.png | first-title-render.png) resize=(-resize 50%) ;;
    *) resize=() ;;
  esac
  convert "$shot" "${resize[@]}" -strip "$out/$name"
done
ls -l "$out"/first-title-*.png
