/*
 * Checks that centreObjects shifts a list of objects until the centre of their combined bounds
 * lies on the world origin, and that centreObjectSet instead moves a set's pivot to its contents
 * while these stay in place. The fixture starts the program before a test body runs, and the tests
 * place cubes of edge 2 in its scene. A first test pins down the cube bounds on which the expected
 * numbers of the later ones rest. Results are compared mostly as world positions, so that parent
 * transforms count.
 */
#include "render/objectfile/object_centring.h"

#include <gtest/gtest.h>

#include <vector>

#include "objects/object_classes.h"
#include "objects/object_p.h"
#include "scene/member_class_registry.h"
#include "scene/scene_x.h"
#include "tests/support/started_program.h"

namespace object_centring_test {

Vector3 worldPosition(DAGNode* node) {
    return node->worldMatrix().translation();
}

void expectNear(const Vector3& a, const Vector3& b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-9) << what;
    EXPECT_NEAR(a.y, b.y, 1e-9) << what;
    EXPECT_NEAR(a.z, b.z, 1e-9) << what;
}

class ObjectCentringTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // SetUp runs before each test, but a function-local static is initialised once, so the
        // program is started a single time per process.
        static const bool started = [] {
            started_program::start();
            return true;
        }();
        (void)started;
    }

    // A cube of edge 2 around its pivot.
    ObjectP* cube(const char* name, const Vector3& at, DAGNode* parent = nullptr) {
        ObjectP* object = ObjectP::createCube(&scene_, name, 2.0, 2.0, 2.0);
        if (parent != nullptr) object->reparent(parent->nameHandle());
        // Set after reparenting, so the position is in the parent's space: (10, 0, 0) under a
        // parent turned by 90 degrees about z lies at (0, 10, 0) in the world.
        object->localTransform().setTranslate(at.x, at.y, at.z);
        return object;
    }

    static DynArray<Object*> listOf(std::initializer_list<Object*> objects) {
        DynArray<Object*> list(0, 10);
        for (Object* object : objects)
            list.append(object);
        return list;
    }

    // GoogleTest builds a new fixture for each test, so names such as "A" can recur between tests
    // without meeting in one scene.
    SceneX scene_;
};

TEST_F(ObjectCentringTest, CubeBoundsAreAroundThePivot) {
    ObjectP* a = cube("A", {3, 0, 0});
    Box3 box;
    a->snapBounds(box, kQualityPreview);
    EXPECT_NEAR(box.xMin, 2.0, 1e-9);
    EXPECT_NEAR(box.xMax, 4.0, 1e-9);
}

