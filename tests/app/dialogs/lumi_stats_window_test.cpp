// The object statistics window against a real object manager and scene: what it shows of the
// first selected object, what Apply, OK and Cancel write into every selected object, and the
// undo levels they take.

#include "app/dialogs/lumi_stats_window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "exchange/lumi_object_manager.h"
#include "objects/object_p.h"
#include "objects/object_x.h"
#include "objects/primitive_settings.h"
#include "scene/default_scene.h"
#include "scene/node_transform.h"
#include "scene/scene_utils.h"
#include "scene/scene_x.h"
#include "scene/undo_history.h"
#include "tests/support/started_program.h"
#include "toolkit/controls/vl_button.h"
#include "toolkit/controls/vl_caption.h"
#include "toolkit/controls/vl_checkbox.h"
#include "toolkit/controls/vl_edit_field.h"
#include "toolkit/vl_alert.h"
#include "toolkit/vl_event.h"

namespace lumi_stats_window_test {

using W = LumiStatsWindow;

// A window's bounds as "left,top,width,height", so one string comparison covers all four and a
// failure prints them. A missing control gives "none" and fails the comparison instead of
// crashing.
std::string xywh(const vlWindow* w) {
    if (w == nullptr) return "none";
    vlRect r;
    w->bounds(&r);
    return std::to_string(r.left()) + "," + std::to_string(r.top()) + "," +
           std::to_string(r.width()) + "," + std::to_string(r.height());
}

// The full size is passed for each kind of object; the window narrows itself when the object is
// not extruded.
vlRect wide() {
    return vlRect(0, 0, W::kWidth, W::kHeight);
}

// Puts a scene and an object manager of its own in place of the program's, with two extruded
// objects, both selected. The window shows objects_[0] and writes into both, so most tests give
// the two different values and look at objects_[1].
class StatsWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        started_program::start();
        kept_ = objectManager();
        scene_.reset(buildDefaultScene("Untitled", true));
        // The source looks up scene_ on each call and holds no pointer of its own.
        manager_.setSceneSource([this] { return scene_.get(); });
        setObjectManager(&manager_);
        // A reference to the array's element, because createExtrudedObject hands the new object
        // back through its address.
        for (ObjectX*& object : objects_)
            ASSERT_EQ(manager_.createExtrudedObject(false, nullptr, false, nullptr, true, false,
                                                    false, false, 0, 0, &object),
                      0);
        selectOnly({objects_[0], objects_[1]});
    }
    void TearDown() override {
        // The program's manager is put back here, before manager_ and scene_ are destroyed with
        // the fixture.
        setObjectManager(kept_);
        setDialogHook(nullptr);
        setModalDialogHook(nullptr);
    }
    // Selects in the order given; the first object becomes the current one, whose values the
    // window shows. The list must not be empty, as its first element is read at the end.
    void selectOnly(std::initializer_list<Object*> objects) {
        scene_->clearSelection(false);
        for (Object* object : objects)
            scene_->addToSelection(object, true, false, false);
        // The selection is changed in the scene, so the manager has to be told before it can name
        // the current object.
        manager_.selectionChanged(true);
        ASSERT_EQ(manager_.currentObject(), *objects.begin());
    }
    // Tests compare this with an earlier reading rather than a fixed number, so levels taken
    // during the set-up do not matter.
    int undoPosition() { return scene_->undoHistory()->position(); }
    // Puts text in a field as if edited; the objects change only when the window applies it.
    static void type(W& w, int32_t id, const char* text) { w.field(id)->setText(text); }

    LumiObjectManager* kept_ = nullptr;
    // Declared before manager_ and so destroyed after it, as the manager's source hands out this
    // scene.
    std::unique_ptr<SceneX> scene_;
    LumiObjectManager manager_;
    ObjectX* objects_[2] = {nullptr, nullptr};
};

