#!/usr/bin/env bash
# Draws the golden pictures of the dialogs again, on purpose: after a dialog's look has been
# changed and the new look checked by eye. The dialog tests compare every dialog as it opens
# against these files (tests/app/dialogs/golden).
# make_dialog_goldens.sh [BUILD]: BUILD is a configured build folder (build/asan by default).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/asan}
if [ ! -f "$build/build.ninja" ]; then
  echo "make_dialog_goldens: no configured build in $build (give its folder as the argument)" >&2
  exit 1
fi
cmake --build "$build" -j "${FF_JOBS:-2}" --target ff_app_dialogs_tests
out=tests/app/dialogs/golden
drawn=$(mktemp -d)
trap 'rm -rf "$drawn"' EXIT
FF_WRITE_DIALOG_GOLDENS="$drawn" "$build/tests/ff_app_dialogs_tests" \
  --gtest_filter='DialogGoldenTest.*' >/dev/null
shopt -s nullglob
pictures=("$drawn"/*.png)
if [ ${#pictures[@]} -eq 0 ]; then
  echo "make_dialog_goldens: the test drew no pictures" >&2
  exit 1
fi
mkdir -p "$out"
rm -f "$out"/*.png
cp "${pictures[@]}" "$out/"
ls "$out"
