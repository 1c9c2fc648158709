/*
 * Checks that chosen scene objects can be exported to a text file and imported into another scene.
 * A test builds a source scene, exports through a list of objects, then searches the written text
 * or imports it into a fresh scene and compares names, parents and placements. Alerts raised on
 * the way land in one static list, which the fixture empties and connects before a test and
 * disconnects after it. Both calls return 0 on success, and a failure must leave the target scene
 * or the old file as it was.
 */
#include "render/objectfile/object_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/alert_message.h"
#include "core/read_budget.h"
#include "objects/object_classes.h"
#include "objects/object_p.h"
#include "objects/object_x.h"
#include "objects/profile_t.h"
#include "scene/member_class_registry.h"
#include "scene/object.h"
#include "scene/root.h"
#include "scene/scene_x.h"
#include "tests/support/started_program.h"
#include "tests/support/test_files.h"
#include "text/character_objects.h"
#include "text/text_block.h"
#include "text/text_classes.h"

namespace object_file_test {

// The list outlives a test because the alert handler captures nothing and needs somewhere fixed to
// write. Tests that provoke several failures empty it between them.
std::vector<std::string>& alerts() {
    static std::vector<std::string> shown;
    return shown;
}

// Includes the transforms of all parents, so it differs from localTransform().translate() as soon
// as a parent is moved.
Vector3 worldPosition(DAGNode* node) {
    return node->worldMatrix().translation();
}

// The tolerance is absolute and applies to each axis. A failure is reported at these lines and not
// at the caller's, so the text in what is needed to tell the comparisons apart.
void expectNear(const Vector3& a, const Vector3& b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-9) << what;
    EXPECT_NEAR(a.y, b.y, 1e-9) << what;
    EXPECT_NEAR(a.z, b.z, 1e-9) << what;
}

// Joins the names in list order, for example "Logo,T A,T B,T C", so one string comparison checks
// count, order and names together. An empty list gives an empty string.
std::string objectNames(const DynArray<Object*>& list) {
    std::string out;
    for (Object* object : list)
        out += std::string(out.empty() ? "" : ",") + object->name();
    return out;
}

class ObjectFileTest : public ff_test::TempFolderTest {
  protected:
    void SetUp() override {
        // A fatal failure inside the base SetUp returns from that function alone. The macro makes
        // this one return too, so no test setup continues without its folder.
        ASSERT_NO_FATAL_FAILURE(ff_test::TempFolderTest::SetUp());
        // A static initialiser runs once per process, so the program is started by the first test
        // and shared by the later ones.
        static const bool started = [] {
            started_program::start();
            return true;
        }();
        (void)started;
        alerts().clear();
        setAlertMessageHandler([](const char* text, vlWindow*) { alerts().push_back(text); });
    }
    void TearDown() override {
        setAlertMessageHandler(nullptr);
        ff_test::TempFolderTest::TearDown();
    }

    // Makes a 2 x 2 x 2 cube whose position is relative to its parent. The translation is set
    // after the reparenting, so whatever reparent does to the transform, the local offset ends up
    // as given: {5, 0, 0} under a parent at {0, 10, 0} stands at {5, 10, 0} in the world.
    static ObjectP* cube(SceneX& scene, const char* name, const Vector3& at,
                         DAGNode* parent = nullptr) {
        ObjectP* object = ObjectP::createCube(&scene, name, 2.0, 2.0, 2.0);
        if (parent != nullptr) object->reparent(parent->nameHandle());
        object->localTransform().setTranslate(at.x, at.y, at.z);
        return object;
    }

    // Exports the named objects of the scene: the result, and the list as the export left it.
    int exportNamed(SceneX& scene, const std::string& file, const std::vector<const char*>& names,
                    DynArray<Object*>* listOut = nullptr) {
        DynArray<Object*> list(0, 10);
        // The result of findObject goes into the list unchecked, so the names must exist in the
        // scene.
        for (const char* name : names)
            list.append(scene.findObject(name));
        const int r = exportObjectFile(&scene, path(file).c_str(), list);
        // Copied after the export because the export may extend the list it is given, as it does
        // when one letter brings in the rest of its text.
        if (listOut != nullptr) *listOut = list;
        return r;
    }
};

