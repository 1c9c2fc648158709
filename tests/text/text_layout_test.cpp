// The text block layout measured with DejaVu Sans: wrapping, trailing blanks, line breaks,
// base shift, justification and repeatability.

#include "text/text_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "objects/object_classes.h"
#include "scene/scene_x.h"
#include "tests/support/started_program.h"
#include "tests/text/text_fixture.h"
#include "text/text_attr.h"
#include "text/text_block.h"
#include "text/text_classes.h"

namespace text_layout_test {

class TextLayoutTest : public ::testing::Test {
  protected:
    void SetUp() override { started_program::start(); }
    TextBlock* make(const std::u16string& text, int alignment = 0, double baseShift = 0.0) {
        auto* b = new TextBlock(&scene_, "B");
        TextAttr attr;
        attr.Name = "DejaVu Sans";
        attr.Alignment = alignment;
        attr.BaseShift = baseShift;
        for (char16_t c : text)
            b->insertChar(b->charCount(), static_cast<uint16_t>(c), attr, false);
        return b;
    }
    std::vector<TextLine> lay(TextBlock& b, int maxWidth) {
        std::vector<TextLine> lines;
        TextAttr fresh;
        TextLayout::layoutText(b, lines, maxWidth, fresh);
        return lines;
    }
    text_fixture::InstalledFonts fonts_{text_fixture::dejaVuFaces()};
    SceneX scene_;
};

TEST_F(TextLayoutTest, LineBreaking) {
    struct Case {
        std::u16string text;
        int maxWidth;
        std::vector<int> starts;
    };
    const Case cases[] = {
        {u"ab cd", 10000, {0}},          {u"ab cd", 100, {0, 3}},  // wraps before "cd"
        {u"abcdefghijklmnop", 50, {0}},                            // a long word is never split
        {u"ab\rcd", 10000, {0, 3}},                                // a hard break
        {u"ab\r\rcd", 10000, {0, 3, 4}},                           // an empty line between
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()) + " " + std::to_string(c.maxWidth));
        TextBlock* b = make(c.text);
        const std::vector<TextLine> lines = lay(*b, c.maxWidth);
        std::vector<int> starts;
        for (const TextLine& l : lines)
            starts.push_back(l.LineCharStart);
        EXPECT_EQ(starts, c.starts);
    }
}

TEST_F(TextLayoutTest, TrailingBlanksDoNotCountAndRightAlignmentEndsAtTheEdge) {
    TextBlock* plain = make(u"ab");
    TextBlock* blanks = make(u"ab   \rx");
    const auto a = lay(*plain, 400);
    const auto b = lay(*blanks, 400);
    EXPECT_EQ(TextLayout::value(a[0], TextLayout::kWidth),
              TextLayout::value(b[0], TextLayout::kWidth));
    TextBlock* right = make(u"ab", 2);
    const auto r = lay(*right, 400);
    const TextChar* last = right->charAt(1);
    // The last letter's right edge lies 5 units inside the box.
    EXPECT_NEAR(last->CharPosX - 2.5 + 400 * 0.5 + last->CharWidth, 400 - 5, 1.0);
    EXPECT_EQ(TextLayout::value(r[0], TextLayout::kOffset),
              400 - TextLayout::value(r[0], TextLayout::kWidth) - 5);
}

TEST_F(TextLayoutTest, BaseShiftRaisesByHalfTheLineHeight) {
    TextBlock* b = make(u"a", 0, 50.0);
    const auto lines = lay(*b, 400);
    const int height = TextLayout::value(lines[0], TextLayout::kHeight);
    EXPECT_GT(height, 0);
    EXPECT_EQ(b->charAt(0)->CharBaseShift, static_cast<int>(height * 0.5));
}

TEST_F(TextLayoutTest, JustifyingSpreadsBlanksOrLetters) {
    TextBlock* b = make(u"ab cd", 4);
    const auto lines = lay(*b, 400);
    double total = 0.0;
    for (int i = 0; i < b->charCount(); ++i)
        total += b->charAt(i)->CharWidth;
    EXPECT_NEAR(total, 400 - 5, 1.0);
    TextBlock* word = make(u"abc", 4);
    lay(*word, 400);
    EXPECT_NEAR(
        word->charAt(0)->CharWidth + word->charAt(1)->CharWidth + word->charAt(2)->CharWidth,
        400 - 5, 1.0);
}

