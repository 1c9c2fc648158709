// The direction control's rendered preview: the arrow turned by the angles, the picture kept
// between paints and made again only when what it shows changes, the rendering laid over the
// background picture.

#include "app/controls/lumi_direction_control.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "core/matrix4.h"
#include "project/lumi_scene_manager.h"
#include "scene/node_transform.h"
#include "scene/object.h"
#include "scene/preview_scenes.h"
#include "scene/scene_x.h"
#include "tests/support/started_program.h"
#include "tests/toolkit/controls/controls_test_support.h"
#include "toolkit/vl_picture.h"

namespace lumi_direction_control_test {

// Gives the control a scene and a scene manager of the test's own, since both are reached through
// program-wide settings and not passed to the constructor. A control is a local of its test body,
// so it is gone before TearDown takes these settings back.
class DirectionControlTest : public ::testing::Test {
  protected:
    void SetUp() override {
        started_program::start();
        plat::resetInputState();
        scene_.reset(buildDirectionIconScene("|TestDirection", nullptr));
        ASSERT_NE(scene_, nullptr);
        ASSERT_NE(scene_->findObject("parent"), nullptr);
        // The control gets a plain pointer while scene_ keeps ownership, so TearDown must withdraw
        // the pointer before the fixture's members are destroyed.
        setDirectionPreviewScene(scene_.get());
        // The previews render through the program's scene manager.
        manager_ = std::make_unique<LumiSceneManager>();
        manager_->setScene(new SceneX("Project"));
        // The manager found here is put back in TearDown. Without that, later tests in the same
        // process would be left with a pointer to the destroyed manager_.
        previous_ = sceneManager();
        setSceneManager(manager_.get());
    }
    void TearDown() override {
        setDirectionPreviewScene(nullptr);
        setSceneManager(previous_);
    }

    // Rendering poses the scene's "parent" object, so its local matrix shows which angles the last
    // preview used.
    Matrix4 parentMatrix() { return scene_->findObject("parent")->localTransform().matrix(); }
    static void expectNear(const Matrix4& a, const Matrix4& b, const char* what) {
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(a.m[i], b.m[i], 1e-9) << what << " element " << i;
    }

