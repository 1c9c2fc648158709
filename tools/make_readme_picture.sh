#!/usr/bin/env bash
# Renders the picture the README shows (docs/title.png): the bundled title example,
# examples/title.vlscene, seen by its camera "|CamAlt1" through the software renderer.
# Needs a built ffdev (default: build/release, as ./run.sh leaves it).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
ffdev="${FFDEV:-$root/build/release/tools/ffdev}"
mkdir -p "$root/docs"
"$ffdev" render "$root/examples/title.vlscene" "|CamAlt1" 640 360 "$root/docs/title.png"
