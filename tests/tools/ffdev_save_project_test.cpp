// "ffdev save-project" run as a program: the project it writes carries the text dialog's
// placement of the program's text manager, in the order the project file keeps.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/tools/ffdev_command.h"

namespace ffdev_save_project_test {

const std::string kExamples = FF_EXAMPLES_DIR;

std::string quote(const std::string& s) {
    return "'" + s + "'";
}

class FfdevSaveProjectTest : public ffdev_command::WithCommands {};

TEST_F(FfdevSaveProjectTest, TheProjectCarriesTheTextDialogPlacement) {
    const std::string scene = path("anim_title.vlscene");
    std::filesystem::copy_file(kExamples + "/anim_title.vlscene", scene);
    std::filesystem::create_directories(path("home"));
    const std::string project = path("title.vlp");
    std::string out, err;
    ASSERT_EQ(
        run("FACETFORGE_HOME=" + quote(path("home")) + " " + quote(FF_FFDEV_PATH) +
                " save-project " + quote(scene) + " '|CamAlt1' " + quote(project) + " 64 48 0 1",
            out, err),
        0)
        << err;
    const std::string saved = readAll(project);
    size_t at = 0;
    for (const char* line : {"\n TextDialogPos 100 100\n", "\n TextDialogSize 990 500\n",
                             "\n TextDialogLastFontUsed "}) {
        const size_t found = saved.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << saved.substr(0, 4000);
        at = found;
    }
}

// Files that cannot be read and sizes no queue can render are refused with the reason, before
// anything is written; a queue whose entries' states cannot be written back is a failure.
TEST_F(FfdevSaveProjectTest, RefusalsSayWhy) {
    const std::string scene = path("anim_title.vlscene");
    std::filesystem::copy_file(kExamples + "/anim_title.vlscene", scene);
    std::filesystem::create_directories(path("home"));
    std::filesystem::create_directories(path("folder"));
    const std::string ffdev = "FACETFORGE_HOME=" + quote(path("home")) + " " + quote(FF_FFDEV_PATH);
    const std::string save = ffdev + " save-project " + quote(scene) + " '|CamAlt1' ";
    const std::string project = quote(path("title.vlp"));
    struct Case {
        std::string command;
        const char* says;
    };
    const Case cases[] = {
        {save + project + " 64 48 0 1 " + quote(path("folder")), "it is a folder"},
        {save + project + " 64 48 0 1 " + quote(path("missing.txt")), "no such file"},
        {save + project + " 99999 48 0 1", "give a size from 1 x 1 to"},
        {save + project + " 64 0 0 1", "give a size from 1 x 1 to"},
        // The project could only keep a work range from 40 to the scene's last frame.
        {save + project + " 64 48 40 40", "LAST after FIRST"},
        {ffdev + " render-queue " + quote(path("missing.queue")), "no such file"},
        {ffdev + " render-queue " + quote(path("folder")), "it is a folder"},
    };
    for (const Case& c : cases) {
        std::string out, err;
        EXPECT_EQ(run(c.command, out, err), 1) << c.command;
        EXPECT_NE(err.find(c.says), std::string::npos) << c.command << ": " << err;
        EXPECT_FALSE(std::filesystem::exists(path("title.vlp"))) << c.command;
    }
}

}  // namespace ffdev_save_project_test
