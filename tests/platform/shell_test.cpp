/*
 * Moves folders and a link into the trash of a temporary home and checks what lands there: the
 * data under files, and the record of its old path and deletion time under info. The fixture works
 * out where that trash must lie, and the tests look there through trash_. Moves that must be
 * refused are checked too.
 */
#include "platform/shell.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/test_files.h"

namespace shell_test {

namespace fs = std::filesystem;

class TrashTest : public ff_test::TempHomeTest {
  protected:
    void SetUp() override {
        // A fatal failure in the base set-up ends this one as well, so trash_ is not built on an
        // unfinished dir_.
        ASSERT_NO_FATAL_FAILURE(TempHomeTest::SetUp());
        trash_ = dir_ + "/home/data/Trash";
    }

    std::string trash_;
};

TEST_F(TrashTest, MovesIntoTheFreedesktopLayout) {
    put(dir_ + "/my maps/m.png", "one");
    ASSERT_TRUE(plat::moveToTrash((dir_ + "/my maps").c_str()));
    EXPECT_FALSE(fs::exists(dir_ + "/my maps"));
    EXPECT_EQ(get(trash_ + "/files/my maps/m.png"), "one");
    const std::string info = get(trash_ + "/info/my maps.trashinfo");
    // rfind from position 0 can match only at the start, so this tests a prefix; the space in the
    // path must be written as %20.
    EXPECT_EQ(info.rfind("[Trash Info]\nPath=" + dir_ + "/my%20maps\nDeletionDate=", 0), 0u)
        << info;
    // The time differs from run to run, so only the length is compared: 19 characters of date and
    // time, the line break, and nothing after it.
    EXPECT_EQ(info.size(), std::string("[Trash Info]\nPath=" + dir_ +
                                       "/my%20maps\nDeletionDate=2024-01-01T00:00:00\n")
                               .size());

    // A second entry of the same name gets a name of its own.
    put(dir_ + "/my maps/m.png", "two");
    ASSERT_TRUE(plat::moveToTrash((dir_ + "/my maps/").c_str()));
    EXPECT_EQ(get(trash_ + "/files/my maps.2/m.png"), "two");
    EXPECT_TRUE(fs::exists(trash_ + "/info/my maps.2.trashinfo"));
    EXPECT_EQ(get(trash_ + "/files/my maps/m.png"), "one");
}

// A folder set aside under a hidden name goes into the trash as the folder it replaced.
TEST_F(TrashTest, AnEntrySetAsideIsTrashedUnderTheNameItStoodFor) {
    put(dir_ + "/.maps.replaced-1/m.png", "old");
    ASSERT_TRUE(
        plat::moveToTrashAs((dir_ + "/.maps.replaced-1").c_str(), (dir_ + "/maps").c_str()));
    EXPECT_FALSE(fs::exists(dir_ + "/.maps.replaced-1"));
    EXPECT_EQ(get(trash_ + "/files/maps/m.png"), "old");
    const std::string info = get(trash_ + "/info/maps.trashinfo");
    EXPECT_EQ(info.rfind("[Trash Info]\nPath=" + dir_ + "/maps\nDeletionDate=", 0), 0u) << info;
    // Nothing to move, or no name to record it under.
    EXPECT_FALSE(plat::moveToTrashAs((dir_ + "/missing").c_str(), (dir_ + "/maps").c_str()));
    put(dir_ + "/x", "x");
    EXPECT_FALSE(plat::moveToTrashAs((dir_ + "/x").c_str(), ""));
    EXPECT_FALSE(plat::moveToTrashAs((dir_ + "/x").c_str(), (dir_ + "/..").c_str()));
    EXPECT_EQ(get(dir_ + "/x"), "x");
}

TEST_F(TrashTest, LinksGoAsLinks) {
    put(dir_ + "/outside/keep", "keep");
    fs::create_directory_symlink(dir_ + "/outside", dir_ + "/link");
    ASSERT_TRUE(plat::moveToTrash((dir_ + "/link").c_str()));
    EXPECT_TRUE(fs::is_symlink(trash_ + "/files/link"));
    EXPECT_EQ(get(dir_ + "/outside/keep"), "keep");
}

TEST_F(TrashTest, NothingToTrash) {
    EXPECT_FALSE(plat::moveToTrash((dir_ + "/missing").c_str()));
    EXPECT_FALSE(plat::moveToTrash(""));
    EXPECT_FALSE(plat::moveToTrash(nullptr));
    // A failed move must not leave a record behind for an entry that never arrived.
    EXPECT_FALSE(fs::exists(trash_ + "/info/missing.trashinfo"));
}

}  // namespace shell_test
