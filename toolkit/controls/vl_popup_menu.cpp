/*
 * Builds popup menus, places them on the screen and runs them until an entry is chosen or the menu
 * is cancelled. A tracker keeps a stack of open levels, the first menu at the bottom and each open
 * submenu above it, and each level has its own window. The loop in run takes messages and passes
 * them to handle, which changes the highlight, scroll position or stack and marks levels dirty;
 * paintDirty then redraws the marked ones. The menu is referenced, not copied, so it must outlive
 * the tracker.
 */
#include "toolkit/controls/vl_popup_menu.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "platform/window/native_window.h"
#include "toolkit/controls/vl_control_paint.h"
#include "toolkit/vl_device.h"
#include "toolkit/vl_draw_object.h"
#include "toolkit/vl_event.h"
#include "toolkit/vl_loop.h"
#include "toolkit/vl_window.h"

using vl_control_paint::brushOf;
using vl_control_paint::polyline;

namespace {

constexpr plat::Rgb kMenuFace{238, 238, 238};    // palette 1
constexpr plat::Rgb kMenuBorder{102, 102, 102};  // palette 9
constexpr plat::Rgb kMenuHot{68, 102, 170};
constexpr plat::Rgb kMenuGreyText{136, 136, 136};  // palette 7
constexpr plat::Rgb kMenuRule{180, 180, 180};      // palette 2
// Space beside the text: openLevel adds both columns to the width and the panel's draw places the
// text between them, so the two must use the same values.
constexpr int kMenuCheckColumn = 20;
constexpr int kMenuArrowColumn = 22;
constexpr int kMenuMinimumWidth = 60;
// Rows near a scrolled menu's edge where the resting pointer scrolls it.
constexpr int kMenuScrollEdge = 6;

PopupMenuHook& popupHook() {
    static PopupMenuHook h;
    return h;
}

bool isMouseMessage(uint32_t m) {
    return m >= plat::msg::kMouseFirst && m <= plat::msg::kMouseLast;
}

}  // namespace

// The id is what the menu returns when this entry is chosen. A cancelled menu returns 0, so an
// entry with id 0 could not be told from a cancel.
void vlPopupMenu::appendItem(const std::string& text, int32_t id, bool grayed, bool checked) {
    Item item;
    item.text = text;
    item.id = id;
    item.grayed = grayed;
    item.checked = checked;
    items_.push_back(std::move(item));
}

void vlPopupMenu::appendSeparator(int32_t id) {
    Item item;
    item.id = id;
    item.separator = true;
    items_.push_back(std::move(item));
}

// The row takes ownership of the submenu. Choosing such a row opens the submenu instead of ending
// the menu, and an empty submenu does not open.
void vlPopupMenu::appendSubmenu(const std::string& text, std::unique_ptr<vlPopupMenu> submenu) {
    Item item;
    item.text = text;
    item.submenu = std::move(submenu);
    items_.push_back(std::move(item));
}

// With a parent item the menu goes to its right, or to its left when the right side is too narrow,
// and x and y are ignored. Without one it starts at the point and is pushed back from the screen
// edges.
vlRect placePopupMenu(int x, int y, int width, int height, int screenWidth, int screenHeight,
                      const vlRect* parentItem) {
    // The size is limited before placing, so the edge corrections below work with a menu that
    // fits; a level cut in height this way scrolls.
    height = std::min(height, screenHeight);
    width = std::min(width, screenWidth);
    int left = x, top = y;
    if (parentItem) {
        left = parentItem->right();
        if (left + width > screenWidth) left = parentItem->left() - width;
        top = parentItem->top();
        if (top + height > screenHeight) top = screenHeight - height;
    } else {
        if (left + width > screenWidth) left = screenWidth - width;
        // The menu flips above the point if it fits there: at y 580, height 200 and screen height
        // 600 the top becomes 380. At y 150 and height 500 there is no room above, so it ends at
        // the screen bottom with top 100.
        if (top + height > screenHeight) top = y - height >= 0 ? y - height : screenHeight - height;
    }
    left = std::max(0, left);
    top = std::max(0, top);
    return vlRect(left, top, left + width, top + height);
}

