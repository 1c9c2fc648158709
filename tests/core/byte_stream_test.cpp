/*
 * Checks that ByteStream behaves alike whether it reads a block of memory or a file. The
 * parameterised tests get their stream from make(), which builds either kind over the same bytes,
 * and they follow reading, the pushed-back byte, word splitting and seeking. The plain tests at
 * the end cover what depends on the source: seeking out of range, a missing file, path separators
 * and null arguments. A pushed-back byte counts as unread throughout, so it moves tell() back by
 * one and is dropped by seek().
 */
#include "core/byte_stream.h"
#include "core/numbered_name.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace byte_stream_test {

namespace fs = std::filesystem;

enum class Source { memory, file };

// Supplies the readable suffix of the test names; GoogleTest accepts only letters, digits and
// underscores there.
std::string sourceName(const testing::TestParamInfo<Source>& info) {
    return info.param == Source::memory ? "Memory" : "File";
}

// Builds a stream of either kind over the same bytes; file streams read a real file.
class ByteStreamTest : public testing::TestWithParam<Source> {
  protected:
    void SetUp() override {
        static int counter = 0;
        // The process id keeps test processes running at the same time apart, and the counter does
        // so for the tests within one process.
        dir_ = fs::temp_directory_path() /
               (numberedName("ff_byte_stream_test_", getpid()) + numberedName("_", counter++));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Copies by length, so zero bytes inside the string stay part of the data.
    std::unique_ptr<ByteStream> make(const std::string& bytes) {
        return make(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    }
    std::unique_ptr<ByteStream> make(std::vector<uint8_t> bytes) {
        // Every stream keeps its own block and file.
        const std::vector<uint8_t>& data = blocks_.emplace_back(std::move(bytes));
        if (GetParam() == Source::memory) {
            return std::make_unique<ByteStream>(data.data(), static_cast<int32_t>(data.size()));
        }
        // The block has already been added, so the count is 1 for the first file and a second
        // stream in the same test gets a different name.
        const fs::path path = dir_ / (numberedName("data", blocks_.size()) + ".bin");
        // The temporary ofstream is destroyed at the end of this statement, which flushes and
        // closes the file before the stream opens it.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(data.data()),
                   static_cast<std::streamsize>(data.size()));
        return std::make_unique<ByteStream>(path.c_str());
    }

    fs::path dir_;
    // Memory streams are given a pointer into these blocks, so the blocks must stay put. Adding at
    // the end of a deque leaves references to its existing elements valid.
    std::deque<std::vector<uint8_t>> blocks_;
};

TEST_P(ByteStreamTest, PushBackCountsAsUnread) {
    auto s = make("xyz");
    EXPECT_EQ(s->unread(200), 0);
    // Nothing has been read yet, so the extra byte puts the position at 0 - 1 = -1.
    EXPECT_EQ(s->tell(), -1);
    EXPECT_EQ(s->readChar(), -56);  // 200 as a signed character
    s->unread(-56);                 // what readChar gave goes back as the same byte
    int byte = 0;
    EXPECT_EQ(s->readByte(&byte), 0);
    EXPECT_EQ(byte, 200);

    // The last byte pushed back: still more to read, one position earlier.
    EXPECT_EQ(s->seek(2), 0);
    EXPECT_EQ(s->readChar(), 'z');
    EXPECT_FALSE(s->hasMore());
    s->unread('z');
    EXPECT_TRUE(s->hasMore());
    EXPECT_EQ(s->tell(), 2);
    char buffer[4] = {};
    // The source itself is at its end, so of the four bytes asked for just the pushed-back one
    // arrives.
    EXPECT_EQ(s->read(buffer, 4), 1);
    EXPECT_EQ(buffer[0], 'z');
    EXPECT_FALSE(s->hasMore());
    EXPECT_EQ(s->tell(), 3);
}

TEST_P(ByteStreamTest, EndOfDataIsDistinctFromZeroByte) {
    auto s = make(std::vector<uint8_t>{0x00, 0x41});
    int byte = -1;
    EXPECT_EQ(s->readByte(&byte), 0);
    EXPECT_EQ(byte, 0);
    EXPECT_EQ(s->readChar(), 'A');
    EXPECT_EQ(s->readChar(), 0);  // the end reads as 0 ...
    byte = 7;
    EXPECT_EQ(s->readByte(&byte), -3);  // ... and readByte tells it apart
    // A failed readByte() leaves the destination as it was.
    EXPECT_EQ(byte, 7);
    char buffer[2] = {'q', 'q'};
    EXPECT_EQ(s->read(buffer, 2), 0);
    EXPECT_EQ(buffer[0], 'q');
}

TEST_P(ByteStreamTest, ReadsWords) {
    auto s = make("  abc\nd");
    std::string word;
    EXPECT_EQ(s->readWordString(word), 0);
    EXPECT_EQ(word, "abc");
    // Two spaces and three letters make 5. The line feed had to be read to find the end of the
    // word, and goes back so that the caller can still see it.
    EXPECT_EQ(s->tell(), 5);  // the line feed is pushed back
    EXPECT_EQ(s->readChar(), '\n');
    s->unread('\n');
    s->readWordString(word);
    EXPECT_EQ(word, "d");
    s->readWordString(word);
    EXPECT_EQ(word, "");

    // Zero bytes and every white-space byte separate words.
    auto t = make(std::string("\t\v\f\r\0one\0two", 12));
    char buffer[8];
    t->readWord(buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "one");
    t->readWord(buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "two");
    t->readWord(buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "");
}

TEST_P(ByteStreamTest, OverLongWordsAreCutNotOverflowed) {
    auto s = make(std::string(600, 'x') + " y abcdef gh");
    std::string word;
    s->readWordString(word);
    EXPECT_EQ(word, std::string(ByteStream::kMaxWordLength, 'x'));
    s->readWordString(word);
    EXPECT_EQ(word, "y");  // the rest of the long word was passed over

    char buffer[6] = {'#', '#', '#', '#', '#', '#'};
    // A size of 4 holds three characters and the terminator. The "def" that did not fit is passed
    // over, so the next word is "gh".
    EXPECT_EQ(s->readWord(buffer, 4), 0);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(buffer[4], '#');  // nothing written beyond size
    EXPECT_EQ(s->readWord(buffer, 1), 0);
    EXPECT_STREQ(buffer, "");  // room for the terminator only; "gh" is passed over
    EXPECT_FALSE(s->hasMore());
    // With no buffer, or no room even for the terminator, the call is refused, whereas a word cut
    // short still returns 0.
    EXPECT_EQ(s->readWord(nullptr, 10), -1);
    EXPECT_EQ(s->readWord(buffer, 0), -1);
}

TEST_P(ByteStreamTest, ReadAndSkip) {
    auto s = make("0123456789");
    char buffer[16] = {};
    s->unread('p');
    EXPECT_EQ(s->read(buffer, 0), 0);  // no room: the pushed-back byte stays
    EXPECT_EQ(s->read(buffer, 3), 3);
    // The pushed-back byte comes first, followed by bytes from the source. Having started at -1,
    // the position is now 2, and the skip of 4 takes it to 6.
    EXPECT_EQ(std::string(buffer, 3), "p01");
    EXPECT_EQ(s->skip(4), 0);
    EXPECT_EQ(s->tell(), 6);
    EXPECT_EQ(s->read(buffer, 16), 4);
    EXPECT_EQ(std::string(buffer, 4), "6789");
    EXPECT_EQ(s->skip(5), 0);  // at the end: nothing to pass over
    EXPECT_EQ(s->tell(), 10);
}

TEST_P(ByteStreamTest, SeekDropsPushBack) {
    auto s = make("abcdef");
    s->readChar();
    // 'Z' does not occur in the data, so it would show up at once if it survived the seek.
    s->unread('Z');
    EXPECT_EQ(s->seek(4), 0);
    EXPECT_EQ(s->tell(), 4);
    EXPECT_EQ(s->readChar(), 'e');
    s->unread('Z');
    EXPECT_EQ(s->seek(1), 0);
    EXPECT_EQ(s->readChar(), 'b');
}

TEST_P(ByteStreamTest, LargeDataReadInMixedRunsAndSeeks) {
    // Larger than any read-ahead, so runs cross its refills.
    std::vector<uint8_t> bytes(200000);
    // i * 7 alone repeats every 256 bytes, which could hide data taken from the wrong place. With
    // i / 251 added, bytes 256 apart differ by 1 or 2, and bytes 65536 apart by 5 or 6 after
    // wrapping.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + i / 251);
    auto s = make(bytes);
    std::vector<uint8_t> got(bytes.size());
    size_t at = 0;
    // The runs add up to 235558, more than the 200000 bytes there are. The last one asks for
    // 100000 when 64442 remain, so read() must stop at the end of the data or it would write past
    // got.
    const int32_t runs[] = {1, 3, 65535, 2, 70000, 17, 100000};
    for (int32_t run : runs) {
        if (at >= got.size()) break;
        at += static_cast<size_t>(s->read(got.data() + at, run));
    }
    // Picks up whatever is left if a run came back short; after full runs there is nothing more to
    // read.
    while (s->hasMore()) {
        int byte = 0;
        ASSERT_EQ(s->readByte(&byte), 0);
        got[at++] = static_cast<uint8_t>(byte);
    }
    ASSERT_EQ(at, bytes.size());
    EXPECT_EQ(got, bytes);

    // Jumps both ways, with stops on either side of 65536, on the last byte and on the first.
    const int32_t positions[] = {150000, 10, 65536, 65535, 199999, 0};
    for (int32_t pos : positions) {
        SCOPED_TRACE(pos);
        ASSERT_EQ(s->seek(pos), 0);
        EXPECT_EQ(s->tell(), pos);
        int byte = -1;
        ASSERT_EQ(s->readByte(&byte), 0);
        EXPECT_EQ(byte, bytes[static_cast<size_t>(pos)]);
    }
}

// Runs every TEST_P above once for each source.
INSTANTIATE_TEST_SUITE_P(BothSources, ByteStreamTest, testing::Values(Source::memory, Source::file),
                         sourceName);

TEST(ByteStream, BlockSeekClamps) {
    const char data[] = "abcd";
    ByteStream s(data, 4);
    s.unread('x');
    // A block moves an out-of-range position to the nearest end, -5 to 0 and 99 to 4, and reports
    // success. A file refuses the negative one, as the next test shows.
    EXPECT_EQ(s.seek(-5), 0);
    EXPECT_EQ(s.tell(), 0);
    EXPECT_EQ(s.readChar(), 'a');
    s.unread('x');
    EXPECT_EQ(s.seek(99), 0);
    EXPECT_EQ(s.tell(), 4);
    EXPECT_FALSE(s.hasMore());

    ByteStream negative(data, -3);  // a negative size holds nothing
    EXPECT_FALSE(negative.hasMore());
    EXPECT_EQ(negative.readChar(), 0);
}

TEST(ByteStream, FileSeekOutsideTheData) {
    const auto path = std::filesystem::temp_directory_path() /
                      (numberedName("ff_byte_stream_seek_", getpid()) + ".bin");
    std::ofstream(path, std::ios::binary) << "abcd";
    {
        ByteStream s(path.c_str());
        s.unread('x');
        EXPECT_EQ(s.seek(-5), -1);  // no such position; the stream stays where it was
        // The failed seek has still dropped the 'x'; with it, tell() would give -1.
        EXPECT_EQ(s.tell(), 0);
        EXPECT_EQ(s.readChar(), 'a');
        EXPECT_EQ(s.seek(99), 0);  // past the end: nothing more to read
        EXPECT_FALSE(s.hasMore());
        EXPECT_EQ(s.readChar(), 0);
        // Having gone past the end does not stick: a seek back inside the data makes it readable
        // again.
        EXPECT_EQ(s.seek(3), 0);
        EXPECT_EQ(s.readChar(), 'd');
    }
    std::filesystem::remove(path);
}

TEST(ByteStream, MissingFileReadsAsEmpty) {
    ByteStream s("/nonexistent/ff_byte_stream/missing.ttf");
    EXPECT_FALSE(s.hasMore());
    EXPECT_EQ(s.tell(), 0);
    // Starts with a letter so that the empty string below shows that readWord() wrote the
    // terminator.
    char buffer[8] = {'z', 0};
    // The result is 0 even with nothing to read, so callers must recognise the end by the empty
    // word.
    EXPECT_EQ(s.readWord(buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");
    int byte = 0;
    EXPECT_EQ(s.readByte(&byte), -3);
    EXPECT_EQ(s.read(buffer, 8), 0);
    EXPECT_EQ(s.seek(0), -1);
}

TEST(ByteStream, BackslashPathsAreNormalised) {
    const auto dir =
        std::filesystem::temp_directory_path() / (numberedName("ff_byte_stream_dir_", getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "font.pfa", std::ios::binary) << "%!PS";
    {
        // On POSIX systems a backslash is an ordinary character in a file name, so without
        // conversion this would name a file that does not exist.
        ByteStream s((dir.string() + "\\font.pfa").c_str());
        std::string word;
        s.readWordString(word);
        EXPECT_EQ(word, "%!PS");
    }
    std::filesystem::remove_all(dir);
}

TEST(ByteStream, NullSourcesAreRefused) {
    // The cast selects the constructor that takes a path.
    EXPECT_THROW(ByteStream(static_cast<const char*>(nullptr)), std::bad_alloc);
    EXPECT_THROW(ByteStream(nullptr, 4), std::bad_alloc);
}

}  // namespace byte_stream_test
