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

}  // namespace ffdev_save_project_test
