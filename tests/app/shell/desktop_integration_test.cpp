#include "app/shell/desktop_integration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <string>

#include "app/shell/document_file_types.h"
#include "app/shell/program_icon.h"
#include "platform/module.h"
#include "tests/support/movie_tools.h"
#include "tests/support/started_program.h"
#include "tests/support/test_files.h"

namespace {

using ff_test::quoted;
using ff_test::runCommand;

// A home and a data folder of the test's own, and the generic desktop, so xdg-mime answers from
// the shared-mime-info databases (through mimetype) and nothing reaches the real ones.
class DesktopIntegrationTest : public ff_test::TempFolderTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(TempFolderTest::SetUp());
        setEnv("HOME", path("home"));
        setEnv("XDG_DATA_HOME", path("data"));
        setEnv("XDG_CURRENT_DESKTOP", "X-Generic");
        std::filesystem::create_directories(path("home"));
    }

    // Standard output and error of a command that tools/deps.sh installs; a missing tool fails
    // the test by name.
    static std::string run(const std::string& command, const char* tool, int* status) {
        int found = 0;
        runCommand(std::string("command -v ") + tool + " >/dev/null 2>&1", &found);
        EXPECT_EQ(found, 0) << tool << " is missing: run tools/deps.sh";
        return runCommand(command + " 2>&1", status);
    }

    std::set<std::string> names(const std::string& folder) const {
        std::set<std::string> found;
        for (const auto& e : std::filesystem::directory_iterator(folder))
            found.insert(e.path().filename().string());
        return found;
    }
};

