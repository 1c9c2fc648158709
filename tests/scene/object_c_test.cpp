/*
 * Checks a cluster scene object against a live scene: its defaults, its text form, renaming,
 * bounds, rebuild state, materials, copies, membership and deletion. Clusters hold their members
 * by name, so much of the file adds names with or without a matching object and then looks at what
 * the scene still finds. The fixture gives each test its own scene and collects alerts in a global
 * list, while two helpers turn a cluster into text and feed text back into it. Within a test the
 * steps build on each other, so counters, masks and material counts expected later depend on the
 * calls made earlier.
 */
#include "scene/object_c.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/alert_message.h"
#include "core/command_io.h"
#include "core/name_table.h"
#include "scene/group.h"
#include "scene/member_class_registry.h"
#include "scene/root.h"
#include "scene/scene_x.h"
#include "tests/scene/object_test_support.h"
#include "tests/scene/scene_test_members.h"

namespace object_c_test {

using object_test_support::writeLines;
using scene_test_members::ScopedClass;
using scene_test_members::TestCluster;
using scene_test_members::TestMember;
using scene_test_members::TestObject;
using scene_test_members::TextReader;

// The lines after the node's parent line.
std::string clusterLines(Object& object) {
    // If the text has no parent line, both searches give npos, and npos + 1 wraps to 0, so the
    // whole text comes back instead of an exception being thrown.
    const std::string text = writeLines(object);
    const size_t at = text.find("parent \"");
    return text.substr(text.find('\n', at) + 1);
}

// The closing end line is added here, so callers pass only the body. Each body must finish with
// its own newline, or the end line would run into its last keyword. The return value is whatever
// loadObject reports.
int readLines(Object& object, const std::string& lines) {
    TextReader reader(lines + "end " + object.className() + "\n", nullptr);
    return reader.io.loadObject(&object);
}

// Counts alerts instead of printing them.
std::vector<std::string> gAlerts;

// The scene is a member of the fixture, so it is destroyed after TearDown has removed the alert
// handler. Alerts raised while the scene is torn down are therefore not recorded.
class ObjectCTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The list is global and outlives each fixture, so without this a test counting alerts
        // would also see those of earlier tests.
        gAlerts.clear();
        setAlertMessageHandler([](const char* text, vlWindow*) { gAlerts.emplace_back(text); });
    }
    void TearDown() override { setAlertMessageHandler(nullptr); }

    // Creates a named object in the fixture's scene with a fixed box. Tests keep the pointer only
    // to adjust the object and otherwise reach it through its name.
    TestObject* piece(const char* name, const Box3& box) {
        auto* object = new TestObject(&scene, name);
        object->box = box;
        return object;
    }

    SceneX scene;
};

TEST_F(ObjectCTest, NewClusterDefaultsAndLines) {
    auto* cluster = new TestCluster(&scene, "flag");
    EXPECT_EQ(cluster->subkind(), 3);
    EXPECT_EQ(cluster->clusterType(), kClusterNone);
    EXPECT_EQ(cluster->hardShadingAngle(), -1.0);
    // Both low bits are set on a new cluster and the counter starts at 1. Later tests measure
    // rebuilds and copies from these values.
    EXPECT_EQ(cluster->changeMask(), 0x3u);
    EXPECT_EQ(cluster->changeCounter(), 1u);
    // The two sets start differently: the one chosen by true has a single default stack, while the
    // one chosen by false is empty until something adds to it.
    ASSERT_EQ(cluster->materialSet(true).count(), 1);
    EXPECT_STREQ(cluster->materialSet(true).at(0)->materialName(0), "defaultMtl");
    EXPECT_EQ(cluster->displayMaterialSet(true).count(), 1);
    EXPECT_TRUE(cluster->materialSet(false).isEmpty());
    EXPECT_TRUE(cluster->displayMaterialSet(false).isEmpty());
    EXPECT_STREQ(cluster->localTransform().transformOrder(), "trs");
    // A cluster without members leaves the box as a default-constructed one.
    Box3 box;
    cluster->localBounds(box, kQualityPreview);
    EXPECT_EQ(box, Box3());

    // No object called flag_pole exists in this test, yet its line is expected below: members are
    // written from the stored names, not from objects found in the scene.
    cluster->addMember("flag_pole");
    cluster->setClusterType(kClusterFlag);
    EXPECT_EQ(clusterLines(*cluster),
              "hardShadingAngle -1.0\n"
              "clusterType \"Flag\"\n"
              "selected 0\n"
              "smoothnessPreview 20.000000\n"
              "smoothnessRender 50.000000\n"
              "begin MaterialStack 0\n"
              "end MaterialStack\n"
              "object \"flag_pole\"\n");
    // A type number without a name of its own is still accepted and is written as None.
    cluster->setClusterType(7);
    scene.select(cluster, false);
    const std::string lines = clusterLines(*cluster);
    EXPECT_NE(lines.find("clusterType \"None\"\nselected 1\n"), std::string::npos);
}

