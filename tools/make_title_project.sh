#!/usr/bin/env bash
# Makes examples/title.vlp, the project run.sh opens: the animated title of
# examples/anim_title.vlscene seen by the camera "|CamAlt1", rendering its whole frame range at
# 640 x 360. Run by hand when the project format changes.
#
# ffdev writes the project from the scene; then facetforge, under a private X server of
# 1280 x 1024 with user folders of its own, opens it, has a letter dragged and the drag undone
# with xdotool, goes back to Camera mode and saves it with Control+S. The file is thus what the program itself saves for
# the project as a user leaves it after an undone edit: its window and panel states, and its
# objects in the order an undo puts them (the Object List's). Opening it, dragging a letter and
# undoing gives its own bytes back (the program's window test checks that).
#
# Needs a built ffdev and facetforge (default: build/release; FFDEV and FACETFORGE name others),
# Xvfb, xdotool and ImageMagick's import. An optional folder receives the project instead of
# examples/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# shellcheck source=lib/drive_program.sh
. "$root/tools/lib/drive_program.sh"
ffdev="${FFDEV:-$root/build/release/tools/ffdev}"
program="${FACETFORGE:-$root/build/release/app/facetforge/facetforge}"
out="${1:-$root/examples}"
for tool in Xvfb xdotool import; do
  command -v "$tool" >/dev/null || { echo "make_title_project: $tool is needed" >&2; exit 1; }
done
[ -x "$ffdev" ] || { echo "make_title_project: no ffdev at $ffdev" >&2; exit 1; }
[ -x "$program" ] || { echo "make_title_project: no program at $program" >&2; exit 1; }
program="$(cd "$(dirname "$program")" && pwd)/$(basename "$program")"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
work=$(mktemp -d)
app=""
xvfb=""
cleanup() {
  if [ -n "$app" ]; then kill "$app" 2>/dev/null || true; wait "$app" 2>/dev/null || true; fi
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "make_title_project: $*" >&2
  exit 1
}

# The user folders stay out of the way: the project holds only what the scene gives it. The
# program seeds an absent swatch library with the factory swatches, and every material shown in
# a bin is saved with the project; an empty library folder is left alone, so the bins stay empty.
mkdir -p "$work/ffdev-home" "$work/home/Documents/Velloran/Facetforge 6/Velloran Swatches"
FACETFORGE_HOME="$work/ffdev-home" "$ffdev" save-project "$root/examples/anim_title.vlscene" \
  "|CamAlt1" "$work/title.vlp" 640 360 0 89 >/dev/null

start_private_xvfb
(cd "$work" && FACETFORGE_HOME="$work/home" ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}" \
  exec "$program" "$work/title.vlp" >"$work/program.log" 2>&1) &
app=$!

wait_for_program_window
eval "$(xdotool getwindowgeometry --shell "$window")"
still

# The stem of the "F" in the Main Camera view (upper right): Object mode, a click selects the
# text, and a press past the double-click time drags it.
fx=$((X + 633))
fy=$((Y + 310))
drag() {
  xdotool mousemove "$fx" "$fy" mousedown 1 mousemove_relative 20 0 sleep 0.2 \
    mousemove_relative 20 30 sleep 0.2 mouseup 1
}
# A click in the view gives it the keyboard; "o" is Object mode.
xdotool mousemove $((fx + 100)) $((fy + 100)) click 1
still
xdotool key o
still
xdotool mousemove "$fx" "$fy" click 1
sleep 0.8
# The first drag of a run is answered by the once-a-run Tweak warning.
drag
warned=""
for _ in $(seq 1 100); do
  warned=$(xdotool search --name '^Attention !$' 2>/dev/null | head -1 || true)
  [ -n "$warned" ] && break
  sleep 0.1
done
[ -n "$warned" ] || fail "the first drag gave no Tweak warning"
xdotool key Return
still
before=$(md5sum <"$work/title.vlp")
drag
still
xdotool key ctrl+z
still
# Back to Camera mode ("c"), in which the project opens for the next user.
xdotool key c
still
xdotool key ctrl+s
for _ in $(seq 1 100); do
  [ "$(md5sum <"$work/title.vlp")" != "$before" ] && break
  sleep 0.1
done
[ "$(md5sum <"$work/title.vlp")" != "$before" ] || fail "Control+S did not save the project"
still
cp "$work/title.vlp" "$out/title.vlp"
echo "$out/title.vlp"