TEST(TextLayoutLeadingTest, ExternalLeadingAddsToTheLineHeightAndDescent) {
    started_program::start();
    InstalledFontFace wide;
    wide.kind = 1;
    wide.filePath = std::string(FF_TEST_DATA_DIR) + "/screen_metrics/line_gaps.ttc";
    InstalledFontFace eaten = wide;
    wide.fullName = wide.faceName = "Gap Wide";     // 150 units of external leading
    eaten.fullName = eaten.faceName = "Gap Eaten";  // none
    text_fixture::InstalledFonts fonts({wide, eaten});
    struct Case {
        const char* font;
        std::u16string text;
        int line;
        int height;
        int ascent;
        int descent;
        int externalLeading;
    };
    // Size 40 at 1000 units per em. Gap Wide: Windows extent 800 up and 200 down, external
    // leading 6; Gap Eaten: Windows extent 900 and 250, its line gap taken up by that extent.
    const Case cases[] = {
        {"Gap Wide", u"MM", 0, 46, 32, 14, 6},   {"Gap Eaten", u"MM", 0, 46, 36, 10, 0},
        {"Gap Wide", u"M M", 0, 46, 32, 14, 6},   // spaces measure the same way
        {"Gap Wide", u"M\rM", 1, 46, 32, 14, 6},  // so does the line break that opens a line
        {"Gap Wide", u"", 0, 46, 32, 14, 6},      // an empty block: a space in the attribute
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.font) + " " + std::to_string(c.text.size()));
        SceneX scene;
        auto* b = new TextBlock(&scene, "B");
        TextAttr attr;
        attr.Name = c.font;
        attr.Size = 40;
        attr.rebuildFont();  // it stands in for the first character of an empty block
        for (char16_t ch : c.text)
            b->insertChar(b->charCount(), static_cast<uint16_t>(ch), attr, false);
        std::vector<TextLine> lines;
        TextLayout::layoutText(*b, lines, 10000, attr);
        ASSERT_GT(lines.size(), static_cast<size_t>(c.line));
        const TextLine& line = lines[static_cast<size_t>(c.line)];
        EXPECT_EQ(TextLayout::value(line, TextLayout::kHeight), c.height);
        EXPECT_EQ(TextLayout::value(line, TextLayout::kAscent), c.ascent);
        EXPECT_EQ(TextLayout::value(line, TextLayout::kDescent), c.descent);
        for (int i = 0; i < b->charCount(); ++i)
            EXPECT_EQ(b->charAt(i)->workValues[TextLayout::kCharExternalLeading], c.externalLeading)
                << i;
    }
}

// A value of a font table as fonttools' ttx prints it: the attribute `field` of the first element
// of `table` whose text holds `match`. -1 when ttx gives nothing.
int ttxValue(const std::string& file, const char* table, const std::string& match,
             const char* field) {
    const std::string command =
        std::string("ttx -q -t ") + table + " -o - '" + file + "' 2>/dev/null";
    std::FILE* p = popen(command.c_str(), "r");
    if (p == nullptr) return -1;
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    pclose(p);
    const size_t at = out.find(match);
    if (at == std::string::npos) return -1;
    const std::string key = std::string(field) + "=\"";
    const size_t v = out.find(key, at);
    if (v == std::string::npos) return -1;
    return std::atoi(out.c_str() + v + key.size());
}

// Pixels of a font-unit value at 72 pixels per em, rounded as the screen fonts round.
int at72(int units, int unitsPerEm) {
    return static_cast<int>(std::lround(units * 72.0 / unitsPerEm));
}

