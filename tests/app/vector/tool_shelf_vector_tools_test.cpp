#include "app/vector/tool_shelf_vector_tools.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/controls/lumi_tool_shelf.h"
#include "app/controls/vl_picture_slider.h"
#include "platform/cursor.h"
#include "project/lumi_scene_manager.h"
#include "scene/default_scene.h"
#include "tests/support/started_program.h"
#include "tests/toolkit/controls/controls_test_support.h"
#include "toolkit/controls/vl_menu.h"
#include "toolkit/controls/vl_menu_slider.h"

namespace tool_shelf_vector_tools_test {

// The Object Drawing shelf with the drawing view added to it, as that panel builds them.
class ShelfVectorToolsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        started_program::start();
        manager_.setScene(buildDefaultScene("Untitled", true));
        manager_.fixUpProjectScene();
        setSceneManager(&manager_);
        shelf_ =
            std::make_unique<LumiToolShelf>(vlRect(0, 0, 600, 70), &parent_, 1, true, true, true);
        for (int number : {13, 14, 15, 16, 17, 18, -1, 7, 8, 9}) {
            if (number < 0) {
                shelf_->addSeparator(LumiToolShelf::kSeparatorWidth);
            } else {
                shelf_->createButton(number);
            }
        }
        shelf_->relayout();
        tools_ = std::make_unique<ToolShelfVectorTools>(*shelf_);
        view_ = std::make_unique<LumiSceneViewVector>(vlRect(0, 0, 100, 100), nullptr, 2,
                                                      "|VectorCanvasCam");
        view_->setToolShelf(tools_.get());
        // The shelf itself, for what the 3D side of the view reads of it (its mode).
        view_->LumiSceneView::setToolShelf(shelf_.get());
        shelf_->addView(view_.get());
        shelf_->selectTool(13, -1, true);
    }
    void TearDown() override {
        view_.reset();
        shelf_.reset();
        setSceneManager(nullptr);
    }

    LumiSceneManager manager_;
    ReportingParent parent_{vlRect(0, 0, 600, 80)};
    std::unique_ptr<LumiToolShelf> shelf_;
    std::unique_ptr<ToolShelfVectorTools> tools_;
    std::unique_ptr<LumiSceneViewVector> view_;
};

TEST_F(ShelfVectorToolsTest, TheDrawingViewFollowsEveryChoiceOnTheShelf) {
    struct Step {
        int tool, subTool;
    };
    // A tool click, a sub-tool click, a key in the view (through the adapter), a view tool.
    const Step steps[] = {{14, -1}, {-1, 47}, {17, -1}, {13, 44}, {9, -1}};
    for (const Step& s : steps) {
        if (s.tool == 17) {
            EXPECT_TRUE(tools_->selectTool(17, -1, true));
        } else if (s.tool >= 0) {
            shelf_->sendCommand(s.tool, 0, kEventOther);
            if (s.subTool >= 0) shelf_->sendCommand(s.subTool, 0, kEventOther);
        } else {
            shelf_->sendCommand(s.subTool, 0, kEventOther);
        }
        EXPECT_EQ(tools_->tool(), shelf_->currentTool());
        EXPECT_EQ(tools_->subTool(), shelf_->currentSubTool());
        EXPECT_EQ(view_->vectorTool(), shelf_->currentTool()) << s.tool << "/" << s.subTool;
        EXPECT_EQ(view_->vectorSubTool(), shelf_->currentSubTool()) << s.tool << "/" << s.subTool;
    }
    EXPECT_EQ(view_->vectorTool(), 9);
    // The view's mode is the shelf's too.
    EXPECT_EQ(view_->mode(), shelf_->currentMode());
    // The Pen comes back with the sub-tool it had.
    EXPECT_TRUE(tools_->selectTool(14, -1, true));
    EXPECT_EQ(view_->vectorSubTool(), 47);
    // A tool the shelf lacks is refused.
    EXPECT_FALSE(tools_->selectTool(19, -1, true));
    EXPECT_EQ(view_->vectorTool(), 14);
}

TEST_F(ShelfVectorToolsTest, ThePencilTightnessAndTheCursorAreTheShelfs) {
    EXPECT_EQ(tools_->pencilTightness(), 50);
    auto* slider = dynamic_cast<vlPictureSlider*>(shelf_->findSubToolButton(50));
    ASSERT_NE(slider, nullptr);
    slider->setValue(83.6);
    EXPECT_EQ(tools_->pencilTightness(), 84);
    plat::setCurrentCursor(plat::kArrowCursor);
    tools_->setCursor(14, 46);
    EXPECT_EQ(plat::currentCursor(), 711);
    // A shelf without sub-tool rows has no slider: the middle tightness.
    LumiToolShelf bare(vlRect(0, 0, 300, 36), &parent_, 1, false, false, false);
    bare.createButton(15);
    EXPECT_EQ(ToolShelfVectorTools(bare).pencilTightness(), 50);
}

TEST_F(ShelfVectorToolsTest, TheOpacitySlidersHoldThroughTheViewsOwnRedraws) {
    shelf_->createButton(29);
    shelf_->relayout();
    auto* slider = dynamic_cast<vlMenuSlider*>(shelf_->findButton(29));
    ASSERT_NE(slider, nullptr);
    slider->setValue(80, true);
    shelf_->sendCommand(29, vlMenuSlider::kTopSliderId, kEventOther);
    slider->setValue(10, false);
    shelf_->sendCommand(29, vlMenuSlider::kBottomSliderId, kEventOther);
    // The outlines are drawn (and hit-tested) from the view's render settings, which the view
    // brings up to date before every editing redraw and hit test: the sliders' values must stay.
    for (int pass = 0; pass < 2; ++pass) {
        view_->drawEditing(false);
        EXPECT_DOUBLE_EQ(view_->renderView().ghostOpacitySelected, 0.8) << pass;
        EXPECT_DOUBLE_EQ(view_->renderView().ghostOpacity, 0.1) << pass;
    }
    // A colour scheme brings its own opacities, and the sliders show them.
    slider->menu()->selectId(3);
    shelf_->sendCommand(29, vlMenuSlider::kMenuId, kEventOther);
    view_->drawEditing(false);
    EXPECT_DOUBLE_EQ(view_->renderView().ghostOpacitySelected, slider->value(true) * 0.01);
    EXPECT_DOUBLE_EQ(view_->renderView().ghostOpacity, slider->value(false) * 0.01);
    EXPECT_NE(slider->value(true), 80);
}

}  // namespace tool_shelf_vector_tools_test
