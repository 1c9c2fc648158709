/*
 * Checks reading a scene from an open stream, reading and writing scene files, and formatting set
 * names. The stream tests feed text to loadScene, which starts after the "begin SceneX" line and
 * reports failure by a null result and a notice. The file tests put text in a temporary folder and
 * judge loadSceneFile by its return code and by commandErrorText. The fixture routes notices into
 * one static list, so a test that runs several cases through loadScene has to empty that list
 * between them.
 */
#include "scene/scene_loader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/a_file_io.h"
#include "core/alert_message.h"
#include "core/command_io.h"
#include "scene/group.h"
#include "scene/scene_x.h"
#include "tests/scene/scene_test_members.h"
#include "tests/support/test_files.h"

namespace scene_loader_test {

using scene_test_members::ScopedClass;
using scene_test_members::TestMember;
using scene_test_members::TextReader;

// The list is static because the alert handler is a plain function with no context argument, so it
// cannot reach the fixture. It outlives each test, which is why SetUp clears it.
std::vector<std::string>& alerts() {
    static std::vector<std::string> shown;
    return shown;
}

void recordAlert(const char* text, vlWindow* /*owner*/) {
    alerts().emplace_back(text);
}

// The new member goes to the scene, which deletes its members when it is destroyed; callers must
// not hold it past that.
SceneMember* createMaterial(Scene* scene, const char* name) {
    return new TestMember(scene, kMemberMaterial, name, "MaterialX");
}

SceneMember* createStyle(Scene* scene, const char* name) {
    return new TestMember(scene, kMemberObjectStyle, name, "ObjectXStyle");
}

// Materials, extrusion styles and objects of test classes; notices are recorded, not printed.
class SceneLoaderTest : public ff_test::TempFolderTest {
  protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        alerts().clear();
        setAlertMessageHandler(recordAlert);
    }
    void TearDown() override {
        // The handler is taken out before the base class cleans up, so no notice is recorded once
        // the test is over.
        setAlertMessageHandler(nullptr);
        TempFolderTest::TearDown();
    }
    // Matches a fragment anywhere in any recorded notice, so a test need not know the full text or
    // the order of the notices.
    bool alerted(const std::string& part) const {
        for (const std::string& text : alerts()) {
            if (text.find(part) != std::string::npos) return true;
        }
        return false;
    }

    // As fixture fields the three classes are set up before SetUp runs and torn down after
    // TearDown, so they last for the whole test body.
    ScopedClass materials{"MaterialX", MemberClass{createMaterial}};
    ScopedClass styles{"ObjectXStyle", MemberClass{createStyle}};
    ScopedClass objects{"ObjectX", MemberClass{scene_test_members::createTestObject}};
};

// Has neither a "begin SceneX" line nor an ending. Each test adds its own ending, because how the
// input ends is what decides between success and failure.
constexpr char kBody[] =
    "name \"loaded\"\n"
    "begin MaterialX\nname \"defaultMtl\"\nend MaterialX\n"
    "begin ObjectXStyle\nname \"defaultObjXStyle\"\nend ObjectXStyle\n"
    "begin Group\nname \"g\"\nend Group\n";

