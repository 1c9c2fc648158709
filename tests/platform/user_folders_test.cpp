/*
 * Checks where the config, documents, data and trash folders lie for different settings of the
 * environment. Each test starts from a temporary HOME with the overriding variables cleared, sets
 * what it needs and compares the returned paths. FACETFORGE_HOME comes first, then the XDG
 * variables, then the defaults below HOME.
 */
#include "platform/user_folders.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/test_files.h"

namespace user_folders_test {

namespace fs = std::filesystem;

class UserFoldersTest : public ff_test::TempFolderTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(TempFolderTest::SetUp());
        for (const char* name : {"FACETFORGE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"})
            clearEnv(name);
        setEnv("HOME", dir_ + "/user");
    }
};

TEST_F(UserFoldersTest, OneRootForEverythingWhenSet) {
    setenv("FACETFORGE_HOME", (dir_ + "/ff/").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir_ + "/ignored").c_str(), 1);
    EXPECT_EQ(plat::configFolder(), dir_ + "/ff/config");
    EXPECT_EQ(plat::documentsFolder(), dir_ + "/ff/Documents");
    EXPECT_EQ(plat::dataFolder(), dir_ + "/ff/data");
    EXPECT_EQ(plat::trashFolder(), dir_ + "/ff/data/Trash");
    // The test made none of these itself, so asking for a path must also create its folder.
    for (const char* sub : {"/ff/config", "/ff/Documents", "/ff/data/Trash"}) {
        EXPECT_TRUE(fs::is_directory(dir_ + sub)) << sub;
    }
    EXPECT_FALSE(fs::exists(dir_ + "/ignored"));
}

TEST_F(UserFoldersTest, XdgVariablesAndTheirDefaults) {
    EXPECT_EQ(plat::homeFolder(), dir_ + "/user");
    EXPECT_EQ(plat::configFolder(), dir_ + "/user/.config");
    EXPECT_EQ(plat::dataFolder(), dir_ + "/user/.local/share");
    setenv("XDG_CONFIG_HOME", (dir_ + "/cfg").c_str(), 1);
    setenv("XDG_DATA_HOME", (dir_ + "/data").c_str(), 1);
    // The same call gave another path above, so the variable must be read again rather than
    // remembered.
    EXPECT_EQ(plat::configFolder(), dir_ + "/cfg");
    EXPECT_EQ(plat::trashFolder(), dir_ + "/data/Trash");
    // Relative values do not count.
    setenv("XDG_CONFIG_HOME", "relative/cfg", 1);
    EXPECT_EQ(plat::configFolder(), dir_ + "/user/.config");
}

TEST_F(UserFoldersTest, DocumentsFromTheUsersDirectoryList) {
    // What xdg-user-dir reads; without the tool, ~/Documents. Each home has its own list: the
    // answer kept for one is not another's.
    const bool tool = system("command -v xdg-user-dir >/dev/null 2>&1") == 0;
    const struct {
        const char* home;
        const char* listed;
    } homes[] = {{"/user", "My Docs"}, {"/other", "Papers"}};
    for (const auto& h : homes) {
        SCOPED_TRACE(h.home);
        const std::string home = dir_ + h.home;
        setEnv("HOME", home);
        fs::create_directories(home + "/.config");
        // The unnamed stream closes at the end of the statement, so the list is written out before
        // documentsFolder needs it.
        std::ofstream(home + "/.config/user-dirs.dirs")
            << "XDG_DOCUMENTS_DIR=\"$HOME/" << h.listed << "\"\n";
        const std::string docs = plat::documentsFolder();
        // With the tool the first home gives user/My Docs and the second other/Papers; a first
        // answer kept for both would fail the second round.
        EXPECT_EQ(docs, home + "/" + (tool ? h.listed : "Documents"));
        EXPECT_TRUE(fs::is_directory(docs));
    }
}

}  // namespace user_folders_test
