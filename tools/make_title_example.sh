#!/usr/bin/env bash
# Makes examples/title.vlscene: "Facetforge" set in DejaVu Sans Bold as bevelled 3D letters in a
# new default scene (its camera, lights and material). Run by hand when the scene format or the
# default scene changes; needs a built ffdev (default: build/release) and fonts-dejavu-core.
# An optional folder receives the scene instead of examples/ (the tools tests compare the two).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
ffdev="${FFDEV:-$root/build/release/tools/ffdev}"
out="${1:-$root/examples}"
"$ffdev" text-scene "DejaVu Sans Bold" "Facetforge" "$out/title.vlscene" "Bevel, Medium"
# A warm metal for the letters: the default material's colour and highlight.
sed -i -e '/^  name "defaultMtl"$/,/^ end MaterialX$/{s/^   color 0\.8 0\.8 0\.8 1$/   color 0.85 0.62 0.22 1/;s/^   brightness 0\.2$/   brightness 0.6/}' \
  "$out/title.vlscene"
