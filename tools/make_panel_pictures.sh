#!/usr/bin/env bash
# Saves the README's pictures of the panels, the timeline and the dialogs, taken from facetforge on
# the bundled project examples/title.vlp under a private X server of 1280 x 1024 and driven with
# xdotool as a user would drive it:
#   docs/panels.png    the Object Controls, the Object List and the Material Editor, side by side,
#                      with the title's text selected;
#   docs/timeline.png  the Animation Timeline's bars while the project plays, the Animation
#                      Controls and the render queue holding the project;
#   docs/dialogs.png   the 3D Text window, opened by a double-click on a letter of the title, and
#                      the Gradient Editor, opened from the Material Editor by giving the text's
#                      material a gradient layer, with a preset saved from it.
# Needs a built facetforge (default: build/release, as ./run.sh leaves it; FACETFORGE names another,
# e.g. build/asan/app/facetforge/facetforge), xdotool and ImageMagick (import, convert). An optional
# folder receives the pictures instead of docs/. With ONLY_DIALOGS=1 only docs/dialogs.png is made
# (the panels and the timeline are left as they are).
#
# With --goldens [BUILD] it draws the panels' golden pictures again, on purpose: after a panel's
# look has been changed and the new look checked by eye. The panels' window test
# (FacetforgePanels.EachPanelLooksAsItsGoldenPicture in BUILD, default build/asan) takes them
# under its own X server exactly as it later compares them, into tests/app/panels/golden.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# shellcheck source=lib/drive_program.sh
. "$root/tools/lib/drive_program.sh"
if [ "${1:-}" = "--goldens" ]; then
  build="${2:-$root/build/asan}"
  if [ ! -f "$build/build.ninja" ]; then
    echo "make_panel_pictures: no configured build in $build (give its folder)" >&2
    exit 1
  fi
  cmake --build "$build" -j "${FFJOBS:-3}" --target facetforge ff_app_panels_x11_tests
  out="$root/tests/app/panels/golden"
  mkdir -p "$out"
  rm -f "$out"/panel-*.png
  FF_WRITE_PANEL_GOLDENS="$out" ASAN_OPTIONS=detect_leaks=0 \
    "$build/tests/ff_app_panels_x11_tests" --gtest_filter='FacetforgePanels.*'
  ls "$out"/panel-*.png
  exit 0
fi
program="${FACETFORGE:-$root/build/release/app/facetforge/facetforge}"
out="${1:-$root/docs}"
for tool in Xvfb xdotool import convert; do
  command -v "$tool" >/dev/null || { echo "make_panel_pictures: $tool is needed" >&2; exit 1; }
done
[ -x "$program" ] || { echo "make_panel_pictures: no program at $program" >&2; exit 1; }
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

# The user folders, the project and what the program saves are this run's own, so the pictures do
# not depend on earlier runs and nothing lands in the checkout.
mkdir -p "$work/home" "$work/shots" "$work/queue"
cp "$root/examples/title.vlp" "$work/title.vlp"
(cd "$work" && FACETFORGE_HOME="$work/home" ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}" \
  exec "$program" "$work/title.vlp" >"$work/program.log" 2>&1) &
app=$!

fail() {
  echo "make_panel_pictures: $*" >&2
  exit 1
}

wait_for_program_window
eval "$(xdotool getwindowgeometry --shell "$window")"
wx=$X
wy=$Y
still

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
resize() {
  xdotool windowsize "$window" "$1" "$2"
  still
}
# Panel menu item 4001 + i, the panel at position i of the menu's list: the panel comes to the
# front and its tab into view.
panel() {
  click 155 9
  click 200 $((31 + 20 * ($1 - 4001)))
}
# The part of the main window from x, y of width w and height h, as the screen shows it now.
grab() {
  import -window root -crop "$4x$5+$((wx + $2))+$((wy + $3))" +repage "$work/shots/$1.png"
}
# Pictures joined in a row (+append) or a column (-append), with a strip of the frame's colour
# between them.
join() {
  local how=$1 result=$2 first=1 spacer
  shift 2
  if [ "$how" = "+append" ]; then spacer="8x1"; else spacer="1x8"; fi
  local parts=()
  for name in "$@"; do
    [ "$first" = 1 ] || parts+=(\( -size "$spacer" xc:'#262626' \))
    parts+=("$work/shots/$name.png")
    first=0
  done
  convert -background '#262626' "${parts[@]}" -gravity northwest "$how" "$result"
}

