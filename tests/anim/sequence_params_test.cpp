/*
 * Checks how the animation sequence settings are written as text lines, read back and given a
 * launch seed. The block tests go through recordLines and readRecord and mostly compare whole
 * strings or a result of 0 or -1, so line order and number format count as much as the values. The
 * seed test installs a fixed tick source for its duration and removes it at the end.
 */
#include "anim/sequence_params.h"

#include <gtest/gtest.h>

#include <string>

#include "anim/pose_settings.h"
#include "tests/anim/pose_settings_text_io.h"

using anim_record_io::readRecord;
using anim_record_io::recordLines;

namespace {

const char kSequenceDefaults[] =
    "minimizeRotations 1\n"
    "blendingRange 0.25\n"
    "launchType \"Birth\"\n"
    "launchSeed 0\n"
    "overlap 0\n"
    "fragOverlapCheck 0\n"
    "fragOverlap 0\n"
    "startGaps 0\n"
    "endGaps 0\n"
    "clumps 0\n"
    "startEase 0\n"
    "endEase 0\n"
    "easeAmount 50\n";

class SequenceTicks : public AnimTickSource {
  public:
    int64_t tickMillis() const override {
        return 4294967295LL + 43;  // the 32-bit counter has wrapped: 42
    }
};

}  // namespace

TEST(AnimSequenceParamsBlock, WritesTheDefaultLines) {
    AnimSequenceParams p;
    EXPECT_EQ(recordLines(p), kSequenceDefaults);
}

TEST(AnimSequenceParamsBlock, RoundTripIsByteExact) {
    AnimSequenceParams p;
    p.minimizeRotations = false;
    p.blendingRange = 0.4;
    p.launchType = static_cast<int32_t>(LaunchType::OutIn);
    p.launchSeed = -1294967296;  // a tick seed above 2^31 in the 32-bit field
    p.overlap = 75.5;
    p.fragOverlapCheck = true;
    p.fragOverlap = 12;
    p.startGaps = 3;
    p.endGaps = 4;
    p.clumps = 2.5;
    p.startEase = 10;
    p.endEase = 20;
    p.easeAmount = 80;
    const std::string first = recordLines(p);
    EXPECT_NE(first.find("launchType \"OutIn\"\n"), std::string::npos);
    // The field is signed, so a seed of 3000000000 is held and written as 3000000000 - 4294967296
    // = -1294967296.
    EXPECT_NE(first.find("launchSeed -1294967296\n"), std::string::npos);
    AnimSequenceParams back;
    ASSERT_EQ(readRecord(back, first), 0);
    EXPECT_EQ(recordLines(back), first);

    // Assigning to an object that already exists runs the assignment operator, not the copy
    // constructor.
    AnimSequenceParams copy;
    copy = back;
    EXPECT_EQ(recordLines(copy), first);
}

TEST(AnimSequenceParamsBlock, LaunchTypeNames) {
    struct Case {
        const char* lines;
        int32_t type;
    };
    const Case cases[] = {
        {"launchType \"RevSelection\"\n", 10115},
        {"launchType TopBottom\n", 10116},
        {"launchType \"Sideways\"\n", 10111},
        {"launchType \"topbottom\"\n", 10111},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        AnimSequenceParams p;
        // Replaces the constructed value first, so that the 10111 for an unknown or wrongly cased
        // name comes from the read and is not a leftover default.
        p.launchType = static_cast<int32_t>(LaunchType::InOut);
        ASSERT_EQ(readRecord(p, c.lines), 0);
        EXPECT_EQ(p.launchType, c.type);
    }
    AnimSequenceParams unknown;
    unknown.launchType = 10124;
    EXPECT_NE(recordLines(unknown).find("launchType \"Birth\"\n"), std::string::npos);
}

TEST(AnimSequenceParamsBlock, DamagedAndTooNewBlocksFail) {
    struct Case {
        const char* what;
        const char* lines;
        int result;
    };
    // 4294967296 is 2^32, the first value that 32 bits cannot hold. The seed is expected to be 0
    // after both failed seed lines, so a failed read leaves the field alone.
    const Case cases[] = {
        {"version 5.5", "animVersion 5.5\noverlap 5\n", 0},
        {"version 4.2", "animVersion 4.2\noverlap 5\n", 0},
        {"version 5.7", "animVersion 5.7\n", -1},
        {"version 6.0", "animVersion 6.0\n", -1},
        {"seed not a number", "launchSeed seven\n", -1},
        {"seed beyond 32 bits", "launchSeed 4294967296\n", -1},
        {"overlap missing", "overlap\n", -1},
        {"wrong class at end", "end AnimPoseSettings\n", -1},
        {"flags as words", "minimizeRotations off\nfragOverlapCheck on\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AnimSequenceParams p;
        EXPECT_EQ(readRecord(p, c.lines), c.result);
        EXPECT_EQ(p.launchSeed, 0);
    }
}

TEST(AnimSequenceParamsSeed, FreshSeedComesFromTheTicks) {
    const SequenceTicks ticks;
    setAnimTickSource(&ticks);
    struct Case {
        int32_t stored, used;
    };
    // Stored seeds 0, 1 and -5 are replaced by the tick value 42, while 2 is the smallest one here
    // that is kept. The seed is returned and also stored in the field.
    const Case cases[] = {{0, 42}, {1, 42}, {-5, 42}, {2, 2}, {123456, 123456}};
    for (const Case& c : cases) {
        AnimSequenceParams p;
        p.launchSeed = c.stored;
        EXPECT_EQ(p.ensureLaunchSeed(), c.used);
        EXPECT_EQ(p.launchSeed, c.used);
    }
    // The source is a local object, so it has to be uninstalled before it goes out of scope. The
    // loop uses EXPECT, which does not return early, so this line is reached after a mismatch too.
    setAnimTickSource(nullptr);
}
