/*
 * Tests for ObjectP, driven through its public calls and judged by what its getters report
 * afterwards. Objects are built against a scene that the fixture holds, so they are made after the
 * program has been started and destroyed before that scene. The first tests cover single objects:
 * defaults, primitive values, part switches, file types and names. Later ones cover what passes
 * between objects or out of them, such as copies, registry calls, material comparison, geometry
 * queries and renaming through a child. The last test uses two further scenes of its own, because
 * it has to free one while the other lives on.
 */
#include "objects/object_p.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/name_table.h"
#include "objects/object_classes.h"
#include "scene/member_class_registry.h"
#include "scene/scene_x.h"
#include "scene/text_character_interface.h"
#include "tests/objects/mesh_object.h"
#include "tests/support/started_program.h"

namespace object_p_test {

// gtest constructs the fixture, scene included, before it calls SetUp. The start call therefore
// runs after the scene exists but before a test body makes its first object.
class ObjectPTest : public ::testing::Test {
  protected:
    void SetUp() override { started_program::start(); }

    // A stack naming the material, without a scene material behind it.
    std::unique_ptr<PartMaterialStack> stackNaming(const char* name) {
        // The handle is made in the fixture scene's name table, so the stack suits objects of that
        // scene and should not outlive it.
        auto stack = newMaterialStack();
        stack->setMaterialAt(0, NameHandle(scene.nameTable(), name));
        return stack;
    }

