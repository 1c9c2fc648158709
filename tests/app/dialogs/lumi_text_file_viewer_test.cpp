/*
 * Checks two text conversions without opening a window: file content into the lines the viewer
 * lists, and typed text into numbers. Each test walks a table of cases and labels a failure with
 * the case's own text.
 */
#include "app/dialogs/lumi_text_file_viewer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/dialogs/lumi_prompts.h"

namespace lumi_text_file_viewer_test {

TEST(TextFileViewerLines, LongLinesBreakBeforeTheirLastSpaceWithinSeventyCharacters) {
    const std::string seventy(70, 'a');
    std::string withSpace(71, 'b');
    // The cut falls before the space, so the space leads the second piece: 40 letters, then the
    // space and 30 letters, 71 in all.
    withSpace[40] = ' ';
    const struct {
        const char* name;
        std::string file;
        std::vector<std::string> shown;
    } cases[] = {
        {"seventy stay whole", seventy, {seventy}},
        {"71 with a space at 40", withSpace, {std::string(40, 'b'), " " + std::string(30, 'b')}},
        {"an empty line shows a space", "one\n\nthree", {"one", " ", "three"}},
        {"CR, LF and CR LF each end one line", "a\rb\nc\r\nd", {"a", "b", "c", "d"}},
        {"no space: pieces of seventy",
         std::string(150, 'x'),
         {std::string(70, 'x'), std::string(70, 'x'), std::string(10, 'x')}},
        {"an empty file shows nothing", "", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(viewerLines(c.file), c.shown) << c.name;
    // The file's own lines are what Save writes back.
    EXPECT_EQ(fileLines("one\n\n" + withSpace), (std::vector<std::string>{"one", "", withSpace}));
}

// The longest leading number counts and the rest is ignored, so "1e3x" is 1 as an int and 1000 as
// a double. An int that is too large stops at 2147483647, and text without digits, even "inf",
// gives 0.
TEST(NumericPrompts, AnswersAreReadLeniently) {
    const struct {
        const char* text;
        int asInt;
        double asDouble;
    } cases[] = {
        {"12abc", 12, 12.0}, {"abc", 0, 0.0},     {"  -3.75", -3, -3.75},
        {"", 0, 0.0},        {"1e3x", 1, 1000.0}, {"99999999999", 2147483647, 99999999999.0},
        {"inf", 0, 0.0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(lenientInt(c.text), c.asInt) << c.text;
        EXPECT_DOUBLE_EQ(lenientDouble(c.text), c.asDouble) << c.text;
    }
}

}  // namespace lumi_text_file_viewer_test
