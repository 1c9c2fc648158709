/*
 * Checks the transform control, a set of number fields with Reset buttons and a scale lock that
 * edit one NodeTransform. The tests write text into a field or send a command as a child would,
 * then read the control's transform, the texts of its fields and the reports that reach the parent
 * under the control's id 40. The scale lock is state shared by the controls, so its value when a
 * control is made matters. Layout is checked for the full form and the shorter percent form, and
 * once more through addTransform on a pane.
 */
#include "app/controls/vl_transform.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/toolkit/controls/controls_test_support.h"
#include "toolkit/controls/vl_twirly_pane.h"

namespace {

using Reports = std::vector<std::string>;

// Sets the shared scale lock on before and after each test, because tests here switch it off and a
// new control takes over its state.
class TransformTest : public ::testing::Test {
  protected:
    void SetUp() override { setScaleLockOn(true); }
    void TearDown() override { setScaleLockOn(true); }
    std::unique_ptr<vlTransform> make(bool pivot = false, bool percent = false) {
        return std::make_unique<vlTransform>(vlRect(0, 0, 260, percent ? 85 : 105), &parent, 40,
                                             pivot, percent);
    }
    // The reports of a field's commit: a change begins, the text is in, the edit is done.
    static void type(vlTransform& t, int id, const char* text) {
        // The text is put in first, because the commands carry only the field's id and a number;
        // the control has to read the new value from the field itself.
        t.fieldOf(id)->setText(text);
        for (int value : {vlControl::kChangeBegins, 1, 0})
            t.sendCommand(id, value, kEventOther);
    }
    // Takes factors, not percent: 0.5 here is shown as "50" in a field.
    static NodeTransform withScale(double x, double y, double z) {
        NodeTransform n("trs", "xyz");
        n.setScale(x, y, z);
        return n;
    }
    ReportingParent parent{vlRect(0, 0, 400, 200)};
};

TEST_F(TransformTest, ColumnsOfFields) {
    auto t = make(true);
    const struct {
        int id, x, y;
    } fields[] = {{5, 16, 20},  {7, 16, 66},   {13, 93, 20},
                  {14, 93, 43}, {23, 170, 66}, {30, 247, 20}};
    for (const auto& f : fields) {
        ASSERT_NE(t->fieldOf(f.id), nullptr) << f.id;
        vlRect r;
        t->fieldOf(f.id)->bounds(&r);
        EXPECT_EQ(r.left(), f.x) << f.id;
        EXPECT_EQ(r.top(), f.y) << f.id;
    }
    // Scale fields show percent, so the untouched factor 1 reads "100".
    EXPECT_EQ(t->fieldOf(30)->getText(), "100");
    EXPECT_EQ(t->fieldOf(31)->maximum(), 10000);
    ASSERT_NE(t->findChild(vlTransform::kScaleReset), nullptr);
    vlRect reset;
    t->findChild(vlTransform::kRotationReset)->bounds(&reset);
    EXPECT_EQ(reset.top(), 86);

    // The percent form: no Z, one rotation field at the top, Reset buttons 21 higher.
    auto p = make(false, true);
    // Fields 15 and 32 are the Z axes of position and scale. Of the rotation fields, 21 is gone
    // and 23 moves up from 66 to 20.
    EXPECT_EQ(p->fieldOf(15), nullptr);
    EXPECT_EQ(p->fieldOf(32), nullptr);
    EXPECT_EQ(p->fieldOf(21), nullptr);
    ASSERT_NE(p->fieldOf(23), nullptr);
    vlRect r;
    p->fieldOf(23)->bounds(&r);
    EXPECT_EQ(r.top(), 20);
    p->findChild(vlTransform::kScaleReset)->bounds(&r);
    EXPECT_EQ(r.top(), 66);
}

TEST_F(TransformTest, LockedScaleFollowsTheReference) {
    const struct {
        bool lock;
        int id;
        const char* typed;
        double x, y, z;
    } cases[] = {
        {true, 30, "50", 0.5, 1, 0.5},   // ratio 0.5 of (1, 2, 1)
        {true, 30, "100", 1, 1, 1},      // the reference value itself: the others take it
        {true, 31, "300", 1.5, 3, 1.5},  // from Y
        {true, 32, "25", 0.25, 0.5, 0.25},
        {false, 30, "50", 0.5, 2, 1},  // unlocked: the edited axis only
    };
    for (const auto& c : cases) {
        // The lock is set before the control is made, since a new control starts with the shared
        // state.
        setScaleLockOn(c.lock);
        auto t = make();
        // The scale given here is the reference. Locked, the typed percent over the reference of
        // its axis gives the ratio for the other axes: "300" on Y is 3 / 2 = 1.5, so X and Z
        // become 1.5. Typing 100 on X would give ratio 1 and leave (1, 2, 1), which is why that
        // case has its own rule.
        t->setTransform(withScale(1, 2, 1));
        type(*t, c.id, c.typed);
        const Vector3 s = t->transform.scale();
        EXPECT_DOUBLE_EQ(s.x, c.x) << c.id << " " << c.typed;
        EXPECT_DOUBLE_EQ(s.y, c.y) << c.id << " " << c.typed;
        EXPECT_DOUBLE_EQ(s.z, c.z) << c.id << " " << c.typed;
        // The fields show the new scale.
        EXPECT_EQ(t->fieldOf(31)->getText(), vlTransform::kScaleX + 1 == c.id
                                                 ? std::string(c.typed)
                                                 : std::to_string(static_cast<int>(c.y * 100)));
    }
}

TEST_F(TransformTest, TypedValueChangesOnlyItsAxisAndIsReported) {
    auto t = make();
    NodeTransform n("trs", "xyz");
    n.setTranslate(1.25, 2.5, 3.75);
    n.setRotate(10.5, 0, 0);
    t->setTransform(n);
    EXPECT_EQ(t->fieldOf(13)->getText(), "1.25");  // shown with its decimals
    EXPECT_EQ(t->fieldOf(21)->getText(), "10.5");
    type(*t, 14, "7");
    const Vector3 p = t->transform.translate();
    // Compared exactly: an edit of Y must leave the other axes as they were set, not as rounded by
    // a trip through their fields' text.
    EXPECT_EQ(p.x, 1.25);
    EXPECT_EQ(p.y, 7);
    EXPECT_EQ(p.z, 3.75);
    EXPECT_EQ(t->transform.rotate().x, 10.5);
    // The field's three commands are passed on one for one under the control's own id.
    EXPECT_EQ(parent.reports, (Reports{"40=-12345", "40=1", "40=0"}));
}

TEST_F(TransformTest, ResetsAndTheLock) {
    auto t = make(false, true);
    NodeTransform n("trs", "xyz");
    n.setRotate(10, 20, 30);
    n.setScale(2, 3, 4);
    t->setTransform(n);
    // The percent form shows a single rotation field, yet its Reset clears all three angles,
    // including the two that have no field.
    t->sendCommand(vlTransform::kRotationReset, 0, kEventOther);
    const Vector3 r = t->transform.rotate();
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.y, 0);
    EXPECT_EQ(r.z, 0);
    EXPECT_EQ(t->fieldOf(23)->getText(), "0");
    t->sendCommand(vlTransform::kScaleReset, 0, kEventOther);
    EXPECT_EQ(t->transform.scale().y, 1);
    EXPECT_EQ(t->fieldOf(31)->getText(), "100");
    // Each Reset sends a pair, the start of the change and then 0, without the 1 that a typed
    // value has in between.
    EXPECT_EQ(parent.reports, (Reports{"40=-12345", "40=0", "40=-12345", "40=0"}));

