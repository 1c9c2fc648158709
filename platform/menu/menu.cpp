/*
 * Stores menus in a static table and hands out numbers cast to Menu as handles. A handle is never
 * followed as a pointer: find looks it up, so a null or outdated one simply is not found.
 * Functions that work on a single item use locate to reach it, by position or by command id. A
 * submenu belongs to the item that holds it, and heldBy records the way back; insertAt,
 * modifyMenu, removeMenu and deleteMenu must keep the two in step, because destroyMenu follows
 * both.
 */
#include "platform/menu/menu.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <unordered_map>

namespace plat {

namespace {

struct MenuData {
    bool bar = false;
    std::vector<MenuItem> items;
    // The menu whose item holds this one as its submenu.
    Menu heldBy = nullptr;
};

struct Menus {
    std::unordered_map<uintptr_t, std::unique_ptr<MenuData>> live;
    // Starts at 1 so that no handle equals null, and only counts up, so the handle of a destroyed
    // menu does not come to name a new one.
    uintptr_t next = 1;
};

Menus& menus() {
    static Menus m;
    return m;
}

// The MenuData is held through a unique_ptr, so the pointer stays good while other menus are
// created, until this menu itself is destroyed.
MenuData* find(Menu menu) {
    auto it = menus().live.find(reinterpret_cast<uintptr_t>(menu));
    return it == menus().live.end() ? nullptr : it->second.get();
}

Menu make(bool bar) {
    Menus& m = menus();
    const uintptr_t handle = m.next++;
    auto data = std::make_unique<MenuData>();
    data->bar = bar;
    m.live.emplace(handle, std::move(data));
    return reinterpret_cast<Menu>(handle);
}

// The item the look-up names: by position in this menu, or by command here or in a submenu.
struct Found {
    MenuData* menu = nullptr;
    size_t index = 0;
    Menu holder = nullptr;
};

// A position counts in this menu alone. A command id is looked for among the menu's own items
// first and then depth first in its submenus, so with duplicate ids the outer item wins. The depth
// limit ends the search even if menus hold each other in a ring.
Found locate(Menu menu, int item, uint32_t by, int depth = 0) {
    MenuData* d = find(menu);
    if (!d || depth > 32) return {};
    if (by & mf::kByPosition) {
        if (item < 0 || static_cast<size_t>(item) >= d->items.size()) return {};
        return {d, static_cast<size_t>(item), menu};
    }
    for (size_t i = 0; i < d->items.size(); ++i) {
        const MenuItem& it = d->items[i];
        if (!(it.flags & (mf::kPopup | mf::kSeparator)) && it.id == item) return {d, i, menu};
    }
    for (const MenuItem& it : d->items) {
        if (!it.submenu) continue;
        Found f = locate(it.submenu, item, by, depth + 1);
        if (f.menu) return f;
    }
    return {};
}

MenuItem makeItem(uint32_t flags, int id, const std::string& text, Menu submenu) {
    MenuItem item;
    // Keeps only the flags that describe an item; kByPosition, which may arrive in the same
    // argument, is not stored.
    item.flags = flags & (mf::kGrayed | mf::kDisabled | mf::kChecked | mf::kPopup | mf::kSeparator);
    if (item.flags & mf::kSeparator) {
        // A separator drops its other flags, and its text and id are not taken over.
        item.flags = mf::kSeparator;
        return item;
    }
    item.text = text;
    if ((item.flags & mf::kPopup) && find(submenu)) {
        item.submenu = submenu;
        item.id = -1;
    } else {
        // A popup whose submenu does not exist becomes a plain command with the given id.
        item.flags &= ~mf::kPopup;
        item.id = id;
    }
    return item;
}

// A submenu is held by one item at most: adding it elsewhere would destroy it twice.
bool heldElsewhere(Menu submenu) {
    const MenuData* d = find(submenu);
    return d && d->heldBy != nullptr;
}

// For an item without a submenu find gives null, so adopt and release can be called on any item.
void adopt(Menu holder, const MenuItem& item) {
    if (MenuData* sub = find(item.submenu)) sub->heldBy = holder;
}

void release(const MenuItem& item) {
    if (MenuData* sub = find(item.submenu)) sub->heldBy = nullptr;
}

bool insertAt(Menu menu, size_t position, uint32_t flags, int id, const std::string& text,
              Menu submenu) {
    MenuData* d = find(menu);
    if (!d) return false;
    // Tested before anything changes, so a refused insert leaves both menus as they were.
    if ((flags & mf::kPopup) && (!find(submenu) || submenu == menu || heldElsewhere(submenu)))
        return false;
    // A position past the end appends: with 3 items, 10 and SIZE_MAX both become 3.
    position = std::min(position, d->items.size());
    const MenuItem item = makeItem(flags, id, text, submenu);
    d->items.insert(d->items.begin() + static_cast<std::ptrdiff_t>(position), item);
    adopt(menu, item);
    return true;
}

}  // namespace

Menu createMenu() {
    return make(true);
}

Menu createPopupMenu() {
    return make(false);
}

bool destroyMenu(Menu menu) {
    Menus& m = menus();
    auto it = m.live.find(reinterpret_cast<uintptr_t>(menu));
    if (it == m.live.end()) return false;
    // Taken out of the table before the submenus are destroyed. Their look-up of heldBy then finds
    // nothing, so the item list being walked below is not touched, and menus that hold each other
    // do not recurse for ever.
    std::unique_ptr<MenuData> data = std::move(it->second);
    m.live.erase(it);
    // The item that held this menu now holds none.
    if (MenuData* holder = find(data->heldBy))
        for (MenuItem& item : holder->items)
            if (item.submenu == menu) item.submenu = nullptr;
    for (const MenuItem& item : data->items)
        if (item.submenu) destroyMenu(item.submenu);
    return true;
}

bool isMenu(Menu menu) {
    return find(menu) != nullptr;
}

bool isMenuBar(Menu menu) {
    const MenuData* d = find(menu);
    return d && d->bar;
}

bool appendMenu(Menu menu, uint32_t flags, int id, const std::string& text, Menu submenu) {
    return insertAt(menu, SIZE_MAX, flags, id, text, submenu);
}

bool insertMenu(Menu menu, int position, uint32_t flags, int id, const std::string& text,
                Menu submenu) {
    return insertAt(menu, position < 0 ? SIZE_MAX : static_cast<size_t>(position), flags, id, text,
                    submenu);
}

// The submenu of a removed item lives on and may be attached again; destroying it is then up to
// the caller.
bool removeMenu(Menu menu, int item, uint32_t by) {
    Found f = locate(menu, item, by);
    if (!f.menu) return false;
    release(f.menu->items[f.index]);
    f.menu->items.erase(f.menu->items.begin() + static_cast<std::ptrdiff_t>(f.index));
    return true;
}

bool deleteMenu(Menu menu, int item, uint32_t by) {
    Found f = locate(menu, item, by);
    if (!f.menu) return false;
    // Read before the erase, which ends the item. A search by command skips popup items, so a
    // submenu can only come along when the item is named by position.
    const Menu submenu = f.menu->items[f.index].submenu;
    release(f.menu->items[f.index]);
    f.menu->items.erase(f.menu->items.begin() + static_cast<std::ptrdiff_t>(f.index));
    if (submenu) destroyMenu(submenu);
    return true;
}

bool modifyMenu(Menu menu, int item, uint32_t by, uint32_t flags, int id, const std::string& text,
                Menu submenu) {
    Found f = locate(menu, item, by);
    if (!f.menu) return false;
    MenuItem& target = f.menu->items[f.index];
    const Menu old = target.submenu;
    // Passing the submenu the item already has is allowed, although heldElsewhere would report it
    // as held.
    if ((flags & mf::kPopup) && submenu != old &&
        (!find(submenu) || submenu == menu || heldElsewhere(submenu)))
        return false;
    release(target);
    target = makeItem(flags, id, text, submenu);
    // The holder is the menu in which locate found the item, which can be a submenu of the one
    // passed in.
    adopt(f.holder, target);
    // The replaced submenu goes with its old item unless the new item took it over.
    if (old && old != target.submenu) destroyMenu(old);
    return true;
}

int checkMenuItem(Menu menu, int item, uint32_t flags) {
    // The flags serve twice: kByPosition says how to find the item, kChecked gives its new state.
    // The result is the former kChecked bit, or -1 when there is no such item.
    Found f = locate(menu, item, flags);
    if (!f.menu) return -1;
    MenuItem& it = f.menu->items[f.index];
    const int before = static_cast<int>(it.flags & mf::kChecked);
    if (flags & mf::kChecked)
        it.flags |= mf::kChecked;
    else
        it.flags &= ~mf::kChecked;
    return before;
}

int enableMenuItem(Menu menu, int item, uint32_t flags) {
    Found f = locate(menu, item, flags);
    if (!f.menu) return -1;
    MenuItem& it = f.menu->items[f.index];
    const int before = static_cast<int>(it.flags & (mf::kGrayed | mf::kDisabled));
    // Both bits are cleared first, so passing neither enables the item again.
    it.flags =
        (it.flags & ~(mf::kGrayed | mf::kDisabled)) | (flags & (mf::kGrayed | mf::kDisabled));
    return before;
}

// The -1 for a missing item has every bit set, so test for it before testing a flag.
int menuItemState(Menu menu, int item, uint32_t by) {
    Found f = locate(menu, item, by);
    return f.menu ? static_cast<int>(f.menu->items[f.index].flags) : -1;
}

std::string menuItemText(Menu menu, int item, uint32_t by) {
    Found f = locate(menu, item, by);
    return f.menu ? f.menu->items[f.index].text : std::string();
}

int menuItemCount(Menu menu) {
    const MenuData* d = find(menu);
    return d ? static_cast<int>(d->items.size()) : -1;
}

int menuItemId(Menu menu, int position) {
    Found f = locate(menu, position, mf::kByPosition);
    if (!f.menu) return -1;
    const MenuItem& it = f.menu->items[f.index];
    // Popups and separators give -1, the same as a position out of range.
    return (it.flags & (mf::kPopup | mf::kSeparator)) ? -1 : it.id;
}

Menu subMenu(Menu menu, int position) {
    Found f = locate(menu, position, mf::kByPosition);
    return f.menu ? f.menu->items[f.index].submenu : nullptr;
}

std::vector<MenuItem> menuItems(Menu menu) {
    const MenuData* d = find(menu);
    return d ? d->items : std::vector<MenuItem>();
}

char32_t menuMnemonic(const std::string& text) {
    const std::string label = menuLabel(text);
    for (size_t i = 0; i + 1 < label.size(); ++i) {
        if (label[i] != '&') continue;
        // A doubled ampersand stands for a literal one, and both are skipped: "R&&D &x" gives X.
        // An ampersand at the very end marks nothing, as the loop stops one short of it.
        if (label[i + 1] == '&') {
            ++i;
            continue;
        }
        const char c = label[i + 1];
        if (c >= 'a' && c <= 'z') return static_cast<char32_t>(c - 'a' + 'A');
        // The cast through unsigned char keeps a byte above 127 from turning into a huge value by
        // sign extension.
        return static_cast<char32_t>(static_cast<unsigned char>(c));
    }
    return 0;
}

// Splits at the first tab: "Open\tCtrl+O" has the label "Open" and, from menuShortcut, the
// shortcut "Ctrl+O".
std::string menuLabel(const std::string& text) {
    const size_t tab = text.find('\t');
    return tab == std::string::npos ? text : text.substr(0, tab);
}

std::string menuShortcut(const std::string& text) {
    const size_t tab = text.find('\t');
    return tab == std::string::npos ? std::string() : text.substr(tab + 1);
}

}  // namespace plat