TEST_F(ObjectFileTest, ExportWritesOnlyTheListedObjectsAndReadsBackInPlace) {
    SceneX source;
    cube(source, "Left", {-4, 0, 0});
    cube(source, "Right", {4, 1, 2});
    ASSERT_EQ(exportNamed(source, "one.vlo", {"Right"}), 0);
    const std::string text = get(path("one.vlo"));
    EXPECT_NE(text.find("name \"Right\""), std::string::npos);
    // Searches for the quoted name alone, without the name keyword, so a mention of the unlisted
    // cube in some other line would be caught as well.
    EXPECT_EQ(text.find("\"Left\""), std::string::npos);

    SceneX target;
    DynArray<Object*> out(0, 10);
    ASSERT_EQ(importObjectFile(&target, path("one.vlo").c_str(), target.root(), out), 0);
    ASSERT_EQ(out.count(), 1);
    EXPECT_STREQ(out[0]->name(), "Right");
    EXPECT_EQ(out[0]->parent(), target.root());
    expectNear(worldPosition(out[0]), {4, 1, 2}, "Right");
    // Shows that the shape came across too, not just the name and the transform.
    EXPECT_NE(out[0]->geometryAt(kQualityPreview, nullptr), nullptr);
    EXPECT_TRUE(alerts().empty());

    // What an import gives writes and reads back unchanged.
    ASSERT_EQ(exportNamed(target, "again.vlo", {"Right"}), 0);
    // A fresh scene has no object called Right yet, so the import has no reason to rename it and
    // the two files can be equal byte for byte.
    SceneX third;
    out.setCount(0);
    ASSERT_EQ(importObjectFile(&third, path("again.vlo").c_str(), third.root(), out), 0);
    ASSERT_EQ(exportNamed(third, "third.vlo", {"Right"}), 0);
    EXPECT_EQ(get(path("third.vlo")), get(path("again.vlo")));
}

// The flags are set against the selection: A is marked but not listed, B is listed but not saved.
// An export that used these flags to pick its objects without restoring them would change at least
// one of the values checked below.
TEST_F(ObjectFileTest, ExportLeavesTheScenesFlagsAsTheyWere) {
    SceneX source;
    ObjectP* a = cube(source, "A", {0, 0, 0});
    ObjectP* b = cube(source, "B", {0, 0, 0});
    a->setMarked(1);
    b->setSaved(0);
    ASSERT_EQ(exportNamed(source, "a.vlo", {"B"}), 0);
    EXPECT_EQ(a->isMarked(), 1);
    EXPECT_EQ(a->saved(), 1);
    EXPECT_EQ(b->isMarked(), 0);
    EXPECT_EQ(b->saved(), 0);
    EXPECT_FALSE(source.writeAll());
}

TEST_F(ObjectFileTest, OneLetterExportsItsWholeText) {
    SceneX source;
    cube(source, "Logo", {0, 0, 0});
    auto* block = new TextBlock(&source, "T Block");
    // The letters, their faces and this block form one text. Listing a single letter must
    // therefore bring in its siblings, the faces they use and the block.
    block->setOfficialName("T");
    const char* letters[] = {"T A", "T B", "T C"};
    for (int i = 0; i < 3; ++i) {
        const std::string face = std::string(letters[i]) + " face";
        new ProfileT(&source, face.c_str(), block, i);
        auto* object = new ObjectX(&source, letters[i]);
        object->setFace(face.c_str());
        // Confirms the setup: the export has to recognise these objects as letters, or the
        // expansion tested below would not apply to them.
        ASSERT_TRUE(isTextCharacterObject(object));
    }
    cube(source, "Other", {0, 0, 0});
    // Belongs to the same block at the next index, but no object uses it as a face, so it must not
    // be written.
    new ProfileT(&source, "Unused face", block, 3);

    DynArray<Object*> list(0, 10);
    ASSERT_EQ(exportNamed(source, "text.vlo", {"Logo", "T B"}, &list), 0);
    // Only "T B" was listed, yet its siblings join in text order, with "T A" ahead of it. "Logo"
    // keeps its place at the front.
    EXPECT_EQ(objectNames(list), "Logo,T A,T B,T C");
    const std::string text = get(path("text.vlo"));
    // Each letter with the face it uses; members nothing listed uses stay out.
    for (const char* letter : letters) {
        // The closing quote is part of the search; without it "T A" would also be found inside "T
        // A face".
        EXPECT_NE(text.find("name \"" + std::string(letter) + "\""), std::string::npos) << letter;
        EXPECT_NE(text.find("name \"" + std::string(letter) + " face\""), std::string::npos)
            << letter;
    }
    EXPECT_EQ(text.find("Unused face"), std::string::npos);
    EXPECT_NE(text.find("begin TextBlock"), std::string::npos);
    EXPECT_EQ(text.find("\"Other\""), std::string::npos);

    SceneX target;
    DynArray<Object*> out(0, 10);
    ASSERT_EQ(importObjectFile(&target, path("text.vlo").c_str(), target.root(), out), 0);
    EXPECT_EQ(objectNames(out), "Logo,T A,T B,T C");
    // Compared with the source and not with a fixed number, so it holds whatever number of blocks
    // a new scene starts with.
    EXPECT_EQ(target.textBlockCount(), source.textBlockCount());
    EXPECT_NE(target.findTextBlock("T Block"), nullptr);
}

