#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "core/file_types.h"
#include "tests/support/test_files.h"
#include "tests/toolkit/x11/xvfb_fixture.h"
#include "toolkit/vl_file_dialog_window.h"

namespace vl_file_dialog_window_x11_test {

XvfbEnvironment* gDialogServer = xvfbEnvironment();

class FileDialogX11Test : public ff_test::TempFolderTest {};

// The open dialog on a real folder tree, driven by X input while its own loop runs: a folder's
// name typed and Enter open it, a double click on the first file of the filtered, sorted list
// chooses it.
TEST_F(FileDialogX11Test, TypedFolderAndDoubleClickedFile) {
    // Made out of order, with a name the filter leaves out that would otherwise sort first: the
    // double-clicked first file is a.ai only when the list is filtered and sorted.
    for (const char* f : {"art/old/b.ai", "art/old/0.txt", "art/old/a.ai", "art/logo.ai"})
        put(path(f), "x");
    const std::string art = std::filesystem::weakly_canonical(path("art")).string();
    setFileDialogFolder(art);
    // The dialog (460 x 340) is centred on the 1280 x 1024 screen: its list starts at (420, 390),
    // one line every 16 pixels below a 2-pixel margin; line 1 is the first file.
    std::atomic<bool> done{false};
    std::thread user([&done] {
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        runTool("xdotool type --delay 40 old");
        runTool("xdotool key Return");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        runTool("xdotool mousemove 440 416 click --repeat 2 --delay 80 1");
        // Should the dialog still be open, Escape ends it rather than the test hanging.
        for (int i = 0; i < 50 && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!done) runTool("xdotool key Escape");
    });
    const int types[] = {kFileTypeIllustrator};
    vlFileChoice chooser;
    const bool chosen = chooser.chooseOpenFile(1, types, "Pick artwork", nullptr);
    done = true;
    user.join();
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chooser.path(), art + "/old/a.ai");
}

// The save dialog's name typed through the server: Ctrl+A selects what was typed, so the next
// letters replace it rather than an "a" joining the name.
TEST_F(FileDialogX11Test, ControlASelectsTheTypedName) {
    const std::string folder = std::filesystem::weakly_canonical(path(".")).string();
    setFileDialogFolder(folder);
    std::atomic<bool> done{false};
    std::thread user([&done] {
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        runTool("xdotool type --delay 40 movie");
        runTool("xdotool key ctrl+a");
        runTool("xdotool type --delay 40 film");
        if (const char* shot = std::getenv("FF_SHOT"))
            runTool(std::string("import -window root ") + shot);
        runTool("xdotool key Return");
        for (int i = 0; i < 50 && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!done) runTool("xdotool key Escape");
    });
    const int types[] = {kFileTypeIllustrator};
    vlFileChoice chooser;
    int type = 0, index = 0;
    const bool chosen = chooser.chooseSaveFile(1, types, "Save as", "", &type, &index);
    done = true;
    user.join();
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chooser.path(), folder + "/film.ai");
}

}  // namespace vl_file_dialog_window_x11_test
