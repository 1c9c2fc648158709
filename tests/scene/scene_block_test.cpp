#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "core/a_file_io.h"
#include "core/command_io.h"
#include "core/numbered_name.h"
#include "scene/anim_globals_interface.h"
#include "scene/camera.h"
#include "scene/group.h"
#include "scene/root.h"
#include "scene/scene_x.h"
#include "tests/scene/scene_test_members.h"
#include "tests/support/test_files.h"

namespace scene_block_test {

using namespace scene_test_members;

// The node lines of a group at the defaults, indented by `pad`, between its name and parent.
std::string defaultNodeLines(const std::string& pad) {
    std::string s;
    for (const char* line :
         {"vis 1", "solo 0", "solo_ghost 0", "locked 0", "editor_vis 1", "editor_solo 0",
          "editor_solo_ghost 0", "open_hierarchy 1", "link_children 0",
          "translate 0.000000 0.000000 0.000000", "rotate 0.000000 0.000000 0.000000",
          "rotateOrder xyz", "scale 1.000000 1.000000 1.000000",
          "origin 0.000000 0.000000 0.000000"})
        s += pad + line + "\n";
    return s;
}

// Writes through the file stream with a holder at the bottom of the stack, as a project does.
std::string writeSceneToFile(SceneX& scene, const std::string& path) {
    SceneHolder holder(&scene);
    {
        AFileIO io(&holder, false);
        EXPECT_EQ(io.openWrite(path.c_str()), 0);
        EXPECT_EQ(scene.writeObject(&io), 0);
        EXPECT_EQ(io.closeWrite(), 0);
    }
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

int readSceneFromFile(SceneX& scene, const std::string& path) {
    SceneHolder holder(&scene);
    AFileIO io(&holder, false);
    if (io.openRead(path.c_str()) != 0) return -99;
    const int r = io.loadRoot();
    return holder.result != 1 ? holder.result : r;
}

// A three-level hierarchy of groups with placements, written in an order where every child comes
// before its parent: the reader must still rebuild the tree.
void buildHierarchy(SceneX& scene) {
    auto* leaf = new Group(&scene, "Leaf");
    auto* middle = new Group(&scene, "Middle");
    auto* top = new Group(&scene, "Top");
    top->localTransform().setTranslate(1, 2, 3);
    middle->localTransform().setRotate(0, 90, 0);
    middle->setSolo(true);
    leaf->localTransform().setScale(2, 2, 2);
    leaf->localTransform().setOrigin(0.5, 0, 0);
    leaf->setLocked(true);
    middle->setParentByName("Top");
    leaf->setParentByName("Middle");
    // Local values as the file will state them, whatever reparenting derived.
    middle->localTransform().setTranslate(0, 1, 0);
    leaf->localTransform().setTranslate(0, 0, 4);
    scene.markForWrite(1, true);
}

class SceneBlockTest : public ff_test::TempFolderTest {};

TEST_F(SceneBlockTest, GroupUnderTheRootWritesTheDocumentedLines) {
    SceneX scene;
    new Group(&scene, "Group");
    scene.markForWrite(1, true);
    const std::string expected =
        " begin SceneX\n  name \"scene\"\n  begin Group\n   name \"Group\"\n" +
        defaultNodeLines("   ") + "   parent \"root\"\n  end Group\n end SceneX\n";
    EXPECT_EQ(writeSceneToFile(scene, path("group.txt")), expected);
}

TEST_F(SceneBlockTest, WriteReadWriteIsByteIdenticalOverFilesAndMemory) {
    SceneX original;
    original.setName("My \"scene\"");
    buildHierarchy(original);
    const std::string first = writeSceneToFile(original, path("a.txt"));
    ASSERT_NE(first.find("parent \"Middle\""), std::string::npos);

    SceneX fromFile;
    ASSERT_EQ(readSceneFromFile(fromFile, path("a.txt")), 0) << commandErrorText;
    EXPECT_STREQ(fromFile.name(), "My \"scene\"");
    fromFile.markForWrite(1, true);
    EXPECT_EQ(writeSceneToFile(fromFile, path("b.txt")), first);

    // The hierarchy came back although every child was written before its parent.
    DAGNode* leaf = fromFile.findGroup("Leaf");
    ASSERT_NE(leaf, nullptr);
    ASSERT_NE(leaf->parent(), nullptr);
    EXPECT_STREQ(leaf->parent()->name(), "Middle");
    EXPECT_STREQ(leaf->parent()->parent()->name(), "Top");
    EXPECT_EQ(fromFile.root()->childCount(false), 1);

    const std::string memory = writeSceneToMemory(original);
    SceneX fromMemory;
    ASSERT_EQ(readSceneFromMemory(fromMemory, memory), 0) << commandErrorText;
    fromMemory.markForWrite(1, true);
    EXPECT_EQ(writeSceneToMemory(fromMemory), memory);
}

TEST_F(SceneBlockTest, ReadingKeepsTheWrittenLocalTransformOfForwardParents) {
    SceneX original;
    buildHierarchy(original);
    const Matrix4 world = original.findGroup("Leaf")->worldMatrix();
    SceneX copy;
    ASSERT_EQ(readSceneFromMemory(copy, writeSceneToMemory(original)), 0);
    const Matrix4 read = copy.findGroup("Leaf")->worldMatrix();
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(read.m[i], world.m[i], 1e-5) << i;
}

TEST_F(SceneBlockTest, TruncatedInputIsReportedAndWhatWasReadIsKept) {
    SceneX original;
    buildHierarchy(original);
    const std::string full = writeSceneToFile(original, path("full.txt"));
    struct Case {
        const char* cutBefore;  // the text is cut where this first occurs
        const char* blockClass;
        int groupsKept;
    };
    const Case cases[] = {
        {" end SceneX", "SceneX", 3},       // every member, but no end of the scene
        {"   parent \"Top\"", "Group", 2},  // inside the last group
    };
    for (const Case& c : cases) {
        const size_t cut = full.find(c.cutBefore);
        ASSERT_NE(cut, std::string::npos);
        put(path("cut.txt"), full.substr(0, cut));
        SceneX scene;
        EXPECT_EQ(readSceneFromFile(scene, path("cut.txt")), -1) << c.cutBefore;
        EXPECT_EQ(std::string(commandErrorText)
                      .rfind(std::string("Scene error: unexpected end of data in class <<") +
                                 c.blockClass + ">>",
                             0),
                  0u)
            << commandErrorText;
        EXPECT_EQ(scene.groupCount(), c.groupsKept);
        // The parents read before the damage are attached.
        ASSERT_NE(scene.findGroup("Leaf"), nullptr);
        EXPECT_STREQ(scene.findGroup("Leaf")->parent()->name(), "Middle");
    }
    // The same over memory, where no end marker follows.
    const std::string memory = writeSceneToMemory(original);
    SceneX scene;
    EXPECT_EQ(readSceneFromMemory(scene, memory.substr(0, memory.find(" end SceneX"))), -1);
}

TEST_F(SceneBlockTest, EndOfStreamMarkerBeforeTheEndCountsAsLoaded) {
    // The file stream hands the marker to the dispatcher, which ends the load on purpose.
    put(path("marked.txt"), "begin SceneX\n name \"s\"\n**EndOfStream**\n");
    SceneX scene;
    EXPECT_EQ(readSceneFromFile(scene, path("marked.txt")), -3);
    EXPECT_STREQ(scene.name(), "s");
}

TEST_F(SceneBlockTest, FactoryNamesMembersFromOneGrowingCounter) {
    SceneX first;
    ASSERT_EQ(readSceneFromMemory(first, "begin SceneX\nbegin Group\nend Group\nend SceneX\n"), 0);
    ASSERT_EQ(first.groupCount(), 1);
    const std::string name = first.group(0)->name();
    ASSERT_EQ(name.rfind("|LUMI_GROUP", 0), 0u) << name;
    const int n = std::stoi(name.substr(11));
    EXPECT_EQ(n, defaultNameCounter);
    // A second scene continues the numbering.
    SceneX second;
    ASSERT_EQ(readSceneFromMemory(second, "begin SceneX\nbegin Group\nend Group\nend SceneX\n"), 0);
    EXPECT_EQ(std::string(second.group(0)->name()), numberedName("|LUMI_GROUP", n + 1));
    // The scene library's cameras come with it.
    SceneX third;
    ASSERT_EQ(readSceneFromMemory(third, "begin SceneX\nbegin CameraX\nend CameraX\nend SceneX\n"),
              0)
        << commandErrorText;
    ASSERT_EQ(third.cameraCount(), 1);
    EXPECT_EQ(std::string(third.camera(0)->name()), numberedName("camera", n + 2));
}

TEST_F(SceneBlockTest, FactoryRefusesTokensItDoesNotKnow) {
    // A class registered for a token the table holds is created; the table's base classes, the
    // bare cluster token and unknown tokens are refused, and the load stops there.
    ScopedClass materials("MaterialX", MemberClass{[](Scene* s, const char* name) -> SceneMember* {
                              return new TestMember(s, kMemberMaterial, name, "MaterialX");
                          }});
    struct Case {
        const char* token;
        int result;
        bool advancesCounter;
    };
    const Case cases[] = {
        {"MaterialX", 0, true},  {"Camera", -1, false},      {"ObjectC", -1, true},
        {"Material", -1, false}, {"Frobnicator", -1, false}, {"ObjectC-Other", -1, true},
    };
    for (const Case& c : cases) {
        SceneX scene;
        const int before = defaultNameCounter;
        const std::string text = std::string("begin SceneX\nname kept\nbegin ") + c.token +
                                 "\nname m\nend " + c.token + "\nname lost\nend SceneX\n";
        const int r = readSceneFromMemory(scene, text);
        EXPECT_EQ(r, c.result) << c.token;
        EXPECT_EQ(defaultNameCounter > before, c.advancesCounter) << c.token;
        if (c.result == 0) {
            EXPECT_NE(scene.findMaterial("m"), nullptr);
            EXPECT_STREQ(scene.name(), "lost");
        } else {
            // The message names the class nothing reads.
            const std::string unknown =
                std::string("Scene error: unknown class <<") + c.token + ">> in class <<SceneX>>";
            EXPECT_NE(std::strstr(commandErrorText, unknown.c_str()), nullptr) << commandErrorText;
            EXPECT_STREQ(scene.name(), "kept");
        }
    }
}

// Animation settings whose change flag the test sets.
class FlaggedGlobals : public TestMember, public AnimGlobalsInterface {
  public:
    FlaggedGlobals(Scene* scene, const char* name)
        : TestMember(scene, kMemberAnimGlobals, name, "AnimGlobals") {}
    bool isChanged() const override { return changed; }
    bool changed = false;
};

TEST_F(SceneBlockTest, AnimationGlobalsAreOneMemberWrittenOnlyWhenSet) {
    ScopedClass globals("AnimGlobals", MemberClass{[](Scene* s, const char* name) -> SceneMember* {
                            return new FlaggedGlobals(s, name);
                        }});
    SceneX scene;
    ASSERT_NE(scene.animGlobals(), nullptr);
    EXPECT_STREQ(scene.animGlobals()->name(), "Animation Globals");
    const std::string text =
        "begin SceneX\nbegin AnimGlobals\nend AnimGlobals\nbegin AnimGlobals\nend AnimGlobals\n"
        "end SceneX\n";
    const int counter = defaultNameCounter;
    EXPECT_EQ(readSceneFromMemory(scene, text), 0) << commandErrorText;
    // Both blocks went to the scene's own globals: nothing was created or named.
    EXPECT_EQ(defaultNameCounter, counter);

    EXPECT_EQ(writeSceneToMemory(scene).find("AnimGlobals"), std::string::npos);
    static_cast<FlaggedGlobals*>(scene.animGlobals())->changed = true;
    EXPECT_NE(writeSceneToMemory(scene).find("begin AnimGlobals"), std::string::npos);

    // Without a registered class the scene has no globals and the token is refused.
    MemberClassRegistry::instance().unregisterClass("AnimGlobals");
    SceneX bare;
    EXPECT_EQ(bare.animGlobals(), nullptr);
    EXPECT_EQ(readSceneFromMemory(bare, text), -1);
}

TEST_F(SceneBlockTest, OnlyMarkedMembersAreWrittenAndDoubleUnderscoreNamesNever) {
    SceneX scene;
    new Group(&scene, "shown");
    new Group(&scene, "_single");
    new Group(&scene, "__hidden");
    // Nothing marked: only the name line.
    EXPECT_EQ(writeSceneToFile(scene, path("none.txt")),
              " begin SceneX\n  name \"scene\"\n end SceneX\n");
    scene.setWriteAll(true);
    const std::string all = writeSceneToMemory(scene);
    EXPECT_NE(all.find("name \"shown\""), std::string::npos);
    EXPECT_NE(all.find("name \"_single\""), std::string::npos);
    EXPECT_EQ(all.find("__hidden"), std::string::npos);
}

TEST_F(SceneBlockTest, MemberBlocksFollowTheListOrder) {
    SceneX scene;
    const std::pair<int32_t, const char*> members[] = {
        {kMemberAnimTrack, "AnimTrack"},      {kMemberProfile, "ProfileI"},
        {kMemberObjectStyle, "ObjectXStyle"}, {kMemberTextBlock, "TextBlock"},
        {kMemberMaterial, "MaterialX"},       {kMemberImageMap, "ImageMap"},
        {kMemberImageFile, "ImageFile"},
    };
    for (const auto& [kind, token] : members)
        new TestMember(&scene, kind, token, token);
    new Group(&scene, "Group");
    new TestObject(&scene, "ObjectX");
    scene.setWriteAll(true);
    const std::string text = writeSceneToMemory(scene);
    const char* order[] = {"ImageFile", "ImageMap", "MaterialX", "TextBlock", "ObjectXStyle",
                           "Group",     "ObjectX",  "ProfileI",  "AnimTrack"};
    size_t at = 0;
    for (const char* token : order) {
        const size_t next = text.find(std::string("begin ") + token + "\n");
        ASSERT_NE(next, std::string::npos) << token;
        EXPECT_GT(next, at) << token;
        at = next;
    }
    // The render subset leaves out groups and tracks, and the name line.
    SceneHolder holder(&scene);
    plat::MemoryBlock block;
    block.allocate(16, true);
    MemCmdIO io(&holder);
    io.attachWrite(&block, 0);
    EXPECT_EQ(scene.writeRenderSubset(&io), 0);
    const std::string subset(static_cast<const char*>(block.lock()), io.bytesWritten());
    block.unlock();
    EXPECT_EQ(subset.find("Group"), std::string::npos);
    EXPECT_EQ(subset.find("AnimTrack"), std::string::npos);
    EXPECT_EQ(subset.find("name \"scene\""), std::string::npos);
    EXPECT_NE(subset.find("begin ObjectX"), std::string::npos);
}

TEST_F(SceneBlockTest, ParentCyclesAndSelfParentsAreRefused) {
    SceneX scene;
    const std::string withCycle =
        "begin Group\nname \"A\"\nparent \"B\"\nend Group\n"  // B comes later: remembered
        "begin Group\nname \"B\"\nparent \"A\"\nend Group\n"  // attached now: B below A
        "end SceneX\n";
    ASSERT_EQ(loadSceneBody(scene, withCycle), 0) << commandErrorText;
    DAGNode* a = scene.findGroup("A");
    DAGNode* b = scene.findGroup("B");
    ASSERT_TRUE(a != nullptr && b != nullptr);
    // A's remembered parent B would close a cycle and is refused with a warning.
    EXPECT_EQ(b->parent(), a);
    EXPECT_EQ(a->parent(), scene.root());
    EXPECT_NE(std::strstr(commandErrorText, "Ignoring parent <<B>> of <<A>>"), nullptr)
        << commandErrorText;

    // Read in the other order the second parent line is refused at once.
    SceneX second;
    const std::string direct =
        "begin Group\nname \"A\"\nend Group\n"
        "begin Group\nname \"B\"\nparent \"A\"\nend Group\n"
        "begin Group\nname \"C\"\nparent \"C\"\nparent \"B\"\nend Group\n"
        "begin Group\nname \"A\"\nend Group\n"
        "end SceneX\n";
    ASSERT_EQ(loadSceneBody(second, direct), 0) << commandErrorText;
    SceneHolder holder(&second);
    TextReader reader("parent \"C\"\n", &holder);
    reader.io.pushObject(second.findGroup("A"));
    EXPECT_EQ(reader.io.processNext(), 0);
    EXPECT_NE(std::strstr(commandErrorText, "Ignoring parent <<C>> of <<A>>"), nullptr)
        << commandErrorText;
    EXPECT_EQ(second.findGroup("A")->parent(), second.root());
    EXPECT_EQ(second.findGroup("C")->parent(), second.findGroup("B"));
    // The duplicate name of the last block got its marker.
    EXPECT_NE(second.findGroup("A_DUPLICATE_FOUND.1"), nullptr);
}

TEST_F(SceneBlockTest, SceneKeywordsSelectDeleteAndCloseTheBlock) {
    SceneX scene;
    auto* group = new Group(&scene, "G");
    new TestObject(&scene, "child", "ObjectP");
    scene.findObject("child")->setParentByName("G");
    const std::string text =
        "begin SceneX\nselect G\nselectToggle G\nselectToggle G\ndelete\nend SceneX\n";
    ASSERT_EQ(readSceneFromMemory(scene, text), 0) << commandErrorText;
    // The selected group lost its child but stays.
    EXPECT_EQ(scene.findGroup("G"), group);
    EXPECT_EQ(scene.findObject("child"), nullptr);
    EXPECT_EQ(scene.selectionCount(), 0);

    struct Case {
        const char* text;
        int result;
    };
    const Case failures[] = {
        {"begin SceneX\nselect nobody\nend SceneX\n", -1},
        {"begin SceneX\nselectToggle nobody\nend SceneX\n", -1},
        {"begin SceneX\nend Group\n", -1},
    };
    for (const Case& c : failures)
        EXPECT_EQ(readSceneFromMemory(scene, c.text), c.result) << c.text;
    // A wrong "end" leaves the scene on the stack.
    SceneHolder holder(&scene);
    TextReader reader("end SceneY\nend SceneX\n", &holder);
    reader.io.pushObject(&scene);
    EXPECT_EQ(reader.io.processNext(), -1);
    EXPECT_EQ(reader.io.topObject(), &scene);
    EXPECT_EQ(reader.io.processNext(), 0);
    EXPECT_EQ(reader.io.topObject(), &holder);
}

TEST_F(SceneBlockTest, QueryAndDumpWriteTheSceneToTheStream) {
    SceneX scene;
    // Declared before the stream, which still holds it when it goes.
    plat::MemoryBlock out;
    out.allocate(16, true);
    TextReader reader("query\n?\ndump\n", &scene);
    reader.io.attachWrite(&out, 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(reader.io.processNext(), 0);
    const std::string text(static_cast<const char*>(out.lock()), reader.io.bytesWritten());
    out.unlock();
    size_t blocks = 0;
    size_t names = 0;
    for (size_t at = text.find("begin SceneX"); at != std::string::npos;
         at = text.find("begin SceneX", at + 1))
        ++blocks;
    for (size_t at = text.find("name \"scene\""); at != std::string::npos;
         at = text.find("name \"scene\"", at + 1))
        ++names;
    EXPECT_EQ(blocks, 2u);
    EXPECT_EQ(names, 3u);
}

}  // namespace scene_block_test
