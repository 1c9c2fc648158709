/*
 * Checks how pictures are saved as JPEG thumbnails inside command records and read back, over
 * files and over memory blocks. A small record class registers the thumbnail commands and writes
 * them again; the fixture's helpers send such records through a file. The global gAsciiSaveMode
 * picks the hexadecimal or the binary form on writing, while on reading the command's name
 * decides. A trailing "after" command shows whether the reader stopped exactly at the end of the
 * image data. Input that is cut short must fail, whereas complete data that do not decode must
 * leave the picture unchanged and let reading go on.
 */
#include "toolkit/vl_picture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/a_file_io.h"
#include "core/command_enabler.h"
#include "core/command_io.h"
#include "core/global_settings.h"
#include "core/jpeg_codec.h"
#include "core/mem_cmd_io.h"
#include "platform/memory_block.h"
#include "tests/support/movie_tools.h"
#include "tests/support/test_files.h"

namespace vl_picture_test {

// A record that carries a thumbnail the way image files and swatches do.
class ImageRecord : public CommandEnabler {
  public:
    // The size command has to come before either data command, because it makes the picture that
    // they fill. The handlers capture nothing and find their record through self, since the
    // command table is shared by all records.
    ImageRecord() {
        registerCommand("ThumbnailSize", [](CommandIO* io, CommandEnabler* self) {
            int w = 0, h = 0;
            if (io->readOnOff(&w) != 0 || io->readOnOff(&h) != 0) return -1;
            record(self)->thumbnail = std::make_unique<vlPicture>(w, h);
            return 0;
        });
        registerCommand("JPEGThumbnail", [](CommandIO* io, CommandEnabler* self) {
            return readThumbnail(io, self, false);
        });
        registerCommand("JPEGBinaryThumbnail", [](CommandIO* io, CommandEnabler* self) {
            return readThumbnail(io, self, true);
        });
        registerCommand("after", [](CommandIO* io, CommandEnabler* self) {
            return io->readOnOff(&record(self)->after);
        });
    }
    NameTable& commandTable() override {
        static NameTable table(kCommandTableBuckets);
        return table;
    }
    const char* className() const override { return "ImageRecord"; }
    int writeCommands(CommandIO* io) override {
        // The binary form is used when gAsciiSaveMode is off. A record without a thumbnail writes
        // just its "after" line.
        if (thumbnail && thumbnail->writeThumbnail(io, !gAsciiSaveMode) != 0) return -1;
        return io->printLine("after %d\n", 1);
    }

    std::unique_ptr<vlPicture> thumbnail;
    int after = 0;
    // Result of the last thumbnail read. It starts at 99, which the tests never expect from a
    // read, so a data command that never reached the picture can be told from one that failed with
    // -1.
    int lastRead = 99;

  private:
    static ImageRecord* record(CommandEnabler* self) { return static_cast<ImageRecord*>(self); }
    static int readThumbnail(CommandIO* io, CommandEnabler* self, bool raw) {
        ImageRecord* r = record(self);
        // Data without a preceding ThumbnailSize fail here and leave lastRead untouched.
        if (!r->thumbnail) return -1;
        r->lastRead = r->thumbnail->readThumbnail(io, raw);
        return r->lastRead;
    }
};

// Makes a gradient: red grows with x, green with y, and blue stays at 200. With w = 37 the last
// column gets 36 * 255 / 37 = 248, so the top value 255 is never reached. The fourth byte keeps
// what the constructor gave it.
vlPicture testPicture(int w, int h) {
    vlPicture picture(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* p = picture.pixels() + (y * w + x) * 4;
            p[0] = static_cast<uint8_t>(x * 255 / w);
            p[1] = static_cast<uint8_t>(y * 255 / h);
            p[2] = 200;
        }
    }
    return picture;
}

// Returns the largest difference in any byte, the fourth channel included. The loop runs over the
// size of a, so b must have at least as many pixels.
int maxChannelError(const vlPicture& a, const vlPicture& b) {
    int worst = 0;
    for (int i = 0; i < a.width() * a.height() * 4; ++i) {
        worst = std::max(worst, std::abs(int{a.pixels()[i]} - int{b.pixels()[i]}));
    }
    return worst;
}