TEST_F(StatsWindowTest, ExtrudedObjectShowsItsPlacementAndMeshing) {
    // The values differ from axis to axis, so a field filled from the wrong axis or the wrong
    // setting shows.
    objects_[0]->localTransform().setRotate(10, 20, 30);
    objects_[0]->localTransform().setScale(2, 1, 0.5);
    objects_[0]->setDraftTileResolution(0.5, 3);
    objects_[0]->setBestTileResolution(8, 16);
    objects_[0]->setDraftEdgeMeshing(2.5);
    objects_[0]->setHardShadingAngle(30.7, false);
    // The position fields show where the object stands in the world, not its local translation.
    const Vector3 at = worldOrigin(objects_[0]);
    W w(wide(), "Object Stats");
    ASSERT_TRUE(w.isExtruded());
    vlRect client;
    w.clientRect(&client);
    EXPECT_EQ(client.width(), 356);
    struct Case {
        int32_t id;
        std::string text;
    };
    // Formats a number through an edit field, so the expected position is written with the field's
    // own rounding and not with one assumed here.
    auto g = [](double v) {
        vlEditField probe(vlRect(0, 0, 10, 10), nullptr, 0, false, false, false, false, false,
                          false, false, false, true);
        probe.setDouble(v);
        return probe.getText();
    };
    const Case cases[] = {
        {W::kPositionXId, g(at.x)},
        {W::kPositionXId + 1, g(at.y)},
        {W::kPositionXId + 2, g(at.z)},
        {W::kRotationXId, "10"},
        {W::kRotationXId + 2, "30"},
        {W::kScaleXId, "2"},
        {W::kScaleXId + 2, "0.5"},
        // Fractions are not cut to whole numbers.
        {W::kPreviewXId, "0.5"},
        {W::kPreviewXId + 1, "3"},
        {W::kPreviewXId + 2, "2.5"},
        {W::kFinalXId, "8"},
        {W::kFinalXId + 1, "16"},
        {W::kHardShadingId, "30.7"},
    };
    // The three fields of a group have consecutive ids, so kPositionXId + 1 is Y and + 2 is Z.
    for (const Case& c : cases)
        EXPECT_EQ(w.field(c.id)->getText(), c.text) << c.id;
    std::string name;
    manager_.firstSelectedObjectName(name);
    EXPECT_STREQ(w.titleCaption()->name(), name.c_str());
    EXPECT_EQ(xywh(w.meshingBox()), "267,24,66,16");
    EXPECT_EQ(w.meshingBox()->isChecked(), objects_[0]->meshingOn());
    EXPECT_EQ(xywh(w.field(W::kPreviewXId)), "252,54,41,18");
    EXPECT_EQ(xywh(w.field(W::kFinalXId + 2)), "300,102,41,18");
    EXPECT_EQ(xywh(w.field(W::kHardShadingId)), "23,154,40,16");
    EXPECT_EQ(xywh(w.button(W::kApplyId)), "73,185,62,20");
    EXPECT_EQ(xywh(w.button(W::kCancelId)), "143,185,62,20");
    EXPECT_EQ(xywh(w.button(W::kOkId)), "213,185,62,20");
    // Tab visits position, rotation, scale, preview, final, then the hard shading angle.
    ASSERT_EQ(w.tabOrder().size(), 16u);
    EXPECT_EQ(w.tabOrder().front(), w.field(W::kPositionXId));
    // Four groups of three come first, position, rotation, scale and preview, so the first final
    // field is at index 12. With its three and the angle that makes 16.
    EXPECT_EQ(w.tabOrder()[12], w.field(W::kFinalXId));
    EXPECT_EQ(w.tabOrder().back(), w.field(W::kHardShadingId));
    EXPECT_TRUE(w.field(W::kPositionXId)->hasFocus());
}

