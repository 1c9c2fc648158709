#include "project/text_substitution.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

using Rows = std::vector<TextRow>;

std::string writeTemp(const std::string& text) {
    char name[] = "/tmp/ff_text_rows_XXXXXX";
    const int fd = mkstemp(name);
    EXPECT_GE(fd, 0);
    std::ofstream(name, std::ios::binary) << text;
    return name;
}

TEST(TextSubstitution, SplitsLinesIntoFields) {
    struct Case {
        const char* line;
        bool row;
        TextRow fields;
    } cases[] = {
        {"Alice\tParis", true, {"Alice", "Paris"}},
        {"Bob\t\tRome", true, {"Bob", "", "Rome"}},
        {"  # note", false, {}},
        {"x\t#y", true, {"x", "#y"}},
        {" a \t b", true, {"a ", "b"}},
        {"   ", true, {""}},
        {"end\t", true, {"end", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        TextRow fields;
        EXPECT_EQ(splitTabbedLine(c.line, fields), c.row);
        EXPECT_EQ(fields, c.fields);
    }
}

TEST(TextSubstitution, ReadsFilesWithAnyLineEndsAndWholeLongLines) {
    const std::string path =
        writeTemp("# names\r\nAlice\tParis\r\n\r\nBob\t\tRome\n" + std::string(1500, 'z') + "\n");
    const Rows rows = readTextSubstitutionFile(path);
    std::remove(path.c_str());
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (TextRow{"Alice", "Paris"}));
    EXPECT_EQ(rows[1], (TextRow{"Bob", "", "Rome"}));
    // A long line stays one row rather than splitting at 1023 characters.
    EXPECT_EQ(rows[2], (TextRow{std::string(1500, 'z')}));
    EXPECT_TRUE(readTextSubstitutionFile("/nonexistent/rows.txt").empty());
}

TEST(TextSubstitution, ChoosesTheRowOfTheBatch) {
    const Rows rows = {{"a"}, {"b"}, {"c"}};
    EXPECT_EQ(textRow(rows, -1, 5)[0], "c");
    EXPECT_EQ(textRow(rows, -1, 0)[0], "a");
    EXPECT_EQ(textRow(rows, -1, 2)[0], "b");
    EXPECT_EQ(textRow(rows, 7, 1)[0], "c");
    EXPECT_EQ(textRow(rows, 1, 1)[0], "b");
    EXPECT_TRUE(textRow({}, -1, 1).empty());
    EXPECT_EQ(joinTabbedRow({"Bob", "", "Rome"}), "Bob\t\tRome");
}

}  // namespace