// The wrap point, the blank dropped at the break, right alignment and the profile scale of DejaVu
// Sans at Size 72, with the font's own tables read by fonttools as the oracle.
TEST_F(TextLayoutTest, WrapAlignmentAndScaleAgreeWithTheFontTables) {
    const std::string file = std::string(text_fixture::kDejaVuDir) + "DejaVuSans.ttf";
    const int em = ttxValue(file, "head", "<unitsPerEm", "value");
    ASSERT_GT(em, 0) << "ttx gave nothing: tools/deps.sh installs the package fonttools";
    const int a = at72(ttxValue(file, "hmtx", "name=\"A\"", "width"), em);
    const int b = at72(ttxValue(file, "hmtx", "name=\"B\"", "width"), em);
    const int space = at72(ttxValue(file, "hmtx", "name=\"space\"", "width"), em);
    const int ascent = at72(ttxValue(file, "OS/2", "<usWinAscent", "value"), em);
    const int descent = at72(ttxValue(file, "OS/2", "<usWinDescent", "value"), em);
    ASSERT_GT(a, 0);
    const int w1 = 4 * a + space;
    const int w2 = 4 * b;

    TextBlock* one = make(u"AAAA BBBB", 2);
    const auto fits = lay(*one, w1 + w2 + 5);
    ASSERT_EQ(fits.size(), 1u);
    EXPECT_EQ(TextLayout::value(fits[0], TextLayout::kWidth), w1 + w2);
    EXPECT_EQ(TextLayout::value(fits[0], TextLayout::kAscent), ascent);
    EXPECT_EQ(TextLayout::value(fits[0], TextLayout::kHeight), ascent + descent);

    const int maxWidth = w1 + w2 + 4;
    TextBlock* two = make(u"AAAA BBBB", 2);
    const auto wrapped = lay(*two, maxWidth);
    ASSERT_EQ(wrapped.size(), 2u);
    EXPECT_EQ(TextLayout::value(wrapped[0], TextLayout::kWidth), 4 * a);  // the blank is dropped
    EXPECT_EQ(TextLayout::start(wrapped[1]), 5);
    EXPECT_FALSE(TextLayout::paragraphStart(wrapped[1]));
    for (int k = 0; k < 2; ++k) {
        const int width = TextLayout::value(wrapped[static_cast<size_t>(k)], TextLayout::kWidth);
        EXPECT_EQ(TextLayout::value(wrapped[static_cast<size_t>(k)], TextLayout::kOffset),
                  maxWidth - width - 5);
    }
    // Right-aligned: the left edge of each character is the advance plus the line's offset.
    const int offset1 = maxWidth - 4 * b - 5;
    for (int i = 5; i < 9; ++i)
        EXPECT_DOUBLE_EQ(two->charAt(i)->CharPosX, offset1 + (i - 5) * b + 2.5 - maxWidth * 0.5)
            << i;
    EXPECT_DOUBLE_EQ(two->charAt(0)->CharPosX, maxWidth - 4 * a - 5 + 2.5 - maxWidth * 0.5);
    // The second line sits one automatic leading (1.2 x Size, truncated) below the first.
    EXPECT_DOUBLE_EQ(two->charAt(5)->CharPosY - two->charAt(0)->CharPosY, 86.0);
    // A second layout of the same block gives the same lines and the same character fields.
    std::vector<double> fields;
    for (int i = 0; i < two->charCount(); ++i) {
        const TextChar* c = two->charAt(i);
        fields.insert(fields.end(), {c->CharWidth, c->CharPosX, c->CharPosY, c->CharBaseY,
                                     c->CharBaseShift, c->ProfileOffset.y});
    }
    const auto again = lay(*two, maxWidth);
    ASSERT_EQ(again.size(), wrapped.size());
    for (size_t k = 0; k < again.size(); ++k) {
        for (int v = 0; v < 5; ++v)
            EXPECT_EQ(again[k].layoutValues[v], wrapped[k].layoutValues[v]) << k << " " << v;
        EXPECT_EQ(again[k].LineCharStart, wrapped[k].LineCharStart);
        EXPECT_EQ(again[k].layoutDepth, wrapped[k].layoutDepth);
    }
    for (int i = 0; i < two->charCount(); ++i) {
        const TextChar* c = two->charAt(i);
        const double* f = &fields[static_cast<size_t>(i) * 6];
        EXPECT_EQ(c->CharWidth, f[0]);
        EXPECT_EQ(c->CharPosX, f[1]);
        EXPECT_EQ(c->CharPosY, f[2]);
        EXPECT_EQ(c->CharBaseY, f[3]);
        EXPECT_EQ(c->CharBaseShift, f[4]);
        EXPECT_EQ(c->ProfileOffset.y, f[5]);
    }

    TextBlock* scaled = new TextBlock(&scene_, "S");
    TextAttr attr;
    attr.Name = "DejaVu Sans";
    attr.WidthScale = 50;
    attr.HeightScale = 100;
    scaled->insertChar(0, 'A', attr, false);
    lay(*scaled, 400);
    const Vector3 scale = scaled->charAt(0)->ProfileScale;
    EXPECT_DOUBLE_EQ(scale.x, 36.0);
    EXPECT_DOUBLE_EQ(scale.y, 72.0);
    EXPECT_DOUBLE_EQ(scale.z, 1.0);
    EXPECT_EQ(scaled->charAt(0)->CharWidth, std::trunc(0.5 * a));
}

