#!/usr/bin/env bash
# Draws the golden pictures of the controls again, on purpose: after a control's look has been
# changed and the new look checked by eye (ffdev controls-gallery shows them all at once). The
# control tests compare every control in every look against these files.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
if [ ! -f "$build/build.ninja" ]; then
  echo "make_control_goldens: no configured build in $build (give its folder as the argument)" >&2
  exit 1
fi
cmake --build "$build" -j 3 --target ffdev
out=tests/app/controls/golden
mkdir -p "$out"
rm -f "$out"/*.png
"$build/tools/ffdev" controls-goldens "$out"
