#!/usr/bin/env bash
# The pages' check against the program's menus and keys: a scratch reference whose menu table and
# prose name items and keys as the program has them passes; one with an item renamed, a key the
# menu does not show, a key the program lacks, items left out of a menu's table, a menu mention
# of no item, and a panel table with an item of no panel, a wrong tab and items left out fails,
# naming each.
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
| Open Scene... | Control+O | a scene |
| Open Recent Scenes | | the last projects |
| Close | Control+W | the window |
| Save Scene | Control+S | the scene |
| Save Scene As… | | the scene under a new name |
| Save Picture... | | a picture |
| Revert to Saved | | the scene as saved |
| `Collect Files...` | Control+Shift+C | the files |
| Render Frame | Control+R | a render |
| Preferences... | | the preferences; Control+, too |
| Exit | | the end |

### Window menu

| item | key | what it does |
|---|---|---|
| About... | | the version |
| Help... | | the help |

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
| Save Picture... | Control+P | a picture |

### Tools menu

## Keys

Choose File › Save Project As… to keep it.

## Panels

| Panel menu | tab | what it is for |
|---|---|---|
| Output Settings | Output | the size |
| Object Styles | | the styles |
| Light Swatches, Lighting Styles | | the lights |

The table ends here.
TEXT
"$top/tools/check_docs.sh" "$ffdev" "$facetforge" "$bad" >"$scratch/out" 2>&1 &&
  fail "a reference with renamed items and keys passed its check"
for message in "docs/reference.md:9: the File menu has no item \"New Project\"" \
  "docs/reference.md:10: File › Save Scene has the key Control+S, not \"Control+D\"" \
  "docs/reference.md:11: the program has no key Control+Q" \
  "docs/reference.md:11: File › Exit shows no key, not \"Control+Q\"" \
  "docs/reference.md:12: File › Save Picture... shows no key, not \"Control+P\"" \
  "docs/reference.md:5: the File menu's table leaves out New Scene, Open Scene..., Open Recent Scenes, Close, Save Scene As..., Revert to Saved," \
  "docs/reference.md:14: the program has no menu Tools" \
  "docs/reference.md:18: the File menu has no item at \"File › Save Project As... to keep it.\"" \
  "docs/reference.md:22: the panel table leaves out Panel › 3D Preview, Panel › Object List," \
  "docs/reference.md:25: Panel › Object Styles brings forward the tab \"Object Style Swatches\", not \"Object Styles\"" \
  "docs/reference.md:26: the Panel menu has no item \"Lighting Styles\""; do
  grep -qF "check_docs: $message" "$scratch/out" || fail "the check does not say \"$message\": $(cat "$scratch/out")"
done
[ "$(grep -c '^check_docs: docs' "$scratch/out")" = 11 ] ||
  fail "the check says more than the eleven faults: $(cat "$scratch/out")"

[ "$failures" = 0 ] && echo "check_docs_menus: all checks passed"
exit $((failures > 0))
