#!/usr/bin/env bash
# Sets up what is missing, builds in release mode and starts facetforge on the bundled project
# examples/title.vlp. With a display it is a window to work in. Without one the program runs
# under a private X server, its window is saved as build/run/facetforge.png, the project's
# animation is rendered as a movie, and both are named at the end.
set -euo pipefail
cd "$(dirname "$0")"

./tools/deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release -j "$(nproc)" --target facetforge ffdev

program=build/release/app/facetforge/facetforge
ffdev=build/release/tools/ffdev
project=examples/title.vlp

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec "$program" "$project"
fi

out=build/run
mkdir -p "$out"
# The user folders of this run stay inside build/run.
export FACETFORGE_HOME="$PWD/$out/home"

echo "== No display: facetforge on $project under a private X server"
fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" 2>/dev/null &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; rm -f "$fifo"' EXIT
read -r display <"$fifo"
DISPLAY=":$display" "$program" --screenshot "$out/facetforge.png" "$project" >/dev/null
# A server that misses the signal sleeps until its next timer, minutes away: after three seconds
# it is killed.
kill "$xvfb"
(sleep 3 && kill -9 "$xvfb" 2>/dev/null) &
killer=$!
wait "$xvfb" 2>/dev/null || true
kill "$killer" 2>/dev/null || true
echo "the window as the X server showed it: $(identify -format '%wx%h' "$out/facetforge.png") pixels"

echo
echo "== The project's animation rendered as a movie, without a display"
# The title's letters fly in over frames 0..89 of examples/anim_title.vlscene, the scene the
# project was made from (tools/make_title_project.sh), seen by its camera "|CamAlt1".
"$ffdev" render-frames examples/anim_title.vlscene "|CamAlt1" 640 360 0 89 "$out/title.avi" \
  2>/dev/null
probe=$(ffprobe -v error -count_frames -show_entries stream=nb_read_frames -of csv=p=0 \
  "$out/title.avi")
if [ "$probe" != 90 ]; then
  echo "ffprobe reads \"$probe\" frames in $out/title.avi, not 90" >&2
  exit 1
fi

echo
echo "The window:  $out/facetforge.png"
echo "The movie:   $out/title.avi"
