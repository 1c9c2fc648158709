/*
 * Checks how tab-separated text becomes rows of fields and how one row is chosen from them. Single
 * lines go straight through splitTabbedLine; whole files are first written by writeTemp, then read
 * by readTextSubstitutionFile, and the rows are compared in file order. The tests share no state,
 * and those that make files remove them before they end.
 */
#include "project/text_substitution.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

namespace {

using Rows = std::vector<TextRow>;
using namespace std::string_literals;
using namespace std::string_view_literals;

// mkstemp creates the file and writes its final name into the array, so the array must be writable
// and the returned copy names a real file. The caller removes it.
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
        {"Привет\t日本語", true, {"Привет", "日本語"}},
    };
    // A # makes a comment only as the first character after the line's leading blanks. Blanks
    // before a field are dropped and those behind it stay, so " a \t b" gives "a " and "b".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        TextRow fields;
        EXPECT_EQ(splitTabbedLine(c.line, fields), c.row);
        EXPECT_EQ(fields, c.fields);
    }
    // A damaged line's NUL bytes go, the rest of the line stays.
    struct Damaged {
        std::string_view line;
        bool row;
        TextRow fields;
    } damaged[] = {
        {"\377\376\0bad\tx"sv, true, {"\377\376bad", "x"}},
        {"\0\0# note"sv, false, {}},
        {"a\0\t\0 b\0"sv, true, {"a", "b"}},
    };
    // The string_view literals carry their length, where a const char* would end at the first NUL.
    // The NULs go before the line is judged, so "\0\0# note" is still a comment.
    for (const Damaged& c : damaged) {
        SCOPED_TRACE(c.fields.empty() ? "" : c.fields[0]);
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
    // Five lines give three rows: the comment and the empty line add none. ASSERT stops here on a
    // wrong count because the checks below index the rows.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (TextRow{"Alice", "Paris"}));
    EXPECT_EQ(rows[1], (TextRow{"Bob", "", "Rome"}));
    // A long line stays one row rather than splitting at 1023 characters.
    EXPECT_EQ(rows[2], (TextRow{std::string(1500, 'z')}));
    EXPECT_TRUE(readTextSubstitutionFile("/nonexistent/rows.txt").empty());

    // A damaged row keeps its place and the rows after it stay.
    const std::string damaged = writeTemp("Привет\n\377\0bad\tx\nAlpha\n"s);
    const Rows kept = readTextSubstitutionFile(damaged);
    std::remove(damaged.c_str());
    EXPECT_EQ(kept, (Rows{{"Привет"}, {"\377bad", "x"}, {"Alpha"}}));
}

// What cannot be read as a file gives no rows and says why; a file read whole says nothing.
TEST(TextSubstitution, UnreadablePathsSayWhy) {
    char folder[] = "/tmp/ff_text_rows_dir_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string rows = writeTemp("Alice\tParis\n");
    const struct {
        std::string path;
        size_t rows;
        const char* reason;  // in the failure, or nullptr for none
    } cases[] = {
        {folder, 0, "is a folder"},
        {std::string(folder) + "/none.txt", 0, "no such file"},
        {"/dev/null", 0, "cannot be read"},
        {rows, 1, nullptr},
        {"", 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // The old text must be gone after a call that reports nothing, both for the good file and
        // for the empty path.
        std::string failure = "stale";
        EXPECT_EQ(readTextSubstitutionFile(c.path, &failure).size(), c.rows);
        if (c.reason == nullptr) {
            EXPECT_EQ(failure, "");
        } else {
            EXPECT_NE(failure.find("\"" + c.path + "\" cannot be read: "), std::string::npos)
                << failure;
            EXPECT_NE(failure.find(c.reason), std::string::npos) << failure;
        }
        // Callers that ask no reason get the same rows.
        EXPECT_EQ(readTextSubstitutionFile(c.path).size(), c.rows);
    }
    std::remove(rows.c_str());
    rmdir(folder);
}

TEST(TextSubstitution, ChoosesTheRowOfTheBatch) {
    const Rows rows = {{"a"}, {"b"}, {"c"}};
    EXPECT_EQ(textRow(rows, -1, 5)[0], "c");
    EXPECT_EQ(textRow(rows, -1, 0)[0], "a");
    EXPECT_EQ(textRow(rows, -1, 2)[0], "b");
    // A second argument that is not negative wins over the third and stops at the last row: 7 of
    // three rows gives "c", though the third alone would give "b".
    EXPECT_EQ(textRow(rows, 7, 1)[0], "c");
    EXPECT_EQ(textRow(rows, 1, 1)[0], "b");
    EXPECT_TRUE(textRow({}, -1, 1).empty());
    EXPECT_EQ(joinTabbedRow({"Bob", "", "Rome"}), "Bob\t\tRome");
}

}  // namespace