# The Main Camera view in Object mode; a click on the "F" selects the title's text.
pointer 690 370 key o
still
click 640 284

# The 3D Text window: a double-click on a letter edits the title's text. Its font is installed, so
# no note comes first. Escape closes the window.
text_window() { xdotool search --onlyvisible --name '^3D Text$' 2>/dev/null | head -1; }
pointer 640 284 click --repeat 2 --delay 80 1
xdotool mousemove 1275 1020
still
[ -n "$(text_window)" ] || fail "a double-click on a letter showed no 3D Text window (or a note came first)"
grab dialogs 0 0 1180 560
xdotool key Escape
still
[ -z "$(text_window)" ] || fail "Escape left the 3D Text window open"

if [ "${ONLY_DIALOGS:-0}" != 1 ]; then
# Three narrow windows' worth: the Object Controls with the Info pane open, the Object List with
# the text's characters listed, the Material Editor of the text's material.
resize 440 700
panel 4004
click 28 137
grab object-controls 0 0 440 700
panel 4003
click 65 323
grab object-list 0 0 440 700
panel 4007
grab material-editor 0 0 440 700
join +append "$out/panels.png" object-controls object-list material-editor

# The render queue holds saved projects: the project is saved again into a folder of its own with
# File > Save Scene As... (no file there to replace, so no question comes up), added with the
# queue's "+P" (add the current project) and given a movie of its own (the movie's settings as
# they come).
resize 1180 560
panel 4015
erase=()
for _ in $(seq 1 80); do erase+=(BackSpace); done
click 20 9
click 75 138
pointer 620 557 click 1 key End "${erase[@]}"
xdotool type --delay 20 "$work/queue/title.vlp"
xdotool key Return
still
# A slow (sanitizer) build may still be writing when the screen is still.
for _ in $(seq 1 50); do
  [ -f "$work/queue/title.vlp" ] && break
  sleep 0.2
done
[ -f "$work/queue/title.vlp" ] || fail "Save Scene As... did not save the project for the render queue"
# The strip's buttons stand at the queue's bottom right: "+P", "+", "x".
click 1096 522
pointer 620 557 click 1 key End "${erase[@]}"
xdotool type --delay 20 "$work/queue/title.mov"
xdotool key Return
still
click 678 342

# The timeline, the Animation Controls and the queue, each in a window 1180 x 250; the timeline
# is caught while the project plays, its current time marker on the way.
resize 1180 250
grab queue 0 22 1180 228
panel 4014
grab anim-controls 0 22 1180 130
panel 4001
click 234 44
pointer 333 101 click 1
xdotool mousemove 1275 1020
sleep 1.5
grab timeline 0 0 1180 200
pointer 333 101 click 1
join -append "$out/timeline.png" timeline anim-controls queue
fi

# The Gradient Editor, last because it gives the material a gradient layer: the Material Editor's
# "+" adds a layer to the Color channel, its type menu's "Gradient" opens the editor (at 300, 100
# on the screen). A first click in the editor makes it the active window; then "Presets", "Save
# Preset..." and a typed name save the gradient as a preset, shown as the first swatch.
editor_window() { xdotool search --onlyvisible --name '^Gradient Editor$' 2>/dev/null | head -1; }
resize 1180 700
panel 4007
click 345 170
click 168 270
click 185 351
[ -n "$(editor_window)" ] || fail "choosing Gradient for a layer showed no Gradient Editor"
editor() {
  xdotool mousemove "$((300 + $1))" "$((100 + $2))" click 1
  still
}
editor 360 314
editor 50 313
editor 75 330
xdotool type --delay 20 "Blue Band"
xdotool key Return
still
[ -f "$work/home/Documents/Velloran/Facetforge 6/Huesweepcraft Gradients/Blue Band.vgr" ] ||
  fail "Save Preset... saved no preset file"
xdotool mousemove 1275 1020
still
import -window root -crop 544x687+300+100 +repage "$work/shots/gradient-editor.png"
editor 397 665
[ -z "$(editor_window)" ] || fail "Cancel left the Gradient Editor open"
join +append "$out/dialogs.png" dialogs gradient-editor

if [ "${ONLY_DIALOGS:-0}" = 1 ]; then
  ls -l "$out/dialogs.png"
else
  ls -l "$out/panels.png" "$out/timeline.png" "$out/dialogs.png"
fi