// One open level: its window, where its items lie and which is under the pointer.
struct vlPopupMenuTracker::Level {
    const vlPopupMenu* menu = nullptr;
    vlRect rect;
    // The top of each item inside the content (below the border), and the content's height last.
    std::vector<int> tops;
    // Index of the highlighted row, -1 for none.
    int hot = -1;
    // Index of the topmost visible row; scrolling changes this and leaves tops alone.
    int first = 0;
    std::unique_ptr<vlPopupPanel> window;
    bool dirty = true;

    int count() const { return static_cast<int>(menu->items().size()); }
    // The border takes one pixel at the top and one at the bottom.
    int shownHeight() const { return rect.height() - 2; }
    // The last entry of tops is the full content height, which openLevel adds even for a menu
    // without items.
    bool scrolls() const { return tops.back() > shownHeight(); }
    // The screen rectangle of an item (not clipped).
    vlRect itemRect(int i) const {
        const int y = rect.top() + 1 + tops[i] - tops[first];
        return vlRect(rect.left() + 1, y, rect.right() - 1, y + tops[i + 1] - tops[i]);
    }
};

// The window of one level; it paints what its level holds.
class vlPopupPanel : public vlWindow {
  public:
    // The level must already have its final rectangle, and create() comes last so that both
    // settings are in place when the window is made. The level pointer is not owned.
    vlPopupPanel(const vlRect& screenRect, vlPopupMenuTracker::Level* level)
        : vlWindow(screenRect, nullptr, "menu", true, false, false, false, false, false, false),
          level_(level) {
        setTooltipKind(true);
        setCenterOnCreate(false);
        create();
    }
    bool draw(vlEvent&) override;

  private:
    vlPopupMenuTracker::Level* level_;
};

// Coordinates here are relative to the panel, while the level's rectangle is in screen
// coordinates, so only its width and height are used.
bool vlPopupPanel::draw(vlEvent&) {
    vlPaintDevice paint(this);
    vlOffscreenDevice off(this);
    const auto& L = *level_;
    const int w = L.rect.width(), h = L.rect.height();
    vl_control_paint::outlinedRect(off, vlRect(0, 0, w, h), kMenuBorder, kMenuFace);
    vlFont font(0);
    font.select(&off);
    const int th = off.textHeight("X");
    const auto& items = L.menu->items();
    for (int i = L.first; i < L.count(); ++i) {
        // Rows are shifted up by the part scrolled away: with tops 0, 20, 26 and first 1, row 2
        // lies at 1 + 26 - 20 = 7.
        const int y = 1 + L.tops[i] - L.tops[L.first];
        if (y >= h - 1) break;
        const int rowH = L.tops[i + 1] - L.tops[i];
        const vlPopupMenu::Item& it = items[i];
        if (it.separator) {
            // A dark line directly above a white one makes the rule look engraved. The continue
            // below keeps a separator from being highlighted even when it is hot.
            const int my = y + rowH / 2;
            polyline(off, kMenuRule, 1, {vlPoint(4, my - 1), vlPoint(w - 4, my - 1)});
            polyline(off, plat::Rgb{255, 255, 255}, 1, {vlPoint(4, my), vlPoint(w - 4, my)});
            continue;
        }
        const bool hot = i == L.hot;
        if (hot) off.fillRect(vlRect(1, y, w - 1, std::min(y + rowH, h - 1)), brushOf(kMenuHot));
        // Grey wins over the highlight colour, so a greyed row under the pointer still reads as
        // disabled.
        const plat::Rgb ink = it.grayed ? kMenuGreyText
                              : hot     ? plat::Rgb{255, 255, 255}
                                        : plat::Rgb{0, 0, 0};
        if (it.checked) {
            // A check mark in the left column.
            const int cy = y + rowH / 2;
            polyline(off, ink, 2, {vlPoint(6, cy), vlPoint(9, cy + 3), vlPoint(15, cy - 4)});
        }
        if (it.submenu) {
            // A small arrow pointing right in the right column.
            const int cy = y + rowH / 2, ax = w - 12;
            // Four upright strokes, each one pixel shorter at both ends than the one before, form
            // the triangle.
            for (int k = 0; k < 4; ++k)
                polyline(off, ink, 1, {vlPoint(ax + k, cy - 3 + k), vlPoint(ax + k, cy + 4 - k)});
        }
        vlBrush brush = brushOf(ink);
        brush.select(&off);
        const int ty = y + (rowH - th) / 2;
        off.drawTextInRect(it.text.c_str(),
                           vlRect(kMenuCheckColumn, ty, w - kMenuArrowColumn, ty + th + 2), 0,
                           false);
        brush.deselect();
    }
    font.deselect();
    off.copyTo(&paint);
    return true;
}