TEST_F(ObjectCTest, KeywordsAndFailedReads) {
    // The material must exist in the scene before the cases run, because a material line naming an
    // unknown one, like brass below, leaves the stacks alone.
    new TestMember(&scene, kMemberMaterial, "gold", "MaterialX");
    auto* cluster = new TestCluster(&scene, "flag");
    struct Case {
        const char* lines;
        int result;
        bool (*check)(TestCluster& c);
    };
    // The cases run in order on one cluster and carry their state forward. The failed angle line
    // still expects 33 from the case before it, and the failed flatPreview still expects 12. Type
    // names are case-sensitive: flag in lower case reads without error but leaves the type None.
    // Reading flatRender 0 brings the render value from 70 to 50, the fallback for a flatness that
    // cannot be converted.
    const Case cases[] = {
        {"clusterType flag\n", 0, [](TestCluster& c) { return c.clusterType() == kClusterNone; }},
        {"clusterType Flag\n", 0, [](TestCluster& c) { return c.clusterType() == kClusterFlag; }},
        {"hardShadingAngle 33\n", 0, [](TestCluster& c) { return c.hardShadingAngle() == 33.0; }},
        {"hardShadingAngle x\n", -1, [](TestCluster& c) { return c.hardShadingAngle() == 33.0; }},
        {"smoothnessPreview 12\nsmoothnessRender 70\n", 0,
         [](TestCluster& c) { return c.smoothnessPreview() == 12.0 && c.smoothness() == 12.0; }},
        {"flatRender 0\n", 0, [](TestCluster& c) { return c.smoothnessRender() == 50.0; }},
        {"flatPreview oops\n", -1, [](TestCluster& c) { return c.smoothnessPreview() == 12.0; }},
        {"hasFragments 1\nisFragment on\nanimateFragments 1\n", 0,
         [](TestCluster& c) { return c.hasFlag(0x60) && c.objectFlags() == 0x1E8; }},
        {"mapAutoFit on\nmapType Cubic\nmapScale 1 2 3\nmapPosition 0 0 0\nmapRotation 0 0 0\n"
         "mapRepeatX off\nmapRepeatY off\nmapMirrorX on\nmapMirrorY on\nmapProportional on\n",
         0, [](TestCluster& c) { return c.materialSet(true).count() == 1; }},
        {"mapScale 1 2\n", -1, [](TestCluster&) { return true; }},
        {"material 2 gold\n", 0,
         [](TestCluster& c) {
             // Setting part 2 on a set with one stack fills the gap as well, giving stacks 0, 1
             // and 2. The count of 3 expected by the following material cases comes from here.
             return c.materialSet(true).count() == 3 &&
                    std::strcmp(c.materialSet(true).at(2)->materialName(0), "gold") == 0;
         }},
        {"material 0 gold\n", 0,
         [](TestCluster& c) {
             return std::strcmp(c.materialSet(true).at(0)->materialName(0), "gold") == 0;
         }},
        // Parts outside 0-5 are refused instead of growing the set.
        {"material 7 gold\n", -1, [](TestCluster& c) { return c.materialSet(true).count() == 3; }},
        {"material -1 gold\n", -1, [](TestCluster& c) { return c.materialSet(true).count() == 3; }},
        // A material the scene lacks changes no stack.
        {"material 4 brass\n", 0, [](TestCluster& c) { return c.materialSet(true).count() == 3; }},
        {"object flag_pole\nobject \"flag cap\"\n", 0,
         [](TestCluster& c) {
             // Quotes let a member name contain a space. Neither name has an object in the scene,
             // and both are kept all the same.
             return c.memberList().count() == 2 &&
                    std::strcmp(c.memberList()[1].name(), "flag cap") == 0;
         }},
        {"selected on\n", 0, [](TestCluster& c) { return c.isSelected(); }},
    };
    for (const Case& c : cases) {
        const int r = readLines(*cluster, c.lines);
        // Any non-zero result is folded to -1, so the table only tells success from failure and
        // does not depend on the exact error code.
        EXPECT_EQ(r == 0 ? 0 : -1, c.result) << c.lines;
        EXPECT_TRUE(c.check(*cluster)) << c.lines;
    }
}