    // As a fixture member the scene is destroyed after the locals of the test body, so objects
    // declared there can still reach it in their destructors.
    SceneX scene;
};

TEST_F(ObjectPTest, NewObjectTakesTheDefaults) {
    ObjectP object(&scene, "thing");
    EXPECT_STREQ(object.className(), "ObjectP");
    EXPECT_EQ(object.subkind(), 1);
    EXPECT_EQ(object.primitiveType(), kPrimitiveCustom);
    EXPECT_EQ(object.primVal1(), 200.0);
    EXPECT_EQ(object.primVal2(), 0.0);
    EXPECT_EQ(object.fileType(), 8);
    EXPECT_STREQ(object.origName(), "thing");
    EXPECT_EQ(object.hardShadingAngle(), -1.0);
    // The counter starts at -1, and the first advance takes it to 1 rather than 0, as the filename
    // and merge checks further down show.
    EXPECT_EQ(object.changeCounter(), -1);
    // A new object has one front stack and one draw stack but no back stack. The count is asserted
    // first because at(0) is read below.
    ASSERT_EQ(object.materialStackSet(true).count(), 1);
    ASSERT_EQ(object.drawStackList(true).count(), 1);
    EXPECT_TRUE(object.materialStackSet(false).isEmpty());
    EXPECT_STREQ(object.materialStackSet(true).at(0)->materialName(0), "defaultMtl");
    // The loop runs one past each end of the valid parts 0 to 5: parts -1 and 6 also report as on.
    for (int part = -1; part <= 6; ++part)
        EXPECT_TRUE(object.faceOn(part)) << part;
    char name[16];
    // The default type 8 lies just past FBX, which is 7, so it has no name of its own.
    object.fileTypeName(name, sizeof name);
    EXPECT_STREQ(name, "Unknown");
}

TEST_F(ObjectPTest, PrimitiveValuesFollowTheTypeRules) {
    std::unique_ptr<ObjectP> sphere(ObjectP::createSphere(&scene, "s", 25.0));
    EXPECT_EQ(sphere->primVal1(), 25.0);
    EXPECT_EQ(sphere->primVal2(), 25.0);
    EXPECT_EQ(sphere->primVal3(), 25.0);
    // A sphere answers its second and third values from the first, so setting the second to 10
    // still reads back 25.
    sphere->setPrimVal2(10.0);
    EXPECT_EQ(sphere->primVal2(), 25.0);

    std::unique_ptr<ObjectP> cylinder(ObjectP::createCylinder(&scene, "c", 5.0, 30.0));
    EXPECT_EQ(cylinder->primVal2(), 30.0);
    // For a cylinder only the third value is tied to the first: it stays 5 after being set to 9,
    // while the second keeps its own 30.
    cylinder->setPrimVal3(9.0);
    EXPECT_EQ(cylinder->primVal3(), 5.0);

    // Types without a rule keep what they are given.
    std::unique_ptr<ObjectP> cube(ObjectP::createCube(&scene, "k", 1.0, 2.0, 3.0));
    EXPECT_EQ(cube->primVal3(), 3.0);

    // A plane's third value also reads as its first, here 4, and the last argument comes back as
    // the mesh type.
    std::unique_ptr<ObjectP> plane(ObjectP::createPlane(&scene, "p", 4.0, 6.0, 2));
    EXPECT_EQ(plane->primVal3(), 4.0);
    EXPECT_EQ(plane->meshType(), 2);

    // The last argument picks the kind of null: 1 gives kPrimitiveGroupNull and 0 gives
    // kPrimitiveNull. Only the first of these reports the flag.
    std::unique_ptr<ObjectP> group(ObjectP::createNullObject(&scene, "g", 1));
    EXPECT_EQ(group->primitiveType(), kPrimitiveGroupNull);
    EXPECT_EQ(group->nullType(), 1);
    EXPECT_TRUE(group->isPrimitiveKind12or13Flagged());
    std::unique_ptr<ObjectP> plain(ObjectP::createNullObject(&scene, "n", 0));
    EXPECT_EQ(plain->primitiveType(), kPrimitiveNull);
    EXPECT_FALSE(plain->isPrimitiveKind12or13Flagged());
}

TEST_F(ObjectPTest, HasAllPartsPerType) {
    // One part is switched off on an object of the given type; expected says whether the object
    // still counts as having all its parts.
    struct Case {
        int32_t type;
        int partOff;
        bool expected;
    };
    // The paired rows sit on either side of the last part that matters. A cylinder without part 2
    // is incomplete, but switching off part 3 changes nothing; for a cone the same step lies
    // between 1 and 2.
    const Case cases[] = {
        {kPrimitiveCube, 5, false},     {kPrimitiveSlab, 0, false},
        {kPrimitiveCylinder, 2, false}, {kPrimitiveCylinder, 3, true},
        {kPrimitiveCone, 1, false},     {kPrimitiveCone, 2, true},
        {kPrimitivePyramid3, 3, false}, {kPrimitivePyramid3, 4, true},
        {kPrimitivePyramid4, 4, false}, {kPrimitivePyramid4, 5, true},
        {kPrimitiveSphere, 0, true},    {kPrimitiveCustom, 0, true},
    };
    for (const Case& c : cases) {
        // A fresh object per case keeps a part switched off in one row from affecting the next.
        ObjectP object(&scene, "o");
        object.setPrimitiveType(c.type);
        EXPECT_TRUE(object.hasAllParts());
        object.setFaceOn(c.partOff, false);
        EXPECT_EQ(object.hasAllParts(), c.expected) << c.type << " part " << c.partOff;
    }
    // A torus has no part that counts, so it stays complete even with all of 0 to 5 off.
    ObjectP torus(&scene, "t");
    torus.setPrimitiveType(kPrimitiveTorus);
    for (int part = 0; part < 6; ++part)
        torus.setFaceOn(part, false);
    EXPECT_TRUE(torus.hasAllParts());
    torus.setFaceOn(6, false);  // outside 0-5: ignored
    EXPECT_TRUE(torus.faceOn(6));
}

TEST_F(ObjectPTest, FileTypeNamesAndCodes) {
    const struct {
        const char* name;
        // Names that match nothing give 0, which is also the code of VLO, so a result of 0 does
        // not prove that the name was recognised. For the same reason "Unknown" does not lead back
        // to the code it was read from.
        int32_t code;
    } cases[] = {{"VLO", 0}, {"FACT", 1}, {"C4D", 2},     {"OBJ", 3}, {"DXF", 4}, {"LWO", 5},
                 {"3DS", 6}, {"FBX", 7},  {"Unknown", 0}, {"obj", 0},  // names are compared exactly
                 {"", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(ObjectP::fileTypeCode(c.name), c.code) << c.name;
    ObjectP object(&scene, "o");
    char buffer[16];
    object.setFileTypeName("FBX");
    object.fileTypeName(buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "FBX");
    // The setter accepts a code without a name; only the lookup of the name falls back to
    // "Unknown".
    object.setFileType(42);
    object.fileTypeName(buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "Unknown");
}

TEST_F(ObjectPTest, FilenameAdvancesTheChangeCounterAndLongNamesAreCut) {
    ObjectP object(&scene, "o");
    object.setFilename("models/a.obj");
    EXPECT_EQ(object.changeCounter(), 1);
    object.setFilename("models/b.obj");
    EXPECT_EQ(object.changeCounter(), 2);
    char path[300];
    object.filename().copyTo(path, sizeof path);
    EXPECT_STREQ(path, "models/b.obj");

    // 254 ASCII bytes and a two-byte character: the character does not fit and is dropped whole.
    std::string name(254, 'a');
    // The name is now 256 bytes long. A plain cut at 255 would leave the lead byte 0xC3 alone at
    // the end, so expecting exactly 254 bytes checks that no half character remains.
    name += "\xC3\xA9";
    object.setOrigName(name.c_str());
    EXPECT_EQ(std::string(object.origName()), std::string(254, 'a'));
}

TEST_F(ObjectPTest, CopiesKeepTheFieldsAndListsButNotTheSubdivisions) {
    std::unique_ptr<ObjectP> source(ObjectP::createCube(&scene, "src", 3.0, 4.0, 5.0));
    source->setFaceOn(2, false);
    source->setSubdivisions(4, 6);
    source->setFileTypeName("OBJ");
    source->setOrigName("imported");
    // The back list starts empty, so this is its only stack. A count of 1 in the copies shows that
    // the list was carried over once and not added twice.
    source->materialStackSet(false).append(stackNaming("gold"));

    std::unique_ptr<ObjectP> clone(ObjectP::cloneNamed(&scene, "clone", *source));
    std::unique_ptr<ObjectP> copy(ObjectP::copyFrom(&scene, *source, 0));
    ObjectP assigned(&scene, "assigned");
    assigned.assignFrom(*source);
    // The three ways of copying must agree on these fields, and each also leaves change bit 0x4
    // set on the result.
    for (ObjectP* o : {clone.get(), copy.get(), &assigned}) {
        EXPECT_EQ(o->primitiveType(), kPrimitiveCube);
        EXPECT_EQ(o->primVal2(), 4.0);
        EXPECT_EQ(o->primVal3(), 5.0);
        EXPECT_FALSE(o->faceOn(2));
        EXPECT_EQ(o->fileType(), 3);
        EXPECT_STREQ(o->origName(), "imported");
        ASSERT_EQ(o->materialStackSet(false).count(), 1);
        EXPECT_STREQ(o->materialStackSet(false).at(0)->materialName(0), "gold");
        EXPECT_TRUE(o->hasChangeBits(0x4));
    }
    // The source has subdivisions 4 and 6, yet both cloning calls leave them at 0.
    EXPECT_EQ(clone->subdivisionsX(), 0);
    EXPECT_EQ(copy->subdivisionsY(), 0);
    EXPECT_EQ(assigned.subdivisionsX(), 4);  // assignment takes them

    // Merging advances the change counter from -1 to 1, whereas assignment leaves it at -1.
    ObjectP merged(&scene, "merged");
    merged.mergeFrom(*source);
    EXPECT_EQ(merged.changeCounter(), 1);
    EXPECT_EQ(assigned.changeCounter(), -1);
}

TEST_F(ObjectPTest, TheRegistryMakesAndCopiesObjectP) {
    MemberClassRegistry& registry = MemberClassRegistry::instance();
    std::unique_ptr<SceneMember> made(registry.create("ObjectP", &scene, "made"));
    // This must stop the test on failure, because the static_cast at the end relies on the object
    // really being an ObjectP.
    ASSERT_NE(dynamic_cast<ObjectP*>(made.get()), nullptr);
    std::unique_ptr<ObjectP> sphere(ObjectP::createSphere(&scene, "s", 7.0));
    std::unique_ptr<SceneMember> clone(registry.cloneNamed("ObjectP", &scene, "s2", sphere.get()));
    auto* cloned = dynamic_cast<ObjectP*>(clone.get());
    ASSERT_NE(cloned, nullptr);
    // The third value follows the first only for some types, so 7 here shows that the sphere type
    // was cloned along with the value.
    EXPECT_EQ(cloned->primVal3(), 7.0);
    // Assign returns 0 on success and changes the existing object in place: it was created as a
    // custom primitive and is now a sphere.
    EXPECT_EQ(registry.assign("ObjectP", made.get(), sphere.get(), 0), 0);
    EXPECT_EQ(static_cast<ObjectP*>(made.get())->primitiveType(), kPrimitiveSphere);
}

TEST_F(ObjectPTest, SharesSettingToleratesExtraDefaultEntriesInModeOneOnly) {
    ObjectP a(&scene, "a");
    ObjectP b(&scene, "b");
    a.materialStackSet(false).append(stackNaming("gold"));
    b.materialStackSet(false).append(stackNaming("gold"));
    // The back lists match, but b now has two front stacks against one in a. The surplus one names
    // the default material, which mode 1 overlooks and mode 0 does not.
    b.materialStackSet(true).append(stackNaming(kDefaultMaterialName));
    EXPECT_TRUE(a.sharesSetting(1, &b));
    EXPECT_FALSE(a.sharesSetting(0, &b));
    // A surplus stack with another material is a real difference, even in mode 1.
    b.materialStackSet(true).append(stackNaming("steel"));
    EXPECT_FALSE(a.sharesSetting(1, &b));
    EXPECT_FALSE(a.sharesSetting(1, nullptr));
}

TEST_F(ObjectPTest, UnknownMaterialStillMarksRewiresAndPushes) {
    // A fragment keeps its normals, so nothing recomputes and clears the bit.
    ObjectP object(&scene, "o");
    object.setFlag(ObjectFlags::isFragment, true);
    // With all bits cleared first, bit 0x4 can only come from the setPartMaterial call below.
    object.clearChangeBits(~0u);
    object.setPartMaterial(0, "no such material", true);
    EXPECT_TRUE(object.hasChangeBits(0x4));
    EXPECT_STREQ(object.materialStackSet(true).at(0)->materialName(0), "defaultMtl");
    // A part no element can name does not grow the lists.
    object.setPartMaterial(1 << 30, "no such material", true);
    EXPECT_EQ(object.materialStackSet(true).count(), 1);
}

TEST_F(ObjectPTest, NullObjectsHaveNoGeometryAndCustomGeometryOneMeshForBothQualities) {
    std::unique_ptr<ObjectP> group(ObjectP::createNullObject(&scene, "g", 1));
    std::unique_ptr<ObjectP> plain(ObjectP::createNullObject(&scene, "n", 0));
    for (ObjectP* o : {group.get(), plain.get()}) {
        // An arbitrary value that must survive the call: when there is no geometry, the stamp is
        // left unwritten.
        uint64_t stamp = 12345;
        EXPECT_EQ(o->dynGeometry(1, &stamp), nullptr);
        EXPECT_EQ(stamp, 12345u);
        EXPECT_EQ(o->dynGeometryMesh(0), nullptr);
        EXPECT_EQ(o->elementMaterial(0, true, 0), -1);
        EXPECT_EQ(o->materialStackForElement(0, true, 0), nullptr);
        // Without geometry the normal falls back to one with z = 1.
        const Vector3 n = o->elementNormal(0, 0);
        EXPECT_EQ(n.z, 1.0);
    }

    std::unique_ptr<ObjectP> custom(
        ObjectP::fromPackedGeometry(&scene, "box", mesh_object::makeBox({0, 0, 0}, 1.0)));
    // Unlike a plainly constructed object, one made from packed geometry starts without a front
    // stack.
    EXPECT_TRUE(custom->materialStackSet(true).isEmpty());
    PackedObjDB* preview = custom->dynGeometryMesh(0);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview, custom->dynGeometryMesh(1));
    // The box has 6 faces with 4 vertices each and shares none between faces, hence 24.
    EXPECT_EQ(preview->vertexCount(), 24);
    EXPECT_EQ(custom->dynGeometryPort(1), custom->findPort("CustomGeometryDyn"));
    EXPECT_FALSE(custom->needsRecompute(1));
    // Valid elements are 0 to 5, so -1 and 6 test both ends and give -1.
    EXPECT_EQ(custom->elementMaterial(-1, true, 0), -1);
    EXPECT_EQ(custom->elementMaterial(6, true, 0), -1);
    // Faces carry front part f % 2 and back part 2 + f % 2.
    EXPECT_EQ(custom->elementMaterial(1, true, 0), 1);
    // Until the backMaterial flag is set, the back side answers with the front part, 1 % 2 = 1.
    // With the flag it becomes 2 + 1 % 2 = 3.
    EXPECT_EQ(custom->elementMaterial(1, false, 0), 1);
    custom->setFlag(ObjectFlags::backMaterial, true);
    EXPECT_EQ(custom->elementMaterial(1, false, 0), 3);
}

// A character object whose face names the block.
class CharacterOf : public ObjectP, public TextCharacterInterface {
  public:
    CharacterOf(Scene* scene, const char* name, SceneMember* block)
        : ObjectP(scene, name), block_(block) {}
    bool textCharacterBlock(SceneMember** blockOut) const override {
        // The out pointer is optional; a caller that passes null still learns that there is a
        // block.
        if (blockOut != nullptr) *blockOut = block_;
        return true;
    }
    int textCharIndex() const override { return 0; }
    void setTextCharIndex(int /*index*/) override {}

  private:
    // Not owned: the block has to outlive the character.
    SceneMember* block_;
};

TEST_F(ObjectPTest, RenamingATextBlockGroupRenamesItsBlockUniquely) {
    std::unique_ptr<ObjectP> group(ObjectP::createNullObject(&scene, "g", 1));
    ObjectP block(&scene, "blk");
    CharacterOf character(&scene, "c", &block);
    // Occupies the name that the block would otherwise get, which forces the rename to find a
    // different one.
    ObjectP taken(&scene, "Title Block");
    group->addChild(character.nameHandle());
    group->setName("Title");
    EXPECT_STREQ(group->nameHandle().name(), "Title");
    EXPECT_NE(std::string(block.nameHandle().name()), "Title Block");
    // A result of 0 from rfind with start 0 means that the name begins with "Title Block".
    // Together with the check above, something must have been added to make it unique.
    EXPECT_EQ(std::string(block.nameHandle().name()).rfind("Title Block", 0), 0u);
    // A plain null leaves the block alone.
    std::unique_ptr<ObjectP> plain(ObjectP::createNullObject(&scene, "n", 0));
    // The same character is used again, so the kind of null is what decides whether the block is
    // renamed.
    plain->addChild(character.nameHandle());
    plain->setName("Other");
    EXPECT_EQ(std::string(block.nameHandle().name()).rfind("Title Block", 0), 0u);
}

// An object cloned into another scene names its materials in that scene's table: the scene it
// came from may be freed first, and the copy must neither lose the names nor release handles into
// the freed table when its own scene goes.
TEST_F(ObjectPTest, ClonesIntoAnotherSceneOutliveTheSourceScene) {
    // Declared outside the inner block, so that it is still alive once the source scene has been
    // freed at the block's end.
    SceneX target;
    ObjectP* copy = nullptr;
    {
        auto source = std::make_unique<SceneX>();
        auto* object = new ObjectP(source.get(), "thing");
        // Front, back and draw lists each get their own name, so a failure shows which list was
        // not carried over.
        object->materialStackSet(true).at(0)->setMaterialAt(0,
                                                            NameHandle(source->nameTable(), "Red"));
        // The back list of a new object is empty, so it needs a stack before at(0) can be used.
        object->materialStackSet(false).append(newMaterialStack());
        object->materialStackSet(false).at(0)->setMaterialAt(
            0, NameHandle(source->nameTable(), "Back"));
        object->drawStackList(true).at(0)->setMaterialAt(0,
                                                         NameHandle(source->nameTable(), "Shown"));
        copy = ObjectP::cloneNamed(&target, "twin", *object);
        ASSERT_NE(copy, nullptr);
    }
    // Checked after the source scene is gone: the names must exist in the target's own table, and
    // the copy's stacks must still read them.
    for (const char* name : {"Red", "Back", "Shown"})
        EXPECT_TRUE(target.nameTable()->contains(name, true, false)) << name;
    EXPECT_STREQ(copy->materialStackSet(true).at(0)->materialName(0), "Red");
    EXPECT_STREQ(copy->materialStackSet(false).at(0)->materialName(0), "Back");
    EXPECT_STREQ(copy->drawStackList(true).at(0)->materialName(0), "Shown");
}

}  // namespace object_p_test
