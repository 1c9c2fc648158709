/*
 * Builds small scenes and checks which members a SceneX selection ends up holding, in what order,
 * and what deleting members does to it. Each test makes its members against a scene on the stack,
 * parents before children because the helpers link by name, then acts on the scene and reads the
 * selection back through selectedNames. Since that list runs from index 0 upwards, an expectation
 * covers order as well as content. Callback counters on the test objects show whether a member was
 * told about being selected or deselected.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "scene/group.h"
#include "scene/root.h"
#include "scene/scene_x.h"
#include "tests/scene/scene_test_members.h"

namespace selection_test {

using namespace scene_test_members;

// Copies the names into strings, so a result stays valid when members are deleted later. Every
// selected entry must still be alive here, because each one is dereferenced.
std::vector<std::string> selectedNames(SceneX& scene) {
    std::vector<std::string> names;
    for (int i = 0; i < scene.selectionCount(); ++i)
        names.emplace_back(scene.selected(i)->name());
    return names;
}

using Names = std::vector<std::string>;

// A null parent skips the link and leaves the object where its constructor put it, which is how
// the tests make top-level objects.
TestObject* objectUnder(SceneX& scene, const char* name, const char* parent) {
    auto* object = new TestObject(&scene, name);
    if (parent != nullptr) object->setParentByName(parent);
    return object;
}

// A character of a block under a parent object.
TestCharacter* characterUnder(SceneX& scene, const char* name, SceneMember* block,
                              const char* parent) {
    // The block goes in through the constructor and the parent by name; the two links are
    // independent, which lets a test remove the parent and keep the block.
    auto* character = new TestCharacter(&scene, name, block);
    character->setParentByName(parent);
    return character;
}

TEST(Selection, ClickingAPartSelectsItsSelectionOwner) {
    SceneX scene;
    auto* owner = objectUnder(scene, "owner", nullptr);
    auto* part = objectUnder(scene, "part", "owner");
    auto* deeper = objectUnder(scene, "deeper", "part");
    // Only owner keeps the flag, so the search from deeper has to pass part and go two levels up.
    part->setFlag(ObjectFlags::selectionOwner, false);
    deeper->setFlag(ObjectFlags::selectionOwner, false);
    EXPECT_EQ(selectionTarget(deeper), owner);
    EXPECT_EQ(selectionTarget(owner), owner);
    // Without any owner up the chain the member itself is the target.
    owner->setFlag(ObjectFlags::selectionOwner, false);
    EXPECT_EQ(selectionTarget(deeper), deeper);
    auto* group = new Group(&scene, "group");
    EXPECT_EQ(selectionTarget(group), group);
    // The flag must be back before the selection below, or selecting deeper would yield deeper
    // itself, as just shown.
    owner->setFlag(ObjectFlags::selectionOwner, true);

    scene.select(deeper, true);
    EXPECT_EQ(selectedNames(scene), Names{"owner"});
    EXPECT_EQ(owner->selects, 1);
    // A new selection replaces the old one, so owner leaves and is notified exactly once.
    scene.select(group, true);
    EXPECT_EQ(selectedNames(scene), Names{"group"});
    EXPECT_EQ(owner->deselects, 1);
    scene.select(nullptr, true);
    EXPECT_EQ(scene.selectionCount(), 0);
    EXPECT_EQ(scene.firstSelected(), nullptr);
}

TEST(Selection, LinkedTextCharactersSelectTheirBlocksObject) {
    SceneX scene;
    auto* block = new TestTextBlock(&scene, "Word Block", "Word");
    objectUnder(scene, "Word", nullptr);
    auto* first = characterUnder(scene, "char W", block, "Word");
    characterUnder(scene, "char o", block, "Word");
    scene.select(first, true);
    // One selected character becomes three entries: the parent object first, then its characters
    // in the order they were made, so the character passed in is not the first.
    EXPECT_EQ(selectedNames(scene), (Names{"Word", "char W", "char o"}));
    EXPECT_TRUE(first->isSelected());
    EXPECT_FALSE(first->isFirstSelected());
    EXPECT_TRUE(scene.findObject("Word")->isFirstSelected());
    // IsLinked 2 keeps the character on its own.
    block->linked = 2;
    scene.select(first, true);
    EXPECT_EQ(selectedNames(scene), Names{"char W"});
    // Without the block's object the character stays too.
    block->linked = 0;
    // Linking is switched back on first, so the missing object is the only reason left for a lone
    // character. Deleting the object must leave its characters alive, since first is used again
    // right after.
    delete scene.findObject("Word");
    scene.select(first, true);
    EXPECT_EQ(selectedNames(scene), Names{"char W"});
}

TEST(Selection, FragmentsOfALinkingParentSelectTheWhole) {
    SceneX scene;
    auto* left = objectUnder(scene, "left", nullptr);
    auto* right = objectUnder(scene, "right", nullptr);
    for (const char* name : {"l1", "l2"})
        objectUnder(scene, name, "left")->setFlag(ObjectFlags::isFragment, true);
    for (const char* name : {"r1", "r2"})
        objectUnder(scene, name, "right")->setFlag(ObjectFlags::isFragment, true);
    // The expansions below depend on this flag being set by default, so the test stops here if it
    // is not.
    ASSERT_TRUE(left->DAGNode::hasFlag(DAGNodeFlags::linkChildren));
    scene.select(scene.findObject("l2"), true);
    // The pieces follow the parent in creation order, not with the selected l2 in front.
    EXPECT_EQ(selectedNames(scene), (Names{"left", "l1", "l2"}));
    // One fragment of each parent: both parents with every piece, each once.
    scene.clearSelection(true);
    scene.addToSelection(scene.findObject("l1"), true, true, false);
    scene.addToSelection(scene.findObject("r2"), true, true, false);
    EXPECT_TRUE(scene.normalizeSelection());
    EXPECT_EQ(selectedNames(scene), (Names{"left", "l1", "l2", "right", "r1", "r2"}));
    // A second pass finds nothing to change and returns false, so normalizing is idempotent.
    EXPECT_FALSE(scene.normalizeSelection());
    // A parent that does not link its children leaves the fragment alone.
    right->DAGNode::setFlag(DAGNodeFlags::linkChildren, false);
    scene.select(scene.findObject("r1"), true);
    EXPECT_EQ(selectedNames(scene), Names{"r1"});
}

TEST(Selection, ToggleAddAndPrimaryKeepTheOrderTheyPromise) {
    SceneX scene;
    auto* a = objectUnder(scene, "a", nullptr);
    auto* b = objectUnder(scene, "b", nullptr);
    auto* c = objectUnder(scene, "c", nullptr);
    scene.toggleSelect(a, true, true);
    scene.toggleSelect(b, true, true);
    scene.toggleSelect(c, true, true);
    EXPECT_EQ(selectedNames(scene), (Names{"a", "b", "c"}));
    // Toggling a selected member takes it out and closes the gap: a, b, c becomes a, c.
    scene.toggleSelect(b, true, true);
    EXPECT_EQ(selectedNames(scene), (Names{"a", "c"}));
    EXPECT_EQ(b->deselects, 1);
    // Adding a member that is already selected neither moves it nor notifies it again; its count
    // stays at 1.
    scene.addToSelection(a, true, true, true);
    EXPECT_EQ(selectedNames(scene), (Names{"a", "c"}));
    EXPECT_EQ(a->selects, 1);
    // c is already selected, so it moves to the front and a stays behind it.
    scene.makePrimarySelection(c);
    EXPECT_EQ(selectedNames(scene), (Names{"c", "a"}));
    // b is not selected, so making it primary replaces the whole selection instead of joining it.
    scene.makePrimarySelection(b);
    EXPECT_EQ(selectedNames(scene), Names{"b"});
    // Unlike makePrimarySelection, this inserts an unselected member in front and keeps the rest.
    scene.moveToFrontOfSelection(a);
    EXPECT_EQ(selectedNames(scene), (Names{"a", "b"}));
    scene.addToSelection(nullptr, true, true, true);
    EXPECT_EQ(scene.selectionCount(), 2);
    // Earlier steps may already have raised the count, so it is compared with its value just
    // before the silent clear.
    const int deselectsBefore = a->deselects;
    scene.clearSelection(false);
    EXPECT_EQ(a->deselects, deselectsBefore);
    EXPECT_EQ(scene.selectionCount(), 0);
}

TEST(Selection, DeletedMembersLeaveTheSelection) {
    SceneX scene;
    auto* a = objectUnder(scene, "a", nullptr);
    auto* b = objectUnder(scene, "b", nullptr);
    auto* group = new Group(&scene, "g");
    auto* c = objectUnder(scene, "c", nullptr);
    // The list type is spelled out because object and group pointers give no common type to
    // deduce.
    for (SceneMember* m : std::initializer_list<SceneMember*>{a, b, group, c})
        scene.addToSelection(m, false, false, false);
    // Deleting from the middle must drop the entry and keep the order of the others; a stale
    // pointer left behind would be dereferenced by selectedNames.
    delete b;
    EXPECT_EQ(selectedNames(scene), (Names{"a", "g", "c"}));
    delete group;
    EXPECT_EQ(selectedNames(scene), (Names{"a", "c"}));
}

TEST(Selection, DeletingTheSelectionDeletesWholeSubtrees) {
    SceneX scene;
    // A selected group loses its children and stays.
    auto* group = new Group(&scene, "group");
    objectUnder(scene, "in1", "group");
    objectUnder(scene, "in2", "group");
    scene.select(group, true);
    scene.deleteSelected(false);
    EXPECT_EQ(scene.findGroup("group"), group);
    EXPECT_EQ(group->childCount(false), 0);
    EXPECT_EQ(scene.objectCount(), 0);
    EXPECT_EQ(scene.selectionCount(), 0);

    // A selected object under the Root goes with every object below; a light below moves up.
    objectUnder(scene, "top", nullptr);
    // With the flag off, kid and grandkid count as parts of top, whereas q and r further down keep
    // their own.
    objectUnder(scene, "kid", "top")->setFlag(ObjectFlags::selectionOwner, false);
    objectUnder(scene, "grandkid", "kid")->setFlag(ObjectFlags::selectionOwner, false);
    auto* lamp = new TestNode(&scene, kMemberLight, "lamp");
    lamp->setParentByName("kid");
    scene.select(scene.findObject("top"), true);
    scene.deleteSelected(false);
    EXPECT_EQ(scene.objectCount(), 0);
    // Both kid and top are gone, so the light climbs past two deleted ancestors to the root.
    EXPECT_EQ(lamp->parent(), scene.root());

    // A selected object two levels down goes alone; its children move up to its parent.
    objectUnder(scene, "p", nullptr);
    objectUnder(scene, "q", "p");
    objectUnder(scene, "r", "q");
    scene.select(scene.findObject("q"), true);
    scene.deleteSelected(false);
    EXPECT_EQ(scene.findObject("q"), nullptr);
    // Stops here if r was lost, because the next line dereferences it.
    ASSERT_NE(scene.findObject("r"), nullptr);
    EXPECT_EQ(scene.findObject("r")->parent(), scene.findObject("p"));

    // A group and its selected child both in the selection: nothing is deleted twice.
    auto* second = new Group(&scene, "second");
    auto* inner = objectUnder(scene, "inner", "second");
    scene.select(inner, true);
    // inner is now due for deletion twice, once as a selected object and once as a child of a
    // selected group.
    scene.addToSelection(second, true, false, true);
    scene.deleteSelected(true);
    EXPECT_EQ(scene.findObject("inner"), nullptr);
    EXPECT_EQ(scene.findGroup("second"), second);
}

}  // namespace selection_test
