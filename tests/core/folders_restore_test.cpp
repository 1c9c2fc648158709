// The restore of the shipped library folders and files in a temporary home: what replaces what,
// what goes to the trash, what is never touched, and that a failed copy loses nothing.

#include "core/folders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "tests/support/test_files.h"

namespace folders_restore_test {

namespace fs = std::filesystem;

using Problems = std::vector<std::string>;

std::string joined(const Problems& problems) {
    std::string out;
    for (const std::string& line : problems)
        out += line + "\n";
    return out;
}

Problems restore(bool swatches, bool workspaces, bool gradients, bool prefs) {
    return setUpUserFolders("Facetforge", swatches, workspaces, false, gradients, prefs);
}

class FolderRestoreTest : public ff_test::TempHomeTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(TempHomeTest::SetUp());
        setEnv("FACETFORGE_PROGRAM_DIR", path("prog"));
        support_ = dir_ + "/prog/Support Files - Do not edit";
        appData_ = dir_ + "/home/config/Velloran";
        libraries_ = dir_ + "/home/Documents/Velloran/Facetforge 6";
        trash_ = dir_ + "/home/data/Trash";
        put(support_ + "/Velloran Swatches/Gold.vlm", "gold");
        put(support_ + "/Velloran Swatches/Metals/Steel.vlm", "steel");
        put(support_ + "/Velloran Swatches/.DS_Store", "junk");
        put(support_ + "/Velloran Environments/Sky.env", "sky");
        put(support_ + "/Velloran Maps/Bump.png", "bump");
        put(support_ + "/Custom Edges/Round.edge", "round");
        put(support_ + "/Huesweepcraft Gradients/Fire.vgr", "fire");
        for (const char* item :
             {"Button Workspaces", "System Workspaces", "User Workspaces", "Prefs"})
            put(support_ + "/Velloran Facetforge 6 " + item, std::string("shipped ") + item);
    }
    // `diff -r` of two trees: clean (true) when they hold the same names and bytes. The hidden
    // entries of the factory folder are no part of a library, so they are excluded.
    static bool sameTree(const std::string& a, const std::string& b) {
        const std::string command = "diff -r -x '.*' '" + a + "' '" + b + "' > /dev/null 2>&1";
        return std::system(command.c_str()) == 0;
    }

    std::string support_;
    std::string appData_;
    std::string libraries_;
    std::string trash_;
};

TEST_F(FolderRestoreTest, SwatchesReplaceTheUsersFolderWhichGoesToTheTrash) {
    ASSERT_TRUE(restore(false, false, false, false).empty());
    put(libraries_ + "/Velloran Swatches/Mine.vlm", "mine");
    fs::remove(libraries_ + "/Velloran Swatches/Gold.vlm");
    put(libraries_ + "/Custom Edges/Mine.edge", "my edge");
    fs::remove(libraries_ + "/Custom Edges/Round.edge");
    put(libraries_ + "/Huesweepcraft Gradients/Mine.vgr", "my gradient");
    put(appData_ + "/Velloran Facetforge 6 Prefs", "my prefs");

    const Problems problems = restore(true, false, false, false);
    EXPECT_TRUE(problems.empty()) << joined(problems);

    for (const char* folder : kSwatchLibraryFolders)
        EXPECT_TRUE(sameTree(support_ + "/" + folder, libraries_ + "/" + folder)) << folder;
    EXPECT_FALSE(fs::exists(libraries_ + "/Velloran Swatches/.DS_Store"));
    // The replaced folder is in the trash under its own name, recorded where it came from.
    EXPECT_EQ(get(trash_ + "/files/Velloran Swatches/Mine.vlm"), "mine");
    EXPECT_NE(get(trash_ + "/info/Velloran Swatches.trashinfo")
                  .find("/home/Documents/Velloran/Facetforge%206/Velloran%20Swatches\n"),
              std::string::npos)
        << get(trash_ + "/info/Velloran Swatches.trashinfo");
    // Nothing is left beside the libraries.
    for (const auto& entry : fs::directory_iterator(libraries_))
        EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
    // What was not asked for stays, and "Custom Edges" is never replaced.
    EXPECT_EQ(get(libraries_ + "/Custom Edges/Mine.edge"), "my edge");
    EXPECT_FALSE(fs::exists(libraries_ + "/Custom Edges/Round.edge"));
    EXPECT_EQ(get(libraries_ + "/Huesweepcraft Gradients/Mine.vgr"), "my gradient");
    EXPECT_EQ(get(appData_ + "/Velloran Facetforge 6 Prefs"), "my prefs");

    // A second restore trashes the first restore's copy beside the first.
    ASSERT_TRUE(restore(true, false, false, false).empty());
    EXPECT_TRUE(fs::exists(trash_ + "/files/Velloran Swatches.2/Gold.vlm"));
}

