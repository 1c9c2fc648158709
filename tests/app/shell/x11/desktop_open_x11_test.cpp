// The program as the desktop starts it: its desktop entry installed into XDG folders of the
// test's own, a project opened through xdg-open under Xvfb and openbox, and its main window read
// back with xprop as the window manager sees it.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/movie_tools.h"
#include "tests/support/program_window.h"
#include "tests/support/test_files.h"
#include "tests/support/window_manager.h"
#include "tests/support/xvfb_server.h"

namespace desktop_open_x11_test {

using ff_test::quoted;
using ff_test::runCommand;

XvfbEnvironment* gServer = xvfbEnvironment();

class DesktopOpenX11Test : public ff_test::TempHomeTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ff_test::TempHomeTest::SetUp());
        ASSERT_TRUE(openbox_.start(gServer->display())) << "openbox: run tools/deps.sh";
        setEnv("DISPLAY", gServer->display());
        setEnv("HOME", path("home"));
        setEnv("XDG_DATA_HOME", path("data"));
        setEnv("XDG_CONFIG_HOME", path("config"));
        setEnv("XDG_CURRENT_DESKTOP", "X-Generic");
        setEnv("FACETFORGE_HOME", path("ffhome"));
        setEnv("ASAN_OPTIONS", "detect_leaks=0");
        for (const char* folder : {"home", "data", "config", "ffhome"})
            std::filesystem::create_directories(path(folder));
    }
    void TearDown() override {
        if (pid_ > 0) kill(pid_, SIGKILL);
        if (opener_ > 0) {
            kill(opener_, SIGKILL);
            waitpid(opener_, nullptr, 0);
        }
        openbox_.stop();
        ff_test::TempHomeTest::TearDown();
    }
    // One property of an X window as xprop prints it.
    static std::string property(const std::string& window, const char* name) {
        return program_window::output("xprop -id " + window + " " + name + " 2>&1");
    }
    static bool has(const std::string& text, const std::string& part) {
        return text.find(part) != std::string::npos;
    }

    window_manager::Openbox openbox_;
    pid_t pid_ = -1;
    pid_t opener_ = -1;
};

TEST_F(DesktopOpenX11Test, AProjectOpenedThroughTheDesktopStartsTheProgramThatInstalledIt) {
    // The program where a user keeps it: off PATH, its factory files beside it. (The generic
    // xdg-open splits Exec at blanks, so the folder's name has none.)
    const std::filesystem::path built(FF_FACETFORGE_PATH);
    const std::string folder = path("programs/facetforge-6");
    std::filesystem::create_directories(folder);
    std::error_code linked;
    std::filesystem::create_hard_link(built, folder + "/facetforge", linked);
    if (linked) std::filesystem::copy_file(built, folder + "/facetforge");
    for (const auto& e : std::filesystem::directory_iterator(built.parent_path()))
        if (e.path().filename().string().rfind("Support Files", 0) == 0)
            std::filesystem::create_directory_symlink(std::filesystem::canonical(e.path()),
                                                      folder + "/" + e.path().filename().string());
    int status = -1;
    const std::string installed =
        runCommand(quoted(folder + "/facetforge") + " --install-desktop-entry 2>&1", &status);
    ASSERT_EQ(status, 0) << installed;
    EXPECT_TRUE(std::filesystem::exists(path("data/icons/hicolor/48x48/apps/facetforge.png")));

    const std::string project = path("title.vlp");
    put(project, get(std::string(FF_EXAMPLES_DIR) + "/title.vlp"));
    // xdg-open waits for the program it starts; one that cannot start it ends at once (4).
    opener_ = fork();
    ASSERT_GE(opener_, 0);
    if (opener_ == 0) {
        execlp("xdg-open", "xdg-open", project.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    std::string main;
    for (int tries = 0; tries < 600 && main.empty(); ++tries) {
        int ended = 0;
        ASSERT_NE(waitpid(opener_, &ended, WNOHANG), opener_)
            << "xdg-open ended with " << WEXITSTATUS(ended) << " and no program";
        main = program_window::output(std::string(program_window::kWindowSearch) +
                                      "--onlyvisible --name '^Facetforge$' "
                                      "2>/dev/null | head -1");
        if (main.empty()) usleep(100000);
    }
    // The program started on the project, and its windows say which process they belong to.
    ASSERT_FALSE(main.empty()) << "no window of the program appeared";
    const std::string pid = property(main, "_NET_WM_PID");
    ASSERT_TRUE(has(pid, " = ")) << pid;
    pid_ = std::atoi(pid.c_str() + pid.find(" = ") + 3);
    const std::string started =
        program_window::output("readlink /proc/" + std::to_string(pid_) +
                               "/exe; tr '\\0' ' ' </proc/" + std::to_string(pid_) + "/cmdline");
    EXPECT_TRUE(has(started, folder + "/facetforge\n")) << started;
    EXPECT_TRUE(has(started, " " + project)) << started;

    char host[256] = {};
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    EXPECT_EQ(property(main, "WM_CLIENT_MACHINE"),
              std::string("WM_CLIENT_MACHINE(STRING) = \"") + host + "\"");
    EXPECT_EQ(property(main, "WM_CLASS"), "WM_CLASS(STRING) = \"facetforge\", \"Facetforge\"");
    const std::string icon = property(main, "_NET_WM_ICON");
    for (const char* size : {"Icon (16 x 16)", "Icon (32 x 32)", "Icon (48 x 48)"})
        EXPECT_TRUE(has(icon, size)) << size;
}

}  // namespace desktop_open_x11_test
