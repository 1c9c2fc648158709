#include "toolkit/vl_illustrator_thumbnail.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/test_files.h"

namespace vl_illustrator_thumbnail_test {

// A file with a preview block: the colour table maps index i to (i, 255 - i, 7), then the data
// bytes given, in lines of hexadecimal digits after a '%'.
std::string fileWith(const std::string& header, const std::vector<int>& bytes, int declared = -1,
                     const char* lineEnd = "\r\n") {
    std::string hex;
    for (int i = 0; i < 256; ++i) {
        char pair[8];
        std::snprintf(pair, sizeof pair, "%02X%02X%02X", i, 255 - i, 7);
        hex += pair;
    }
    for (int b : bytes) {
        char pair[4];
        std::snprintf(pair, sizeof pair, "%02X", b);
        hex += pair;
    }
    std::string out = std::string("%!PS-Adobe-3.0") + lineEnd + header + lineEnd;
    out += "%%BeginData: " + std::to_string(declared >= 0 ? declared : int(hex.size())) +
           " Hex Bytes" + lineEnd;
    for (size_t i = 0; i < hex.size(); i += 64)
        out += "%" + hex.substr(i, 64) + lineEnd;
    out += std::string("%%EndData") + lineEnd + "%%EOF" + lineEnd;
    return out;
}

std::vector<int> indices(const vlPicture& p) {
    std::vector<int> out;
    for (int i = 0; i < p.width() * p.height(); ++i)
        out.push_back(p.pixels()[i * 4]);  // red is the index
    return out;
}

TEST(VlIllustratorThumbnailTest, DecodesPlainAndRunLengthIndices) {
    auto plain = decodeIllustratorThumbnail(fileWith("%AI7_Thumbnail: 3 2 8", {1, 2, 3, 4, 5, 6}));
    ASSERT_TRUE(plain);
    EXPECT_EQ(indices(*plain), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(plain->pixels()[1], 255 - 1);
    EXPECT_EQ(plain->pixels()[2], 7);

    // A run of five of entry 7, a literal 0xFD, then a plain index.
    // Lines ended by carriage returns alone.
    auto coded = decodeIllustratorThumbnail(
        fileWith("%AI7_Thumbnail: 8 1 8", {'R', 'L', 'E', 0xFD, 5, 7, 0xFD, 0xFD, 9}, -1, "\r"));
    ASSERT_TRUE(coded);
    EXPECT_EQ(indices(*coded), (std::vector<int>{7, 7, 7, 7, 7, 0xFD, 9, 0}));
}

TEST(VlIllustratorThumbnailTest, DamagedPreviewsAreRefusedOrCutShort) {
    struct Case {
        std::string text;
        bool picture;
    };
    const Case cases[] = {
        {fileWith("%AI7_Thumbnail: 3 2 24", {1, 2, 3}), false},   // not 8 bits
        {fileWith("%AI7_Thumbnail: 0 2 8", {1}), false},          // no width
        {fileWith("%AI7_Thumbnail: 99999 99999 8", {1}), false},  // absurd size
        {fileWith("%AI7_Thumbnail: 3 x 8", {1}), false},          // no height
        {fileWith("%AI7_Thumbnail: 3 2 8", {1, 2}, 20), false},   // count below the table
        {"%AI7_Thumbnail: 3 2 8\r%%Other\r", false},              // no data block
        {"no preview here", false},
        {fileWith("%AI7_Thumbnail: 4 4 8", {'R', 'L', 'E', 0xFD, 200, 1}), true},  // run too long
        {fileWith("%AI7_Thumbnail: 4 4 8", {'R', 'L', 'E', 0xFD, 3}), true},       // run cut off
        {fileWith("%AI7_Thumbnail: 4 4 8", {1, 2}, 999999999), true},  // count past the data
    };
    for (const Case& c : cases) {
        auto picture = decodeIllustratorThumbnail(c.text);
        EXPECT_EQ(picture != nullptr, c.picture) << c.text.substr(0, 40);
    }
    auto longRun = decodeIllustratorThumbnail(cases[7].text);
    ASSERT_TRUE(longRun);
    EXPECT_EQ(indices(*longRun), std::vector<int>(16, 1));
}

class VlIllustratorThumbnailFileTest : public ff_test::TempFolderTest {};

TEST_F(VlIllustratorThumbnailFileTest, ReadsThePreviewOfAFile) {
    put(path("a.ai"), fileWith("%AI7_Thumbnail: 2 2 8", {4, 3, 2, 1}));
    auto picture = readIllustratorThumbnail(path("a.ai"));
    ASSERT_TRUE(picture);
    EXPECT_EQ(indices(*picture), (std::vector<int>{4, 3, 2, 1}));
    EXPECT_FALSE(readIllustratorThumbnail(path("missing.ai")));
}

}  // namespace vl_illustrator_thumbnail_test
