#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/vl_rect.h"
#include "platform/window/native_window.h"

class vlPopupPanel;

// A popup menu as the choice controls hand it to the tracker: plain string items, separators,
// grey (disabled) and checked items, and items that open a submenu.
class vlPopupMenu {
  public:
    struct Item {
        std::string text;
        int32_t id = 0;
        bool separator = false;
        bool grayed = false;
        bool checked = false;
        std::unique_ptr<vlPopupMenu> submenu;
    };

    void appendItem(const std::string& text, int32_t id, bool grayed, bool checked);
    void appendSeparator(int32_t id);
    void appendSubmenu(const std::string& text, std::unique_ptr<vlPopupMenu> submenu);
    const std::vector<Item>& items() const { return items_; }
    bool empty() const { return items_.empty(); }

  private:
    std::vector<Item> items_;
};

// Where an open menu of the size goes on a screen of the size. A menu opened at a point sits
// below and right of it, moves left to end at the screen's right edge, and opens above the point
// when there is no room below. A submenu (beside a parent item's rectangle) opens to the right of
// its parent, or to the left when there is no room on the right, level with the item, moved up to
// end at the screen's bottom. A menu taller than the screen takes the screen's height.
vlRect placePopupMenu(int x, int y, int width, int height, int screenWidth, int screenHeight,
                      const vlRect* parentItem);

// Shows a menu at a screen point and tracks the pointer and the keys until an item is chosen
// (its id) or the menu is dismissed (0): a click outside, Escape at the first level, a quit.
// Submenus open when their item is under the pointer or by Right and Enter, and close by Left
// and Escape; Up, Down, Home and End walk the items past separators, and a letter moves to the
// next item beginning with it. Menus taller than the screen scroll with the wheel, the keys and
// the pointer held at their top or bottom edge.
class vlPopupMenuTracker {
  public:
    // Row heights of the items.
    static constexpr int kItemHeight = 18;
    static constexpr int kSeparatorHeight = 8;

    vlPopupMenuTracker(const vlPopupMenu& menu, int x, int y, plat::Window owner);
    ~vlPopupMenuTracker();
    vlPopupMenuTracker(const vlPopupMenuTracker&) = delete;
    vlPopupMenuTracker& operator=(const vlPopupMenuTracker&) = delete;

    int32_t run();

    // What is open now (tests and the hook).
    int panelCount() const { return static_cast<int>(panels_.size()); }
    vlRect panelRect(int level) const;
    plat::Window panelWindow(int level) const;
    // The screen rectangle of an item of an open level, clipped to its menu.
    vlRect itemRect(int level, int index) const;
    int hotItem(int level) const;
    int firstShown(int level) const;
    // The level's picture as last painted.
    plat::Surface* panelSurface(int level) const;

    // Handles one message as the tracking loop does; false once tracking has ended.
    bool handle(const plat::Message& message);
    bool finished() const { return finished_; }
    // The window the menu was opened for (null for none).
    plat::Window owner() const { return owner_; }
    int32_t result() const { return result_; }

  private:
    friend class vlPopupPanel;
    void openLevel(const vlPopupMenu& menu, const vlRect* parentItem, int x, int y);
    void closeAbove(int level);
    void setHot(int level, int index);
    void keepHotShown(int level);
    void scroll(int level, int rows);
    int levelAt(int sx, int sy) const;
    int indexAt(int level, int sy) const;
    bool selectable(const vlPopupMenu::Item& item) const { return !item.separator; }
    void moveHot(int level, int direction);
    void openSubmenuOfHot(int level, bool selectFirst);
    void choose(int level, int index);
    void cancel();
    void paintDirty();

    struct Level;
    std::vector<std::unique_ptr<Level>> panels_;
    plat::Window owner_ = nullptr;
    bool finished_ = false;
    bool keyPressed_ = false;  // a key went down while the menu was open
    int32_t result_ = 0;
    bool pressedInMenu_ = false;
    // Where the pointer was when the menu opened, and whether it has left that point since: the
    // release of the click that opened the menu chooses nothing, even over an item of a list
    // that had to open over its button to fit on the screen.
    int openedX_ = 0;
    int openedY_ = 0;
    bool movedSinceOpened_ = false;
};

// The tests' seam (and the control gallery's, which pictures a menu pressed): called once the
// first level shows, inside the tracking loop, to drive the menu from there. The program itself
// never sets it: its menus wait for the user.
using PopupMenuHook = std::function<void(vlPopupMenuTracker& tracker)>;
void setPopupMenuHook(PopupMenuHook hook);

// Tracks the menu at the screen point: the chosen id, 0 for none.
int32_t trackPopupMenu(const vlPopupMenu& menu, int x, int y, plat::Window owner);
