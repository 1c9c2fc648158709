/*
 * Checks the path functions on real folders, chiefly where links, missing paths or files in the
 * way decide the outcome. Links lead out of the trees being deleted, and the file they reach must
 * survive. The results are mostly read back through std::filesystem, where symlink_status looks at
 * a link itself while exists on a path follows it.
 */
#include "platform/file_system.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "tests/support/test_files.h"

namespace file_system_test {

namespace fs = std::filesystem;

class FileSystemTest : public ff_test::TempFolderTest {};

TEST_F(FileSystemTest, RemoveTreeRemovesLinksNotTheirTargets) {
    put(path("outside/keep"), "x");
    put(path("tree/a/b/c/file"), "x");
    fs::create_directory_symlink(path("outside"), path("tree/a/dirlink"));
    fs::create_symlink(path("outside/keep"), path("tree/a/b/filelink"));
    fs::create_symlink(path("nowhere"), path("tree/dangling"));

    EXPECT_TRUE(plat::removeTree(path("tree").c_str()));
    EXPECT_FALSE(fs::exists(fs::symlink_status(path("tree"))));
    EXPECT_TRUE(fs::exists(path("outside/keep")));

    put(path("tree2/x"), "x");
    fs::create_directory_symlink(path("outside"), path("tree2/link"));
    EXPECT_TRUE(plat::removeFolderContents(path("tree2").c_str()));
    // Unlike removeTree, this keeps the folder itself.
    EXPECT_TRUE(fs::is_empty(path("tree2")));
    EXPECT_TRUE(fs::exists(path("outside/keep")));

    EXPECT_FALSE(plat::removeTree(path("missing").c_str()));

    // Named through a link, with or without a trailing '/': only the link goes.
    fs::create_directory_symlink(path("outside"), path("link"));
    EXPECT_FALSE(plat::removeFolderContents(path("link").c_str()));
    EXPECT_FALSE(plat::removeFolderContents(path("link/").c_str()));
    // The system resolves a link named with a trailing '/' to the folder behind it, so the slash
    // must not count if the link itself is to go.
    EXPECT_TRUE(plat::removeTree(path("link/").c_str()));
    EXPECT_FALSE(fs::exists(fs::symlink_status(path("link"))));
    EXPECT_TRUE(fs::exists(path("outside/keep")));
}

TEST_F(FileSystemTest, FoldersAndMoves) {
    EXPECT_TRUE(plat::makeFolder(path("one").c_str()));
    EXPECT_FALSE(plat::makeFolder(path("one").c_str()));
    EXPECT_FALSE(plat::makeFolder(path("x/y").c_str()));
    EXPECT_TRUE(plat::makeFolders(path("x/y/z").c_str()));
    // Folders that already exist count as success here, whereas makeFolder refuses them.
    EXPECT_TRUE(plat::makeFolders(path("x/y/z").c_str()));
    EXPECT_TRUE(plat::isFolder(path("x/y").c_str()));

    put(path("a"), "x");
    put(path("b"), "x");
    EXPECT_FALSE(plat::makeFolders(path("a").c_str()));  // a file is in the way
    // A plain rename would silently replace b; movePath refuses an existing target.
    EXPECT_FALSE(plat::movePath(path("a").c_str(), path("b").c_str()));
    EXPECT_TRUE(plat::movePath(path("a").c_str(), path("c").c_str()));
    EXPECT_FALSE(plat::pathExists(path("a").c_str()));
    fs::create_symlink(path("nowhere"), path("dangling"));
    EXPECT_TRUE(plat::pathExists(path("dangling").c_str()));
    EXPECT_FALSE(plat::isFolder(path("dangling").c_str()));
    EXPECT_TRUE(plat::removeFile(path("dangling").c_str()));
    EXPECT_FALSE(plat::removeFile(path("one").c_str()));
    EXPECT_TRUE(plat::removeEmptyFolder(path("one").c_str()));
}

TEST_F(FileSystemTest, FolderEntriesCountDotEntries) {
    put(path("f/a"), "x");
    std::set<std::string> names;
    std::string name;
    bool opened = false;
    int n = 1;
    // Entries are numbered from 1, and a number past the last ends the loop. With "a" in the
    // folder, 1 to 3 succeed and 4 fails.
    while (plat::folderEntry(path("f").c_str(), n, name, &opened)) {
        names.insert(name);
        ++n;
    }
    EXPECT_TRUE(opened);
    EXPECT_EQ(names, (std::set<std::string>{".", "..", "a"}));
    EXPECT_FALSE(plat::folderEntry(path("nope").c_str(), 1, name, &opened));
    // The flag tells a folder that cannot be opened from one whose entries have run out.
    EXPECT_FALSE(opened);
    EXPECT_FALSE(plat::folderEntry(path("f").c_str(), 0, name, nullptr));
}

}  // namespace file_system_test
