#!/usr/bin/env bash
# Fails when a library folder includes a header of a folder above it in the subsystem order, when
# the window toolkit includes anything but the platform, the foundation and itself, when a library
# folder has no place in the order, or when the top CMakeLists adds a library folder before one it
# may link.
# All include lines are read in one pass (one grep over the file list, one awk over its lines).
set -euo pipefail
cd "$(dirname "$0")/.."

# Lowest first; a file belongs to the longest folder that holds it.
order="platform core scene geometry objects text materials render/gl render anim timeline sim
       project exchange/models exchange toolkit toolkit/controls
       app/gl_views app/controls app/dialogs app/views app/vector app/anim_panels app/panels
       app/shell startup app/facetforge"

# The sources git knows of, or every source under the tree outside a git checkout; a list that
# cannot be made, or an empty one, is a failure, never a pass.
list=$(./tools/list_sources.sh)
if [ -z "$list" ]; then
  echo "check_layering: no C++ sources found" >&2
  exit 1
fi
libs=$(grep -v -E '^(tests|bench|tools)/' <<<"$list" || true)
if [ -z "$libs" ]; then
  echo "check_layering: no library sources among the files" >&2
  exit 1
fi

# "file<TAB>included path" for every quoted include of every library file, then the file list
# itself after a marker, so that files without includes are placed in the order too.
{
  tr '\n' '\0' <<<"$libs" |
    xargs -0 grep -H -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' /dev/null |
    sed -E 's/^([^:]*):[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]*)".*/\1\t\2/' || true
  echo "--files--"
  echo "$libs"
  echo "--cmake--"
  sed -n -E 's/^[[:space:]]*add_subdirectory\(([^) ]*)\).*/\1/p' CMakeLists.txt
} | awk -v order="$order" '
  BEGIN {
    n = split(order, names, /[[:space:]]+/)
    for (i = 1; i <= n; ++i) rank[names[i]] = i
    part = "includes"
    status = 0
  }
  # The rank of the longest folder of the order that holds the path; 0 outside every folder.
  function rank_of(path,    best, bestLen, f) {
    best = 0
    bestLen = 0
    for (f in rank)
      if (index(path, f "/") == 1 && length(f) > bestLen) {
        best = rank[f]
        bestLen = length(f)
      }
    return best
  }
  $0 == "--files--" { part = "files"; next }
  $0 == "--cmake--" { part = "cmake"; next }
  part == "includes" {
    tab = index($0, "\t")
    file = substr($0, 1, tab - 1)
    inc = substr($0, tab + 1)
    own = rank_of(file)
    if (own == 0) next
    if (own == rank["toolkit"] || own == rank["toolkit/controls"]) {
      if (inc !~ /^(platform|core|toolkit)\//) {
        print "layering: " file " includes " inc \
              ": the toolkit includes only platform/, core/ and toolkit/"
        status = 1
      }
      next
    }
    target = rank_of(inc)
    if (target > own) {
      print "layering: " file " includes " inc " (upward)"
      status = 1
    }
    next
  }
  part == "files" {
    if (rank_of($0) == 0) {
      print "layering: " $0 " is in no folder of the layering order"
      status = 1
    }
    ++checked
    next
  }
  part == "cmake" {
    r = rank_of($0 "/")
    if (r == 0) next
    if (r < lastRank) {
      print "layering: CMakeLists.txt adds " $0 " after " lastDir ", which ranks above it"
      status = 1
    }
    lastRank = r
    lastDir = $0
  }
  END {
    if (checked == 0) {
      print "check_layering: no library sources among the files" > "/dev/stderr"
      exit 1
    }
    exit status
  }
'
