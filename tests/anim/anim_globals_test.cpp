/*
 * Checks the animation globals a scene holds: their defaults, setters, timecode conversion, saved
 * text and copying. A shared fixture gives each test a fresh scene, and tests that read text into
 * globals or copy them usually add a second scene as the target. Saved text is compared exactly,
 * so a change to field order or number format shows up here. The changed flag links many of the
 * tests, since it decides whether the scene writes the block and whether a copy is accepted.
 * Timecode expectations depend on the frame rate set at that moment, 30 unless a test sets
 * another.
 */
#include "anim/anim_globals.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "scene/member_class_registry.h"
#include "scene/scene_x.h"
#include "tests/anim/anim_globals_test_support.h"
#include "tests/scene/scene_test_members.h"

namespace anim_globals_test {

using anim_test_io::blockBody;
using anim_test_io::linesOf;
using anim_test_io::loadLines;
using scene_test_members::ScopedClass;

// Members are constructed in declaration order and destroyed in reverse, so class_ must stay above
// scene_ for the scene to live wholly within the class registration.
class AnimGlobalsTest : public ::testing::Test {
  protected:
    ScopedClass class_{"AnimGlobals", registerAnimGlobalsClass};
    SceneX scene_;
    // Dereferences the cast unchecked, so it relies on the scene holding a real AnimGlobals, which
    // the first test asserts before calling it.
    AnimGlobals& globals() { return *dynamic_cast<AnimGlobals*>(scene_.animGlobals()); }
};

std::string timecode(const AnimGlobals& g, int frame, bool full) {
    char out[64];
    g.formatTimecode(frame, out, sizeof out, full);
    return out;
}

TEST_F(AnimGlobalsTest, EverySceneHoldsRealGlobalsWithTheirDefaults) {
    ASSERT_NE(dynamic_cast<AnimGlobals*>(scene_.animGlobals()), nullptr);
    AnimGlobals& g = globals();
    EXPECT_STREQ(g.name(), "Animation Globals");
    EXPECT_EQ(g.typeId(), kMemberAnimGlobals);
    EXPECT_FALSE(g.isChanged());
    // The work end starts at 0, not at the frame end of 300. The motion blur values have defaults
    // too but do not appear in this text.
    EXPECT_EQ(linesOf(g),
              "frameStart 0.000000\nframeEnd 300.000000\ncurrFrame 0.000000\n"
              "workFrameStart 0.000000\nworkFrameEnd 0.000000\nvisibleFrameStart 0.000000\n"
              "visibleFrameEnd 300.000000\nframesPerSecond 30.000000\ndisplayAsFrames 0\n");
    EXPECT_EQ(g.motionBlurPasses(), 1);
    EXPECT_EQ(g.motionBlurShutter(), 180.0);
}

TEST_F(AnimGlobalsTest, BlockRoundTripsByteForByteWithEveryFieldChanged) {
    AnimGlobals& g = globals();
    // Both starts are 0 here, so this also moves the work start to -12 until it is set to 3 below.
    g.setFrameStart(-12);
    g.setFrameEnd(450);
    g.setCurrFrame(17.25);
    g.setWorkFrameStart(3);
    // Set after the work start because the setter compares the two: 200 is above 3, so it is kept.
    g.setWorkFrameEnd(200);
    g.setVisibleFrameStart(-40);
    g.setVisibleFrameEnd(600);
    g.setFramesPerSecond(29.97f);
    g.setDisplayAsFrames(true);
    const std::string body = blockBody(g);
    EXPECT_EQ(linesOf(g),
              "frameStart -12.000000\nframeEnd 450.000000\ncurrFrame 17.250000\n"
              "workFrameStart 3.000000\nworkFrameEnd 200.000000\nvisibleFrameStart -40.000000\n"
              "visibleFrameEnd 600.000000\nframesPerSecond 29.969999\ndisplayAsFrames 1\n");

    SceneX other;
    AnimGlobals& read = *dynamic_cast<AnimGlobals*>(other.animGlobals());
    ASSERT_EQ(loadLines(read, body), 0) << commandErrorText;
    EXPECT_TRUE(read.isChanged());
    EXPECT_EQ(blockBody(read), body);
    // The text shows 29.969999 because the nearest float to 29.97 lies slightly below it. Six
    // decimals are still enough to read back the identical float.
    EXPECT_EQ(read.framesPerSecond(), 29.97f);
}

TEST_F(AnimGlobalsTest, SceneWritesTheBlockOnlyOnceChangedAndReadsItBack) {
    using scene_test_members::readSceneFromMemory;
    using scene_test_members::writeSceneToMemory;
    // Globals that nobody has changed leave no trace in the scene text.
    EXPECT_EQ(writeSceneToMemory(scene_).find("AnimGlobals"), std::string::npos);
    globals().setFrameEnd(90);
    const std::string text = writeSceneToMemory(scene_);
    // The scene's first block, holding the written lines.
    const size_t scene = text.find("begin SceneX");
    ASSERT_NE(scene, std::string::npos) << text;
    // Two failed searches would also compare equal, at npos; the frameEnd check below rules that
    // out.
    EXPECT_EQ(text.find("begin ", scene + 1), text.find("begin AnimGlobals")) << text;
    EXPECT_NE(text.find("frameEnd 90.000000"), std::string::npos) << text;

    SceneX copy;
    ASSERT_EQ(readSceneFromMemory(copy, text), 0) << commandErrorText;
    auto* read = dynamic_cast<AnimGlobals*>(copy.animGlobals());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->frameEnd(), 90);
    // Equal text also shows that reading left the copy marked as changed, since unchanged globals
    // would write no block.
    EXPECT_EQ(writeSceneToMemory(copy), text);
}

