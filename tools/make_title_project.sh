#!/usr/bin/env bash
# Makes examples/title.vlp, the project run.sh opens: the animated title of
# examples/anim_title.vlscene seen by the camera "|CamAlt1", rendering its whole frame range at
# 640 x 360. Run by hand when the project format changes; needs a built ffdev (default:
# build/release). An optional folder receives the project instead of examples/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
ffdev="${FFDEV:-$root/build/release/tools/ffdev}"
out="${1:-$root/examples}"
# The user folders stay out of the way: the project holds only what the scene gives it.
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
FACETFORGE_HOME="$home" "$ffdev" save-project "$root/examples/anim_title.vlscene" "|CamAlt1" \
  "$out/title.vlp" 640 360 0 89 >/dev/null