vlPopupMenuTracker::vlPopupMenuTracker(const vlPopupMenu& menu, int x, int y, plat::Window owner)
    : owner_(owner) {
    // The real pointer position is kept, not x and y, since the menu may open away from the
    // pointer; handle measures from here whether the pointer has moved.
    plat::cursorPosition(&openedX_, &openedY_);
    openLevel(menu, nullptr, x, y);
}

// After a completed run the stack is already empty and nothing happens here. The work is for a
// tracker that was not run or whose run returned early.
vlPopupMenuTracker::~vlPopupMenuTracker() {
    if (!panels_.empty() && panels_[0]->window) panels_[0]->window->releaseMouse();
    closeAbove(-1);
}

// Measures the menu, places it and pushes it as the new deepest level. The new level starts dirty,
// so the next paintDirty draws it.
void vlPopupMenuTracker::openLevel(const vlPopupMenu& menu, const vlRect* parentItem, int x,
                                   int y) {
    auto level = std::make_unique<Level>();
    level->menu = &menu;
    // Item rows and the widest text, measured once when the level opens.
    vlDevice measure(nullptr, true);
    vlFont font(0);
    font.select(&measure);
    int widest = 0;
    level->tops.reserve(menu.items().size() + 1);
    int top = 0;
    for (const vlPopupMenu::Item& it : menu.items()) {
        level->tops.push_back(top);
        top += it.separator ? kSeparatorHeight : kItemHeight;
        if (!it.separator) widest = std::max(widest, measure.textWidth(it.text.c_str()));
    }
    level->tops.push_back(top);
    font.deselect();
    // A widest text of 100 gives 100 + 20 + 22 + 2 = 144; one of 10 gives 54 and is raised to 60.
    const int width = std::max(kMenuMinimumWidth, widest + kMenuCheckColumn + kMenuArrowColumn + 2);
    level->rect =
        placePopupMenu(x, y, width, top + 2, plat::screenWidth(), plat::screenHeight(), parentItem);
    // The panel holds a plain pointer to the level. It stays valid when panels_ grows, because the
    // vector moves the owning pointers and not the levels themselves.
    level->window = std::make_unique<vlPopupPanel>(level->rect, level.get());
    panels_.push_back(std::move(level));
}

// Removes the deepest level first and keeps levels 0 to the given one; -1 closes them all.
// References to a removed level are dangling afterwards.
void vlPopupMenuTracker::closeAbove(int level) {
    while (static_cast<int>(panels_.size()) > level + 1)
        panels_.pop_back();
}

// Level 0 is the first menu. As in the accessors below, the index must be that of an open level.
vlRect vlPopupMenuTracker::panelRect(int level) const {
    return panels_[level]->rect;
}

plat::Window vlPopupMenuTracker::panelWindow(int level) const {
    return panels_[level]->window->handle();
}

// Clipped to the inside of the panel: a row scrolled out of view comes back with zero or negative
// height.
vlRect vlPopupMenuTracker::itemRect(int level, int index) const {
    const Level& L = *panels_[level];
    vlRect r = L.itemRect(index);
    const int bottom = L.rect.bottom() - 1;
    return vlRect(r.left(), std::max(r.top(), L.rect.top() + 1), r.right(),
                  std::min(r.bottom(), bottom));
}

int vlPopupMenuTracker::hotItem(int level) const {
    return panels_[level]->hot;
}

int vlPopupMenuTracker::firstShown(int level) const {
    return panels_[level]->first;
}

plat::Surface* vlPopupMenuTracker::panelSurface(int level) const {
    return plat::windowSurface(panels_[level]->window->handle());
}

// Searches from the deepest level, because a submenu can cover part of its parent and must then
// get the pointer.
int vlPopupMenuTracker::levelAt(int sx, int sy) const {
    for (int i = panelCount() - 1; i >= 0; --i)
        if (panels_[i]->rect.containsPoint(vlPoint(sx, sy))) return i;
    return -1;
}

