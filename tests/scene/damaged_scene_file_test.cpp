// Scene files with damaged values, parents and hierarchies: each either fails with the message
// of the line that failed, or keeps the value it had with a warning that outlives the load.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/command_io.h"
#include "scene/camera_x.h"
#include "scene/dag_node.h"
#include "scene/group.h"
#include "scene/light_x.h"
#include "scene/root.h"
#include "scene/scene_loader.h"
#include "scene/scene_x.h"
#include "tests/scene/keyword_lines.h"
#include "tests/support/test_files.h"

namespace damaged_scene_file_test {

// Gives each test a temporary folder and drives the real file loader, so a damaged line takes the
// same path as in a saved scene.
class DamagedSceneFileTest : public ff_test::TempFolderTest {
  protected:
    // Loads the member block (and the blocks before it) as a scene file; the load result.
    int load(SceneX& scene, const std::string& blocks) {
        put(path("damaged.vlscene"), " name \"s\"\n" + blocks + "end SceneX\n");
        // The error text is global and keeps what an earlier load wrote, so it is emptied first;
        // whatever it holds afterwards belongs to this load.
        commandErrorText[0] = 0;
        return loadSceneFile(path("damaged.vlscene").c_str(), &scene, false);
    }
};

// The begin and end tokens have to match. The given lines bring their own indentation and line
// ends.
std::string block(const char* token, const char* name, const std::string& lines) {
    return std::string(" begin ") + token + "\n  name \"" + name + "\"\n" + lines + " end " +
           token + "\n";
}

// Checks a value by writing the member out and searching its lines. The added line end keeps
// "shadowmap-xres 512" from matching 5120.
bool hasLine(CommandEnabler& member, const std::string& line) {
    return keyword_lines::plainLines(keyword_lines::writeLines(member)).find(line + "\n") !=
           std::string::npos;
}

TEST_F(DamagedSceneFileTest, ValuesOutsideTheirDomainFailOrKeepTheOldValue) {
    struct Case {
        const char* what;
        std::string blocks;
        int result;
        const char* message;                     // part of commandErrorText afterwards
        std::function<bool(SceneX&)> unchanged;  // the value the damaged line did not change
    };
    auto group = [](SceneX& s) { return s.findGroup("n"); };
    // Two outcomes are told apart. A value that cannot be read fails the load with -1 and names
    // the keyword and class; one that reads well but is out of range gives 0 with an Ignoring
    // warning. When rotateOrder has no argument, reading runs over the line end and takes "scale"
    // as the order, so the scale line is not carried out and scale stays 1.
    const Case cases[] = {
        {"unknown rotate order", block("Group", "n", "  rotateOrder xxy\n"), -1,
         "<<rotateOrder>> for class <<Group>>",
         [&](SceneX& s) { return std::string(group(s)->localTransform().rotateOrder()) == "xyz"; }},
        {"rotate order missing, next keyword read in its place",
         block("Group", "n", "  rotateOrder\n  scale 2 2 2\n"), -1,
         "<<rotateOrder>> for class <<Group>>",
         [&](SceneX& s) { return group(s)->localTransform().scale().x == 1.0; }},
        // ("#" at the start of a token opens a comment, so a custom lens "#135" reads as none.)
        {"lens type missing, next keyword read in its place",
         block("CameraX", "n", "  lens-type\n  projection ORTHOGRAPHIC\n"), -1,
         "<<lens-type>> for class <<CameraX>>",
         [](SceneX& s) {
             char text[8];
             s.findCamera("n")->lensType(text, sizeof text);
             return std::string(text) == "3";
         }},
        {"near clip beyond far", block("CameraX", "n", "  clip 500 10\n"), 0,
         "Ignoring clip 500 10 of <<n>>",
         [](SceneX& s) {
             // Both limits are kept: 500 and 10 are each usable alone, but near must not lie
             // beyond far, so the pair is refused together.
             return s.findCamera("n")->clipNear() == 0.1 && s.findCamera("n")->clipFar() == 30000;
         }},
        {"negative shadow map width", block("LightX", "n", "  shadowmap-xres -64\n"), 0,
         "Ignoring shadowmap-xres -64 of <<n>>",
         [](SceneX& s) { return hasLine(*s.findLight("n"), "shadowmap-xres 512"); }},
        {"zero shadow map height", block("LightX", "n", "  shadowmap-yres 0\n"), 0,
         "Ignoring shadowmap-yres 0 of <<n>>",
         [](SceneX& s) { return hasLine(*s.findLight("n"), "shadowmap-yres 512"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneX scene;
        EXPECT_EQ(load(scene, c.blocks), c.result) << commandErrorText;
        EXPECT_NE(std::string(commandErrorText).find(c.message), std::string::npos)
            << commandErrorText;
        // Works after a failed load too, because the member begun before the bad line remains in
        // the scene.
        EXPECT_TRUE(c.unchanged(scene));
    }
}

TEST_F(DamagedSceneFileTest, GoodValuesStillReadWithoutWarning) {
    SceneX scene;
    ASSERT_EQ(load(scene, block("Group", "g", "  rotateOrder zyx\n") +
                              block("CameraX", "c", "  clip 1 2\n  lens-type 5\n") +
                              block("LightX", "l", "  shadowmap-xres 1024\n")),
              0)
        << commandErrorText;
    // Guards against warnings on sound input, which the searches for message parts elsewhere would
    // not notice.
    EXPECT_STREQ(commandErrorText, "");
    EXPECT_STREQ(scene.findGroup("g")->localTransform().rotateOrder(), "zyx");
    EXPECT_EQ(scene.findCamera("c")->clipFar(), 2.0);
    EXPECT_TRUE(hasLine(*scene.findLight("l"), "shadowmap-xres 1024"));
}

TEST_F(DamagedSceneFileTest, FilesThatCannotBeOpenedOrWrittenSayWhy) {
    SceneX scene;
    commandErrorText[0] = 0;
    EXPECT_EQ(loadSceneFile(path("missing.vlscene").c_str(), &scene, false), -1);
    EXPECT_NE(std::string(commandErrorText).find("cannot open"), std::string::npos);
    EXPECT_NE(std::string(commandErrorText).find("no such file"), std::string::npos);
    commandErrorText[0] = 0;
    // This path names the temporary folder itself, which can be found but not read as a file.
    EXPECT_EQ(loadSceneFile(path("").c_str(), &scene, false), -1);
    EXPECT_NE(std::string(commandErrorText).find("is a folder"), std::string::npos);

    // The writer hands its reason to the caller's string, while the loader leaves it in the global
    // error text.
    std::string why;
    EXPECT_EQ(writeSceneFile(path("no/such/folder.vlscene").c_str(), &scene, &why), -1);
    EXPECT_EQ(why, "no such file");
    EXPECT_EQ(writeSceneFile(path("").c_str(), &scene, &why), -1);
    EXPECT_EQ(why, "is a folder");
}

TEST_F(DamagedSceneFileTest, UnknownKeywordsInAMemberBlockWarnAsAtSceneLevel) {
    for (const std::string& blocks :
         {block("Group", "g", "  bogusKeyword 12\n"), std::string(" bogusKeyword 12\n")}) {
        SCOPED_TRACE(blocks);
        SceneX scene;
        // The block for h follows the unknown keyword; a load result of 0 and h being present show
        // that reading went on after the warning.
        EXPECT_EQ(load(scene, blocks + block("Group", "h", "")), 0) << commandErrorText;
        EXPECT_NE(std::string(commandErrorText)
                      .find("Recovering from scene data error for command "
                            "<<bogusKeyword>>"),
                  std::string::npos)
            << commandErrorText;
        EXPECT_NE(scene.findGroup("h"), nullptr);
    }
}

TEST_F(DamagedSceneFileTest, ANameCutToItsLimitIsReported) {
    const std::string kept(255, 'n');
    // 255 characters is the limit, so the first name fits exactly and the second, at 259, loses
    // its tail. Both are then found under the same 255 characters, and the warning must appear in
    // the second case and not in the first.
    for (const std::string& name : {kept, kept + "tail"}) {
        SCOPED_TRACE(name.size());
        SceneX scene;
        ASSERT_EQ(load(scene, block("Group", name.c_str(), "")), 0) << commandErrorText;
        ASSERT_NE(scene.findGroup(kept.c_str()), nullptr);
        const bool warned =
            std::string(commandErrorText).find("Cutting name <<nnn") != std::string::npos;
        EXPECT_EQ(warned, name.size() > kept.size()) << commandErrorText;
    }
}

TEST_F(DamagedSceneFileTest, ParentsThatNameNoNodeAreReported) {
    struct Case {
        const char* what;
        std::string blocks;
        const char* message;
    };
    // A name that no member bears can be judged only once the file has been read, since a parent
    // may be written after its child; that message gives no position. A node naming itself is
    // refused with the byte at which it stands.
    const Case cases[] = {
        {"no member of that name", block("Group", "n", "  parent \"nowhere\"\n"),
         "Ignoring parent <<nowhere>> of <<n>>: no member has that name."},
        {"the node itself", block("Group", "n", "  parent \"n\"\n"),
         "Ignoring parent <<n>> of <<n>> at byte"},
        {"a member that is not a node",
         block("CameraX", "c", "") + block("Group", "n", "  parent \"Animation Globals\"\n"),
         "Ignoring parent <<Animation Globals>> of <<n>>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneX scene;
        EXPECT_EQ(load(scene, c.blocks), 0) << commandErrorText;
        EXPECT_NE(std::string(commandErrorText).find(c.message), std::string::npos)
            << commandErrorText;
        ASSERT_NE(scene.findGroup("n"), nullptr);
        // A refused parent leaves the node where its construction put it.
        EXPECT_EQ(scene.findGroup("n")->parent(), scene.root());
    }
}

// The hierarchy as "child<parent" pairs of the named groups.
std::string hierarchy(SceneX& scene, const std::vector<std::string>& names) {
    // A missing group and a node without a parent both show as "-".
    std::string out;
    for (const std::string& name : names) {
        DAGNode* node = scene.findGroup(name.c_str());
        DAGNode* up = node != nullptr ? node->parent() : nullptr;
        out += name + "<" + (up != nullptr ? up->name() : "-") + " ";
    }
    return out;
}

TEST_F(DamagedSceneFileTest, ParentLinesKeepTheHierarchyATree) {
    struct Case {
        const char* what;
        std::string blocks;
        const char* hierarchy;
        const char* message;  // part of commandErrorText, or "" for none
    };
    // In the ring of three, a waits for c, which is not read yet; b goes under a and c under b.
    // When a's turn comes, c lies two levels below it, so that one link is dropped and the others
    // stand.
    const Case cases[] = {
        {"a chain written parents first",
         block("Group", "a", "") + block("Group", "b", "  parent \"a\"\n") +
             block("Group", "c", "  parent \"b\"\n"),
         "a<root b<a c<b ", ""},
        {"children written before their parents",
         block("Group", "c", "  parent \"b\"\n") + block("Group", "b", "  parent \"a\"\n") +
             block("Group", "a", ""),
         "a<root b<a c<b ", ""},
        // a waits for b; b then goes under a, so a under b would close a loop.
        {"two nodes naming each other",
         block("Group", "a", "  parent \"b\"\n") + block("Group", "b", "  parent \"a\"\n") +
             block("Group", "c", ""),
         "a<root b<a c<root ", "Ignoring parent <<b>> of <<a>>: it lies below the node."},
        {"three nodes in a ring",
         block("Group", "a", "  parent \"c\"\n") + block("Group", "b", "  parent \"a\"\n") +
             block("Group", "c", "  parent \"b\"\n"),
         "a<root b<a c<b ", "Ignoring parent <<c>> of <<a>>: it lies below the node."},
        {"the last of two parent lines counts",
         block("Group", "a", "") + block("Group", "b", "") +
             block("Group", "c", "  parent \"a\"\n  parent \"b\"\n"),
         "a<root b<root c<b ", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneX scene;
        EXPECT_EQ(load(scene, c.blocks), 0) << commandErrorText;
        EXPECT_EQ(hierarchy(scene, {"a", "b", "c"}), c.hierarchy);
        // Searching for an empty message succeeds at position 0 whatever the text is, so the cases
        // without a message need the check for empty text that follows.
        EXPECT_NE(std::string(commandErrorText).find(c.message), std::string::npos)
            << commandErrorText;
        if (c.message[0] == 0) {
            EXPECT_STREQ(commandErrorText, "");
        }
        // The scene's parent lines read back the same hierarchy.
        scene.setWriteAll(true);
        ASSERT_EQ(writeSceneFile(path("again.vlscene").c_str(), &scene), 0);
        // A fresh scene, so the hierarchy found in it comes from the written parent lines alone.
        SceneX again;
        ASSERT_EQ(loadSceneFile(path("again.vlscene").c_str(), &again, false), 0);
        EXPECT_EQ(hierarchy(again, {"a", "b", "c"}), c.hierarchy);
    }
}

}  // namespace damaged_scene_file_test
