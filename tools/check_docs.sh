#!/usr/bin/env bash
# check_docs.sh — holds the user's pages to the program as it is.
#
#   tools/check_docs.sh FFDEV FACETFORGE [TREE]
#
# For README.md and every page under docs/: each relative link and picture names a file that
# exists; each path in backquotes that names a file or folder of the tree exists; in the fenced
# command blocks, each script the page runs exists and can be run, each `ffdev` command is one
# ffdev knows, each usage line of ffdev stands as ffdev itself prints it, and each option given to
# facetforge is one its usage names. The pages for users and developers (all but the benchmark
# figures, whose rows keep their history) never speak of the work as unfinished ("so far",
# "nearly", "now"). Each menu item a page names as "Menu › Item" is an item of that menu; in
# docs/reference.md's "Menus" section each row of a menu's table ("### File menu") names an item
# of that menu with the key the menu shows (none where it shows none), the table leaves out no
# item of the menu, and every key there is one the main window or the main loop runs; the
# reference's panel table (first column "Panel menu") names each item of the Panel menu, with
# the tab its panel shows (`ffdev menu-commands` lists menus, keys and panels). Prints each
# problem with its page and line and fails when there is any.
set -euo pipefail

[ $# -eq 2 ] || [ $# -eq 3 ] || {
    echo "usage: tools/check_docs.sh FFDEV FACETFORGE [TREE]" >&2
    exit 2
}
# The tree whose pages are checked: this one unless another is named (the check's own test).
top=$(cd "${3:-$(dirname "$0")/..}" && pwd)
# The usage lines of both programs, as they print them (ffdev without arguments exits 2).
ffdev_usage=$("$1" 2>&1 || true)
facetforge_usage=$("$2" --help 2>&1)
# The menus' items and the main window's keys, as the program defines them.
menu_commands=$("$1" menu-commands)

FFDEV_USAGE=$ffdev_usage FACETFORGE_USAGE=$facetforge_usage MENU_COMMANDS=$menu_commands \
  python3 - "$top" <<'PY'
import os, re, sys, pathlib

top = pathlib.Path(sys.argv[1])
ffdev_lines = [l.strip() for l in os.environ["FFDEV_USAGE"].splitlines() if l.strip().startswith("ffdev ")]
ffdev_commands = {l.split()[1] for l in ffdev_lines}
if not ffdev_commands:
    sys.exit("check_docs: ffdev printed no usage lines")
facetforge_options = set(re.findall(r"--[a-z-]+", os.environ["FACETFORGE_USAGE"]))
if not facetforge_options:
    sys.exit("check_docs: facetforge printed no options")

# The menus: title -> {item: shortcut shown}; the keys the main window and the main loop run (a
# shortcut the menu shows is not one the program runs by being shown); the Panel menu's items
# with the tabs of their panels.
menus, keys, panel_tabs = {}, set(), {}
for l in os.environ["MENU_COMMANDS"].splitlines():
    fields = l.split("\t")
    if fields[0] == "menu" and len(fields) == 4:
        menus.setdefault(fields[1], {})[fields[2]] = fields[3]
    elif fields[0] == "key" and len(fields) == 3:
        keys.add(fields[1])
    elif fields[0] == "panel" and len(fields) == 3 and fields[1]:
        panel_tabs[fields[1]] = fields[2]
if not menus or not keys or not panel_tabs:
    sys.exit("check_docs: ffdev listed no menu items, keys or panels")
menu_mention = re.compile(r"\b(" + "|".join(map(re.escape, menus)) + r") ›(?: |$)")
key_mention = re.compile(r"\bControl\+(?:Shift\+)?(?:Alt\+)?(?:[A-Z]\b|,)")

def shown(text):
    return text.replace("…", "...").replace("`", "").strip()

def menu_item(menu, text):
    """The longest item of the menu that the text begins with, ending at a word's end."""
    found = None
    for item in menus[menu]:
        if text.startswith(item) and (len(text) == len(item) or not text[len(item)].isalnum()):
            if found is None or len(item) > len(found):
                found = item
    return found

pages = [top / "README.md"] + sorted((top / "docs").glob("*.md"))
unfinished = re.compile(r"\b(so far|nearly|now)\b", re.I)
# Folders of the tree whose paths a page may name; build products (build/...) are made, not kept.
tree_roots = ("tools/", "docs/", "examples/", "support/", "tests/", "app/", "platform/", "core/",
              "scene/", "geometry/", "objects/", "text/", "materials/", "render/", "anim/",
              "timeline/", "sim/", "project/", "exchange/", "toolkit/", "startup/", "bench/",
              "cmake/", ".ci/")
problems = []

def say(page, number, what):
    problems.append(f"{page.relative_to(top)}:{number}: {what}")

def check_command(page, number, line):
    words = line.split()
    if not words:
        return
    first = words[0]
    if first.startswith("./") or first.startswith("tools/"):
        script = top / first
        if not script.is_file() or not os.access(script, os.X_OK):
            say(page, number, f"{first} is no script of the tree")
    for i, word in enumerate(words):
        name = word.rsplit("/", 1)[-1]
        if name == "ffdev" and i + 1 < len(words):
            if words[i + 1] not in ffdev_commands:
                say(page, number, f"ffdev has no command {words[i + 1]}")
        if name == "facetforge":
            for option in words[i + 1:]:
                if option.startswith("--") and option not in facetforge_options:
                    say(page, number, f"facetforge has no option {option}")