// Looks at the three colour bytes and skips the fourth. A new picture is black, so the tests use
// this to show that a read wrote nothing into it.
bool isBlack(const vlPicture& p) {
    for (int i = 0; i < p.width() * p.height() * 4; i += 4) {
        if (p.pixels()[i] != 0 || p.pixels()[i + 1] != 0 || p.pixels()[i + 2] != 0) return false;
    }
    return true;
}

class VlPictureTest : public ff_test::TempFolderTest {
  protected:
    void SetUp() override {
        // A fatal failure inside the base SetUp returns from that function alone; the macro makes
        // this one stop as well.
        ASSERT_NO_FATAL_FAILURE(TempFolderTest::SetUp());
        savedMode_ = gAsciiSaveMode;
    }
    void TearDown() override {
        // The mode is global, so a test that changed it would otherwise affect those run after it.
        gAsciiSaveMode = savedMode_;
        TempFolderTest::TearDown();
    }
    // Writes the record's commands to a file in the test folder and returns the file's content. It
    // uses EXPECT because gtest's ASSERT macros return without a value and cannot stand in a
    // function that returns a string.
    std::string writeRecord(ImageRecord& record, const char* name) {
        AFileIO io(&record, false);
        EXPECT_EQ(io.openWrite(path(name).c_str()), 0);
        EXPECT_EQ(record.writeCommands(&io), 0);
        EXPECT_EQ(io.closeWrite(), 0);
        return get(path(name));
    }
    int readRecord(ImageRecord& record, const char* name) {
        AFileIO io(&record, false);
        // A file that does not open gives -99, so it cannot pass for the -1 that tests expect from
        // bad data.
        if (io.openRead(path(name).c_str()) != 0) return -99;
        return io.loadRoot();
    }

    bool savedMode_ = false;
};

TEST_F(VlPictureTest, ThumbnailsRoundTripInBothFormsOverFilesAndMemory) {
    // A width of 37 is no multiple of the 8-pixel JPEG block, so the right edge has a partly
    // filled block.
    const vlPicture original = testPicture(37, 32);
    for (bool ascii : {false, true}) {
        gAsciiSaveMode = ascii;
        ImageRecord record;
        record.thumbnail = std::make_unique<vlPicture>(original);
        writeRecord(record, "r.txt");
        ImageRecord fromFile;
        ASSERT_EQ(readRecord(fromFile, "r.txt"), 0) << commandErrorText;
        ASSERT_TRUE(fromFile.thumbnail);
        EXPECT_EQ(fromFile.lastRead, 0);
        EXPECT_EQ(fromFile.after, 1);
        // JPEG is lossy, so the pixels may differ a little, by at most 8 of 255 in a channel.
        EXPECT_LE(maxChannelError(*fromFile.thumbnail, original), 8) << ascii;

        plat::MemoryBlock block;
        // The block starts at 256 bytes, so a longer record needs it to grow during writing.
        ASSERT_TRUE(block.allocate(256));
        {
            // The writer's scope ends before a reader attaches to the same block.
            MemCmdIO io(&record);
            ASSERT_EQ(io.attachWrite(&block, 0), 0);
            EXPECT_EQ(record.writeCommands(&io), 0);
            EXPECT_EQ(io.finishWrite(), 0);
        }
        ImageRecord fromMemory;
        MemCmdIO reader(&fromMemory);
        ASSERT_EQ(reader.attachRead(&block, 0), 0);
        ASSERT_EQ(reader.loadRoot(), 0) << commandErrorText;
        ASSERT_TRUE(fromMemory.thumbnail);
        EXPECT_EQ(fromMemory.after, 1);
        EXPECT_LE(maxChannelError(*fromMemory.thumbnail, original), 8) << ascii;
    }
}

TEST_F(VlPictureTest, WrittenFormsFollowTheRecordLayout) {
    const vlPicture original = testPicture(16, 8);
    std::vector<uint8_t> jpeg;
    // The expected bytes come from the codec itself, given the same pixels. The 64 is the length
    // of a row: 16 pixels of 4 bytes.
    ASSERT_EQ(JpegCodec::compress(original.pixels(), 16, 8, 4, 64, 100, jpeg), 0);
    const std::string bytes(jpeg.begin(), jpeg.end());
    ImageRecord record;
    record.thumbnail = std::make_unique<vlPicture>(original);

    gAsciiSaveMode = false;
    // Each command line is indented by one space. The image bytes begin right after the count's
    // line feed and run straight into the next line's indentation, so the count alone marks their
    // end.
    EXPECT_EQ(writeRecord(record, "raw.txt"), " ThumbnailSize 16 8\n JPEGBinaryThumbnail\n " +
                                                  std::to_string(jpeg.size()) + "\n" + bytes +
                                                  " after 1\n");

    // The digits carry no line feed: the next line's indentation follows them directly.
    gAsciiSaveMode = true;
    std::string hex;
    for (uint8_t b : jpeg) {
        const char* digits = "0123456789abcdef";
        // The high half of the byte comes first: 0xd8 becomes "d8", from 13 and then 8.
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }
    // Here the count is the number of digits, twice the number of JPEG bytes, and the digits are
    // indented by a space.
    EXPECT_EQ(writeRecord(record, "hex.txt"), " ThumbnailSize 16 8\n JPEGThumbnail\n " +
                                                  std::to_string(2 * jpeg.size()) + "\n " + hex +
                                                  " after 1\n");
}

