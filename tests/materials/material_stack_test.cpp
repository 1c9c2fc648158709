/*
 * Checks MaterialStack and its items: the text they write and read, how names become materials,
 * the queries over the items, and copying within and between scenes. Reading leaves an item with a
 * pending name; resolving the names against a scene turns them into handles, which then follow
 * renames and outlast the material. Copied stacks share their items until one side changes. Most
 * tests work on bare stacks with Swatch members as materials; the later ones go through an object
 * style and through a scene file saved, loaded and saved again. Expected text is compared whole,
 * so line order and number format count.
 */
#include "materials/material_stack.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>

#include "core/command_io.h"
#include "materials/material_services.h"
#include "materials/material_x.h"
#include "objects/object_classes.h"
#include "objects/object_p.h"
#include "objects/object_x_style.h"
#include "scene/member_class_registry.h"
#include "scene/object.h"
#include "scene/scene_loader.h"
#include "scene/scene_x.h"
#include "tests/scene/keyword_lines.h"
#include "tests/scene/scene_test_members.h"
#include "tests/support/scene_files.h"
#include "tests/support/started_program.h"

namespace material_stack_test {

// A material member of the tests: a name, and the copy constructor of the merge operations.
class Swatch : public SceneMember {
  public:
    Swatch(Scene* scene, const char* name) : SceneMember(scene, kMemberMaterial, name) {
        registerCommands();
    }
    // The merge form, reached through the copyFrom callback of swatchClass(). Like the first
    // constructor it registers the commands, so a copy is set up as a new member is.
    Swatch(Scene* scene, const Swatch& source, MergeMode mode)
        : SceneMember(scene, kMemberMaterial, source, mode) {
        registerCommands();
    }
    NameTable& commandTable() override {
        static NameTable table(kCommandTableBuckets);
        return table;
    }
    const char* className() const override { return "Swatch"; }
    int32_t typeId() const override { return kMemberMaterial; }
    void markWithDependencies() override { setMarked(1); }

    // Raised by the assign callback of swatchClass(), so a test can tell an overwritten member
    // from an untouched one.
    int assignedFrom = 0;
};

// Supplies the two operations that copying between scenes needs: copyFrom builds a new member in
// the target scene, and assign overwrites an existing one. Both cast without a check, so the class
// may be registered for Swatch members only.
MemberClass swatchClass() {
    MemberClass c;
    c.copyFrom = [](Scene* scene, SceneMember* source, MergeMode mode) -> SceneMember* {
        return new Swatch(scene, *static_cast<Swatch*>(source), mode);
    };
    c.assign = [](SceneMember* target, SceneMember*, MergeMode) {
        // Counts the call and copies nothing, which is enough to see that the member was chosen
        // for overwriting.
        ++static_cast<Swatch*>(target)->assignedFrom;
        return 0;
    };
    return c;
}

// Gives the text in the plain form of the literals below. Where the indentation matters, tests
// compare the output of writeLines() directly.
std::string lines(CommandEnabler& block) {
    return keyword_lines::plainLines(keyword_lines::writeLines(block));
}

// Adds the closing line that ends the block, so text must end with a newline of its own and leave
// out the item's begin line. Returns 0 on success.
int readItem(MaterialStackItem& item, const std::string& text) {
    return keyword_lines::readLines(item, text + "end MaterialStackItem\n");
}

// Works like readItem(), but the items inside the text need their own begin and end lines.
int readStack(MaterialStack& stack, const std::string& text) {
    return keyword_lines::readLines(stack, text + "end MaterialStack\n");
}

// Compared as a whole, so it also fixes the order of the lines. The groups applyObjectMatrix and
// transform are absent because a new item has neither.
const char kDefaultItemLines[] =
    "material \"\"\n"
    "applySpread 0\n"
    "applyWidth 100\n"
    "applyHeight 100\n"
    "applyCenter 0 0 0\n"
    "mappingStyle \"UVP\"\n"
    "blendingAmount 1\n"
    "blendingStyle \"Normal\"\n"
    "tilingStyle \"Repeat\"\n"
    "tilingX 1\n"
    "tilingY 1\n";

// Every field away from its default, both optional groups present.
const char kFullItemLines[] =
    "material \"Black.7\"\n"
    "applySpread 1\n"
    "applyWidth 0\n"
    "applyHeight 12.5\n"
    "applyCenter -0.223476 24.696 0\n"
    "applyObjectMatrix\n"
    "\t2 0 0 0\n"
    "\t0 1 0 0\n"
    "\t0 0 1 0\n"
    "\t5 -6 7 1\n"
    "mappingStyle \"CylindricalY\"\n"
    "blendingAmount 0.5\n"
    "blendingStyle \"SoftLight\"\n"
    "tilingStyle \"Mirror\"\n"
    "tilingX 2\n"
    "tilingY 3.25\n"
    "transform\n"
    "\t1 2 3\n"
    "\t25 -50 0\n"
    "\t0 0 90\n"
    "\t2 0.5 1\n";

class MaterialStackTest : public ::testing::Test {
  protected:
    // Runs before each test, so start() is called many times in one process. The scene is a member
    // of the fixture and already exists by then.
    void SetUp() override { started_program::start(); }

