#!/usr/bin/env bash
# Fails when a C++ source of ours differs from what clang-format makes of it.
set -euo pipefail
cd "$(dirname "$0")/.."
fmt=$(command -v clang-format || command -v clang-format-14 || true)
if [ -z "$fmt" ]; then
  echo "clang-format is missing" >&2
  exit 1
fi
# The sources git knows of, or every source under the tree outside a git checkout; a list that
# cannot be made, or an empty one, is a failure, never a pass.
list=$(./tools/list_sources.sh)
mapfile -t files <<<"$list"
if [ -z "$list" ] || [ ${#files[@]} -eq 0 ]; then
  echo "check_format: no C++ sources found" >&2
  exit 1
fi
"$fmt" --dry-run --Werror "${files[@]}"
