#!/usr/bin/env bash
# Fails when a library folder includes a header of a folder above it in the subsystem order.
set -euo pipefail
cd "$(dirname "$0")/.."

order=(platform core scene geometry objects text materials render/gl render anim timeline sim
       project exchange toolkit toolkit/controls app app/vectoredit app/controls app/panels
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

status=0
while IFS= read -r file; do
  own=$(rank_of "$file")
  (( own < 0 )) && continue
  while IFS= read -r inc; do
    target=$(rank_of "$inc")
    if (( target > own )); then
      echo "layering: $file includes $inc (upward)"
      status=1
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(git ls-files --cached --others --exclude-standard -- '*.h' '*.cpp' | grep -v -E '^(tests|bench|tools|build)/')
exit $status
