#!/usr/bin/env bash
# The pages' check against the program's menus and keys: a scratch reference whose menu table and
# prose name items and keys as the program has them passes; one with an item renamed, a key the
# menu does not show, a key the program lacks and a menu mention of no item fails, naming each.
set -uo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
ffdev=$1
facetforge=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
  echo "check_docs_menus_test: $*" >&2
  failures=$((failures + 1))
}

# A reference in the form of the real one: a "Menus" section with a table per menu.
write_reference() {
  mkdir -p "$1/docs"
  printf '# A page\n' >"$1/README.md"
  cat >"$1/docs/reference.md"
}

good=$scratch/good
write_reference "$good" <<'TEXT'
# Reference

## Menus

### File menu

| item | key | what it does |
|---|---|---|
| New Scene | Control+N | a new scene |
| Save Scene As… | | the scene under a new name |
| Open Recent Scenes | | the last projects |

### Object menu

| item | key | what it does |
|---|---|---|
| Create 3D Primitive › Sphere | Control+P | a sphere |

### Keys of no menu item

| key | what it does |
|---|---|
| Control+Shift+G, Control+G, Escape | group, ungroup, deselect |

## Keys

Control+Up and Control+1 belong to other windows. File › Open Recent Scenes lists them; so does
the Edit ›
Undo item.
TEXT
"$top/tools/check_docs.sh" "$ffdev" "$facetforge" "$good" >"$scratch/out" 2>&1 ||
  fail "a reference that names the program's items and keys fails: $(cat "$scratch/out")"

bad=$scratch/bad
write_reference "$bad" <<'TEXT'
# Reference

## Menus

### File menu

| item | key | what it does |
|---|---|---|
| New Project | Control+N | a new scene |
| Save Scene | Control+D | the scene |
| Exit | Control+Q | the end |

### Tools menu

## Keys

Choose File › Save Project As… to keep it.
TEXT
"$top/tools/check_docs.sh" "$ffdev" "$facetforge" "$bad" >"$scratch/out" 2>&1 &&
  fail "a reference with renamed items and keys passed its check"
for message in "docs/reference.md:9: the File menu has no item \"New Project\"" \
  "docs/reference.md:10: File › Save Scene has the key Control+S, not \"Control+D\"" \
  "docs/reference.md:11: the program has no key Control+Q" \
  "docs/reference.md:13: the program has no menu Tools" \
  "docs/reference.md:17: the File menu has no item at \"File › Save Project As... to keep it.\""; do
  grep -qF "check_docs: $message" "$scratch/out" || fail "the check does not say \"$message\": $(cat "$scratch/out")"
done
[ "$(grep -c '^check_docs: docs' "$scratch/out")" = 5 ] ||
  fail "the check says more than the five faults: $(cat "$scratch/out")"

[ "$failures" = 0 ] && echo "check_docs_menus: all checks passed"
exit $((failures > 0))
