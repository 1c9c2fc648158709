#include "platform/file_handle.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <iterator>
#include <string>

#include "tests/support/test_files.h"

namespace file_handle_test {

namespace fs = std::filesystem;

class FileHandleTest : public ff_test::TempFolderTest {
  protected:
    static mode_t modeOf(const std::string& p) {
        struct stat st {};
        stat(p.c_str(), &st);
        return st.st_mode & 07777;
    }
};

TEST_F(FileHandleTest, SafeSaveKeepsTheOldFilesMode) {
    const std::string p = path("script.sh");
    put(p, "old");
    chmod(p.c_str(), 0750);
    plat::FileHandle h;
    ASSERT_TRUE(h.createSafe(p.c_str()));
    EXPECT_EQ(h.write("new", 3), 3);
    ASSERT_TRUE(h.commit());
    EXPECT_EQ(get(p), "new");
    EXPECT_EQ(modeOf(p), 0750u);

    // A new file gets the usual mode under the process's mask.
    const mode_t oldMask = umask(027);
    const std::string fresh = path("fresh");
    ASSERT_TRUE(h.createSafe(fresh.c_str()));
    ASSERT_TRUE(h.commit());
    umask(oldMask);
    EXPECT_EQ(modeOf(fresh), 0640u);
}

TEST_F(FileHandleTest, SafeSaveThroughALinkKeepsTheLink) {
    const std::string real = path("real.txt");
    const std::string link = path("link.txt");
    put(real, "old");
    fs::create_symlink(real, link);
    plat::FileHandle h;
    ASSERT_TRUE(h.createSafe(link.c_str()));
    h.write("new", 3);
    ASSERT_TRUE(h.commit());
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(get(real), "new");
}

TEST_F(FileHandleTest, AbandonAndMoveLeaveNoTemporaryFile) {
    const std::string p = path("a.txt");
    put(p, "old");
    {
        plat::FileHandle h;
        ASSERT_TRUE(h.createSafe(p.c_str()));
        h.write("x", 1);
        plat::FileHandle moved(std::move(h));
        EXPECT_FALSE(h.isOpen());
        EXPECT_TRUE(moved.isSafeSave());
    }  // destroyed without commit
    EXPECT_EQ(get(p), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(FileHandleTest, ModesLimitReadingAndWriting) {
    const std::string p = path("m.txt");
    put(p, "abc");
    plat::FileHandle h;
    ASSERT_TRUE(h.open(p.c_str(), plat::FileHandle::Mode::writeExisting));
    char buf[4] = {};
    EXPECT_EQ(h.read(buf, 3), -1);
    EXPECT_EQ(h.seekToEnd(), 3);
    ASSERT_TRUE(h.commit());
    ASSERT_TRUE(h.open(p.c_str(), plat::FileHandle::Mode::read));
    EXPECT_EQ(h.write("x", 1), -1);
    EXPECT_TRUE(h.hadWriteError());
    EXPECT_EQ(h.read(buf, 3), 3);
    EXPECT_EQ(h.read(buf, 3), 0);
    EXPECT_FALSE(h.open(dir_.c_str(), plat::FileHandle::Mode::read));
    EXPECT_EQ(h.lastError(), EISDIR);
    EXPECT_FALSE(h.createSafe(dir_.c_str()));
    EXPECT_FALSE(h.createSafe((dir_ + "/").c_str()));
}

}  // namespace file_handle_test