TEST_F(ObjectCTest, FlatnessConvertsToSmoothness) {
    struct Case {
        double flatness;
        double preview;
        double render;
    };
    // The second argument of the conversion is the value returned when the flatness cannot be
    // used. Flatness 0.5 gives 17.222222 whichever fallback is passed, while 12 gives back 20 or
    // 50 unchanged.
    const Case cases[] = {
        {0.5, 17.222222, 17.222222},
        {3.0, 10.0, 10.0},
        {1.0, 10.0, 10.0},
        {5.0, 5.5555555, 5.5555555},
        {10.0, 0.0, 0.0},
        {12.0, 20.0, 50.0},
        // Flatness 0 divided by zero; not-a-number fell through every case.
        {0.0, 20.0, 50.0},
        {NAN, 20.0, 50.0},
    };
    for (const Case& c : cases) {
        // The expected values are decimals cut short, so they are compared within 1e-6 rather than
        // exactly.
        EXPECT_NEAR(smoothnessFromFlatness(c.flatness, 20.0), c.preview, 1e-6) << c.flatness;
        EXPECT_NEAR(smoothnessFromFlatness(c.flatness, 50.0), c.render, 1e-6) << c.flatness;
    }
}

// Renaming flag to banner swaps the leading flag in each member name: flag_pole becomes
// banner_pole, and flag_cap becomes banner_cap.1 because banner_cap is in use. A member without
// the old prefix keeps its name and raises an alert.
TEST_F(ObjectCTest, RenameCarriesTheNewPrefixIntoMemberNames) {
    auto* cluster = new TestCluster(&scene, "flag");
    piece("flag_pole", Box3{});
    piece("flag_cap", Box3{});
    piece("stranger", Box3{});
    piece("banner_cap", Box3{});  // the composed name is taken
    for (const char* name : {"flag_pole", "flag_cap", "stranger", "missing"})
        cluster->addMember(name);
    // Taken under the old name before the rename. It must show banner_pole afterwards, which
    // proves that existing handles follow the rename and need not be looked up again.
    NameHandle poleHandle(scene.nameTable(), "flag_pole");

    cluster->setName("banner");
    EXPECT_STREQ(cluster->name(), "banner");
    EXPECT_STREQ(poleHandle.name(), "banner_pole");
    EXPECT_NE(scene.findObject("banner_pole"), nullptr);
    EXPECT_NE(scene.findObject("banner_cap.1"), nullptr);
    EXPECT_STREQ(cluster->memberList()[1].name(), "banner_cap.1");
    EXPECT_NE(scene.findObject("banner_cap"), nullptr);
    EXPECT_NE(scene.findObject("stranger"), nullptr);
    // Only stranger is reported. The name missing lacks the prefix too, but no object stands
    // behind it, so it raises no alert.
    ASSERT_EQ(gAlerts.size(), 1u);
    EXPECT_EQ(gAlerts[0],
              "\rSerious error during object rename:\r\rCurr: 'stranger'\rNew Prefix: 'banner'");

    // The same name after sanitising: nothing happens.
    cluster->setName("banner");
    // The control character becomes an underscore, so the object ends up as banner_odd. Adding
    // that name as a member then reuses the existing table entry, which is why the entry count
    // stays the same.
    scene.findObject("stranger")->setName("banner\x01odd");
    const int entries = scene.nameTable()->count();
    cluster->addMember("banner_odd");
    cluster->setName("banner");
    EXPECT_EQ(gAlerts.size(), 1u);
    EXPECT_EQ(scene.nameTable()->count(), entries);
}

