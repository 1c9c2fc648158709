#include "core/folders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "platform/module.h"
#include "tests/support/test_files.h"

namespace folders_test {

namespace fs = std::filesystem;

class FoldersTest : public ff_test::TempHomeTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(TempHomeTest::SetUp());
        setEnv("FACETFORGE_PROGRAM_DIR", path("prog"));
        support_ = dir_ + "/prog/Support Files - Do not edit";
        appData_ = dir_ + "/home/config/Velloran";
        libraries_ = dir_ + "/home/Documents/Velloran/Facetforge 6";
    }
    // Every file below root as "relative path=contents", links as "relative path->target".
    static std::set<std::string> snapshot(const std::string& root) {
        std::set<std::string> out;
        if (!fs::exists(root)) return out;
        for (const auto& e : fs::recursive_directory_iterator(root)) {
            const std::string rel = fs::relative(e.path(), root);
            if (e.is_symlink()) {
                out.insert(rel + "->" + fs::read_symlink(e.path()).string());
            } else if (e.is_regular_file()) {
                out.insert(rel + "=" + get(e.path()));
            } else {
                out.insert(rel + "/");
            }
        }
        return out;
    }

    // The shipped copies: five library folders (one with a sub-folder and a hidden file) and
    // the four per-version files.
    void makeSupportFiles() {
        put(support_ + "/Velloran Swatches/Gold.vlm", "gold");
        put(support_ + "/Velloran Swatches/.DS_Store", "junk");
        put(support_ + "/Velloran Swatches/Metals/Steel.vlm", "steel");
        put(support_ + "/Velloran Swatches/.hidden folder/x.vlm", "x");
        put(support_ + "/Velloran Environments/Sky.env", "sky");
        put(support_ + "/Velloran Maps/Bump.png", "bump");
        put(support_ + "/Custom Edges/Round.edge", "round");
        put(support_ + "/Huesweepcraft Gradients/Fire.grd", "fire");
        for (const char* item :
             {"Button Workspaces", "System Workspaces", "User Workspaces", "Prefs"}) {
            put(support_ + "/Velloran Facetforge 6 " + item, std::string("shipped ") + item);
        }
    }

    std::string support_;
    std::string appData_;
    std::string libraries_;
};

TEST_F(FoldersTest, FolderNames) {
    FilePath p;
    EXPECT_EQ(std::string(appDataFolder(p).c_str()), appData_);
    EXPECT_TRUE(fs::is_directory(appData_));
    EXPECT_EQ(std::string(appDataFolder(p, "Batch Render List").c_str()),
              appData_ + "/Batch Render List");

    EXPECT_EQ(std::string(librariesFolder(p, nullptr, nullptr, false).c_str()),
              dir_ + "/home/Documents");
    EXPECT_EQ(std::string(librariesFolder(p, nullptr, "x", false).c_str()),
              dir_ + "/home/Documents/x");
    EXPECT_EQ(std::string(librariesFolder(p, "Facetforge", "Velloran Maps", false).c_str()),
              libraries_ + "/Velloran Maps");
    EXPECT_FALSE(fs::exists(libraries_));
    EXPECT_EQ(std::string(librariesFolder(p, "Libraries", nullptr, true).c_str()),
              dir_ + "/home/Documents/Velloran/Libraries");
    EXPECT_TRUE(fs::is_directory(p.c_str()));
    librariesFolder(p, "Facetforge", "sub", true);
    EXPECT_TRUE(fs::is_directory(libraries_));
    EXPECT_FALSE(fs::exists(libraries_ + "/sub"));  // sub is never created

    EXPECT_EQ(std::string(programFolder(p, nullptr, "ignored").c_str()), dir_ + "/prog");
    EXPECT_EQ(std::string(programFolder(p, "Startup", nullptr).c_str()), dir_ + "/prog/Startup");
    EXPECT_EQ(std::string(supportFilesFolder(p, "Prefs").c_str()), support_ + "/Prefs");
    {
        ff_test::ScopedEnv noOverride("FACETFORGE_PROGRAM_DIR");
        const std::string exe = plat::executablePath();
        EXPECT_EQ(std::string(programFolder(p, nullptr, nullptr).c_str()),
                  exe.substr(0, exe.rfind('/')));
    }

    DynString s;
    EXPECT_STREQ(nameWithVersion("Facetforge", s, true).c_str(), "Facetforge 6");
    EXPECT_STREQ(nameWithVersion("Libraries", s, false).c_str(), "Libraries");
    EXPECT_STREQ(versionedItemName(s, "Facetforge", "Prefs").c_str(),
                 "Velloran Facetforge 6 Prefs");
    EXPECT_STREQ(onlineDocsUrl("Object Controls", s).c_str(),
                 "https://www.velloran.com/online_docs/Object_Controls/6.0");
}