TEST_F(AnimGlobalsTest, CopyingIntoExistingGlobalsNeedsAChangedSource) {
    SceneX other;
    auto* target = dynamic_cast<AnimGlobals*>(other.animGlobals());
    ASSERT_NE(target, nullptr);
    MemberClassRegistry& registry = MemberClassRegistry::instance();
    // An unchanged source is refused with -1; the setters below mark it changed, and the same call
    // then returns 0.
    globals().setChanged(false);
    EXPECT_EQ(registry.assign("AnimGlobals", target, &globals(), 0), -1);
    globals().setFrameEnd(77);
    globals().setMotionBlurShutter(90.0);
    EXPECT_EQ(registry.assign("AnimGlobals", target, &globals(), 0), 0);
    EXPECT_EQ(target->frameEnd(), 77);
    // The registry copy carries motion blur, although the saved block leaves it out.
    EXPECT_EQ(target->motionBlurShutter(), 90.0);
    EXPECT_TRUE(target->isChanged());
    // The scene sees the change through its interface.
    const AnimGlobalsInterface* asked = target;
    EXPECT_TRUE(asked->isChanged());
}

TEST_F(AnimGlobalsTest, FrameStartCarriesTheWorkStartOnlyWhileTheyAgree) {
    AnimGlobals& g = globals();
    g.setFrameStart(10);
    EXPECT_EQ(g.frameStart(), 10);
    EXPECT_EQ(g.workFrameStart(), 10);
    g.setWorkFrameStart(15);
    // The frame start is 10 and the work start 15, so they no longer agree and only the frame
    // start moves.
    g.setFrameStart(20);
    EXPECT_EQ(g.workFrameStart(), 15);
    // The keyword behaves as the setter.
    ASSERT_EQ(loadLines(g, "workFrameStart 20\nframeStart 5.9\nend AnimGlobals\n"), 0);
    // The first line brings the work start to 20, equal to the frame start, so the second moves
    // both. The fraction is dropped: 5.9 becomes 5.
    EXPECT_EQ(g.frameStart(), 5);
    EXPECT_EQ(g.workFrameStart(), 5);
}

TEST_F(AnimGlobalsTest, WorkEndNotAboveTheWorkStartTakesTheFrameEnd) {
    AnimGlobals& g = globals();
    g.setWorkFrameStart(50);
    // Equal counts as not above: 50 against a start of 50 gives the frame end, 300, while 51 is
    // kept.
    g.setWorkFrameEnd(50);
    EXPECT_EQ(g.workFrameEnd(), 300);
    g.setWorkFrameEnd(51);
    EXPECT_EQ(g.workFrameEnd(), 51);
    g.setWorkFrameEnd(-3);
    EXPECT_EQ(g.workFrameEnd(), 300);
    // A saved block restores the work end as written, so that a reload gives the same block.
    ASSERT_EQ(loadLines(g, "workFrameEnd 0\nend AnimGlobals\n"), 0);
    EXPECT_EQ(g.workFrameEnd(), 0);
}

TEST_F(AnimGlobalsTest, FormatsFramesAsTimecode) {
    struct Case {
        float fps;
        int frame;
        bool full;
        const char* text;
    };
    // The short form drops leading zero hours but always keeps seconds and frames; the full form
    // shows all four fields. At 30 frames per second, 1830 frames are 61 seconds, hence 01:01:00,
    // and 45 frames are one second and 15 frames.
    const Case cases[] = {
        {30.0f, 108000, false, "1:00:00:00"}, {30.0f, 1830, false, "01:01:00"},
        {30.0f, 45, false, "01:15"},          {30.0f, 45, true, "0:00:01:15"},
        {30.0f, 0, false, "00:00"},           {25.0f, 90000 + 1500 + 26, false, "1:01:01:01"},
        {24.0f, 23, false, "00:23"},          {30.0f, 1799, false, "59:29"},
    };
    AnimGlobals& g = globals();
    for (const Case& c : cases) {
        g.setFramesPerSecond(c.fps);
        EXPECT_EQ(timecode(g, c.frame, c.full), c.text) << c.fps << " " << c.frame;
    }
    g.setFramesPerSecond(30.0f);
    char out[64];
    g.formatSeconds(1.5, out, sizeof out, false);
    EXPECT_STREQ(out, "01:15");
    // A short buffer gets a cut, terminated text.
    char small[4];
    // Four bytes hold three characters and the terminator, so 1:00:00:00 is cut to 1:0.
    g.formatTimecode(108000, small, sizeof small, false);
    EXPECT_STREQ(small, "1:0");
}