def check_menus_section(page, number, line, menu):
    """A line of the reference's "Menus" section: its keys, and a table row of a menu's items."""
    for key in key_mention.findall(line):
        if key not in keys:
            say(page, number, f"the program has no key {key}")
    cells = [c.strip() for c in line.strip().strip("|").split("|")] if line.startswith("|") else []
    if menu is None or len(cells) < 2 or cells[0] in ("item", "") or set(cells[0]) <= set("-:"):
        return
    item = shown(cells[0])
    if item not in menus[menu]:
        say(page, number, f"the {menu} menu has no item \"{item}\"")
        return
    table_rows[menu].add(item)
    wanted = menus[menu][item]
    if wanted and wanted not in cells[1]:
        say(page, number, f"{menu} › {item} has the key {wanted}, not \"{cells[1]}\"")
    elif not wanted and cells[1]:
        say(page, number, f"{menu} › {item} shows no key, not \"{cells[1]}\"")

def check_panels_row(page, number, line):
    """A row of the reference's panel table: its Panel menu items and the tab each brings forward."""
    cells = [c.strip() for c in line.strip().strip("|").split("|")]
    if len(cells) < 2 or cells[0] in ("Panel menu", "") or set(cells[0]) <= set("-:"):
        return []
    items = [shown(i) for i in cells[0].split(", ")]
    for item in items:
        if item not in panel_tabs:
            say(page, number, f"the Panel menu has no item \"{item}\"")
        elif (shown(cells[1]) or item) != panel_tabs[item]:
            say(page, number, f"Panel › {item} brings forward the tab \"{panel_tabs[item]}\", "
                f"not \"{shown(cells[1]) or item}\"")
    return items

for page in pages:
    text = page.read_text(encoding="utf-8")
    # The reference's panel table (its first column headed "Panel menu"): the items its rows named.
    panel_rows, panel_table_line = None, 0
    fence = None
    # Inside docs/reference.md's "Menus" section: None outside it, else the menu of the heading.
    section, menu = False, None
    # Each menu's table: the line of its heading and the items its rows named.
    table_line, table_rows = {}, {}
    lines = text.splitlines()
    for number, line in enumerate(lines, 1):
        if page.name == "reference.md" and fence is None and line.startswith("## "):
            section, menu = line == "## Menus", None
        elif section and line.startswith("### "):
            # "### File menu" heads the File menu's table; another heading ends the menu tables.
            heading = line[4:].strip()
            menu = heading[:-5] if heading.endswith(" menu") else None
            if menu is not None and menu not in menus:
                say(page, number, f"the program has no menu {menu}")
                menu = None
            if menu is not None:
                table_line[menu] = number
                table_rows.setdefault(menu, set())
        if section and fence is None:
            check_menus_section(page, number, line, menu)
        if page.name == "reference.md" and fence is None:
            if line.startswith("| Panel menu |"):
                panel_rows, panel_table_line = [], number
            elif panel_rows is not None and line.startswith("|"):
                panel_rows += check_panels_row(page, number, line)
            elif panel_rows is not None:
                left_out = [f"Panel › {item}" for item in panel_tabs if item not in panel_rows]
                if left_out:
                    say(page, panel_table_line, "the panel table leaves out " + ", ".join(left_out))
                panel_rows = None
        if line.startswith("```"):
            fence = None if fence is not None else (line[3:].strip() or "text")
            continue
        if fence is not None:
            command = line.split(" #", 1)[0].strip()
            if command.startswith("ffdev "):
                if command not in ffdev_lines:
                    say(page, number, f"ffdev's usage has no line \"{command}\"")
            else:
                check_command(page, number, command)
            continue
        for mention in menu_mention.finditer(line):
            # A mention broken at the line's end goes on at the next line's start.
            rest = line[mention.end():] or (lines[number] if number < len(lines) else "")
            if menu_item(mention.group(1), shown(rest)) is None:
                say(page, number,
                    f"the {mention.group(1)} menu has no item at \"{mention.group(0)}{shown(rest)[:30]}\"")
        if page.name != "benchmarks.md" and unfinished.search(line):
            say(page, number, f"speaks of the work as unfinished: \"{unfinished.search(line).group(0)}\"")
        for target in re.findall(r"\]\(([^)#\s]+)(?:#[^)]*)?\)", line):
            if "://" not in target and not (page.parent / target).exists():
                say(page, number, f"the link {target} names no file")
        for quoted in re.findall(r"`([^`]+)`", line):
            path = quoted.split()[0] if quoted.split() else ""
            if path.startswith(tree_roots) and not any(c in path for c in "*%$<>{}"):
                if not (top / path).exists():
                    say(page, number, f"`{path}` names nothing in the tree")
            elif path in ("ffdev", "facetforge") and len(quoted.split()) > 1:
                check_command(page, number, quoted)

    # A menu's table names every item of the menu (a submenu's items may stand for themselves).
    for shown_menu, number in table_line.items():
        left_out = [i for i in menus[shown_menu] if " › " not in i and i not in table_rows[shown_menu]]
        if left_out:
            say(page, number, f"the {shown_menu} menu's table leaves out " + ", ".join(left_out))

for p in problems:
    print(f"check_docs: {p}", file=sys.stderr)
print(f"check_docs: {len(pages)} pages, {len(problems)} problems")
sys.exit(1 if problems else 0)
PY