TEST_F(VlPictureTest, PicturesWithoutPixelsOrSizeDoNothing) {
    ImageRecord record;
    AFileIO io(&record, false);
    ASSERT_EQ(io.openWrite(path("e.txt").c_str()), 0);
    vlPicture empty;
    // Both calls must fail without output; the file is still empty at the end of the test.
    EXPECT_EQ(empty.writeThumbnail(&io, true), -1);
    EXPECT_EQ(empty.readThumbnail(&io, true), -1);
    // Sizes that cannot be a picture give an empty one.
    EXPECT_FALSE(vlPicture(0, 5).hasPixels());
    EXPECT_FALSE(vlPicture(-3, 5).hasPixels());
    // This picture would take just 280,000 bytes, so it is refused for the length of its side. The
    // next one would take 14.4 billion bytes, far more than a 32-bit int can count.
    EXPECT_FALSE(vlPicture(70000, 1).hasPixels());
    EXPECT_FALSE(vlPicture(60000, 60000).hasPixels());
    EXPECT_EQ(io.closeWrite(), 0);
    EXPECT_EQ(get(path("e.txt")), "");
}

TEST_F(VlPictureTest, CountsFromTheFileAreCheckedBeforeUse) {
    // A negative count, counts far beyond the input, counts a little beyond it and a count that is
    // no number. The third text, for example, promises 40 bytes and has 3.
    const char* texts[] = {
        "ThumbnailSize 4 4 JPEGBinaryThumbnail -5\n",
        "ThumbnailSize 4 4 JPEGBinaryThumbnail 999999999\nabc",
        "ThumbnailSize 4 4 JPEGBinaryThumbnail 40\nabc",
        "ThumbnailSize 4 4 JPEGThumbnail 99999\n  abcd",
        "ThumbnailSize 4 4 JPEGThumbnail 8\n  abcd",
        "ThumbnailSize 4 4 JPEGThumbnail x\n",
    };
    for (const char* text : texts) {
        put(path("c.txt"), text);
        ImageRecord fromFile;
        EXPECT_EQ(readRecord(fromFile, "c.txt"), -1) << text;
        // A value of -1 and not 99 shows that the failure came from reading the thumbnail, not
        // from an earlier command.
        EXPECT_EQ(fromFile.lastRead, -1) << text;

        plat::MemoryBlock block;
        // The block is sized for the text without its terminating zero, so the reader has to go by
        // the block's size to find the end.
        ASSERT_TRUE(block.allocate(std::strlen(text)));
        std::memcpy(block.lock(), text, std::strlen(text));
        block.unlock();
        ImageRecord fromMemory;
        MemCmdIO io(&fromMemory);
        ASSERT_EQ(io.attachRead(&block, 0), 0);
        EXPECT_EQ(io.loadRoot(), -1) << text;
    }
}

