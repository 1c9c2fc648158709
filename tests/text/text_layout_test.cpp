// The text block layout measured with DejaVu Sans: wrapping, trailing blanks, line breaks,
// base shift, justification and repeatability.

#include "text/text_layout.h"

#include <gtest/gtest.h>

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
    };
    // Size 40 at 1000 units per em: ascent 32, descent 8, external leading 6 or 0.
    const Case cases[] = {
        {"Gap Wide", u"MM", 0, 46, 32, 14},   {"Gap Eaten", u"MM", 0, 40, 32, 8},
        {"Gap Wide", u"M M", 0, 46, 32, 14},   // spaces measure the same way
        {"Gap Wide", u"M\rM", 1, 46, 32, 14},  // so does the line break that opens a line
        {"Gap Wide", u"", 0, 46, 32, 14},      // an empty block: a space in the attribute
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
            EXPECT_EQ(b->charAt(i)->workValues[TextLayout::kCharExternalLeading], c.height - 40)
                << i;
    }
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
