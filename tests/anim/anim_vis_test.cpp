/*
 * Checks the visibility settings of an animation: the opacity they give over a time window, their
 * text form, and how version lines and damaged lines are handled. Loads go through in-memory text,
 * and refusals are counted through a global alert handler that AlertCapture installs and removes.
 * The last test covers two small helpers, one widening an interval and one copying the load error
 * text.
 */
#include "anim/anim_vis.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/alert_message.h"
#include "core/command_io.h"
#include "tests/anim/anim_globals_test_support.h"
#include "tests/support/text_command_stream.h"

namespace anim_vis_test {

using anim_test_io::blockBody;
using anim_test_io::linesOf;
using anim_test_io::loadLines;

// The handler lambda captures nothing, so it needs a list it can reach without an object. The list
// outlives each capture and is emptied when the next one starts.
std::vector<std::string>& alerts() {
    static std::vector<std::string> texts;
    return texts;
}

// Collects the alerts shown while it lives.
class AlertCapture {
  public:
    AlertCapture() {
        alerts().clear();
        setAlertMessageHandler([](const char* text, vlWindow*) { alerts().push_back(text); });
    }
    // Sets the handler to null, not to the one before, so captures cannot be nested.
    ~AlertCapture() { setAlertMessageHandler(nullptr); }
};

TEST(AnimVisTest, OpacityOverTheWindowFollowsTheType) {
    // The window's start and end are percentages, while progress is a fraction from 0 to 1.
    struct Case {
        int32_t type;
        double start, end;
        double progress;
        double opacity;
    };
    const Case cases[] = {
        {AnimVis::kFadeOn, 20, 40, 0.0, 0.0},
        {AnimVis::kFadeOn, 20, 40, 0.2, 0.0},
        {AnimVis::kFadeOn, 20, 40, 0.3, 0.5},
        {AnimVis::kFadeOn, 20, 40, 0.4, 1.0},
        {AnimVis::kFadeOn, 20, 40, 0.9, 1.0},
        {AnimVis::kFadeOff, 20, 40, 0.1, 1.0},
        {AnimVis::kFadeOff, 20, 40, 0.35, 0.25},
        {AnimVis::kFadeOff, 20, 40, 0.5, 0.0},
        {AnimVis::kOff, 20, 40, 0.1, 0.0},
        {AnimVis::kOff, 0, 100, 0.7, 0.0},
        {AnimVis::kOn, 20, 40, 0.3, 1.0},
        {AnimVis::kOn, 0, 100, 0.0, 1.0},
        {7, 0, 100, 0.5, 1.0},  // unknown types show the element
    };
    for (const Case& c : cases) {
        AnimVis vis;
        vis.visType = c.type;
        vis.startTime = c.start;
        vis.endTime = c.end;
        // windowTime turns overall progress into a position in the window, and opacityAt applies
        // the type to it. For FadeOn from 20 to 40 at 0.3 that is (30 - 20) / 20 = 0.5; for
        // FadeOff at 0.35 it is 1 - 15 / 20 = 0.25. Outside the window the fades hold their end
        // values.
        EXPECT_DOUBLE_EQ(vis.opacityAt(vis.windowTime(c.progress)), c.opacity)
            << c.type << " " << c.progress;
    }
}

TEST(AnimVisTest, BlockRoundTripsByteForByte) {
    AnimVis vis;
    EXPECT_EQ(linesOf(vis), "visType On\nstartTime 0.000000\nendTime 100.000000\n");
    vis.visType = AnimVis::kFadeOff;
    // Both times are exact in binary even at single precision, so reading them back loses nothing.
    vis.startTime = 12.5;
    vis.endTime = 87.25;
    const std::string body = blockBody(vis);
    EXPECT_EQ(body, "visType FadeOff\nstartTime 12.500000\nendTime 87.250000\nend AnimVis\n");
    AnimVis read;
    // The written body holds no version line, so one is put in front for the load.
    ASSERT_EQ(loadLines(read, "animVersion 5.5\n" + body), 0) << commandErrorText;
    EXPECT_EQ(blockBody(read), body);

    vis.visType = 9;  // out of range writes as On
    // Eleven characters cover the first line with its newline.
    EXPECT_EQ(linesOf(vis).substr(0, 11), "visType On\n");
    AnimVis copy(vis);
    EXPECT_EQ(copy.startTime, 12.5);
    copy.reset();
    EXPECT_EQ(linesOf(copy), "visType On\nstartTime 0.000000\nendTime 100.000000\n");
}

TEST(AnimVisTest, ReadsNamesAndSinglePrecisionTimes) {
    struct Case {
        const char* lines;
        int32_t type;
        double start;
    };
    // The last row expects 0.1 rounded to single precision and then widened, which is not equal to
    // the double 0.1.
    const Case cases[] = {
        {"visType FadeOn\n", AnimVis::kFadeOn, 0.0},
        {"visType Off\n", AnimVis::kOff, 0.0},
        {"visType fadeon\n", AnimVis::kOn, 0.0},  // names compare exactly
        {"visType Sideways\n", AnimVis::kOn, 0.0},
        {"startTime 0.1\n", AnimVis::kOn, static_cast<double>(0.1f)},
    };
    for (const Case& c : cases) {
        AnimVis vis;
        // Starting from FadeOff shows that an unknown name sets the type to On instead of leaving
        // the field alone.
        vis.visType = AnimVis::kFadeOff;
        text_command_stream::TextIO io(std::string(c.lines) + "end AnimVis\n");
        ASSERT_EQ(io.loadObject(&vis), 0) << c.lines;
        // A search from position 0 only is a prefix test. The startTime row has no type line, so
        // its type stays FadeOff and is not compared.
        if (std::string(c.lines).rfind("visType", 0) == 0) {
            EXPECT_EQ(vis.visType, c.type) << c.lines;
            // A name that is none of the types is named in a warning.
            const bool unknown = c.type == AnimVis::kOn;
            EXPECT_EQ(io.firstWarning().find("Warning") != std::string::npos, unknown)
                << c.lines << io.firstWarning();
        }
        EXPECT_EQ(vis.startTime, c.start) << c.lines;
    }
}

TEST(AnimVisTest, TooNewVersionsAreRefusedWithTheMessage) {
    struct Case {
        const char* version;
        bool refused;
    };
    const Case cases[] = {{"5.5", false},    {"5.6", false}, {"4.2", false}, {"3", false},
                          {"-1e300", false}, {"5.7", true},  {"6.0", true},  {"1e300", true}};
    for (const Case& c : cases) {
        // Created inside the loop, so each version starts with an empty alert list.
        AlertCapture capture;
        AnimVis vis;
        const int r = loadLines(vis, std::string("animVersion ") + c.version + "\nend AnimVis\n");
        EXPECT_EQ(r != 0, c.refused) << c.version;
        // Stops the test on a wrong count, because the text check below indexes the first alert.
        ASSERT_EQ(alerts().size(), c.refused ? 1u : 0u) << c.version;
        if (c.refused) {
            EXPECT_EQ(alerts()[0],
                      "The animation information in this file is incompatible with this version "
                      "of the software.");
        }
    }
}

TEST(AnimVisTest, DamagedLinesFailAndKeepTheField) {
    // Covers a word and a NaN in place of a time, an end line that names another block, and a
    // version that is no number.
    for (const char* lines :
         {"startTime soon\n", "endTime nan\n", "end AnimPathAction\n", "animVersion x\n"}) {
        AnimVis vis;
        // Neither value is the default of 0 or 100, so a reset would show as well as an overwrite.
        vis.startTime = 5.0;
        vis.endTime = 50.0;
        EXPECT_NE(loadLines(vis, std::string(lines) + "end AnimVis\n"), 0) << lines;
        EXPECT_EQ(vis.startTime, 5.0);
        EXPECT_EQ(vis.endTime, 50.0);
    }
}

TEST(AnimVisTest, IntervalAndErrorTextUtilities) {
    double lo = 2.0, hi = 3.0;
    // 1.0 lowers the low end, 2.5 lies inside and changes nothing, and 7.0 raises the high end.
    includeInInterval(lo, hi, 1.0);
    includeInInterval(lo, hi, 2.5);
    includeInInterval(lo, hi, 7.0);
    EXPECT_EQ(lo, 1.0);
    EXPECT_EQ(hi, 7.0);
    std::snprintf(commandErrorText, sizeof commandErrorText, "%s", "load failed here");
    // Room for four characters and the terminating null, so the longer message must be cut to
    // "load".
    char small[5];
    copyLoadErrorText(small, sizeof small);
    EXPECT_STREQ(small, "load");
}

}  // namespace anim_vis_test