TEST_F(FoldersTest, FirstStartSeedsAndSecondStartChangesNothing) {
    makeSupportFiles();
    setUpUserFolders("Facetforge", false, false, false, false, false);

    const std::set<std::string> libraries = snapshot(libraries_);
    const std::set<std::string> expected = {
        "Velloran Swatches/",
        "Velloran Swatches/Gold.vlm=gold",
        "Velloran Swatches/Metals/",
        "Velloran Swatches/Metals/Steel.vlm=steel",
        "Velloran Environments/",
        "Velloran Environments/Sky.env=sky",
        "Velloran Maps/",
        "Velloran Maps/Bump.png=bump",
        "Custom Edges/",
        "Custom Edges/Round.edge=round",
        "Huesweepcraft Gradients/",
        "Huesweepcraft Gradients/Fire.grd=fire",
    };
    EXPECT_EQ(libraries, expected);
    EXPECT_EQ(get(appData_ + "/Velloran Facetforge 6 Prefs"), "shipped Prefs");
    EXPECT_EQ(get(appData_ + "/Velloran Facetforge 6 Button Workspaces"),
              "shipped Button Workspaces");
    EXPECT_EQ(get(appData_ + "/Velloran Facetforge 6 System Workspaces"),
              "shipped System Workspaces");
    EXPECT_EQ(get(appData_ + "/Velloran Facetforge 6 User Workspaces"), "shipped User Workspaces");

    // The user deletes a swatch and edits the preferences; a second start keeps both.
    fs::remove(libraries_ + "/Velloran Swatches/Gold.vlm");
    put(appData_ + "/Velloran Facetforge 6 Prefs", "mine");
    const std::set<std::string> before = snapshot(dir_ + "/home");
    setUpUserFolders("Facetforge", false, false, false, false, false);
    EXPECT_EQ(snapshot(dir_ + "/home"), before);
}

// The timeline's presets reach the shared "Libraries" folder one kind at a time: a kind the user
// already has is left alone (saved presets, deleted factory ones), a missing kind arrives.
TEST_F(FoldersTest, EachKindOfAnimationPresetIsSeededWhenMissing) {
    const std::string shipped = support_ + "/Animator Presets";
    const std::string presets = dir_ + "/home/Documents/Velloran/Libraries/Animator Presets";
    put(shipped + "/Object Animations/Fly In", "fly");
    put(shipped + "/Object Animations/Drop In", "drop");
    put(shipped + "/Camera Animations/Push In", "push");
    put(presets + "/Object Animations/Mine", "mine");
    EXPECT_TRUE(setUpUserFolders("Facetforge", false, false, false, false, false).empty());
    const std::set<std::string> expected = {
        "Object Animations/",
        "Object Animations/Mine=mine",
        "Camera Animations/",
        "Camera Animations/Push In=push",
    };
    EXPECT_EQ(snapshot(presets), expected);

    // The user deletes a factory preset; the next start does not bring it back.
    fs::remove(presets + "/Camera Animations/Push In");
    setUpUserFolders("Facetforge", false, false, false, false, false);
    EXPECT_EQ(snapshot(presets),
              (std::set<std::string>{"Object Animations/", "Object Animations/Mine=mine",
                                     "Camera Animations/"}));
}