int vlPopupMenuTracker::indexAt(int level, int sy) const {
    const Level& L = *panels_[level];
    const int y = sy - L.rect.top() - 1 + L.tops[L.first];
    // The one-pixel borders belong to no row.
    if (y < L.tops[L.first] || sy >= L.rect.bottom() - 1) return -1;
    // The rows are sorted by their tops: a binary search finds the row in long menus.
    const auto it = std::upper_bound(L.tops.begin(), L.tops.end(), y);
    // upper_bound gives the first top beyond y, so the row is the one before it: with tops 0, 20,
    // 26, 46 and y 22 it stops at 26 and the row is 1. A y past the content gives count() and so
    // -1.
    const int i = static_cast<int>(it - L.tops.begin()) - 1;
    return i >= 0 && i < L.count() ? i : -1;
}

// Scrolls just far enough to show the whole hot row: up to it when it lies above, otherwise down
// row by row until its bottom fits. A row taller than the panel stops the loop at the row itself.
void vlPopupMenuTracker::keepHotShown(int level) {
    Level& L = *panels_[level];
    if (L.hot < 0) return;
    if (L.hot < L.first) L.first = L.hot;
    while (L.first < L.hot && L.tops[L.hot + 1] - L.tops[L.first] > L.shownHeight())
        ++L.first;
}

void vlPopupMenuTracker::scroll(int level, int rows) {
    Level& L = *panels_[level];
    if (!L.scrolls()) return;
    // The last row may rise until it ends at the bottom edge.
    int last = L.count() - 1;
    // Ten rows of 20 in a shown height of 100 give last = 5, which shows rows 5 to 9 exactly.
    while (last > 0 && L.tops.back() - L.tops[last - 1] <= L.shownHeight())
        --last;
    const int before = L.first;
    L.first = std::clamp(L.first + rows, 0, last);
    if (L.first != before) {
        // Open submenus were placed beside rows that have now moved, so they close; a scroll that
        // changes nothing leaves them open.
        closeAbove(level);
        L.dirty = true;
    }
}

// A new hot row closes the submenus of the old one. Setting the same row again returns early,
// which keeps its submenu open while the pointer moves within the row.
void vlPopupMenuTracker::setHot(int level, int index) {
    Level& L = *panels_[level];
    if (L.hot == index) return;
    closeAbove(level);
    L.hot = index;
    keepHotShown(level);
    L.dirty = true;
}

void vlPopupMenuTracker::openSubmenuOfHot(int level, bool selectFirst) {
    Level& L = *panels_[level];
    if (L.hot < 0) return;
    const vlPopupMenu::Item& it = L.menu->items()[L.hot];
    if (!it.submenu || it.grayed || it.submenu->empty()) return;
    // The submenu of this row is already open.
    if (panelCount() > level + 1) return;
    const vlRect r = itemRect(level, L.hot);
    // The submenu starts one pixel above the row: with the row at 100 its border lies at 99 and
    // its own first row at 100, level with the parent row. The right side is taken in by a pixel
    // so that the panels overlap.
    const vlRect beside(L.rect.left() - 1, r.top() - 1, L.rect.right() - 1, r.bottom());
    openLevel(*it.submenu, &beside, 0, 0);
    if (selectFirst) moveHot(level + 1, 1);
}

// Steps up or down with wrap-around, skipping rows that are not selectable. With nothing hot it
// starts at the first or last row depending on direction. At most n steps are tried, so a menu
// with nothing selectable keeps its state.
void vlPopupMenuTracker::moveHot(int level, int direction) {
    Level& L = *panels_[level];
    const int n = L.count();
    int i = L.hot;
    for (int step = 0; step < n; ++step) {
        i = i < 0 ? (direction > 0 ? 0 : n - 1) : (i + direction + n) % n;
        if (selectable(L.menu->items()[i])) {
            setHot(level, i);
            return;
        }
    }
}

// Separators and greyed rows are ignored and the menu stays open.
void vlPopupMenuTracker::choose(int level, int index) {
    const vlPopupMenu::Item& it = panels_[level]->menu->items()[index];
    if (it.separator || it.grayed) return;
    if (it.submenu) {
        // openSubmenuOfHot works from the hot row, so the row must be made hot first.
        setHot(level, index);
        openSubmenuOfHot(level, true);
        return;
    }
    result_ = it.id;
    finished_ = true;
}