TEST_F(StatsWindowTest, OtherObjectsOpenTheNarrowWindowAndNameTheirUnsetAngle) {
    Object* sphere = nullptr;
    ASSERT_EQ(manager_.createPrimitiveObject(nullptr, false, kPrimitiveSphere, false, false,
                                             nullptr, nullptr, &sphere),
              0);
    struct Case {
        const char* what;
        Object* object;
        // An angle of -1 stands for unset, which the window shows as a word: "AUTO" for a
        // generated primitive, "FILE" for an extruded object.
        double angle;
        const char* shown;
        bool extruded;
    };
    const Case cases[] = {
        {"generated primitive", sphere, -1, "AUTO", false},
        {"extruded", objects_[0], -1, "FILE", true},
        {"set angle", sphere, 12, "12", false},
    };
    for (const Case& c : cases) {
        // Has to be set before the window is built, since its fields are read right after
        // construction.
        c.object->setHardShadingAngle(c.angle, false);
        selectOnly({c.object});
        W w(wide(), "Object Stats");
        EXPECT_EQ(w.field(W::kHardShadingId)->getText(), c.shown) << c.what;
        EXPECT_EQ(w.isExtruded(), c.extruded) << c.what;
        // The checks below are about the narrow window only.
        if (c.extruded) continue;
        vlRect client;
        w.clientRect(&client);
        EXPECT_EQ(client.width(), W::kNarrowWidth) << c.what;
        EXPECT_EQ(w.meshingBox(), nullptr);
        EXPECT_EQ(w.field(W::kPreviewXId), nullptr);
        // The buttons keep their size and spacing but stand 52 further left than in the wide
        // window, as 73 - 21.
        EXPECT_EQ(xywh(w.button(W::kApplyId)), "21,185,62,20");
        EXPECT_EQ(xywh(w.button(W::kCancelId)), "91,185,62,20");
        EXPECT_EQ(xywh(w.button(W::kOkId)), "161,185,62,20");
        for (const auto& caption : w.captions())
            EXPECT_STRNE(caption->name(), "Preview");
        // Applying without an edit keeps the angle unset.
        w.applyToSelection();
        // The word in the field must go back as -1 and not be read as the number 0; the row with a
        // set angle keeps its 12.
        EXPECT_DOUBLE_EQ(c.object->hardShadingAngle(), c.angle) << c.what;
    }
}

TEST_F(StatsWindowTest, ApplyWritesOnlyWhatWasEditedIntoEverySelectedObject) {
    // The second object differs from the first in rotation, scale, angle and tile resolution. Had
    // Apply copied every field the window shows, the second would take over the first's values and
    // the checks below would fail.
    objects_[0]->localTransform().setRotate(10, 20, 30);
    objects_[1]->localTransform().setRotate(1, 2, 3);
    objects_[1]->localTransform().setScale(2, 2, 2);
    objects_[0]->setHardShadingAngle(40, false);
    objects_[1]->setHardShadingAngle(-1, false);
    objects_[1]->setDraftTileResolution(9, 9);
    const Vector3 secondAt = worldOrigin(objects_[1]);
    const Vector3 firstAt = worldOrigin(objects_[0]);
    W w(wide(), "Object Stats");
    // Read after the window is built, so only what applying does is counted.
    const int before = undoPosition();

    // Nothing typed: nothing moves, no undo level.
    w.applyToSelection();
    EXPECT_EQ(undoPosition(), before);
    EXPECT_DOUBLE_EQ(objects_[1]->hardShadingAngle(), -1);
    // Tells that Apply was carried out, even though there was nothing to change.
    EXPECT_TRUE(w.applied());

    // A new Y angle and X position go to both; their other values stay their own.
    type(w, W::kRotationXId + 1, "45");
    // The typed position is absolute: the second object goes to firstAt.x + 50, not 50 on from its
    // own place. std::to_string keeps six decimals, which is why the positions are compared within
    // 1e-6.
    type(w, W::kPositionXId, std::to_string(firstAt.x + 50).c_str());
    // The returned transform carries the typed angle as well, not only the objects.
    const NodeTransform t = w.applyToSelection();
    EXPECT_NEAR(t.rotate().y, 45, 1e-9);
    EXPECT_NEAR(objects_[1]->localTransform().rotate().x, 1, 1e-9);
    EXPECT_NEAR(objects_[1]->localTransform().rotate().y, 45, 1e-9);
    EXPECT_NEAR(objects_[1]->localTransform().scale().x, 2, 1e-9);
    EXPECT_NEAR(worldOrigin(objects_[1]).x, firstAt.x + 50, 1e-6);
    EXPECT_NEAR(worldOrigin(objects_[1]).y, secondAt.y, 1e-6);
    // The window shows the first object's 40, but the field was not edited, so the second stays
    // unset.
    EXPECT_DOUBLE_EQ(objects_[1]->hardShadingAngle(), -1);
    EXPECT_DOUBLE_EQ(objects_[1]->draftTileResolution().x, 9);

    // A typed angle keeps its fraction and reaches every object.
    type(w, W::kHardShadingId, "30.7");
    type(w, W::kPreviewXId, "0.5");
    w.applyToSelection();
    for (ObjectX* object : objects_) {
        EXPECT_DOUBLE_EQ(object->hardShadingAngle(), 30.7);
        EXPECT_DOUBLE_EQ(object->draftTileResolution().x, 0.5);
    }
    // Only the exact words unset the angle; anything else reads as a number.
    struct Case {
        const char* typed;
        double angle;
    };
    // Each row changes the angle the one before it left, 30.7, -1, 0, -1, so none passes by doing
    // nothing. "auto" has no leading digits and gives 0, "12abc" gives its leading 12, and both
    // words are taken though an extruded object shows only "FILE".
    const Case cases[] = {{"AUTO", -1}, {"auto", 0}, {"FILE", -1}, {"12abc", 12}};
    for (const Case& c : cases) {
        type(w, W::kHardShadingId, c.typed);
        w.applyToSelection();
        EXPECT_DOUBLE_EQ(objects_[1]->hardShadingAngle(), c.angle) << c.typed;
    }
}

