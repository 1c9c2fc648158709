#!/usr/bin/env bash
# Fails when a .cpp file compiles only inside its unity batch: each file is compiled on its own
# (-fsyntax-only, the flags of its own target) so that every file includes what it uses.
#
#   tools/check_alone.sh [--all | BASE] [BUILD]
#
# BASE (default: the merge base with main, or HEAD~1 on main or without it): the .cpp files
# changed since then are checked, with every .cpp file whose header of the same name changed.
# --all checks every file the build compiles. BUILD (default build/asan) is a configured build
# folder: its compile_commands.json gives each file its target's flags.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-}
build=${2:-build/asan}
commands="$build/compile_commands.json"
if [ ! -f "$commands" ]; then
  echo "check_alone: $commands is missing; configure the build first" >&2
  exit 1
fi

if [ "$mode" = "--all" ]; then
  wanted=""
elif ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "check_alone: not a git checkout, so no changed files to tell; run it with --all" >&2
  exit 0
else
  base=$mode
  if [ -z "$base" ]; then
    base=$(git merge-base HEAD main 2>/dev/null || true)
    # On main itself: the files of its last commit.
    if [ -z "$base" ] || [ "$base" = "$(git rev-parse HEAD)" ]; then
      base=$(git rev-parse HEAD~1)
    fi
  fi
  changed=$( (git diff --name-only --diff-filter=d "$base" -- '*.cpp' '*.h'; git ls-files --others --exclude-standard -- '*.cpp' '*.h') |
    LC_ALL=C sort -u)
  wanted=$(sed -n 's/\.\(cpp\|h\)$/.cpp/p' <<<"$changed" | LC_ALL=C sort -u)
  if [ -z "$wanted" ]; then
    echo "check_alone: no changed C++ files since $base"
    exit 0
  fi
fi

# One line per file: the file, then its compile command made to check it alone.
list=$(WANTED="$wanted" TOP="$(pwd)" python3 - "$commands" <<'EOF'
import json, os, re, shlex, sys

top = os.environ["TOP"]
wanted = set(filter(None, os.environ["WANTED"].split("\n")))
entries = json.load(open(sys.argv[1]))
jobs = {}
for entry in entries:
    args = shlex.split(entry["command"]) if "command" in entry else list(entry["arguments"])
    unit = entry["file"]
    sources = [unit]
    if re.search(r"/Unity/unity_[^/]*\.cxx$", unit):
        text = open(unit).read()
        sources = re.findall(r'^#include "([^"]+\.cpp)"', text, re.M)
    # The compiler, its flags without output or input, then the check. A precompiled header
    # is left out: it would hide what the file fails to include (and is not built yet).
    flags = []
    skip = 0
    rest = args[1:]
    for i, a in enumerate(rest):
        if skip:
            skip -= 1
            continue
        if a in ("-o", "-c", "-MF", "-MT", "-MQ"):
            skip = 1
            continue
        if a == "-Xclang" and i + 1 < len(rest) and rest[i + 1] in ("-include-pch", "-include"):
            skip = 3
            continue
        if a == "-include" and i + 1 < len(rest) and "cmake_pch" in rest[i + 1]:
            skip = 1
            continue
        if a in ("-MD", "-MMD", "-Winvalid-pch") or a == unit:
            continue
        flags.append(a)
    for source in sources:
        path = os.path.relpath(source, top)
        if path.startswith(".."):
            continue
        if wanted and path not in wanted:
            continue
        jobs[path] = [args[0]] + flags + ["-fsyntax-only", source]
for path in sorted(jobs):
    print(path + "\t" + shlex.join(jobs[path]))
EOF
)
if [ -z "$list" ]; then
  echo "check_alone: none of the changed files is compiled by $build"
  exit 0
fi

count=$(wc -l <<<"$list")
echo "check_alone: compiling $count files on their own"
# Each failure prints its file and the compiler's first lines; the run fails if any did.
failed=$(mktemp)
trap 'rm -f "$failed"' EXIT
cut -f2 <<<"$list" | tr '\n' '\0' |
  xargs -0 -n 1 -P "$(nproc)" sh -c 'eval "$1" 2>&1 >/dev/null | head -20' check >"$failed" || true
if [ -s "$failed" ]; then
  cat "$failed"
  echo "check_alone: a file does not compile on its own (it uses what only its batch includes)" >&2
  exit 1
fi
echo "check_alone: every file compiles on its own"
