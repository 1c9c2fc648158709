#include "core/gathered_notices.h"

#include <gtest/gtest.h>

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

}  // namespace gathered_notices_test
