// Selection edits of the object manager: the top selected objects moved to the centre (a child
// of a selected group moves once, with it; keepDepth keeps z), and showing and hiding the
// selection.

#include <gtest/gtest.h>

#include <memory>

#include "core/vector3.h"
#include "exchange/lumi_object_manager.h"
#include "objects/object_p.h"
#include "scene/node_transform.h"
#include "scene/scene_x.h"
#include "tests/support/started_program.h"

namespace lumi_object_manager_selection_test {

Vector3 worldPosition(DAGNode* node) {
    return node->worldMatrix().translation();
}

class SelectionEditsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        started_program::start();
        scene_ = std::make_unique<SceneX>("edits");
        manager_.setSceneSource([this] { return scene_.get(); });
    }
    // A cube of edge 2 around its pivot.
    ObjectP* cube(const char* name, const Vector3& at, DAGNode* parent = nullptr) {
        ObjectP* object = ObjectP::createCube(scene_.get(), name, 2.0, 2.0, 2.0);
        if (parent != nullptr) object->reparent(parent->nameHandle());
        object->localTransform().setTranslate(at.x, at.y, at.z);
        return object;
    }

    std::unique_ptr<SceneX> scene_;
    LumiObjectManager manager_;
};

TEST_F(SelectionEditsTest, TopSelectedObjectsMoveToTheCentreOnce) {
    struct Case {
        bool keepDepth;
        double groupX, groupZ, otherX, otherZ;
    };
    // Group at (10, 0, 4) with a child 10 further along x, another cube at (30, 0, 4): bounds
    // 9..31 in x, 3..5 in z, centre (20, 0, 4).
    const Case cases[] = {{false, -10, 0, 10, 0}, {true, -10, 4, 10, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keepDepth);
        scene_ = std::make_unique<SceneX>("edits");
        ObjectP* group = cube("Group", {10, 0, 4});
        ObjectP* child = cube("Child", {10, 0, 0}, group);
        ObjectP* other = cube("Other", {30, 0, 4});
        for (ObjectP* object : {group, child, other})
            scene_->addToSelection(object, true, true, false);
        manager_.moveSelectionToCenter(c.keepDepth);
        EXPECT_NEAR(worldPosition(group).x, c.groupX, 1e-9);
        EXPECT_NEAR(worldPosition(group).z, c.groupZ, 1e-9);
        EXPECT_NEAR(worldPosition(other).x, c.otherX, 1e-9);
        EXPECT_NEAR(worldPosition(other).z, c.otherZ, 1e-9);
        // The child moved with its group and not again on its own.
        EXPECT_NEAR(child->localTransform().translate().x, 10.0, 1e-9);
        EXPECT_NEAR(worldPosition(child).x, c.groupX + 10.0, 1e-9);
    }
}

TEST_F(SelectionEditsTest, NothingSelectedMovesNothing) {
    ObjectP* lone = cube("Lone", {5, 5, 5});
    manager_.moveSelectionToCenter(false);
    EXPECT_NEAR(worldPosition(lone).x, 5.0, 1e-9);
}

TEST_F(SelectionEditsTest, VisibilityOfTheSelectionNeedsACurrentObject) {
    ObjectP* shown = cube("Shown", {0, 0, 0});
    ObjectP* other = cube("Other", {5, 0, 0});
    scene_->addToSelection(shown, true, true, false);
    // Nothing was read into the cache yet: no current object, nothing changes.
    manager_.setSelectionVisible(false);
    EXPECT_TRUE(shown->isVisible(false));
    manager_.selectionChanged(true);
    manager_.setSelectionVisible(false);
    EXPECT_FALSE(shown->isVisible(false));
    EXPECT_TRUE(other->isVisible(false));
    manager_.setSelectionVisible(true);
    EXPECT_TRUE(shown->isVisible(false));
}

}  // namespace lumi_object_manager_selection_test
