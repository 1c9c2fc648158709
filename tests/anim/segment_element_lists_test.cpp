/*
 * Checks that a track segment's element list follows the scene's objects while elements are built,
 * added, removed, moved, copied and relinked. Most tests fill a small scene with named objects,
 * pass them to buildObjectElements, and then look at the order of the elements and the parent each
 * one records. That recorded parent belongs to the element and can differ from the object's parent
 * in the scene, which several tests rely on. A segment keeps a pointer to its scene, so each one
 * is declared after the scene and destroyed before it.
 */
#include "anim/segment_element_lists.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "anim/anim_group.h"
#include "anim/element_cache.h"
#include "objects/object_p.h"
#include "scene/root.h"
#include "scene/scene_x.h"
#include "tests/anim/track_segment_test_io.h"

namespace {

using anim_record_test::PlainSegment;

// Objects of the element list, in order (none for elements without one).
std::vector<Object*> elementObjectsOf(const AnimTrackSegment& segment) {
    std::vector<Object*> out;
    for (const auto& cache : segment.elementCaches())
        out.push_back(cache->object());
    return out;
}

// The classes are prepared in the constructor, before add can create an object. Parents are given
// by name, so the names within one scene should stay distinct. An object added without a parent
// name counts as lying directly under the root.
struct ElementListScene {
    ElementListScene() { anim_record_test::prepareObjectClasses(); }
    Object* add(const char* name, const char* parent = nullptr) {
        auto* object = new ObjectP(&scene, name);
        if (parent != nullptr) object->setParentByName(parent);
        return object;
    }
    SceneX scene;
};

TEST(SegmentElementLists, ObjectsUnderTheRootHangUnderTheFirst) {
    ElementListScene s;
    Object* p = s.add("P");
    Object* q = s.add("Q");
    Object* r = s.add("R");
    Object* text = ObjectP::createNullObject(&s.scene, "Text", 1);
    Object* a = s.add("a", "Text");
    // Set before the build, because the element takes its start transform from the object at that
    // moment; the check for y = 2 depends on this order.
    p->localTransform().setTranslate(1, 2, 3);
    PlainSegment segment(&s.scene);
    segment.buildObjectElements({p, q, r, a});
    ASSERT_EQ(segment.elementCount(), 4);
    const auto& list = segment.elementCaches();
    // In the scene p, q and r are all children of the root. The first of them records no parent
    // and the later ones record p, while a keeps its real parent, the text null.
    EXPECT_EQ(list[0]->parentMember(), nullptr);
    EXPECT_EQ(list[1]->parentMember(), p);
    EXPECT_EQ(list[2]->parentMember(), p);
    EXPECT_EQ(list[3]->parentMember(), text);
    EXPECT_TRUE(list[3]->parentIsTextNull());
    EXPECT_DOUBLE_EQ(list[0]->startTransform().translate().y, 2.0);
    EXPECT_TRUE(list[0]->isAnimatedFlag());

    segment.buildObjectElements({});  // an empty list changes nothing
    EXPECT_EQ(segment.elementCount(), 4);
}

TEST(SegmentElementLists, AddingNextToAnAnchor) {
    ElementListScene s;
    Object* holder = s.add("Holder");
    Object* anchor = s.add("Anchor", "Holder");
    Object* c1 = s.add("C1", "Anchor");
    Object* c2 = s.add("C2", "C1");
    Object* outsider = s.add("Outsider");
    Object* lonely = s.add("Lonely");
    PlainSegment segment(&s.scene);
    segment.buildObjectElements({holder, anchor, c1, c2});

    // An object that already has an element is not added twice; the call returns its present
    // position, whatever the anchor.
    EXPECT_EQ(segment.addElementCacheFor(c1, nullptr, true, false), 2);  // already there
    EXPECT_EQ(segment.elementCount(), 4);
    // After an anchor inside a hierarchy with two descendants: past them.
    EXPECT_EQ(segment.addElementCacheFor(outsider, anchor, true, false), 4);
    EXPECT_EQ(elementObjectsOf(segment), (std::vector<Object*>{holder, anchor, c1, c2, outsider}));
    // An anchor without an element puts the new element first; no anchor appends.
    PlainSegment other(&s.scene);
    // The list holds only holder, so c2 is an anchor without an element and lonely goes to 0. That
    // makes two elements, and outsider, with no anchor, is appended at 2.
    other.buildObjectElements({holder});
    EXPECT_EQ(other.addElementCacheFor(lonely, c2, true, false), 0);
    EXPECT_EQ(other.addElementCacheFor(outsider, nullptr, false, false), 2);
}

TEST(SegmentElementLists, RemovingAnObjectMovesItsChildrenUp) {
    ElementListScene s;
    Object* top = s.add("Top");
    Object* mid = s.add("Mid", "Top");
    Object* leaf = s.add("Leaf", "Mid");
    PlainSegment segment(&s.scene);
    segment.buildObjectElements({top, mid, leaf});
    segment.groups().push_back(std::make_unique<AnimGroup>(&s.scene, "G", 0));
    segment.groups().back()->addMember(mid);
    // Removing mid has two side effects to keep: leaf's recorded parent moves up from mid to top,
    // so no element still refers to mid, and mid leaves its group. The group itself stays, even
    // when empty.
    segment.removeElements({mid});
    EXPECT_EQ(elementObjectsOf(segment), (std::vector<Object*>{top, leaf}));
    EXPECT_EQ(segment.elementCaches()[1]->parentMember(), top);
    EXPECT_EQ(segment.groups().back()->memberCount(), 0);
}

TEST(SegmentElementLists, FindingMovingAndOrdering) {
    ElementListScene s;
    Object* a = s.add("A");
    Object* b = s.add("B");
    Object* c = s.add("C");
    PlainSegment segment(&s.scene);
    segment.buildObjectElements({a, b, c});
    // Starts at a value no search gives, so both a found position and the -1 of a failed search
    // show that it was really written.
    int at = -2;
    EXPECT_EQ(AnimTrackSegment::findElementCache(segment.elementCaches(), c, &at),
              segment.elementCaches()[2].get());
    EXPECT_EQ(at, 2);
    segment.moveElementTo(c, 0);
    EXPECT_EQ(elementObjectsOf(segment), (std::vector<Object*>{c, a, b}));
    // The second number is the final position, not the element to insert before: moving 0 to 2 in
    // c, a, b gives a, b, c, whereas inserting before position 2 would give a, c, b.
    segment.moveElement(0, 2);
    EXPECT_EQ(elementObjectsOf(segment), (std::vector<Object*>{a, b, c}));
    Object* ghost = s.add("Ghost");
    EXPECT_EQ(AnimTrackSegment::findElementCache(segment.elementCaches(), ghost, &at), nullptr);
    EXPECT_EQ(at, -1);

    // Index mode: elements named by positions reorder the given objects.
    ElementListScene presets;
    Object* one = presets.add("1");
    Object* zero = presets.add("0");
    Object* nine = presets.add("9");
    PlainSegment indexed(&presets.scene);
    indexed.buildObjectElements({one, zero, nine});
    std::vector<Object*> ordered;
    // The element names are read as positions in the given list: "1" picks b, "0" picks a, and "9"
    // is past the end and picks nothing. The object no name picked, c, is kept and comes last.
    indexed.orderByElementIndices(ordered, {a, b, c});
    EXPECT_EQ(ordered, (std::vector<Object*>{b, a, c}));
}

TEST(SegmentElementLists, CopiedListsTakeTheElementsButNotTheTweaks) {
    ElementListScene s;
    Object* a = s.add("A");
    PlainSegment source(&s.scene);
    source.buildObjectElements({a});
    // The tweak and the frame transform are set only to show that they stay behind; the object and
    // the animateBy value must come across.
    source.elementCaches()[0]->tweakTransform().setTranslate(5, 0, 0);
    source.elementCaches()[0]->setAnimateBy(3);
    source.elementCaches()[0]->appendFrameTransform(NodeTransform());
    source.groups().push_back(std::make_unique<AnimGroup>(&s.scene, "G", 1));
    PlainSegment copy(&s.scene);
    copy.copyElementsAndGroupsFrom(source);
    ASSERT_EQ(copy.elementCount(), 1);
    EXPECT_EQ(copy.elementCaches()[0]->object(), a);
    EXPECT_EQ(copy.elementCaches()[0]->animateBy(), 3);
    EXPECT_DOUBLE_EQ(copy.elementCaches()[0]->tweakTransform().translate().x, 0.0);
    EXPECT_EQ(copy.elementCaches()[0]->frameTransformCount(), 0);
    ASSERT_EQ(copy.groups().size(), 1u);
    EXPECT_EQ(copy.groups()[0]->groupType(), 1);
}

TEST(SegmentElementLists, RelinkPutsObjectsUnderTheirRecordedParents) {
    ElementListScene s;
    Object* a = s.add("A");
    Object* b = s.add("B");
    Object* c = s.add("C", "A");
    PlainSegment segment(&s.scene);
    segment.buildObjectElements({a, b, c});
    // The scene is changed after the build, so the elements still record the old layout: A for
    // both B and C. Relinking must follow that record and not the scene, which brings C back from
    // B to A.
    c->setParentByName("B");
    b->setParentByName("A");
    segment.relinkElementParents();
    EXPECT_EQ(a->parent(), s.scene.root());
    EXPECT_EQ(b->parent(), a);  // B records A as the first object under the root
    EXPECT_EQ(c->parent(), a);
    // An element without a recorded parent sends its object back to the root, even though b is
    // under a at this point.
    segment.elementCaches()[1]->setParent(nullptr);
    segment.relinkElementParents();
    EXPECT_EQ(b->parent(), s.scene.root());
}

TEST(SegmentElementLists, SamplesAndTweaks) {
    ElementListScene s;
    Object* a = s.add("A");
    a->localTransform().setTranslate(4, 0, 0);
    PlainSegment segment(&s.scene);
    // With no elements there is nothing that lacks samples, so the answer is true; once an element
    // exists it is false until sampling has run.
    EXPECT_TRUE(segment.hasSamples(0));  // no elements
    // Sampling the start frame begins a new run: frames 10 and 11 give two samples, and frame 10
    // again leaves only one.
    segment.setStartFrame(10);
    segment.setLength(5);
    segment.buildObjectElements({a});
    segment.elementCaches()[0]->tweakTransform().setTranslate(1, 0, 0);
    segment.elementCaches()[0]->setAnimVersion(4, 0);
    EXPECT_FALSE(segment.hasSamples(0));
    EXPECT_TRUE(segment.sampleElementPositions(10, {1}, {1}, false));
    EXPECT_TRUE(segment.sampleElementPositions(11, {1}, {1}, false));
    ASSERT_EQ(segment.elementCaches()[0]->sampleList().size(), 2u);
    // The sample is the object's own x of 4; the tweak of 1 is not added, which would give 5.
    EXPECT_DOUBLE_EQ(segment.elementCaches()[0]->sampleList()[0].x, 4.0);
    EXPECT_TRUE(segment.sampleElementPositions(10, {1}, {1}, false));  // restart empties first
    EXPECT_EQ(segment.elementCaches()[0]->sampleList().size(), 1u);
    segment.resetElementMatrices();
    EXPECT_FALSE(segment.hasSamples(0));

    segment.clearTweaks();
    EXPECT_TRUE(segment.elementCaches()[0]->tweakTransform().matrix().isIdentity());
    EXPECT_EQ(segment.elementCaches()[0]->animVersionMajor(), 5);
}

TEST(SegmentElementLists, ChildElementsFollowTheirParentInChildOrder) {
    ElementListScene s;
    Object* group = s.add("Group");
    s.add("Holder");
    // Other needs a parent of its own. Directly under the root it would record group, the first
    // object, and would look like one of group's children in the rebuild.
    Object* other = s.add("Other", "Holder");
    Object* old = s.add("Old");
    PlainSegment segment(&s.scene);
    segment.buildObjectElements({group, other, old});
    segment.elementCaches()[2]->setParent(group);
    Object* c1 = s.add("C1", "Group");
    Object* c2 = s.add("C2", "Group");
    // The elements recorded under group are replaced by its present children in the scene. Old is
    // recorded there but is no child of Group, so its element goes; c1 and c2 come in right after
    // group, and other moves back behind them.
    segment.rebuildChildElements(group);
    EXPECT_EQ(elementObjectsOf(segment), (std::vector<Object*>{group, c1, c2, other}));
    EXPECT_EQ(segment.elementCaches()[2]->parentMember(), group);
}

TEST(SegmentElementLists, AdoptedAnimationKeepsStartAndTweakOrigin) {
    ElementListScene s;
    Object* a = s.add("A");
    ASSERT_FALSE(a->fragmentState(false));  // an undrawn object does not launch: skipped
    PlainSegment mine(&s.scene);
    mine.addEmptyElement();
    mine.addEmptyElement()->setObject(a);
    mine.addEmptyElement();
    AnimElementCache& first = *mine.elementCaches()[0];
    first.startTransform().setTranslate(9, 9, 9);
    first.tweakTransform().setOrigin(1, 1, 1);
    first.setAnimateBy(2);
    PlainSegment preset(&s.scene);
    preset.setDescription("Preset");
    // Two preset elements for three of the segment's own: the middle one is skipped and uses up no
    // preset element, so type 1 goes to the first and type 2 to the third.
    for (int32_t type : {1, 2}) {
        AnimElementCache* source = preset.addEmptyElement();
        source->setGroupType(type);
        source->tweakTransform().setTranslate(type, 0, 0);
        source->setAnimateBy(5);
    }
    mine.adoptAnimationFrom(preset);
    EXPECT_STREQ(mine.description(), "Preset");
    EXPECT_EQ(first.groupType(), 1);
    EXPECT_EQ(mine.elementCaches()[1]->groupType(), 0);
    EXPECT_EQ(mine.elementCaches()[2]->groupType(), 2);
    EXPECT_DOUBLE_EQ(first.tweakTransform().translate().x, 1.0);
    // The segment's own animateBy of 2 wins over the preset's 5, and its start transform and tweak
    // origin stay as well. Only the tweak's translation is taken over, not the whole tweak.
    EXPECT_EQ(first.animateBy(), 2);
    EXPECT_DOUBLE_EQ(first.startTransform().translate().x, 9.0);
    EXPECT_DOUBLE_EQ(first.tweakTransform().origin().x, 1.0);
}

TEST(SegmentElementLists, AnchorForANewObject) {
    ElementListScene s;
    Object* a = s.add("A");
    Object* b = s.add("B");
    Object* c = s.add("C");
    PlainSegment segment(&s.scene);
    // The parent is set to a wrong value first, so the check shows that the call overwrites it
    // even when the list is empty.
    SceneMember* parent = c;
    EXPECT_EQ(segment.anchorForObject(c, &parent, true), nullptr);
    EXPECT_EQ(parent, nullptr);
    segment.buildObjectElements({a, b});
    parent = c;
    EXPECT_EQ(segment.anchorForObject(b, &parent, false), b);
    EXPECT_EQ(parent, a);  // b records a
    parent = nullptr;
    // For an object without an element the last argument decides where a ends up: with true it is
    // the anchor and the parent is null, with false there is no anchor and a is the parent.
    EXPECT_EQ(segment.anchorForObject(c, &parent, true), a);
    EXPECT_EQ(parent, nullptr);
    EXPECT_EQ(segment.anchorForObject(c, &parent, false), nullptr);
    EXPECT_EQ(parent, a);
}

}  // namespace