void vlPopupMenuTracker::cancel() {
    result_ = 0;
    finished_ = true;
}

// Returns true while the menu goes on and false once it has finished.
bool vlPopupMenuTracker::handle(const plat::Message& m) {
    if (finished_) return false;
    if (isMouseMessage(m.message)) {
        int sx = plat::pointX(m.lParam), sy = plat::pointY(m.lParam);
        // The panels' rectangles are in screen coordinates, so the point is converted before it is
        // compared with them.
        plat::mapPoint(m.window, nullptr, &sx, &sy);
        const int level = levelAt(sx, sy);
        switch (m.message) {
            case plat::msg::kMouseMove:
                // A hand's tremor is no drag.
                if (std::abs(sx - openedX_) > 3 || std::abs(sy - openedY_) > 3)
                    movedSinceOpened_ = true;
                if (level >= 0) {
                    Level& L = *panels_[level];
                    // Each move inside the edge band scrolls one row. The row under the pointer is
                    // looked up afterwards, so it matches the new position.
                    if (L.scrolls() && sy < L.rect.top() + kMenuScrollEdge && L.first > 0)
                        scroll(level, -1);
                    else if (L.scrolls() && sy >= L.rect.bottom() - kMenuScrollEdge)
                        scroll(level, 1);
                    const int i = indexAt(level, sy);
                    // Separators and greyed rows become hot here too, which closes a neighbour's
                    // submenu; choose ignores them later.
                    if (i >= 0 && i != L.hot) {
                        setHot(level, i);
                        openSubmenuOfHot(level, false);
                    }
                } else {
                    // Away from the menus: the deepest level shows nothing hot.
                    Level& L = *panels_.back();
                    // Parent levels keep their hot rows, which mark the path to the open submenu.
                    if (L.hot >= 0) {
                        L.hot = -1;
                        L.dirty = true;
                    }
                }
                break;
            case plat::msg::kLeftDown:
            case plat::msg::kRightDown:
            case plat::msg::kLeftDoubleClick:
                // A press outside all panels cancels the menu.
                if (level < 0) {
                    cancel();
                } else {
                    pressedInMenu_ = true;
                }
                break;
            case plat::msg::kLeftUp:
            case plat::msg::kRightUp:
                // A release away from the items (on the button that opened the menu) keeps it,
                // and so does the release of the opening click wherever the list lies.
                if (level >= 0 && (pressedInMenu_ || movedSinceOpened_)) {
                    const int i = indexAt(level, sy);
                    if (i >= 0) choose(level, i);
                }
                break;
            case plat::msg::kMouseWheel:
                // The upper word is the signed wheel delta. A delta of 120 scrolls three rows up;
                // multiplying before dividing lets 40 still scroll one row.
                if (level >= 0) scroll(level, -3 * static_cast<int16_t>(m.wParam >> 16) / 120);
                break;
            default:
                break;
        }
        return !finished_;
    }
    if (m.message == plat::msg::kKeyDown || m.message == plat::msg::kSysKeyDown) {
        keyPressed_ = true;
        // Keys go to the deepest level. Left and Escape may destroy it through closeAbove, so L
        // must not be used after those calls.
        const int level = panelCount() - 1;
        Level& L = *panels_[level];
        switch (static_cast<uint32_t>(m.wParam)) {
            case plat::key::kUp:
                moveHot(level, -1);
                break;
            case plat::key::kDown:
                moveHot(level, 1);
                break;
            case plat::key::kHome:
                // Clearing the highlight makes moveHot start at the first row, and for End at the
                // last.
                L.hot = -1;
                moveHot(level, 1);
                break;
            case plat::key::kEnd:
                L.hot = -1;
                moveHot(level, -1);
                break;
            case plat::key::kPageDown:
                // Paging moves only the view; the hot row stays and may leave it until the next
                // highlight change brings the new one into view.
                scroll(level, L.shownHeight() / kItemHeight);
                break;
            case plat::key::kPageUp:
                scroll(level, -L.shownHeight() / kItemHeight);
                break;
            case plat::key::kRight:
                openSubmenuOfHot(level, true);
                break;
            case plat::key::kLeft:
                if (level > 0) closeAbove(level - 1);
                break;
            case plat::key::kEscape:
                if (level > 0)
                    closeAbove(level - 1);
                else
                    cancel();
                break;
            case plat::key::kReturn:
            case plat::key::kSpace:
                if (L.hot >= 0) choose(level, L.hot);
                break;
            default: {
                const auto k = static_cast<uint32_t>(m.wParam);
                if (k >= plat::key::kLetterA && k < plat::key::kLetterA + 26) {
                    // The next item whose text begins with the letter.
                    const char c = static_cast<char>('a' + (k - plat::key::kLetterA));
                    const int n = L.count();
                    for (int step = 1; step <= n; ++step) {
                        // The search starts after the hot row and wraps: with five rows and row 3
                        // hot it tries 4, 0, 1, 2 and then 3. Repeating a letter therefore walks
                        // through the matches, and a match is only highlighted, not chosen.
                        const int i = ((L.hot < 0 ? -1 : L.hot) + step + n) % n;
                        const std::string& t = L.menu->items()[i].text;
                        if (!L.menu->items()[i].separator && !t.empty() &&
                            std::tolower(static_cast<unsigned char>(t[0])) == c) {
                            setHot(level, i);
                            break;
                        }
                    }
                }
                break;
            }
        }
        return !finished_;
    }
    // run has already taken this message from the queue, so it must be posted again or the outer
    // loop would miss it.
    if (m.message == plat::msg::kQuit) {
        // The loop outside ends too.
        plat::postQuitMessage(static_cast<int>(m.wParam));
        cancel();
        return false;
    }
    // Keys typed as characters and input for other windows belong to the menu while it is open.
    if (m.message == plat::msg::kChar || m.message == plat::msg::kKeyUp ||
        m.message == plat::msg::kSysKeyUp)
        return true;
    // Other messages, such as paint requests, go to their windows so that the rest of the
    // interface keeps working.
    plat::dispatchMessage(m);
    return !finished_;
}