TEST_F(StatsWindowTest, CancelAfterApplyPutsEachObjectBackAsItWas) {
    objects_[0]->localTransform().setScale(1, 1, 1);
    objects_[1]->localTransform().setRotate(5, 6, 7);
    objects_[1]->localTransform().setScale(3, 3, 3);
    objects_[0]->setHardShadingAngle(40, false);
    objects_[1]->setHardShadingAngle(25.5, false);
    objects_[0]->setDraftTileResolution(4, 4);
    objects_[1]->setDraftTileResolution(0.5, 7);
    // Copies, taken before the window exists, to compare with once Cancel has put things back.
    const NodeTransform firstBefore = objects_[0]->localTransform();
    const NodeTransform secondBefore = objects_[1]->localTransform();
    W w(wide(), "Object Stats");
    // Changes the scale fields only; the objects get nothing before the Apply command below.
    w.sendCommand(W::kScaleResetId, 0, kEventOther);
    type(w, W::kRotationXId + 2, "90");
    type(w, W::kHardShadingId, "10");
    type(w, W::kPreviewXId, "6");
    w.sendCommand(W::kApplyId, 0, kEventOther);
    // Makes sure that Apply reached the second object; otherwise finding the old values after
    // Cancel would prove nothing.
    ASSERT_NEAR(objects_[1]->localTransform().rotate().z, 90, 1e-9);
    ASSERT_DOUBLE_EQ(objects_[1]->hardShadingAngle(), 10);
    ASSERT_DOUBLE_EQ(objects_[1]->draftTileResolution().x, 6);
    const int afterApply = undoPosition();

    w.sendCommand(W::kCancelId, 0, kEventOther);
    EXPECT_TRUE(w.done());
    EXPECT_FALSE(w.accepted());
    // Putting the values back is a change with an undo level of its own, so the position goes one
    // forward and not back to where it was before Apply.
    EXPECT_EQ(undoPosition(), afterApply + 1);
    EXPECT_TRUE(objects_[0]->localTransform().isEqual(firstBefore, true, 1e-9));
    EXPECT_TRUE(objects_[1]->localTransform().isEqual(secondBefore, true, 1e-9));
    // 40 and 25.5 show that each object gets its own former angle, not the one the window opened
    // with.
    EXPECT_DOUBLE_EQ(objects_[0]->hardShadingAngle(), 40);
    EXPECT_DOUBLE_EQ(objects_[1]->hardShadingAngle(), 25.5);
    EXPECT_DOUBLE_EQ(objects_[0]->draftTileResolution().x, 4);
    EXPECT_DOUBLE_EQ(objects_[1]->draftTileResolution().x, 0.5);
    EXPECT_DOUBLE_EQ(objects_[1]->draftTileResolution().y, 7);
}