TEST_F(ObjectFileTest, EmptyListWritesAnEmptyFile) {
    SceneX source;
    cube(source, "A", {0, 0, 0});
    // The earlier content tells an emptied file from one the export never touched.
    put(path("old.vlo"), "old");
    ASSERT_EQ(exportNamed(source, "old.vlo", {}), 0);
    EXPECT_EQ(get(path("old.vlo")), "");
}

TEST_F(ObjectFileTest, FailedExportIsReportedAndKeepsTheOldFile) {
    SceneX source;
    cube(source, "A", {0, 0, 0});
    DynArray<Object*> list(0, 10);
    list.append(source.findObject("A"));
    std::string why;
    EXPECT_EQ(exportObjectFile(&source, path("no/folder/a.vlo").c_str(), list, &why), -1);
    EXPECT_FALSE(why.empty());

    put(path("a.vlo"), "old");
    // Emptied so that the second failure has to supply its own reason.
    why.clear();
    {
        // The cube's text is longer than this limit, so the write fails after it has begun. The
        // inner block ends the limit before the file is read back.
        ff_test::ScopedFileSizeLimit limit(64);
        EXPECT_EQ(exportObjectFile(&source, path("a.vlo").c_str(), list, &why), -1);
    }
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(get(path("a.vlo")), "old");
}

TEST_F(ObjectFileTest, UnreadableOrDamagedFilesChangeNothing) {
    SceneX source;
    cube(source, "A", {1, 2, 3});
    cube(source, "B", {0, 0, 0});
    ASSERT_EQ(exportNamed(source, "good.vlo", {"A", "B"}), 0);
    const std::string good = get(path("good.vlo"));
    // Searching from 1 passes over the header at the very start, so second is where B's block
    // begins. Everything before it is A's complete, readable block.
    const size_t second = good.find(" begin ObjectP", 1);
    ASSERT_NE(second, std::string::npos);
    struct Case {
        const char* what;
        std::string file;  // empty: no such file
        bool alert;
    };
    // Each damaged file starts with the good block of A, so the reader has already met a valid
    // object when it fails. That object must not stay in the scene. A missing file is the one
    // failure expected to raise no alert.
    const Case cases[] = {
        {"missing file", "", false},
        {"unknown class", good.substr(0, second) + " begin Bogus\n end Bogus\n", true},
        {"cut inside a block", good.substr(0, second + 40), true},
        {"failing keyword", good.substr(0, second) + " begin ObjectP\n  translate 1 x 3\n", true},
    };
    for (const Case& c : cases) {
        alerts().clear();
        SceneX target;
        cube(target, "Kept", {0, 0, 0});
        const std::string file = path("damaged.vlo");
        // Removes what the previous case wrote, so a case with empty text really has no file to
        // open.
        std::remove(file.c_str());
        if (!c.file.empty()) put(file, c.file);
        DynArray<Object*> out(0, 10);
        EXPECT_NE(importObjectFile(&target, file.c_str(), target.root(), out), 0) << c.what;
        EXPECT_EQ(out.count(), 0) << c.what;
        EXPECT_EQ(target.objectCount(), 1) << c.what;
        EXPECT_EQ(!alerts().empty(), c.alert) << c.what;
    }
}

// The new objects are paired with the saved ones by their position among the new objects; the
// scene already holding objects (one of them bearing a saved name) shows a wrong pairing.
TEST_F(ObjectFileTest, ImportedHierarchyKeepsItsParentsAndSavedTransforms) {
    SceneX source;
    ObjectP* p = cube(source, "P", {0, 10, 0});
    cube(source, "C", {5, 0, 0}, p);
    cube(source, "Q", {0, 0, 7});
    ObjectP* r = cube(source, "R", {1, 1, 1});
    r->localTransform().setRotate(0, 0, 90);
    ASSERT_EQ(exportNamed(source, "tree.vlo", {"P", "C", "Q", "R"}), 0);

    SceneX target;
    cube(target, "P", {-50, 0, 0});
    // The import target is moved by 100 along x, so a top-level object that merely kept its local
    // transform would show up 100 units off.
    ObjectP* group = ObjectP::createNullObject(&target, "G", 0);
    group->localTransform().setTranslate(100, 0, 0);
    DynArray<Object*> out(0, 10);
    ASSERT_EQ(importObjectFile(&target, path("tree.vlo").c_str(), group, out), 0);
    ASSERT_EQ(out.count(), 4);
    Object* newP = out[0];
    Object* newC = out[1];
    EXPECT_STRNE(newP->name(), "P");  // renamed: the old P stays
    EXPECT_EQ(newP->parent(), group);
    EXPECT_EQ(newC->parent(), newP);
    // Children and top-level objects are treated differently. C keeps its saved local offset
    // because its parent came along, while P keeps its world position {0, 10, 0}, which under the
    // group means a local x of -100.
    expectNear(newC->localTransform().translate(), {5, 0, 0}, "C local");
    expectNear(worldPosition(newP), {0, 10, 0}, "P keeps its world placement");
    expectNear(worldPosition(newC), {5, 10, 0}, "C world");
    EXPECT_EQ(out[2]->parent(), group);
    EXPECT_EQ(out[3]->parent(), group);
    expectNear(worldPosition(out[2]), {0, 0, 7}, "Q keeps its world placement");
    expectNear(worldPosition(out[3]), {1, 1, 1}, "R keeps its world placement");
    expectNear(out[3]->localTransform().rotate(), {0, 0, 90}, "R rotation");
    ASSERT_NE(target.findObject("P"), nullptr);
    expectNear(worldPosition(target.findObject("P")), {-50, 0, 0}, "old P");
}

