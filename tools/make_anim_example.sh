#!/usr/bin/env bash
# Makes examples/anim_title.vlscene: the title of examples/title.vlscene ("Facetforge" in DejaVu
# Sans Bold) with an animation track: the letters scattered and turned over frames 0..29, flying
# into place one after another from left to right over 30..59, and standing as set over 60..89
# (ffdev animate-title). Run by hand after make_title_example.sh, or when the scene format
# changes; needs a built ffdev (default: build/release).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
ffdev="${FFDEV:-$root/build/release/tools/ffdev}"
"$ffdev" animate-title "$root/examples/title.vlscene" "$root/examples/anim_title.vlscene"