TEST_F(FolderRestoreTest, EachChoiceReplacesOnlyItsOwnFiles) {
    struct Case {
        const char* name;
        bool swatches, workspaces, gradients, prefs;
        // What is the shipped copy afterwards.
        bool swatchesShipped, workspacesShipped, gradientsShipped, prefsShipped;
    };
    const Case cases[] = {
        {"nothing", false, false, false, false, false, false, false, false},
        {"workspaces", false, true, false, false, false, true, false, false},
        {"gradients", false, false, true, false, false, false, true, false},
        {"prefs", false, false, false, true, false, false, false, true},
        {"all", true, true, true, true, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_ + "/home");
        ASSERT_TRUE(restore(false, false, false, false).empty());
        put(libraries_ + "/Velloran Maps/Mine.png", "mine");
        put(libraries_ + "/Huesweepcraft Gradients/Mine.vgr", "mine");
        for (const char* item :
             {"Button Workspaces", "System Workspaces", "User Workspaces", "Prefs"})
            put(appData_ + "/Velloran Facetforge 6 " + item, "mine");

        EXPECT_TRUE(restore(c.swatches, c.workspaces, c.gradients, c.prefs).empty());
        EXPECT_EQ(sameTree(support_ + "/Velloran Maps", libraries_ + "/Velloran Maps"),
                  c.swatchesShipped);
        EXPECT_EQ(sameTree(support_ + "/Huesweepcraft Gradients",
                           libraries_ + "/Huesweepcraft Gradients"),
                  c.gradientsShipped);
        EXPECT_EQ(
            get(appData_ + "/Velloran Facetforge 6 User Workspaces") == "shipped User Workspaces",
            c.workspacesShipped);
        EXPECT_EQ(get(appData_ + "/Velloran Facetforge 6 Prefs") == "shipped Prefs",
                  c.prefsShipped);
    }
}

TEST_F(FolderRestoreTest, MissingFoldersAndFilesAreCreatedWhateverWasChosen) {
    put(libraries_ + "/Velloran Maps/Mine.png", "mine");
    EXPECT_TRUE(restore(false, false, false, false).empty());
    EXPECT_EQ(get(libraries_ + "/Velloran Maps/Mine.png"), "mine");
    EXPECT_FALSE(fs::exists(libraries_ + "/Velloran Maps/Bump.png"));
    EXPECT_EQ(get(libraries_ + "/Velloran Swatches/Metals/Steel.vlm"), "steel");
    EXPECT_EQ(get(libraries_ + "/Custom Edges/Round.edge"), "round");
    EXPECT_EQ(get(libraries_ + "/Huesweepcraft Gradients/Fire.vgr"), "fire");
    EXPECT_EQ(get(appData_ + "/Velloran Facetforge 6 Button Workspaces"),
              "shipped Button Workspaces");
    EXPECT_FALSE(fs::exists(trash_));
}

TEST_F(FolderRestoreTest, LinksAreSkippedAndLoopsNeverWalked) {
    put(dir_ + "/elsewhere/b.vlm", "b");
    fs::create_directory_symlink(support_ + "/Velloran Swatches",
                                 support_ + "/Velloran Swatches/Loop");
    fs::create_symlink(dir_ + "/elsewhere/b.vlm", support_ + "/Velloran Swatches/b.vlm");
    fs::create_symlink(dir_ + "/nowhere", support_ + "/Velloran Swatches/dangling");
    Problems problems;
    plat::copyFolderTree((support_ + "/Velloran Swatches").c_str(), (dir_ + "/copy").c_str(),
                         problems);
    EXPECT_TRUE(problems.empty()) << joined(problems);
    EXPECT_EQ(get(dir_ + "/copy/Gold.vlm"), "gold");
    EXPECT_EQ(get(dir_ + "/copy/Metals/Steel.vlm"), "steel");
    for (const char* name : {"Loop", "b.vlm", "dangling", ".DS_Store"})
        EXPECT_FALSE(fs::exists(fs::symlink_status(dir_ + "/copy/" + name))) << name;
}

TEST_F(FolderRestoreTest, AFailedCopyLeavesTheUsersFolderAndSaysWhy) {
    ASSERT_TRUE(restore(false, false, false, false).empty());
    put(libraries_ + "/Velloran Swatches/Mine.vlm", "mine");
    // A shipped file larger than the process may write: its copy fails part-way.
    put(support_ + "/Velloran Swatches/Big.vlm", std::string(64 * 1024, 'x'));
    Problems problems;
    {
        ff_test::ScopedFileSizeLimit limit(16 * 1024);
        seedLibraryFolder("Facetforge", "Velloran Swatches", nullptr, nullptr, true, &problems);
    }
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_NE(problems[0].find("Unable to copy '" + support_ + "/Velloran Swatches/Big.vlm'"),
              std::string::npos)
        << problems[0];
    EXPECT_NE(problems[1].find("was left as it was"), std::string::npos) << problems[1];
    // The user's folder is as it was, nothing went to the trash and no copy is left behind.
    EXPECT_EQ(get(libraries_ + "/Velloran Swatches/Mine.vlm"), "mine");
    EXPECT_FALSE(fs::exists(libraries_ + "/Velloran Swatches/Big.vlm"));
    EXPECT_FALSE(fs::exists(trash_));
    for (const auto& entry : fs::directory_iterator(libraries_))
        EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
}

TEST_F(FolderRestoreTest, AMissingFactoryCopyIsReportedOnlyWhenAskedFor) {
    fs::remove_all(support_ + "/Velloran Maps");
    fs::remove(support_ + "/Velloran Facetforge 6 Prefs");
    EXPECT_TRUE(restore(false, false, false, false).empty());
    const Problems problems = restore(true, false, false, true);
    ASSERT_EQ(problems.size(), 2u) << joined(problems);
    EXPECT_NE(problems[0].find("Velloran Maps' is missing"), std::string::npos) << problems[0];
    EXPECT_NE(problems[1].find("Prefs' is missing"), std::string::npos) << problems[1];
}

}  // namespace folders_restore_test
