#!/usr/bin/env bash
# Prints the C++ sources of the tree (headers and .cpp files, paths from the top, build folders
# left out): the files git knows of in a checkout, every such file under the tree otherwise.
# Fails when neither way gives a list.
set -euo pipefail
cd "$(dirname "$0")/.."
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  files=$(git ls-files --cached --others --exclude-standard -- '*.h' '*.cpp')
else
  files=$(find . -path ./build -prune -o -path ./.git -prune -o -type f \( -name '*.h' -o -name '*.cpp' \) -print |
    sed 's|^\./||' | LC_ALL=C sort)
fi
files=$(grep -v '^build/' <<<"$files" || true)
if [ -z "$files" ]; then
  echo "list_sources: no C++ sources found under $(pwd)" >&2
  exit 1
fi
echo "$files"
