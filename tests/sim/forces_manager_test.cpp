/*
 * Checks how the wind and gravity settings turn into a speed for a given frame. With no curve the
 * speed is the WindSpeed setting; a preset builds keys from the seed, the scene length and the
 * frame rate, and windSpeedAt then reads between those keys. The keys are not among the saved
 * lines, so loading has to build them again from the saved preset and seed. Other tests fill the
 * two key lists by hand, which must stay equally long and in frame order.
 */
#include "sim/forces_manager.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/anim/track_segment_test_io.h"

namespace forces_manager_test {

using anim_record_test::savedRecordLines;
using anim_record_test::StringIO;

TEST(LumiForcesManager, DefaultBlockAndConstantWind) {
    LumiForcesManager forces;
    EXPECT_EQ(savedRecordLines(forces),
              "WindSpeed 11\n"
              "WindDirAngle -85\n"
              "WindDirElevation 5\n"
              "Gravity 9.8\n"
              "WindGeneratorSeed 0\n"
              "CurrentWindSpeedPreset 1\n");
    // Without keys the frame has no influence, so negative and very late frames give the setting
    // itself, exactly.
    for (int frame : {-5, -1, 0, 1, 300, 100000})
        EXPECT_EQ(forces.windSpeedAt(frame), 11.0) << frame;
    // The setting is a positive strength; the vector points down, so 9.8 comes back as -9.8 on y.
    EXPECT_EQ(forces.gravityVector().y, -9.8);
}

TEST(LumiForcesManager, PresetCurvesStayInTheirBandsAndRepeat) {
    struct Case {
        int preset;
        double low, high;
    };
    // Presets 2 and 3 stay below the default speed of 11, so for them the reading at frame -1
    // below cannot be mistaken for a key's value.
    const Case cases[] = {{2, 2, 10}, {3, 1, 9}, {6, 4, 24}, {9, 12, 28}};
    for (const Case& c : cases) {
        // The last seed is above 2147483647 and would not fit a signed 32-bit integer.
        for (uint32_t seed : {1u, 77u, 4000000000u}) {
            LumiForcesManager forces;
            // The seed goes in before the preset is set, because that call builds the keys from
            // it.
            forces.WindGeneratorSeed = seed;
            forces.setWindSpeedPreset(c.preset, 300, 30.0);
            // Fatal on purpose: front() and back() below are undefined on an empty list.
            ASSERT_FALSE(forces.curveFrames.empty());
            EXPECT_EQ(forces.curveFrames.front(), 0);
            for (size_t i = 0; i < forces.curveValues.size(); ++i) {
                EXPECT_GE(forces.curveValues[i], c.low - 1e-9) << c.preset << " " << i;
                EXPECT_LE(forces.curveValues[i], c.high + 1e-9) << c.preset << " " << i;
                if (i > 0) {
                    EXPECT_GE(forces.curveFrames[i], forces.curveFrames[i - 1]);
                }
            }
            // A separate object must reach identical keys, so the curve may depend on nothing but
            // the seed and the arguments, not on numbers drawn earlier.
            LumiForcesManager again;
            again.WindGeneratorSeed = seed;
            again.setWindSpeedPreset(c.preset, 300, 30.0);
            EXPECT_EQ(again.curveFrames, forces.curveFrames);
            EXPECT_EQ(again.curveValues, forces.curveValues);
            // Frame -1 is the slider's speed even with a curve; past the end the last key holds.
            EXPECT_EQ(forces.windSpeedAt(-1), 11.0);
            EXPECT_EQ(forces.windSpeedAt(forces.curveFrames.back() + 50),
                      forces.curveValues.back());
        }
    }
}

TEST(LumiForcesManager, WindSpeedBetweenKeysIsInterpolated) {
    LumiForcesManager forces;
    forces.curveFrames = {0, 10, 20};
    forces.curveValues = {6.0, 10.0, 2.0};
    // Frame 5 is halfway from 6 to 10, giving 8; frame 15 is halfway from 10 to 2, giving 6. Frame
    // 25 holds the last key and -1 falls back to the default 11.
    const std::pair<int, double> cases[] = {{0, 6.0},  {5, 8.0},  {10, 10.0}, {15, 6.0},
                                            {20, 2.0}, {25, 2.0}, {-1, 11.0}};
    for (auto [frame, speed] : cases)
        EXPECT_DOUBLE_EQ(forces.windSpeedAt(frame), speed) << frame;
}

// A gust curve read at every frame: each key's own speed on the key, a straight line between
// two keys; a repeated key gives its first speed.
TEST(LumiForcesManager, WindSpeedAtEveryFrameFollowsTheKeys) {
    LumiForcesManager forces;
    forces.WindGeneratorSeed = 99;
    forces.setWindSpeedPreset(8, 3000, 30.0);
    const std::vector<int32_t>& keys = forces.curveFrames;
    ASSERT_GT(keys.size(), 10u);
    for (size_t i = 0; i + 1 < keys.size(); ++i) {
        // Strictly rising keys are needed here, since the gap between them is the divisor of t
        // below.
        ASSERT_LT(keys[i], keys[i + 1]);
        for (int f = keys[i]; f < keys[i + 1]; ++f) {
            const double t = static_cast<double>(f - keys[i]) / (keys[i + 1] - keys[i]);
            const double v =
                forces.curveValues[i] + t * (forces.curveValues[i + 1] - forces.curveValues[i]);
            ASSERT_NEAR(forces.windSpeedAt(f), v, 1e-12) << f;
        }
    }
    // Two keys at frame 10 make a jump. Frame 5 runs from 0 to 4 and gives 2; frame 15 starts from
    // the second key, 8 + 0.5 * (12 - 8) = 10.
    forces.curveFrames = {0, 10, 10, 20};
    forces.curveValues = {0.0, 4.0, 8.0, 12.0};
    EXPECT_EQ(forces.windSpeedAt(10), 4.0);
    EXPECT_EQ(forces.windSpeedAt(15), 10.0);
    EXPECT_EQ(forces.windSpeedAt(5), 2.0);
}

TEST(LumiForcesManager, SavedPresetAndSeedRemakeTheSameCurve) {
    LumiForcesManager forces;
    // This sum is 0.30000000000000004 as a double, so the text must carry enough digits for the
    // exact comparison after loading.
    forces.WindSpeed = 0.1 + 0.2;
    forces.WindDirAngle = -85.123456789;
    forces.Gravity = 9.80665;
    forces.WindGeneratorSeed = 3141592653u;
    forces.setWindSpeedPreset(8, 450, 24.0);
    const std::string saved = savedRecordLines(forces);

    LumiForcesManager read;
    // Scene length and rate are not in the saved lines; the reader needs them before load, or the
    // rebuilt curve would differ from the one made with 450 and 24.
    read.sceneFrameEnd = 450;
    read.sceneFramesPerSecond = 24.0;
    StringIO io;
    ASSERT_EQ(io.load(&read, saved), 0);
    EXPECT_EQ(read.WindSpeed, forces.WindSpeed);
    EXPECT_EQ(read.WindDirAngle, forces.WindDirAngle);
    EXPECT_EQ(read.Gravity, forces.Gravity);
    EXPECT_EQ(read.WindGeneratorSeed, forces.WindGeneratorSeed);
    EXPECT_EQ(read.CurrentWindSpeedPreset, 8);
    EXPECT_EQ(read.curveFrames, forces.curveFrames);
    EXPECT_EQ(read.curveValues, forces.curveValues);
    EXPECT_EQ(savedRecordLines(read), saved);
}

TEST(LumiForcesManager, PresetsOutsideTheTableAreTheConstantWind) {
    for (int preset : {0, -3, 10, 2147483647}) {
        LumiForcesManager forces;
        StringIO io;
        ASSERT_EQ(io.load(&forces, "CurrentWindSpeedPreset " + std::to_string(preset) + "\n"), 0);
        // The stored preset itself becomes 1, so a later save writes a preset that exists.
        EXPECT_EQ(forces.CurrentWindSpeedPreset, 1) << preset;
        EXPECT_TRUE(forces.curveValues.empty());
        EXPECT_EQ(forces.windSpeedAt(40), 11.0);
    }
}

TEST(LumiForcesManager, DamagedLinesAreRefused) {
    // A word in place of a number, a sign without digits, and an end line naming another record.
    for (const char* text : {"WindSpeed fast\n", "WindGeneratorSeed -\n", "end Other\n"}) {
        LumiForcesManager forces;
        StringIO io;
        EXPECT_NE(io.load(&forces, text), 0) << text;
        EXPECT_EQ(forces.WindSpeed, 11.0);
    }
}

TEST(LumiForcesManager, WindDirectionPointsAwayFromTheAngle) {
    LumiForcesManager forces;
    forces.WindDirAngle = 0.0;
    forces.WindDirElevation = 0.0;
    const Vector3 d = forces.windDirection();
    EXPECT_NEAR(d.length(), 1.0, 1e-12);
    EXPECT_NEAR(d.y, 0.0, 1e-12);
    EXPECT_NEAR(d.z, -1.0, 1e-12);
    // Straight up or down; abs leaves the sign open.
    forces.WindDirElevation = 90.0;
    EXPECT_NEAR(std::abs(forces.windDirection().y), 1.0, 1e-12);
}

}  // namespace forces_manager_test
