#!/usr/bin/env bash
# The layering check run on small scratch trees: clean ones pass, each planted fault fails with a
# line that names the file.
set -uo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
passes=0

# A clean tree: one file per floor, each including the one below it; startup includes the
# application's libraries and the program's main includes startup.
make_tree() {
  local root=$1
  rm -rf "$root"
  mkdir -p "$root/tools"
  cp "$top/tools/check_layering.sh" "$top/tools/list_sources.sh" "$root/tools/"
  local prev="" dir
  for dir in platform core scene text toolkit toolkit/controls app/gl_views app/controls \
             app/panels app/shell startup app/facetforge; do
    mkdir -p "$root/$dir"
    {
      echo "#pragma once"
      case $dir in
        toolkit) echo '#include "core/unit.h"' ;;
        *) [ -n "$prev" ] && echo "#include \"$prev/unit.h\"" ;;
      esac
      echo "#include <vector>"
    } >"$root/$dir/unit.h"
    printf '#include "%s/unit.h"\n' "$dir" >"$root/$dir/unit.cpp"
    prev=$dir
  done
  # A toolkit file may include the platform, the foundation and the toolkit.
  printf '#include "platform/unit.h"\n#include "core/unit.h"\n' >>"$root/toolkit/unit.cpp"
  printf '#include "app/controls/unit.h"\n#include "app/gl_views/unit.h"\n' >>"$root/startup/unit.cpp"
  # Tests may include anything.
  mkdir -p "$root/tests"
  echo '#include "app/facetforge/unit.h"' >"$root/tests/any_test.cpp"
  printf 'add_subdirectory(%s)\n' platform core scene text toolkit toolkit/controls app/gl_views \
    app/controls app/panels app/shell startup app/facetforge tools tests >"$root/CMakeLists.txt"
}

# check <name> <expected exit: 0 or 1> <text the output must hold, or empty> <planting command>
check() {
  local name=$1 want=$2 text=$3 plant=$4 root="$scratch/tree" out rc
  make_tree "$root"
  (cd "$root" && eval "$plant")
  out=$("$root/tools/check_layering.sh" 2>&1)
  rc=$?
  if [ "$rc" -ne "$want" ]; then
    echo "FAIL $name: exit $rc, expected $want; output:"
    echo "$out"
    failures=$((failures + 1))
  elif [ -n "$text" ] && ! grep -qF -- "$text" <<<"$out"; then
    echo "FAIL $name: output lacks \"$text\"; output:"
    echo "$out"
    failures=$((failures + 1))
  else
    echo "ok $name"
    passes=$((passes + 1))
  fi
}

check "clean tree passes" 0 "" ":"
check "toolkit including a scene header" 1 \
  "layering: toolkit/unit.cpp includes scene/unit.h: the toolkit includes only platform/, core/ and toolkit/" \
  "echo '#include \"scene/unit.h\"' >>toolkit/unit.cpp"
check "toolkit controls including a text header" 1 \
  "layering: toolkit/controls/unit.h includes text/unit.h: the toolkit includes only" \
  "echo '#include \"text/unit.h\"' >>toolkit/controls/unit.h"
check "toolkit including an application header" 1 "layering: toolkit/unit.h includes app/controls/unit.h" \
  "echo '#include \"app/controls/unit.h\"' >>toolkit/unit.h"
check "foundation including an application header" 1 \
  "layering: core/unit.cpp includes app/panels/unit.h (upward)" \
  "echo '#include \"app/panels/unit.h\"' >>core/unit.cpp"
check "controls including the panels above them" 1 \
  "layering: app/controls/unit.h includes app/panels/unit.h (upward)" \
  "echo '#include \"app/panels/unit.h\"' >>app/controls/unit.h"
check "startup including the program's main" 1 \
  "layering: startup/unit.cpp includes app/facetforge/unit.h (upward)" \
  "echo '#include \"app/facetforge/unit.h\"' >>startup/unit.cpp"
check "a library folder outside the order" 1 \
  "layering: app/vectoredit/old.cpp is in no folder of the layering order" \
  "mkdir -p app/vectoredit && echo '#include \"core/unit.h\"' >app/vectoredit/old.cpp"
check "startup added before the application's libraries" 1 \
  "layering: CMakeLists.txt adds app/controls after startup" \
  "sed -i -e '/add_subdirectory(startup)/d' -e 's|^add_subdirectory(app/controls)|add_subdirectory(startup)\\n&|' CMakeLists.txt"
check "a tree without sources fails" 1 "no C++ sources" \
  "find . -name '*.h' -delete -o -name '*.cpp' -delete"

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