TEST_F(SceneLoaderTest, LoadingEndsAtTheSceneEndOrTheEndMarker) {
    struct Case {
        std::string text;
        bool loads;
    };
    const Case cases[] = {
        {std::string(kBody) + "end SceneX\n", true},
        // The end marker before "end SceneX" ends the read on purpose.
        {std::string(kBody) + "**EndOfStream**\n", true},
        {std::string(kBody) + "begin Group\nname \"h\"\n**EndOfStream**\n", true},
        // Input that simply runs out was cut short.
        {kBody, false},
        {std::string(kBody) + "begin Group\nname \"h\"\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // SetUp runs once for the whole test, so a notice left by one failing case could hide that
        // the next one raised none.
        alerts().clear();
        TextReader reader(c.text, nullptr);
        SceneX given;
        // On success the result is the very scene passed in; on failure it is null and the caller
        // still owns that scene.
        SceneX* loaded = loadScene(&reader.io, &given);
        EXPECT_EQ(loaded, c.loads ? &given : nullptr);
        // What was read stays in a given scene either way.
        EXPECT_STREQ(given.name(), "loaded");
        EXPECT_NE(given.findGroup("g"), nullptr);
        // Stops the test here if the material is missing, since the next line dereferences the
        // result.
        ASSERT_NE(given.findMaterial("defaultMtl"), nullptr);
        // The default material and style get their mark only when the load succeeds. After a
        // cut-off read both exist but stay at 0.
        EXPECT_EQ(given.findMaterial("defaultMtl")->alwaysMark(), c.loads ? 1 : 0);
        EXPECT_EQ(given.findObjectStyle("defaultObjXStyle")->alwaysMark(), c.loads ? 1 : 0);
        EXPECT_EQ(alerted("Error loading scene data in file:"), !c.loads);
        if (!c.loads) {
            EXPECT_TRUE(alerted("unexpected end of data"));
        }
        // The stack must be empty even when the input stopped inside the open group "h".
        EXPECT_EQ(reader.io.stackDepth(), 0);
    }
}

TEST_F(SceneLoaderTest, ANewSceneIsMadeWhenNoneIsGivenAndDroppedOnFailure) {
    {
        TextReader reader(std::string(kBody) + "end SceneX\n", nullptr);
        SceneX* made = loadScene(&reader.io, nullptr);
        ASSERT_NE(made, nullptr);
        EXPECT_STREQ(made->name(), "loaded");
        EXPECT_NE(made->findGroup("g"), nullptr);
        // A scene made by loadScene belongs to the caller.
        delete made;
    }
    // A failing handler: the scene made here goes again (the sanitizer build checks the leak).
    TextReader reader("name \"x\"\nbegin Frobnicator\nend Frobnicator\nend SceneX\n", nullptr);
    EXPECT_EQ(loadScene(&reader.io, nullptr), nullptr);
    EXPECT_TRUE(alerted("Scene error: unknown class <<Frobnicator>> in class <<SceneX>>"));
    EXPECT_TRUE(alerted("\rError loading scene data in file:\r  "));
}

TEST_F(SceneLoaderTest, AFailureOnAFileNamesTheFile) {
    const std::string file = path("broken.txt");
    put(file, "begin SceneX\nname \"x\"\nbegin Group\nname \"kept\"\nend Group\nbegin Nothing\n");
    AFileIO io(nullptr, false);
    ASSERT_EQ(io.openRead(file.c_str()), 0);
    char token[16];
    // The two reads consume "begin" and "SceneX", leaving the stream where loadScene expects to
    // start.
    ASSERT_EQ(io.readToken(token, sizeof token), 0);
    ASSERT_EQ(io.readToken(token, sizeof token), 0);
    SceneX scene;
    EXPECT_EQ(loadScene(&io, &scene), nullptr);
    EXPECT_TRUE(alerted("\rError loading scene data in file:\r  " + file));
    EXPECT_NE(scene.findGroup("kept"), nullptr);
}

TEST_F(SceneLoaderTest, SceneFilesHoldTheSceneAsTheirRootUpToItsEndLine) {
    struct Case {
        std::string text;
        // 0 when "end SceneX" is reached, -1 for cut-off data or an unknown class, -3 when the end
        // marker comes first. Unlike loadScene, a file does not count as complete at that marker.
        int result;
        // A group cut off before its end line still counts: "a" plus the unfinished "b" gives 2.
        int groups;
        const char* message;  // part of commandErrorText afterwards
    };
    const std::string one = "name \"f\"\nbegin Group\nname \"a\"\nend Group\n";
    const Case cases[] = {
        {one + "end SceneX\n", 0, 1, ""},
        // What follows the closing line is not read, and says so.
        {one + "end SceneX\nbegin Group\n", 0, 1, "Ignoring data after <<end SceneX>> at byte"},
        {one + "end SceneX\n**EndOfStream**\n", 0, 1, ""},
        {one + "**EndOfStream**\nbegin Group\n", -3, 1, ""},
        // Cut between two members, or inside one: what came before stays, the load fails.
        {one, -1, 1, "unexpected end of data in class <<SceneX>>"},
        {one + "begin Group\nname \"b\"\n", -1, 2, "unexpected end of data in class <<Group>>"},
        {one + "begin Gizmo\nbegin Group\n", -1, 1, "unknown class <<Gizmo>> in class <<SceneX>>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        put(path("scene.txt"), c.text);
        SceneX scene;
        commandErrorText[0] = 0;
        EXPECT_EQ(loadSceneFile(path("scene.txt").c_str(), &scene, false), c.result)
            << commandErrorText;
        EXPECT_NE(std::string(commandErrorText).find(c.message), std::string::npos)
            << commandErrorText;
        // Searching for an empty string succeeds in any text, so the cases without a message need
        // this exact comparison.
        if (c.message[0] == 0) {
            EXPECT_STREQ(commandErrorText, "");
        }
        EXPECT_STREQ(scene.name(), "f");
        EXPECT_EQ(scene.groupCount(), c.groups);
    }
    // File loading reports through commandErrorText alone; even the failing cases raise no notice.
    EXPECT_TRUE(alerts().empty());
}

TEST_F(SceneLoaderTest, FilesThatAreNoSceneFilesAreRefused) {
    // The binary sample passes its length, 20, so that the zero bytes inside it are kept. Its
    // literal is split after \x7f because the following E would otherwise be read as another hex
    // digit.
    const std::string cases[] = {
        "",
        "  \n\t\r\n",
        std::string(64, '\0'),
        std::string("\x7f"
                    "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0>\0",
                    20),
        "# only a comment\n",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(testing::PrintToString(text));
        put(path("odd.bin"), text);
        SceneX scene;
        commandErrorText[0] = 0;
        EXPECT_EQ(loadSceneFile(path("odd.bin").c_str(), &scene, false), -1);
        EXPECT_NE(std::string(commandErrorText).find("is not a scene file"), std::string::npos)
            << commandErrorText;
        EXPECT_EQ(scene.groupCount(), 0);
        // The default name shows that a refused file changed nothing in the scene.
        EXPECT_STREQ(scene.name(), "scene");
    }
}

TEST_F(SceneLoaderTest, TheSceneFileWriterClosesTheLinesAndReadsBack) {
    SceneX original("written");
    original.setWriteAll(true);
    auto* top = new Group(&original, "top");
    (new Group(&original, "below"))->setParentByName("top");
    (void)top;
    ASSERT_EQ(writeSceneFile(path("w.vlscene").c_str(), &original), 0);
    const std::string text = get(path("w.vlscene"));
    EXPECT_EQ(text.substr(0, 16), " name \"written\"\n");
    // Guards the next line: with a shorter text, size() - 11 would wrap around to a huge position
    // and substr would throw.
    ASSERT_GE(text.size(), 11u);
    EXPECT_EQ(text.substr(text.size() - 11), "end SceneX\n");
    SceneX back;
    commandErrorText[0] = 0;
    ASSERT_EQ(loadSceneFile(path("w.vlscene").c_str(), &back, false), 0) << commandErrorText;
    EXPECT_STREQ(commandErrorText, "");
    ASSERT_NE(back.findGroup("below"), nullptr);
    // The parent link is stored by name, so it must resolve to the group in the new scene.
    EXPECT_EQ(back.findGroup("below")->parent(), back.findGroup("top"));
    back.setWriteAll(true);
    ASSERT_EQ(writeSceneFile(path("w2.vlscene").c_str(), &back), 0);
    EXPECT_EQ(get(path("w2.vlscene")), text);
    EXPECT_NE(writeSceneFile(path("no/such/folder/w.vlscene").c_str(), &back), 0);
}

TEST_F(SceneLoaderTest, KeepingTheFirstObjectDeletesTheOthers) {
    put(path("caps.txt"),
        "begin ObjectX\nname \"cap\"\nend ObjectX\n"
        "begin ObjectX\nname \"ball\"\nend ObjectX\n"
        "begin ObjectX\nname \"spike\"\nend ObjectX\nend SceneX\n");
    SceneX all;
    EXPECT_EQ(loadSceneFile(path("caps.txt").c_str(), &all, false), 0) << commandErrorText;
    EXPECT_EQ(all.objectCount(), 3);
    SceneX first;
    // With the last argument true only the first object in file order, "cap", remains of the
    // three.
    EXPECT_EQ(loadSceneFile(path("caps.txt").c_str(), &first, true), 0);
    ASSERT_EQ(first.objectCount(), 1);
    EXPECT_STREQ(first.object(0)->name(), "cap");
    EXPECT_EQ(first.findObject("ball"), nullptr);
    // A missing file leaves the scene as it was.
    EXPECT_EQ(loadSceneFile(path("missing.txt").c_str(), &first, true), -1);
    EXPECT_EQ(first.objectCount(), 1);
}

TEST_F(SceneLoaderTest, WrittenScenesReadBackTheSame) {
    SceneX original;
    original.setName("round");
    new Group(&original, "top");
    auto* below = new Group(&original, "below");
    below->setParentByName("top");
    original.setWriteAll(true);
    const std::string text = scene_test_members::writeSceneToMemory(original);
    // The text after "begin SceneX" as loadScene expects it, with the memory stream's marker.
    TextReader reader(text.substr(text.find('\n') + 1) + "**EndOfStream**\n", nullptr);
    SceneX* read = loadScene(&reader.io, nullptr);
    ASSERT_NE(read, nullptr) << commandErrorText;
    // The first text was written with this setting on, so the second must be too for the texts to
    // compare equal.
    read->setWriteAll(true);
    EXPECT_EQ(scene_test_members::writeSceneToMemory(*read), text);
    delete read;
}

TEST(SetNameTest, DefaultSetOrNumberedSet) {
    char buffer[kSetNameBufferSize];
    formatSetName(0, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "Default Set");
    formatSetName(2, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "Set 2");
    // Written as a subtraction because 2147483648 does not fit an int. The result takes 15
    // characters plus the terminator, so kSetNameBufferSize must be at least 16.
    formatSetName(-2147483647 - 1, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "Set -2147483648");
    // Six bytes hold five characters and the terminator, so "Set 12345" is cut to "Set 1" rather
    // than overrunning.
    char small[6];
    formatSetName(12345, small, sizeof small);
    EXPECT_STREQ(small, "Set 1");
}

}  // namespace scene_loader_test