TEST_F(ObjectCentringTest, CentreOfTheCombinedBoundsMovesToTheOrigin) {
    struct Case {
        bool keepDepth;
        Vector3 a;
        // With keepDepth, x and y still move by -15 and -3 but z keeps its 0 and 4 instead of
        // becoming -2 and 2.
        Vector3 b;
    };
    // Cubes at (10, 0, 0) and (20, 6, 4): bounds 9..21, -1..7, -1..5, centre (15, 3, 2).
    const Case cases[] = {
        {false, {-5, -3, -2}, {5, 3, 2}},
        {true, {-5, -3, 0}, {5, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keepDepth);
        ObjectP* a = cube(c.keepDepth ? "A1" : "A0", {10, 0, 0});
        ObjectP* b = cube(c.keepDepth ? "B1" : "B0", {20, 6, 4});
        centreObjects(listOf({a, b}), c.keepDepth);
        expectNear(worldPosition(a), c.a, "a");
        expectNear(worldPosition(b), c.b, "b");
        delete a;
        delete b;
    }
}

TEST_F(ObjectCentringTest, CentredObjectsStayWhereTheyAre) {
    ObjectP* a = cube("A", {-3, 0, 1});
    ObjectP* b = cube("B", {3, 0, -1});
    // Turned both ways, the two boxes are mirror images about the origin.
    a->localTransform().setRotate(0, 30, 0);
    // Each turned cube reaches cos 30 + sin 30 = 1.366 from its pivot in x and z, so the union
    // spans -4.366..4.366 and -2.366..2.366, centred on 0.
    b->localTransform().setRotate(0, -30, 0);
    const Matrix4 before = a->worldMatrix();
    centreObjects(listOf({a, b}), false);
    EXPECT_TRUE(Matrix4::distance3x3(a->worldMatrix(), before) < 1e-12);
    expectNear(worldPosition(a), {-3, 0, 1}, "a");
    expectNear(worldPosition(b), {3, 0, -1}, "b");
}

TEST_F(ObjectCentringTest, DescendantsCountAndFollowTheirParents) {
    ObjectP* parent = cube("P", {0, 0, 0});
    parent->localTransform().setRotate(0, 0, 90);
    // The child's world position: (10, 0, 0) turned by 90 degrees about z.
    ObjectP* child = cube("C", {10, 0, 0}, parent);
    const Vector3 childBefore = worldPosition(child);
    Box3 pb, cb;
    parent->snapBounds(pb, kQualityPreview);
    child->snapBounds(cb, kQualityPreview);
    pb.unite(cb);
    // In world space y runs from -1 to 11, so m is (0, 5, 0). The child should end at (0, 5, 0);
    // shifting it again on its own would put it at (0, 0, 0).
    const Vector3 m = pb.center();

    // Listing the child as well moves it once, with its parent.
    centreObjects(listOf({parent, child}), false);
    expectNear(worldPosition(parent), {-m.x, -m.y, -m.z}, "parent");
    expectNear(worldPosition(child),
               {childBefore.x - m.x, childBefore.y - m.y, childBefore.z - m.z}, "child");
    EXPECT_EQ(child->parent(), parent);
}

TEST_F(ObjectCentringTest, ListedChildIsPlacedInItsParentsSpace) {
    ObjectP* parent = cube("P", {100, 0, 0});
    parent->localTransform().setRotate(0, 0, 90);
    parent->localTransform().setScale(2, 2, 2);
    // The child starts at (100, 10, 0) in the world. Reaching the origin takes a local translation
    // of (0, 50, 0): doubled and turned it gives (-100, 0, 0), which cancels the parent's offset.
    ObjectP* child = cube("C", {5, 0, 0}, parent);
    const Vector3 before = worldPosition(child);
    centreObjects(listOf({child}), false);
    expectNear(worldPosition(child), {0, 0, 0}, "child centred");
    expectNear(worldPosition(parent), {100, 0, 0}, "parent stays");
    // Guards against a child that was at the origin from the start, which would let the check
    // above pass without any move.
    EXPECT_NE(before.x, 0.0);
}

TEST_F(ObjectCentringTest, OnlyTheDefaultSetIsRecentred) {
    EXPECT_EQ(centreObjectSet(&scene_, 0), -1);  // no such member yet
    ObjectP* set = ObjectP::createNullObject(&scene_, "Default Set", 0);
    cube("A", {10, 0, 0}, set);
    cube("B", {20, 0, 0}, set);
    ObjectP* other = ObjectP::createNullObject(&scene_, "Set 1", 0);
    cube("C", {-30, 0, 0}, other);
    // 1 is refused although a "Set 1" with contents exists.
    for (int n : {-1, 1, 2}) {
        EXPECT_EQ(centreObjectSet(&scene_, n), -1) << n;
    }
    expectNear(other->localTransform().origin(), {0, 0, 0}, "set 1 untouched");
    EXPECT_EQ(centreObjectSet(&scene_, 0), 0);
    // The contents span 9..21 in x, so the pivot goes to 15, and A must get the local x -5 to
    // remain at 10.
    expectNear(set->localTransform().origin(), {15, 0, 0}, "default set pivot");
    expectNear(worldPosition(scene_.findObject("A")), {10, 0, 0}, "contents stay");
    EXPECT_EQ(centreObjectSet(nullptr, 0), -1);
}

}  // namespace object_centring_test
