/*
 * Drives FileHandle against real files and checks both what it reports and what the folder then
 * holds. A safe save goes through createSafe, write and commit, and the target keeps its old bytes
 * until the commit succeeds. Plain opens take a mode that sets what the handle may do and whether
 * others may have the file open too. Failures leave an errno in lastError, which fileErrorReason
 * puts into words and fileOpenReason refines with the path's help. The umask and the size limit
 * belong to the whole process, so tests that change them put them back.
 */
#include "platform/file_handle.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <future>

#include <filesystem>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/test_files.h"

namespace file_handle_test {

namespace fs = std::filesystem;

class FileHandleTest : public ff_test::TempFolderTest {
  protected:
    // The mask drops the file-type bits: a regular file's 0100750 becomes 0750. stat follows
    // links, so a link gives its target's mode.
    static mode_t modeOf(const std::string& p) {
        struct stat st {};
        stat(p.c_str(), &st);
        return st.st_mode & 07777;
    }
};

TEST_F(FileHandleTest, SafeSaveKeepsTheOldFilesMode) {
    const std::string p = path("script.sh");
    put(p, "old");
    // Execute bits cannot come from the usual 0666 of a new file under any mask, so finding 0750
    // afterwards shows that the mode was carried over.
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
    // 0666 without the bits of 027 is 0640: the group loses write, others lose everything.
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
    // Renaming over the link itself would turn link.txt into a regular file and leave "old" in
    // real.txt; these two checks catch both.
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
        // The move leaves h closed, so the unfinished save is moved's alone to clean up when the
        // block ends.
        plat::FileHandle moved(std::move(h));
        EXPECT_FALSE(h.isOpen());
        EXPECT_TRUE(moved.isSafeSave());
    }  // destroyed without commit
    EXPECT_EQ(get(p), "old");
    // The one entry is a.txt; a leftover temporary file would make it two.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(FileHandleTest, ModesLimitReadingAndWriting) {
    const std::string p = path("m.txt");
    put(p, "abc");
    plat::FileHandle h;
    ASSERT_TRUE(h.open(p.c_str(), plat::FileHandle::Mode::writeExisting));
    char buf[4] = {};
    EXPECT_EQ(h.read(buf, 3), -1);
    // The end is at 3, the length of "abc": writeExisting opens without truncating.
    EXPECT_EQ(h.seekToEnd(), 3);
    ASSERT_TRUE(h.commit());
    ASSERT_TRUE(h.open(p.c_str(), plat::FileHandle::Mode::read));
    EXPECT_EQ(h.write("x", 1), -1);
    EXPECT_TRUE(h.hadWriteError());
    EXPECT_EQ(h.read(buf, 3), 3);
    // All three bytes are read, so this is the end of the file: 0, as distinct from the -1 of an
    // error.
    EXPECT_EQ(h.read(buf, 3), 0);
    EXPECT_FALSE(h.open(dir_.c_str(), plat::FileHandle::Mode::read));
    EXPECT_EQ(h.lastError(), EISDIR);
    EXPECT_FALSE(h.createSafe(dir_.c_str()));
    EXPECT_FALSE(h.createSafe((dir_ + "/").c_str()));
}

