/*
 * Checks that a flag unit survives being written as keyword lines and read back, that out-of-range
 * or unknown input ends in usable values, and that wind variation and copies behave. Most tests
 * use two helpers, savedRecordLines to turn a unit into text and loadRecordLines to read text into
 * one, then compare whole blocks or single fields. Single-line inputs are read over a freshly
 * built unit, whose defaults fill the rest. Cap styles are written by name and matched to cap
 * files on reading, so the list of cap names is state that tests share.
 */
#include "sim/flag_unit.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/file_path.h"
#include "core/folders.h"
#include "sim/flag_cap_names.h"
#include "tests/anim/track_segment_test_io.h"
#include "tests/support/test_files.h"

namespace flag_unit_test {

using anim_record_test::loadRecordLines;
using anim_record_test::savedRecordLines;

// Compared as whole text, so the order of the lines, the spacing and the quotes all count, and a
// new setting or changed default must be entered here too. Names and cap styles are quoted,
// enumerations such as LockEdge are bare words, and switches are 0 or 1.
const char kDefaultFlagBlock[] =
    "Name \"FlagCluster\"\n"
    "Width 64\n"
    "Height 48\n"
    "ScaleX 10\n"
    "ScaleY 10\n"
    "Nu 21\n"
    "Nv 21\n"
    "MeshType 1\n"
    "LockEdge Left\n"
    "LockPoints Corners_One_Center\n"
    "Mass 1\n"
    "EdgeMassPercent 90\n"
    "Stretch 1\n"
    "Bend 1\n"
    "Shear 1\n"
    "AirFriction 5\n"
    "AccuracySteps 12\n"
    "MotionBlurPasses 8\n"
    "SloMo 1\n"
    "WindVariation 0\n"
    "WindVariationSeed 0\n"
    "UseLocalForces 0\n"
    "FlagpoleName \"\"\n"
    "FlagpoleNameIndex -1\n"
    "ShowFlagpole 1\n"
    "FlagpoleType Cylinder\n"
    "FlagpoleLength 96\n"
    "FlagpoleRadius 0.96\n"
    "ShowFlagpoleCap 1\n"
    "FlagpoleTopCapStyle \"Ball\"\n"
    "FlagpoleTopCapScale 1\n"
    "FlagpoleBottomCapStyle \"None\"\n"
    "FlagpoleBottomCapScale 1\n"
    "SpeedGeneratorSeed 0\n"
    "SpeedGeneratorType 0\n"
    "PreRollTime 4\n"
    "PreRollFrames 120\n"
    "SelfCollision None\n"
    "FlagNudge 0 21.6 0\n"
    "PolePivot 0 48 0\n"
    "LoopOn 0\n"
    "LoopAnchor 30\n"
    "LoopRepeat 60\n"
    "LoopBlend 10\n"
    "Flatten 0\n";

TEST(FlagUnit, DefaultBlockIsExactlyItsLinesAndReadsBackEqual) {
    FlagUnit unit("FlagCluster", 64.7, 48.9, 10);  // sizes truncate to whole numbers
    const std::string text = savedRecordLines(unit);
    EXPECT_EQ(text, kDefaultFlagBlock);
    // Starts from another name and other sizes, so equal text at the end can only come from what
    // was read.
    FlagUnit back("Other", 1, 1, 1);
    ASSERT_EQ(loadRecordLines(back, text), 0);
    EXPECT_EQ(savedRecordLines(back), text);
}

TEST(FlagUnit, EveryValueRoundTripsAtFullPrecision) {
    // The quotes inside the name would end the quoted string early unless the writer escapes them
    // and the reader undoes it; the backslash needs the same care.
    FlagUnit unit("Flag \"quoted\" \\ name", 64, 48, 10);
    // Written with 15 digits this would come back as 0.3, a different double, and the checks below
    // compare exactly.
    unit.Width = 0.1 + 0.2;  // needs 17 digits
    unit.ScaleX = 1.0 / 3.0;
    unit.Mass = 1e-7;
    unit.FlagNudge = Vector3{1.0 / 7.0, -2.5e10, 3.141592653589793};
    unit.FlagpoleName = "pole \"A\"";
    unit.FlagpoleType = 3;
    unit.LockEdge = 8;
    unit.LockPoints = 6;
    unit.SelfCollision = 3;
    unit.FlagpoleTopCapStyle = 5;
    unit.topCapName = "Star cap";
    // Above the signed 32-bit limit of 2147483647, so the seed must be written and read as
    // unsigned.
    unit.WindVariationSeed = 4000000000u;
    unit.LoopOn = true;
    unit.Flatten = 33.333333333333336;
    const std::string text = savedRecordLines(unit);
    FlagUnit back("x", 1, 1, 1);
    ASSERT_EQ(loadRecordLines(back, text), 0);
    EXPECT_EQ(back.Name, unit.Name);
    EXPECT_EQ(back.Width, unit.Width);
    EXPECT_EQ(back.ScaleX, unit.ScaleX);
    EXPECT_EQ(back.Mass, unit.Mass);
    EXPECT_EQ(back.FlagNudge, unit.FlagNudge);
    EXPECT_EQ(back.FlagpoleName, unit.FlagpoleName);
    EXPECT_EQ(back.FlagpoleType, 3);
    // No file has the cap: it runs as None and keeps its name for the file.
    EXPECT_EQ(back.FlagpoleTopCapStyle, 1);
    EXPECT_EQ(back.topCapName, "Star cap");
    EXPECT_EQ(back.WindVariationSeed, 4000000000u);
    EXPECT_EQ(back.Flatten, unit.Flatten);
    // Covers the fields not checked one by one, such as LockEdge and SelfCollision. The cap's id
    // fell from 5 to 1, yet its kept name writes the same line.
    EXPECT_EQ(savedRecordLines(back), text);
}

TEST(FlagUnit, CapStylesAndEnumerationsWriteTheirNames) {
    struct Case {
        int top;
        const char* name;
        const char* line;
    };
    // Id 1 is None and 2 is Ball. Other ids are written by their cap name, and -1 without a name
    // falls back on Ball.
    const Case cases[] = {
        {1, "", "FlagpoleTopCapStyle \"None\"\n"},
        {2, "", "FlagpoleTopCapStyle \"Ball\"\n"},
        {-1, "", "FlagpoleTopCapStyle \"Ball\"\n"},
        // A library cap known by name keeps it rather than turning into a ball.
        {-1, "Crown", "FlagpoleTopCapStyle \"Crown\"\n"},
        {4, "Spike", "FlagpoleTopCapStyle \"Spike\"\n"},
    };
    for (const Case& c : cases) {
        FlagUnit unit("F", 64, 48, 10);
        unit.FlagpoleTopCapStyle = c.top;
        unit.topCapName = c.name;
        EXPECT_NE(savedRecordLines(unit).find(c.line), std::string::npos) << c.top << c.name;
    }
    // Numbers outside an enumeration still write a valid word: LockEdge and LockPoints fall back
    // on their defaults, pole type and self collision on None.
    FlagUnit odd("F", 64, 48, 10);
    odd.LockEdge = 12;
    odd.LockPoints = 0;
    odd.FlagpoleType = 7;
    odd.SelfCollision = 9;
    const std::string text = savedRecordLines(odd);
    EXPECT_NE(text.find("LockEdge Left\n"), std::string::npos);
    EXPECT_NE(text.find("LockPoints Corners_One_Center\n"), std::string::npos);
    EXPECT_NE(text.find("FlagpoleType None\n"), std::string::npos);
    EXPECT_NE(text.find("SelfCollision None\n"), std::string::npos);
}

class FlagCapNames : public ff_test::TempHomeTest {};

// A cap read by name takes the id its file has in the cap menu as the unit is read; a cap no file
// has runs as None and keeps its name; None and Ball keep no name. Writing gives the line back.
TEST_F(FlagCapNames, NamedCapsAreMatchedToTheirMenuIdsAsTheyAreRead) {
    FilePath top;
    librariesFolder(top, "Libraries", "Flagpole Top Caps", true);
    std::filesystem::create_directories(top.c_str());
    // Only the .vlo files become caps, listed without their extension; notes.txt is there to be
    // passed over.
    for (const char* name : {"eagle.vlo", "Ball Finial.vlo", "Acorn.vlo", "notes.txt"})
        std::ofstream(std::string(top.c_str()) + "/" + name) << "x";
    // Drops any list read earlier, so that the folder just filled is the one read. The same call
    // at the end keeps these caps from reaching later tests.
    forgetFlagCapNames();
    ASSERT_EQ(flagCapNames(true), (std::vector<std::string>{"Acorn", "Ball Finial", "eagle"}));
    struct Case {
        const char* written;
        int32_t style;
        const char* name;
    };
    // Ids 1 and 2 belong to None and Ball, so a file's id is its place in the list plus 3: Acorn
    // at 0 gives 3, eagle at 2 gives 5. Matching minds case, so Eagle finds no file and runs as 1.
    // Ball Finial shows that the whole name is matched, not just its first word.
    const Case cases[] = {
        {"Acorn", 3, "Acorn"},
        {"eagle", 5, "eagle"},
        {"Eagle", 1, "Eagle"},
        {"Gone", 1, "Gone"},
        {"None", 1, ""},
        {"Ball", 2, ""},
        {"Ball Finial", 4, "Ball Finial"},
    };
    FlagUnit plain("F", 64, 48, 10);
    const std::string text = savedRecordLines(plain);
    const std::string key = "FlagpoleTopCapStyle \"Ball\"\n";
    // The replacement below searches for this line; were it absent, find would give npos and
    // replace would throw.
    ASSERT_NE(text.find(key), std::string::npos);
    for (const Case& c : cases) {
        std::string written = text;
        const std::string line = std::string("FlagpoleTopCapStyle \"") + c.written + "\"\n";
        written.replace(written.find(key), key.size(), line);
        FlagUnit unit("x", 1, 1, 1);
        ASSERT_EQ(loadRecordLines(unit, written), 0) << c.written;
        EXPECT_EQ(unit.FlagpoleTopCapStyle, c.style) << c.written;
        EXPECT_EQ(unit.topCapName, c.name) << c.written;
        EXPECT_NE(savedRecordLines(unit).find(line), std::string::npos) << c.written;
    }
    forgetFlagCapNames();
}

TEST(FlagUnit, OneLineInputsAndClamps) {
    struct Case {
        const char* line;
        int (*read)(const FlagUnit&);
        int expected;
    };
    auto nu = [](const FlagUnit& u) { return u.Nu; };
    auto nv = [](const FlagUnit& u) { return u.Nv; };
    auto mesh = [](const FlagUnit& u) { return u.MeshType; };
    auto steps = [](const FlagUnit& u) { return u.AccuracySteps; };
    auto preroll = [](const FlagUnit& u) { return u.PreRollFrames; };
    auto edge = [](const FlagUnit& u) { return u.LockEdge; };
    auto points = [](const FlagUnit& u) { return u.LockPoints; };
    auto pole = [](const FlagUnit& u) { return u.FlagpoleType; };
    auto collide = [](const FlagUnit& u) { return u.SelfCollision; };
    auto loop = [](const FlagUnit& u) { return u.LoopOn ? 1 : 0; };
    // A grid count is held between 2 and kMaxGridSize, steps and pre-roll frames between 0 and
    // their own limits. MeshType 4 becomes 3 while 6 is accepted, and ShearLR also sets the mesh
    // type, 1 for on and 2 for 0. An unknown word does not fail the load: LockPoints Nothing gives
    // its default 4, and FlagpoleType Cone and SelfCollision Slow give 1.
    const Case cases[] = {
        {"MeshType 4\n", mesh, 3},
        {"MeshType 6\n", mesh, 6},
        {"ShearLR on\n", mesh, 1},
        {"ShearLR 0\n", mesh, 2},
        {"Nu 2000000000\n", nu, FlagUnit::kMaxGridSize},
        {"Nv -5\n", nv, 2},
        {"Nu 64\n", nu, 64},
        {"AccuracySteps 1000000000\n", steps, FlagUnit::kMaxAccuracySteps},
        {"AccuracySteps -3\n", steps, 0},
        {"PreRollFrames 999999999\n", preroll, FlagUnit::kMaxPreRollFrames},
        {"PreRollFrames -1\n", preroll, 0},
        {"LockEdge Top_Bottom\n", edge, 7},
        {"LockEdge left\n", edge, 2},
        {"LockPoints Edge\n", points, 2},
        {"LockPoints Nothing\n", points, 4},
        {"FlagpoleType Cube\n", pole, 3},
        {"FlagpoleType Cone\n", pole, 1},
        {"SelfCollision Fast\n", collide, 2},
        {"SelfCollision Accurate\n", collide, 3},
        {"SelfCollision Slow\n", collide, 1},
        {"LoopOn on\n", loop, 1},
    };
    for (const Case& c : cases) {
        FlagUnit unit("F", 64, 48, 10);
        ASSERT_EQ(loadRecordLines(unit, c.line), 0) << c.line;
        EXPECT_EQ(c.read(unit), c.expected) << c.line;
    }
}

TEST(FlagUnit, ScalesAndSloMoAreHeldToUsableValues) {
    struct Case {
        const char* line;
        double FlagUnit::*field;
        double expected;
    };
    // A zero or negative scale is raised to 0.01, since copying a cloth into a mesh divides by the
    // scale. SloMo of 0 or less becomes 1.0 instead of a small floor: a factor of 0 would hold the
    // simulated step still whatever the frame. Values too large are cut to kMaxSloMo.
    const Case cases[] = {
        {"ScaleX 0\n", &FlagUnit::ScaleX, 0.01},
        {"ScaleY -4\n", &FlagUnit::ScaleY, 0.01},
        {"ScaleX 2.5\n", &FlagUnit::ScaleX, 2.5},
        {"SloMo 0\n", &FlagUnit::SloMo, 1.0},
        {"SloMo -2\n", &FlagUnit::SloMo, 1.0},
        {"SloMo 1e9\n", &FlagUnit::SloMo, FlagUnit::kMaxSloMo},
        {"SloMo 0.5\n", &FlagUnit::SloMo, 0.5},
    };
    for (const Case& c : cases) {
        FlagUnit unit("F", 64, 48, 10);
        ASSERT_EQ(loadRecordLines(unit, c.line), 0) << c.line;
        EXPECT_EQ(unit.*c.field, c.expected) << c.line;
    }
}

TEST(FlagUnit, BadLinesFailAndKeepTheField) {
    FlagUnit unit("F", 64, 48, 10);
    anim_record_test::StringIO io;
    EXPECT_NE(io.load(&unit, "Width abc\n"), 0);
    EXPECT_EQ(unit.Width, 64.0);
    // An end naming another class inside the block fails.
    FlagUnit other("F", 64, 48, 10);
    EXPECT_NE(loadRecordLines(other, "Nu 5\nend WarpInstance\n"), 0);
}

TEST(FlagUnit, WindVariation) {
    FlagUnit still("F", 64, 48, 10);
    // Without an amplitude the variation is 0 at negative, early and late frames alike, and no
    // curve is generated.
    for (int frame : {-5, 0, 10, 1000})
        EXPECT_EQ(still.windVariationAt(frame), 0.0) << frame;
    EXPECT_TRUE(still.variationValues.empty());

    FlagUnit gusty("F", 64, 48, 10);
    gusty.WindVariation = 5.0;
    // Before frame 0 the result equals the amplitude.
    EXPECT_EQ(gusty.windVariationAt(-3), 5.0);
    gusty.WindVariationSeed = 777;
    // The seed was set after the call above, while the second unit below gets its seed before its
    // first call; their equal values show that the earlier call has no effect on frame 40.
    const double at40 = gusty.windVariationAt(40);
    EXPECT_FALSE(gusty.variationValues.empty());
    for (double v : gusty.variationValues) {
        EXPECT_LE(v, 5.0);
        EXPECT_GE(v, -5.0);
    }
    // The same seed makes the same curve after a copy (a reload keeps the seed).
    FlagUnit again("F", 64, 48, 10);
    again.WindVariation = 5.0;
    again.WindVariationSeed = 777;
    EXPECT_EQ(again.windVariationAt(40), at40);
    EXPECT_EQ(again.windVariationAt(100000), 0.0);  // after the last key
}

TEST(FlagUnit, GustCurveKeysAscendWithinTheAmplitude) {
    std::vector<int32_t> frames;
    std::vector<double> values;
    generateGustCurve(5, 300, 30.0, 0.0, 5.0, 2.0, 4.0, 0.0, 0.0, 2.0, 6.0, frames, values, true,
                      true);
    // With fewer than two keys the loop below would check nothing. Neighbouring keys may share a
    // frame; only going back is an error.
    ASSERT_GE(values.size(), 2u);
    EXPECT_EQ(frames[0], 0);
    EXPECT_EQ(values[0], 0.0);
    for (size_t i = 1; i < frames.size(); ++i) {
        EXPECT_GE(frames[i], frames[i - 1]);
        EXPECT_LE(std::fabs(values[i]), 5.0);
    }
}

}  // namespace flag_unit_test

