#!/usr/bin/env bash
# Saves the picture of the vector editing views that the README shows (docs/vector-editing.png):
# the drawing view with a selected star outline, its selection frame and the handles of its
# parameters, and the bevel view inset with the object's perimeter and hole bevels, drawn under a
# private X server. Needs a built ffdev (default: build/release, as ./run.sh leaves it). An
# optional folder receives the picture instead of docs/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
ffdev="${FFDEV:-$root/build/release/tools/ffdev}"
out="${1:-$root/docs}"
mkdir -p "$out"
fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fifo" 2>/dev/null &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; rm -f "$fifo"' EXIT
read -r display <"$fifo"
DISPLAY=":$display" "$ffdev" vector-picture "$out/vector-editing.png"
