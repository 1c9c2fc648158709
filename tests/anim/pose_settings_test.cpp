/*
 * Checks how a pose settings record turns into saved text and back, and what assign and reset
 * leave in it. Most tests pass records through recordLines and readRecord and compare the text
 * itself, so line order, quoting and number format count as much as the values. An untouched
 * record's text and a record with altered values serve as shared fixtures. The tick source and the
 * alert handler are global, so the tests that install one put nullptr back when they are done with
 * it.
 */
#include "anim/pose_settings.h"

#include <gtest/gtest.h>

#include <string>

#include "core/alert_message.h"
#include "tests/anim/pose_settings_text_io.h"

using anim_record_io::readRecord;
using anim_record_io::recordLines;

namespace {

// Compared as one whole string, both for a new record and for one that has been reset, so a new,
// renamed or reordered line has to be changed here as well.
const char kPoseDefaults[] =
    "moveToCenter \"false\"\n"
    "spread 0.000000\n"
    "spreadXYZ 1 0 0\n"
    "shuffleSeed 0\n"
    "shuffleType 0\n"
    "distributeSeed 0\n"
    "distributeType \"None\"\n"
    "distributeSize 50.000000\n"
    "distributeParam1 50.000000\n"
    "distributeParam2 0.000000\n"
    "distributeParam2b 360.000000\n"  // not set: saved as the full turn it reads back as
    "distributeMenu1 \"XAxis\"\n"
    "distributeMenu2 \"Front\"\n"
    "distributeCheck1 1\n"
    "randomizeSeed 0\n"
    "randomizeDistance 0.000000\n"
    "randomizeXYZ 1 1 1\n"
    "moveXYZ 0\n"
    "moveDistance 0.000000\n"
    "moveDirection 0.000000 0.000000 0.000000\n"
    "moveDirectionVector 0.000000 0.000000 -1.000000\n"
    "localScale 100.000000 100.000000 100.000000\n"
    "globalScale 100.000000 100.000000 100.000000\n"
    "globalCenterRotation 0.000000 0.000000 0.000000\n"
    "localCenterRotation 0.000000 0.000000 0.000000\n";

// Each line of kPoseDefaults gets a different value, in at least one component, so a line lost on
// reading shows up in the round trip. A field added to the record needs a value here too, or the
// round trip can't notice its loss.
AnimPoseSettings everyFieldChanged() {
    AnimPoseSettings s;
    s.moveToCenter = true;
    // The fractions used here (-12.5, 123.25, 9.5) are exact in binary and fit in six decimals, so
    // printing and reading them again loses nothing.
    s.spread = -12.5;
    s.spreadXYZ[0] = false;
    s.spreadXYZ[2] = true;
    s.shuffleSeed = -2000000000;  // a tick seed above 2^31 as the 32-bit counter holds it
    s.shuffleType = -1;
    s.distributeSeed = 2147483647;
    s.distributeType = static_cast<int32_t>(DistributeType::FilledSquareZ);
    s.distributeSize = 123.25;
    s.distributeParam1 = 3;
    s.distributeParam2 = 45;
    s.distributeParam2b = 180;
    s.distributeMenu1 = static_cast<int32_t>(DistributeMenu1::YAxis);
    s.distributeMenu2 = static_cast<int32_t>(DistributeMenu2::RightConstrained);
    s.distributeCheck1 = false;
    s.randomizeSeed = 77;
    s.randomizeDistance = 9.5;
    s.randomizeXYZ[1] = false;
    s.moveXYZ = true;
    s.moveDistance = 4;
    s.moveDirection[0] = 1;
    s.moveDirectionVector[1] = 2;
    s.localScale[2] = 50;
    s.globalScale[0] = 200;
    s.globalCenterRotation[1] = 30;
    s.localCenterRotation[2] = -15;
    return s;
}

class FixedTicks : public AnimTickSource {
  public:
    int64_t tickMillis() const override {
        // The value needs more than 32 bits and has bit 31 set, so narrowing it to a seed both
        // drops the top part and turns it negative: 0x80000005 becomes -2147483643.
        return 0x1'8000'0005LL;  // low 32 bits 0x80000005
    }
};

// The handler is a plain function without room for a test's own state, so the text is copied to a
// variable at file level.
std::string lastPoseSettingsAlert;
void recordPoseSettingsAlert(const char* text, vlWindow*) {
    lastPoseSettingsAlert = text;
}

}  // namespace

TEST(AnimPoseSettingsBlock, WritesTheDefaultLines) {
    AnimPoseSettings s;
    EXPECT_EQ(recordLines(s), kPoseDefaults);
}