TEST_F(FoldersTest, RestoringReplacesOnlyWhatWasAskedFor) {
    makeSupportFiles();
    setUpUserFolders("Facetforge", false, false, false, false, false);
    fs::remove(libraries_ + "/Velloran Swatches/Gold.vlm");
    put(libraries_ + "/Velloran Maps/Mine.png", "mine");
    fs::remove(libraries_ + "/Custom Edges/Round.edge");
    put(libraries_ + "/Custom Edges/Mine.edge", "mine");
    put(appData_ + "/Velloran Facetforge 6 Prefs", "my prefs");
    put(appData_ + "/Velloran Facetforge 6 User Workspaces", "my layout");

    setUpUserFolders("Facetforge", true, false, true, false, true);

    EXPECT_EQ(get(libraries_ + "/Velloran Swatches/Gold.vlm"), "gold");
    EXPECT_FALSE(fs::exists(libraries_ + "/Velloran Maps/Mine.png"));
    EXPECT_EQ(get(dir_ + "/home/data/Trash/files/Velloran Maps/Mine.png"), "mine");
    // Custom edges are never refreshed.
    EXPECT_FALSE(fs::exists(libraries_ + "/Custom Edges/Round.edge"));
    EXPECT_EQ(get(libraries_ + "/Custom Edges/Mine.edge"), "mine");
    EXPECT_EQ(get(appData_ + "/Velloran Facetforge 6 Prefs"), "shipped Prefs");
    EXPECT_EQ(get(appData_ + "/Velloran Facetforge 6 User Workspaces"), "my layout");
}

TEST_F(FoldersTest, SeedingSkipsLinksAndNeverEntersLinkedFolders) {
    put(support_ + "/Loop/a.vlm", "a");
    put(dir_ + "/elsewhere/b.vlm", "b");
    fs::create_directory_symlink(support_ + "/Loop", support_ + "/Loop/again");
    fs::create_symlink(dir_ + "/elsewhere/b.vlm", support_ + "/Loop/b.vlm");
    FilePath src;
    FilePath dst;
    src.assignNormalized((support_ + "/Loop").c_str());
    dst.assignNormalized((dir_ + "/seeded").c_str());
    seedLibraryFolder("Facetforge", "Loop", &src, &dst, false);
    EXPECT_EQ(snapshot(dir_ + "/seeded"), (std::set<std::string>{"a.vlm=a"}));
}

TEST_F(FoldersTest, CanWriteLibrariesFolderLeavesNoProbe) {
    EXPECT_FALSE(canWriteLibrariesFolder("Facetforge"));  // the folder does not exist yet
    FilePath p;
    librariesFolder(p, "Facetforge", nullptr, true);
    EXPECT_TRUE(canWriteLibrariesFolder("Facetforge"));
    EXPECT_TRUE(fs::is_empty(libraries_));
}

TEST_F(FoldersTest, FolderEntries) {
    put(dir_ + "/list/a", "a");
    put(dir_ + "/list/b", "b");
    std::set<std::string> names;
    bool found = false;
    int n = 1;
    for (;; ++n) {
        std::unique_ptr<FilePath> entry = folderEntryAt((dir_ + "/list").c_str(), n, &found);
        if (!entry) break;
        EXPECT_TRUE(found);
        names.insert(entry->c_str());
    }
    EXPECT_EQ(n, 5);  // ".", "..", "a", "b"
    EXPECT_EQ(names, (std::set<std::string>{dir_ + "/list/.", dir_ + "/list/..", dir_ + "/list/a",
                                            dir_ + "/list/b"}));
    EXPECT_TRUE(found);  // the folder opened, it just had no 5th entry
    EXPECT_EQ(folderEntryAt((dir_ + "/none").c_str(), 1, &found), nullptr);
    EXPECT_FALSE(found);
}