TEST_F(ObjectFileTest, ObjectsWhoseParentStayedBehindFindItByName) {
    SceneX source;
    ObjectP* holder = ObjectP::createNullObject(&source, "Holder", 0);
    holder->localTransform().setTranslate(10, 0, 0);
    cube(source, "K", {3, 4, 5}, holder);
    ASSERT_EQ(exportNamed(source, "k.vlo", {"K"}), 0);
    EXPECT_NE(get(path("k.vlo")).find("parent \"Holder\""), std::string::npos);

    // A project with that parent: under it, with the saved transform.
    SceneX withParent;
    ObjectP* other = ObjectP::createNullObject(&withParent, "Holder", 0);
    other->localTransform().setTranslate(0, -20, 0);
    DynArray<Object*> out(0, 10);
    ASSERT_EQ(importObjectFile(&withParent, path("k.vlo").c_str(), withParent.root(), out), 0);
    ASSERT_EQ(out.count(), 1);
    EXPECT_EQ(out[0]->parent(), other);
    expectNear(out[0]->localTransform().translate(), {3, 4, 5}, "K local");
    // The saved local offset is applied under the new parent: {0, -20, 0} plus {3, 4, 5}.
    expectNear(worldPosition(out[0]), {3, -16, 5}, "K world");

    // A project without it: under the given node, keeping the placement it was read with.
    SceneX without;
    ObjectP* node = ObjectP::createNullObject(&without, "Node", 0);
    node->localTransform().setTranslate(0, 0, 100);
    out.setCount(0);
    ASSERT_EQ(importObjectFile(&without, path("k.vlo").c_str(), node, out), 0);
    ASSERT_EQ(out.count(), 1);
    EXPECT_EQ(out[0]->parent(), node);
    // With no Holder present, the saved local values serve as the world position. K stood at {13,
    // 4, 5} in the source but arrives at {3, 4, 5}, which is {3, 4, -95} relative to the node.
    expectNear(worldPosition(out[0]), {3, 4, 5}, "K world without its parent");
    EXPECT_TRUE(alerts().empty());
}

// A file holding more member blocks than the read budget allows is refused with the budget's
// name, the scene unchanged; the same file reads within the default budget.
TEST_F(ObjectFileTest, MemberBlocksCountAgainstTheReadBudget) {
    SceneX source;
    for (const char* name : {"A", "B", "C"})
        cube(source, name, {0, 0, 0});
    ASSERT_EQ(exportNamed(source, "three.vlo", {"A", "B", "C"}), 0);
    // The limits are shared by the whole process, so they are kept here and put back straight
    // after the import.
    const ReadLimits old = defaultReadLimits();
    ReadLimits two;
    two.records = 2;
    setDefaultReadLimits(two);
    SceneX target;
    DynArray<Object*> out(0, 10);
    // The result is stored and checked later, because a failing assertion before the limits are
    // restored could leave the small budget in force for other tests.
    const int refused = importObjectFile(&target, path("three.vlo").c_str(), target.root(), out);
    setDefaultReadLimits(old);
    EXPECT_NE(refused, 0);
    EXPECT_EQ(target.objectCount(), 0);
    ASSERT_FALSE(alerts().empty());
    EXPECT_NE(alerts().back().find("more than 2 records"), std::string::npos) << alerts().back();
    EXPECT_EQ(importObjectFile(&target, path("three.vlo").c_str(), target.root(), out), 0);
    EXPECT_EQ(target.objectCount(), 3);
}

}  // namespace object_file_test
