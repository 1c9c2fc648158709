#!/usr/bin/env bash
# Renders the golden picture the tools tests compare with (tests/data/render/title-160x90.png):
# the title example through "|CamAlt1" at 160 x 90. Re-run only when a change of the pictures is
# intended, and look at the new picture before committing it. An optional folder receives the
# picture instead (the tools tests compare the two).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
ffdev="${FFDEV:-$root/build/release/tools/ffdev}"
out="${1:-$root/tests/data/render}"
mkdir -p "$out"
"$ffdev" render "$root/examples/title.vlscene" "|CamAlt1" 160 90 "$out/title-160x90.png"