    ReportingParent parent_{vlRect(0, 0, 300, 200)};
    std::unique_ptr<SceneX> scene_;
    std::unique_ptr<LumiSceneManager> manager_;
    LumiSceneManager* previous_ = nullptr;
};

TEST_F(DirectionControlTest, ArrowTurnsByOneOrBothAngles) {
    struct Case {
        const char* what;
        bool twoAxis;
        double first, second;
        Matrix4 expected;
    };
    // The second and third cases differ only in the second angle yet expect the same matrix, which
    // shows that the one-axis form ignores it.
    const Case cases[] = {
        {"two angles, both negated", true, 30, 40, Matrix4::fromEuler(-30, -40, 0, "zyx")},
        {"one angle under a fixed tilt", false, 30, 40, Matrix4::fromEuler(-90, 30, 0, "zyx")},
        {"one angle, another second angle", false, 30, -75, Matrix4::fromEuler(-90, 30, 0, "zyx")},
    };
    for (const Case& c : cases) {
        LumiDirectionControl d("Light", vlRect(0, 0, 60, 60), &parent_, 7, c.first, c.second,
                               c.twoAxis);
        d.setAngles(c.first, c.second);
        // The matrix is compared after this call because the arrow is turned as part of rendering.
        d.renderPreview(true);
        expectNear(parentMatrix(), c.expected, c.what);
    }
}

TEST_F(DirectionControlTest, PreviewIsKeptUntilTheAnglesOrTheSizeChange) {
    LumiDirectionControl d("Light", vlRect(0, 0, 60, 60), &parent_, 7, 30, 40, true);
    // The counter is shared by all controls and runs on from test to test, so only differences
    // from this start value mean anything.
    const int64_t start = LumiDirectionControl::renderCount();
    paintedSurface(&d);
    ASSERT_NE(d.previewPicture(), nullptr);
    EXPECT_EQ(d.previewPicture()->width(), 60);
    const vlPicture* first = d.previewPicture();
    paintedSurface(&d);
    paintedSurface(&d);
    EXPECT_EQ(LumiDirectionControl::renderCount() - start, 1);
    // The same address shows that the kept picture was reused, not replaced by an equal one.
    EXPECT_EQ(d.previewPicture(), first);
    d.setAngles(10, 40);
    paintedSurface(&d);
    EXPECT_EQ(LumiDirectionControl::renderCount() - start, 2);
    d.setBounds(vlRect(0, 0, 80, 70));
    paintedSurface(&d);
    EXPECT_EQ(LumiDirectionControl::renderCount() - start, 3);
    EXPECT_EQ(d.previewPicture()->width(), 80);
    EXPECT_EQ(d.previewPicture()->height(), 70);
}

// A drag turns the arrow step by step: each move with the button held marks the control, and the
// next paint pass renders the preview at the new angles; a move without the button does not.
TEST_F(DirectionControlTest, EveryDragStepRendersThePreviewAgain) {
    LumiDirectionControl d("Light", vlRect(0, 0, 60, 60), &parent_, 7, 30, 40, true);
    paintedSurface(&d);
    // Counts the renders of one step. The count is taken before the move, so a render made inside
    // onMouseMove would be included too.
    const auto passRenders = [&](vlEvent e, bool move) {
        const int64_t before = LumiDirectionControl::renderCount();
        if (move) d.onMouseMove(e);
        d.redrawTree(false);
        return LumiDirectionControl::renderCount() - before;
    };
    EXPECT_EQ(passRenders(mouseAt(&d, 30, 30), true), 0);
    vlEvent down = mouseAt(&d, 30, 30);
    d.onMouseDown(down);
    // This pass uses up whatever the press itself marked, so the first drag step below is counted
    // alone.
    d.redrawTree(false);
    for (const int x : {34, 38, 42}) {
        SCOPED_TRACE(x);
        EXPECT_EQ(passRenders(mouseAt(&d, x, 30), true), 1);
        const Matrix4 turned = parentMatrix();
        double first = 0, second = 0;
        // The angles are read back from the control, so the check ties the picture to the stored
        // angles without depending on how many degrees a pixel of drag is worth.
        d.angles(&first, &second);
        expectNear(turned, Matrix4::fromEuler(-first, -second, 0, "zyx"), "shown angles");
    }
    vlEvent up = mouseAt(&d, 42, 30);
    d.onMouseUp(up);
}

TEST_F(DirectionControlTest, RenderingLiesOverTheBackground) {
    LumiDirectionControl d("Light", vlRect(0, 0, 60, 60), &parent_, 7, 0, 0, true);
    d.renderPreview(true);
    const std::unique_ptr<vlPicture> back = LumiDirectionControl::backgroundPicture(60, 60);
    const vlPicture* shown = d.previewPicture();
    ASSERT_NE(shown, nullptr);
    // The corners lie outside the arrow: there the background shows as it is.
    for (const auto& [x, y] : {std::pair{1, 1}, std::pair{58, 1}, std::pair{1, 58}}) {
        // Four bytes a pixel, row by row: the point (58, 1) starts at byte (60 + 58) * 4 = 472.
        const uint8_t* a = shown->pixels() + (y * 60 + x) * 4;
        const uint8_t* b = back->pixels() + (y * 60 + x) * 4;
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(a[c], b[c], 1) << x << "," << y;
    }
    // And the arrow covers part of the middle.
    int differing = 0;
    // Comparing the first channel is enough to notice the arrow. The margin of 8 leaves out small
    // blending differences.
    for (int i = 0; i < 60 * 60; ++i)
        if (std::abs(shown->pixels()[i * 4] - back->pixels()[i * 4]) > 8) ++differing;
    EXPECT_GT(differing, 20);
}

// The product with 255 is cut, not rounded: 0.5 gives 127.5 and so 127, and 0.999 gives 254.7 and
// so 254. Limits and NaN have to be dealt with before the conversion, because in C++ turning an
// out-of-range float into an integer is undefined.
TEST(DirectionPreviewByteTest, ChannelsBeyondOneStayWhiteAndNeverWrap) {
    const struct {
        float value;
        int byte;
    } cases[] = {
        {1.2f, 255}, {1.0f, 255}, {0.5f, 127},  {0.999f, 254},
        {0.0f, 0},   {-0.3f, 0},  {1e30f, 255}, {std::numeric_limits<float>::quiet_NaN(), 0},
        {-1e30f, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(LumiDirectionControl::previewByte(c.value), c.byte) << c.value;
}

}  // namespace lumi_direction_control_test
