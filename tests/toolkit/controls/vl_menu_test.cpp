/*
 * Drives the menu control and its popup as a user would and checks the selection, the text shown
 * and the reports sent to the parent. Most popup tests go through press(), which installs a hook,
 * sends the mouse-down that opens the popup, and lets the hook queue keys or clicks for the
 * tracking loop; the outcome is read once onMouseDown returns. Other tests call the key handler,
 * the placement function or the tracker directly. The popup hook, the alert handler and the input
 * state are global, so the fixture sets them up and clears them around each test.
 */
#include "toolkit/controls/vl_menu.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/alert_message.h"
#include "platform/window/native_window.h"
#include "tests/toolkit/controls/controls_test_support.h"
#include "toolkit/controls/vl_popup_menu.h"

namespace {

using Reports = std::vector<std::string>;

// The alert handler is a plain function with no object behind it, so the texts are gathered here;
// SetUp empties the list.
std::vector<std::string> gAlerts;
void keepAlert(const char* text, vlWindow*) {
    gAlerts.emplace_back(text);
}

// A parent that also keeps the keys handed to it.
class KeyParent : public ReportingParent {
  public:
    explicit KeyParent(const vlRect& r) : ReportingParent(r) {}
    // Keys in order of arrival. A key lands here when the menu passes it on, so an entry shows
    // that the menu did not use it.
    std::vector<uint32_t> keys;
    bool onKeyDown(vlEvent& e) override {
        keys.push_back(e.key);
        // Reports the key as handled, which ends its way up at this parent.
        return true;
    }
};

// Posts what a user does in the open menu, as the tracking loop will read it.
void postKey(plat::Window w, uint32_t key) {
    plat::postMessage(w, plat::msg::kKeyDown, key, 1);
}
void postMouse(plat::Window w, uint32_t message, int x, int y) {
    plat::postMessage(w, message, 0, plat::packPoint(x, y));
}
// A click on an item of an open level, in the first level's coordinates (it holds the pointer).
void postClickOnItem(vlPopupMenuTracker& t, int level, int index) {
    const vlRect item = t.itemRect(level, index);
    const vlRect first = t.panelRect(0);
    const int x = item.left() + 5 - first.left(), y = item.top() + 4 - first.top();
    postMouse(t.panelWindow(0), plat::msg::kMouseMove, x, y);
    postMouse(t.panelWindow(0), plat::msg::kLeftDown, x, y);
    postMouse(t.panelWindow(0), plat::msg::kLeftUp, x, y);
}

class MenuTest : public ::testing::Test {
  protected:
    void SetUp() override {
        plat::resetInputState();
        gAlerts.clear();
        // Catches alert texts in gAlerts, where a test can compare them.
        setAlertMessageHandler(keepAlert);
    }
    void TearDown() override {
        setPopupMenuHook(nullptr);
        setAlertMessageHandler(nullptr);
    }
    // Presses the menu; the hook acts in the open popup.
    void press(vlMenu& menu, std::function<void(vlPopupMenuTracker&)> act) {
        // The hook keeps its own copy of act. The posted input is consumed while onMouseDown below
        // is still running, so the caller can check results as soon as press() returns.
        setPopupMenuHook([act](vlPopupMenuTracker& t) { act(t); });
        vlEvent e = mouseAt(&menu, 5, 5);
        menu.onMouseDown(e);
        setPopupMenuHook(nullptr);
    }
    KeyParent parent{vlRect(0, 0, 400, 300)};
};

// Builds the three-row menu shared by the submenu tests: Plain (1), Colours with Red (11) and
// Green (12), and Last (3). Plain starts selected. The caller deletes the returned menu.
vlMenu* colourMenu(vlWindow* parent) {
    auto* m = new vlMenu(vlRect(10, 10, 130, 26), parent, 70, false, false, false, nullptr, true);
    m->addItem("Plain", 1);
    auto* colours = new vlMenu(vlRect(0, 0, 10, 10), parent, 71, false, false, true, nullptr, true);
    colours->addItem("Red", 11);
    colours->addItem("Green", 12);
    m->addSubmenu("Colours", colours);
    m->addItem("Last", 3);
    m->selectIndex(0);
    return m;
}

TEST_F(MenuTest, IdZeroAlertsAndIsStillAdded) {
    vlMenu m(vlRect(0, 0, 100, 16), &parent, 5, false, false, false, nullptr, true);
    m.addItem("Zero", 0);
    // Id 0 draws one alert, but the item still goes in, so the count below is 1.
    ASSERT_EQ(gAlerts.size(), 1u);
    EXPECT_EQ(gAlerts[0], "\rALERT: 0-based menus aren't allowed. Contact Velloran Tech Support.");
    EXPECT_EQ(m.itemCount(), 1);
}

TEST_F(MenuTest, SeparatorIsPassedOverByTheKeys) {
    vlMenu m(vlRect(0, 0, 100, 16), &parent, 5, false, false, false, nullptr, true);
    m.addItem("Red", 1);
    m.addSeparator();
    m.addItem("Blue", 2);
    m.selectIndex(0);
    // The arguments are the selected id, which gets the check mark, and the index of the submenu
    // holding it, with -1 for none.
    auto popup = m.buildPopup(1, -1, true);
    ASSERT_EQ(popup->items().size(), 3u);
    EXPECT_TRUE(popup->items()[1].separator);
    EXPECT_TRUE(popup->items()[0].checked);
    vlEvent down(&m, 0, 0, 0);
    // The control's own handler takes the toolkit's key names; the popup's loop takes those from
    // plat::key.
    down.key = kKeyDown;
    m.onKeyDown(down);
    // One step goes from index 0 to index 2, and the report carries the id of the item reached,
    // not its index.
    EXPECT_EQ(m.selectedId(nullptr), 2);
    EXPECT_EQ(parent.reports, Reports{"5=2"});
    // Past the end nothing moves and nothing is reported.
    m.onKeyDown(down);
    EXPECT_EQ(parent.reports, Reports{"5=2"});
    vlEvent up = down;
    up.key = kKeyUp;
    m.onKeyDown(up);
    EXPECT_EQ(m.selectedId(nullptr), 1);
}

TEST_F(MenuTest, KeysStepOverDisabledItemsAndStayWhenOnlyDisabledOnesFollow) {
    vlMenu m(vlRect(0, 0, 100, 16), &parent, 5, false, false, false, nullptr, true);
    for (int id = 1; id <= 4; ++id)
        m.addItem(("Item " + std::to_string(id)).c_str(), id);
    // enableItem takes an id, not an index: Item 2 and Item 4 are turned off, leaving 1 and 3 to
    // step between.
    m.enableItem(2, false);
    m.enableItem(4, false);
    m.selectIndex(0);
    vlEvent down(&m, 0, 0, 0);
    down.key = kKeyDown;
    m.onKeyDown(down);
    EXPECT_EQ(m.selectedId(nullptr), 3);
    // Below Item 3 there is just the disabled Item 4, so the selection stays and no second report
    // is sent.
    m.onKeyDown(down);
    EXPECT_EQ(m.selectedId(nullptr), 3);
    EXPECT_EQ(parent.reports, Reports{"5=3"});
}

TEST_F(MenuTest, ChoosingFromASubmenuByKeysShowsItAndMarksTheSubmenu) {
    vlMenu* m = colourMenu(&parent);
    press(*m, [](vlPopupMenuTracker& t) {
        const plat::Window w = t.panelWindow(0);
        // Down reaches Plain, then Colours. Right opens the submenu with Red hot, so one more Down
        // reaches Green and Return chooses it.
        postKey(w, plat::key::kDown);
        postKey(w, plat::key::kDown);
        postKey(w, plat::key::kRight);
        postKey(w, plat::key::kDown);
        postKey(w, plat::key::kReturn);
    });
    // The report carries the id of the menu that was pressed, 70, and not the submenu's own 71.
    EXPECT_EQ(parent.reports, Reports{"70=12"});
    EXPECT_EQ(m->selectedSubmenu(), 1);
    EXPECT_EQ(m->selectedId(nullptr), 12);
    EXPECT_EQ(m->shownText(), "Green");
    EXPECT_FALSE(m->isDown());
    auto popup = m->buildPopup(12, m->selectedSubmenu(), true);
    // The row that leads to the selected item is marked with a leading ">", and inside the submenu
    // the item itself is checked. Plain has neither mark.
    EXPECT_EQ(popup->items()[1].text, ">Colours");
    EXPECT_TRUE(popup->items()[1].submenu->items()[1].checked);
    EXPECT_FALSE(popup->items()[0].checked);
    // Turning the marking off removes the prefix from the popup text; the selection is untouched.
    m->setMarkSubmenuOfSelection(false);
    EXPECT_EQ(m->buildPopup(12, 1, true)->items()[1].text, "Colours");
    delete m;
}

TEST_F(MenuTest, PointerOpensTheCascadeAndAClickChooses) {
    vlMenu* m = colourMenu(&parent);
    int levelsSeen = 0;
    press(*m, [&](vlPopupMenuTracker& t) {
        // Hovering the submenu item opens its level beside the first.
        const vlRect colours = t.itemRect(0, 1);
        const vlRect first = t.panelRect(0);
        plat::Message m1{
            t.panelWindow(0), plat::msg::kMouseMove, 0,
            plat::packPoint(colours.left() + 5 - first.left(), colours.top() + 4 - first.top())};
        // The move is handed to the tracker at once instead of being posted, because the second
        // level must exist before its panel and item rectangles can be asked for below.
        t.handle(m1);
        levelsSeen = t.panelCount();
        // The levels may overlap by up to two pixels, so the submenu can start slightly left of
        // the first panel's right edge.
        EXPECT_GE(t.panelRect(1).left(), t.panelRect(0).right() - 2);
        postClickOnItem(t, 1, 0);
    });
    EXPECT_EQ(levelsSeen, 2);
    EXPECT_EQ(parent.reports, Reports{"70=11"});
    EXPECT_EQ(m->shownText(), "Red");
    delete m;
}

TEST_F(MenuTest, DismissingChoosesNothing) {
    // Each case is a way of leaving the popup without a choice. The selection must stay on Last
    // and the parent must hear nothing.
    struct Case {
        const char* what;
        std::function<void(vlPopupMenuTracker&)> act;
    };
    const Case cases[] = {
        {"escape", [](vlPopupMenuTracker& t) { postKey(t.panelWindow(0), plat::key::kEscape); }},
        {"click outside",
         [](vlPopupMenuTracker& t) {
             const vlRect r = t.panelRect(0);
             // Points are relative to the first panel, so this one lies beyond its right edge and
             // above its top.
             postMouse(t.panelWindow(0), plat::msg::kLeftDown, r.width() + 40, -30);
         }},
        {"release on the button keeps it; escape then",
         [](vlPopupMenuTracker& t) {
             // A negative y is above the panel, where the button sits. This release ends the click
             // that opened the menu, so the popup stays open and needs the Escape.
             postMouse(t.panelWindow(0), plat::msg::kLeftUp, 5, -8);
             postKey(t.panelWindow(0), plat::key::kEscape);
         }},
        // A list that opens over its button to fit on the screen has an item under the pointer
        // when the opening click ends.
        {"the opening click's release over an item keeps it; escape then",
         [](vlPopupMenuTracker& t) {
             // This point is inside the panel, but no press was seen there first, so the release
             // must not count as a choice. A full click, as postClickOnItem sends it, does choose.
             postMouse(t.panelWindow(0), plat::msg::kLeftUp, 5, 4);
             postKey(t.panelWindow(0), plat::key::kEscape);
         }},
        {"escape in the submenu closes only it",
         [](vlPopupMenuTracker& t) {
             const plat::Window w = t.panelWindow(0);
             postKey(w, plat::key::kDown);
             postKey(w, plat::key::kDown);
             postKey(w, plat::key::kRight);
             // The first Escape closes the submenu and the second closes the menu itself.
             postKey(w, plat::key::kEscape);
             postKey(w, plat::key::kEscape);
         }},
        {"the input ends", [](vlPopupMenuTracker&) {}},
    };
    for (const Case& c : cases) {
        vlMenu* m = colourMenu(&parent);
        // Last is selected instead of the initial Plain, so a popup that wrongly chose its first
        // row would show up in the id check.
        m->selectIndex(2);
        parent.reports.clear();
        press(*m, c.act);
        EXPECT_TRUE(parent.reports.empty()) << c.what;
        EXPECT_EQ(m->selectedId(nullptr), 3) << c.what;
        delete m;
    }
}

TEST_F(MenuTest, DisabledItemsAndSeparatorsCannotBeChosen) {
    vlMenu m(vlRect(0, 0, 100, 16), &parent, 5, false, false, false, nullptr, true);
    m.addItem("One", 1);
    m.addSeparator();
    m.addItem("Two", 2);
    m.enableItem(2, false);
    m.selectIndex(0);
    press(m, [](vlPopupMenuTracker& t) {
        // Checked inside the hook because the item rectangles belong to the tracker of the open
        // popup.
        EXPECT_TRUE(t.itemRect(0, 1).height() == vlPopupMenuTracker::kSeparatorHeight);
        // Index 1 is the separator and index 2 the disabled Two; a full click on either gives no
        // choice and no report.
        postClickOnItem(t, 0, 1);
        postClickOnItem(t, 0, 2);
    });
    EXPECT_TRUE(parent.reports.empty());
}

TEST_F(MenuTest, ShownText) {
    // The title, when set, is shown in place of the selection. With givesWay it yields as soon as
    // an item other than the first is selected: index 0 still shows Style, index 1 shows Gold.
    struct Case {
        const char* what;
        const char* title;
        bool givesWay;
        int selected;
        const char* expected;
    };
    const Case cases[] = {
        {"selection", nullptr, false, 1, "Gold"},
        {"title", "Style", false, 1, "Style"},
        {"title gives way at item 0", "Style", true, 0, "Style"},
        {"title gives way", "Style", true, 1, "Gold"},
        {"only after the first colon", nullptr, false, 2, "b:c"},
    };
    for (const Case& c : cases) {
        vlMenu m(vlRect(0, 0, 100, 16), &parent, 5, false, false, false, nullptr, true);
        m.addItem("None", 1);
        // The text up to and including the first colon is left out of what is shown, so this item
        // reads Gold and the next one b:c.
        m.addItem("Preset:Gold", 2);
        m.addItem("a:b:c", 3);
        m.setTitle(c.title, true, c.givesWay);
        m.selectIndex(c.selected);
        EXPECT_EQ(m.shownText(), c.expected) << c.what;
    }
    vlMenu empty(vlRect(0, 0, 100, 16), &parent, 5, false, false, false, nullptr, true);
    empty.setTitle("Style", true, false);
    EXPECT_EQ(empty.shownText(), "");
    // With no items there is nothing to select, and the id answers -1.
    EXPECT_EQ(empty.selectedId(nullptr), -1);
}

TEST_F(MenuTest, TypeAheadSelectsOrHandsTheKeyToTheParent) {
    vlMenu m(vlRect(0, 0, 100, 16), &parent, 5, false, false, false, nullptr, true);
    m.addItem("Arial", 1);
    m.addItem("R", 2);
    m.addItem("Roman", 3);
    m.selectIndex(0);
    vlEvent e(&m, 0, 0, 0);
    e.typed = true;
    e.key = 'r';
    m.onKeyDown(e);
    // The typed letter matches a whole item name regardless of case. R is taken, although Roman
    // also starts with it.
    EXPECT_EQ(m.selectedId(nullptr), 2);
    EXPECT_EQ(parent.reports, Reports{"5=2"});
    // "ro" names no item whole: the key goes on to the parent.
    e.key = 'o';
    m.onKeyDown(e);
    EXPECT_EQ(parent.keys, std::vector<uint32_t>{'o'});
    // The letters are kept even though the key was passed on, so a further letter would extend
    // them.
    EXPECT_EQ(m.typed(), "ro");
    // A space with nothing typed goes to the parent too.
    vlMenu fresh(vlRect(0, 0, 100, 16), &parent, 6, false, false, false, nullptr, true);
    fresh.addItem("A", 1);
    e.key = ' ';
    fresh.onKeyDown(e);
    EXPECT_EQ(parent.keys.size(), 2u);
}

// A key that chooses no item leaves the choice in force shown: a letter naming no item, and a
// letter or an arrow held with Control or Alt (a shortcut the frame did not take, even one naming
// an item; the frame keys; the segment steps), go to the parent with the selection, the parent's
// reports and the typed letters untouched.
TEST_F(MenuTest, AKeyThatChoosesNothingLeavesTheSelection) {
    // The last field is what typed() must hold afterwards: a plain letter is remembered even when
    // it names nothing, one held with Control or Alt is not.
    struct Case {
        const char* what;
        uint32_t key;
        bool control, alt, shift;
        const char* typed;
    };
    const Case cases[] = {
        {"a letter naming nothing", 'h', false, false, false, "h"},
        {"Control with a named letter", 'S', true, false, false, ""},
        {"Alt with a named letter", 'S', false, true, false, ""},
        {"Control with a letter naming nothing", 'H', true, false, false, ""},
        {"Control with Up", kKeyUp, true, false, false, ""},
        {"Control and Shift with Up", kKeyUp, true, false, true, ""},
        {"Control with Down past the last item", kKeyDown, true, false, false, ""},
        {"Alt with Left", kKeyLeft, false, true, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new parent for each case keeps keys and reports from mixing between cases.
        KeyParent owner(vlRect(0, 0, 400, 300));
        vlMenu m(vlRect(0, 0, 100, 16), &owner, 5, false, false, false, nullptr, true);
        m.addItem("No Split", 1);
        m.addItem("S", 2);
        m.addItem("Four Views", 4);
        // Four Views is the last row, so an Up that ignored Control would move to S and be
        // noticed.
        m.selectId(4);
        vlEvent e(&m, 0, 0, 0);
        e.key = c.key;
        e.control = c.control;
        e.alt = c.alt;
        e.shift = c.shift;
        EXPECT_TRUE(m.onKeyDown(e));
        EXPECT_EQ(m.selectedId(nullptr), 4);
        EXPECT_EQ(m.shownText(), "Four Views");
        EXPECT_TRUE(owner.reports.empty());
        EXPECT_EQ(owner.keys, std::vector<uint32_t>{c.key});
        EXPECT_EQ(m.typed(), c.typed);
    }
}

TEST_F(MenuTest, MultiCheckAndSecondGroupChoices) {
    vlMenu m(vlRect(0, 0, 100, 16), &parent, 5, false, false, false, nullptr, true);
    // In this mode a choice flips the check mark of the item instead of checking it alone.
    // Clicking Italic twice turns it on and off again, and both clicks are reported.
    m.setMultiCheck(true);
    m.addItem("Bold", 1);
    m.addItem("Italic", 2);
    m.selectIndex(0);
    press(m, [](vlPopupMenuTracker& t) { postClickOnItem(t, 0, 1); });
    EXPECT_TRUE(m.isCheckedAt(1));
    // Being selected does not make an item checked here; the marks are kept apart from the
    // selection.
    EXPECT_FALSE(m.isCheckedAt(0));
    EXPECT_TRUE(m.buildPopup(1, -1, true)->items()[1].checked);
    press(m, [](vlPopupMenuTracker& t) { postClickOnItem(t, 0, 1); });
    EXPECT_FALSE(m.isCheckedAt(1));
    EXPECT_EQ(parent.reports, (Reports{"5=2", "5=2"}));

    vlMenu g(vlRect(0, 0, 100, 16), &parent, 8, false, false, false, nullptr, true);
    for (int id = 1; id <= 5; ++id)
        g.addItem(("G" + std::to_string(id)).c_str(), id);
    // Splits the list into two groups with a choice in each. Picking G5 sets the second choice and
    // leaves G2 as the first; selectedId returns the first id and writes the second through its
    // pointer.
    g.setSecondGroupStart(3);
    g.selectIndex(1);
    press(g, [](vlPopupMenuTracker& t) { postClickOnItem(t, 0, 4); });
    int32_t second = 0;
    EXPECT_EQ(g.selectedId(&second), 2);
    EXPECT_EQ(second, 5);
    EXPECT_EQ(g.secondIndex(), 4);
}

TEST_F(MenuTest, TextsOfAnyLengthAndRebuiltMenus) {
    vlMenu m(vlRect(0, 0, 100, 16), &parent, 5, false, false, false, nullptr, true);
    // A long name must come back whole from both the index and the id lookup, with no fixed limit
    // cutting it.
    const std::string longName(300, 'x');
    m.addItem(longName.c_str(), 1);
    m.addItem("Short", 2);
    std::string out;
    m.textAt(0, &out);
    EXPECT_EQ(out, longName);
    EXPECT_TRUE(m.textOfId(1, &out));
    EXPECT_EQ(out.size(), 300u);
    bool found = false;
    // The lookup ignores case. The flag tells whether the text was found, and a miss also answers
    // -1.
    EXPECT_EQ(m.idOfText("SHORT", &found), 2);
    EXPECT_TRUE(found);
    EXPECT_EQ(m.idOfText("none", &found), -1);
    EXPECT_FALSE(found);
    // A menu rebuilt with fewer items than its selection answers -1 until it selects again.
    m.selectIndex(1);
    m.clear();
    m.addItem("Only", 7);
    EXPECT_EQ(m.selectedId(nullptr), -1);
    // Selecting by id puts the selection back on a real item. The failed text search below answers
    // -1 and leaves that selection at index 0.
    m.selectId(7);
    EXPECT_EQ(m.selectedId(nullptr), 7);
    EXPECT_EQ(m.selectText("nothing", false, false), -1);
    EXPECT_EQ(m.selectedIndex(), 0);
}

TEST_F(MenuTest, SelectByPathName) {
    vlMenu* m = colourMenu(&parent);
    // The second argument makes the text a path, submenu name first and item name after a space;
    // the third accepts a beginning, so "colours g" finds Green. Without the path flag the item
    // name alone is enough, and with it "green" alone finds nothing.
    EXPECT_EQ(m->selectText("colours green", true, false), 12);
    EXPECT_EQ(m->selectedSubmenu(), 1);
    EXPECT_EQ(m->selectText("colours g", true, true), 12);
    EXPECT_EQ(m->selectText("green", false, false), 12);
    EXPECT_EQ(m->selectText("green", true, false), -1);
    EXPECT_EQ(m->selectId(3), 3);
    // Selecting a top-level item clears the submenu index back to -1.
    EXPECT_EQ(m->selectedSubmenu(), -1);
    // Stepping back from Last enters the submenu at its last item.
    EXPECT_TRUE(m->selectPrevious());
    EXPECT_EQ(m->selectedId(nullptr), 12);
    delete m;
}

TEST(PopupPlacementTest, MenusStayOnTheScreen) {
    // The screen is 1280 by 1024. A menu at x 1250 and 80 wide would end at 1330, so it is moved
    // left to 1200. One at y 1000 and 60 tall would end at 1060, so it opens upwards from 1000 to
    // 940. A cascade is placed from its parent item instead of x and y: right of it if that fits,
    // otherwise left of it, 1150 - 80 = 1070.
    struct Case {
        const char* what;
        int x, y, w, h;
        bool cascade;
        vlRect parentItem;
        vlRect expected;
    };
    const Case cases[] = {
        {"fits", 100, 100, 80, 60, false, vlRect(), vlRect(100, 100, 180, 160)},
        {"right edge", 1250, 100, 80, 60, false, vlRect(), vlRect(1200, 100, 1280, 160)},
        {"bottom edge opens above", 100, 1000, 80, 60, false, vlRect(),
         vlRect(100, 940, 180, 1000)},
        {"taller than the screen", 100, 500, 80, 3000, false, vlRect(), vlRect(100, 0, 180, 1024)},
        {"cascade right", 0, 0, 80, 60, true, vlRect(100, 200, 180, 218),
         vlRect(180, 200, 260, 260)},
        {"cascade left at the edge", 0, 0, 80, 60, true, vlRect(1150, 200, 1230, 218),
         vlRect(1070, 200, 1150, 260)},
        {"cascade up at the bottom", 0, 0, 80, 60, true, vlRect(100, 1000, 180, 1018),
         vlRect(180, 964, 260, 1024)},
    };
    for (const Case& c : cases) {
        const vlRect r =
            placePopupMenu(c.x, c.y, c.w, c.h, 1280, 1024, c.cascade ? &c.parentItem : nullptr);
        EXPECT_TRUE(r.equals(c.expected)) << c.what << ": " << r.left() << "," << r.top() << ","
                                          << r.right() << "," << r.bottom();
    }
}

TEST(PopupTrackerTest, LongMenusScrollToKeepTheHotItemShown) {
    vlPopupMenu menu;
    for (int i = 1; i <= 2000; ++i)
        menu.appendItem("Font " + std::to_string(i), i, false, false);
    vlPopupMenuTracker t(menu, 10, 10, nullptr);
    // Two thousand rows do not fit, so the panel is cut to the screen's height and the rest is
    // reached by scrolling.
    ASSERT_EQ(t.panelRect(0).height(), plat::screenHeight());
    const plat::Window w = t.panelWindow(0);
    plat::Message end{w, plat::msg::kKeyDown, plat::key::kEnd, 1};
    t.handle(end);
    // End makes the last row hot, index 1999, and scrolls until its bottom is inside the panel's
    // border. The result further down is the id, one more than the index.
    EXPECT_EQ(t.hotItem(0), 1999);
    const vlRect last = t.itemRect(0, 1999);
    EXPECT_LE(last.bottom(), t.panelRect(0).bottom() - 1);
    EXPECT_GT(t.firstShown(0), 0);
    plat::Message enter{w, plat::msg::kKeyDown, plat::key::kReturn, 1};
    t.handle(enter);
    EXPECT_TRUE(t.finished());
    EXPECT_EQ(t.result(), 2000);
}

TEST_F(MenuTest, FacesByState) {
    struct Case {
        const char* what;
        bool pressed, disabled;
        plat::Rgb outline, inside, arrow;
    };
    // On a 16-pixel menu 100 wide the up arrow's second row spans x 89 and 90 at y 5 (its tip,
    // a line from 90 to 90, draws nothing).
    const Case cases[] = {
        {"normal", false, false, {64, 64, 64}, {180, 180, 180}, {0, 0, 0}},
        {"disabled", false, true, {136, 136, 136}, {180, 180, 180}, {136, 136, 136}},
    };
    for (const Case& c : cases) {
        vlMenu m(vlRect(0, 0, 100, 16), &parent, 5, false, false, false, nullptr, true);
        if (c.disabled) m.disable();
        plat::Surface* s = paintedSurface(&m);
        ASSERT_NE(s, nullptr);
        // The three samples are the left edge, the empty middle and the arrow. Disabling greys the
        // outline and the arrow but leaves the inside as it was.
        EXPECT_EQ(s->pixel(0, 8), c.outline) << c.what;
        EXPECT_EQ(s->pixel(40, 8), c.inside) << c.what;
        EXPECT_EQ(s->pixel(89, 5), c.arrow) << c.what;
    }
}

}  // namespace
