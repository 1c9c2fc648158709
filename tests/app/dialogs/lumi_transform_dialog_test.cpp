/*
 * Builds the transform dialog in its different layouts and drives it through its fields, buttons
 * and keys. Values go in with setValues, appear as text in the fields and come back through
 * applyTo, which also reports which of the three parts are on. Edits and commands can be reported
 * to a parent window as well, which the fixture supplies. The scale lock is static state shared by
 * successive dialogs, so the fixture sets it to locked before and after each test.
 */
#include "app/dialogs/lumi_transform_dialog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "scene/node_transform.h"
#include "tests/toolkit/controls/controls_test_support.h"
#include "toolkit/controls/vl_button.h"
#include "toolkit/controls/vl_caption.h"
#include "toolkit/controls/vl_checkbox.h"
#include "toolkit/controls/vl_edit_field.h"
#include "toolkit/controls/vl_picture_button.h"
#include "toolkit/vl_event.h"

namespace lumi_transform_dialog_test {

using D = LumiTransformDialog;

vlRect rectOf(const vlWindow* w) {
    vlRect r;
    w->bounds(&r);
    return r;
}

// A null control reads as "none", so a layout table can state that a control is absent in the same
// column as the places of the others.
std::string xywh(const vlWindow* w) {
    if (w == nullptr) return "none";
    const vlRect r = rectOf(w);
    return std::to_string(r.left()) + "," + std::to_string(r.top()) + "," +
           std::to_string(r.width()) + "," + std::to_string(r.height());
}

// Types into a field and commits it as the user's Return or Tab would.
void type(vlEditField* f, const char* text) {
    // A fatal assertion leaves only this helper, not the calling test. A missing field is
    // therefore reported and the rest of the helper skipped, instead of the null pointer being
    // used.
    ASSERT_NE(f, nullptr);
    f->setText(text);
    f->commit();
}

// The scale is a plain factor here, while the dialog shows it in percent: 0.5 appears as 50.
NodeTransform placed(Vector3 t, Vector3 r, Vector3 s) {
    NodeTransform n;
    n.setTranslate(t.x, t.y, t.z);
    n.setRotate(r.x, r.y, r.z);
    n.setScale(s.x, s.y, s.z);
    return n;
}

class TransformDialogTest : public ::testing::Test {
  protected:
    // The lock outlives a dialog, so a test that unlocks it would otherwise change how the next
    // one starts.
    void SetUp() override { D::setScaleLocked(true); }
    void TearDown() override {
        D::setScaleLocked(true);
        // A hook may refer to locals of the test that set it, and those are gone by now.
        setDialogHook(nullptr);
    }
    // Collects the reports that dialogs send. Dialogs are handed its address, so it has to outlive
    // them; as a fixture member it lasts for the whole test body.
    ReportingParent receiver{vlRect(0, 0, 50, 50)};
};

// In the layout without Z rows, translate and scale have X and Y fields, and rotation has only its
// third field, placed in the first row. Fields that are left out come back as null and read
// "none".
TEST_F(TransformDialogTest, VectorViewLayoutHasCheckBoxesAndNoApply) {
    // The dialog is 300 by 167 and lies at -10000, -10000, yet its controls are expected at small
    // offsets: their bounds count from the dialog's own corner. The bottom buttons end at 141 + 16
    // = 157, ten above the lower edge.
    D d(vlRect(-10000, -10000, -9700, -9833), "Transform", false, true, nullptr, 0, false);
    struct Case {
        const char* what;
        const vlWindow* control;
        const char* place;
    };
    const Case cases[] = {
        {"translate box", d.checkBox(D::kTranslateBoxId), "10,22,67,16"},
        {"rotate box", d.checkBox(D::kRotateBoxId), "107,22,67,16"},
        {"scale box", d.checkBox(D::kScaleBoxId), "204,22,67,16"},
        {"translate x", d.field(D::kTranslateXId), "27,48,50,17"},
        {"translate y", d.field(D::kTranslateXId + 1), "27,74,50,17"},
        {"translate z", d.field(D::kTranslateXId + 2), "none"},
        {"rotation", d.field(D::kRotateXId + 2), "124,48,50,17"},
        {"rotate x", d.field(D::kRotateXId), "none"},
        {"scale x", d.field(D::kScaleXId), "221,48,50,17"},
        {"scale y", d.field(D::kScaleXId + 1), "221,74,50,17"},
        {"translate reset", d.button(D::kTranslateResetId), "27,100,64,16"},
        {"rotate reset", d.button(D::kRotateResetId), "124,74,64,16"},
        {"scale reset", d.button(D::kScaleResetId), "221,100,64,16"},
        {"lock", d.lockButton(), "272,22,11,15"},
        {"cancel", d.button(D::kCancelId), "160,141,60,16"},
        {"ok", d.button(D::kOkId), "230,141,60,16"},
        {"apply", d.button(D::kApplyId), "none"},
        {"auto apply", d.checkBox(D::kAutoApplyId), "none"},
        {"heading", d.heading(0), "none"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(xywh(c.control), c.place) << c.what;
    EXPECT_EQ(d.checkBox(D::kTranslateBoxId)->text(), "Translate");
    EXPECT_FALSE(d.autoApply());
    // Without an "Auto Apply" box there is nothing to set.
    d.setAutoApply(true);
    EXPECT_FALSE(d.autoApply());
    EXPECT_STREQ(d.name(), "Transform");
}

// Without check boxes the parts get headings instead. The dialog is 190 high here, 23 more than in
// the check box layout above, and Cancel and OK move down by the same 23, from 141 to 164.
TEST_F(TransformDialogTest, ShaderLayoutHasPercentHeadingsApplyAndAutoApply) {
    D d(vlRect(-10000, -10000, -9700, -9810), "Transform", false, false, &receiver, 1, true);
    struct Case {
        const char* what;
        const vlWindow* control;
        const char* place;
    };
    const Case cases[] = {
        {"translate heading", d.heading(0), "27,22,67,16"},
        {"rotate heading", d.heading(1), "124,22,67,16"},
        {"scale heading", d.heading(2), "221,22,50,16"},
        {"translate box", d.checkBox(D::kTranslateBoxId), "none"},
        {"auto apply", d.checkBox(D::kAutoApplyId), "10,162,70,16"},
        {"apply", d.button(D::kApplyId), "90,164,60,16"},
        {"cancel", d.button(D::kCancelId), "160,164,60,16"},
        {"ok", d.button(D::kOkId), "230,164,60,16"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(xywh(c.control), c.place) << c.what;
    // The last constructor argument puts the translation in percent, which adds the sign to its
    // heading. Scale fields show percent with or without it.
    EXPECT_STREQ(d.heading(0)->name(), "Translate %");
    EXPECT_STREQ(d.heading(1)->name(), "Rotate");
    EXPECT_STREQ(d.heading(2)->name(), "Scale %");
    EXPECT_TRUE(d.autoApply());
    d.setAutoApply(false);
    EXPECT_FALSE(d.autoApply());
}

TEST_F(TransformDialogTest, ShownValuesReadBackAsGiven) {
    // The two shown texts are what the fields must display, and the three vectors are what applyTo
    // must return. These differ from the given values where a component has no field: a Z
    // translation of 9 comes back as 0 and a Z scale of 7 as 1.
    struct Case {
        const char* what;
        bool percent;
        bool invert;
        NodeTransform given;
        const char* shownTranslateX;
        const char* shownScaleX;
        Vector3 translate, rotate, scale;
    };
    // With percent on, the X translation is shown as minus a hundred times its value: 0.25 appears
    // as -25 and is read back as 0.25. Inversion acts only on the way out: a scale of 0.5 is still
    // shown as 50, but is returned as 1 / 0.5 = 2, and 0.25 as 4.
    const Case cases[] = {
        {"percent translation",
         true,
         false,
         placed({0.25, -0.5, 9}, {0, 0, 0}, {1, 1, 1}),
         "-25",
         "100",
         {0.25, -0.5, 0},
         {0, 0, 0},
         {1, 1, 1}},
        {"plain units",
         false,
         false,
         placed({12.5, 3, 0}, {0, 0, 30}, {0.5, 2, 1}),
         "12.5",
         "50",
         {12.5, 3, 0},
         {0, 0, 30},
         {0.5, 2, 1}},
        {"inverted scale",
         false,
         true,
         placed({0, 0, 0}, {0, 0, 0}, {0.5, 0.25, 7}),
         "0",
         "50",
         {0, 0, 0},
         {0, 0, 0},
         {2, 4, 1}},
        // A factor of 0 has no reciprocal and stays 0.
        {"zero scale",
         false,
         true,
         placed({0, 0, 0}, {0, 0, 0}, {0, 1, 1}),
         "0",
         "0",
         {0, 0, 0},
         {0, 0, 0},
         {0, 1, 1}},
        // The 2D layout's one field is the Z angle; X and Y angles are not shown and read 0.
        {"z angle only",
         false,
         false,
         placed({0, 0, 0}, {10, 20, 45}, {1, 1, 1}),
         "0",
         "100",
         {0, 0, 0},
         {0, 0, 45},
         {1, 1, 1}},
    };
    for (const Case& c : cases) {
        D d(vlRect(-10000, -10000, -9700, -9810), "Transform", false, false, &receiver, 1,
            c.percent);
        d.setValues(c.given, true, true, true);
        EXPECT_EQ(d.field(D::kTranslateXId)->getText(), c.shownTranslateX) << c.what;
        EXPECT_EQ(d.field(D::kScaleXId)->getText(), c.shownScaleX) << c.what;
        NodeTransform out;
        // They start false, so a true afterwards must have been written by applyTo.
        bool on[3] = {false, false, false};
        d.applyTo(out, on[0], on[1], on[2], c.invert);
        EXPECT_TRUE(on[0] && on[1] && on[2]) << c.what;
        EXPECT_STREQ(out.transformOrder(), "trs");
        EXPECT_STREQ(out.rotateOrder(), "xyz");
        const Vector3 t = out.translate(), r = out.rotate(), s = out.scale();
        const double got[9] = {t.x, t.y, t.z, r.x, r.y, r.z, s.x, s.y, s.z};
        const double want[9] = {c.translate.x, c.translate.y, c.translate.z, c.rotate.x, c.rotate.y,
                                c.rotate.z,    c.scale.x,     c.scale.y,     c.scale.z};
        // Percentages and reciprocals pass through floating point and text, so the components are
        // compared with a small tolerance.
        for (int i = 0; i < 9; ++i)
            EXPECT_NEAR(got[i], want[i], 1e-9) << c.what << " component " << i;
    }
}

// With Z rows each axis has its own rotation field, X above Y above Z; each shows its own angle
// and each typed angle comes back on its own axis.
TEST_F(TransformDialogTest, ThreeAxisLayoutKeepsEachAngleOnItsAxis) {
    D d(vlRect(-10000, -10000, -9700, -9810), "Transform", true, false, nullptr, 0, false);
    struct Axis {
        int32_t id;
        const char* place;
        const char* shown;
        const char* typed;
        int component;
    };
    // All angles differ, the shown ones as well as the typed ones, so two axes that were swapped
    // could not pass.
    const Axis axes[] = {
        {D::kRotateXId, "124,48,50,17", "10", "-15", 0},
        {D::kRotateXId + 1, "124,74,50,17", "20", "25", 1},
        {D::kRotateXId + 2, "124,100,50,17", "30", "35", 2},
    };
    // This layout keeps all three angles, unlike the one without Z rows, where X and Y read back
    // as 0.
    d.setValues(placed({0, 0, 0}, {10, 20, 30}, {1, 1, 1}), true, true, true);
    for (const Axis& a : axes) {
        EXPECT_EQ(xywh(d.field(a.id)), a.place) << a.component;
        EXPECT_EQ(d.field(a.id)->getText(), a.shown) << a.component;
        type(d.field(a.id), a.typed);
    }
    NodeTransform out;
    bool on[3] = {false, false, false};
    d.applyTo(out, on[0], on[1], on[2], false);
    const Vector3 r = out.rotate();
    const double got[3] = {r.x, r.y, r.z};
    for (const Axis& a : axes)
        EXPECT_DOUBLE_EQ(got[a.component], std::stod(a.typed)) << a.component;
}

TEST_F(TransformDialogTest, CheckBoxesFollowTheOfferAndReportTheUsersChoice) {
    D d(vlRect(-10000, -10000, -9700, -9833), "Transform", false, true, nullptr, 0, false);
    // Translation is offered as off, so the first part that is on is rotation, and its single
    // field is where the focus is expected.
    d.setValues(placed({1, 2, 0}, {0, 0, 5}, {1, 1, 1}), false, true, true);
    EXPECT_FALSE(d.checkBox(D::kTranslateBoxId)->isChecked());
    EXPECT_TRUE(d.checkBox(D::kRotateBoxId)->isChecked());
    EXPECT_TRUE(d.checkBox(D::kScaleBoxId)->isChecked());
    // The focus ends in the first part that is on.
    EXPECT_TRUE(d.field(D::kRotateXId + 2)->hasFocus());
    // Unchecked after setValues had turned it on: the answer has to follow the box, not the offer.
    d.checkBox(D::kScaleBoxId)->uncheck();
    NodeTransform out;
    // They start true, the reverse of the answer wanted for translation and scale, so a false must
    // come from applyTo.
    bool on[3] = {true, true, true};
    d.applyTo(out, on[0], on[1], on[2], false);
    EXPECT_FALSE(on[0]);
    EXPECT_TRUE(on[1]);
    EXPECT_FALSE(on[2]);
}

TEST_F(TransformDialogTest, LockedScaleKeepsTheProportions) {
    D d(vlRect(-10000, -10000, -9700, -9833), "Transform", false, true, nullptr, 0, false);
    // X shows 100 and Y 50, two to one. Typing 200 into X doubles it, so Y goes from 50 to 100.
    // Typing 25 into Y then quarters it, so X goes from 200 to 50.
    d.setValues(placed({0, 0, 0}, {0, 0, 0}, {1, 0.5, 1}), true, true, true);
    // The edits below mean something only with the lock down, so the test stops here if it is not.
    ASSERT_TRUE(d.lockButton()->isDown());
    type(d.field(D::kScaleXId), "200");
    EXPECT_EQ(d.field(D::kScaleXId + 1)->getText(), "100");
    type(d.field(D::kScaleXId + 1), "25");
    EXPECT_EQ(d.field(D::kScaleXId)->getText(), "50");
    // Reset shows 100 on both, and a locked edit then scales from what is shown.
    d.sendCommand(D::kScaleResetId, 0, kEventOther);
    type(d.field(D::kScaleXId), "300");
    EXPECT_EQ(d.field(D::kScaleXId + 1)->getText(), "300");

    // Unlocked, only the typed field changes.
    d.sendCommand(D::kLockId, 0, kEventOther);
    EXPECT_FALSE(d.lockButton()->isDown());
    EXPECT_FALSE(D::scaleLocked());
    type(d.field(D::kScaleXId), "120");
    EXPECT_EQ(d.field(D::kScaleXId + 1)->getText(), "300");

    // The lock state is the next opening's.
    D next(vlRect(-10000, -10000, -9700, -9833), "Transform", false, true, nullptr, 0, false);
    // The new dialog receives no values or lock setting from this test; it can only have taken the
    // state from the class.
    EXPECT_FALSE(next.lockButton()->isDown());
}

TEST_F(TransformDialogTest, ResetButtonsShowTheNeutralValues) {
    D d(vlRect(-10000, -10000, -9700, -9833), "Transform", false, true, nullptr, 0, false);
    // None of the values given to the visible fields is neutral, so each reset has something to
    // change: translation and angle go to 0, scale to 100.
    d.setValues(placed({4, 5, 0}, {0, 0, 33}, {2, 3, 1}), true, true, true);
    d.sendCommand(D::kTranslateResetId, 0, kEventOther);
    d.sendCommand(D::kRotateResetId, 0, kEventOther);
    d.sendCommand(D::kScaleResetId, 0, kEventOther);
    const char* const want[] = {"0", "0", "0", "100", "100"};
    const int32_t ids[] = {D::kTranslateXId, D::kTranslateXId + 1, D::kRotateXId + 2, D::kScaleXId,
                           D::kScaleXId + 1};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(d.field(ids[i])->getText(), want[i]) << ids[i];
}

// Each case must lead to one exact list of reports, in which the 2 matches the number passed to
// the constructor along with the receiver. Apply reports even with auto apply off, while OK,
// Cancel and the heading box report nothing even with it on.
TEST_F(TransformDialogTest, ApplyAndAutoApplyTellTheReceiver) {
    struct Case {
        const char* what;
        bool autoApply;
        int32_t command;
        const char* typedInto;  // a field id's text, or none
        std::vector<std::string> reports;
    };
    const std::vector<std::string> thrice = {"2=0", "2=0", "2=0"};
    const Case cases[] = {
        // A committed edit reports three times, and each report is passed on.
        {"edit with auto apply", true, 0, "6", thrice},
        {"scale edit with auto apply", true, 0, "17", thrice},
        {"edit without auto apply", false, 0, "6", {}},
        {"apply", false, D::kApplyId, nullptr, {"2=0"}},
        {"reset with auto apply", true, D::kRotateResetId, nullptr, {"2=0"}},
        {"lock with auto apply", true, D::kLockId, nullptr, {"2=0"}},
        {"ok", true, D::kOkId, nullptr, {}},
        {"cancel", true, D::kCancelId, nullptr, {}},
        {"a part's heading box", true, D::kTranslateBoxId, nullptr, {}},
    };
    for (const Case& c : cases) {
        D d(vlRect(-10000, -10000, -9700, -9810), "Transform", false, false, &receiver, 2, true);
        d.setValues(NodeTransform(), true, true, true);
        d.setAutoApply(c.autoApply);
        // Drops whatever the preparation above may have reported, so that only the step under test
        // is counted.
        receiver.reports.clear();
        // A field id given as text selects a typed edit; null selects the command instead.
        if (c.typedInto != nullptr)
            type(d.field(std::stoi(c.typedInto)), "40");
        else
            d.sendCommand(c.command, 0, kEventOther);
        EXPECT_EQ(receiver.reports, c.reports) << c.what;
    }
}

TEST_F(TransformDialogTest, ReturnIsOkEscapeAndTheCloseButtonCancel) {
    struct Case {
        const char* what;
        int key;  // 0: the window manager's close button
        bool accepted;
    };
    const Case cases[] = {
        {"return", 13, true}, {"enter", 3, true}, {"escape", 27, false}, {"close", 0, false}};
    for (const Case& c : cases) {
        D d(vlRect(-10000, -10000, -9700, -9833), "Transform", false, true, nullptr, 0, false);
        // Set only inside the hook and only for this very dialog, so a run that never reached the
        // hook fails the test.
        bool ran = false;
        // The hook receives the dialog being run and ends it from there. What runModal returns
        // then tells whether the key or the close request counted as OK.
        setDialogHook([&](vlWindow& shown) {
            ran = &shown == &d;
            if (c.key == 0) {
                shown.onCloseRequest();
                return;
            }
            vlEvent e(&shown, 0, 0, 0);
            e.key = static_cast<uint32_t>(c.key);
            EXPECT_TRUE(shown.onKeyDown(e)) << c.what;
        });
        EXPECT_EQ(d.runModal(), c.accepted) << c.what;
        EXPECT_TRUE(ran) << c.what;
        EXPECT_TRUE(d.done()) << c.what;
    }
}

}  // namespace lumi_transform_dialog_test
