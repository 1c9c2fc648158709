#!/usr/bin/env bash
# Makes the factory swatches the program is delivered with (support/Velloran Swatches) with the
# program's own bin writer: each swatch file with its thumbnail, and the bin's index. Run it on
# purpose after a change to the swatch files or to what the factory bin holds, and commit what it
# makes; the same ffdev makes the same bytes on every run.
# Needs a built ffdev (default: build/release, as ./run.sh leaves it; FFDEV names another). An
# optional folder receives the files instead of support/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
ffdev="${FFDEV:-$root/build/release/tools/ffdev}"
out="${1:-$root/support}"
mkdir -p "$out"
# The thumbnails are rendered with the user's preview scenes and the files pass through the
# user's libraries: a home of its own keeps both the same on every machine and the real home
# untouched.
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
rm -rf "$out/Velloran Swatches/Material Swatches"
FACETFORGE_HOME="$home" "$ffdev" factory-swatches "$out"