TEST_F(VlPictureTest, LeadingLineFeedsAreLineEndsUpToNineteen) {
    const vlPicture original = testPicture(8, 8);
    std::vector<uint8_t> jpeg;
    ASSERT_EQ(JpegCodec::compress(original.pixels(), 8, 8, 4, 32, 100, jpeg), 0);
    const std::string bytes(jpeg.begin(), jpeg.end());
    JpegImage decoded;
    ASSERT_EQ(JpegCodec::decompress(jpeg.data(), jpeg.size(), 64, decoded), 0);
    // These line feeds are in addition to the one that ends the count line.
    for (int feeds : {1, 19, 20}) {
        put(path("f.txt"), "ThumbnailSize 8 8\nJPEGBinaryThumbnail\n" +
                               std::to_string(jpeg.size()) + "\n" +
                               std::string(static_cast<size_t>(feeds), '\n') + bytes + "after 1\n");
        ImageRecord record;
        AFileIO io(&record, false);
        ASSERT_EQ(io.openRead(path("f.txt").c_str()), 0);
        // Commands are run one at a time, the size first and then the data, because with 20 feeds
        // the rest of the input cannot be read as commands.
        EXPECT_EQ(record.processCommand(&io), 0);
        EXPECT_EQ(record.processCommand(&io), 0) << feeds;
        ASSERT_TRUE(record.thumbnail);
        if (feeds < 20) {
            // The comparison is exact: the same JPEG through the same codec must give the same
            // bytes, with no tolerance for loss.
            EXPECT_EQ(std::vector<uint8_t>(record.thumbnail->pixels(),
                                           record.thumbnail->pixels() + decoded.rgba.size()),
                      decoded.rgba)
                << feeds;
            EXPECT_EQ(record.processCommand(&io), 0);
            EXPECT_EQ(record.after, 1);
        } else {
            // Twenty line feeds are data: no image, the picture stays as it was.
            EXPECT_TRUE(isBlack(*record.thumbnail));
        }
    }
}

TEST_F(VlPictureTest, DataThatDoNotDecodeLeaveThePictureAlone) {
    const vlPicture original = testPicture(8, 8);
    std::vector<uint8_t> jpeg;
    ASSERT_EQ(JpegCodec::compress(original.pixels(), 8, 8, 4, 32, 100, jpeg), 0);
    std::string hex;
    for (uint8_t b : jpeg) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", b);
        hex += pair;
    }
    // All three have a correct count, so the data can be skipped in full. That is why the load
    // succeeds, lastRead is 0 and the "after" command is still found.
    const std::string cases[] = {
        // A JPEG of another size.
        "ThumbnailSize 4 4\nJPEGThumbnail\n" + std::to_string(hex.size()) + "\n  " + hex,
        // Digits that are not hexadecimal.
        "ThumbnailSize 8 8\nJPEGThumbnail\n8\n  zz00ffd8",
        // Not a JPEG.
        "ThumbnailSize 8 8\nJPEGBinaryThumbnail\n6\nabcdef",
    };
    for (const std::string& text : cases) {
        put(path("d.txt"), text + " after 1\n");
        ImageRecord record;
        ASSERT_EQ(readRecord(record, "d.txt"), 0) << text;
        ASSERT_TRUE(record.thumbnail);
        EXPECT_EQ(record.lastRead, 0);
        EXPECT_TRUE(isBlack(*record.thumbnail)) << text;
        EXPECT_EQ(record.after, 1);
    }
}

// Compressing decoded pixels again loses a little at every save; a picture read back and left as
// it is writes the data it was read from, and an edit, however made, is compressed afresh.
TEST_F(VlPictureTest, AThumbnailReadBackWritesItsDataAgainUntilItsPixelsChange) {
    for (bool ascii : {false, true}) {
        SCOPED_TRACE(ascii ? "hexadecimal" : "binary");
        gAsciiSaveMode = ascii;
        ImageRecord record;
        record.thumbnail = std::make_unique<vlPicture>(testPicture(37, 32));
        const std::string first = writeRecord(record, "first.txt");
        ImageRecord reread;
        ASSERT_EQ(readRecord(reread, "first.txt"), 0) << commandErrorText;
        ASSERT_TRUE(reread.thumbnail);
        // A separate copy, because reread.thumbnail is replaced again and again below while this
        // one must keep the data it was read from.
        const vlPicture read = *reread.thumbnail;
        // The copies a panel keeps of its picture carry the data with them.
        for (const vlPicture& copy : {read, vlPicture(read, -1, -1)}) {
            reread.thumbnail = std::make_unique<vlPicture>(copy);
            EXPECT_EQ(writeRecord(reread, "again.txt"), first);
        }
        struct Edit {
            const char* name;
            void (*apply)(vlPicture&);
        };
        // Three ways to change pixels: one pixel, the whole picture, and a direct write through
        // pixels() that no setter sees. The last one turns the first four pixels white, 16 bytes
        // in all.
        const Edit edits[] = {
            {"setPixel",
             [](vlPicture& p) {
                 p.setPixel(3, 3, {1, 1, 1, 1});
             }},
            {"fill",
             [](vlPicture& p) {
                 p.fill({1, 1, 1, 1});
             }},
            {"pixels", [](vlPicture& p) { std::memset(p.pixels(), 255, 16); }},
        };
        for (const Edit& edit : edits) {
            SCOPED_TRACE(edit.name);
            reread.thumbnail = std::make_unique<vlPicture>(read);
            edit.apply(*reread.thumbnail);
            // Taken as const, so that reading the pixels for the comparison cannot itself count as
            // an edit.
            const vlPicture& edited = *reread.thumbnail;
            ImageRecord fresh;
            // Built from size and bytes, not copied, since a copy would bring the stored JPEG data
            // along. It therefore shows what compressing these pixels afresh gives.
            fresh.thumbnail = std::make_unique<vlPicture>(edited.width(), edited.height());
            std::memcpy(fresh.thumbnail->pixels(), edited.pixels(),
                        static_cast<size_t>(edited.width()) * edited.height() * 4);
            const std::string written = writeRecord(reread, "edited.txt");
            EXPECT_NE(written, first);
            EXPECT_EQ(written, writeRecord(fresh, "fresh.txt"));
        }
    }
}

