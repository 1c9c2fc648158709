#!/usr/bin/env bash
# Fails when a library folder includes a header of a folder above it in the subsystem order.
set -euo pipefail
cd "$(dirname "$0")/.."

order=(platform core scene geometry objects text materials render/gl render anim timeline sim
       project exchange/models exchange toolkit toolkit/controls app app/vectoredit app/controls app/panels
       app/animpanels app/dialogs startup)

rank_of() {
  local path=$1 best=-1 best_len=0 i
  for i in "${!order[@]}"; do
    local f=${order[$i]}
    if [[ $path == "$f/"* ]] && (( ${#f} > best_len )); then
      best=$i
      best_len=${#f}
    fi
  done
  echo "$best"
}

# The sources git knows of, or every source under the tree outside a git checkout; a list that
# cannot be made, or an empty one, is a failure, never a pass.
list=$(./tools/list_sources.sh)
if [ -z "$list" ]; then
  echo "check_layering: no C++ sources found" >&2
  exit 1
fi

status=0
checked=0
while IFS= read -r file; do
  own=$(rank_of "$file")
  (( own < 0 )) && continue
  checked=$((checked + 1))
  while IFS= read -r inc; do
    target=$(rank_of "$inc")
    if (( target > own )); then
      echo "layering: $file includes $inc (upward)"
      status=1
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(grep -v -E '^(tests|bench|tools)/' <<<"$list")
if (( checked == 0 )); then
  echo "check_layering: no library sources among the files" >&2
  exit 1
fi
exit $status
