#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "core/file_types.h"
#include "platform/window/native_window.h"
#include "tests/support/test_files.h"
#include "tests/toolkit/x11/xvfb_fixture.h"
#include "toolkit/controls/vl_checkbox.h"
#include "toolkit/controls/vl_file_option_dialogs.h"

namespace vl_file_option_dialogs_x11_test {

using namespace file_option_items;

XvfbEnvironment* gOptionDialogXvfb = xvfbEnvironment();

// Where a box of a shown dialog is on the screen, for xdotool.
std::string boxOnScreen(vlOptionFileDialog& d, int id) {
    vlCheckbox* b = d.box(id);
    int x = b->boxRect().left() + 6, y = b->boxRect().top() + 6;
    plat::mapPoint(b->handle(), nullptr, &x, &y);
    return std::to_string(x) + " " + std::to_string(y);
}

// The dialogs run their own loops while X input comes from xdotool: a click ticks a box of the
// options, keys name the file and end the dialog.
class FileOptionDialogsX11Test : public ff_test::TempFolderTest {
  protected:
    void TearDown() override {
        if (user.joinable()) user.join();
        setModalDialogHook(nullptr);
        TempFolderTest::TearDown();
    }
    // Once the dialog shows, the user's actions run from another thread.
    void act(const std::function<std::string(vlOptionFileDialog&)>& commands) {
        setModalDialogHook([this, commands](vlModalDialog& d) {
            const std::string line = commands(dynamic_cast<vlOptionFileDialog&>(d));
            user = std::thread([line] {
                runTool("sleep 0.4; " + line);
                // A dialog still open after the keys is ended rather than the test hanging.
                runTool("sleep 2; xdotool key Escape");
            });
        });
    }
    std::thread user;
};

TEST_F(FileOptionDialogsX11Test, SkipAllClickedThenEscapeSkips) {
    act([](vlOptionFileDialog& d) {
        return "xdotool mousemove " + boxOnScreen(d, kSkipAll) + " click 1 sleep 0.3 key Escape";
    });
    const int types[] = {kFileTypeAllFiles};
    bool skipAll = false;
    vlFileSpec spec("/gone/photo.jpg");
    EXPECT_FALSE(locateFile(spec, 1, types, "Locate photo.jpg", &skipAll));
    EXPECT_TRUE(skipAll);
    EXPECT_EQ(spec.path(), "");
}

TEST_F(FileOptionDialogsX11Test, ExportTypedNameAndBakeClicked) {
    put(path("models/keep.txt"), "x");
    const std::string models = std::filesystem::weakly_canonical(path("models")).string();
    setFileDialogFolder(models);
    act([](vlOptionFileDialog& d) {
        d.setItemText(vlFileDialog::kNameItem, "");
        // The name line spans (80, 258) to (450, 276) of the dialog; the click on the box takes
        // the focus, a click on the line gives it back.
        int x = 200, y = 267;
        plat::mapPoint(d.handle(), nullptr, &x, &y);
        return "xdotool mousemove " + boxOnScreen(d, kBakeTransforms) + " click 1 sleep 0.3 " +
               "mousemove " + std::to_string(x) + " " + std::to_string(y) +
               " click 1 sleep 0.3 type --delay 40 car.obj && xdotool key Return";
    });
    int scope = 0, quality = 0;
    bool bake = false;
    double scale = 1.0;
    vlFileSpec spec;
    ASSERT_TRUE(chooseObjectExportFile(spec, "Export", 1, &scope, &quality, &bake, &scale, true));
    EXPECT_EQ(spec.path(), models + "/car.lwo");
    EXPECT_TRUE(bake);
}

}  // namespace vl_file_option_dialogs_x11_test