TEST_F(ObjectCTest, BoxIsTheUnionOfMemberBoxesInTheClusterFrame) {
    auto* cluster = new TestCluster(&scene, "c");
    TestObject* a = piece("c_a", Box3{0, 1, 0, 1, 0, 1});
    TestObject* b = piece("c_b", Box3{0, 1, 0, 1, 0, 1});
    a->localTransform().setTranslate(-3, 0, 0);
    b->localTransform().setTranslate(0, 0, 5);
    cluster->addMember("c_a");
    cluster->addMember("c_b");
    cluster->addMember("c_missing");
    Box3 box;
    cluster->boundsAtQuality(box, kQualityPreview);
    // Box values run min, max for x, y and z in turn. Moved by -3 in x, the first piece covers x
    // -3 to -2; moved by 5 in z, the second covers z 5 to 6. Their union is x -3 to 1, y 0 to 1, z
    // 0 to 6, and the missing member adds nothing.
    EXPECT_EQ(box, (Box3{-3, 1, 0, 1, 0, 6}));
    EXPECT_FALSE(cluster->hasChangeBits(ObjectChange::boundsStale));
    // A missing member makes the cluster stale.
    EXPECT_TRUE(cluster->needsRebuild(kQualityRender));
}

TEST_F(ObjectCTest, RebuildStateAndQualities) {
    auto* cluster = new TestCluster(&scene, "c");
    piece("c_a", Box3{});
    cluster->addMember("c_a");
    EXPECT_TRUE(cluster->needsRebuild(kQualityPreview));  // bit 1 after construction
    uint64_t stamp = 0;
    // Asking for geometry returns null for a cluster but still does the rebuild, which raises the
    // counter from 1 to 2 and hands that value out as the stamp.
    EXPECT_EQ(cluster->geometryAt(kQualityRender, &stamp), nullptr);  // rebuilds for Render
    EXPECT_EQ(stamp, 2u);
    // The rebuild for Render clears bit 0x1. Bit 0x10 stays set while Preview is still out of
    // date, and goes once rebuild(0) has run.
    EXPECT_EQ(cluster->changeMask(), 0x2u | 0x8u | 0x10u);
    EXPECT_FALSE(cluster->needsRebuild(kQualityRender));
    EXPECT_TRUE(cluster->needsRebuild(kQualityPreview));
    // Only Render has been built so far, so it is offered even when Preview is asked for.
    EXPECT_EQ(cluster->availableQuality(kQualityPreview), kQualityRender);
    EXPECT_EQ(cluster->availableQuality(kQualityRender), kQualityRender);
    cluster->rebuild(0);
    EXPECT_EQ(cluster->changeCounter(), 3u);
    EXPECT_FALSE(cluster->hasChangeBits(0x10));
    EXPECT_TRUE(cluster->isClosed());
    // Whatever the element index, a cluster answers part 0. The stack lookup then takes stack 0 of
    // the chosen set, and gives null for the false set because that one is still empty.
    EXPECT_EQ(cluster->elementPart(5, true, 1), 0);
    EXPECT_EQ(cluster->materialStackOfElement(5, true, 1), cluster->materialSet(true).at(0));
    EXPECT_EQ(cluster->materialStackOfElement(5, false, 1), nullptr);
}