// Readers share a file (three programs may open one project at once); a writer has it alone,
// and a refused open says it is locked.
TEST_F(FileHandleTest, ReadersShareAFileAndAWriterHasItAlone) {
    using Mode = plat::FileHandle::Mode;
    const std::string p = path("font.bin");
    put(p, "glyphs");
    struct Case {
        const char* what;
        Mode first;
        Mode second;
        bool secondOpens;
    };
    const Case cases[] = {
        {"two readers", Mode::read, Mode::read, true},
        {"a shared reader, then a reader", Mode::readShared, Mode::read, true},
        {"a reader, then a writer", Mode::read, Mode::writeExisting, false},
        {"a writer, then a reader", Mode::readWriteCreate, Mode::read, false},
        {"a writer, then a shared reader", Mode::readWriteCreate, Mode::readShared, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both handles live in one process, so the refusals below need a lock that belongs to each
        // open, as flock's does. Classic POSIX record locks belong to the process and would let
        // the second open through.
        plat::FileHandle a;
        plat::FileHandle b;
        ASSERT_TRUE(a.open(p.c_str(), c.first));
        EXPECT_EQ(b.open(p.c_str(), c.second), c.secondOpens);
        if (c.secondOpens) {
            char buf[6] = {};
            EXPECT_EQ(b.read(buf, 6), 6);
            EXPECT_EQ(b.write("x", 1), -1);
        } else {
            EXPECT_EQ(plat::fileOpenReason(p.c_str(), b.lastError()), "locked by another program");
        }
        a.abandon();
        b.abandon();
    }
    // Three readers at once.
    plat::FileHandle readers[3];
    for (plat::FileHandle& r : readers)
        EXPECT_TRUE(r.open(p.c_str(), Mode::read));
}

}  // namespace file_handle_test

namespace file_handle_test {

// Every event of the file system in order.
class EventRecorder : public plat::FileEventObserver {
  public:
    void fileEvent(plat::FileEvent event, const std::string& path) override {
        events.emplace_back(event, path);
    }
    std::vector<std::pair<plat::FileEvent, std::string>> events;
};

// The bytes of a safe save reach the disk before the temporary file replaces the target, so a
// crash can never leave a target that is empty or partly written.
TEST_F(FileHandleTest, SafeSaveSyncsBeforeItRenames) {
    const std::string target = path("scene.txt");
    put(target, "old");
    EventRecorder recorder;
    plat::setFileEventObserver(&recorder);
    plat::FileHandle f;
    ASSERT_TRUE(f.createSafe(target.c_str()));
    ASSERT_EQ(f.write("new", 3), 3);
    EXPECT_TRUE(f.commit());
    // The recorder is a local, so it is unregistered before it goes out of scope.
    plat::setFileEventObserver(nullptr);
    const auto& events = recorder.events;
    // Exactly two events: creating the temporary file and writing to it report nothing.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].first, plat::FileEvent::synced);
    EXPECT_NE(events[0].second, target);  // the temporary file
    EXPECT_EQ(events[1].first, plat::FileEvent::renamed);
    EXPECT_EQ(events[1].second, target);
    EXPECT_EQ(get(target), "new");
}

// The file-size signal is ignored from start-up: a write past the limit fails with EFBIG instead
// of ending the program, and the safe save leaves the old file and no temporary file.
TEST_F(FileHandleTest, WritingPastTheFileSizeLimitFailsAndLeavesNoTemporaryFile) {
    struct sigaction current {};
    ASSERT_EQ(sigaction(SIGXFSZ, nullptr, &current), 0);
    EXPECT_EQ(current.sa_handler, SIG_IGN);

    const std::string target = path("big.txt");
    put(target, "old");
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit lowered = saved;
    // Lowering the soft limit alone lets an unprivileged process raise it again afterwards.
    lowered.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &lowered), 0);
    plat::FileHandle f;
    // While the limit is low, results go into variables instead of assertions: a failed ASSERT
    // would return before the limit is restored, and it holds for every regular file the process
    // writes.
    bool created = f.createSafe(target.c_str());
    const std::string data(5000, 'x');
    const std::int64_t written = created ? f.write(data.data(), data.size()) : -1;
    const bool committed = created && f.commit();
    setrlimit(RLIMIT_FSIZE, &saved);
    ASSERT_TRUE(created);
    // The first 1000 bytes may still fit, so both a short count and -1 are accepted; the commit
    // must fail either way.
    EXPECT_LT(written, 5000);
    EXPECT_FALSE(committed);
    EXPECT_EQ(f.lastError(), EFBIG);
    EXPECT_EQ(plat::fileErrorReason(f.lastError()), "file too large");
    EXPECT_EQ(get(target), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(path("")), fs::directory_iterator{}), 1);
}

