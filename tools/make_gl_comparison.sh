#!/usr/bin/env bash
# Renders the bundled title (examples/title.vlscene, camera "|CamAlt1") through the software
# renderer and through OpenGL, and puts both beside their difference (amplified four times) in
# docs/title-gl-compare.png for the README. Needs a built ffdev (default: build/release, as
# ./run.sh leaves it) and ImageMagick. An optional folder receives the picture instead of docs/
# (the tools tests compare the two).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
ffdev="${FFDEV:-$root/build/release/tools/ffdev}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for method in software gl; do
  "$ffdev" render "--$method" "$root/examples/title.vlscene" "|CamAlt1" 640 360 "$work/$method.png"
  # Both over the same white, so the picture shows what a viewer sees.
  convert "$work/$method.png" -background white -flatten "$work/$method-flat.png"
done
convert "$work/software-flat.png" "$work/gl-flat.png" -compose difference -composite \
  -evaluate multiply 4 -negate "$work/difference.png"
out="${1:-$root/docs}"
mkdir -p "$out"
montage -label "software renderer" "$work/software-flat.png" -label "OpenGL (llvmpipe)" \
  "$work/gl-flat.png" -label "difference x 4" "$work/difference.png" \
  -tile 3x1 -geometry 640x360+4+4 "$out/title-gl-compare.png"
echo "$out/title-gl-compare.png"