TEST_F(ObjectCTest, SameMaterialsOnlyInModeOneAgainstClusters) {
    auto* a = new TestCluster(&scene, "a");
    auto* b = new TestCluster(&scene, "b");
    TestObject* plain = piece("plain", Box3{});
    // Mode 0 answers false even for two clusters with identical default materials. Mode 1 compares
    // them, but only against another cluster.
    EXPECT_FALSE(a->hasSameMaterials(0, b));
    EXPECT_TRUE(a->hasSameMaterials(1, b));
    EXPECT_FALSE(a->hasSameMaterials(1, plain));
    // An extra default stack on one side still matches.
    b->materialStack(1, false);
    EXPECT_TRUE(a->hasSameMaterials(1, b));
    new TestMember(&scene, kMemberMaterial, "gold", "MaterialX");
    b->setMaterialByName(0, "gold", true);
    EXPECT_FALSE(a->hasSameMaterials(1, b));
    a->setMaterialByName(0, "gold", true);
    EXPECT_TRUE(a->hasSameMaterials(1, b));

    DynArray<NameHandle> names;
    // The array is filled beforehand to show that collecting replaces its contents rather than
    // adding to them.
    names.append(NameHandle(scene.nameTable(), "stale"));
    a->collectMaterialNames(names, true);
    ASSERT_EQ(names.count(), 1);
    EXPECT_STREQ(names[0].name(), "gold");

    // A reset needs a defaultMtl member in the scene. Without one the stacks keep gold; once the
    // material has been created, the same call succeeds.
    a->resetMaterials();
    EXPECT_STREQ(a->materialSet(true).at(0)->materialName(0), "gold");  // no defaultMtl member
    new TestMember(&scene, kMemberMaterial, "defaultMtl", "MaterialX");
    a->resetMaterials();
    EXPECT_STREQ(a->materialSet(true).at(0)->materialName(0), "defaultMtl");
}

TEST_F(ObjectCTest, CopiesStartWithoutMembersAndWithTypeNone) {
    auto* source = new TestCluster(&scene, "source");
    piece("source_a", Box3{});
    source->addMember("source_a");
    source->setClusterType(kClusterFlag);
    source->setHardShadingAngle(12.0, false);
    // The false set starts empty, so asking for stack 2 creates stacks 0 to 2. The copies below
    // must carry over all three.
    source->materialStack(2, false);
    source->rebuild(1);

    // This clone and the later copy are locals, each declared after its scene, so they are
    // destroyed before the scene they belong to.
    TestCluster clone(&scene, "clone", *source);
    EXPECT_TRUE(clone.memberList().isEmpty());
    EXPECT_EQ(clone.clusterType(), kClusterNone);
    // A copy inherits the source's change bits and adds its own: 0x2 within the same scene, 0x3 in
    // another one. The counter is not inherited but starts again at 1.
    EXPECT_EQ(clone.changeMask(), source->changeMask() | 0x2u);
    EXPECT_EQ(clone.changeCounter(), 1u);
    EXPECT_EQ(clone.hardShadingAngle(), 12.0);
    EXPECT_EQ(clone.materialSet(false).count(), 3);

    SceneX other;
    TestCluster copy(&other, *source, 2);
    EXPECT_TRUE(copy.memberList().isEmpty());
    EXPECT_EQ(copy.changeMask(), source->changeMask() | 0x3u);
    EXPECT_STREQ(copy.name(), "source");
    EXPECT_EQ(copy.materialSet(false).count(), 3);

    // Assignment, unlike copy construction, does take over the cluster type, and it raises the
    // counter from 1 to 2.
    clone.assignCluster(*source);
    EXPECT_EQ(clone.clusterType(), kClusterFlag);
    EXPECT_EQ(clone.changeCounter(), 2u);
}

