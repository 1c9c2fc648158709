/*
 * Pins down what callers can rely on from AFile: its result codes, how readers and writers share a
 * file, and saves that reach the target path at close. A typical test writes a starting file with
 * put(), works on it through an AFile, and then looks at the folder again with get() and
 * entries(), so results are judged by the bytes on disk as well as by return values. One object
 * can be closed and opened again in another mode, and several tests depend on that. A failed write
 * is remembered by the object and comes out as the result of close().
 */
#include "core/a_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/test_files.h"

namespace a_file_test {

namespace fs = std::filesystem;

// TEST_F uses the fixture class name as the suite name, so this empty subclass groups the tests
// under AFileTest.
class AFileTest : public ff_test::TempFolderTest {};

TEST_F(AFileTest, ReadLineSkipsEmptyLinesAndReadLineOrBlankKeepsThem) {
    const std::string p = path("lines.txt");
    put(p, "abc\r\n\r\ndef");
    // One byte more than the 15 passed as the maximum, which leaves room for the terminator.
    char buf[16];

    AFile f(p.c_str());
    ASSERT_EQ(f.openRead(512000), 0);
    EXPECT_EQ(f.readLine(buf, 15), 3);
    EXPECT_STREQ(buf, "abc");
    EXPECT_EQ(f.readLine(buf, 15), 3);
    EXPECT_STREQ(buf, "def");
    EXPECT_EQ(f.readLine(buf, 15), 0);
    EXPECT_STREQ(buf, "");
    f.close();

    // Opening again after close() starts from the first byte, so both line readers see the same
    // data.
    ASSERT_EQ(f.openRead(0), 0);
    // Here each '\r' and each '\n' ends a line by itself. The first '\r' ends "abc", and the
    // remaining "\n\r\n" gives three blank lines, returned as one space so that their length 1
    // differs from the 0 at the end of the file.
    const char* expected[] = {"abc", " ", " ", " ", "def"};
    for (const char* line : expected) {
        EXPECT_EQ(f.readLineOrBlank(buf, 15), static_cast<int32_t>(std::strlen(line)));
        EXPECT_STREQ(buf, line);
    }
    EXPECT_EQ(f.readLineOrBlank(buf, 15), 0);
    EXPECT_EQ(f.readLineOrBlank(buf, 0), 0);
    EXPECT_STREQ(buf, "");
}

TEST_F(AFileTest, ReadLineStopsAtMax) {
    const std::string p = path("long.txt");
    put(p, "abcdef\n");
    AFile f(p.c_str());
    ASSERT_EQ(f.openRead(0), 0);
    // The maximum of 3 does not count the terminator, so the buffer needs 4 bytes.
    char buf[4];
    EXPECT_EQ(f.readLine(buf, 3), 3);
    EXPECT_STREQ(buf, "abc");
    // The rest of a line that was too long comes from the next call; it is not dropped.
    EXPECT_EQ(f.readLine(buf, 3), 3);
    EXPECT_STREQ(buf, "def");
    // What remains is the '\n' after "def", an empty line that readLine() skips before it meets
    // the end of the file.
    EXPECT_EQ(f.readLine(buf, 3), 0);
}

TEST_F(AFileTest, OpenModesAndTheirResultCodes) {
    const std::string existing = path("old.bin");
    put(existing, "old contents");
    const std::string missing = path("missing.bin");
    const std::string inMissingFolder = path("no/such/file");

    {
        AFile f(existing.c_str());
        ASSERT_EQ(f.create(0, 0, 512000), 0);
        EXPECT_EQ(f.close(), 0);
        EXPECT_EQ(get(existing), "");  // create empties an existing file
    }
    {
        AFile f(missing.c_str());
        EXPECT_EQ(f.openAppend(0), -1);
        EXPECT_EQ(f.openRead(0), -1);
        EXPECT_FALSE(fs::exists(missing));
        ASSERT_EQ(f.openReadWrite(0, 0, 0), 0);  // creates the missing file
        EXPECT_TRUE(fs::exists(missing));
    }
    {
        AFile f(inMissingFolder.c_str());
        // The failure codes differ by mode: create() and openReadWrite(), which can make a file,
        // return 1, while openRead() and openAppend(), which need an existing one, return -1. A
        // caller testing for a negative result would miss the first pair.
        EXPECT_EQ(f.create(0, 0, 0), 1);
        EXPECT_EQ(f.openReadWrite(0, 0, 0), 1);
        EXPECT_EQ(f.openRead(0), -1);
        EXPECT_EQ(f.openAppend(0), -1);
        EXPECT_EQ(f.size(), 0u);
        EXPECT_EQ(f.close(), 0);  // closing what never opened is harmless
    }
    {
        // A folder is not a file in any mode.
        AFile f(dir_.c_str());
        EXPECT_EQ(f.openRead(0), -1);
        EXPECT_EQ(f.openReadWrite(0, 0, 0), 1);
        EXPECT_EQ(f.create(0, 0, 0), 1);
    }
}

TEST_F(AFileTest, AppendWritesAtTheEndAndReadWriteInPlace) {
    const std::string p = path("log.txt");
    put(p, "one");
    AFile f(p.c_str());
    ASSERT_EQ(f.openAppend(0), 0);
    // Appending starts at the old length, so tell() gives 3 for "one" before anything is written.
    EXPECT_EQ(f.tell(), 3u);
    EXPECT_EQ(f.write("two", 3), 3);
    EXPECT_EQ(f.close(), 0);
    EXPECT_EQ(get(p), "onetwo");

    ASSERT_EQ(f.openReadWrite(0, 0, 0), 0);
    EXPECT_EQ(f.size(), 6u);
    // The mark is taken at position 0, straight after opening, so the offsets below are also file
    // positions: 3 is the 't' of "two" and 1 is the 'n' of "one".
    ASSERT_EQ(f.setMark(), 0);
    EXPECT_EQ(f.seekFromMark(3), 0);
    EXPECT_EQ(f.write("TWO", 3), 3);
    EXPECT_EQ(f.seekFromMark(-1), -1);  // before the start of the file
    EXPECT_EQ(f.seekFromMark(1), 0);
    // Both bytes start as zero, so the one character read is already a terminated string.
    char c[2] = {};
    EXPECT_EQ(f.read(c, 1), 1);
    EXPECT_STREQ(c, "n");
    EXPECT_EQ(f.close(), 0);
    EXPECT_EQ(get(p), "oneTWO");
}

TEST_F(AFileTest, ReadOnlyFileRefusesWritesAndRemembersTheFailure) {
    const std::string p = path("ro.txt");
    put(p, "data");
    AFile f(p.c_str());
    ASSERT_EQ(f.openRead(0), 0);
    // write() reports the number of bytes written, so a refusal shows as 0 and not as a negative
    // code.
    EXPECT_EQ(f.write("x", 1), 0);
    EXPECT_TRUE(f.hasWriteError());
    // close() returns -1 because of the earlier write, although nothing is left to be written.
    EXPECT_EQ(f.close(), -1);
    EXPECT_EQ(get(p), "data");
}

// Readers share a file; nothing writes it while one reads, nor reads it while it is saved, and
// the refusal says why.
TEST_F(AFileTest, ReadersShareButWritersHaveTheFileAlone) {
    const std::string p = path("shared.txt");
    put(p, "x");
    AFile first(p.c_str());
    AFile second(p.c_str());
    ASSERT_EQ(first.openRead(0), 0);
    EXPECT_EQ(second.openRead(0), 0);
    // The second object must let go of its read before it tries other modes; the first keeps the
    // file open through the refusals below.
    second.close();
    EXPECT_EQ(second.openAppend(0), -1);
    EXPECT_EQ(second.failureReason(), "locked by another program");
    EXPECT_EQ(second.openReadWrite(0, 0, 0), 1);
    EXPECT_EQ(second.create(0, 0, 0), 1);
    first.close();
    EXPECT_EQ(second.openAppend(0), 0);
    second.close();

    // A file being saved is just as unavailable until the save is done.
    const std::string saved = path("saved.txt");
    put(saved, "old");
    AFile writer(saved.c_str());
    ASSERT_EQ(writer.create(0, 0, 0), 0);
    AFile reader(saved.c_str());
    // The reader is refused from create() onwards, before a single byte has been written, and
    // again after the write.
    EXPECT_EQ(reader.openRead(0), -1);
    EXPECT_EQ(writer.write("new", 3), 3);
    EXPECT_EQ(reader.openRead(0), -1);
    EXPECT_EQ(writer.close(), 0);
    ASSERT_EQ(reader.openRead(0), 0);
    char buf[8] = {};
    EXPECT_EQ(reader.read(buf, 7), 3);
    EXPECT_STREQ(buf, "new");
}

TEST_F(AFileTest, SafeSaveShowsNothingUntilClose) {
    const std::string p = path("doc.txt");
    put(p, "old");
    {
        // The inner scope matters: no close() is called, so the save is completed when f is
        // destroyed at the closing brace.
        AFile f(p.c_str());
        ASSERT_EQ(f.create(0, 0, 0), 0);
        EXPECT_EQ(f.write("new text", 8), 8);
        EXPECT_EQ(get(p), "old");
        EXPECT_EQ(entries().size(), 2u);  // the file and its temporary
    }                                     // the destructor finishes the save
    EXPECT_EQ(get(p), "new text");
    EXPECT_EQ(entries(), std::vector<std::string>{"doc.txt"});
}

TEST_F(AFileTest, FailedWriteLeavesTheOldFileAndReportsAtClose) {
    const std::string p = path("prefs");
    // The old file's 100 bytes fit under the 4096-byte limit set below and the 20000 new ones do
    // not, so the save fails partway.
    const std::string old(100, 'o');
    put(p, old);
    const std::string big(20000, 'n');
    AFile f(p.c_str());
    ASSERT_EQ(f.create(0, 0, 0), 0);
    {
        // The limit's scope ends before close() is called, so the -1 from close() reports the
        // remembered failure and not a fresh one.
        ff_test::ScopedFileSizeLimit limit(4096);
        EXPECT_LT(f.write(big.data(), static_cast<int32_t>(big.size())),
                  static_cast<int32_t>(big.size()));
        // Once a write has failed, a small one of four bytes fails too. This helper returns 0 or
        // -1, unlike write(), which returns a count.
        EXPECT_EQ(f.writeU32BE(7), -1);
    }
    EXPECT_TRUE(f.hasWriteError());
    EXPECT_EQ(f.close(), -1);
    EXPECT_EQ(get(p), old);
    EXPECT_EQ(entries(), std::vector<std::string>{"prefs"});
}

TEST_F(AFileTest, BigEndianHelpersRoundTrip) {
    const std::string p = path("be.bin");
    {
        AFile f(p.c_str());
        ASSERT_EQ(f.create(0, 0, 0), 0);
        EXPECT_EQ(f.writeU8(0x1AB), 0);  // low byte only
        EXPECT_EQ(f.writeI8(-1), 0);
        // The upper bits are dropped as in writeU8(): 0xAA1234 is stored as 12 34.
        EXPECT_EQ(f.writeU16BE(0xAA1234), 0);
        EXPECT_EQ(f.writeU32BE(0xDEADBEEF), 0);
        EXPECT_EQ(f.writeFloatBE(1.5f), 0);
        ASSERT_EQ(f.close(), 0);
    }
    const std::string bytes = get(p);
    // The length is given because the text ends in zero bytes, where a plain C string would stop.
    // It is 1 + 1 + 2 + 4 + 4 = 12, and the last four bytes are 1.5f, which is 0x3FC00000.
    const std::string expected("\xAB\xFF\x12\x34\xDE\xAD\xBE\xEF\x3F\xC0\x00\x00", 12);
    EXPECT_EQ(bytes, expected);

    AFile f(p.c_str());
    ASSERT_EQ(f.openRead(0), 0);
    uint8_t u8 = 0;
    bool flag = false;
    uint16_t u16 = 0;
    uint32_t u32 = 0;
    float fl = 0;
    EXPECT_EQ(f.readU8(&u8), 0);
    EXPECT_EQ(u8, 0xAB);
    // This reads the 0xFF that writeI8(-1) stored; a byte other than 1 also counts as true.
    EXPECT_EQ(f.readBool(&flag), 0);
    EXPECT_TRUE(flag);
    EXPECT_EQ(f.readU16BE(&u16), 0);
    EXPECT_EQ(u16, 0x1234);
    EXPECT_EQ(f.readU32BE(&u32), 0);
    EXPECT_EQ(u32, 0xDEADBEEFu);
    EXPECT_EQ(f.readFloatBE(&fl), 0);
    EXPECT_EQ(fl, 1.5f);
}

TEST_F(AFileTest, ShortReadsReportFailureAndKeepTheDestination) {
    const std::string p = path("short.bin");
    put(p, std::string("\x01\x02\x03", 3));
    AFile f(p.c_str());
    ASSERT_EQ(f.openRead(0), 0);
    uint32_t u32 = 0x55555555;
    EXPECT_EQ(f.readU32BE(&u32), -1);
    EXPECT_EQ(u32, 0x55555555u);

    uint16_t u16 = 7;
    uint8_t u8 = 9;
    bool b = true;
    float fl = 2.5f;
    // Two bytes would have fitted in the original three, but the failed four-byte read has used
    // them up, so even the one-byte reads below fail.
    EXPECT_EQ(f.readU16BE(&u16), -1);
    EXPECT_EQ(f.readU8(&u8), -1);
    EXPECT_EQ(f.readBool(&b), -1);
    EXPECT_EQ(f.readFloatBE(&fl), -1);
    EXPECT_EQ(u16, 7);
    EXPECT_EQ(u8, 9);
    EXPECT_TRUE(b);
    EXPECT_EQ(fl, 2.5f);
}

TEST_F(AFileTest, CutPathIsRefusedByEveryOpen) {
    // A path cut to fit its buffer names another file, which must not be touched.
    std::string longPath = dir_ + "/";
    while (longPath.size() < 300)
        longPath += "abcdefghij/";
    longPath += "file";
    FilePath cut;
    cut.assignNormalized(longPath.c_str());
    ASSERT_TRUE(cut.isTruncated());

    const std::string shorter = cut.c_str();
    // The folder for the cut path is made first. Without it the opens would fail merely because
    // the folder is missing, and the test would prove nothing about truncation.
    fs::create_directories(fs::path(shorter).parent_path());
    AFile f(cut);
    EXPECT_EQ(f.openRead(0), -1);
    EXPECT_EQ(f.openAppend(0), -1);
    EXPECT_EQ(f.create(0, 0, 0), 1);
    EXPECT_EQ(f.openReadWrite(0, 0, 0), 1);
    EXPECT_FALSE(fs::exists(shorter));

    // A path that fits opens through the same constructor, so the refusals above come from the cut
    // and not from using a FilePath.
    FilePath whole;
    whole.assignNormalized(path("fine.txt").c_str());
    AFile g(whole);
    EXPECT_EQ(g.openReadWrite(0, 0, 0), 0);
}

TEST_F(AFileTest, ResetDropsAnUnfinishedSave) {
    const std::string p = path("keep.txt");
    put(p, "keep");
    AFile f(p.c_str());
    ASSERT_EQ(f.create(0, 0, 0), 0);
    f.write("lost", 4);
    // Unlike close() or the destructor, reset() throws the temporary away and leaves the target as
    // it was.
    EXPECT_EQ(f.reset(), 0);
    EXPECT_EQ(get(p), "keep");
    EXPECT_EQ(entries(), std::vector<std::string>{"keep.txt"});
    EXPECT_EQ(f.openRead(0), -1);  // the path was forgotten too
}

}  // namespace a_file_test