// The JPEG inside a written record: the bytes after the count line of the binary form.
std::string jpegOfRecord(const std::string& text) {
    const std::string key = "JPEGBinaryThumbnail\n ";
    const size_t at = text.find(key);
    if (at == std::string::npos) return std::string();
    const size_t countEnd = text.find('\n', at + key.size());
    // For a count line " 631", the key is 21 characters long and ends with the space, so the
    // digits start at at + 21 and countEnd - at - 21 is 3. The image is cut out by this count,
    // because its bytes may themselves contain line feeds.
    const size_t n = std::stoul(text.substr(at + key.size(), countEnd - at - key.size()));
    return text.substr(countEnd + 1, n);
}

TEST_F(VlPictureTest, WrittenThumbnailsAreJpegsThatOutsideToolsAccept) {
    for (const char* tool : {"/usr/bin/jpeginfo", "/usr/bin/identify"}) {
        ASSERT_TRUE(std::filesystem::exists(tool)) << tool << " is missing (tools/deps.sh)";
    }
    // Besides the usual size, a single pixel and a strip lower than one 8-pixel block.
    for (auto [w, h] : {std::pair{37, 32}, std::pair{1, 1}, std::pair{200, 3}}) {
        const vlPicture original = testPicture(w, h);
        ImageRecord record;
        record.thumbnail = std::make_unique<vlPicture>(original);
        gAsciiSaveMode = false;
        const std::string jpeg = jpegOfRecord(writeRecord(record, "raw.txt"));
        ASSERT_FALSE(jpeg.empty());
        put(path("t.jpg"), jpeg);
        // Starts as a failure, so a status that is never set does not look like success.
        int status = -1;
        const std::string info =
            ff_test::runCommand("jpeginfo -c " + ff_test::quoted(path("t.jpg")), &status);
        EXPECT_EQ(status, 0) << info;
        EXPECT_NE(info.find(" OK"), std::string::npos) << info;
        EXPECT_EQ(info.find("WARNING"), std::string::npos) << info;
        // Error output is merged in, so even a warning from the tool makes the exact comparison
        // below fail.
        const std::string identified = ff_test::runCommand(
            "identify -format '%m %w %h' " + ff_test::quoted(path("t.jpg")) + " 2>&1", &status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(identified, "JPEG " + std::to_string(w) + " " + std::to_string(h));

        // Both forms decode to the very same pixels.
        ImageRecord fromRaw, fromHex;
        ASSERT_EQ(readRecord(fromRaw, "raw.txt"), 0) << commandErrorText;
        // The record still holds the original pixels, so both files come from one source and must
        // match exactly, not within a tolerance.
        gAsciiSaveMode = true;
        writeRecord(record, "hex.txt");
        ASSERT_EQ(readRecord(fromHex, "hex.txt"), 0) << commandErrorText;
        ASSERT_TRUE(fromRaw.thumbnail && fromHex.thumbnail);
        EXPECT_EQ(std::vector<uint8_t>(fromRaw.thumbnail->pixels(),
                                       fromRaw.thumbnail->pixels() + w * h * 4),
                  std::vector<uint8_t>(fromHex.thumbnail->pixels(),
                                       fromHex.thumbnail->pixels() + w * h * 4));
    }
}

}  // namespace vl_picture_test
