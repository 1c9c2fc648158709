#include "core/gathered_notices.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/alert_message.h"

namespace gathered_notices_test {

std::vector<std::string> shown;

void keep(const char* text, vlWindow* /*owner*/) {
    shown.emplace_back(text);
}

class GatheredNoticesTest : public testing::Test {
  protected:
    void SetUp() override {
        shown.clear();
        setAlertMessageHandler(&keep);
    }
    void TearDown() override { setAlertMessageHandler(nullptr); }
};

// Notices met while a file is read make one notice at its end: the file, how many, the first
// five; a repeat counts once; none, nothing.
TEST_F(GatheredNoticesTest, ANoticePerFileWithTheFirstLinesAndTheCount) {
    struct Case {
        const char* what;
        std::vector<std::string> notices;
        std::string told;  // empty: nothing shown
    };
    const Case cases[] = {
        {"none", {}, ""},
        {"one, its breaks made blanks",
         {"\rLine one\rcontinued\r"},
         "\rWhile reading f:\r\rLine one continued"},
        {"a repeat counts once", {"a", "b", "a"}, "\r2 problems while reading f:\r\ra\rb"},
        {"seven",
         {"1", "2", "3", "4", "5", "6", "7"},
         "\r7 problems while reading f; the first 5:\r\r1\r2\r3\r4\r5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shown.clear();
        {
            GatheredNotices notices("f");
            for (const std::string& text : c.notices)
                alertMessage(text.c_str());
            EXPECT_TRUE(shown.empty());
        }
        if (c.told.empty()) {
            EXPECT_TRUE(shown.empty());
        } else {
            EXPECT_EQ(shown, std::vector<std::string>{c.told});
        }
    }
}

// An inner file's notice goes to the reading around it; a discarded gathering tells nothing, and
// notices after a gathering ended are shown again.
TEST_F(GatheredNoticesTest, NestedDiscardedAndEnded) {
    {
        GatheredNotices outer("outer");
        {
            GatheredNotices inner("inner");
            alertMessage("deep");
        }
        alertMessage("shallow");
        outer.tell("The end.");
    }
    alertMessage("after");
    {
        GatheredNotices dropped("x");
        alertMessage("lost");
        dropped.discard();
    }
    EXPECT_EQ(shown, (std::vector<std::string>{
                         "\r2 problems while reading outer:\r\rWhile reading inner: deep\r"
                         "shallow\r\rThe end.",
                         "after"}));
}

// With lines told, a notice of the keyword reader (ending with its byte) begins with the line of
// the file that holds the byte; other notices, and an inner file's notice, stay as they are.
TEST_F(GatheredNoticesTest, AReadersNoticeNamesTheLineOfItsByte) {
    const std::string file = testing::TempDir() + "gathered_lines.txt";
    std::ofstream(file, std::ios::binary) << "one\ntwo\n\nfour";
    {
        GatheredNotices notices(file);
        notices.tellLines();
        alertMessage("Error at byte 0.");
        alertMessage("Error at byte 3.");  // the line feed ends the first line
        alertMessage("Error at byte 4.");
        alertMessage("Warning at byte 9; the link is dropped.");
        alertMessage("No byte here.");
        {
            GatheredNotices inner("inner");
            alertMessage("Inner at byte 9.");
        }
    }
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "\r6 problems while reading " + file +
                            "; the first 5:\r\rLine 1: Error at byte 0.\rLine 1: Error at byte 3."
                            "\rLine 2: Error at byte 4.\rLine 4: Warning at byte 9; the link is "
                            "dropped.\rNo byte here.");
    shown.clear();
    {
        GatheredNotices notices(file);
        notices.tellLines();
        {
            GatheredNotices inner("inner");
            alertMessage("Inner at byte 9.");
        }
    }
    EXPECT_EQ(shown, std::vector<std::string>{"\rWhile reading " + file +
                                              ":\r\rWhile reading inner: Inner at byte 9."});
}

}  // namespace gathered_notices_test