TEST(AnimPoseSettingsBlock, RoundTripIsByteExact) {
    AnimPoseSettings s = everyFieldChanged();
    const std::string first = recordLines(s);
    EXPECT_NE(first.find("shuffleSeed -2000000000\n"), std::string::npos);
    EXPECT_NE(first.find("distributeType \"FilledSquareZ\"\n"), std::string::npos);
    AnimPoseSettings back;
    ASSERT_EQ(readRecord(back, first), 0);
    EXPECT_EQ(recordLines(back), first);
    EXPECT_EQ(back.shuffleSeed, -2000000000);
}

TEST(AnimPoseSettingsBlock, EndAngleNotSetBecomesAFullTurn) {
    struct Case {
        const char* lines;
        double endAngle;
    };
    // An end angle that is missing, or is -10000 or less, counts as not set and lands one full
    // turn from the start. A start above zero turns backwards (45 - 360 = -315), while zero or a
    // negative start turns forwards (-30 + 360 = 330). -9999 is already a real angle and stays.
    const Case cases[] = {
        {"distributeParam2 45\n", -315},
        {"distributeParam2 0\n", 360},
        {"distributeParam2 -30\n", 330},
        {"distributeParam2 90\ndistributeParam2b -10000\n", -270},
        {"distributeParam2 90\ndistributeParam2b -10000.5\n", -270},
        {"distributeParam2 90\ndistributeParam2b -9999\n", -9999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        AnimPoseSettings s;
        ASSERT_EQ(readRecord(s, c.lines), 0);
        EXPECT_EQ(s.distributeParam2b, c.endAngle);
    }
}

// A record whose end angle is not set is saved with the angle reading gives it, so a saved record
// and the record read from it save the same bytes; a set angle is saved as it is.
TEST(AnimPoseSettingsBlock, UnsetEndAngleIsSavedAsItReadsBack) {
    struct Case {
        double start;
        double end;
        const char* line;
    };
    const Case cases[] = {
        {0, AnimPoseSettings::kEndAngleNotSet, "distributeParam2b 360.000000\n"},
        {45, AnimPoseSettings::kEndAngleNotSet, "distributeParam2b -315.000000\n"},
        {-30, -20000, "distributeParam2b 330.000000\n"},
        {90, -9999, "distributeParam2b -9999.000000\n"},
        {10, 200, "distributeParam2b 200.000000\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        AnimPoseSettings s;
        s.distributeParam2 = c.start;
        s.distributeParam2b = c.end;
        const std::string first = recordLines(s);
        EXPECT_NE(first.find(c.line), std::string::npos) << first;
        // The angle read back is now a set one: a start of 45 was saved with -315, which is above
        // -10000, so the second save prints it unchanged.
        AnimPoseSettings back;
        ASSERT_EQ(readRecord(back, first), 0);
        EXPECT_EQ(recordLines(back), first);
    }
}

TEST(AnimPoseSettingsBlock, NamesReadWithTheirDefaults) {
    struct Case {
        const char* lines;
        int32_t type, axis, face;
        bool centre;
    };
    // Unknown names such as Spiral, and circlez in the wrong case, end at 10205, the type of a
    // record without a type line. Middle after Top ends at 10244, not at the untouched 10248, so
    // an unknown face does not restore the record's own default. For moveToCenter only the word
    // false gives false here; even 0 reads as true.
    const Case cases[] = {
        {"distributeType \"Circle\"\n", 10214, 10242, 10248, false},
        {"distributeType Square\n", 10222, 10242, 10248, false},
        {"distributeType \"Spiral\"\ndistributeMenu1 \"ZAxis\"\n", 10205, 10242, 10248, false},
        {"distributeType circlez\n", 10205, 10242, 10248, false},
        {"distributeType DepthLine\ndistributeMenu1 YAxis\n", 10235, 10243, 10248, false},
        {"distributeMenu2 \"BackConstrained\"\n", 10205, 10242, 10251, false},
        {"distributeMenu2 \"Top\"\ndistributeMenu2 \"Middle\"\n", 10205, 10242, 10244, false},
        {"moveToCenter \"yes\"\n", 10205, 10242, 10248, true},
        {"moveToCenter 0\n", 10205, 10242, 10248, true},
        {"moveToCenter \"false\"\n", 10205, 10242, 10248, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        AnimPoseSettings s;
        ASSERT_EQ(readRecord(s, c.lines), 0);
        EXPECT_EQ(s.distributeType, c.type);
        EXPECT_EQ(s.distributeMenu1, c.axis);
        EXPECT_EQ(s.distributeMenu2, c.face);
        EXPECT_EQ(s.moveToCenter, c.centre);
    }
    // Circle is accepted on reading but is not the name that is written: the same value is saved
    // as CircleZ.
    AnimPoseSettings circle;
    ASSERT_EQ(readRecord(circle, "distributeType \"Circle\"\n"), 0);
    EXPECT_NE(recordLines(circle).find("distributeType \"CircleZ\"\n"), std::string::npos);
}

TEST(AnimPoseSettingsBlock, UnnamedValuesWriteTheirDefaults) {
    AnimPoseSettings s;
    // None of these three numbers has a name to save, so the text carries a default name and the
    // number itself is lost once the record is written.
    s.distributeType = 10208;
    s.distributeMenu1 = 7;
    s.distributeMenu2 = 10300;
    const std::string lines = recordLines(s);
    EXPECT_NE(lines.find("distributeType \"None\"\n"), std::string::npos);
    EXPECT_NE(lines.find("distributeMenu1 \"XAxis\"\n"), std::string::npos);
    EXPECT_NE(lines.find("distributeMenu2 \"Front\"\n"), std::string::npos);
}

TEST(AnimPoseSettingsBlock, VersionGate) {
    setAlertMessageHandler(recordPoseSettingsAlert);
    struct Case {
        const char* version;
        int result;
    };
    // 5.6 is the newest version accepted here. A nan compares false with every number, so a plain
    // "greater than" check would let it through; for it only the failure is tested, not the alert
    // text.
    const Case cases[] = {{"4.2", 0},  {"5.5", 0},  {"5.6", 0},
                          {"5.7", -1}, {"6.0", -1}, {"nan", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        // Without this, the text left by one rejected version would satisfy the check for the
        // next.
        lastPoseSettingsAlert.clear();
        AnimPoseSettings s;
        EXPECT_EQ(readRecord(s, std::string("animVersion ") + c.version + "\nspread 3\n"),
                  c.result);
        if (c.result == -1 && std::string(c.version) != "nan") {
            EXPECT_EQ(lastPoseSettingsAlert,
                      "The animation information in this file is incompatible with this version "
                      "of the software.");
        }
    }
    setAlertMessageHandler(nullptr);
}

TEST(AnimPoseSettingsBlock, DamagedLinesFailAndKeepTheField) {
    struct Case {
        const char* what;
        const char* lines;
    };
    // 99999999999 does not fit a 32-bit seed, whose largest value is 2147483647. In the last case
    // the foreign end line comes before the one readRecord appends, and the good spread line ahead
    // of it may already have been read, so spread is not among the fields compared.
    const Case cases[] = {
        {"number missing", "spread x\n"},
        {"seed not a number", "shuffleSeed many\n"},
        {"seed too large", "distributeSeed 99999999999\n"},
        {"infinite size", "distributeSize inf\n"},
        {"vector cut short", "localScale 1 2\n"},
        {"wrong class at end", "spread 1\nend AnimSequenceParams\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AnimPoseSettings s;
        EXPECT_EQ(readRecord(s, c.lines), -1);
        EXPECT_EQ(s.shuffleSeed, 0);
        EXPECT_EQ(s.distributeSeed, 0);
        EXPECT_EQ(s.distributeSize, 50);
    }
}

TEST(AnimPoseSettingsAssign, SeedsAndLayout) {
    const FixedTicks ticks;
    setAnimTickSource(&ticks);
    AnimPoseSettings source = everyFieldChanged();
    source.shuffleSeed = 0;
    source.distributeSeed = 0;
    source.randomizeSeed = 0;
    // Zero means "nothing to copy" for the type, so the target's CircleY has to survive, whereas a
    // zero seed is replaced by the current tick.
    source.distributeType = 0;
    AnimPoseSettings target;
    target.distributeType = static_cast<int32_t>(DistributeType::CircleY);
    target.assign(source);
    // The source is a local object, so the global pointer must be cleared before the test returns.
    // By now assign has already taken its ticks.
    setAnimTickSource(nullptr);
    const int32_t tick = static_cast<int32_t>(0x80000005u);
    EXPECT_EQ(target.shuffleSeed, tick);
    EXPECT_EQ(target.distributeSeed, tick);
    EXPECT_EQ(target.randomizeSeed, tick);
    EXPECT_EQ(target.distributeType, static_cast<int32_t>(DistributeType::CircleY));
    EXPECT_EQ(target.distributeSize, 123.25);

    // With nonzero seeds and a real type, assign replaces nothing, so the copy must save exactly
    // the same text as its source.
    AnimPoseSettings seeded = everyFieldChanged();
    AnimPoseSettings copy;
    copy.assign(seeded);
    EXPECT_EQ(recordLines(copy), recordLines(seeded));

    copy.reset();
    EXPECT_EQ(recordLines(copy), kPoseDefaults);
}