TEST_F(ObjectCTest, ClusterRefusesItselfAndItsAncestorsAsMembers) {
    auto* outer = new TestCluster(&scene, "outer");
    auto* inner = new TestCluster(&scene, "inner");
    inner->setParentByName("outer");
    piece("inner_a", Box3{0, 1, 0, 1, 0, 1});
    // A refused member returns -1 and is not added. The check follows the parent chain, so outer
    // is turned down because it is the parent of inner.
    EXPECT_EQ(inner->addMember("inner"), -1);
    EXPECT_EQ(inner->addMember("outer"), -1);
    EXPECT_STREQ(commandErrorText,
                 "Warning: Ignoring member <<outer>> of cluster <<inner>>: it is the cluster or "
                 "lies above it.");
    // While reading, a refused member is skipped and does not fail the load: root is dropped,
    // inner_a is kept, and the result is still 0.
    EXPECT_EQ(readLines(*inner, "object root\nobject inner_a\n"), 0);
    ASSERT_EQ(inner->memberList().count(), 1);

    // Clusters naming each other: the walks end, and deleting one deletes the other once.
    outer->addMember("inner");
    ASSERT_EQ(inner->memberList().count(), 1);
    // Neither cluster is a parent of the other, so both calls are accepted and the member lists
    // form a loop.
    auto* peer = new TestCluster(&scene, "peer");
    peer->addMember("inner");
    inner->addMember("peer");
    Box3 box;
    inner->localBounds(box, kQualityPreview);
    EXPECT_EQ(box, (Box3{0, 1, 0, 1, 0, 1}));
    // The result does not matter here; the call only has to return despite the loop.
    inner->needsRebuild(kQualityPreview);
    inner->markWithDependencies();
    EXPECT_TRUE(peer->isMarked());
    // Deleting peer deletes its member inner, which in turn deletes inner_a, and the way back to
    // peer must not delete it a second time. The cluster outer survives because it only lists
    // inner and is not a member of either.
    delete peer;
    EXPECT_EQ(scene.findObject("inner"), nullptr);
    EXPECT_EQ(scene.findObject("inner_a"), nullptr);
    EXPECT_NE(scene.findObject("outer"), nullptr);
}

TEST_F(ObjectCTest, DestructorDeletesOnlyMemberObjects) {
    auto* cluster = new TestCluster(&scene, "c");
    auto* group = new Group(&scene, "g");
    TestObject* a = piece("c_a", Box3{});
    // The piece sits under the group but is also a member of the cluster. Membership decides its
    // fate, so it goes with the cluster while the group stays.
    a->setParentByName("g");
    new TestMember(&scene, kMemberMaterial, "mat", "MaterialX");
    // Members are added by name whatever they refer to, so the list also holds a material and a
    // group, which deletion must pass over.
    cluster->addMember("c_a");
    cluster->addMember("mat");
    cluster->addMember("g");
    delete cluster;
    EXPECT_EQ(scene.findObject("c_a"), nullptr);
    EXPECT_NE(scene.findMaterial("mat"), nullptr);
    EXPECT_EQ(scene.findGroup("g"), group);
}