// Failed opens say why.
TEST_F(FileHandleTest, FailuresSayWhy) {
    fs::create_directory(path("folder"));
    put(path("file"), "x");
    // The last case goes through a regular file as if it were a folder. The system calls that
    // ENOTDIR, not ENOENT, yet the wording is the same as for a missing file.
    const struct {
        std::string path;
        bool safe;
        const char* reason;
    } cases[] = {
        {path("missing"), false, "no such file"},
        {path("nowhere/new.txt"), true, "no such file"},
        {path("folder"), false, "is a folder"},
        {path("folder"), true, "is a folder"},
        {path("file/inside"), false, "no such file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        plat::FileHandle f;
        EXPECT_FALSE(c.safe ? f.createSafe(c.path.c_str())
                            : f.open(c.path.c_str(), plat::FileHandle::Mode::read));
        EXPECT_EQ(plat::fileErrorReason(f.lastError()), c.reason);
    }
    // What is no file to read says what it is.
    ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
    fs::create_symlink(path("gone"), path("dangling"));
    const struct {
        std::string path;
        const char* reason;
    } opens[] = {
        {path("pipe"), "a FIFO (named pipe), not a file"},
        {"/dev/null", "a device, not a file"},
        {path("dangling"), "a link to a file that is not there"},
        {path("folder"), "is a folder"},
        {path("missing"), "no such file"},
    };
    for (const auto& o : opens) {
        SCOPED_TRACE(o.path);
        plat::FileHandle f;
        EXPECT_FALSE(f.open(o.path.c_str(), plat::FileHandle::Mode::read));
        // Opening a dangling link and opening a missing path both end in ENOENT, so the error
        // alone cannot tell them apart; that takes the path as well.
        EXPECT_EQ(plat::fileOpenReason(o.path.c_str(), f.lastError()), o.reason);
    }
    const struct {
        int error;
        const char* reason;
    } reasons[] = {{EACCES, "permission denied"},
                   {EPERM, "permission denied"},
                   {EROFS, "read-only file system"},
                   {EWOULDBLOCK, "locked by another program"},
                   {ENOSPC, "disk full"},
                   {EDQUOT, "disk full"},
                   {EFBIG, "file too large"},
                   {EISDIR, "is a folder"}};
    for (const auto& r : reasons)
        EXPECT_EQ(plat::fileErrorReason(r.error), r.reason);
}

TEST_F(FileHandleTest, ReadingRefusesWhatIsNotARegularFileWithoutOpeningIt) {
    // A FIFO opened for reading would wait for a writer for ever; a device may never end.
    const std::string fifo = path("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directory(path("folder"));
    put(path("file"), "x");
    const struct {
        std::string path;
        int check;
    } cases[] = {{fifo, ENODEV},
                 {"/dev/zero", ENODEV},
                 {path("folder"), EISDIR},
                 {path("gone"), ENOENT},
                 {path("file"), 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(plat::checkRegularFile(c.path.c_str()), c.check);
        for (auto mode : {plat::FileHandle::Mode::read, plat::FileHandle::Mode::readShared}) {
            // The open runs on its own thread, so one that blocks shows up as a timeout rather
            // than hanging the test here.
            auto opened = std::async(std::launch::async, [&] {
                plat::FileHandle f;
                return f.open(c.path.c_str(), mode) ? 0 : f.lastError();
            });
            // Opening the FIFO for writing lets a waiting reader through, and O_NONBLOCK makes it
            // fail at once if there is no reader. The wait comes before the close so the reader
            // has got through first. Without this, the future's destructor would itself wait for
            // ever on the blocked thread.
            if (opened.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
                // Let the blocked open go before failing.
                const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
                ADD_FAILURE() << "the open blocked";
                opened.wait();
                if (writer >= 0) ::close(writer);
                continue;
            }
            EXPECT_EQ(opened.get(), c.check);
        }
    }
    EXPECT_EQ(plat::fileErrorReason(ENODEV), "not a regular file");
    // Writing to a device stays possible.
    plat::FileHandle sink;
    EXPECT_TRUE(sink.open("/dev/null", plat::FileHandle::Mode::writeExisting));
}

}  // namespace file_handle_test
