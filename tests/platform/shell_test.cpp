#include "platform/shell.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace shell_test {

namespace fs = std::filesystem;

class TrashTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char templ[] = "/tmp/ff_trash_XXXXXX";
        ASSERT_NE(mkdtemp(templ), nullptr);
        dir_ = templ;
        const char* home = getenv("FACETFORGE_HOME");
        hadHome_ = home != nullptr;
        if (home) oldHome_ = home;
        setenv("FACETFORGE_HOME", (dir_ + "/home").c_str(), 1);
        trash_ = dir_ + "/home/data/Trash";
    }
    void TearDown() override {
        if (hadHome_) {
            setenv("FACETFORGE_HOME", oldHome_.c_str(), 1);
        } else {
            unsetenv("FACETFORGE_HOME");
        }
        fs::remove_all(dir_);
    }
    static void put(const std::string& p, const std::string& text) {
        fs::create_directories(fs::path(p).parent_path());
        std::ofstream(p) << text;
    }
    static std::string get(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::string dir_;
    std::string trash_;
    std::string oldHome_;
    bool hadHome_ = false;
};

TEST_F(TrashTest, MovesIntoTheFreedesktopLayout) {
    put(dir_ + "/my maps/m.png", "one");
    ASSERT_TRUE(plat::moveToTrash((dir_ + "/my maps").c_str()));
    EXPECT_FALSE(fs::exists(dir_ + "/my maps"));
    EXPECT_EQ(get(trash_ + "/files/my maps/m.png"), "one");
    const std::string info = get(trash_ + "/info/my maps.trashinfo");
    EXPECT_EQ(info.rfind("[Trash Info]\nPath=" + dir_ + "/my%20maps\nDeletionDate=", 0), 0u)
        << info;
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
    EXPECT_FALSE(fs::exists(trash_ + "/info/missing.trashinfo"));
}

}  // namespace shell_test
