/*
 * Checks the text records of the fragmentation settings, with their three nested slice levels, and
 * of the warp settings with their optional target. Most tests save a record to text, load the text
 * into a fresh object and save again, so that comparing the two texts covers the fields that have
 * a line. Others feed short hand-written bodies to the loader to pin down unknown names, damaged
 * values and limits. The rest cover behaviour outside the text: active levels, reset, tolerant
 * equality, the derived inverse matrix and the exchange of animated values as points.
 */
#include "anim/sim_records.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/anim/track_segment_test_io.h"

namespace {

using anim_record_test::loadRecordLines;
using anim_record_test::savedRecordLines;

// The leading space on the inner lines is part of the format, since this text is searched for as
// one unbroken piece of the saved record.
const char kDefaultLevel0[] =
    "begin ChopParams\n"
    " Enabled 1\n"
    " NumSlices 3\n"
    " CenterOffset 0 0 0\n"
    " PositionOffsetStyle None\n"
    " PositionOffset 0\n"
    " PositionOffset2 0.25\n"
    " PositionOffsetSeed 123\n"
    " RotationOffsetStyle None\n"
    " RotationOffset 0\n"
    " RotationOffset2 45\n"
    " RotationOffsetSeed 321\n"
    " SliceSkip 0\n"
    " SliceSkipSeed 231\n"
    " Direction 0 0 0\n"
    "end ChopParams\n";

TEST(FragmentationParams, DefaultsWriteTheirLinesAndThreeLevels) {
    FragmentationParams params;
    const std::string text = savedRecordLines(params);
    // The fields of the record itself come before the first nested block, so cutting at the first
    // "begin" leaves just those lines.
    EXPECT_EQ(text.substr(0, text.find("begin")),
              "Enabled 0\nStyle Linear\nGlobLoc Local\nShellSolid Solid\nSolidMtlIdx 1\n"
              "DivisionType Normal\nTrackFrame 0\nSliceIncrease 0\nCenterOffset 0 0 0\n");
    EXPECT_NE(text.find(kDefaultLevel0), std::string::npos);
    EXPECT_NE(text.find("Direction 0 0 90\n"), std::string::npos);
    EXPECT_NE(text.find(" Enabled 0\n NumSlices 3"), std::string::npos);  // third level off
    // The first level is enabled and has 3 slices, but the record's own Enabled is 0, and that
    // alone makes the answer false.
    EXPECT_FALSE(params.hasActiveLevel());
}

TEST(FragmentationParams, EveryFieldChangedRoundTripsByteForByte) {
    FragmentationParams params;
    params.Enabled = true;
    params.Style = 3;
    params.GlobLoc = 2;
    params.ShellSolid = 1;
    params.SolidMtlIdx = 4;
    params.DivisionType = 2;
    params.TrackFrame = 12.5;
    params.SliceIncrease = -2;
    params.CenterOffset = Vector3{1.5, -2, 3};
    for (int i = 0; i < 3; ++i) {
        ChopParams& level = params.levels[static_cast<size_t>(i)];
        // Levels 0 and 2 are on and level 1 is off. Most values below also depend on i, so a level
        // that is lost, repeated or swapped changes the text.
        level.Enabled = i != 1;
        level.NumSlices = 7 + i;
        level.CenterOffset = Vector3{0.5, 1.5, 2.5 + i};
        level.PositionOffsetStyle = 2 + i;
        level.PositionOffset = 0.125;
        level.PositionOffset2 = 0.75;
        // Seeds above 2^31 keep their text.
        level.PositionOffsetSeed = 4000000000u - static_cast<uint32_t>(i);
        level.RotationOffsetStyle = 4 - i;
        level.RotationOffset = 12;
        level.RotationOffset2 = -33.25;
        // 2^31 is the first value a signed 32-bit integer cannot hold, so this seed needs an
        // unsigned field and an unsigned parse.
        level.RotationOffsetSeed = 2147483648u;
        level.SliceSkip = 0.3;
        level.SliceSkipSeed = 99;
        level.Direction = Vector3{10, 20, 30.5};
    }
    const std::string first = savedRecordLines(params);
    EXPECT_NE(first.find("PositionOffsetSeed 4000000000\n"), std::string::npos);

    FragmentationParams back;
    ASSERT_EQ(loadRecordLines(back, first), 0);
    EXPECT_EQ(savedRecordLines(back), first);
    // A new object already has three levels. Still finding three after the load shows that the
    // blocks read take the place of the defaults and are not added behind them.
    EXPECT_EQ(back.levels.size(), 3u);
    // Level 2 was given 4000000000 - 2.
    EXPECT_EQ(back.levels[2].PositionOffsetSeed, 3999999998u);
    EXPECT_TRUE(back.hasActiveLevel());

    // Assignment carries every setting too.
    FragmentationParams copy;
    copy = params;
    EXPECT_EQ(savedRecordLines(copy), first);
}

TEST(FragmentationParams, NamesReadExactlyAndLevelsEndAsThree) {
    struct Case {
        const char* body;
        int style, shellSolid, division;
        size_t levels;
        int firstSlices;
    };
    // Names match by exact case: "radial" and "shell" fall back to Style 1 and ShellSolid 2, while
    // "Radial" and "Shell" give 2 and 1. In the last two cases the same level block is lost before
    // the Style line (3 slices, the default) and kept after it (9 slices).
    const Case cases[] = {
        {"Style radial\nShellSolid shell\n", 1, 2, 1, 3, 3},
        {"Style Radial\nShellSolid Shell\nDivisionType Recursive\n", 2, 1, 3, 3, 3},
        // Levels before the Style line are dropped; the list is completed with defaults.
        {"begin ChopParams\nNumSlices 9\nend ChopParams\nStyle Random\n", 3, 2, 1, 3, 3},
        {"Style Linear\nbegin ChopParams\nNumSlices 9\nend ChopParams\n", 1, 2, 1, 3, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        FragmentationParams params;
        ASSERT_EQ(loadRecordLines(params, c.body), 0);
        EXPECT_EQ(params.Style, c.style);
        EXPECT_EQ(params.ShellSolid, c.shellSolid);
        EXPECT_EQ(params.DivisionType, c.division);
        ASSERT_EQ(params.levels.size(), c.levels);
        EXPECT_EQ(params.levels[0].NumSlices, c.firstSlices);
        // The second level's default direction has 90 in z. Finding it after a file with one level
        // or none shows that a missing level is filled in with the default for its own position.
        EXPECT_DOUBLE_EQ(params.levels[1].Direction.z, 90.0);
    }
}

TEST(FragmentationParams, ActiveLevelNeedsEnabledAndASlice) {
    FragmentationParams params;
    params.Enabled = true;
    // The default levels are enough once the record is enabled, because the first one is on and
    // has 3 slices.
    EXPECT_TRUE(params.hasActiveLevel());
    for (ChopParams& level : params.levels)
        level.NumSlices = 0;
    EXPECT_FALSE(params.hasActiveLevel());
    // The opposite case to the loop above: there are slices again, but the levels are switched
    // off.
    for (ChopParams& level : params.levels) {
        level.NumSlices = 2;
        level.Enabled = false;
    }
    EXPECT_FALSE(params.hasActiveLevel());
}

TEST(FragmentationParams, DamagedValuesFailAndKeepTheField) {
    // The bodies are a word in place of a number, two components where three are needed, an
    // unknown block name, and a bad value inside a nested block. The last one shows that a failure
    // in a level fails the load of the whole record.
    const char* damaged[] = {"SolidMtlIdx many\n", "CenterOffset 1 2\n", "begin Chop\n",
                             "begin ChopParams\nPositionOffsetSeed x\n"};
    for (const char* body : damaged) {
        SCOPED_TRACE(body);
        FragmentationParams params;
        EXPECT_NE(loadRecordLines(params, body), 0);
        EXPECT_EQ(params.SolidMtlIdx, 1);
        EXPECT_DOUBLE_EQ(params.CenterOffset.z, 0.0);
    }
}

TEST(FragmentationParams, SliceCountsFromFilesAreHeldToTheLimit) {
    struct Case {
        const char* body;
        int32_t slices, increase;
        bool message;
    };
    // The limit is 100 in both directions, and a value beyond it is moved to the nearer bound
    // without failing the load. Exactly 100 is still inside and gives no message. The
    // SliceIncrease cases contain no level block, so the first level keeps its default of 3
    // slices.
    const Case cases[] = {
        {"Style Linear\nbegin ChopParams\nNumSlices 1000000\nend ChopParams\n", 100, 0, true},
        {"Style Linear\nbegin ChopParams\nNumSlices -2147483647\nend ChopParams\n", -100, 0, true},
        {"Style Linear\nbegin ChopParams\nNumSlices 100\nend ChopParams\n", 100, 0, false},
        {"SliceIncrease 99999\n", 3, 100, true},
        {"SliceIncrease -10\n", 3, -10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        FragmentationParams params;
        // The limit message goes to stderr, so the capture has to start before the load and is
        // collected before the checks.
        testing::internal::CaptureStderr();
        ASSERT_EQ(loadRecordLines(params, c.body), 0);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(params.levels[0].NumSlices, c.slices);
        EXPECT_EQ(params.SliceIncrease, c.increase);
        EXPECT_EQ(said.find("is outside") != std::string::npos, c.message) << said;
    }
}

TEST(WarpInstance, DefaultsWriteNoTargetUntilOneIsRead) {
    WarpInstance warp;
    const std::string defaults =
        "Style \"BendFromCenter\"\nAxis \"Y\"\nAmount 25\nLimits 300\nSmoothing 0\n"
        "WaveLength 100\nPropagation 0\nCenter 0 0 0\nDirection 0\nRotation 0\n"
        "OverrideWarpUnitValues 1\nGlobLoc \"Local\"\nWhatToWarp \"Geo\"\nUseRippleControls 0\n"
        "NumWaves 5\nFadeWaves 3\nSpherifyCustomWidth 800\nSpherifyCustomHeight 600\n";
    EXPECT_EQ(savedRecordLines(warp), defaults);

    // Reading the frame alone switches the target on. From then on the matrix is written too, and
    // it is still the identity because no matrix line was read.
    ASSERT_EQ(loadRecordLines(warp, "WarpTargetFrame 42\n"), 0);
    EXPECT_EQ(savedRecordLines(warp),
              "WarpTargetFrame 42\nWarpTargetMatrix\n\t 1 0 0 0\n\t 0 1 0 0\n"
              "\t 0 0 1 0\n\t 0 0 0 1\n" +
                  defaults);
}

TEST(WarpInstance, EveryFieldChangedRoundTripsByteForByte) {
    WarpInstance warp;
    warp.hasTarget = true;
    warp.targetFrame = 17.5;
    warp.targetMatrix = Matrix4::translationMatrix(1, 2, 3);
    warp.Style = 16;
    warp.Axis = 3;
    warp.Amount = 40;
    warp.Limits = 120.5;
    warp.Smoothing = 0.25;
    warp.WaveLength = 33;
    warp.Propagation = 1.5;
    warp.Center = Vector3{1, -2, 3.5};
    warp.Direction = 45;
    warp.Rotation = -30;
    warp.OverrideWarpUnitValues = false;
    warp.GlobLoc = 2;
    warp.WhatToWarp = 4;
    warp.UseRippleControls = true;
    warp.NumWaves = 8;
    warp.FadeWaves = 2;
    warp.SpherifyCustomWidth = 640;
    warp.SpherifyCustomHeight = 480;
    const std::string first = savedRecordLines(warp);

    WarpInstance back;
    ASSERT_EQ(loadRecordLines(back, first), 0);
    EXPECT_EQ(savedRecordLines(back), first);
    // This holds although the inverse was set by the load in one object and never assigned in the
    // other, because equality leaves the inverse out.
    EXPECT_TRUE(back == warp);
    // The inverse has no line in the text, so the load derives it from the matrix. The translation
    // sits in row 3, and undoing a move of 1 in x gives -1 there.
    EXPECT_DOUBLE_EQ(back.inverseTargetMatrix(3, 0), -1.0);
}

TEST(WarpInstance, FullPrecisionAndTheTargetMatrixReadBackExactly) {
    WarpInstance warp;
    warp.hasTarget = true;
    warp.targetFrame = 12.000000001;
    // The sum is not the double nearest to 0.3, so text with too few digits would read back as a
    // different value. The checks below use EXPECT_EQ without a tolerance for that reason.
    warp.Amount = 0.1 + 0.2;
    warp.Limits = 123456789.125;
    warp.Center = Vector3{1e-7, -2.5e-12, 3.0000001};
    // Indexes 0, 5, 10 and 15 are the diagonal and stay close to 1, for example 1.000000005 at
    // index 5. The others are multiples such as 0.1234567891 at index 1, so no two elements are
    // equal.
    for (int i = 0; i < 16; ++i)
        warp.targetMatrix.m[i] = i % 5 == 0 ? 1.0 + i * 1e-9 : i * 0.1234567891;
    const std::string saved = savedRecordLines(warp);
    WarpInstance read;
    ASSERT_EQ(loadRecordLines(read, saved), 0);
    EXPECT_EQ(read.targetFrame, warp.targetFrame);
    EXPECT_EQ(read.Amount, warp.Amount);
    EXPECT_EQ(read.Limits, warp.Limits);
    EXPECT_EQ(read.Center, warp.Center);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(read.targetMatrix.m[i], warp.targetMatrix.m[i]) << i;
    EXPECT_EQ(savedRecordLines(read), saved);

    // The same precision is needed in the fragmentation record, both in its own fields and inside
    // the nested levels.
    FragmentationParams params;
    params.TrackFrame = 1.0 / 3.0;
    params.levels[1].PositionOffset = 2.0 / 3.0;
    params.levels[2].Direction = Vector3{0.1, 1e-9, 359.999999999};
    FragmentationParams readParams;
    const std::string lines = savedRecordLines(params);
    ASSERT_EQ(loadRecordLines(readParams, lines), 0);
    EXPECT_EQ(readParams.TrackFrame, params.TrackFrame);
    EXPECT_EQ(readParams.levels[1].PositionOffset, params.levels[1].PositionOffset);
    EXPECT_EQ(readParams.levels[2].Direction, params.levels[2].Direction);
}

TEST(WarpInstance, SingularTargetMatrixGivesTheIdentityInverse) {
    WarpInstance warp;
    testing::internal::CaptureStderr();
    // The second row is all zeros, so the matrix has no inverse. The load still succeeds: it
    // reports the matrix on stderr, keeps it as read and uses the identity as its inverse.
    ASSERT_EQ(loadRecordLines(warp, "WarpTargetMatrix 1 0 0 0 0 0 0 0 0 0 1 0 0 0 0 1\n"), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("WarpTargetMatrix"), std::string::npos);
    EXPECT_TRUE(warp.hasTarget);
    EXPECT_EQ(warp.inverseTargetMatrix, Matrix4::identity());
    EXPECT_EQ(warp.targetMatrix(1, 1), 0.0);

    WarpInstance scaled;
    // The diagonal 2, 4, 8 can be inverted, and element (1, 1) becomes 1 / 4. The 16 numbers may
    // stand on one line, although saving spreads them over four.
    ASSERT_EQ(loadRecordLines(scaled, "WarpTargetMatrix 2 0 0 0 0 4 0 0 0 0 8 0 1 2 3 1\n"), 0);
    EXPECT_DOUBLE_EQ(scaled.inverseTargetMatrix(1, 1), 0.25);
}

TEST(WarpInstance, UnknownNamesReadAsOneAndWriteTheFirstName) {
    WarpInstance warp;
    // "Pos" is a known name and reads as 2 even without quotes. The other three are unknown,
    // "global" only because of its case.
    ASSERT_EQ(loadRecordLines(warp, "Style \"Wobble\"\nAxis W\nGlobLoc global\nWhatToWarp Pos\n"),
              0);
    EXPECT_EQ(warp.Style, 1);
    EXPECT_EQ(warp.Axis, 1);
    EXPECT_EQ(warp.GlobLoc, 1);
    EXPECT_EQ(warp.WhatToWarp, 2);
    // Style 17 has a name, so 0 and 18 lie just outside the named range and -5 lies far below it.
    for (int style : {0, 18, -5}) {
        warp.Style = style;
        EXPECT_NE(savedRecordLines(warp).find("Style \"None\"\n"), std::string::npos) << style;
    }
    EXPECT_STREQ(warpStyleName(15), "Spherify_800x600");
    EXPECT_EQ(warpStyleFromName("Adventure"), 17);
    EXPECT_EQ(warpStyleFromName("adventure"), 1);
}

TEST(WarpInstance, ResetKeepsTargetFlagAndOverride) {
    WarpInstance warp;
    // Each loaded value differs from its default, so the checks below can tell what reset restored
    // from what it left alone.
    ASSERT_EQ(loadRecordLines(warp, "WarpTargetFrame 5\nAmount 80\nOverrideWarpUnitValues 0\n"), 0);
    warp.reset();
    EXPECT_TRUE(warp.hasTarget);
    EXPECT_FALSE(warp.OverrideWarpUnitValues);
    EXPECT_DOUBLE_EQ(warp.targetFrame, 0.0);
    EXPECT_DOUBLE_EQ(warp.Amount, 25.0);
    EXPECT_TRUE(warp.targetMatrix.isIdentity());
}

TEST(WarpInstance, EqualityToleratesSmallExtentsAndIgnoresTheInverse) {
    WarpInstance a;
    WarpInstance b;
    // The tolerance for extents lies between 0.0005, which still counts as equal, and 0.002, which
    // does not.
    b.extents[2] = 0.0005;
    b.inverseTargetMatrix = Matrix4::scaling(2, 2, 2);
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(a.equals(b));
    b.extents[2] = 0.002;
    EXPECT_FALSE(a == b);
    WarpInstance c;
    // A centre that is off by 5e-7 still counts as equal, while a wave count of 6 against 5 does
    // not.
    c.Center.x = 5e-7;
    EXPECT_TRUE(a == c);
    c.NumWaves = 6;
    EXPECT_FALSE(a == c);
    EXPECT_TRUE(a.clone()->equals(a));
}

TEST(WarpInstance, AnimatedValuesGoOutAndComeBackInOrder) {
    WarpInstance warp;
    // The values 1 to 10 follow the order in which the points are expected, so the point at index
    // i must carry i + 1 in y. Center takes three of the ten points, at indexes 5 to 7.
    warp.Amount = 1;
    warp.Limits = 2;
    warp.Smoothing = 3;
    warp.WaveLength = 4;
    warp.Propagation = 5;
    warp.Center = Vector3{6, 7, 8};
    warp.Direction = 9;
    warp.Rotation = 10;
    std::vector<Vector3> points;
    warp.appendAnimatedValues(points, 2.5);
    ASSERT_EQ(points.size(), 10u);
    for (size_t i = 0; i < points.size(); ++i) {
        EXPECT_DOUBLE_EQ(points[i].x, 2.5);
        EXPECT_DOUBLE_EQ(points[i].y, static_cast<double>(i + 1));
    }
    WarpInstance other;
    // Nine points are one short of a full set, and the list is ignored as a whole, not applied as
    // far as it goes.
    other.takeAnimatedValues(std::vector<Vector3>(9, Vector3{0, 99, 0}));
    EXPECT_DOUBLE_EQ(other.Amount, 25.0);  // too few points change nothing
    other.takeAnimatedValues(points);
    EXPECT_DOUBLE_EQ(other.Center.y, 7.0);
    EXPECT_DOUBLE_EQ(other.Rotation, 10.0);
}

}  // namespace
