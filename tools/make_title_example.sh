#!/usr/bin/env bash
# Makes examples/title.vlscene: "Facetforge" set in DejaVu Sans Bold as bevelled 3D letters in a
# new default scene (its camera, lights and material). Run by hand when the scene format or the
# default scene changes; needs a built ffdev (default: build/release) and fonts-dejavu-core.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
ffdev="${FFDEV:-$root/build/release/tools/ffdev}"
"$ffdev" text-scene "DejaVu Sans Bold" "Facetforge" "$root/examples/title.vlscene" "Bevel, Medium"