TEST_F(StatsWindowTest, CancelWithoutApplyAndResetsChangeNothing) {
    objects_[0]->localTransform().setScale(2, 2, 2);
    const NodeTransform before = objects_[0]->localTransform();
    const int position = undoPosition();
    W w(wide(), "Object Stats");
    // The three reset commands fill the fields, 0 for position and rotation and 1 for scale, and
    // leave the object alone, as the checks below confirm with a tolerance of 0.
    w.sendCommand(W::kPositionResetId, 0, kEventOther);
    w.sendCommand(W::kRotationResetId, 0, kEventOther);
    w.sendCommand(W::kScaleResetId, 0, kEventOther);
    EXPECT_EQ(w.field(W::kPositionXId + 1)->getText(), "0");
    EXPECT_EQ(w.field(W::kScaleXId + 2)->getText(), "1");
    EXPECT_TRUE(objects_[0]->localTransform().isEqual(before, true, 0));
    w.sendCommand(W::kCancelId, 0, kEventOther);
    // Nothing was applied, so Cancel has nothing to put back and takes no undo level.
    EXPECT_EQ(undoPosition(), position);
    EXPECT_TRUE(objects_[0]->localTransform().isEqual(before, true, 0));
}

TEST_F(StatsWindowTest, ReturnIsOkAndOkResetsTheScaleOnTheAxesThatDiffered) {
    // Only X differs from 1 in the object shown, so the reset edits just that field: the second
    // object goes from 4, 5, 6 to 1, 5, 6.
    objects_[0]->localTransform().setScale(2, 1, 1);
    objects_[1]->localTransform().setScale(4, 5, 6);
    W w(wide(), "Object Stats");
    w.sendCommand(W::kScaleResetId, 0, kEventOther);
    // Hands the Return key straight to the window once it is shown, which also ends the modal run.
    setDialogHook([](vlWindow& shown) {
        vlEvent e(&shown, 0, 0, 0);
        e.key = 13;
        shown.onKeyDown(e);
    });
    EXPECT_TRUE(w.runModal());
    const Vector3 s = objects_[1]->localTransform().scale();
    EXPECT_NEAR(s.x, 1, 1e-9);
    EXPECT_NEAR(s.y, 5, 1e-9);
    EXPECT_NEAR(s.z, 6, 1e-9);
    EXPECT_NEAR(objects_[0]->localTransform().scale().x, 1, 1e-9);
}

TEST_F(StatsWindowTest, WithoutASelectionNothingIsBuiltAndTheOpenerSaysSo) {
    scene_->clearSelection(false);
    // Without this call the manager would not know that the scene's selection is now empty.
    manager_.selectionChanged(true);
    {
        // The constructor still returns an object, but with no native window and no fields;
        // runModal then answers false at once instead of waiting for input.
        W w(wide(), "Object Stats");
        EXPECT_FALSE(w.handle());
        EXPECT_EQ(w.field(W::kPositionXId), nullptr);
        EXPECT_FALSE(w.runModal());
    }
    std::string said;
    // Stands in for the user at the alert: the message is read first, then button 1 closes it.
    setModalDialogHook([&said](vlModalDialog& dialog) {
        said = dialog.itemText(11);
        dialog.press(1);
    });
    EXPECT_FALSE(openStatsWindow(nullptr));
    EXPECT_EQ(said, "\rYou must have a selection");

    // With a selection the opener runs the window.
    selectOnly({objects_[0]});
    bool ran = false;
    // Checks which window the opener shows, then cancels it, since the run goes on until a command
    // ends it.
    setDialogHook([&ran](vlWindow& shown) {
        ran = shown.className() == "LumiStatsWindow";
        EXPECT_STREQ(shown.name(), "Object Stats");
        shown.sendCommand(W::kCancelId, 0, kEventOther);
    });
    // True although the window was cancelled: the result tells that the window was run, not that
    // its values were accepted.
    EXPECT_TRUE(openStatsWindow(nullptr));
    EXPECT_TRUE(ran);
}

}  // namespace lumi_stats_window_test
