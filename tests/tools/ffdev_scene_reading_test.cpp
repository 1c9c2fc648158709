// Every "ffdev" command that reads a scene starts the whole program first: a scene saved with
// animation settings (an AnimGlobals block) reads in each of them, and a scene that cannot be read
// always says why, whatever notices came before.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/ffdev_command.h"

namespace ffdev_scene_reading_test {

const std::string kExamples = FF_EXAMPLES_DIR;

class FfdevSceneReadingTest : public ffdev_command::WithCommands {
  protected:
    void SetUp() override {
        title_ = path("title.vlscene");
        std::filesystem::copy_file(kExamples + "/title.vlscene", title_);
    }

    int ffdev(const std::string& args, std::string& err) {
        std::string out;
        return run(std::string(FF_FFDEV_PATH) + " " + args, out, err);
    }

    std::string title_;
};

// The title example with a block of animation settings, as a scene saved with them holds.
std::string withAnimationSettings(std::string scene) {
    const size_t end = scene.rfind("end SceneX");
    EXPECT_NE(end, std::string::npos);
    scene.insert(end,
                 "begin AnimGlobals\n frameStart 0\n frameEnd 89\n currFrame 12\nend "
                 "AnimGlobals\n");
    return scene;
}

TEST_F(FfdevSceneReadingTest, EveryCommandReadsASceneWithAnimationSettings) {
    const std::string animated = path("animated.vlscene");
    std::ofstream(animated, std::ios::binary) << withAnimationSettings(readAll(title_));

    const std::string scene = "'" + animated + "'";
    const std::vector<std::string> commands = {
        "scene-roundtrip " + scene + " '" + path("copy.vlscene") + "'",
        "flatten " + scene + " 'Bevel, Medium' 0.5",
        "mesh " + scene + " 'TextBlock F' Preview '" + path("f.obj") + "'",
        "bake " + scene + " defaultMtl 8 '" + path("bake.png") + "'",
        "bake-sheet " + scene + " 8 '" + path("sheet.png") + "' defaultMtl",
        "render " + scene + " '|CamAlt1' 16 9 '" + path("render.png") + "'",
        "animate-title " + scene + " '" + path("titled.vlscene") + "'",
        "evaluate " + scene + " 40",
    };
    for (const std::string& command : commands) {
        std::string err;
        EXPECT_EQ(ffdev(command, err), 0) << command << "\n" << err;
        EXPECT_EQ(err.find("Error"), std::string::npos) << command << "\n" << err;
    }
    // The settings were read, not skipped: the copy keeps them.
    EXPECT_NE(readAll(path("copy.vlscene")).find("currFrame 12.000000"), std::string::npos);
}

TEST_F(FfdevSceneReadingTest, ARefusedSceneSaysWhyOnce) {
    // A block of a class no library registers refuses the scene. The text block's fresh
    // attributes name the default font ("Times New Roman", not installed here), which no text of
    // the scene uses: nothing is said of it.
    std::string text = readAll(title_);
    const size_t end = text.rfind("end SceneX");
    ASSERT_NE(end, std::string::npos);
    text.insert(end, "begin NoSuchClass\nend NoSuchClass\n");
    const std::string broken = path("broken.vlscene");
    std::ofstream(broken, std::ios::binary) << text;

    for (const std::string& command :
         {"scene-roundtrip '" + broken + "' '" + path("out.vlscene") + "'",
          "evaluate '" + broken + "' 0", "flatten '" + broken + "' 'Bevel, Medium' 0.5"}) {
        std::string err;
        EXPECT_EQ(ffdev(command, err), 1) << command;
        EXPECT_EQ(err.find("is not installed"), std::string::npos) << command << "\n" << err;
        const size_t reason = err.find(" at byte ");
        EXPECT_NE(reason, std::string::npos) << command << "\n" << err;
        // The reason is printed once.
        EXPECT_EQ(reason, err.rfind(" at byte ")) << err;
    }
}

// A font is said to be replaced only when a text of the scene uses it, and then once: a scene
// whose texts use installed fonts renders and evaluates without a word of the default font that
// every fresh text attribute names.
TEST_F(FfdevSceneReadingTest, TheStandInNoticeOnlyForFontsTheTextsUse) {
    std::string missing = readAll(title_);
    for (size_t at = missing.find("\"DejaVu Sans Bold\""); at != std::string::npos;
         at = missing.find("\"DejaVu Sans Bold\"", at))
        missing.replace(at, 18, "\"No Such Face\"");
    const std::string other = path("missing.vlscene");
    std::ofstream(other, std::ios::binary) << missing;

    const struct {
        std::string scene;
        const char* notice;  // the one notice expected, or none
    } cases[] = {
        {title_, nullptr},
        {other, "The font \"No Such Face\" is not installed; "},
    };
    for (const auto& c : cases) {
        for (const std::string& command :
             {"render '" + c.scene + "' '|CamFront' 16 9 '" + path("r.png") + "'",
              "evaluate '" + c.scene + "' 0"}) {
            SCOPED_TRACE(command);
            std::string err;
            ASSERT_EQ(ffdev(command, err), 0) << err;
            int said = 0;
            for (size_t at = err.find("is not installed"); at != std::string::npos;
                 at = err.find("is not installed", at + 1))
                ++said;
            EXPECT_EQ(said, c.notice != nullptr ? 1 : 0) << err;
            if (c.notice != nullptr) {
                EXPECT_NE(err.find(c.notice), std::string::npos) << err;
            }
        }
    }
    // Setting a new text in an installed font says nothing either.
    std::string err;
    ASSERT_EQ(ffdev("text-scene 'DejaVu Sans Bold' Hello '" + path("new.vlscene") + "'", err), 0)
        << err;
    EXPECT_EQ(err.find("is not installed"), std::string::npos) << err;
}

}  // namespace ffdev_scene_reading_test
