#!/usr/bin/env bash
# Makes examples/anim_title.vlscene: the title of examples/title.vlscene ("Facetforge" in DejaVu
# Sans Bold) with an animation track: the letters scattered and turned over frames 0..29, flying
# in one after another from left to right over 30..59 (the last lands at frame 60), and standing
# as set over 60..89 (ffdev animate-title). Run by hand after make_title_example.sh, or when the scene format
# changes; needs a built ffdev (default: build/release). An optional folder receives the scene
# instead of examples/ (the tools tests compare the two).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
ffdev="${FFDEV:-$root/build/release/tools/ffdev}"
out="${1:-$root/examples}"
"$ffdev" animate-title "$root/examples/title.vlscene" "$out/anim_title.vlscene"
