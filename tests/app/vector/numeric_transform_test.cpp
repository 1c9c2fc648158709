/*
 * Checks how NumericTransform asks for a move, rotation and scale through a replaceable dialog
 * runner. The fixture installs a scripted runner, ask() calls it with the remembered bounds and
 * values, and the tests compare what the runner was shown with the result that comes back. The
 * runner and the dialog position are shared by the whole program, so the fixture sets both before
 * each test.
 */
#include "app/vector/numeric_transform.h"

#include <gtest/gtest.h>

#include <vector>

namespace numeric_transform_test {

// Answers the dialog as a test tells it, and records what it was shown.
class ScriptedDialog : public TransformDialogRunner {
  public:
    bool run(const char* title, vlRect& bounds, NodeTransform& values,
             TransformOffer offer) override {
        // Everything shown is recorded before the answer overwrites values and bounds, so the
        // lists hold what the caller passed in.
        titles.push_back(title);
        shownAt.push_back({bounds.left(), bounds.top(), bounds.width(), bounds.height()});
        offers.push_back(offer);
        shownRotation.push_back(values.rotate().z);
        if (accept) {
            values.setTranslate(3, 4, 0);
            values.setRotate(0, 0, 90);
            values.setScale(2, 1, 1);
        }
        // The bounds move on a cancel too, which lets a test tell the remembered position from the
        // remembered values.
        bounds.moveTo(closeAtX, closeAtY);
        return accept;
    }

    bool accept = true;
    int closeAtX = 120, closeAtY = 80;
    std::vector<std::string> titles;
    std::vector<std::vector<int>> shownAt;
    std::vector<TransformOffer> offers;
    std::vector<double> shownRotation;
};

class NumericTransformAskTest : public ::testing::Test {
  protected:
    void SetUp() override {
        resetTransformDialogPosition();
        setTransformDialogRunner(&dialog);
    }
    // The runner points at a member of this fixture, so it must be unset before the fixture is
    // destroyed.
    void TearDown() override { setTransformDialogRunner(nullptr); }

    ScriptedDialog dialog;
    NumericTransform transform;
};

TEST_F(NumericTransformAskTest, FramePartsOpenTheDialogWithTheirParts) {
    struct Case {
        int kind;
        bool opens, move, rotate, scale;
    };
    const Case cases[] = {{9, true, true, true, true},     {2, true, false, false, true},
                          {10, true, true, false, false},  {11, true, false, true, false},
                          {0, false, false, false, false}, {12, false, false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // One dialog serves all cases and its lists keep growing, so each case counts only its own
        // addition.
        const size_t before = dialog.offers.size();
        const NumericTransformResult r = transform.ask(c.kind, {0, 0}, 0.0);
        EXPECT_EQ(dialog.offers.size() - before, c.opens ? 1u : 0u);
        EXPECT_EQ(r.accepted, c.opens);
        if (!c.opens) continue;
        EXPECT_EQ(dialog.titles.back(), "Transform");
        EXPECT_EQ(dialog.offers.back().move, c.move);
        EXPECT_EQ(dialog.offers.back().rotate, c.rotate);
        EXPECT_EQ(dialog.offers.back().scale, c.scale);
        // Only the offered parts are taken from the dialog.
        EXPECT_EQ(r.values.tx, c.move ? 3.0 : 0.0);
        EXPECT_EQ(r.values.rotation, c.rotate ? 90.0 : 0.0);
        EXPECT_EQ(r.values.sx, c.scale ? 2.0 : 1.0);
    }
}

TEST_F(NumericTransformAskTest, PositionAndValuesAreRemembered) {
    transform.ask(9, {1, 1}, 0.0);
    ASSERT_EQ(dialog.shownAt.size(), 1u);
    // After the reset the first dialog is handed -10000, -10000 as its corner.
    EXPECT_EQ(dialog.shownAt[0], (std::vector<int>{-10000, -10000, 300, 167}));
    EXPECT_EQ(dialog.shownRotation[0], 0.0);
    transform.ask(11, {1, 1}, 0.0);
    EXPECT_EQ(dialog.shownAt[1], (std::vector<int>{120, 80, 300, 167}));
    EXPECT_EQ(dialog.shownRotation[1], 90.0);
    // The position is the program's; the values belong to one view.
    NumericTransform otherView;
    dialog.closeAtX = 5;
    otherView.ask(9, {0, 0}, 0.0);
    // The second dialog closed at 120; the new closeAtX of 5 takes effect only when this third one
    // closes.
    EXPECT_EQ(dialog.shownAt[2][0], 120);
    EXPECT_EQ(dialog.shownRotation[2], 0.0);
    EXPECT_EQ(transformDialogPosition().x(), 5);
}

TEST_F(NumericTransformAskTest, CancelChangesNothingButThePosition) {
    dialog.accept = false;
    const NumericTransformResult r = transform.ask(9, {0, 0}, 0.0);
    EXPECT_FALSE(r.accepted);
    EXPECT_EQ(transform.rememberedValues().rotate().z, 0.0);
    EXPECT_EQ(transformDialogPosition().x(), 120);
    // With no runner installed, ask() reports not accepted, the same as a cancel.
    setTransformDialogRunner(nullptr);
    EXPECT_FALSE(transform.ask(9, {0, 0}, 0.0).accepted);
}

TEST_F(NumericTransformAskTest, AcceptedMatrixTurnsAboutThePivotThenMoves) {
    const NumericTransformResult r = transform.ask(10, {2, 2}, 0.0);
    ASSERT_TRUE(r.accepted);
    // Kind 10 offers only the move, so the pivot (2, 2) lands at (2 + 3, 2 + 4) = (5, 6).
    const Vector2 moved = Matrix4::transformPoint2(r.matrix, {2, 2});
    EXPECT_NEAR(moved.x, 5, 1e-12);
    EXPECT_NEAR(moved.y, 6, 1e-12);
}

}  // namespace numeric_transform_test