    SceneX scene;
};

TEST_F(MaterialStackTest, ANewItemWritesTheDefaultNamesAndNoOptionalGroups) {
    MaterialStackItem item;
    EXPECT_EQ(lines(item), kDefaultItemLines);
    EXPECT_FALSE(item.hasTextureTransform());
    EXPECT_TRUE(item.isTiled());
}

TEST_F(MaterialStackTest, WriteReadWriteIsByteIdentical) {
    MaterialStackItem item;
    // Reads into a default item, and the full text has no field at its default, so a line the
    // reader dropped would show in the comparison.
    ASSERT_EQ(readItem(item, kFullItemLines), 0);
    EXPECT_EQ(lines(item), kFullItemLines);
    EXPECT_TRUE(item.hasTextureTransform());
    EXPECT_EQ(item.mappingStyle, kMappingCylindricalY);
    EXPECT_EQ(item.blendingStyle, 5);
    // No scene has resolved the name, so it is still pending.
    EXPECT_STREQ(item.pendingMaterialName().c_str(), "Black.7");

    // The same through a stack of two items, indented as blocks nest.
    MaterialStack stack;
    const std::string text = "begin MaterialStackItem\n" + std::string(kFullItemLines) +
                             "end MaterialStackItem\nbegin MaterialStackItem\n" +
                             kDefaultItemLines + "end MaterialStackItem\n";
    ASSERT_EQ(readStack(stack, text), 0);
    ASSERT_EQ(stack.itemCount(), 2);
    // Keeps the indentation of the nested blocks, which the comparison after the second read then
    // covers too.
    const std::string written = keyword_lines::writeLines(stack);
    MaterialStack again;
    ASSERT_EQ(readStack(again, keyword_lines::plainLines(written)), 0);
    EXPECT_EQ(keyword_lines::writeLines(again), written);
    EXPECT_TRUE(again.equals(stack));
}

TEST_F(MaterialStackTest, OldAndUnknownNamesReadAsTheirStyles) {
    struct Case {
        const char* line;
        const char* written;  // the line the next save holds
    };
    // An unknown name is no error: the read returns 0 and the style becomes "UVP", "Repeat" or
    // "Normal". Names are matched with their case, so "planarz" is unknown, while quotes are
    // optional. Some old names map to current ones, such as "PlanarZLocal" to "PlanarZ", but
    // "CylindricalXLocal" does not. A flag takes any of the forms shown and is written as 0 or 1.
    const Case cases[] = {
        {"mappingStyle \"PlanarZLocal\"", "mappingStyle \"PlanarZ\""},
        {"mappingStyle \"SphericalLocal\"", "mappingStyle \"Spherical\""},
        {"mappingStyle \"PlanarNYLocal\"", "mappingStyle \"PlanarNY\""},
        {"mappingStyle \"CylindricalXLocal\"", "mappingStyle \"UVP\""},
        {"mappingStyle \"planarz\"", "mappingStyle \"UVP\""},
        {"mappingStyle Drawing", "mappingStyle \"Drawing\""},
        {"tilingStyle \"NoneClip\"", "tilingStyle \"NoneClip\""},
        {"tilingStyle \"Tile\"", "tilingStyle \"Repeat\""},
        {"blendingStyle \"Soft Light\"", "blendingStyle \"SoftLight\""},
        {"blendingStyle \"MagicGlue3\"", "blendingStyle \"MagicGlue3\""},
        {"blendingStyle \"Darken\"", "blendingStyle \"Normal\""},
        {"applySpread on", "applySpread 1"},
        {"applySpread 7", "applySpread 1"},
    };
    for (const Case& c : cases) {
        MaterialStackItem item;
        ASSERT_EQ(readItem(item, std::string(c.line) + "\n"), 0) << c.line;
        // The newline in the search text makes the match end with the line, so "applySpread 1"
        // cannot match a longer number.
        EXPECT_NE(lines(item).find(std::string(c.written) + "\n"), std::string::npos) << c.line;
    }
    // Values outside the tables write the first names.
    MaterialStackItem odd;
    // Writing differs from reading here: a mapping number outside the table is saved as "UV",
    // whereas an unknown mapping name is read as "UVP".
    odd.mappingStyle = 99;
    odd.tilingStyle = 0;
    odd.blendingStyle = 12;
    const std::string text = lines(odd);
    EXPECT_NE(text.find("mappingStyle \"UV\"\n"), std::string::npos);
    EXPECT_NE(text.find("tilingStyle \"Repeat\"\n"), std::string::npos);
    EXPECT_NE(text.find("blendingStyle \"Normal\"\n"), std::string::npos);
}

TEST_F(MaterialStackTest, FailedReadsFailAndKeepTheField) {
    // The lists are too short: the matrix has 14 of its 16 numbers and the transform 11 of its 12.
    // "nan" and "inf" are refused although C number parsing would accept them.
    const char* damaged[] = {
        "applyWidth wide\n",
        "applyCenter 1 2 x\n",
        "applyObjectMatrix 1 0 0 0 0 1 0 0 0 0 1 0 5 5\n",
        "tilingX nan\n",
        "blendingAmount inf\n",
        "transform 1 2 3 4 5 6 7 8 9 10 11\n",
        "applySpread maybe\n",
    };
    for (const char* text : damaged) {
        MaterialStackItem item;
        EXPECT_NE(readItem(item, text), 0) << text;
        // A partly good line must not be taken in part: "applyCenter 1 2 x" leaves the centre at 0
        // 0 0, not 1 2 0.
        EXPECT_EQ(lines(item), kDefaultItemLines) << text;
    }
    // Blocks of the wrong class fail and leave the stack as it was.
    MaterialStack stack;
    // A stack accepts MaterialStackItem blocks, so the begin line of another class fails before an
    // item is added.
    EXPECT_NE(readStack(stack, "begin MaterialX\n"), 0);
    EXPECT_EQ(stack.itemCount(), 0);
    MaterialStackItem item;
    // The end line has to name the block's own class.
    EXPECT_NE(keyword_lines::readLines(item, "end MaterialStack\n"), 0);
}

TEST_F(MaterialStackTest, TheTextureMatrixTakesTranslationTurnAndScale) {
    struct Case {
        const char* name;
        Vector3 translate, rotate, scale;
        double u, v;  // where the texture point (0.75, 0.5) goes
    };
    // The matrix moves the lookup point, so the image appears to move the other way: 25 percent
    // right takes u from 0.75 to 0.5. Scale and turn work about the centre (0.5, 0.5). Doubling
    // gives 0.5 + 0.25 / 2 = 0.625; the quarter turn takes the offset (0.25, 0) to (0, -0.25),
    // which is the point (0.5, 0.25).
    const Case cases[] = {
        {"identity", {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, 0.75, 0.5},
        {"moved 25% right", {25, 0, 0}, {0, 0, 0}, {1, 1, 1}, 0.5, 0.5},
        {"doubled", {0, 0, 0}, {0, 0, 0}, {2, 2, 1}, 0.625, 0.5},
        {"scale 0 counts as 1", {0, 0, 0}, {0, 0, 0}, {0, 1, 1}, 0.75, 0.5},
        {"quarter turn", {0, 0, 0}, {0, 0, 90}, {1, 1, 1}, 0.5, 0.25},
    };
    for (const Case& c : cases) {
        NodeTransform t("trs", "xyz");
        t.setTranslate(c.translate.x, c.translate.y, c.translate.z);
        t.setRotate(c.rotate.x, c.rotate.y, c.rotate.z);
        t.setScale(c.scale.x, c.scale.y, c.scale.z);
        MaterialStackItem item;
        item.setTransform(t);
        const Vector3 p = Matrix4::transformPoint(item.textureMatrix(), Vector3{0.75, 0.5, 0.0});
        EXPECT_NEAR(p.x, c.u, 1e-7) << c.name;
        EXPECT_NEAR(p.y, c.v, 1e-7) << c.name;
        // Scale 0 counts as 1, so that case equals the identity and must report no transform
        // either.
        const bool identity =
            std::strcmp(c.name, "identity") == 0 || std::strcmp(c.name, "scale 0 counts as 1") == 0;
        EXPECT_EQ(item.hasTextureTransform(), !identity) << c.name;
    }
}

TEST_F(MaterialStackTest, ItemsResolveTheirMaterialsByName) {
    auto* black = new Swatch(&scene, "Black");
    // Shares the scene's names with the material but is of another kind, so resolving must not
    // accept it.
    new scene_test_members::TestMember(&scene, kMemberObject, "NotAMaterial");
    MaterialStack stack;
    ASSERT_EQ(readStack(stack,
                        "begin MaterialStackItem\nmaterial \"Black\"\nend "
                        "MaterialStackItem\nbegin MaterialStackItem\nmaterial "
                        "\"NotAMaterial\"\nend MaterialStackItem\n"),
              0);
    // Until the owner resolves them the items hold names only.
    EXPECT_EQ(stack.firstMaterial(), nullptr);
    EXPECT_STREQ(stack.materialName(0), "Black");
    // Looks the pending names up in this scene. A bare stack has no owner to do so, hence the
    // direct call.
    stack.resolveMaterialNames(&scene);
    EXPECT_EQ(stack.firstMaterial(), black);
    EXPECT_TRUE(stack.materialExists(0));
    EXPECT_FALSE(stack.materialExists(1));  // a member, but not a material
    EXPECT_TRUE(stack.usesMaterial(black));

    // A renamed material is followed, a deleted one reads as none but keeps its name.
    black->setName("Ink");
    EXPECT_STREQ(stack.materialName(0), "Ink");
    delete black;
    // The item holds a name handle and not the member itself, so after the delete there is no
    // dangling pointer to follow.
    EXPECT_EQ(stack.firstMaterial(), nullptr);
    EXPECT_STREQ(stack.materialName(0), "Ink");

    MaterialStackItem a, b;
    a.setPendingMaterialName("Black.7");
    b.setPendingMaterialName("Black");
    // A number after the dot is left out of the comparison: "Black.7" matches "Black", while
    // "Blue" does not.
    EXPECT_TRUE(a.sameMaterialName(b));
    b.setPendingMaterialName("Blue");
    EXPECT_FALSE(a.sameMaterialName(b));
}

TEST_F(MaterialStackTest, StackQueries) {
    auto* gold = new Swatch(&scene, "Gold");
    new Swatch(&scene, "defaultMtl");
    MaterialStack stack;
    // An empty stack answers its queries with false, null or 0, so callers need not check the
    // count first.
    EXPECT_FALSE(stack.hasNonDefaultMaterial());
    EXPECT_EQ(stack.item(0), nullptr);
    EXPECT_EQ(stack.topMappingStyle(), 0);

    // Four items: 0 to 2 added with no material and default settings.
    stack.setMaterialAt(3, gold->nameHandle());
    ASSERT_EQ(stack.itemCount(), 4);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(stack.item(i)->material(), nullptr);
        EXPECT_EQ(lines(*stack.item(i)), kDefaultItemLines);
    }
    EXPECT_EQ(stack.item(3)->material(), gold);
    EXPECT_TRUE(stack.hasNonDefaultMaterial());

    // Mapping needs come from items with a material only.
    stack.item(0)->mappingStyle = kMappingCubic;
    stack.item(3)->mappingStyle = kMappingPlanarNX;
    // The needs are bit flags joined over the items: 0x4 for PlanarNX and 0x10 for Cubic. Item 0
    // is cubic but has no material yet, so its flag is missing.
    EXPECT_EQ(stack.mappingNeeds(), 0x4);
    stack.item(0)->setMaterial(gold->nameHandle());
    // With a material on item 0 both flags are set: 0x10 + 0x4 = 0x14. Switching item 3 off then
    // takes 0x4 away again.
    EXPECT_EQ(stack.mappingNeeds(), 0x14);
    stack.item(3)->active = false;
    EXPECT_EQ(stack.mappingNeeds(), 0x10);

    // A blend amount below 1 lets what is below show through.
    EXPECT_FALSE(stack.visibleMaterialHas(0, nullptr));
    // Item 1 has no material, yet its blend amount alone changes the answer.
    stack.item(1)->blendingAmount = 0.5;
    EXPECT_TRUE(stack.visibleMaterialHas(0, nullptr));

    MaterialStack single;
    // Builds the handle from the table and the name; it leads to the Swatch of that name added
    // above.
    single.setMaterialAt(0, NameHandle(scene.nameTable(), "defaultMtl"));
    EXPECT_TRUE(single.isDefaultMaterial());
    EXPECT_FALSE(single.hasNonDefaultMaterial());
    // The default material does not count as the stack's own, even though it was set explicitly.
    EXPECT_FALSE(single.hasOwnMaterial());
    single.setMaterialAt(0, gold->nameHandle());
    EXPECT_TRUE(single.hasOwnMaterial());

    DynArray<NameHandle> names;
    stack.collectMaterialNames(names);
    EXPECT_EQ(names.count(), 2);
}

TEST_F(MaterialStackTest, StyleAndSeeThroughQueriesAskTheMaterial) {
    // Real MaterialX members are needed here, because the style is a property of the material and
    // Swatch has none.
    auto* toon = new MaterialX(&scene, "toon");
    toon->setMaterialStyle(kStyleCartoon);
    auto* wire = new MaterialX(&scene, "wire");
    wire->setMaterialStyle(kStyleWireframe);
    MaterialStack stack;
    stack.setMaterialAt(0, toon->nameHandle());
    EXPECT_TRUE(stack.usesMaterialStyle(kStyleCartoon));
    EXPECT_FALSE(stack.usesMaterialStyle(kStyleWireframe));
    EXPECT_EQ(stack.findMaterialWithStyle(kStyleCartoon), toon);
    EXPECT_FALSE(stack.visibleMaterialHas(0, nullptr));

    stack.setMaterialAt(1, wire->nameHandle());
    EXPECT_TRUE(stack.usesMaterialStyle(kStyleWireframe));
    // The cartoon material alone gave false; the wireframe one above it lets what lies below be
    // seen.
    EXPECT_TRUE(stack.visibleMaterialHas(0, nullptr));
    // Inactive items count for nothing.
    stack.item(1)->active = false;
    EXPECT_FALSE(stack.usesMaterialStyle(kStyleWireframe));
    EXPECT_FALSE(stack.visibleMaterialHas(0, nullptr));
    EXPECT_EQ(stack.findMaterialWithStyle(kStyleWireframe), nullptr);
    EXPECT_FALSE(stack.usesMissingImage());
}

TEST_F(MaterialStackTest, CopySettingsKeepsOrTakesTheMaterials) {
    auto* gold = new Swatch(&scene, "Gold");
    auto* ink = new Swatch(&scene, "Ink");
    MaterialStack mine;
    mine.setMaterialAt(0, gold->nameHandle());
    MaterialStack theirs;
    // Creates items 0 and 1, with item 0 still empty; the next line gives it a material of its
    // own.
    theirs.setMaterialAt(1, ink->nameHandle());
    theirs.item(0)->setMaterial(ink->nameHandle());
    theirs.item(0)->tilingX = 4.0;

    MaterialStack kept = mine;
    // With false an item keeps the material it has and takes the other settings, such as tilingX
    // 4. Item 1 does not exist in mine, so it arrives complete with its material, Ink.
    kept.copySettingsFrom(theirs, false);
    ASSERT_EQ(kept.itemCount(), 2);
    EXPECT_EQ(kept.item(0)->material(), gold);
    EXPECT_EQ(kept.item(0)->tilingX, 4.0);
    EXPECT_EQ(kept.item(1)->material(), ink);

    MaterialStack taken = mine;
    // With true the materials come along too, so Gold on item 0 gives way to Ink.
    taken.copySettingsFrom(theirs, true);
    EXPECT_EQ(taken.item(0)->material(), ink);
}

// Copies share their items until one changes (a text's letters copy their style's stacks): every
// change, on either side, leaves the other stack as it was, written byte for byte.
TEST_F(MaterialStackTest, CopiesShareTheirItemsUntilEitherChanges) {
    auto* gold = new Swatch(&scene, "Gold");
    auto* ink = new Swatch(&scene, "Ink");
    MaterialStack base;
    base.setMaterialAt(1, gold->nameHandle());
    base.item(0)->tilingX = 3.0;
    const Matrix4 shift = Matrix4::translationMatrix(1.0, 2.0, 3.0);
    // Every entry changes the stack by another route, including a write through the pointer that
    // item() returns. A new method that changes a stack belongs in this list, or a missing split
    // of the shared items would go unseen.
    const std::function<void(MaterialStack&)> changes[] = {
        [&](MaterialStack& s) { s.setMaterialAt(0, ink->nameHandle()); },
        [&](MaterialStack& s) { s.item(1)->blendingAmount = 0.5; },
        [&](MaterialStack& s) { s.appendItem(); },
        [&](MaterialStack& s) { s.setTopApplySize(7.0, 9.0); },
        [&](MaterialStack& s) {
            s.fitTopItem(&shift, 4.0, 5.0, Vector3{1.0, 1.0, 1.0});
        },
        [&](MaterialStack& s) {
            // The temporary shares its items with s, so this copies a stack from itself. That
            // leaves the text as it was, so an item is appended to give the difference checked
            // below.
            s.copySettingsFrom(MaterialStack(s), true);
            s.appendItem();
        },
        [&](MaterialStack& s) { s.clear(); },
    };
    const std::string before = keyword_lines::writeLines(base);
    for (size_t k = 0; k < std::size(changes); ++k) {
        for (bool changeTheCopy : {true, false}) {
            SCOPED_TRACE(testing::Message()
                         << "change " << k
                         << (changeTheCopy ? " of the copy" : " of the original"));
            MaterialStack original = base;
            MaterialStack copy = original;
            // The const overload of item() looks without splitting. The other one hands out an
            // item that may be written to, so calling it would separate the stacks and the
            // addresses would differ.
            EXPECT_EQ(std::as_const(copy).item(0), std::as_const(original).item(0));
            MaterialStack& changed = changeTheCopy ? copy : original;
            MaterialStack& other = changeTheCopy ? original : copy;
            changes[k](changed);
            // Guards the test itself: a change without effect would let the comparison of the
            // other stack pass for nothing.
            EXPECT_NE(keyword_lines::writeLines(changed), before);
            EXPECT_EQ(keyword_lines::writeLines(other), before);
            EXPECT_TRUE(other.equals(base));
        }
    }
    // The original shares its items with base as well, so base must come unchanged through all 14
    // runs, seven changes on two sides.
    EXPECT_EQ(keyword_lines::writeLines(base), before);
}

TEST_F(MaterialStackTest, CopiesIntoAnotherSceneResolveByMode) {
    // Makes the Swatch callbacks known for this test, so that mode 2 can duplicate a member and
    // mode 0 can overwrite one.
    scene_test_members::ScopedClass registered("Swatch", swatchClass());
    auto* gold = new Swatch(&scene, "Gold");
    new Swatch(&scene, "defaultMtl");
    MaterialStack source;
    source.setMaterialAt(0, gold->nameHandle());
    source.setMaterialAt(1, NameHandle(scene.nameTable(), "defaultMtl"));
    source.setMaterialAt(2, NameHandle(scene.nameTable(), "Lost"));  // resolves to nothing
    source.item(0)->tilingY = 3.0;

    // Mode 5 takes the names over, interned in the target's own table (the source scene may go
    // first); within the scene the very same entries.
    {
        SceneX target;
        MaterialStack copy;
        copy.copyFrom(&target, source, 5);
        ASSERT_EQ(copy.itemCount(), 3);
        // The handle must belong to the target's table, since one into the source's table would be
        // left behind when that scene goes.
        EXPECT_EQ(copy.item(0)->materialHandle().table(), target.nameTable());
        EXPECT_STREQ(copy.item(0)->materialName(), "Gold");
        EXPECT_EQ(copy.item(0)->tilingY, 3.0);
        MaterialStack here;
        here.copyFrom(&scene, source, 5);
        EXPECT_EQ(here.item(0)->materialHandle().entry(), gold->nameHandle().entry());
    }
    // Mode 2 duplicates every material but "defaultMtl"; a lost name is kept, in the target.
    {
        SceneX target;
        new Swatch(&target, "defaultMtl");
        // Taken after the target has its own "defaultMtl", so the rise by one is the copy of Gold
        // and nothing else.
        const int before = target.materialCount();
        MaterialStack copy;
        copy.copyFrom(&target, source, 2);
        EXPECT_EQ(target.materialCount(), before + 1);
        ASSERT_NE(copy.item(0)->material(), nullptr);
        EXPECT_EQ(copy.item(0)->material()->scene(), &target);
        EXPECT_STREQ(copy.item(1)->materialName(), "defaultMtl");
        // The default material is not duplicated; the name finds the member the target already
        // has.
        EXPECT_EQ(copy.item(1)->material()->scene(), &target);
        EXPECT_EQ(copy.item(2)->materialHandle().table(), target.nameTable());
        EXPECT_STREQ(copy.item(2)->materialName(), "Lost");
    }
    // Mode 0 into a scene that has the material overwrites it and shares it.
    {
        SceneX target;
        auto* existing = new Swatch(&target, "Gold");
        MaterialStack copy;
        copy.copyFrom(&target, source, 0);
        EXPECT_EQ(copy.item(0)->material(), existing);
        // The assign callback ran once, and the item points to the member that was there before,
        // not to a second Gold.
        EXPECT_EQ(existing->assignedFrom, 1);
    }
    // Mode 0 within the scene keeps the handle.
    MaterialStack same;
    same.copyFrom(&scene, source, 0);
    EXPECT_EQ(same.item(0)->material(), gold);
    EXPECT_TRUE(same.equals(source));
}

TEST_F(MaterialStackTest, TheObjectBaseGetsRealStacks) {
    auto* gold = new Swatch(&scene, "Gold");
    EXPECT_NE(dynamic_cast<MaterialStack*>(newMaterialStack().get()), nullptr);
    // Both factories return the base type PartMaterialStack, so a cast has to confirm that the
    // full MaterialStack stands behind it.
    const std::unique_ptr<PartMaterialStack> single = makeSingleMaterialStack(gold);
    ASSERT_NE(dynamic_cast<MaterialStack*>(single.get()), nullptr);
    // A stack made this way starts with "UV", unlike a plain new item, which writes "UVP".
    EXPECT_EQ(single->topMappingStyle(), kMappingUV);
    EXPECT_STREQ(single->materialName(0), "Gold");

    // Fitting the top item sets its projection, which the samples then carry.
    Matrix4 world = Matrix4::translationMatrix(1, 2, 3);
    // The height of 0 is deliberate: its inverse is given as 1 instead of a division by zero,
    // while the width gives 1 / 40 = 0.025.
    single->fitTopItem(&world, 40.0, 0.0, Vector3{1, 2, 3});
    MappingSample sample;
    single->loadTopApply(sample);
    EXPECT_TRUE(sample.applySpread);
    EXPECT_EQ(sample.applyWidth, 40.0);
    EXPECT_EQ(sample.inverseWidth, 1.0 / 40.0);
    EXPECT_EQ(sample.inverseHeight, 1.0);
    EXPECT_TRUE(sample.applyMatrix == world);
}

TEST_F(MaterialStackTest, AStackReadInsideAMemberResolvesInItsScene) {
    auto* gold = new Swatch(&scene, "Gold");
    auto* style = new ObjectXStyle(&scene, "s", ObjectXStyle::kAllParts);
    // The 2 after MaterialStack is the part number, the same one that is asked for below. The test
    // makes no resolve call: reading the member to its end does that with the member's scene.
    ASSERT_EQ(keyword_lines::readLines(*style,
                                       "begin MaterialStack 2\n"
                                       "begin MaterialStackItem\n"
                                       "material \"Gold\"\n"
                                       "mappingStyle \"Cubic\"\n"
                                       "end MaterialStackItem\n"
                                       "end MaterialStack\n"
                                       "end ObjectXStyle\n"),
              0);
    auto* stack = dynamic_cast<MaterialStack*>(style->materialStackForPart(2, true));
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(stack->firstMaterial(), gold);
    EXPECT_EQ(stack->mappingNeeds(), 0x10);
}

using ObjectFiles = scene_files::WithSceneFiles<MaterialStackTest>;

TEST_F(ObjectFiles, AnObjectsStacksRoundTripThroughAFile) {
    started_program::start();
    auto* ball = ObjectP::createSphere(&scene, "Ball", 3.0);
    ball->setFileType(0);  // "Unknown" reads back as the own format
    MaterialStack stack;
    MaterialStackItem& base = stack.appendItem();
    // Fills the item inside the stack through the reference. Everything done to base comes before
    // the second item is appended.
    ASSERT_EQ(readItem(base, kFullItemLines), 0);
    // A name without a member is kept and written as it is.
    base.setMaterial(NameHandle(scene.nameTable(), "Gold"));
    MaterialStackItem& over = stack.appendItem();
    over.mappingStyle = kMappingCamera;
    over.applyCenter = Vector3{1.5, 1.0, 1.0};
    // Hands the local stack to part 1 of the sphere, which is what the file then holds.
    ball->setMaterialStack(1, &stack, true);

    const std::string first = write(scene, "first.vlscene");
    SceneX read;
    ASSERT_EQ(loadSceneFile(first.c_str(), &read, false), 0);
    const std::string second = write(read, "second.vlscene");
    // Compares the complete files, so a field lost or altered in loading shows up wherever it
    // stands.
    EXPECT_EQ(readAll(first), readAll(second));
    // Two files that both lack the stack would also be equal, so this makes sure that it was
    // written.
    EXPECT_NE(readAll(first).find("mappingStyle \"Camera\""), std::string::npos);
}

}  // namespace material_stack_test
