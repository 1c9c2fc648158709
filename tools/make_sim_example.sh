#!/usr/bin/env bash
# Makes examples/sim_example.vlscene: the animated title of examples/anim_title.vlscene with a bend
# warp on the word, a fragmentation on its track (3 x 2 pieces per letter) and a flag waving on a
# pole below it (ffdev sim-example). Run by hand after make_anim_example.sh, or when the scene
# format changes; needs a built ffdev (default: build/release). An optional folder receives the
# scene instead of examples/ (the tools tests compare the two).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
ffdev="${FFDEV:-$root/build/release/tools/ffdev}"
out="${1:-$root/examples}"
"$ffdev" sim-example "$root/examples/anim_title.vlscene" "$out/sim_example.vlscene"
