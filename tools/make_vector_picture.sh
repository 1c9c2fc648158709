#!/usr/bin/env bash
# Saves the picture of vector editing that the README shows (docs/vector-editing.png), taken from
# facetforge under a private X server of 1280 x 1024 and driven with xdotool as a user would drive
# it: "Create an Empty Scene", then the Panel menu brings the Object Drawing panel forward and its
# shelf's Pen draws a closed outline in the drawing view (the bevel profile view is the inset at its
# bottom right); the picture puts that panel beside the 3D Preview showing the extruded object the
# outline made and the Material Splits panel of the object's bevel.
# Needs a built facetforge (default: build/release, as ./run.sh leaves it; FACETFORGE names
# another), xdotool and ImageMagick (import, convert). An optional folder receives the picture
# instead of docs/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# shellcheck source=lib/drive_program.sh
. "$root/tools/lib/drive_program.sh"
program="${FACETFORGE:-$root/build/release/app/facetforge/facetforge}"
out="${1:-$root/docs}"
for tool in Xvfb xdotool import convert; do
  command -v "$tool" >/dev/null || { echo "make_vector_picture: $tool is needed" >&2; exit 1; }
done
[ -x "$program" ] || { echo "make_vector_picture: no program at $program" >&2; exit 1; }
program="$(cd "$(dirname "$program")" && pwd)/$(basename "$program")"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
work=$(mktemp -d)
start_private_xvfb
app=""
cleanup() {
  if [ -n "$app" ]; then kill "$app" 2>/dev/null || true; wait "$app" 2>/dev/null || true; fi
  kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The user folders are this run's own, so the picture does not depend on earlier runs and nothing
# lands in the checkout.
mkdir -p "$work/home" "$work/shots"
(cd "$work" && FACETFORGE_HOME="$work/home" ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}" \
  exec "$program" >"$work/program.log" 2>&1) &
app=$!

fail() {
  echo "make_vector_picture: $*" >&2
  exit 1
}

wait_for_program_window
# The program builds its panels one after the other while it starts.
sleep 2
still
eval "$(xdotool getwindowgeometry --shell "$window")"
wx=$X
wy=$Y

# The pointer to a point given in the main window's coordinates, then the rest of the xdotool
# command line there.
pointer() {
  local x=$1 y=$2
  shift 2
  xdotool mousemove "$((wx + x))" "$((wy + y))" "$@"
}
# A click at a point of the main window, then the mouse out of the way (no hover, no tooltip).
click() {
  pointer "$1" "$2" click 1
  xdotool mousemove 1275 1020
  still
}
# Panel menu item 4001 + i, the panel at position i of the menu's list: the panel comes to the
# front and its tab into view.
panel() {
  pointer 156 9 mousedown 1 sleep 0.3 mouseup 1 sleep 0.5
  click 200 $((31 + 20 * ($1 - 4001)))
}
# The main window below its menu bar, as the screen shows it now.
grab() {
  import -window root -crop "${WIDTH}x$((HEIGHT - 22))+$wx+$((wy + 22))" +repage \
    "$work/shots/$1.png"
}

# The start panel's "Create an Empty Scene" (in the middle of the window at its first size); then
# a window of half the screen's width, so that three panels fit side by side in the picture.
click 587 381
xdotool windowsize "$window" 640 560
still
eval "$(xdotool getwindowgeometry --shell "$window")"

# Object Drawing: the shelf's Pen draws a house of five anchors and closes it on the first; the
# new extruded object stays selected.
panel 4005
click 51 75
for p in "70 400" "290 400" "290 270" "180 180" "70 270" "70 400"; do
  # shellcheck disable=SC2086
  pointer $p click 1
  sleep 0.5
done
xdotool mousemove 1275 1020
still
grab drawing
panel 4002
grab preview
panel 4009
grab splits
convert -background '#262626' "$work/shots/drawing.png" \( -size 8x1 xc:'#262626' \) \
  "$work/shots/preview.png" \( -size 8x1 xc:'#262626' \) "$work/shots/splits.png" +append \
  "$out/vector-editing.png"
ls -l "$out/vector-editing.png"
