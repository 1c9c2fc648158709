#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "core/file_types.h"
#include "platform/window/native_window.h"
#include "tests/support/background_input.h"
#include "tests/support/test_files.h"
#include "tests/toolkit/x11/xvfb_fixture.h"
#include "toolkit/controls/vl_checkbox.h"
#include "toolkit/controls/vl_edit_field.h"
#include "toolkit/controls/vl_file_option_dialogs.h"

namespace vl_file_option_dialogs_x11_test {

using namespace file_option_items;

XvfbEnvironment* gOptionDialogXvfb = xvfbEnvironment();

// Where a point of a shown window is on the screen, for xdotool.
std::string onScreen(vlWindow& w, int x, int y) {
    plat::mapPoint(w.handle(), nullptr, &x, &y);
    return std::to_string(x) + " " + std::to_string(y);
}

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
        background_input::stopAll();
        setModalDialogHook(nullptr);
        TempFolderTest::TearDown();
    }
    // Once the dialog shows, the user's actions run in the background.
    template <class Dialog>
    void act(const std::function<std::string(Dialog&)>& commands) {
        setModalDialogHook([commands](vlModalDialog& d) {
            // Each step waits for the dialog to settle after the one before. A dialog still open
            // 2 s after the keys is ended rather than the test hanging.
            background_input::start("idle; " + commands(dynamic_cast<Dialog&>(d)),
                                    "xdotool key Escape", std::chrono::seconds(2));
        });
    }
};

TEST_F(FileOptionDialogsX11Test, SkipAllClickedThenEscapeSkips) {
    act<vlOptionFileDialog>([](vlOptionFileDialog& d) {
        return "xdotool mousemove " + boxOnScreen(d, kSkipAll) +
               " click 1; idle; xdotool key Escape";
    });
    const int types[] = {kFileTypeAllFiles};
    bool skipAll = false;
    vlFileChoice chooser("/gone/photo.jpg");
    EXPECT_FALSE(locateFile(chooser, 1, types, "Locate photo.jpg", &skipAll));
    EXPECT_TRUE(skipAll);
    EXPECT_EQ(chooser.path(), "");
}

TEST_F(FileOptionDialogsX11Test, ExportTypedNameAndBakeClicked) {
    put(path("models/keep.txt"), "x");
    const std::string models = std::filesystem::weakly_canonical(path("models")).string();
    setFileDialogFolder(models);
    act<vlOptionFileDialog>([](vlOptionFileDialog& d) {
        d.setItemText(vlFileDialog::kNameItem, "");
        // The name line spans (80, 258) to (450, 276) of the dialog; the click on the box takes
        // the focus, a click on the line gives it back.
        return "xdotool mousemove " + boxOnScreen(d, kBakeTransforms) +
               " click 1; idle; xdotool mousemove " + onScreen(d, 200, 267) +
               " click 1; idle; xdotool type --delay 40 car.obj && xdotool key Return";
    });
    int scope = 0, quality = 0;
    bool bake = false;
    double scale = 1.0;
    vlFileChoice chooser;
    ASSERT_TRUE(
        chooseObjectExportFile(chooser, "Export", 1, &scope, &quality, &bake, &scale, true));
    EXPECT_EQ(chooser.path(), models + "/car.lwo");
    EXPECT_TRUE(bake);
}

TEST_F(FileOptionDialogsX11Test, ImportMoveToCenterClickedAndNameTyped) {
    put(path("models/boat.3ds"), "x");
    const std::string models = std::filesystem::weakly_canonical(path("models")).string();
    setFileDialogFolder(models);
    std::string shownScale;
    act<vlOptionFileDialog>([&](vlOptionFileDialog& d) {
        shownScale = d.field(kScale)->getText();
        return "xdotool mousemove " + boxOnScreen(d, kMoveToCenter) +
               " click 1; idle; xdotool mousemove " + onScreen(d, 200, 267) +
               " click 1; idle; xdotool type --delay 40 boat.3ds && xdotool key Return";
    });
    double scale = 0.5;
    bool center = false;
    vlFileChoice chooser;
    ASSERT_TRUE(chooseObjectImportFile(chooser, 5, &scale, &center));
    EXPECT_EQ(shownScale, "50.000");
    EXPECT_EQ(chooser.path(), models + "/boat.3ds");
    EXPECT_TRUE(center);
    EXPECT_DOUBLE_EQ(scale, 0.5);
}

// The list's first file line lies 18 to 34 pixels below the list's top at (10, 48).
TEST_F(FileOptionDialogsX11Test, IllustratorFileClickedAndColoursTicked) {
    put(path("art/logo.ai"), "x");
    const std::string art = std::filesystem::weakly_canonical(path("art")).string();
    setFileDialogFolder(art);
    act<vlOptionFileDialog>([](vlOptionFileDialog& d) {
        return "xdotool mousemove " + onScreen(d, 40, 74) + " click 1; idle; xdotool mousemove " +
               boxOnScreen(d, kUseColors) + " click 1; idle; xdotool key Return";
    });
    bool layers = false, cycle = false, colors = false, dismantle = true, center = false;
    vlFileChoice chooser;
    ASSERT_TRUE(
        chooseIllustratorFile(chooser, false, true, &layers, &cycle, &colors, &dismantle, &center));
    EXPECT_EQ(chooser.path(), art + "/logo.ai");
    EXPECT_TRUE(colors);
    EXPECT_FALSE(dismantle);
    EXPECT_TRUE(center);
}

TEST_F(FileOptionDialogsX11Test, FolderNameTypedIsChosen) {
    put(path("top/inner/file.txt"), "x");
    const std::string top = std::filesystem::weakly_canonical(path("top")).string();
    setFileDialogFolder(top);
    act<vlFolderDialog>([](vlFolderDialog&) {
        return std::string("xdotool type --delay 40 inner && xdotool key Return");
    });
    vlFileChoice chooser;
    ASSERT_TRUE(chooser.chooseFolder("Where to", false));
    EXPECT_EQ(chooser.path(), top + "/inner");
    EXPECT_EQ(chooser.fileName(), "inner");
}

}  // namespace vl_file_option_dialogs_x11_test