    // The lock's state is shared: a new control starts as the last click left it.
    EXPECT_TRUE(t->isLockDown());
    t->sendCommand(vlTransform::kLock, 0, kEventOther);
    EXPECT_FALSE(t->isLockDown());
    EXPECT_FALSE(make()->isLockDown());
    t->sendCommand(vlTransform::kLock, 0, kEventOther);
    EXPECT_TRUE(make()->isLockDown());
}

TEST_F(TransformTest, ClickOnTheLockButtonTogglesItAndTheSharedLock) {
    auto t = make();
    vlPictureButton* lock = t->lockButton();
    ASSERT_NE(lock, nullptr);
    vlRect b;
    lock->bounds(&b);
    EXPECT_TRUE(b.equals(vlRect(16 + 203, 0, 16 + 214, 15)));
    EXPECT_EQ(lock->pictureIdAt(vlPictureButton::kDown), 20641);
    EXPECT_EQ(lock->pictureIdAt(vlPictureButton::kNormal), 20642);
    // Down means locked; SetUp turned the lock on before the control was made.
    EXPECT_TRUE(lock->isDown());
    // The first click unlocks and the second locks again. After each, the button, the control, the
    // shared state and a newly made control must agree, and the click is reported like a Reset.
    for (bool down : {false, true}) {
        parent.reports.clear();
        vlEvent e = mouseAt(lock, 5, 7);
        lock->onMouseDown(e);
        lock->onMouseUp(e);
        EXPECT_EQ(lock->isDown(), down);
        EXPECT_EQ(t->isLockDown(), down);
        EXPECT_EQ(scaleLockOn(), down);
        EXPECT_EQ(make()->lockButton()->isDown(), down);
        EXPECT_EQ(parent.reports, (Reports{"40=-12345", "40=0"}));
    }
}

TEST_F(TransformTest, PaneAdderPlacesBothFormsOnTheContentsGrey) {
    vlTwirlyPane pane(vlRect(0, 0, 300, 400), &parent, 64, "Items", true, false, 0);
    vlTransform* full = addTransform(pane, 0, 0, 260, 81, false, false);
    // The adder gets a place, a width and an id but no height; the form decides it. Placed at 110,
    // the percent form ends at 110 + 85 = 195.
    vlTransform* percent = addTransform(pane, 0, 110, 240, 82, true, true);
    // 85 high in percent form, 105 else.
    const struct {
        vlTransform* control;
        int left, top, right, bottom;
    } placed[] = {{full, 0, 0, 260, 105}, {percent, 0, 110, 240, 195}};
    for (const auto& p : placed) {
        vlRect r;
        p.control->bounds(&r);
        EXPECT_EQ(r.left(), p.left);
        EXPECT_EQ(r.top(), p.top);
        EXPECT_EQ(r.right(), p.right);
        EXPECT_EQ(r.bottom(), p.bottom);
        // The controls belong to the pane's contents, not to the pane itself.
        EXPECT_EQ(p.control->parent(), pane.contents());
        ASSERT_NE(p.control->backgroundColor(), nullptr);
        EXPECT_EQ(p.control->backgroundColor()->rgbRed(), 32767);
    }
    EXPECT_EQ(pane.itemCount(), 2u);
    // The id given to the adder is the one that finds the item again.
    EXPECT_EQ(pane.findItem(81), full);
    EXPECT_EQ(pane.findItem(82), percent);
    EXPECT_TRUE(percent->percentMode());
    EXPECT_NE(percent->fieldOf(vlTransform::kPivotX), nullptr);
    EXPECT_EQ(full->fieldOf(vlTransform::kPivotX), nullptr);
}

}  // namespace
