/*
 * Checks which scene members survive purging, unmarked deletion, single deletion and reduction,
 * and which ones marking reaches. The tests build a small scene, run one operation on it, then
 * look members up by name, so a null result stands for a deletion. Links between members are names
 * too, which is why an object can name a style that is created later. Several cases separate
 * leaving a list from being deleted, since a member can drop out of its list and still be found by
 * findMember.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/numbered_name.h"
#include "scene/group.h"
#include "scene/root.h"
#include "scene/scene_x.h"
#include "tests/scene/scene_test_members.h"

namespace marking_test {

using namespace scene_test_members;

// A small scene: an object using a style and a material, the style using a profile, a material
// using an image map, which uses an image file; and unused members of every purgeable kind.
struct Fixture {
    Fixture() {
        // The object names its style and material before either exists, so the order of creation
        // does not matter as long as the names match by the time an operation follows them.
        auto* object = new TestObject(&scene, "object");
        object->use("style");
        object->use("used material");
        auto* style = new TestMember(&scene, kMemberObjectStyle, "style", "ObjectXStyle");
        style->use("profile");
        new TestMember(&scene, kMemberProfile, "profile", "ProfileI");
        auto* material = new TestMember(&scene, kMemberMaterial, "used material", "MaterialX");
        material->use("map");
        auto* map = new TestMember(&scene, kMemberImageMap, "map", "ImageMap");
        map->use("file");
        new TestMember(&scene, kMemberImageFile, "file", "ImageFile");
        new TestMember(&scene, kMemberMaterial, "unused material", "MaterialX");
        // Nothing uses this material either; the leading "|" is what sets it apart from "unused
        // material", and the tests expect the two to be treated differently.
        new TestMember(&scene, kMemberMaterial, "|internal material", "MaterialX");
        new TestMember(&scene, kMemberObjectStyle, "unused style", "ObjectXStyle");
        new TestMember(&scene, kMemberImageMap, "unused map", "ImageMap");
        new TestMember(&scene, kMemberProfile, "unused profile", "ProfileL");
    }
    SceneX scene;
};

TEST(Marking, PurgingDeletesWhatNothingUses) {
    struct Case {
        int categories;
        bool unusedMaterialStays;
        bool unusedStyleStays;
    };
    // The bit of value 4 spares the unused material and the bit of value 2 the unused style, so 7
    // spares both and 1 neither. No mask here saves the unused map or profile, and none removes
    // the "|" material.
    const Case cases[] = {{1, false, false}, {4, true, false}, {2, false, true}, {7, true, true}};
    for (const Case& c : cases) {
        Fixture f;
        f.scene.purgeUnused(c.categories, true);
        EXPECT_EQ(f.scene.findMaterial("unused material") != nullptr, c.unusedMaterialStays)
            << c.categories;
        EXPECT_EQ(f.scene.findObjectStyle("unused style") != nullptr, c.unusedStyleStays)
            << c.categories;
        EXPECT_NE(f.scene.findMaterial("|internal material"), nullptr);
        EXPECT_EQ(f.scene.findImageMap("unused map"), nullptr);
        EXPECT_EQ(f.scene.findProfile("unused profile"), nullptr);
        // The object's chain is checked only for masks 1 and 7, where the lowest bit is set. For 2
        // and 4 the test makes no statement about it.
        if ((c.categories & 1) != 0) {
            // Everything the object uses survives, down to the image file.
            for (const char* name : {"style", "profile", "used material", "map", "file"})
                EXPECT_NE(f.scene.findMember(name), nullptr) << name;
        }
    }
}

TEST(Marking, PurgingEmptiesAnUnusedListAndShrinksIt) {
    SceneX scene;
    for (int i = 0; i < 25; ++i)
        new TestMember(&scene, kMemberMaterial, (numberedName("m", i)).c_str(), "MaterialX");
    new TestMember(&scene, kMemberMaterial, "keeper", "Keeper");  // taken out, never deleted
    // The list holds 26 entries here, the 25 numbered materials and "keeper", and no object exists
    // that could use them.
    scene.purgeUnused(0, false);
    EXPECT_EQ(scene.materialCount(), 0);
    // Checking the capacity as well as the count shows that the list gives its storage back and is
    // not merely emptied.
    EXPECT_EQ(scene.memberList(SceneX::kMaterialList).capacity(), 0);
    // The member of an unknown class is out of the list but still alive and named.
    EXPECT_NE(scene.findMember("keeper"), nullptr);
}

TEST(Marking, DeleteUnmarkedDeletesOnlyTheKnownClasses) {
    struct Case {
        const char* token;
        bool deleted;
    };
    // The whole token counts, not its beginning: "ProfileI" is deleted, while "ProfileQ" and plain
    // "Profile" are not.
    const Case cases[] = {
        {"AnimTrack", true},    {"CameraX", true},   {"LightX", true},    {"MaterialX", true},
        {"Group", true},        {"Gradient", false}, {"ImageMap", true},  {"ImageFile", true},
        {"ObjectXStyle", true}, {"ProfileI", true},  {"ProfileQ", false}, {"Profile", false},
        {"TextBlock", true},    {"Other", false},
    };
    for (const Case& c : cases) {
        SceneX scene;
        // Every token is filed under the material kind, so all cases pass through the same list
        // and the class token alone decides the outcome. The member is never marked, which makes
        // it a candidate for deletion.
        new TestMember(&scene, kMemberMaterial, "member", c.token);
        scene.deleteUnmarked(scene.memberList(SceneX::kMaterialList));
        // The list ends up empty for each token, deleted or not. Only the lookup by name on the
        // next line tells the two outcomes apart.
        EXPECT_EQ(scene.materialCount(), 0) << c.token;
        EXPECT_EQ(scene.findMember("member") == nullptr, c.deleted) << c.token;
    }
}

TEST(Marking, InUseAnswersByClass) {
    Fixture f;
    SceneX& scene = f.scene;
    auto* camera = new TestNode(&scene, kMemberCamera, "camera");
    auto* group = new Group(&scene, "group");
    auto* block = new TestMember(&scene, kMemberTextBlock, "block", "TextBlock");
    auto* internalMap = new TestMember(&scene, kMemberImageMap, "|map", "ImageMap");
    struct Case {
        SceneMember* member;
        bool inUse;
    };
    // The group and the text block count as in use although nothing refers to them, and so does
    // the "|" map. The other map, material and style cases depend on being reached from the
    // object: "map" is reached through "used material", "unused map" by nothing.
    const Case cases[] = {
        {group, true},
        {block, true},
        {scene.findImageMap("map"), true},
        {scene.findImageMap("unused map"), false},
        {internalMap, true},
        {scene.findMaterial("used material"), true},
        {scene.findMaterial("unused material"), false},
        {scene.findObjectStyle("style"), true},
        {scene.findObjectStyle("unused style"), false},
        {scene.findProfile("profile"), true},
        {scene.findObject("object"), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scene.isMemberInUse(c.member), c.inUse) << c.member->name();
    // The camera's class token decides (here a test token beginning with "T").
    EXPECT_TRUE(scene.isMemberInUse(camera));
}

TEST(Marking, MarkForWriteMarksTheNodesAndTheDefaults) {
    Fixture f;
    SceneX& scene = f.scene;
    auto* group = new Group(&scene, "group");
    auto* light = new TestNode(&scene, kMemberLight, "light");
    new TestMember(&scene, kMemberMaterial, "defaultMtl", "MaterialX");
    new TestMember(&scene, kMemberObjectStyle, "defaultObjXStyle", "ObjectXStyle");
    new TestMember(&scene, kMemberImageMap, "defaultBGImageMap", "ImageMap");
    // The narrowest call: no objects and no internal members are asked for. The group, the light
    // and the three members with default names must still be marked, although nothing uses those
    // three.
    scene.markForWrite(0, false);
    for (SceneMember* m : std::initializer_list<SceneMember*>{
             group, light, scene.findMaterial("defaultMtl"),
             scene.findObjectStyle("defaultObjXStyle"), scene.findImageMap("defaultBGImageMap")})
        EXPECT_EQ(m->isMarked(), 1) << m->name();
    // The style and the material are reached only through the object, so they stay at 0 together
    // with it.
    for (const char* name : {"object", "style", "used material", "|internal material"})
        EXPECT_EQ(scene.findMember(name)->isMarked(), 0) << name;
    // With objects and internal members, the object's whole chain and "|" members are marked.
    scene.markForWrite(1, true);
    for (const char* name :
         {"object", "style", "profile", "used material", "map", "file", "|internal material"})
        EXPECT_EQ(scene.findMember(name)->isMarked(), 1) << name;
    // Even the widest call leaves this one out: it is neither used, nor internal, nor one of the
    // default names.
    EXPECT_EQ(scene.findMember("unused material")->isMarked(), 0);
    scene.clearMarks();
    EXPECT_EQ(scene.findMember("object")->isMarked(), 0);
}

TEST(Marking, DeleteSceneMemberDeletesOnlyDeletableKinds) {
    SceneX scene;
    auto* material = new TestMember(&scene, kMemberMaterial, "material", "MaterialX");
    // The result is 0 for a refused deletion as well as for a completed one further down, so each
    // outcome has to be confirmed by looking the member up.
    EXPECT_EQ(deleteSceneMember(material), 0);
    EXPECT_EQ(scene.findMaterial("material"), material);
    EXPECT_EQ(deleteSceneMember(scene.root()), 0);
    EXPECT_NE(scene.root(), nullptr);
    auto* parent = new Group(&scene, "parent");
    new TestObject(&scene, "object");
    scene.findObject("object")->setParentByName("parent");
    auto* child = new TestObject(&scene, "child");
    child->setParentByName("object");
    EXPECT_EQ(deleteSceneMember(scene.findObject("object")), 0);
    EXPECT_EQ(scene.findObject("object"), nullptr);
    // Deleting the middle of the chain parent, object, child hands the child to its grandparent
    // and does not delete it or leave it without a parent.
    EXPECT_EQ(child->parent(), parent);
    auto* custom = new TestObject(&scene, "custom", "CustomObject");
    // An object with the class token "CustomObject" is left in place, although one with the
    // default token was deleted just above.
    deleteSceneMember(custom);
    EXPECT_EQ(scene.findObject("custom"), custom);
}

TEST(Marking, ReducingToObjectsKeepsTheListedOnes) {
    SceneX job;
    new TestObject(&job, "holder");
    new TestObject(&job, "kept");
    job.findObject("kept")->setParentByName("holder");

    SceneX scene;
    new TestObject(&scene, "holder", "ObjectP");
    auto* kept = new TestObject(&scene, "kept", "ObjectP");
    kept->localTransform().setTranslate(1, 2, 3);
    new TestObject(&scene, "dropped", "ObjectP");
    new TestMember(&scene, kMemberMaterial, "unused", "MaterialX");
    DynArray<SceneMember*> keep;
    // The list holds members of another scene, so they can match this scene's objects only by name
    // and not by address. The child is listed before its holder on purpose of no order being
    // required.
    keep.append(job.findObject("kept"));
    keep.append(job.findObject("holder"));
    scene.reduceToObjects(keep);
    EXPECT_EQ(scene.findObject("dropped"), nullptr);
    EXPECT_EQ(scene.findMaterial("unused"), nullptr);
    // The same object must survive, not a new one of the same name. The assertion stops the test
    // here because the lines below read through the pointer.
    ASSERT_EQ(scene.findObject("kept"), kept);
    // In this scene "kept" was never given a parent, so the link can only have come from the job's
    // objects.
    EXPECT_EQ(kept->parent(), scene.findObject("holder"));
    EXPECT_EQ(kept->localTransform().translate().y, 2.0);
    EXPECT_EQ(kept->isMarked(), 1);
}

TEST(Marking, ReducingRenumbersTheCharactersOfATextBlock) {
    // Characters are objects "c<index>"; the block records deletions and lowered indices.
    SceneX scene;
    auto* text = new TestTextBlock(&scene, "text", "text");
    for (int i = 0; i < 3; ++i)
        new TestCharacter(&scene, numberedName("c", i).c_str(), text, i);
    DynArray<SceneMember*> keep;
    SceneX job;
    keep.append(new TestObject(&job, "c0"));
    keep.append(new TestObject(&job, "c2"));
    scene.reduceToObjects(keep);
    // With c0 and c2 kept, character 1 is deleted first, then c2 moves down from index 2 to 1 to
    // close the gap. The log is compared as a sequence, so the order of these calls is part of the
    // check.
    EXPECT_EQ(text->log, (std::vector<std::string>{"delete 1", "c2 -> 1", "orig 1"}));
    EXPECT_EQ(scene.objectCount(), 2);
}

}  // namespace marking_test