TEST_F(ObjectCTest, WriteReadWriteInsideASceneIsByteIdentical) {
    // Reading a scene has to create objects from class names in the text, so creators for both
    // classes are set up before any scene is read.
    ScopedClass clusters(kFlagClusterToken, MemberClass{scene_test_members::createTestCluster,
                                                        nullptr, nullptr, nullptr});
    ScopedClass objects(
        "ObjectX", MemberClass{scene_test_members::createTestObject, nullptr, nullptr, nullptr});
    SceneX original;
    new TestMember(&original, kMemberMaterial, "gold", "MaterialX");
    auto* cluster = new TestCluster(&original, "flag");
    new TestObject(&original, "flag_pole");
    new TestObject(&original, "flag_cap");
    cluster->addMember("flag_pole");
    cluster->addMember("flag_cap");
    cluster->setClusterType(kClusterFlag);
    cluster->setSmoothnessRender(64.5);
    cluster->materialStack(1, true);
    cluster->localTransform().setTranslate(0, 2, 0);
    original.markForWrite(1, true);
    const std::string first = scene_test_members::writeSceneToMemory(original);
    // Makes sure the extra stack and the members really are in the first text; otherwise the final
    // comparison could succeed with both texts lacking them.
    ASSERT_NE(first.find("begin MaterialStack 1"), std::string::npos) << first;
    ASSERT_NE(first.find("object \"flag_cap\""), std::string::npos);

    SceneX copy;
    ASSERT_EQ(scene_test_members::readSceneFromMemory(copy, first), 0) << commandErrorText;
    // The cast relies on the name flag belonging to a cluster in the text. A failed lookup stays
    // null through the cast and is caught by the next check.
    auto* read = static_cast<ObjectC*>(copy.findObject("flag"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->clusterType(), kClusterFlag);
    EXPECT_EQ(read->memberList().count(), 2);
    EXPECT_EQ(read->materialSet(true).count(), 2);
    // 64.5 is exact in binary, so it survives the trip through text and can be compared with
    // equality.
    EXPECT_EQ(read->smoothnessRender(), 64.5);
    copy.markForWrite(1, true);
    EXPECT_EQ(scene_test_members::writeSceneToMemory(copy), first);
}

// A cluster copied into another scene names its materials in that scene's table: the scene it
// came from may be freed first, and the copy must neither lose the names nor release handles into
// the freed table when its own scene goes.
TEST_F(ObjectCTest, CopiesIntoAnotherSceneOutliveTheSourceScene) {
    struct Case {
        const char* label;
        ObjectC* (*make)(SceneX& target, TestCluster& source);
    } cases[] = {
        {"cloneNamed",
         [](SceneX& t, TestCluster& s) -> ObjectC* { return new TestCluster(&t, "twin", s); }},
        {"copyFrom 5",
         [](SceneX& t, TestCluster& s) -> ObjectC* { return new TestCluster(&t, s, 5); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SceneX target;
        // Declared outside the inner block so that it can still be read after the source scene has
        // been freed at the end of that block.
        ObjectC* copy = nullptr;
        {
            auto source = std::make_unique<SceneX>();
            auto* cluster = new TestCluster(source.get(), "flag");
            // Each of the three sets gets a name of its own, so a set that was left pointing at
            // the old table shows up by name.
            cluster->materialSet(true).at(0)->setMaterialAt(0,
                                                            NameHandle(source->nameTable(), "Red"));
            // The false sets start empty, so a stack has to be appended before index 0 can be
            // used.
            cluster->materialSet(false).append(newMaterialStack());
            cluster->materialSet(false).at(0)->setMaterialAt(
                0, NameHandle(source->nameTable(), "Back"));
            cluster->displayMaterialSet(false).append(newMaterialStack());
            cluster->displayMaterialSet(false).at(0)->setMaterialAt(
                0, NameHandle(source->nameTable(), "Shown"));
            copy = c.make(target, *cluster);
            ASSERT_NE(copy, nullptr);
        }
        // The source scene is gone by now. The names must be found in the target's own table, and
        // the reads below must resolve through it.
        for (const char* name : {"Red", "Back", "Shown"})
            EXPECT_TRUE(target.nameTable()->contains(name, true, false)) << name;
        EXPECT_STREQ(copy->materialSet(true).at(0)->materialName(0), "Red");
        EXPECT_STREQ(copy->materialSet(false).at(0)->materialName(0), "Back");
        EXPECT_STREQ(copy->displayMaterialSet(false).at(0)->materialName(0), "Shown");
    }
}

}  // namespace object_c_test
