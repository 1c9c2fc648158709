// Library file lists: names with the exact extension, without it, once each, sorted without
// regard to case; hidden files skipped; a missing folder made and listed empty.

#include "project/library_file_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/folders.h"
#include "tests/support/test_files.h"

namespace library_file_list_test {

class LibraryFileListTest : public ff_test::TempHomeTest {};

TEST_F(LibraryFileListTest, ListsTheCapsWithTheExactExtension) {
    FilePath folder;
    librariesFolder(folder, "Libraries", "Flagpole Top Caps", true);
    const std::string caps = folder.c_str();
    for (const char* name :
         {"Wave.vlo", "anchor.vlo", "Star.VLO", ".hidden.vlo", "notes.txt", ".vlo", "ball.vlo"})
        put(caps + "/" + name, "x");
    std::filesystem::create_directories(caps + "/folder.vlo");
    std::vector<std::string> names{"stale"};
    listLibraryFiles("Libraries", "Flagpole Top Caps", ".vlo", names);
    EXPECT_EQ(names, (std::vector<std::string>{"anchor", "ball", "folder", "Wave"}));
}

TEST_F(LibraryFileListTest, AMissingFolderIsMadeAndListsNothing) {
    std::vector<std::string> names{"stale"};
    listLibraryFiles("Libraries", "Flagpole Bottom Caps", ".vlo", names);
    EXPECT_TRUE(names.empty());
    FilePath folder;
    librariesFolder(folder, "Libraries", "Flagpole Bottom Caps", false);
    EXPECT_TRUE(std::filesystem::is_directory(folder.c_str()));
}

}  // namespace library_file_list_test
