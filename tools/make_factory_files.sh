#!/usr/bin/env bash
# Makes the factory files the program is delivered with (support/, the program's "Support Files -
# Do not edit" folder) with the program's own writers: the material swatches, lighting styles
# and object styles (each file with its thumbnail, and the bins' indexes), the gradient editor's
# presets, the timeline's animation presets, the preferences of a program that has never run and its workspace files (the bar's
# factory workspaces among them), and the library folders that ship empty. Run it on purpose
# after a change to what these files hold or how they are written, and commit what it makes; the
# same ffdev makes the same bytes on every run.
# Needs a built ffdev (default: build/release, as ./run.sh leaves it; FFDEV names another). An
# optional folder receives the files instead of support/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
ffdev="${FFDEV:-$root/build/release/tools/ffdev}"
out="${1:-$root/support}"
mkdir -p "$out"
# The thumbnails are rendered with the user's preview scenes and the files pass through the
# user's folders: homes of their own keep both the same on every machine and the real home
# untouched.
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
rm -rf "$out/Velloran Swatches"
FACETFORGE_HOME="$home/swatches" "$ffdev" factory-swatches "$out"
FACETFORGE_HOME="$home/settings" "$ffdev" factory-settings "$out"
rm -rf "$out/Huesweepcraft Gradients"
FACETFORGE_HOME="$home/gradients" "$ffdev" factory-gradients "$out"
FACETFORGE_HOME="$home/presets" "$ffdev" factory-presets "$out"
# Libraries delivered empty: the folder is what the user's copy is made from. The placeholder
# keeps the folder in the sources; names beginning with "." are never copied to the user.
for folder in "Velloran Environments" "Velloran Maps" "Custom Edges"; do
    mkdir -p "$out/$folder"
    printf 'Delivered empty; this placeholder is not copied to the user.\n' >"$out/$folder/.keep"
done
