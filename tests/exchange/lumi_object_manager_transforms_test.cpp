// Meshing and transforms written into the whole selection: values within the tolerances are no
// change and take no undo level; only what changed on the current object reaches the others.

#include <gtest/gtest.h>

#include <memory>

#include "exchange/lumi_object_manager.h"
#include "objects/object_x.h"
#include "objects/primitive_settings.h"
#include "scene/default_scene.h"
#include "scene/node_transform.h"
#include "scene/scene_utils.h"
#include "scene/scene_x.h"
#include "scene/undo_history.h"
#include "tests/support/started_program.h"

namespace lumi_object_manager_transforms_test {

// Fixture with two extruded objects, both selected and the first one current. The tests give the
// second object different values, so a write that should not reach it shows up.
class SelectionSettingsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        started_program::start();
        scene_.reset(buildDefaultScene("Untitled", true));
        manager_.setSceneSource([this] { return scene_.get(); });
        // The loop variable is a reference to the pointer, so the creation call's last argument
        // fills objects_ itself.
        for (ObjectX*& object : objects_) {
            ASSERT_EQ(manager_.createExtrudedObject(false, nullptr, false, nullptr, true, false,
                                                    false, false, 0, 0, &object),
                      0);
        }
        // The selection is rebuilt by hand so that it holds just these two, with objects_[0] added
        // first.
        scene_->clearSelection(false);
        for (ObjectX* object : objects_)
            scene_->addToSelection(object, true, false, false);
        manager_.selectionChanged(true);
        // Both tests compare new values with objects_[0] as the current object; a fatal failure
        // here keeps the test body from running.
        ASSERT_EQ(manager_.currentObject(), objects_[0]);
    }
    int undoPosition() { return scene_->undoHistory()->position(); }

    std::unique_ptr<SceneX> scene_;
    // Declared after scene_, so it is destroyed first, while the scene its source callback returns
    // still exists.
    LumiObjectManager manager_;
    ObjectX* objects_[2] = {nullptr, nullptr};
};

TEST_F(SelectionSettingsTest, MeshingWritesOnlyWhatChangedOnTheCurrentObject) {
    objects_[0]->setDraftTileResolution(4, 4);
    objects_[0]->setDraftEdgeMeshing(2);
    objects_[1]->setDraftTileResolution(9, 9);
    objects_[1]->setDraftEdgeMeshing(7);
    const bool on = objects_[0]->meshingOn();
    // Both objects share the switch value that is passed in later, so the switch never counts as a
    // change.
    objects_[1]->setMeshingOn(on);
    const int before = undoPosition();

    // 4.0000005 is 5e-7 away from the current 4, which is within the tolerance.
    const double almost[2] = {4.0000005, 4};
    manager_.setMeshingForSelection(true, almost, 2, on);
    EXPECT_EQ(undoPosition(), before);
    EXPECT_DOUBLE_EQ(objects_[1]->draftTileResolution().x, 9);

    // The edge value is compared exactly; the tile resolution stays each object's own.
    manager_.setMeshingForSelection(true, almost, 2.5, on);
    EXPECT_EQ(undoPosition(), before + 1);
    for (ObjectX* object : objects_)
        EXPECT_DOUBLE_EQ(object->draftEdgeMeshing(), 2.5);
    EXPECT_DOUBLE_EQ(objects_[1]->draftTileResolution().x, 9);
    // Still exactly 4: the near-equal 4.0000005 is not written along with the edge value.
    EXPECT_DOUBLE_EQ(objects_[0]->draftTileResolution().x, 4);
}

TEST_F(SelectionSettingsTest, TransformWritesOnlyTheComponentsThatDiffer) {
    objects_[0]->localTransform().setRotate(10, 20, 30);
    objects_[1]->localTransform().setRotate(1, 2, 3);
    objects_[1]->localTransform().setScale(2, 2, 2);
    const Vector3 secondAt = worldOrigin(objects_[1]);
    const Vector3 firstAt = worldOrigin(objects_[0]);
    const int before = undoPosition();

    NodeTransform same;
    // Off by 0.0005 in x here and by 0.0009 degrees in the y rotation below; both count as
    // unchanged.
    same.setTranslate(firstAt.x + 0.0005, firstAt.y, firstAt.z);
    same.setRotate(10, 20.0009, 30);
    same.setScale(1, 1, 1);
    manager_.applyTransform(same, nullptr);
    EXPECT_EQ(undoPosition(), before);

    NodeTransform turned = same;
    turned.setRotate(10, 45, 30);
    manager_.applyTransform(turned, nullptr);
    EXPECT_EQ(undoPosition(), before + 1);
    // The second object goes from (1, 2, 3) to (1, 45, 3): y takes the new value itself, not the
    // 25 degree difference.
    const Vector3 second = objects_[1]->localTransform().rotate();
    EXPECT_NEAR(second.x, 1, 1e-9);
    EXPECT_NEAR(second.y, 45, 1e-9);
    EXPECT_NEAR(second.z, 3, 1e-9);
    EXPECT_NEAR(objects_[1]->localTransform().scale().x, 2, 1e-9);
    EXPECT_NEAR(worldOrigin(objects_[1]).x, secondAt.x, 1e-9);
    EXPECT_NEAR(objects_[0]->localTransform().rotate().y, 45, 1e-9);

    // A new x for the pivot moves every object's pivot there, keeping y and z.
    NodeTransform moved = turned;
    // The rotation already matches after the previous call, so x is the one component that
    // differs.
    moved.setTranslate(firstAt.x + 50, firstAt.y, firstAt.z);
    manager_.applyTransform(moved, nullptr);
    EXPECT_NEAR(worldOrigin(objects_[1]).x, firstAt.x + 50, 1e-6);
    EXPECT_NEAR(worldOrigin(objects_[1]).y, secondAt.y, 1e-6);

    manager_.resetSelectedTransforms();
    // The turn, the move and the reset took one level each; the call within the tolerances took
    // none.
    EXPECT_EQ(undoPosition(), before + 3);
    for (ObjectX* object : objects_) {
        EXPECT_NEAR(object->localTransform().rotate().y, 0, 1e-9);
        EXPECT_NEAR(object->localTransform().scale().z, 1, 1e-9);
    }
}

}  // namespace lumi_object_manager_transforms_test