TEST_F(AnimGlobalsTest, ParsesTypedTimes) {
    struct Case {
        const char* text;
        int frame;
    };
    // Fields count from the right: frames, seconds, minutes, hours. Digits without colons split
    // into pairs from the right, so 123 is one second and 23 frames, 30 + 23 = 53. A frame field
    // may exceed the rate: 1234 gives 12 * 30 + 34 = 394. Empty fields count as zero.
    const Case cases[] = {
        {"1:00", 30},
        {"100", 30},    // read as 1:00
        {"1.5", 1805},  // read as 1:.5 — one minute, no seconds, five frames
        {"", 0},
        {"12", 12},
        {"123", 53},  // 1:23
        {"1234", 12 * 30 + 34},
        {"123456", 12 * 1800 + 34 * 30 + 56},
        {"1:2:3:4", 108000 + 3600 + 90 + 4},
        {"9:1:2:3:4", 108000 + 3600 + 90 + 4},  // fields past the hours are ignored
        {"::5", 5},
        {"abc", 0},
        {"99999999999999999999999999", INT_MAX},  // clamped, not overflowed
        {"1:99999999999999999999999999", INT_MAX},
    };
    AnimGlobals& g = globals();
    for (const Case& c : cases)
        EXPECT_EQ(g.parseTimecode(c.text), c.frame) << c.text;
    EXPECT_EQ(g.parseTimecode(nullptr), 0);
    // One second and 15 frames make 45 frames, which at 30 per second is 1.5 seconds.
    EXPECT_DOUBLE_EQ(g.parseTimecodeSeconds("1:15"), 1.5);
    // Texts far beyond any fixed buffer are read without harm.
    EXPECT_EQ(g.parseTimecode((std::string(5000, 'x') + "2:00").c_str()), 60);
    EXPECT_EQ(g.parseTimecode(std::string(5000, '7').c_str()), INT_MAX);
}

TEST_F(AnimGlobalsTest, DamagedKeywordsFailAndKeepTheField) {
    struct Case {
        const char* lines;
    };
    // Covers values out of range for their field, words where numbers belong, and an end line
    // naming another class.
    const Case cases[] = {
        {"framesPerSecond 0\n"},   {"framesPerSecond -25\n"},   {"framesPerSecond 1e300\n"},
        {"framesPerSecond nan\n"}, {"framesPerSecond fast\n"},  {"frameStart 1e12\n"},
        {"frameEnd x\n"},          {"displayAsFrames maybe\n"}, {"end AnimTrack\n"},
    };
    for (const Case& c : cases) {
        // A fresh scene for each case keeps one damaged line from affecting the next.
        SceneX scene;
        AnimGlobals& g = *dynamic_cast<AnimGlobals*>(scene.animGlobals());
        const std::string before = linesOf(g);
        EXPECT_NE(loadLines(g, std::string(c.lines) + "end AnimGlobals\n"), 0) << c.lines;
        EXPECT_EQ(linesOf(g), before) << c.lines;
        EXPECT_EQ(g.framesPerSecond(), 30.0f);
    }
    EXPECT_EQ(globals().setFramesPerSecond(0.0f), -1);
    EXPECT_EQ(globals().framesPerSecond(), 30.0f);
    // A refused rate must not mark the globals changed, or the scene would start writing a block.
    // The loop above used its own scenes, so this flag reflects only the setter call.
    EXPECT_FALSE(globals().isChanged());
}

TEST_F(AnimGlobalsTest, ReadsFlagsAndMotionBlurWithoutWritingMotionBlur) {
    struct Case {
        const char* lines;
        bool displayAsFrames;
        int passes;
        double shutter;
    };
    // A flag accepts on, off or a number, and 7 reads as true. The word on is also accepted for
    // the pass count and gives 1.
    const Case cases[] = {
        {"displayAsFrames on\n", true, 1, 180.0},
        {"displayAsFrames 1\n", true, 1, 180.0},
        {"displayAsFrames 7\n", true, 1, 180.0},
        {"displayAsFrames off\n", false, 1, 180.0},
        {"motionBlurShutter 90\nmotionBlurPasses 8\n", false, 8, 90.0},
        {"motionBlurPasses on\n", false, 1, 180.0},
    };
    for (const Case& c : cases) {
        SceneX scene;
        AnimGlobals& g = *dynamic_cast<AnimGlobals*>(scene.animGlobals());
        ASSERT_EQ(loadLines(g, std::string(c.lines) + "end AnimGlobals\n"), 0) << c.lines;
        EXPECT_EQ(g.displayAsFrames(), c.displayAsFrames) << c.lines;
        EXPECT_EQ(g.motionBlurPasses(), c.passes) << c.lines;
        EXPECT_EQ(g.motionBlurShutter(), c.shutter) << c.lines;
        // Reading marks the globals changed even when the value equals the default, as with
        // displayAsFrames off.
        EXPECT_TRUE(g.isChanged());
        EXPECT_EQ(linesOf(g).find("motionBlur"), std::string::npos);
    }
}

}  // namespace anim_globals_test
