#!/usr/bin/env bash
# Saves the picture of the program's window that the README shows (docs/facetforge.png):
# facetforge on the bundled project examples/title.vlp, under a private X server of 1280 x 1024,
# as the server shows the window when it is drawn and idle. Needs a built facetforge (default:
# build/release, as ./run.sh leaves it). An optional folder receives the picture instead of docs/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
program="${FACETFORGE:-$root/build/release/app/facetforge/facetforge}"
out="${1:-$root/docs}"
mkdir -p "$out"
home=$(mktemp -d)
fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" 2>/dev/null &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; rm -rf "$fifo" "$home"' EXIT
read -r display <"$fifo"
# The user folders of this run are its own, so the picture does not depend on earlier runs.
FACETFORGE_HOME="$home" DISPLAY=":$display" "$program" --screenshot "$out/facetforge.png" \
  "$root/examples/title.vlp" >/dev/null