TEST_F(FoldersTest, DeletingKeepsLinkTargets) {
    put(dir_ + "/outside/keep", "keep");
    put(dir_ + "/tree/sub/f", "f");
    fs::create_directory_symlink(dir_ + "/outside", dir_ + "/tree/sub/link");
    fs::create_symlink(dir_ + "/outside/keep", dir_ + "/tree/filelink");

    deleteFolderContents((dir_ + "/tree").c_str());
    EXPECT_TRUE(fs::is_directory(dir_ + "/tree"));
    EXPECT_TRUE(fs::is_empty(dir_ + "/tree"));
    EXPECT_EQ(get(dir_ + "/outside/keep"), "keep");

    put(dir_ + "/tree/sub/f", "f");
    fs::create_directory_symlink(dir_ + "/outside", dir_ + "/tree/sub/link");
    EXPECT_EQ(deleteFileOrFolder((dir_ + "/tree").c_str()), 0);
    EXPECT_FALSE(fs::exists(dir_ + "/tree"));
    EXPECT_EQ(deleteFileOrFolder((dir_ + "/tree").c_str()), 0);  // missing: nothing to do
    fs::create_directory_symlink(dir_ + "/outside", dir_ + "/top");
    EXPECT_EQ(deleteFileOrFolder((dir_ + "/top").c_str()), 0);
    EXPECT_FALSE(fs::is_symlink(dir_ + "/top"));
    EXPECT_EQ(get(dir_ + "/outside/keep"), "keep");
    EXPECT_EQ(deleteFileOrFolder((dir_ + "/outside/keep").c_str()), 0);
    EXPECT_FALSE(fs::exists(dir_ + "/outside/keep"));
}

TEST_F(FoldersTest, CopyFileReplacesTheDestinationOnlyWhenComplete) {
    const std::string src = dir_ + "/src";
    const std::string dst = dir_ + "/Prefs";
    put(src, std::string(50000, 's'));
    put(dst, "old prefs");

    EXPECT_TRUE(copyFile(dst.c_str(), dst.c_str()));  // same path: nothing to do
    EXPECT_FALSE(copyFile((dir_ + "/missing").c_str(), dst.c_str()));
    EXPECT_EQ(get(dst), "old prefs");

    {
        // Writes past 4096 bytes fail: the copy fails and the old file stays.
        bool copied = true;
        {
            ff_test::ScopedFileSizeLimit limit(4096);
            copied = copyFile(src.c_str(), dst.c_str());
        }
        EXPECT_FALSE(copied);
    }
    EXPECT_EQ(get(dst), "old prefs");

    EXPECT_TRUE(copyFile(src.c_str(), dst.c_str()));
    EXPECT_EQ(get(dst), std::string(50000, 's'));
    put(src, "");
    EXPECT_TRUE(copyFile(src.c_str(), dst.c_str()));
    EXPECT_EQ(get(dst), "");
    std::set<std::string> left;
    for (const auto& e : fs::directory_iterator(dir_))
        left.insert(e.path().filename());
    EXPECT_EQ(left, (std::set<std::string>{"Prefs", "src"}));  // no temporary files
}

TEST_F(FoldersTest, CutPathsAreRefused) {
    std::string longPath = dir_;
    while (longPath.size() < 300)
        longPath += "/abcdefghij";
    FilePath cut;
    cut.assignNormalized(longPath.c_str());
    ASSERT_TRUE(cut.isTruncated());
    const std::string shorter = cut.c_str();
    put(shorter + "/inside", "x");

    FilePath src;
    src.assignNormalized((dir_ + "/src").c_str());
    put(src.c_str(), "s");
    EXPECT_FALSE(copyFile(src, cut));
    EXPECT_EQ(deleteFileOrFolder(cut), -1);
    deleteFolderContents(cut);
    bool found = true;
    EXPECT_EQ(folderEntryAt(cut, 1, &found), nullptr);
    EXPECT_FALSE(found);
    EXPECT_EQ(get(shorter + "/inside"), "x");
}

}  // namespace folders_test