// A line feed or the placeholder code is a blank no pass takes as a space or a line break: it
// must take no room and never stop the measuring from moving on.
TEST_F(TextLayoutTest, LineFeedsAndPlaceholdersAreZeroWidthBlanks) {
    struct Case {
        std::u16string text;
        std::vector<int> starts;
    };
    const Case cases[] = {
        {u"a\nb", {0}}, {u"\n", {0}}, {u"a\x01", {0}}, {u"\x01\n \r\nb", {0, 4}}, {u"ab\n\n", {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.size());
        TextBlock* b = make(c.text);
        const auto lines = lay(*b, 10000);
        std::vector<int> starts;
        for (const TextLine& l : lines)
            starts.push_back(l.LineCharStart);
        EXPECT_EQ(starts, c.starts);
        for (int i = 0; i < b->charCount(); ++i) {
            const uint32_t code = b->charAt(i)->Char;
            if (code == 10 || code == 1) {
                EXPECT_EQ(b->charAt(i)->CharWidth, 0.0) << i;
            }
        }
    }
    // Around a line feed the letters keep their places, as if it were not there.
    TextBlock* with = make(u"a\nb");
    TextBlock* without = make(u"ab");
    lay(*with, 10000);
    lay(*without, 10000);
    EXPECT_EQ(with->charAt(2)->CharPosX, without->charAt(1)->CharPosX);
}

// The empty line between two line breaks takes its height and leading from its own break, the
// second one, not from the break that ended the line before.
TEST_F(TextLayoutTest, AnEmptyLineIsAsHighAsItsOwnLineBreak) {
    auto* b = new TextBlock(&scene_, "Two");
    TextAttr big;
    big.Name = "DejaVu Sans";
    TextAttr small = big;
    small.Size = 20;
    b->insertChar(0, 'a', big, false);
    b->insertChar(1, 13, big, false);
    b->insertChar(2, 13, small, true);
    b->insertChar(3, 'b', big, true);
    const auto lines = lay(*b, 10000);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(TextLayout::start(lines[1]), 2);
    // DejaVu Sans at 20: Windows extent 19 up and 5 down; automatic leading 1.2 x 20.
    EXPECT_EQ(TextLayout::value(lines[1], TextLayout::kHeight), 24);
    EXPECT_EQ(TextLayout::value(lines[1], TextLayout::kAscent), 19);
    EXPECT_DOUBLE_EQ(TextLayout::leading(lines[1]), 24.0);
    EXPECT_DOUBLE_EQ(TextLayout::leading(lines[2]), 86.0);  // "b" in 72, a word's truncated
    EXPECT_DOUBLE_EQ(b->charAt(3)->CharPosY - b->charAt(0)->CharPosY, 24 + 86);
}

TEST_F(TextLayoutTest, LayingOutTwiceGivesTheSameResult) {
    TextBlock* b = make(u"Hello big world\rsecond", 1);
    const auto first = lay(*b, 200);
    std::vector<double> x;
    for (int i = 0; i < b->charCount(); ++i)
        x.push_back(b->charAt(i)->CharPosX + 1000 * b->charAt(i)->CharPosY);
    const auto second = lay(*b, 200);
    ASSERT_EQ(first.size(), second.size());
    for (int i = 0; i < b->charCount(); ++i)
        EXPECT_EQ(b->charAt(i)->CharPosX + 1000 * b->charAt(i)->CharPosY,
                  x[static_cast<size_t>(i)]);
}

}  // namespace text_layout_test
