#include "toolkit/controls/vl_cap_ed.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/toolkit/controls/controls_test_support.h"
#include "toolkit/vl_control.h"

namespace {

// A parent with a tab order, as panels are.
class TabbedParent : public vlTabbedWindow {
  public:
    TabbedParent()
        : vlTabbedWindow(vlRect(0, 0, 300, 200), nullptr, "panel", true, false, false, false, false,
                         false, false) {
        create();
    }
};

vlRect boundsOf(const vlWindow* w) {
    vlRect r;
    w->bounds(&r);
    return r;
}

TEST(CapEdTest, CaptionPlacedAboveOrLeft) {
    TabbedParent parent;
    vlCapEd above(&parent, 7, "Depth", true, 50, 40, 60, 1.5, 1, 10, 48, true);
    EXPECT_EQ(boundsOf(above.caption()).top(), 26);
    EXPECT_EQ(boundsOf(above.caption()).left(), 50);
    EXPECT_EQ(above.caption()->alignment(), vlCaption::kCenterX);
    EXPECT_EQ(above.field()->getText(), "1.5");
    EXPECT_EQ(above.field()->bigStep(), 10);
    EXPECT_TRUE(above.field()->spaceToParent());
    above.moveTo(50, 40);
    EXPECT_EQ(boundsOf(above.caption()).top(), 22);  // the move puts it 18 above, not 14

    vlCapEd left(&parent, 8, "X", false, 100, 80, 8, 0, 10, 50, 48, true);
    const vlRect c = boundsOf(left.caption());
    const vlRect f = boundsOf(left.field());
    EXPECT_EQ(c.right(), f.left());
    EXPECT_EQ(c.top(), f.top() + 2);
    EXPECT_EQ(f.width(), 48);
    EXPECT_EQ(f.height(), 17);
    left.moveTo(120, 100);
    EXPECT_EQ(boundsOf(left.caption()).right(), 120);
    EXPECT_EQ(boundsOf(left.field()).top(), 100);
    EXPECT_EQ(parent.tabOrder().size(), 2u);
}

// A caption beside its field holds its text measured in its own font: a cell given narrower
// grows to the left (the field stays), a wider one is kept; before and after a move.
TEST(CapEdTest, ACaptionBesideItsFieldHoldsItsText) {
    TabbedParent parent;
    const struct {
        const char* text;
        int cell;
    } cases[] = {{"X", 8}, {"W", 2}, {"Increase Slices", 75}, {"Y", 30}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        vlCapEd ed(&parent, 8, c.text, false, 150, 80, c.cell, 0, 10, 50, 30, true);
        const int wanted = std::max(c.cell, textWidthInUIFont(&parent, c.text, true));
        for (const int x : {150, 170}) {
            ed.moveTo(x, 80);
            const vlRect caption = boundsOf(ed.caption());
            EXPECT_EQ(caption.width(), wanted);
            EXPECT_EQ(caption.right(), x);
            EXPECT_EQ(boundsOf(ed.field()).left(), x);
        }
    }
}

TEST(CapEdTest, SettingsReachTheParts) {
    TabbedParent parent;
    {
        vlCapEd group(&parent, 7, "Depth", false, 50, 40, 40, 0, 1, 10, 48, true);
        group.disable();
        EXPECT_TRUE(group.caption()->isDisabled());
        EXPECT_FALSE(group.field()->acceptsInput());
        group.enable();
        EXPECT_TRUE(group.field()->acceptsInput());
        EXPECT_EQ(group.isHidden(), group.field()->isHidden());
        group.field()->hide();
        EXPECT_TRUE(group.isHidden());
    }
    // A group gone leaves no field behind in the parent's tab order.
    EXPECT_TRUE(parent.tabOrder().empty());
}

TEST(CapEdTest, ArrowsBesideTheFieldStepItAndReportUnderItsId) {
    ReportingParent parent(vlRect(0, 0, 300, 200));
    vlCapEd group(&parent, 7, "Depth", false, 50, 40, 40, 2.5, 1, 10, 48, true);
    ASSERT_NE(group.arrows(), nullptr);
    EXPECT_TRUE(boundsOf(group.arrows()).equals(vlRect(98, 40, 112, 57)));
    EXPECT_EQ(group.arrows()->commandId(), 10007);
    EXPECT_EQ(group.arrows()->pictureIdAt(vlPictureButton::kNormal), 1087);
    EXPECT_EQ(group.arrows()->pictureIdAt(vlPictureButton::kDisabled), 20635);
    // A click on each half: the upper adds the step, the lower takes it away.
    const struct {
        int y;
        const char* text;
    } clicks[] = {{3, "3.5"}, {3, "4.5"}, {14, "3.5"}};
    for (const auto& c : clicks) {
        parent.reports.clear();
        vlEvent e = mouseAt(group.arrows(), 7, c.y);
        group.arrows()->onMouseDown(e);
        group.arrows()->onMouseUp(e);
        EXPECT_EQ(group.field()->getText(), c.text) << c.y;
        ASSERT_FALSE(parent.reports.empty());
        for (const std::string& r : parent.reports)
            EXPECT_EQ(r.substr(0, 2), "7=") << r;
    }
    // The arrows move, disable and enable with the group.
    group.moveTo(60, 50);
    EXPECT_TRUE(boundsOf(group.arrows()).equals(vlRect(108, 50, 122, 67)));
    group.disable();
    EXPECT_TRUE(group.arrows()->isDisabled());
    group.enable();
    EXPECT_FALSE(group.arrows()->isDisabled());
}

}  // namespace
