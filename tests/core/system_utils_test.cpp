#include "core/system_utils.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/cursor.h"
#include "tests/support/test_files.h"

namespace system_utils_test {

namespace fs = std::filesystem;

TEST(SystemUtilsTest, CursorIds) {
    setCursorById(212);
    EXPECT_EQ(plat::currentCursor(), 212);
    setCursorById(0x10000 + 600);  // only the low 16 bits name the picture
    EXPECT_EQ(plat::currentCursor(), 600);
    restoreArrowCursor();
    EXPECT_EQ(plat::currentCursor(), plat::kArrowCursor);
}

// The frames shown by a run of steps.
std::vector<int> shownFrames(BusyCursor& cursor, const std::vector<int>& directions) {
    std::vector<int> shown;
    for (int d : directions) {
        cursor.step(d);
        shown.push_back(plat::currentCursor());
    }
    return shown;
}

TEST(SystemUtilsTest, BusyCursorCyclesThroughEightFrames) {
    restoreArrowCursor();
    BusyCursor hidden(false, 0, 0);
    EXPECT_EQ(plat::currentCursor(), plat::kArrowCursor);
    EXPECT_EQ(hidden.frame(), 209);
    // The first step of a cursor not shown yet shows the first frame.
    EXPECT_EQ(shownFrames(hidden, {1, 1, 1, 1, 1, 1, 1, 1, 1}),
              (std::vector<int>{209, 210, 211, 212, 213, 214, 215, 216, 209}));

    BusyCursor shown(true, 0, 0);
    EXPECT_EQ(plat::currentCursor(), 209);
    EXPECT_TRUE(shown.shown());
    // Backwards from 209: shows 209, then wraps to 216.
    EXPECT_EQ(shownFrames(shown, {-1, -1, -1}), (std::vector<int>{209, 216, 215}));
    EXPECT_EQ(shownFrames(shown, {1, 1}), (std::vector<int>{214, 215}));

    BusyCursor alt(false, 1, 0);
    EXPECT_EQ(alt.frame(), 600);
    EXPECT_EQ(shownFrames(alt, {-1, -1, 1}), (std::vector<int>{600, 607, 606}));
    restoreArrowCursor();
}

// The handle is where the image holding the program's code is loaded: the start of an ELF image
// (its header's magic), and the base the dynamic loader reports for the code of this test.
TEST(SystemUtilsTest, OwnModuleHandleIsTheLoadAddressOfTheProgram) {
    const void* handle = ownModuleHandle();
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(std::memcmp(handle,
                          "\x7F"
                          "ELF",
                          4),
              0);
    Dl_info info{};
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&ownModuleHandle), &info), 0);
    EXPECT_EQ(handle, info.dli_fbase);
}

int beeps = 0;
// The bell's stand-in: counts.
class CountBeep : public plat::WarningSound {
  public:
    void beep() override { ++beeps; }
};
CountBeep countBeep;
plat::WarningSound* keptSound = nullptr;

TEST(SystemUtilsTest, BeepGoesThroughTheInstalledHandler) {
    beeps = 0;
    keptSound = plat::warningSound();
    plat::setWarningSound(&countBeep);
    beep();
    plat::setWarningSound(keptSound);
    beep();  // no handler: must not fail
    EXPECT_EQ(beeps, 1);
}

class ShellOpenTest : public ff_test::TempFolderTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(TempFolderTest::SetUp());
        fs::create_directories(dir_ + "/bin");
        setEnv("PATH", dir_ + "/bin");
    }

    // A stand-in xdg-open that writes its argument count and arguments, one per line.
    void installFakeXdgOpen() {
        const std::string script = dir_ + "/bin/xdg-open";
        std::ofstream(script) << "#!/bin/sh\n"
                              << "out='" << dir_ << "/args'\n"
                              << "printf '%s\\n' \"$#\" \"$@\" > \"$out.tmp\"\n"
                              << "/bin/mv \"$out.tmp\" \"$out\"\n";
        chmod(script.c_str(), 0755);
    }

    // Waits for the script's record; the launch does not wait for the child.
    std::string waitForRecord() {
        const std::string record = dir_ + "/args";
        for (int i = 0; i < 1000 && !fs::exists(record); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return get(record);
    }
};

TEST_F(ShellOpenTest, TargetArrivesAsOneUninterpretedArgument) {
    installFakeXdgOpen();
    const std::string target = "my file.pdf; touch " + dir_ + "/pwned";
    ASSERT_EQ(shellOpen(target.c_str()), 0);
    EXPECT_EQ(waitForRecord(), "1\n" + target + "\n");
    EXPECT_FALSE(fs::exists(dir_ + "/pwned"));
}

TEST_F(ShellOpenTest, MissingXdgOpenIsAReportedFailure) {
    EXPECT_EQ(shellOpen("https://www.velloran.com/"), -1);
    EXPECT_EQ(shellOpen(""), -1);
    EXPECT_EQ(shellOpen(nullptr), -1);
}

}  // namespace system_utils_test
