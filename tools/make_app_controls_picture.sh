#!/usr/bin/env bash
# Draws the README's pictures of the application's controls again: docs/app-controls.png (the
# tool shelves in each mode, a bin of material swatches, the channel rows, the text editor) and
# docs/controls-gallery.png (every control in its four looks). No display is needed.
# Needs a built ffdev (default: build/release, as ./run.sh leaves it; FFDEV names another). An
# optional folder receives the pictures instead of docs/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
ffdev="${FFDEV:-$root/build/release/tools/ffdev}"
out="${1:-$root/docs}"
mkdir -p "$out"
# The swatch balls are rendered with the user's preview scenes: a home of its own keeps the
# pictures the same on every machine and the real home untouched.
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
FACETFORGE_HOME="$home" "$ffdev" app-controls-gallery "$out/app-controls.png"
FACETFORGE_HOME="$home" "$ffdev" controls-gallery "$out/controls-gallery.png"
