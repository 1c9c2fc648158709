/*
 * Exercises scene nodes through their parent links: how a node is placed under the Root,
 * re-parented, deleted or adopted, and how flags and world matrices follow from the chain of
 * parents. Tests build a small scene, arrange nodes by name, then compare a node's own walk up its
 * parents with what a whole-tree pass stored, or with a copy taken before a change. Order matters
 * in the setups: re-parenting keeps the world placement by rewriting local components, so a
 * transform set before it means something else than one set after it.
 */
#include "scene/dag_node.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "scene/group.h"
#include "scene/root.h"
#include "scene/scene_x.h"
#include "tests/scene/scene_test_members.h"

namespace dag_node_test {

using namespace scene_test_members;

// Reports each differing element without stopping, using an absolute tolerance. Callers pass 1e-6
// where re-parenting or deletion has rebuilt the local components through another parent's matrix,
// which costs some precision.
void expectSameMatrix(const Matrix4& a, const Matrix4& b, double tolerance = 1e-9) {
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(a.m[i], b.m[i], tolerance) << "element " << i;
}

// Runs one keyword line on a node.
int runLine(DAGNode* node, const std::string& line) {
    TextReader reader(line, node);
    return reader.io.processNext();
}

TEST(DAGNode, NewNodesHangUnderTheRootOrStayAloneWithoutOne) {
    SceneX scene;
    auto* group = new Group(&scene, "g");
    EXPECT_EQ(group->parent(), scene.root());
    EXPECT_EQ(scene.root()->childCount(false), 1);
    EXPECT_EQ(group->flagWord(), DAGNodeFlags::initial);
    EXPECT_STREQ(group->localTransform().rotateOrder(), "xyz");

    // Outside a scene there is no Root: no parent, and the world matrix is the local one.
    Group alone(nullptr, "alone");
    alone.localTransform().setTranslate(1, 2, 3);
    alone.localTransform().setRotate(10, 20, 30);
    EXPECT_EQ(alone.parent(), nullptr);
    expectSameMatrix(alone.worldMatrix(), alone.localTransform().matrix());
}

TEST(DAGNode, ReparentingKeepsTheWorldPlacement) {
    SceneX scene;
    auto* turned = new Group(&scene, "turned");
    turned->localTransform().setRotate(0, 0, 90);
    // A quarter turn plus an offset makes the new parent's space differ from the Root's in both
    // rotation and position. To stay at (1, 2, 3) the node needs the offset (-4, 2, 3) from this
    // parent, with the turn then undone, so its local components must change.
    turned->localTransform().setTranslate(5, 0, 0);
    auto* node = new Group(&scene, "node");
    node->localTransform().setTranslate(1, 2, 3);
    node->localTransform().setRotate(15, 0, 0);
    const Matrix4 before = node->worldMatrix();
    node->setParentByName("turned");
    EXPECT_EQ(node->parent(), turned);
    expectSameMatrix(node->worldMatrix(), before, 1e-6);

    // A new parent placed exactly like the old one leaves the written components untouched.
    auto* twin = new Group(&scene, "twin");
    twin->localTransform().setRotate(0, 0, 90);
    twin->localTransform().setTranslate(5, 0, 0);
    node->localTransform().setTranslate(0.1, 0.2, 0.3);
    node->localTransform().setRotate(1, 2, 3);
    node->setParentByName("twin");
    EXPECT_EQ(node->parent(), twin);
    // Compared with exact equality: a local transform rebuilt from the world matrix might come
    // back as 0.1 plus a rounding error, or as other angles for the same rotation.
    EXPECT_EQ(node->localTransform().translate().x, 0.1);
    EXPECT_EQ(node->localTransform().rotate().z, 3.0);
    EXPECT_FALSE(node->localTransform().componentsStale());
}

TEST(DAGNode, ReparentingRefusesMissingNodesItselfAndDescendants) {
    SceneX scene;
    auto* top = new Group(&scene, "top");
    auto* middle = new Group(&scene, "middle");
    auto* leaf = new Group(&scene, "leaf");
    middle->setParentByName("top");
    leaf->setParentByName("middle");
    new TestMember(&scene, kMemberMaterial, "material");
    // One name for each refusal: no such member, the node itself, its child, its grandchild, and a
    // member that exists but is not a node.
    for (const char* name : {"nobody", "top", "middle", "leaf", "material"}) {
        top->setParentByName(name);
        EXPECT_EQ(top->parent(), scene.root()) << name;
    }
    EXPECT_TRUE(top->isSelfOrAncestorOf(leaf));
    EXPECT_FALSE(leaf->isSelfOrAncestorOf(top));
}

TEST(DAGNode, InheritedFlagsFollowTheAllAndAnyRules) {
    SceneX scene;
    auto* grand = new Group(&scene, "grand");
    auto* hidden = new Group(&scene, "hidden");
    auto* node = new Group(&scene, "node");
    hidden->setParentByName("grand");
    node->setParentByName("hidden");
    // The chain is root, grand, hidden, node. Being visible needs the flag on the whole way up, so
    // one cleared flag in the middle hides node; solo needs it once, so grand's flag reaches node
    // two levels down.
    hidden->setVisible(false);
    grand->setSolo(true);
    // Flags on the Root never count.
    scene.root()->setLocked(true);
    scene.root()->setEditorVisible(false);
    struct Case {
        const char* what;
        bool value;
        bool expected;
    };
    // The answers are computed here, while the array is filled, so flags set further down do not
    // affect them. The argument true asks along the parents, false asks for the node's own flag
    // alone.
    const Case cases[] = {
        {"vis inherited", node->isVisible(true), false},
        {"vis own", node->isVisible(false), true},
        {"solo inherited", node->isSolo(true), true},
        {"solo own", node->isSolo(false), false},
        {"locked from root", node->isLocked(true), false},
        {"editor vis despite root", node->isEditorVisible(true), true},
        {"open hierarchy", node->isOpenHierarchy(true), true},
        {"renderable under hidden", node->isRenderable(), false},
        {"renderable grand", grand->isRenderable(), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.value, c.expected) << c.what;
    grand->setFlag(DAGNodeFlags::noRender, true);
    EXPECT_FALSE(grand->isRenderable());
    EXPECT_TRUE(grand->isVisible(true));
}

// The frame's answer, taken once top down, is the per-node walk's answer: hidden ancestors hide,
// the Root's own flag does not, noRender is the node's own, and flags and moves since are seen by
// the next frame.
TEST(DAGNode, RenderableInFrameAgreesWithTheWalkUpTheParents) {
    SceneX scene;
    auto* grand = new Group(&scene, "grand");
    auto* hidden = new Group(&scene, "hidden");
    auto* node = new Group(&scene, "node");
    auto* shown = new Group(&scene, "shown");
    auto* quiet = new Group(&scene, "quiet");
    hidden->setParentByName("grand");
    node->setParentByName("hidden");
    shown->setParentByName("grand");
    quiet->setParentByName("shown");
    hidden->setVisible(false);
    quiet->setFlag(DAGNodeFlags::noRender, true);
    scene.root()->setVisible(false);
    const DAGNode* nodes[] = {grand, hidden, node, shown, quiet};
    // Runs the pass before comparing, because isRenderableInFrame gives the answer stored by the
    // last updateWorldMatrices while isRenderable walks the parents now. Without a new pass a flag
    // change would show in one and not in the other.
    const auto agree = [&](const char* when) {
        DAGNode::updateWorldMatrices(scene);
        for (const DAGNode* n : nodes)
            EXPECT_EQ(n->isRenderableInFrame(), n->isRenderable()) << when << ": " << n->name();
    };
    agree("as built");
    // Agreement alone would also hold if both ways were wrong alike, so one visible and one hidden
    // node are pinned to known answers.
    EXPECT_TRUE(shown->isRenderableInFrame());
    EXPECT_FALSE(node->isRenderableInFrame());
    hidden->setVisible(true);
    grand->setVisible(false);
    agree("after the flags changed");
    EXPECT_FALSE(shown->isRenderableInFrame());
    grand->setVisible(true);
    node->reparent(scene.root()->nameHandle());
    hidden->setVisible(false);
    agree("after a move");
    EXPECT_TRUE(node->isRenderableInFrame());
}

TEST(DAGNode, RecursiveChildCountAddsTheChildrensCounts) {
    SceneX scene;
    auto* top = new Group(&scene, "top");
    for (const char* name : {"a", "b"})
        (new Group(&scene, name))->setParentByName("top");
    for (const char* name : {"a1", "a2", "a3"})
        (new Group(&scene, name))->setParentByName("a");
    EXPECT_EQ(top->childCount(false), 2);
    // A child counts as one plus its own recursive count: a gives 1 + 3 and b gives 1 + 0, so 5.
    // The node asked is not included.
    EXPECT_EQ(top->childCount(true), 5);
}

TEST(DAGNode, DeletingAGroupMovesItsChildrenUpInPlace) {
    SceneX scene;
    auto* outer = new Group(&scene, "outer");
    outer->localTransform().setTranslate(0, 0, 7);
    auto* group = new Group(&scene, "group");
    group->setParentByName("outer");
    // The turn makes the test strict: children that moved up with their local transforms unchanged
    // would lose these 45 degrees.
    group->localTransform().setRotate(0, 45, 0);
    auto* first = new Group(&scene, "first");
    auto* second = new Group(&scene, "second");
    first->setParentByName("group");
    second->setParentByName("group");
    first->localTransform().setRotate(30, 0, 0);
    second->localTransform().setRotate(0, 0, 60);
    second->localTransform().setTranslate(1, 1, 1);
    const Matrix4 firstWorld = first->worldMatrix();
    const Matrix4 secondWorld = second->worldMatrix();
    delete group;
    EXPECT_EQ(first->parent(), outer);
    EXPECT_EQ(second->parent(), outer);
    EXPECT_EQ(outer->childCount(false), 2);
    expectSameMatrix(first->worldMatrix(), firstWorld, 1e-6);
    expectSameMatrix(second->worldMatrix(), secondWorld, 1e-6);
}

TEST(DAGNode, WorldMatrixChainsParentsAndMarksObjectsMoved) {
    SceneX scene;
    auto* parent = new Group(&scene, "parent");
    parent->localTransform().setTranslate(10, 0, 0);
    auto* object = new TestObject(&scene, "object");
    object->localTransform().setTranslate(0, 1, 0);
    object->setParentByName("parent");
    // Parenting kept the object at world (0, 1, 0), which turned its local translation into (-10,
    // 1, 0). Writing it again makes the offset relative to the parent, so the world position
    // becomes (10, 1, 0).
    object->localTransform().setTranslate(0, 1, 0);
    // Cleared after the setup so that the mark found below comes from computing the world matrix.
    object->clearChangeBits(ObjectChange::worldMatrix);
    const Matrix4 world = object->worldMatrix();
    EXPECT_NEAR(world.m[12], 10.0, 1e-12);
    EXPECT_NEAR(world.m[13], 1.0, 1e-12);
    EXPECT_TRUE(object->hasChangeBits(ObjectChange::worldMatrix));

    // The world transform carries the world matrix; the world box its corners.
    NodeTransform out;
    object->worldTransform(out);
    expectSameMatrix(out.matrix(), world);
    Box3 box;
    object->worldBounds(box);
    // Box3 lists minimum and maximum axis by axis. The object's own box runs from -1 to 1, so
    // around (10, 1, 0) it becomes 9 to 11, 0 to 2 and -1 to 1.
    EXPECT_EQ(box, (Box3{9, 11, 0, 2, -1, 1}));
}

// The whole tree's world matrices computed at once, top down, are those each node's own walk up
// its parents gives: for a deep chain, its branches, groups between objects, a moved Root and an
// object left outside the Root's tree; and every object is marked moved.
TEST(DAGNode, TopDownWorldMatricesEqualEachNodesOwn) {
    SceneX scene;
    scene.root()->localTransform().setTranslate(0.5, -2, 3);
    std::vector<DAGNode*> nodes;
    const char* previous = nullptr;
    // For example n14 goes under n4 and n15 then under n14, while n7 stays on the chain because 7
    // is not above 10.
    for (int i = 0; i < 200; ++i) {
        const std::string name = "n" + std::to_string(i);
        DAGNode* node = nullptr;
        if (i % 3 == 1)
            node = new Group(&scene, name.c_str());
        else
            node = new TestObject(&scene, name.c_str());
        // Every seventh node starts a branch off the chain's node ten above it.
        if (previous != nullptr)
            node->setParentByName(i % 7 == 0 && i > 10 ? ("n" + std::to_string(i - 10)).c_str()
                                                       : previous);
        NodeTransform& t = node->localTransform();
        t.setTranslate(0.25 * (i % 5), -0.5 * (i % 3), 1.0);
        t.setRotate(3.0 * (i % 11), -7.0 * (i % 4), 1.5 * i);
        t.setScale(1.0 + 0.001 * (i % 9), 1.0, 0.999);
        nodes.push_back(node);
        // Points at the name kept by the node, because the string built in this iteration is gone
        // by the next.
        previous = nodes.back()->name();
    }
    auto* outside = new TestNode(&scene, kMemberNode, "outside");
    outside->forceParent("outsider");
    auto* stray = new TestObject(&scene, "stray");
    stray->setParentByName("outside");
    stray->localTransform().setTranslate(4, 5, 6);
    nodes.push_back(stray);

    std::vector<Matrix4> own;
    for (DAGNode* node : nodes)
        own.push_back(node->worldMatrix());
    // Zeroing and reading fills the caches with wrong matrices; a node that the pass skips then
    // shows up as a mismatch, not as a leftover right answer.
    for (DAGNode* node : nodes) {
        // Stale caches, and no object marked moved, before the pass.
        node->localTransform().setTranslate(0, 0, 0);
        (void)node->worldMatrix();
        if (auto* object = dynamic_cast<Object*>(node))
            object->clearChangeBits(ObjectChange::worldMatrix);
    }
    for (size_t i = 0; i < nodes.size(); ++i) {
        NodeTransform& t = nodes[i]->localTransform();
        // The index equals the i of the building loop, so the same formulas restore the
        // translations; rotations and scales were left alone. stray comes last, at index 200, with
        // values of its own.
        const int k = static_cast<int>(i);
        if (nodes[i] == stray) {
            t.setTranslate(4, 5, 6);
        } else {
            t.setTranslate(0.25 * (k % 5), -0.5 * (k % 3), 1.0);
        }
    }
    DAGNode::updateWorldMatrices(scene);
    for (size_t i = 0; i < nodes.size(); ++i) {
        SCOPED_TRACE(nodes[i]->name());
        // Exact equality, so the pass has to multiply in the same order as the walk; another
        // grouping of the same factors can differ in the last bits. The cached matrix is read
        // because asking for worldMatrix could compute a missing one and hide the gap.
        for (int e = 0; e < 16; ++e)
            EXPECT_EQ(nodes[i]->cachedWorldMatrix().m[e], own[i].m[e]) << "element " << e;
        if (auto* object = dynamic_cast<Object*>(nodes[i])) {
            EXPECT_TRUE(object->hasChangeBits(ObjectChange::worldMatrix));
        }
    }
}

TEST(DAGNode, DamagedParentLoopsEndEveryWalk) {
    SceneX scene;
    auto* a = new TestNode(&scene, kMemberNode, "a");
    auto* b = new TestNode(&scene, kMemberNode, "b");
    // setParentByName would refuse this ring. It is closed in both directions, so walks up the
    // parents and walks down the children would run forever without a stop of their own.
    a->forceParent("b");
    b->forceParent("a");
    a->addChildByName("b");
    b->addChildByName("a");
    a->localTransform().setTranslate(1, 0, 0);
    (void)a->worldMatrix();
    EXPECT_FALSE(a->isSolo(true));
    EXPECT_TRUE(a->isVisible(true));
    // A lower bound is enough, as the count depends on where the walk breaks the ring.
    EXPECT_GE(a->childCount(true), 1);
    a->centerOriginOnDescendants(false);
    // A node whose parent handle names itself moves under the Root when its matrix is asked for.
    auto* self = new TestNode(&scene, kMemberNode, "self");
    self->forceParent("self");
    (void)self->worldMatrix();
    EXPECT_EQ(self->parent(), scene.root());
}

TEST(DAGNode, SegmentTestOnBoxes) {
    const Box3 box{-1, 1, -1, 1, -1, 1};
    struct Case {
        Vector3 p0, p1;
        bool hits;
    };
    // Touching counts as a hit, and -1.01 misses the face by 0.01. The segment from (2, 2, 2) to
    // (3, 3, 3) lies on a line through the box but starts beyond its corner. Where a segment has
    // no extent along an axis, its position on that axis decides, as there is no extent to divide
    // by.
    const Case cases[] = {
        {{-5, 0, 0}, {5, 0, 0}, true},   // straight through
        {{-5, 0, 0}, {-1, 0, 0}, true},  // ends exactly on a face
        {{-5, 0, 0}, {-1.01, 0, 0}, false},
        {{-5, 2, 0}, {5, 2, 0}, false},  // parallel to x, outside the y slab
        {{-5, 1, 1}, {5, 1, 1}, true},   // along an edge
        {{0, 0, 0}, {0, 0, 0}, true},    // a point inside
        {{2, 2, 2}, {3, 3, 3}, false},
        {{-2, -2, -2}, {2, 2, 2}, true},  // diagonal
    };
    for (const Case& c : cases)
        EXPECT_EQ(segmentHitsBox(box, c.p0, c.p1), c.hits)
            << c.p0.x << "," << c.p0.y << "," << c.p0.z << " -> " << c.p1.x << "," << c.p1.y;

    // The node test works in local space: a node moved by 10 is hit around x = 10.
    SceneX scene;
    auto* object = new TestObject(&scene, "object");
    object->localTransform().setTranslate(10, 0, 0);
    // Less the node's translation this segment runs along x = 0 through the box; the next one, at
    // world x = 0, lands at x = -10 and misses.
    EXPECT_TRUE(object->hitsSegment({10, -5, 0}, {10, 5, 0}));
    EXPECT_FALSE(object->hitsSegment({0, -5, 0}, {0, 5, 0}));
}

TEST(DAGNode, CentringTheOriginKeepsThePlacement) {
    SceneX scene;
    auto* group = new Group(&scene, "group");
    group->localTransform().setTranslate(1, 0, 0);
    auto* object = new TestObject(&scene, "object");
    object->box = Box3{2, 4, 2, 4, 2, 4};
    object->setParentByName("group");
    const Matrix4 before = group->worldMatrix();
    group->centerOriginOnDescendants(true);
    expectSameMatrix(group->worldMatrix(), before, 1e-9);
    // Centre of the object's world box (it kept its place: 2..4 on every axis), flattened, in
    // the group's space.
    const Vector3 origin = group->localTransform().origin();
    // The world centre is (3, 3, 3). Taking off the group's x offset of 1 gives (2, 3, 3), and
    // flattening sets z to 0.
    EXPECT_NEAR(origin.x, 2.0, 1e-9);
    EXPECT_NEAR(origin.y, 3.0, 1e-9);
    EXPECT_NEAR(origin.z, 0.0, 1e-9);
}

TEST(DAGNode, KeywordHandlersKeepTheFieldWhenTheReadFails) {
    SceneX scene;
    auto* group = new Group(&scene, "g");
    group->localTransform().setTranslate(1, 2, 3);
    struct Case {
        const char* line;
        int result;
    };
    const Case cases[] = {
        {"translate 4 5", -1}, {"rotate x y z", -1}, {"scale 1", -1},
        {"origin", -1},        {"vis maybe", -1},    {"locked", -1},
        {"rotateOrder", -1},   {"parent", -1},       {"name", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(runLine(group, c.line), c.result) << c.line;
    // Would be 4 if the handler stored numbers as it read them; the line "translate 4 5" has to be
    // read whole before anything is kept.
    EXPECT_EQ(group->localTransform().translate().x, 1.0);
    EXPECT_EQ(group->localTransform().scale().x, 1.0);
    EXPECT_TRUE(group->isVisible(false));
    EXPECT_FALSE(group->isLocked(false));
    EXPECT_STREQ(group->name(), "g");
    // And the good lines do their work.
    EXPECT_EQ(runLine(group, "translate 4 5 6\nenabled off\nlocked on\nrotateOrder zyx\n"), 0);
    EXPECT_EQ(group->localTransform().translate().z, 6.0);
}

TEST(DAGNode, RootNamesTheSceneAndGroupsCloseTheirBlock) {
    SceneX scene;
    EXPECT_EQ(runLine(scene.root(), "name \"Studio\""), 0);
    EXPECT_STREQ(scene.name(), "Studio");
    EXPECT_STREQ(scene.root()->name(), "root");

    auto* group = new Group(&scene, "g");
    TextReader reader("end Root\nend Group\n", &scene);
    // Puts the group above the scene on the reader's stack. An end line with another class token
    // fails and leaves it there; the matching token pops it and uncovers the scene.
    reader.io.pushObject(group);
    EXPECT_EQ(reader.io.processNext(), -1);
    EXPECT_EQ(reader.io.topObject(), group);
    EXPECT_EQ(reader.io.processNext(), 0);
    EXPECT_EQ(reader.io.topObject(), &scene);

    // A group clone takes flags and transform, and hangs under the Root.
    group->setLocked(true);
    group->localTransform().setTranslate(3, 3, 3);
    Group* clone = Group::cloneNamed(&scene, "clone", *group);
    EXPECT_TRUE(clone->isLocked(false));
    EXPECT_EQ(clone->localTransform().translate().x, 3.0);
    EXPECT_EQ(clone->parent(), scene.root());
}

// Adopting many nodes at once ends exactly as re-parenting them one by one: the same parents,
// child orders and local placements, bit for bit.
TEST(DAGNode, AdoptingInTurnMatchesReparentingOneByOne) {
    struct Placed {
        const char* name;
        const char* parent;
        Vector3 translate;
        Vector3 rotate;
    };
    const Placed layout[] = {
        {"top", "root", {1, 2, 3}, {10, 0, 0}},   {"host", "top", {5, 0, 0}, {0, 0, 90}},
        {"a", "host", {1, 0, 0}, {0, 0, 0}},      {"b", "host", {0, 1, 0}, {0, 15, 0}},
        {"c", "host", {0, 0, 1}, {0, 0, 0}},      {"d", "host", {2, 2, 0}, {3, 0, 0}},
        {"other", "root", {0, 4, 0}, {0, 30, 0}}, {"e", "other", {1, 1, 1}, {5, 5, 5}},
        {"f", "e", {2, 0, 0}, {0, 0, 45}},        {"g", "root", {3, 3, 3}, {0, 0, 0}},
    };
    // The transform is set while the node still hangs under the Root, so the table gives world
    // placements, which the parenting then keeps: host stands at (5, 0, 0) even though top is at
    // (1, 2, 3). A parent has to come before its children in the table.
    auto build = [&layout](SceneX& scene) {
        for (const Placed& p : layout) {
            auto* node = new Group(&scene, p.name);
            node->localTransform().setTranslate(p.translate.x, p.translate.y, p.translate.z);
            node->localTransform().setRotate(p.rotate.x, p.rotate.y, p.rotate.z);
            node->setParentByName(p.parent);
        }
    };
    auto node = [](SceneX& scene, const char* name) {
        return dynamic_cast<DAGNode*>(scene.findMember(name));
    };
    const std::vector<std::vector<const char*>> cases = {
        {"d", "a", "c", "b"},            // the node's own children in another order
        {"a", "e", "f", "b"},            // from another parent, a child after its parent
        {"f", "e"},                      // a child before its parent
        {"top", "a", "a", "g", "host"},  // an ancestor and the node itself left, one twice
    };
    for (const auto& names : cases) {
        SceneX one;
        SceneX all;
        build(one);
        build(all);
        std::vector<DAGNode*> adopted;
        for (const char* name : names) {
            node(one, name)->setParentByName("host");
            adopted.push_back(node(all, name));
        }
        node(all, "host")->adoptInTurn(adopted);
        for (const Placed& p : layout) {
            SCOPED_TRACE(std::string(names[0]) + " case, node " + p.name);
            DAGNode* a = node(one, p.name);
            DAGNode* b = node(all, p.name);
            ASSERT_NE(a->parent(), nullptr);
            ASSERT_NE(b->parent(), nullptr);
            EXPECT_STREQ(a->parent()->name(), b->parent()->name());
            // Equal counts have to be certain before the loop, which uses one index for both child
            // lists.
            ASSERT_EQ(a->childCount(false), b->childCount(false));
            for (int i = 0; i < a->childCount(false); ++i)
                EXPECT_STREQ(a->childHandle(i).name(), b->childHandle(i).name()) << i;
            const Matrix4 la = a->localTransform().matrix();
            const Matrix4 lb = b->localTransform().matrix();
            for (int i = 0; i < 16; ++i)
                EXPECT_EQ(la.m[i], lb.m[i]) << "element " << i;
        }
    }
}

}  // namespace dag_node_test