// Several changes from one message cost a single redraw per level. The flag is cleared before
// drawing, so a change made meanwhile is drawn on the next pass.
void vlPopupMenuTracker::paintDirty() {
    for (auto& level : panels_) {
        if (!level->dirty) continue;
        level->dirty = false;
        level->window->markTreeForRedraw();
        level->window->redrawTree(true);
    }
}

int32_t vlPopupMenuTracker::run() {
    if (panels_.empty() || panels_[0]->menu->empty()) return 0;
    paintDirty();
    // The first level holds the pointer: every press, move and release comes to the tracker.
    panels_[0]->window->captureMouse();
    // The hook gets the tracker with the first level painted and may finish the menu itself, in
    // which case the loop is skipped.
    if (popupHook()) popupHook()(*this);
    while (!finished_) {
        paintDirty();
        plat::Message m;
        if (plat::peekMessage(&m, true)) {
            handle(m);
            continue;
        }
        // Without a display no input can come: the menu goes.
        if (!plat::hasDisplay()) {
            cancel();
            break;
        }
        // The open menu is drawn and waits: whoever drives the program from outside is told, as
        // by the other loops.
        if (LoopIdleWatcher* watcher = loopIdleWatcher()) watcher->loopIdle();
        plat::waitMessage(30);
    }
    // The pointer is released while the first window still exists; closeAbove(-1) destroys it.
    panels_[0]->window->releaseMouse();
    closeAbove(-1);
    // The key that ended the menu (Escape, Return) typed its character after the press: it was
    // the menu's, and must not reach the window underneath as a key of its own (Escape there
    // clears the selection).
    if (keyPressed_) {
        plat::Message typed;
        while (plat::peekMessage(&typed, true, plat::msg::kChar, plat::msg::kChar)) {
        }
    }
    return result_;
}

// Replaces the previous hook; run tests it first, so an empty one turns it off.
void setPopupMenuHook(PopupMenuHook h) {
    popupHook() = std::move(h);
}

// Blocks until the menu ends and returns the chosen id, or 0 when it was cancelled or has no
// items.
int32_t trackPopupMenu(const vlPopupMenu& menu, int x, int y, plat::Window owner) {
    vlPopupMenuTracker tracker(menu, x, y, owner);
    return tracker.run();
}