TEST_F(DesktopIntegrationTest, InstalledFilesAreValidAndNameTheTypes) {
    const DesktopInstallResult result = installDesktopEntry();
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_EQ(result.desktopFile, path("data/applications/facetforge.desktop"));
    EXPECT_EQ(result.mimeFile, path("data/mime/packages/facetforge.xml"));
    EXPECT_EQ(get(result.desktopFile), desktopEntryText(plat::executablePath()));
    EXPECT_EQ(get(result.mimeFile), mimeInfoText());
    // The entry names the program that wrote it, absolute, and the icon of the theme.
    EXPECT_NE(get(result.desktopFile).find("\nExec=" + plat::executablePath() + " %f\n"),
              std::string::npos);
    EXPECT_NE(get(result.desktopFile).find("\nIcon=facetforge\n"), std::string::npos);
    ASSERT_FALSE(programIconPngs().empty());
    for (const ProgramIconPng& icon : programIconPngs()) {
        const std::string side = std::to_string(icon.size);
        EXPECT_EQ(get(path("data/icons/hicolor/" + side + "x" + side + "/apps/facetforge.png")),
                  std::string(reinterpret_cast<const char*>(icon.bytes), icon.byteCount))
            << side;
    }

    int status = -1;
    std::string out = run("desktop-file-validate " + quoted(result.desktopFile),
                          "desktop-file-validate", &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out, "");
    out = run("xmllint --noout " + quoted(result.mimeFile), "xmllint", &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out, "");

    // The update tools ran: the desktop's caches know the program and the types.
    EXPECT_TRUE(std::filesystem::exists(path("data/mime/mime.cache")));
    const std::string cache = get(path("data/applications/mimeinfo.cache"));
    for (const DocumentFileType& type : documentFileTypes())
        EXPECT_NE(cache.find(std::string(type.mimeType) + "=facetforge.desktop;"),
                  std::string::npos)
            << type.mimeType;

    // Every type is known by its extension, in either case.
    for (const DocumentFileType& type : documentFileTypes()) {
        std::string upper(type.extension);
        std::transform(upper.begin(), upper.end(), upper.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        for (const std::string& name : {"x" + std::string(type.extension), "Y" + upper}) {
            put(path(name), "begin Project\nend\n");
            out = run("xdg-mime query filetype " + quoted(path(name)), "xdg-mime", &status);
            EXPECT_EQ(status, 0) << out;
            EXPECT_EQ(out, std::string(type.mimeType) + "\n") << name;
        }
    }
}

TEST_F(DesktopIntegrationTest, InstallingAgainReplacesTheFilesCleanly) {
    ASSERT_EQ(runInstallDesktopEntry(), 0);
    put(path("data/applications/facetforge.desktop"), "[Desktop Entry]\nName=Old\n");
    const DesktopInstallResult again = installDesktopEntry();
    ASSERT_TRUE(again.ok()) << again.error;
    EXPECT_EQ(get(again.desktopFile), desktopEntryText(plat::executablePath()));
    // No temporary file is left beside the written ones.
    EXPECT_EQ(names(path("data/applications")),
              (std::set<std::string>{"facetforge.desktop", "mimeinfo.cache"}));
    EXPECT_EQ(names(path("data/mime/packages")), (std::set<std::string>{"facetforge.xml"}));
}

TEST_F(DesktopIntegrationTest, FailuresNameWhatFailed) {
    // Without the update tools on PATH the files are written and the tool is named.
    std::filesystem::create_directories(path("empty"));
    {
        ff_test::ScopedEnv noTools("PATH", path("empty"));
        const DesktopInstallResult result = installDesktopEntry();
        EXPECT_NE(result.error.find("update-mime-database"), std::string::npos) << result.error;
        EXPECT_EQ(get(result.desktopFile), desktopEntryText(plat::executablePath()));
    }
    // A data folder that cannot hold folders.
    put(path("blocked"), "a file");
    setEnv("XDG_DATA_HOME", path("blocked"));
    const DesktopInstallResult blocked = installDesktopEntry();
    EXPECT_FALSE(blocked.ok());
    EXPECT_NE(blocked.error.find(path("blocked/applications")), std::string::npos) << blocked.error;
    // The command-line option reports it as a failed run.
    EXPECT_EQ(runInstallDesktopEntry(), 1);
}

// The desktop reads Exec in two steps: the string value's escapes, then the quoting of
// arguments; desktop-file-validate checks each entry the table gives.
TEST_F(DesktopIntegrationTest, TheProgramPathIsQuotedAsTheDesktopReadsIt) {
    const struct {
        std::string path;
        std::string exec;
    } cases[] = {
        {"/opt/ff/bin/facetforge", "/opt/ff/bin/facetforge"},
        {"/home/a b/facetforge", "\"/home/a b/facetforge\""},
        {"/srv/100%/facetforge", "/srv/100%%/facetforge"},
        {"/srv/it's/facetforge", "\"/srv/it's/facetforge\""},
        {"/srv/$HOME/facetforge", "\"/srv/\\\\$HOME/facetforge\""},
        {"/srv/say \"hi\"/facetforge", "\"/srv/say \\\\\"hi\\\\\"/facetforge\""},
        {"/srv/back\\slash/facetforge", "\"/srv/back\\\\\\\\slash/facetforge\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(desktopExecArgument(c.path), c.exec) << c.path;
        const std::string entry = desktopEntryText(c.path);
        EXPECT_NE(entry.find("\nExec=" + c.exec + " %f\n"), std::string::npos) << entry;
        put(path("check.desktop"), entry);
        int status = -1;
        const std::string out = run("desktop-file-validate " + quoted(path("check.desktop")),
                                    "desktop-file-validate", &status);
        EXPECT_EQ(status, 0) << c.path << ": " << out;
    }
}

TEST_F(DesktopIntegrationTest, TheDataFolderFollowsTheDesktopsRules) {
    const struct {
        const char* xdgDataHome;  // null: unset
        std::string expected;
    } cases[] = {
        {"/srv/share", "/srv/share"},
        {"/srv/share//", "/srv/share"},
        // A relative value is invalid and ignored.
        {"relative/share", path("home") + "/.local/share"},
        {"", path("home") + "/.local/share"},
        {nullptr, path("home") + "/.local/share"},
    };
    // The program's own folder override is not where the desktop looks.
    setEnv("FACETFORGE_HOME", path("ffhome"));
    for (const auto& c : cases) {
        if (c.xdgDataHome != nullptr)
            setEnv("XDG_DATA_HOME", c.xdgDataHome);
        else
            clearEnv("XDG_DATA_HOME");
        EXPECT_EQ(desktopDataFolder(), c.expected) << (c.xdgDataHome ? c.xdgDataHome : "unset");
    }
}

// Registration is the user's request alone: starting the program writes nothing for the desktop.
TEST_F(DesktopIntegrationTest, StartingTheProgramWritesNoDesktopFiles) {
    started_program::start();
    EXPECT_FALSE(std::filesystem::exists(path("data/applications")));
    EXPECT_FALSE(std::filesystem::exists(path("data/mime")));
    EXPECT_FALSE(std::filesystem::exists(path("home/.local/share/applications")));
}

}  // namespace
