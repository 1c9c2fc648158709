#!/usr/bin/env bash
# Makes examples/title.vlscene: "Facetforge" set in DejaVu Sans Bold as bevelled 3D letters in a
# new default scene (its camera, lights and material). Run by hand when the scene format or the
# default scene changes; needs a built ffdev (default: build/release) and fonts-dejavu-core.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
ffdev="${FFDEV:-$root/build/release/tools/ffdev}"
"$ffdev" text-scene "DejaVu Sans Bold" "Facetforge" "$root/examples/title.vlscene" "Bevel, Medium"
# A warm metal for the letters: the default material's colour and highlight.
sed -i -e '/^  name "defaultMtl"$/,/^ end MaterialX$/{s/^   color 0\.8 0\.8 0\.8 1$/   color 0.85 0.62 0.22 1/;s/^   brightness 0\.2$/   brightness 0.6/}' \
  "$root/examples/title.vlscene"
