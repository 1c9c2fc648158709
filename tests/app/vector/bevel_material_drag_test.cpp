// Materials dragged onto the bevel editor's edge splits, carried in the Material Docks.

#include "app/vector/bevel_material_drag.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bevel_material_drag_test {

// A material drag over the bevel editor is run between two fakes: one holds the material names of
// the docks, the other logs the calls the split editor receives. A drag enters from a swatch or
// from a dock command, then goes through over, and ends in leave or drop. A swatch's material
// needs a dock to travel in, so an empty one may be borrowed, and the end of the drag decides
// whether that dock is emptied again or keeps the material.
class FakeDocks : public BevelMaterialDrag::Docks {
  public:
    std::string dockMaterial(int dock) const override { return docks[dock]; }
    void showDockMaterial(int dock, const std::string& material) override {
        docks[dock] = material;
    }
    // An empty string stands for an empty dock.
    std::string docks[BevelMaterialDrag::kDockCount];
};

class FakeEditor : public BevelMaterialDrag::SplitEditor {
  public:
    void beginMaterialDrag(int dock, int, int) override {
        calls.push_back("begin " + std::to_string(dock));
    }
    void dragTo(int, int) override { calls.push_back("drag"); }
    void dropAt(int, int) override { calls.push_back("drop"); }
    void redraw() override { ++redraws; }
    std::vector<std::string> calls;
    int redraws = 0;
};

TEST(BevelMaterialDrag, SwatchFindsOrBorrowsADock) {
    struct Case {
        const char* what;
        std::vector<std::string> docks;
        bool editable;
        std::string material;
        bool handled;
        int dragDock;
        int usedDock;
    };
    const std::vector<std::string> full = {"a", "b", "c", "d", "e", "f"};
    // dragDock is the dock the material travels in, usedDock the borrowed one. With gold already
    // in dock 2 the result is 2 and -1; with docks a, b, empty, d, dock 2 is borrowed and both are
    // 2.
    const Case cases[] = {
        {"held in a dock", {"a", "", "gold", "", "", ""}, true, "gold", true, 2, -1},
        {"borrows the first empty dock", {"a", "b", "", "d", "", ""}, true, "gold", true, 2, 2},
        {"all docks full", full, true, "gold", false, -1, -1},
        {"no material", {"", "", "", "", "", ""}, true, "", false, -1, -1},
        {"no extruded object", {"gold", "", "", "", "", ""}, false, "gold", false, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDocks docks;
        for (int i = 0; i < BevelMaterialDrag::kDockCount; ++i)
            docks.docks[i] = c.docks[i];
        FakeEditor editor;
        BevelMaterialDrag drag(docks, editor);
        EXPECT_EQ(drag.enterSwatch(c.editable, c.material, 5, 5), c.handled);
        EXPECT_EQ(drag.dragDock(), c.dragDock);
        EXPECT_EQ(drag.usedDock(), c.usedDock);
        EXPECT_EQ(drag.over(6, 6), c.handled);
        // Leaving gives a borrowed dock back.
        EXPECT_TRUE(drag.leave());
        for (int i = 0; i < BevelMaterialDrag::kDockCount; ++i)
            EXPECT_EQ(docks.docks[i], c.docks[i]) << i;
        EXPECT_EQ(drag.usedDock(), -1);
    }
}

TEST(BevelMaterialDrag, DroppingADockAssignsIt) {
    FakeDocks docks;
    FakeEditor editor;
    BevelMaterialDrag drag(docks, editor);
    // The dock number is the command's distance from the first dock command, so plus 4 is logged
    // as "begin 4".
    EXPECT_TRUE(drag.enterDock(true, BevelMaterialDrag::kFirstDockCommand + 4, 1, 1));
    EXPECT_TRUE(drag.over(2, 2));
    EXPECT_TRUE(drag.drop(3, 3));
    EXPECT_FALSE(drag.active());
    EXPECT_EQ(editor.calls, (std::vector<std::string>{"begin 4", "drag", "drop"}));
    // A command outside the docks starts nothing and a drop is not taken.
    EXPECT_FALSE(drag.enterDock(true, BevelMaterialDrag::kFirstDockCommand + 6, 1, 1));
    EXPECT_FALSE(drag.over(2, 2));
    EXPECT_FALSE(drag.drop(3, 3));
    EXPECT_EQ(editor.calls.size(), 3u);
}

TEST(BevelMaterialDrag, ABorrowedDockKeepsTheDroppedMaterial) {
    FakeDocks docks;
    FakeEditor editor;
    BevelMaterialDrag drag(docks, editor);
    ASSERT_TRUE(drag.enterSwatch(true, "gold", 1, 1));
    EXPECT_TRUE(drag.drop(3, 3));
    // The drop ends the loan, so no later leave can empty dock 0, the first empty dock and hence
    // the one borrowed.
    EXPECT_EQ(drag.usedDock(), -1);
    EXPECT_EQ(docks.docks[0], "gold");
}

}  // namespace bevel_material_drag_test
