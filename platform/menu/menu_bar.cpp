/*
 * Draws the menu bar as a child window of its frame and the drop-downs as popup windows, and runs
 * both from mouse and keyboard. A map ties each frame to its bar, while a single Tracker holds the
 * one menu that is open, its owner and its chain of drop-downs. Tracking begins in startTracking
 * and ends in endMenu. In between, the window procedures pass mouse messages to onMouse and
 * translateMenuKey passes keys to onNavigationKey, and both open and close levels in the Tracker.
 * Choosing an item ends the menu first and then posts the command to the owner. Painting only
 * reads this state, so a change shows once the window is invalidated.
 */
#include "platform/menu/menu_bar.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/draw/canvas.h"
#include "platform/menu/menu_hooks.h"
#include "platform/window/native_window.h"

namespace plat {

namespace {

constexpr const char* kBarClass = "ffMenuBar";
constexpr const char* kPopupClass = "ffPopupMenu";
// All sizes are pixels. The padding stands on both sides of a bar text, and a separator on the bar
// is one padding wide.
constexpr int kBarItemPadding = 8;
constexpr int kItemHeight = 20;
constexpr int kSeparatorHeight = 7;
constexpr int kPopupBorder = 2;
// The check column at the left and the arrow column at the right are reserved in every drop-down,
// so labels start at the same place whether or not an item is checked.
constexpr int kCheckColumn = 22;
constexpr int kShortcutGap = 28;
constexpr int kArrowColumn = 18;

const Rgb kFace{238, 238, 238};
const Rgb kText{0, 0, 0};
const Rgb kGrayText{160, 160, 160};
const Rgb kHighlight{51, 153, 255};
const Rgb kHighlightText{255, 255, 255};
// Lies behind a highlighted gray item, whose text stays gray, so the keyboard position can still
// be seen on it.
const Rgb kGrayHighlight{214, 214, 214};
const Rgb kBorder{128, 128, 128};
const Rgb kSeparatorDark{190, 190, 190};
const Rgb kSeparatorLight{255, 255, 255};

// Measuring and drawing both take their font from here; if they differed, the layout widths and
// the underline of the mnemonic would no longer fit the drawn text.
FontChoice menuFont() {
    return FontChoice{"Arial", 13, false, false};
}

// A text as drawn: '&' marks gone ("&&" kept as one), and where the underlined letter is.
struct Shown {
    std::string text;
    int mnemonicAt = -1;  // byte offset in text
};

// Copies the label and drops each marking '&'. "Save && E&xit" becomes "Save & Exit" with
// mnemonicAt 8, the length of the output when the mark before 'x' is met. Only the first mark sets
// the offset; later ones are dropped without effect.
Shown shownText(const std::string& label) {
    Shown out;
    for (size_t i = 0; i < label.size(); ++i) {
        // A '&' at the very end marks nothing and stays in the text. So whenever mnemonicAt is
        // set, a character follows at that offset, which drawLabel relies on when it indexes the
        // text.
        if (label[i] == '&' && i + 1 < label.size()) {
            if (label[i + 1] != '&' && out.mnemonicAt < 0)
                out.mnemonicAt = static_cast<int>(out.text.size());
            ++i;
        }
        out.text += label[i];
    }
    return out;
}

// Measures on a private one-pixel surface, so a layout can be worked out when no window is being
// painted. The canvas keeps a pointer to the surface, hence both are static and the surface comes
// first.
int measure(const std::string& text) {
    static Surface scratch(1, 1);
    static Canvas canvas(&scratch);
    return text.empty() ? 0 : canvas.textWidth(text, menuFont());
}

void drawLabel(Canvas& c, const std::string& label, Rgb color, int left, int top, int right,
               int bottom) {
    const Shown s = shownText(label);
    c.drawText(s.text, menuFont(), color, left, top, right, bottom, kTextVCenter);
    if (s.mnemonicAt < 0) return;
    const size_t at = static_cast<size_t>(s.mnemonicAt);
    const size_t len = (static_cast<unsigned char>(s.text[at]) & 0xC0) == 0xC0 ? 2 : 1;
    // The underline runs between the widths of the text before the letter and the text including
    // it. It lies 7 pixels below the middle: for a row from 2 to 22, y is 12 + 7 = 19.
    const int x0 = left + measure(s.text.substr(0, at));
    const int x1 = left + measure(s.text.substr(0, at + len));
    const int y = (top + bottom) / 2 + 7;
    c.setPen(color, 1);
    c.moveTo(x0, y);
    c.lineTo(x1, y);
}

// Whether the highlight may rest on the item. Gray and disabled items count, so the keys can step
// onto them even though choosable refuses them.
bool selectable(const MenuItem& item) {
    return !(item.flags & mf::kSeparator);
}

bool choosable(const MenuItem& item) {
    return !(item.flags & (mf::kSeparator | mf::kGrayed | mf::kDisabled));
}

// ---- Frames with bars ----

struct FrameBar {
    // Not owned: taking the bar off the frame or giving it another menu leaves this menu
    // undestroyed.
    Menu menu = nullptr;
    Window window = nullptr;
};

// Keyed by the frame, not by the bar window. setWindowMenu adds an entry once the bar window
// exists, and either it or barProc on destruction takes it out.
std::unordered_map<Window, FrameBar>& frames() {
    static std::unordered_map<Window, FrameBar> f;
    return f;
}

// The bar's context slot stays empty: the toolkit reads that slot of every window as its own.
Window frameOfBar(Window bar) {
    return parentWindow(bar);
}

// The top-level window that holds a window.
Window topLevel(Window w) {
    // Climbs through child windows only. A popup window stops the climb even when it has a parent,
    // and null gives null.
    while (w && (windowStyle(w) & ws::kChild) && parentWindow(w))
        w = parentWindow(w);
    return w;
}

struct BarItem {
    // Pixels from the left edge of the bar; right is the first pixel no longer in the item.
    int left = 0;
    int right = 0;
};

// Gives one entry per item, separators included, so an index here is also the item's position in
// the menu. Items start at x = 2 and touch: a text 30 wide takes 2 to 48, and the next item begins
// at 48.
std::vector<BarItem> barLayout(Menu menu) {
    std::vector<BarItem> out;
    int x = 2;
    for (const MenuItem& item : menuItems(menu)) {
        const int w = (item.flags & mf::kSeparator)
                          ? kBarItemPadding
                          : measure(shownText(menuLabel(item.text)).text) + 2 * kBarItemPadding;
        out.push_back({x, x + w});
        x += w;
    }
    return out;
}

// ---- Drop-downs ----

struct PopupRow {
    // Pixels from the top of the popup window; bottom is the first pixel no longer in the row.
    int top = 0;
    int bottom = 0;
};

struct PopupLayout {
    int width = 0;
    int height = 0;
    int shortcutLeft = 0;  // where the shortcut texts start
    std::vector<PopupRow> rows;
};

// Stacks the rows and sizes the columns by the widest label and the widest shortcut. With two
// items around a separator the rows are 2 to 22, 22 to 29 and 29 to 49, and the height is 51.
// Separators get a row too, so row index and item position agree.
PopupLayout popupLayout(Menu menu) {
    PopupLayout out;
    int label = 0;
    int shortcut = 0;
    int y = kPopupBorder;
    for (const MenuItem& item : menuItems(menu)) {
        const int h = (item.flags & mf::kSeparator) ? kSeparatorHeight : kItemHeight;
        out.rows.push_back({y, y + h});
        y += h;
        if (item.flags & mf::kSeparator) continue;
        label = std::max(label, measure(shownText(menuLabel(item.text)).text));
        shortcut = std::max(shortcut, measure(menuShortcut(item.text)));
    }
    // With labels up to 60 wide and shortcuts up to 40, shortcuts start at 2 + 22 + 60 + 28 = 112
    // and the width is 4 + 22 + 60 + 28 + 40 + 18 = 172. Without any shortcut the gap is dropped
    // as well, giving 104.
    out.shortcutLeft = kPopupBorder + kCheckColumn + label + kShortcutGap;
    out.width = kPopupBorder * 2 + kCheckColumn + label + (shortcut ? kShortcutGap + shortcut : 0) +
                kArrowColumn;
    out.width = std::max(out.width, 80);
    // The minimum keeps a menu without items visible: its y is still 2, which would give a height
    // of 4, so it becomes 8.
    out.height = std::max(y + kPopupBorder, kPopupBorder * 2 + 4);
    return out;
}

struct Level {
    Menu menu = nullptr;
    Window window = nullptr;
    // Position of the highlighted item, -1 for none.
    int hot = -1;
    // Measured once as the drop-down opens, after its owner had the chance to change it.
    PopupLayout layout;
};

// The one open menu of the program, as on every desktop.
struct Tracker {
    // True from startTracking to endMenu, also while the bar is merely highlighted and levels is
    // empty.
    bool active = false;
    Window owner = nullptr;
    Window frame = nullptr;  // the frame whose bar is tracked; null for a popup menu
    int barHot = -1;
    // The first entry is the drop-down of the bar or the popup menu itself; each later one was
    // opened from an item of the entry before it.
    std::vector<Level> levels;
    // Alt went down with no other key since: its release opens the bar's keyboard mode.
    bool altAlone = false;
    // The last key the menus took: its character and its release are theirs too, even when
    // the key closed the menu (Return on an item must not type a line break afterwards).
    uint32_t takenKey = 0;
};

// The Tracker itself never moves, so a reference to it stays good across nested calls. References
// to entries of levels do not: opening or closing a drop-down can invalidate them.
Tracker& tracker() {
    static Tracker t;
    return t;
}

// Declared early because openLevel registers the classes, while the window procedures they need
// are defined further down and themselves lead back to openLevel.
void ensureClasses();

// Closes the drop-downs from the deepest up until depth of them are left; 0 closes them all.
void closeFrom(size_t depth) {
    Tracker& t = tracker();
    while (t.levels.size() > depth) {
        const Window w = t.levels.back().window;
        // The level is removed before its window is destroyed, so popupProc finds no entry for it
        // on kDestroy and leaves the vector alone.
        t.levels.pop_back();
        if (isWindow(w)) destroyWindow(w);
    }
}

void redrawBar() {
    Tracker& t = tracker();
    // For a popup menu t.frame is null, no entry is found and nothing is redrawn.
    auto it = frames().find(t.frame);
    if (it != frames().end() && isWindow(it->second.window)) invalidateWindow(it->second.window);
}

void redrawLevel(size_t depth) {
    Tracker& t = tracker();
    if (depth < t.levels.size() && isWindow(t.levels[depth].window))
        invalidateWindow(t.levels[depth].window);
}

int firstSelectable(Menu menu) {
    const std::vector<MenuItem> items = menuItems(menu);
    for (size_t i = 0; i < items.size(); ++i)
        if (selectable(items[i])) return static_cast<int>(i);
    return -1;
}

// Opens a menu as the drop-down at the next depth, its top left at a screen point.
void openLevel(Menu menu, int position, int x, int y, bool keyboard) {
    Tracker& t = tracker();
    // The hook and the owner's kInitMenuPopup handler both run before anything is measured, so
    // items they add or change are in the layout.
    menu_detail::beforePopupOpens(menu);
    sendMessage(t.owner, msg::kInitMenuPopup, reinterpret_cast<uint64_t>(menu),
                static_cast<int64_t>(position & 0xFFFF));
    // The handler may have ended the menu or destroyed this one, so both are checked again before
    // a window is made.
    if (!t.active || !isMenu(menu)) return;
    ensureClasses();
    const PopupLayout layout = popupLayout(menu);
    // Moves the popup back onto the screen: at x = 900 on a screen 1024 wide, a popup of 200 goes
    // to 824. The inner max keeps the upper bound from falling below 0, which std::clamp does not
    // allow; a popup larger than the screen then starts at 0.
    x = std::clamp(x, 0, std::max(0, screenWidth() - layout.width));
    y = std::clamp(y, 0, std::max(0, screenHeight() - layout.height));
    CreateParams p;
    p.className = kPopupClass;
    p.parent = topLevel(t.owner);
    p.style = ws::kPopup | ws::kTooltip;
    p.x = x;
    p.y = y;
    p.width = layout.width;
    p.height = layout.height;
    const Window w = createWindow(p);
    if (!w) return;
    // The entry must be there before the window paints, since paintPopup looks its level up by
    // window. Opened from the keyboard, the first item that is no separator is highlighted at
    // once; opened by mouse, none is.
    t.levels.push_back({menu, w, keyboard ? firstSelectable(menu) : -1, layout});
    showWindow(w, true);
    raiseWindow(w);
    invalidateWindow(w);
}

void screenRect(Window w, int* left, int* top, int* right, int* bottom) {
    int x = 0, y = 0, wd = 0, ht = 0;
    windowBounds(w, &x, &y, &wd, &ht);
    // The corner is the window's own (0, 0) mapped to the screen, which serves the bar, a child
    // window, and the popups alike. Only the size is taken from windowBounds.
    int sx = 0, sy = 0;
    mapPoint(w, nullptr, &sx, &sy);
    *left = sx;
    *top = sy;
    *right = sx + wd;
    *bottom = sy + ht;
}

// Opens the drop-down of a bar item below it.
void openBarItem(int position, bool keyboard) {
    Tracker& t = tracker();
    closeFrom(0);
    t.barHot = position;
    redrawBar();
    auto it = frames().find(t.frame);
    if (it == frames().end()) return;
    const Menu sub = subMenu(it->second.menu, position);
    // A bar item without a submenu is only highlighted: the former drop-down is already closed and
    // levels stays empty.
    if (!sub) return;
    const std::vector<BarItem> items = barLayout(it->second.menu);
    if (position < 0 || static_cast<size_t>(position) >= items.size()) return;
    int x = items[static_cast<size_t>(position)].left;
    int y = kMenuBarHeight;
    mapPoint(it->second.window, nullptr, &x, &y);
    openLevel(sub, position, x, y, keyboard);
}

// Opens the submenu of the hot item of a depth beside it.
void openSubmenuOf(size_t depth, bool keyboard) {
    Tracker& t = tracker();
    if (depth >= t.levels.size()) return;
    // A copy, because closeFrom and openLevel change the vector this entry lives in; layout below
    // refers to the copy.
    const Level level = t.levels[depth];
    // Deeper drop-downs close even if the hot item has no submenu, so none stays open beside an
    // item it does not belong to.
    closeFrom(depth + 1);
    const Menu sub = subMenu(level.menu, level.hot);
    if (!sub) return;
    const PopupLayout& layout = level.layout;
    int l = 0, tp = 0, r = 0, b = 0;
    screenRect(level.window, &l, &tp, &r, &b);
    const int rowTop = static_cast<size_t>(level.hot) < layout.rows.size()
                           ? layout.rows[static_cast<size_t>(level.hot)].top
                           : 0;
    // The submenu overlaps its parent by 3 pixels and is raised by its border, so its first row
    // lines up with the parent item. With the parent at 100 and the item's row at 42, it opens at
    // 140 and its first row is at 142.
    openLevel(sub, level.hot, r - 3, tp + rowTop - kPopupBorder, keyboard);
}

// Ends any menu still open, then tells the owner through kInitMenu. That handler may end the new
// menu again, so callers test t.active or levels afterwards. A null frame means a popup menu,
// whose capture trackPopupMenu sets once its window exists.
void startTracking(Window owner, Window frame, Menu first) {
    Tracker& t = tracker();
    endMenu();
    t.active = true;
    t.owner = owner;
    t.frame = frame;
    t.barHot = -1;
    sendMessage(owner, msg::kInitMenu, reinterpret_cast<uint64_t>(first), 0);
    // The menus take the mouse: a press outside them closes them.
    Window grab = nullptr;
    if (frame) {
        // Looked up only after kInitMenu was sent, as the handler may have changed or removed the
        // bar.
        auto it = frames().find(frame);
        if (it != frames().end()) grab = it->second.window;
    }
    if (grab) setCapture(grab);
}

void choose(int id) {
    // Kept before endMenu, which clears the owner. The command is posted rather than sent, so it
    // runs from the message queue after the menus are gone. Only the low 16 bits of the id are
    // passed: 65537 would arrive as 1.
    const Window owner = tracker().owner;
    endMenu();
    if (isWindow(owner)) postMessage(owner, msg::kCommand, static_cast<uint16_t>(id), 0);
}

// Acts on the item at a position of the deepest open drop-down: opens a submenu or chooses.
void activateItem(size_t depth, int position, bool keyboard) {
    Tracker& t = tracker();
    if (depth >= t.levels.size()) return;
    const std::vector<MenuItem> items = menuItems(t.levels[depth].menu);
    if (position < 0 || static_cast<size_t>(position) >= items.size()) return;
    const MenuItem& item = items[static_cast<size_t>(position)];
    // The highlight moves to the item first, because openSubmenuOf takes the item to open from
    // hot. A gray item is highlighted too, but its submenu stays closed and the menu stays open.
    t.levels[depth].hot = position;
    redrawLevel(depth);
    if (item.submenu) {
        if (!(item.flags & (mf::kGrayed | mf::kDisabled))) openSubmenuOf(depth, keyboard);
        return;
    }
    if (choosable(item)) {
        choose(item.id);
    } else if ((item.flags & mf::kDisabled) && !(item.flags & mf::kGrayed)) {
        // Drawn as any other item, it is chosen as one: the menu closes and nothing runs. Left
        // open, it would hold the bar and the next key as if the program had hung.
        endMenu();
    }
}

// ---- Mouse ----

struct Hit {
    int depth = -1;  // drop-down depth, or -1
    // Position of the row or bar item; -1 while depth or onBar is set means a border or the empty
    // part of the bar.
    int item = -1;
    bool onBar = false;
};

Hit hitTest(int sx, int sy) {
    Tracker& t = tracker();
    Hit hit;
    // Goes from the deepest drop-down up, as a submenu lies over the edge of its parent and must
    // win where they overlap.
    for (size_t d = t.levels.size(); d-- > 0;) {
        int l = 0, tp = 0, r = 0, b = 0;
        screenRect(t.levels[d].window, &l, &tp, &r, &b);
        if (sx < l || sx >= r || sy < tp || sy >= b) continue;
        hit.depth = static_cast<int>(d);
        const PopupLayout& layout = t.levels[d].layout;
        for (size_t i = 0; i < layout.rows.size(); ++i)
            if (sy - tp >= layout.rows[i].top && sy - tp < layout.rows[i].bottom)
                hit.item = static_cast<int>(i);
        return hit;
    }
    auto it = frames().find(t.frame);
    if (t.frame && it != frames().end() && isWindow(it->second.window)) {
        int l = 0, tp = 0, r = 0, b = 0;
        screenRect(it->second.window, &l, &tp, &r, &b);
        if (sx >= l && sx < r && sy >= tp && sy < b) {
            hit.onBar = true;
            const std::vector<BarItem> items = barLayout(it->second.menu);
            for (size_t i = 0; i < items.size(); ++i)
                if (sx - l >= items[i].left && sx - l < items[i].right)
                    hit.item = static_cast<int>(i);
        }
    }
    return hit;
}

void onMouse(Window w, uint32_t message, int64_t lParam) {
    Tracker& t = tracker();
    int sx = pointX(lParam), sy = pointY(lParam);
    // With the mouse captured, messages can reach one menu window while the pointer is over
    // another. Screen coordinates make the hit test independent of the window that got the
    // message.
    mapPoint(w, nullptr, &sx, &sy);
    const bool press =
        message == msg::kLeftDown || message == msg::kLeftDoubleClick || message == msg::kRightDown;
    const bool release = message == msg::kLeftUp || message == msg::kRightUp;
    if (!t.active) {
        // Only a press on a bar item starts a menu.
        if (message != msg::kLeftDown && message != msg::kLeftDoubleClick) return;
        const Window frame = frameOfBar(w);
        auto it = frames().find(frame);
        if (it == frames().end()) return;
        // Tracking has to start before the hit test, which finds the bar only through t.frame. A
        // press on the empty part of the bar therefore starts a menu and ends it again at once.
        startTracking(frame, frame, it->second.menu);
        const Hit hit = hitTest(sx, sy);
        if (hit.onBar && hit.item >= 0 && t.active)
            openBarItem(hit.item, false);
        else
            endMenu();
        return;
    }
    const Hit hit = hitTest(sx, sy);
    if (hit.onBar) {
        // A second press on the item whose drop-down is open closes the menu.
        if (press && hit.item == t.barHot && !t.levels.empty()) {
            endMenu();
        } else if (message == msg::kMouseMove && t.levels.empty()) {
            // The bar highlighted from the keyboard (Escape closed its drop-down): the pointer
            // moves the highlight only, and a click opens the item under it.
            if (hit.item >= 0 && hit.item != t.barHot) {
                t.barHot = hit.item;
                redrawBar();
            }
        } else if (hit.item >= 0 && (hit.item != t.barHot || (press && t.levels.empty()))) {
            openBarItem(hit.item, false);
        }
        return;
    }
    // Outside all menus only a press counts; moves and releases there leave the menu as it is.
    if (hit.depth < 0) {
        if (press) endMenu();
        return;
    }
    const size_t depth = static_cast<size_t>(hit.depth);
    if (message == msg::kMouseMove) {
        // Acts only when the item under the pointer changes; otherwise each move within a row
        // would close and reopen its submenu.
        if (t.levels[depth].hot != hit.item) {
            t.levels[depth].hot = hit.item;
            redrawLevel(depth);
            // Needed for the border, where hit.item is -1 and openSubmenuOf, which would close the
            // deeper levels itself, is not called.
            closeFrom(depth + 1);
            if (hit.item >= 0) openSubmenuOf(depth, false);
        }
        return;
    }
    // Items are chosen on release, not on press, so both a click and a drag from the bar with the
    // button held work.
    if (release && hit.item >= 0) activateItem(depth, hit.item, false);
}

// ---- Keys ----

int barItemCount() {
    auto it = frames().find(tracker().frame);
    return it == frames().end() ? 0 : menuItemCount(it->second.menu);
}

// The next item that can be highlighted going up (step -1) or down (1), wrapping round.
int stepItem(const std::vector<MenuItem>& items, int from, int step) {
    const int n = static_cast<int>(items.size());
    int i = from;
    // Tries at most n positions, so a menu of separators alone gives -1 instead of looping
    // forever. With 4 items, stepping down from 3 gives (3 + 1 + 4) % 4 = 0 and up from 0 gives 3;
    // from -1 the search starts at the first or last item.
    for (int k = 0; k < n; ++k) {
        i = i < 0 ? (step > 0 ? 0 : n - 1) : (i + step + n) % n;
        if (selectable(items[static_cast<size_t>(i)])) return i;
    }
    return -1;
}

// The first match wins when two items share a mnemonic. The letter must not be 0, since
// menuMnemonic gives 0 for an item without one; callers check this.
int mnemonicItem(Menu menu, char32_t letter) {
    const std::vector<MenuItem> items = menuItems(menu);
    for (size_t i = 0; i < items.size(); ++i)
        if (selectable(items[i]) && menuMnemonic(items[i].text) == letter)
            return static_cast<int>(i);
    return -1;
}

// The key number itself serves as the character, which is then compared with the upper-case letter
// from menuMnemonic. Other keys give 0.
char32_t letterOf(uint32_t keyNumber) {
    if ((keyNumber >= key::kLetterA && keyNumber < key::kLetterA + 26) ||
        (keyNumber >= key::kDigit0 && keyNumber < key::kDigit0 + 10))
        return keyNumber;
    return 0;
}

void moveBar(int step) {
    Tracker& t = tracker();
    const int n = barItemCount();
    if (n <= 0) return;
    // Adding n before the remainder wraps the step to the left: from 0 of 5 items, -1 gives 4.
    // With nothing highlighted the step counts from item 0.
    const int next = ((t.barHot < 0 ? 0 : t.barHot) + step + n) % n;
    // An open drop-down moves along with the highlight; if only the bar is highlighted, it stays
    // that way.
    if (t.levels.empty()) {
        t.barHot = next;
        redrawBar();
    } else {
        openBarItem(next, true);
    }
}

void onNavigationKey(uint32_t k) {
    Tracker& t = tracker();
    auto frame = frames().find(t.frame);
    const bool hasBar = t.frame && frame != frames().end();
    if (t.levels.empty()) {
        // The bar is highlighted with no drop-down open.
        if (!hasBar) {
            endMenu();
            return;
        }
        if (k == key::kEscape) {
            endMenu();
        } else if (k == key::kLeft || k == key::kRight) {
            moveBar(k == key::kRight ? 1 : -1);
        } else if (k == key::kDown || k == key::kReturn || k == key::kUp) {
            openBarItem(std::max(0, t.barHot), true);
        } else if (const char32_t letter = letterOf(k)) {
            const int item = mnemonicItem(frame->second.menu, letter);
            if (item >= 0) openBarItem(item, true);
        }
        return;
    }
    const size_t depth = t.levels.size() - 1;
    // This reference dies as soon as levels changes, so no branch may use level after closeFrom,
    // activateItem or moveBar.
    Level& level = t.levels[depth];
    const std::vector<MenuItem> items = menuItems(level.menu);
    if (k == key::kEscape) {
        // Escape goes back one level at a time. On a bar the last step leaves the item
        // highlighted, and the next Escape ends the menu; a popup menu has no bar to fall back on
        // and ends right away.
        closeFrom(depth);
        if (t.levels.empty() && !hasBar) endMenu();
        redrawBar();
    } else if (k == key::kUp || k == key::kDown) {
        level.hot = stepItem(items, level.hot, k == key::kDown ? 1 : -1);
        redrawLevel(depth);
    } else if (k == key::kRight) {
        // Right opens a submenu if the item has one; otherwise it goes to the next bar item, from
        // any depth, since openBarItem closes all levels.
        if (level.hot >= 0 && subMenu(level.menu, level.hot))
            activateItem(depth, level.hot, true);
        else if (hasBar)
            moveBar(1);
    } else if (k == key::kLeft) {
        if (depth > 0)
            closeFrom(depth);
        else if (hasBar)
            moveBar(-1);
    } else if (k == key::kReturn) {
        if (level.hot >= 0) activateItem(depth, level.hot, true);
    } else if (const char32_t letter = letterOf(k)) {
        const int item = mnemonicItem(level.menu, letter);
        if (item >= 0) activateItem(depth, item, true);
    }
}

// ---- Windows ----

void paintBar(Window w) {
    Canvas* c = beginPaint(w);
    if (!c) return;
    int x = 0, y = 0, width = 0, height = 0;
    windowBounds(w, &x, &y, &width, &height);
    c->fillRect(0, 0, width, height, kFace);
    c->fillRect(0, height - 1, width, height, kSeparatorDark);
    const Window frame = frameOfBar(w);
    auto it = frames().find(frame);
    if (it != frames().end()) {
        const Tracker& t = tracker();
        const std::vector<MenuItem> items = menuItems(it->second.menu);
        const std::vector<BarItem> layout = barLayout(it->second.menu);
        for (size_t i = 0; i < items.size(); ++i) {
            // Separators are not drawn on the bar, but they keep their entry in layout, so i fits
            // both lists.
            if (items[i].flags & mf::kSeparator) continue;
            const bool hot = t.active && t.frame == frame && t.barHot == static_cast<int>(i);
            const bool gray = items[i].flags & mf::kGrayed;
            if (hot) c->fillRect(layout[i].left, 1, layout[i].right, height - 2, kHighlight);
            drawLabel(*c, menuLabel(items[i].text),
                      hot ? kHighlightText : (gray ? kGrayText : kText),
                      layout[i].left + kBarItemPadding, 0, layout[i].right, height - 1);
        }
    }
    endPaint(w);
}

void paintPopup(Window w) {
    Canvas* c = beginPaint(w);
    if (!c) return;
    const Tracker& t = tracker();
    // Stays null if the window has no level; then only the empty face and the border are drawn.
    const Level* level = nullptr;
    for (const Level& l : t.levels)
        if (l.window == w) level = &l;
    int x = 0, y = 0, width = 0, height = 0;
    windowBounds(w, &x, &y, &width, &height);
    c->fillRect(0, 0, width, height, kFace);
    c->frameRect(0, 0, width, height, kBorder);
    if (level) {
        const std::vector<MenuItem> items = menuItems(level->menu);
        const PopupLayout& layout = level->layout;
        // The rows date from the opening of the drop-down, while the items are read afresh. If the
        // menu has grown since, the extra items have no row and are not drawn.
        for (size_t i = 0; i < items.size() && i < layout.rows.size(); ++i) {
            const MenuItem& item = items[i];
            const PopupRow row = layout.rows[i];
            if (item.flags & mf::kSeparator) {
                const int mid = (row.top + row.bottom) / 2;
                c->fillRect(kPopupBorder + 1, mid - 1, width - kPopupBorder - 1, mid,
                            kSeparatorDark);
                c->fillRect(kPopupBorder + 1, mid, width - kPopupBorder - 1, mid + 1,
                            kSeparatorLight);
                continue;
            }
            const bool hot = level->hot == static_cast<int>(i);
            const bool gray = item.flags & mf::kGrayed;
            if (hot)
                c->fillRect(kPopupBorder, row.top, width - kPopupBorder, row.bottom,
                            gray ? kGrayHighlight : kHighlight);
            // Gray wins over the highlight here. An item that is disabled but not gray gets the
            // usual colours.
            const Rgb color = gray ? kGrayText : (hot ? kHighlightText : kText);
            if (item.flags & mf::kChecked) {
                // For a row from 2 to 22 the tick runs from (9, 12) through (12, 15) to (18, 8),
                // inside the check column that ends at 24.
                const int cx = kPopupBorder + 7, cy = (row.top + row.bottom) / 2;
                c->setPen(color, 2);
                c->moveTo(cx, cy);
                c->lineTo(cx + 3, cy + 3);
                c->lineTo(cx + 9, cy - 4);
            }
            drawLabel(*c, menuLabel(item.text), color, kPopupBorder + kCheckColumn, row.top,
                      width - kArrowColumn, row.bottom);
            const std::string shortcut = menuShortcut(item.text);
            if (!shortcut.empty())
                c->drawText(shortcut, menuFont(), color, layout.shortcutLeft, row.top,
                            width - kArrowColumn, row.bottom, kTextVCenter);
            if (item.submenu) {
                const int ax = width - kArrowColumn + 6, ay = (row.top + row.bottom) / 2;
                const int tri[6] = {ax, ay - 4, ax + 4, ay, ax, ay + 4};
                c->fillPolygon(tri, 3, color);
            }
        }
    }
    endPaint(w);
}

bool isMouse(uint32_t m) {
    return m >= msg::kMouseFirst && m <= msg::kMouseLast;
}

int64_t barProc(Window w, uint32_t message, uint64_t wParam, int64_t lParam) {
    if (message == msg::kPaint) {
        paintBar(w);
        return 0;
    }
    if (isMouse(message)) {
        onMouse(w, message, lParam);
        return 0;
    }
    if (message == msg::kDestroy) {
        const Window frame = frameOfBar(w);
        if (tracker().active && tracker().frame == frame) endMenu();
        auto it = frames().find(frame);
        // setWindowMenu takes the entry out before it destroys the bar, so there may be nothing
        // left to erase. The window is compared so that only this bar's own entry goes.
        if (it != frames().end() && it->second.window == w) frames().erase(it);
        return 0;
    }
    return defaultWindowProc(w, message, wParam, lParam);
}

int64_t popupProc(Window w, uint32_t message, uint64_t wParam, int64_t lParam) {
    if (message == msg::kPaint) {
        paintPopup(w);
        return 0;
    }
    if (isMouse(message)) {
        // Without an open menu onMouse takes the window for a bar. A popup's parent can be a frame
        // with a bar, so a late press on a popup could otherwise start that frame's menu.
        if (tracker().active) onMouse(w, message, lParam);
        return 0;
    }
    if (message == msg::kDestroy) {
        // A popup that goes with its owner ends the menu it belongs to.
        Tracker& t = tracker();
        // closeFrom has already removed the levels it closes, so a match means the window was
        // destroyed some other way. The break is essential: the erase invalidates the iterators of
        // this loop.
        for (const Level& l : t.levels)
            if (l.window == w && t.active) {
                t.levels.erase(std::remove_if(t.levels.begin(), t.levels.end(),
                                              [w](const Level& x) { return x.window == w; }),
                               t.levels.end());
                break;
            }
        return 0;
    }
    return defaultWindowProc(w, message, wParam, lParam);
}

// May be called any number of times. Both setWindowMenu and openLevel call it, because a popup
// menu can open in a program that has no bar.
void ensureClasses() {
    if (!isWindowClassRegistered(kBarClass)) registerWindowClass(kBarClass, barProc, false);
    if (!isWindowClassRegistered(kPopupClass)) registerWindowClass(kPopupClass, popupProc, false);
}

}  // namespace

bool setWindowMenu(Window frame, Menu bar) {
    if (!isWindow(frame)) return false;
    if (bar && !isMenu(bar)) return false;
    auto it = frames().find(frame);
    if (!bar) {
        if (it != frames().end()) {
            // The entry goes before the window does: during destroyWindow, barProc would erase it
            // itself and leave the iterator invalid.
            const Window w = it->second.window;
            frames().erase(it);
            destroyWindow(w);
        }
        return true;
    }
    if (it != frames().end()) {
        // The bar window is kept and only its menu changes. The layout is computed from the menu
        // at every paint, so a redraw is enough.
        it->second.menu = bar;
        invalidateWindow(it->second.window);
        return true;
    }
    ensureClasses();
    int x = 0, y = 0, width = 0, height = 0;
    windowBounds(frame, &x, &y, &width, &height);
    CreateParams p;
    p.className = kBarClass;
    p.parent = frame;
    p.style = ws::kChild | ws::kVisible;
    p.width = width;
    p.height = kMenuBarHeight;
    const Window w = createWindow(p);
    if (!w) return false;
    // Until this entry exists the bar paints as an empty strip, hence the redraw that follows.
    frames()[frame] = FrameBar{bar, w};
    invalidateWindow(w);
    return true;
}

Menu windowMenu(Window frame) {
    auto it = frames().find(frame);
    return it == frames().end() ? nullptr : it->second.menu;
}

Window menuBarWindow(Window frame) {
    auto it = frames().find(frame);
    return it == frames().end() ? nullptr : it->second.window;
}

void drawMenuBar(Window frame) {
    if (const Window w = menuBarWindow(frame)) invalidateWindow(w);
}

// Stretches the bar over the frame's width and returns the area left below it. A frame without a
// bar gets its whole size back, and a frame lower than the bar gets height 0.
void layoutMenuBar(Window frame, int* x, int* y, int* width, int* height) {
    int fx = 0, fy = 0, fw = 0, fh = 0;
    windowBounds(frame, &fx, &fy, &fw, &fh);
    int top = 0;
    if (const Window bar = menuBarWindow(frame)) {
        moveWindow(bar, 0, 0, fw, kMenuBarHeight);
        top = kMenuBarHeight;
    }
    *x = 0;
    *y = top;
    *width = fw;
    *height = std::max(0, fh - top);
}

// Returns as soon as the popup is up instead of waiting for a choice; the chosen command reaches
// the owner later as a posted kCommand.
bool trackPopupMenu(Menu menu, int screenX, int screenY, Window owner) {
    if (!isMenu(menu) || !isWindow(owner)) return false;
    startTracking(owner, nullptr, menu);
    openLevel(menu, 0, screenX, screenY, false);
    Tracker& t = tracker();
    // No level means that a handler ended the menu or the window could not be made, so the
    // tracking just begun is undone.
    if (t.levels.empty()) {
        endMenu();
        return false;
    }
    setCapture(t.levels.front().window);
    return true;
}

// Returns true when the menus have used the key message and it must go no further. While a menu is
// open that holds for every key message, whether or not the key does anything.
bool translateMenuKey(const Message& m) {
    Tracker& t = tracker();
    const uint32_t k = static_cast<uint32_t>(m.wParam);
    const bool down = m.message == msg::kKeyDown || m.message == msg::kSysKeyDown;
    const bool keyMessage =
        down || m.message == msg::kKeyUp || m.message == msg::kSysKeyUp || m.message == msg::kChar;
    if (!keyMessage) return false;
    if (t.active) {
        if (down) {
            // Noted before the key is handled, because handling it may close the menu. After
            // Return on an item, the character and the release then arrive with no menu open and
            // are still swallowed below.
            t.takenKey = k;
            onNavigationKey(k);
        }
        return true;
    }
    if (t.takenKey) {
        // Tested before the comparison with takenKey, since a character message carries a
        // character and not a key number.
        if (m.message == msg::kChar) return true;
        if (!down && k == t.takenKey) {
            t.takenKey = 0;
            return true;
        }
        // A new key-down ends the claim of the earlier key and is then handled as usual.
        if (down) t.takenKey = 0;
    }
    if (m.message == msg::kSysKeyDown) {
        if (k == key::kAlt) {
            // Held Alt repeats its key-down: only the first counts.
            if (!(m.lParam & (int64_t{1} << 30))) t.altAlone = true;
            return false;
        }
        // Another key pressed while Alt is held makes it a combination, so the release of Alt will
        // not highlight the bar.
        t.altAlone = false;
        const char32_t letter = letterOf(k);
        const Window frame = topLevel(m.window);
        auto it = frames().find(frame);
        // Returning false leaves the key to the program, so Alt combinations that match no bar
        // item still reach it.
        if (!letter || it == frames().end()) return false;
        const int item = mnemonicItem(it->second.menu, letter);
        if (item < 0) return false;
        startTracking(frame, frame, it->second.menu);
        if (t.active) openBarItem(item, true);
        // Set even if a handler ended the menu at once, so that the letter's character and release
        // do not reach the window as typing.
        t.takenKey = k;
        return true;
    }
    if ((m.message == msg::kSysKeyUp || m.message == msg::kKeyUp) && k == key::kAlt && t.altAlone) {
        t.altAlone = false;
        const Window frame = topLevel(m.window);
        auto it = frames().find(frame);
        if (it == frames().end() || menuItemCount(it->second.menu) <= 0) return false;
        startTracking(frame, frame, it->second.menu);
        if (t.active) {
            // Alt alone highlights the first bar item without opening it; the arrows, Return or a
            // mnemonic take over from there.
            t.barHot = 0;
            redrawBar();
        }
        return true;
    }
    if (down) t.altAlone = false;
    return false;
}

// Does nothing when no menu is open, so it can be called freely. takenKey is left as it is on
// purpose: the rest of the key that closed the menu still has to be swallowed.
void endMenu() {
    Tracker& t = tracker();
    if (!t.active) return;
    closeFrom(0);
    const bool hadBar = t.frame != nullptr;
    t.active = false;
    t.barHot = -1;
    // The frame may be cleared only after this, as redrawBar finds the bar through it.
    if (hadBar) redrawBar();
    t.frame = nullptr;
    t.owner = nullptr;
    releaseCapture();
}

// Also true while the bar is highlighted with no drop-down open.
bool isMenuOpen() {
    return tracker().active;
}

// The rectangle is in the bar window's coordinates. On false the outputs are left untouched.
bool menuBarItemRect(Window frame, int position, int* left, int* top, int* right, int* bottom) {
    auto it = frames().find(frame);
    if (it == frames().end()) return false;
    const std::vector<BarItem> items = barLayout(it->second.menu);
    if (position < 0 || static_cast<size_t>(position) >= items.size()) return false;
    *left = items[static_cast<size_t>(position)].left;
    *right = items[static_cast<size_t>(position)].right;
    *top = 0;
    *bottom = kMenuBarHeight;
    return true;
}

// Depth 0 is the first drop-down; a depth that is not open gives null.
Window openPopupWindow(int depth) {
    const Tracker& t = tracker();
    return depth >= 0 && static_cast<size_t>(depth) < t.levels.size()
               ? t.levels[static_cast<size_t>(depth)].window
               : nullptr;
}

Menu openPopupMenu(int depth) {
    const Tracker& t = tracker();
    return depth >= 0 && static_cast<size_t>(depth) < t.levels.size()
               ? t.levels[static_cast<size_t>(depth)].menu
               : nullptr;
}

// The rectangle is in the popup window's coordinates and comes from the layout measured at
// opening, the same one hitTest uses. Separators have a rectangle too.
bool popupItemRect(int depth, int position, int* left, int* top, int* right, int* bottom) {
    const Window w = openPopupWindow(depth);
    if (!w) return false;
    const PopupLayout& layout = tracker().levels[static_cast<size_t>(depth)].layout;
    if (position < 0 || static_cast<size_t>(position) >= layout.rows.size()) return false;
    *left = kPopupBorder;
    *right = layout.width - kPopupBorder;
    *top = layout.rows[static_cast<size_t>(position)].top;
    *bottom = layout.rows[static_cast<size_t>(position)].bottom;
    return true;
}

int popupHotItem(int depth) {
    const Tracker& t = tracker();
    return depth >= 0 && static_cast<size_t>(depth) < t.levels.size()
               ? t.levels[static_cast<size_t>(depth)].hot
               : -1;
}

int menuBarHotItem() {
    return tracker().active ? tracker().barHot : -1;
}

}  // namespace plat