namespace flag_unit_test {

// Every saved setting and working value away from its default: a copy made by the copy
// constructor and one made by assign over a unit of other sizes write the same block, line for
// line, and carry the working values; the per-frame records are the receiving unit's own.
TEST(FlagUnit, CopiesAndAssignTakeEverySetting) {
    // Each setting is moved off its default so that one left out of a copy shows as a differing
    // line. A setting added to the block needs a value here too, or the check against the plain
    // unit fails.
    FlagUnit unit("Banner", 80, 50, 4);
    unit.Width = 81.5;
    unit.Height = 51.25;
    unit.ScaleX = 3.5;
    unit.ScaleY = 2.5;
    unit.Nu = 17;
    unit.Nv = 13;
    unit.MeshType = 2;
    unit.LockEdge = 5;
    unit.LockPoints = 6;
    unit.Mass = 2.5;
    unit.EdgeMassPercent = 70.0;
    unit.Stretch = 0.5;
    unit.Bend = 0.25;
    unit.Shear = 0.75;
    unit.AirFriction = 7.0;
    unit.AccuracySteps = 20;
    unit.MotionBlurPasses = 3;
    unit.SloMo = 2.0;
    unit.WindVariation = 0.4;
    unit.WindVariationSeed = 99;
    unit.UseLocalForces = true;
    unit.FlagpoleName = "Mast";
    unit.FlagpoleNameIndex = 2;
    unit.ShowFlagpole = false;
    unit.FlagpoleType = 4;
    unit.FlagpoleLength = 120.0;
    unit.FlagpoleRadius = 1.5;
    unit.ShowFlagpoleCap = false;
    // Caps other than None and Ball need a name beside the id, since the name is what the block
    // holds.
    unit.FlagpoleTopCapStyle = 4;
    unit.topCapName = "Star";
    unit.FlagpoleTopCapScale = 1.5;
    unit.FlagpoleBottomCapStyle = 3;
    unit.bottomCapName = "Foot";
    unit.FlagpoleBottomCapScale = 0.5;
    unit.SpeedGeneratorSeed = 7;
    unit.SpeedGeneratorType = 2;
    unit.PreRollTime = 6.0;
    unit.PreRollFrames = 90;
    unit.SelfCollision = 3;
    unit.FlagNudge = Vector3{1.0, 2.0, 3.0};
    unit.PolePivot = Vector3{4.0, 5.0, 6.0};
    unit.LoopOn = true;
    unit.LoopAnchor = 12;
    unit.LoopRepeat = 40;
    unit.LoopBlend = 5;
    unit.Flatten = 20.0;
    unit.variationFrames = {0, 10, 20};
    unit.variationValues = {0.0, 1.5, -0.5};
    unit.localWindDirection = Vector3{0.0, 0.0, 1.0};
    unit.localWindSpeed = 3.0;
    unit.localGravity = Vector3{0.0, -1.0, 0.0};
    unit.frameRate = 25.0;
    unit.timeStep = 0.04;
    unit.timeDivisor = 2.0;
    unit.recordedExtra = 0.5;
    unit.useRecords = false;
    unit.useRecordedPlacement = false;
    unit.thirdSwitch = true;
    unit.runCounter = 4;
    unit.sceneFrameEnd = 150;
    unit.sceneFramesPerSecond = 25.0;
    unit.windSpeedRecords = {1.0, 2.0};

    const std::string text = savedRecordLines(unit);
    // Every setting's line differs from the default block's (the name aside).
    FlagUnit plain("Banner", 80, 50, 4);
    // Splits a block into keyword and value at the first space, so "LoopRepeat 40" is stored as 40
    // under LoopRepeat. A last line without a line break ends the loop, since adding 1 to npos
    // would wrap to 0 and start over.
    const auto lines = [](const std::string& block) {
        std::map<std::string, std::string> out;
        size_t at = 0;
        while (at < block.size()) {
            const size_t end = block.find('\n', at);
            const std::string line = block.substr(at, end - at);
            const size_t space = line.find(' ');
            out[line.substr(0, space)] = line.substr(space + 1);
            at = end == std::string::npos ? block.size() : end + 1;
        }
        return out;
    };
    const std::map<std::string, std::string> mine = lines(text);
    // Both units were constructed with the same arguments, so a line can differ only through an
    // assignment above.
    for (const auto& [keyword, value] : lines(savedRecordLines(plain))) {
        if (keyword == "Name") continue;
        const auto found = mine.find(keyword);
        ASSERT_NE(found, mine.end()) << keyword;
        EXPECT_NE(found->second, value) << keyword << " left at its default";
    }

    // The default block has no lines for these values, so equal text says nothing of them and each
    // is compared by itself; the second argument names the kind of copy in a failure.
    const auto sameWorkingValues = [&](const FlagUnit& copy, const char* how) {
        EXPECT_EQ(copy.variationFrames, unit.variationFrames) << how;
        EXPECT_EQ(copy.variationValues, unit.variationValues) << how;
        EXPECT_EQ(copy.localWindDirection, unit.localWindDirection) << how;
        EXPECT_EQ(copy.localWindSpeed, unit.localWindSpeed) << how;
        EXPECT_EQ(copy.localGravity, unit.localGravity) << how;
        EXPECT_EQ(copy.frameRate, unit.frameRate) << how;
        EXPECT_EQ(copy.timeStep, unit.timeStep) << how;
        EXPECT_EQ(copy.timeDivisor, unit.timeDivisor) << how;
        EXPECT_EQ(copy.recordedExtra, unit.recordedExtra) << how;
        EXPECT_EQ(copy.useRecords, unit.useRecords) << how;
        EXPECT_EQ(copy.useRecordedPlacement, unit.useRecordedPlacement) << how;
        EXPECT_EQ(copy.thirdSwitch, unit.thirdSwitch) << how;
        EXPECT_EQ(copy.runCounter, unit.runCounter) << how;
        EXPECT_EQ(copy.sceneFrameEnd, unit.sceneFrameEnd) << how;
        EXPECT_EQ(copy.sceneFramesPerSecond, unit.sceneFramesPerSecond) << how;
    };

    FlagUnit constructed(unit);
    EXPECT_EQ(savedRecordLines(constructed), text);
    sameWorkingValues(constructed, "copy constructor");
    EXPECT_TRUE(constructed.windSpeedRecords.empty());

    // Given other sizes and a record of its own, so that assign must overwrite the settings yet
    // leave the list {9.0} alone.
    FlagUnit assigned("Other", 10, 10, 1);
    assigned.windSpeedRecords = {9.0};
    assigned.assign(unit);
    EXPECT_EQ(savedRecordLines(assigned), text);
    sameWorkingValues(assigned, "assign");
    EXPECT_EQ(assigned.windSpeedRecords, std::vector<double>{9.0});
}

}  // namespace flag_unit_test
