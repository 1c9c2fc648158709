#!/usr/bin/env bash
# The pages' check: the real pages pass; a scratch tree with one fault of each kind fails, naming
# each fault with its page and line.
set -uo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
ffdev=$1
facetforge=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
  echo "check_docs_test: $*" >&2
  failures=$((failures + 1))
}

"$top/tools/check_docs.sh" "$ffdev" "$facetforge" >"$scratch/out" 2>&1 ||
  fail "the pages fail their check: $(cat "$scratch/out")"

tree=$scratch/tree
mkdir -p "$tree/docs" "$tree/tools"
printf '#!/bin/sh\n' >"$tree/run.sh"
chmod +x "$tree/run.sh"
touch "$tree/docs/shown.png"
cat >"$tree/README.md" <<'TEXT'
# A page

```sh
./run.sh
./missing.sh
build/release/tools/ffdev render-frames a.vlscene cam 1 1 0 1 out.avi
build/release/tools/ffdev no-such-command
build/release/app/facetforge/facetforge --install-desktop-entry
build/release/app/facetforge/facetforge --no-such-option
```

```text
ffdev render-queue QUEUE
ffdev render-queue QUEUE FOLDER
```

What it does so far: see [the picture](docs/shown.png) and [the other](docs/gone.png), and
`tools/gone.sh`.
TEXT
"$top/tools/check_docs.sh" "$ffdev" "$facetforge" "$tree" >"$scratch/out" 2>&1 &&
  fail "a page with faults passed its check"
for message in "README.md:5: ./missing.sh is no script of the tree" \
  "README.md:7: ffdev has no command no-such-command" \
  "README.md:9: facetforge has no option --no-such-option" \
  "README.md:14: ffdev's usage has no line \"ffdev render-queue QUEUE FOLDER\"" \
  "README.md:17: speaks of the work as unfinished: \"so far\"" \
  "README.md:17: the link docs/gone.png names no file" \
  "README.md:18: \`tools/gone.sh\` names nothing in the tree"; do
  grep -qF "check_docs: $message" "$scratch/out" || fail "the check does not say \"$message\": $(cat "$scratch/out")"
done
[ "$(grep -c '^check_docs: README' "$scratch/out")" = 7 ] ||
  fail "the check says more than the seven faults: $(cat "$scratch/out")"

[ "$failures" = 0 ] && echo "check_docs: all checks passed"
exit $((failures > 0))
