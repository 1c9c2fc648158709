#!/usr/bin/env bash
# Renders the picture the README shows (docs/title.png): the bundled title example,
# examples/title.vlscene, seen by its camera "|CamAlt1" through the software renderer.
# Needs a built ffdev (default: build/release, as ./run.sh leaves it). An optional folder receives
# the picture instead of docs/ (the tools tests compare the two).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
ffdev="${FFDEV:-$root/build/release/tools/ffdev}"
out="${1:-$root/docs}"
mkdir -p "$out"
"$ffdev" render "$root/examples/title.vlscene" "|CamAlt1" 640 360 "$out/title.png"
