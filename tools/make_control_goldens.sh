#!/usr/bin/env bash
# Draws the golden pictures of the controls again, on purpose: after a control's look has been
# changed and the new look checked by eye (ffdev controls-gallery shows them all at once). The
# control tests compare every control in every look against these files.
# make_control_goldens.sh [BUILD [NAME-PREFIX]]: with a prefix (such as "swatch-") only the
# pictures of the controls whose names begin with it are replaced; the others stay as they are.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
prefix=${2:-}
if [ ! -f "$build/build.ninja" ]; then
  echo "make_control_goldens: no configured build in $build (give its folder as the argument)" >&2
  exit 1
fi
cmake --build "$build" -j 3 --target ffdev
out=tests/app/controls/golden
mkdir -p "$out"
if [ -z "$prefix" ]; then
  rm -f "$out"/*.png
  "$build/tools/ffdev" controls-goldens "$out"
  exit 0
fi
drawn=$(mktemp -d)
trap 'rm -rf "$drawn"' EXIT
"$build/tools/ffdev" controls-goldens "$drawn"
shopt -s nullglob
pictures=("$drawn/$prefix"*.png)
if [ ${#pictures[@]} -eq 0 ]; then
  echo "make_control_goldens: no control's name begins with \"$prefix\"" >&2
  exit 1
fi
rm -f "$out/$prefix"*.png
cp "${pictures[@]}" "$out/"
