/*
 * Checks how an ObjectXStyle is written, read back, copied and compared. The text tests write a
 * style through the keyword helpers, or read lines into one, and compare either the exact text or
 * a named list of its plain values. The copy tests start from a style whose values differ from the
 * defaults and from one another, so a dropped or swapped field shows, and they go through the copy
 * modes within one scene and across scenes. Other tests fix the rules between fields: the hole
 * follows the perimeter while its switches are on, unknown words fall back to a set value, and
 * material slots are held in range.
 */
#include "objects/object_x_style.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "materials/material_stack.h"
#include "materials/material_x.h"
#include "objects/object_classes.h"
#include "objects/profile_i.h"
#include "objects/profile_l.h"
#include "scene/scene_loader.h"
#include "scene/scene_x.h"
#include "tests/scene/keyword_lines.h"
#include "tests/support/started_program.h"

namespace object_x_style_test {

std::string lines(ObjectXStyle& style) {
    // Used wherever text is compared with a literal or searched.
    return keyword_lines::plainLines(keyword_lines::writeLines(style));
}

int readInto(ObjectXStyle& style, const std::string& text) {
    // Adds the line that closes the block, so callers give only its content; 0 means that it was
    // read.
    return keyword_lines::readLines(style, text + "end ObjectXStyle\n");
}

// Every plain value of a style by name, in declaration order; the tests compare these lists so
// that a field a reader, a writer or a copy forgets shows up by name.
using FieldList = std::vector<std::pair<std::string, double>>;

FieldList valueFields(const ObjectXStyle& s) {
    // Integers and switches become doubles without loss, so comparing with == stays exact. The
    // reading and copying tests see only the fields in this list, so a new plain field of the
    // style has to be added here to be covered.
    return {
        {"extrusionStyle", s.extrusionStyle()},
        {"frontMtlidx", s.frontMtlIdx()},
        {"backMtlidx", s.backMtlIdx()},
        {"partFlags", s.partFlags()},
        {"mitreMethod", s.mitreMethod()},
        {"spikeAngle", s.spikeAngle()},
        {"pullBackDistance", s.pullBackDistance()},
        {"frontFaceOffset", s.frontFaceOffset()},
        {"perimXScale", s.perimXScale()},
        {"holeXScale", s.holeXScale()},
        {"depth", s.depth()},
        {"trackProfile", s.trackProfile() ? 1 : 0},
        {"trackProperties", s.trackProperties() ? 1 : 0},
        {"trackXScale", s.trackXScale() ? 1 : 0},
        {"headCapType", s.headCapType()},
        {"headCapScale", s.headCapScale()},
        {"headCapOffset", s.headCapOffset()},
        {"tailCapType", s.tailCapType()},
        {"tailCapScale", s.tailCapScale()},
        {"tailCapOffset", s.tailCapOffset()},
        {"buildAxis", s.buildAxis()},
        {"buildAngleStart", s.buildAngleStart()},
        {"buildAngleEnd", s.buildAngleEnd()},
    };
}

// The list with the named values replaced; a name the list lacks fails the test.
FieldList withValues(FieldList fields, const FieldList& changes) {
    // The list came in by value, so the caller's defaults stay as they are and can serve the next
    // case.
    for (const auto& [name, value] : changes) {
        bool found = false;
        for (auto& field : fields) {
            if (field.first == name) {
                field.second = value;
                found = true;
            }
        }
        // Without this, a misspelt name in a table would change nothing and the case would quietly
        // test the wrong thing.
        EXPECT_TRUE(found) << name;
    }
    return fields;
}

void expectFields(const FieldList& actual, const FieldList& expected) {
    // Stops before the loop if the lengths differ, since it indexes both lists by the same
    // position. The names are not compared, because both lists come from valueFields and share its
    // order.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_EQ(actual[i].second, expected[i].second) << actual[i].first;
}

// Every entry and interval, materials and cached editor values included.
void expectSameProperties(const ProfileProperty& actual, const ProfileProperty& expected,
                          const char* what) {
    SCOPED_TRACE(what);
    // A failed ASSERT returns from this helper only; the test that called it carries on with its
    // next check.
    ASSERT_EQ(actual.entries.count(), expected.entries.count());
    for (int e = 0; e < actual.entries.count(); ++e) {
        const ProfileProperty::Entry& a = actual.entries[e];
        const ProfileProperty::Entry& b = expected.entries[e];
        // Entries are matched by position, so two lists with the same shapes in another order
        // count as different.
        EXPECT_EQ(a.shape, b.shape) << "entry " << e;
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(a.cached[k], b.cached[k]) << "entry " << e << " cached " << k;
        ASSERT_EQ(a.intervals.count(), b.intervals.count()) << "entry " << e;
        for (int i = 0; i < a.intervals.count(); ++i) {
            EXPECT_EQ(a.intervals[i].start, b.intervals[i].start) << "entry " << e << " " << i;
            EXPECT_EQ(a.intervals[i].end, b.intervals[i].end) << "entry " << e << " " << i;
            EXPECT_EQ(a.intervals[i].material, b.intervals[i].material)
                << "entry " << e << " " << i;
        }
    }
}

// Stack by stack, item by item, the material names.
void expectSameStacks(const MaterialSet& actual, const MaterialSet& expected, const char* what) {
    SCOPED_TRACE(what);
    ASSERT_EQ(actual.count(), expected.count());
    for (int s = 0; s < actual.count(); ++s) {
        ASSERT_NE(actual.at(s), nullptr) << "stack " << s;
        // The item counts must agree before the names are read by index from both stacks.
        ASSERT_EQ(actual.at(s)->itemCount(), expected.at(s)->itemCount()) << "stack " << s;
        for (int i = 0; i < actual.at(s)->itemCount(); ++i)
            EXPECT_STREQ(actual.at(s)->materialName(i), expected.at(s)->materialName(i))
                << "stack " << s << " item " << i;
    }
}

// Everything a copy carries but the profile names, whose handling depends on the copy mode.
void expectSameContent(ObjectXStyle& actual, ObjectXStyle& expected) {
    // Leaves out the style's name as well; callers that compare whole texts make the names equal
    // first.
    expectFields(valueFields(actual), valueFields(expected));
    expectSameProperties(actual.perimProperties(), expected.perimProperties(), "perimeter");
    expectSameProperties(actual.holeProperties(), expected.holeProperties(), "hole");
    expectSameStacks(actual.mainStacks(true), expected.mainStacks(true), "main front");
    expectSameStacks(actual.mainStacks(false), expected.mainStacks(false), "main back");
    expectSameStacks(actual.drawStacks(true), expected.drawStacks(true), "drawing front");
    expectSameStacks(actual.drawStacks(false), expected.drawStacks(false), "drawing back");
}

// The lines of a new style's default stack item.
constexpr char kDefaultStackItem[] =
    "begin MaterialStackItem\nmaterial \"defaultMtl\"\napplySpread 0\napplyWidth 100\n"
    "applyHeight 100\napplyCenter 0 0 0\nmappingStyle \"UVP\"\nblendingAmount 1\n"
    "blendingStyle \"Normal\"\ntilingStyle \"Repeat\"\ntilingX 1\ntilingY 1\nend "
    "MaterialStackItem\n";

class ObjectXStyleTest : public ::testing::Test {
  protected:
    void SetUp() override { started_program::start(); }
    SceneX scene;
};

TEST_F(ObjectXStyleTest, NewStandardStyleWritesDefaultsAndNoLatheLines) {
    auto* style = new ObjectXStyle(&scene, "s", ObjectXStyle::kAllParts);
    EXPECT_EQ(style->typeId(), 2);
    // While the three track switches are on, the hole's name, scale and properties are not
    // written, as they follow the perimeter. The text therefore has perim lines without any hole
    // counterparts.
    EXPECT_EQ(lines(*style),
              "name \"s\"\n"
              "extrusionStyle \"ExtrusionLumi\"\n"
              "trackProfile 1\ntrackProperties 1\ntrackXScale 1\n"
              "perim \"\"\n"
              "perimXScale 1.000000\n"
              "frontFaceOffset 0.000000\nspikeAngle 0.000000\npullBackDistance 0.100000\n"
              "depth 8.000000\n"
              "frontPart 1\nbackPart 1\nperimPart 1\nholePart 1\n"
              "frontMtlidx 0\nbackMtlidx 0\n"
              "begin perimProperties\n"
              "mtlInterval 0 0.000000 1.000000 0\n"
              "end perimProperties\n"
              // The one default stack of the main front list: the material library's stack
              // naming the default material.
              "begin MaterialStack 0\n" +
                  std::string(kDefaultStackItem) +
                  "end MaterialStack\n"
                  "mitreMethod fast\n");
    EXPECT_EQ(style->mainFrontStacks().count(), 1);
    // The back list starts empty, which is why the text above has only one stack block.
    EXPECT_EQ(style->mainBackStacks().count(), 0);
}

TEST_F(ObjectXStyleTest, EnumerationNamesAndLenientReading) {
    EXPECT_EQ(parseExtrusionStyle("ExtrusionNoodle"), 1);
    EXPECT_EQ(parseExtrusionStyle("ExtrusionLumiLathe"), 2);
    // Two words read as 2, but 2 is written as ExtrusionLumiLathe, so a style read with the other
    // word changes its spelling when saved.
    EXPECT_EQ(parseExtrusionStyle("ExtrusionLumiLong"), 2);
    EXPECT_EQ(parseExtrusionStyle("Whatever"), 0);
    EXPECT_STREQ(extrusionStyleName(2), "ExtrusionLumiLathe");
    // A number outside the list is written as the standard kind, the same kind that an unknown
    // word reads as.
    EXPECT_STREQ(extrusionStyleName(7), "ExtrusionLumi");
    const char* caps[] = {"None",    "Flat",  "Beveled",     "Pointed",
                          "Rounded", "Domed", "NotchedHead", "NotchedTail"};
    // Types run from 1 to 8 while the array starts at 0, hence t - 1. Each of these names reads
    // back as its own number.
    for (int t = 1; t <= 8; ++t) {
        EXPECT_STREQ(capTypeName(t), caps[t - 1]);
        EXPECT_EQ(parseCapType(caps[t - 1]), t);
    }
    // 0 and 9 are also written as None, so reading them back gives 1 and not the number that was
    // stored.
    EXPECT_STREQ(capTypeName(0), "None");
    EXPECT_STREQ(capTypeName(9), "None");
    // The words are matched by case: "flat" is unknown and becomes 1, None, although "Flat" is 2.
    // In the same way "Complex" falls back to the fast method, 0.
    EXPECT_EQ(parseCapType("flat"), 1);
    EXPECT_EQ(parseMitreMethod("complex"), 1);
    EXPECT_EQ(parseMitreMethod("Complex"), 0);
    EXPECT_EQ(parseBuildAxis("X"), 1);
    EXPECT_EQ(parseBuildAxis("Z"), 3);
    // An axis that is not listed reads as 2, Y, and not as 3, the Z that a new style starts with.
    EXPECT_EQ(parseBuildAxis("W"), 2);
}

TEST_F(ObjectXStyleTest, LatheStyleRoundTripsByteForByte) {
    new ProfileI(&scene, "bevel");
    new ProfileI(&scene, "inner");
    auto* style = new ObjectXStyle(&scene, "lathe", ObjectXStyle::kAllParts);
    style->setExtrusionStyle(kExtrusionLathe);
    style->setPerimProfile("bevel");
    style->setTrackProfile(false);  // also switches trackProperties off
    // Set after tracking is off, because a tracking style takes its hole profile from the
    // perimeter.
    style->setHoleProfile("inner");
    style->setTrackXScale(false);
    style->setPerimXScale(2.5);
    style->setHoleXScale(0.75);
    style->setDepth(12.25);
    // false clears the named bit, so the back part is switched off and the other parts stay on.
    style->setPartFlag(false, ObjectXStyle::kBackPart);
    style->setFrontMtlIdx(3);
    style->setHeadCapType(kCapDomed);
    // 0 is written as None, which reads back as 1, so this is the one value of the style that text
    // does not carry back exactly.
    style->setTailCapType(0);
    style->setHeadCapScale(12.5);
    style->setBuildAxis(kBuildAxisX);
    style->setBuildAngleEnd(180.0);
    style->setMitreMethod(kMitreComplex);
    // Splits the hole's interval only. With two intervals in the hole and one in the perimeter, a
    // reader that mixed up the two property blocks would show.
    ASSERT_EQ(ProfileProperty::splitAt(style->holeProperties().entries[0].intervals, 0.5), 0);
    const std::string first = keyword_lines::writeLines(*style);
    EXPECT_NE(first.find("hole \"inner\""), std::string::npos);
    EXPECT_NE(first.find("holeXScale 0.750000"), std::string::npos);
    EXPECT_NE(first.find("headCapType Domed"), std::string::npos);
    EXPECT_NE(first.find("tailCapType None"), std::string::npos);
    EXPECT_NE(first.find("buildAxis X"), std::string::npos);
    EXPECT_NE(first.find("begin holeProperties"), std::string::npos);

    auto* copy = new ObjectXStyle(&scene, "copy", ObjectXStyle::kAllParts);
    ASSERT_EQ(readInto(*copy, keyword_lines::plainLines(first).substr(9)), 0);
    EXPECT_EQ(copy->tailCapType(), kCapNone);  // 0 reads back as 1
    // Both styles live in one scene, so the same name must lead to the same profile object.
    EXPECT_EQ(copy->holeProfile(), style->holeProfile());
    EXPECT_TRUE(copy->compareAspect(kAspectHoleProperties, *style));
    // Undoes the change from 0 to 1 that reading made, and the shared name takes the name line out
    // of the comparison. Whatever still differs was lost on the way through the text.
    copy->setTailCapType(0);
    copy->setName("lathe_");
    style->setName("lathe_");
    EXPECT_EQ(keyword_lines::writeLines(*copy), keyword_lines::writeLines(*style));
}

// The lines every style writes around its lathe lines, for a style whose other fields are at
// their defaults.
std::string standardLines(const char* name, const char* kind, const std::string& latheLines) {
    // The lathe lines stand between the material indices and the property block. An empty string
    // gives the text of a style that is no lathe.
    return std::string("name \"") + name + "\"\n" + "extrusionStyle \"" + kind + "\"\n" +
           "trackProfile 1\ntrackProperties 1\ntrackXScale 1\n"
           "perim \"\"\n"
           "perimXScale 1.000000\n"
           "frontFaceOffset 0.000000\nspikeAngle 0.000000\npullBackDistance 0.100000\n"
           "depth 8.000000\n"
           "frontPart 1\nbackPart 1\nperimPart 1\nholePart 1\n"
           "frontMtlidx 0\nbackMtlidx 0\n" +
           latheLines +
           "begin perimProperties\n"
           "mtlInterval 0 0.000000 1.000000 0\n"
           "end perimProperties\n"
           "begin MaterialStack 0\n" +
           kDefaultStackItem +
           "end MaterialStack\n"
           "mitreMethod fast\n";
}

TEST_F(ObjectXStyleTest, LatheLinesHaveTheirSavedForm) {
    struct Case {
        const char* label;
        // Changes a style that is already a lathe. Null is not allowed: the case without changes
        // passes an empty function.
        void (*edit)(ObjectXStyle&);
        const char* latheLines;
    } cases[] = {
        {"defaults", [](ObjectXStyle&) {},
         "headCapType Flat\nheadCapScale 50\nheadCapOffset 0\n"
         "tailCapType Flat\ntailCapScale 50\ntailCapOffset 0\n"
         "buildAxis Z\nbuildAngleStart 0.000000\nbuildAngleEnd 360.000000\n"},
        // Scales and offsets take "%g" (six significant digits, exponent form when far from 1);
        // the angles "%f".
        {"every value set",
         [](ObjectXStyle& s) {
             s.setHeadCapType(kCapBeveled);
             s.setHeadCapScale(12.5);
             s.setHeadCapOffset(-3.25);
             s.setTailCapType(kCapNotchedTail);
             // With %g a number stays in plain form down to an exponent of -4, so 0.00015 is
             // written as it stands. 2.5e7, set next, has exponent 7, more than six digits can
             // show, and becomes 2.5e+07.
             s.setTailCapScale(0.00015);
             s.setTailCapOffset(2.5e7);
             s.setBuildAxis(kBuildAxisY);
             s.setBuildAngleStart(15.5);
             s.setBuildAngleEnd(270.0);
         },
         "headCapType Beveled\nheadCapScale 12.5\nheadCapOffset -3.25\n"
         "tailCapType NotchedTail\ntailCapScale 0.00015\ntailCapOffset 2.5e+07\n"
         "buildAxis Y\nbuildAngleStart 15.500000\nbuildAngleEnd 270.000000\n"},
        {"rounded and long",
         [](ObjectXStyle& s) {
             s.setHeadCapType(kCapPointed);
             // Seven digits are one too many: it is rounded to 1.23457e+06, so such a value does
             // not survive saving exactly.
             s.setHeadCapScale(1234567.0);
             // Exponent -5 is below the limit for the plain form, so this is written as 1e-05.
             s.setHeadCapOffset(1e-5);
             s.setTailCapType(kCapRounded);
             s.setTailCapScale(2.0 / 3.0);
             s.setTailCapOffset(-0.5);
             s.setBuildAxis(kBuildAxisX);
             s.setBuildAngleStart(-90.0);
             // %f keeps six decimals, so a third becomes 0.333333.
             s.setBuildAngleEnd(1.0 / 3.0);
         },
         "headCapType Pointed\nheadCapScale 1.23457e+06\nheadCapOffset 1e-05\n"
         "tailCapType Rounded\ntailCapScale 0.666667\ntailCapOffset -0.5\n"
         "buildAxis X\nbuildAngleStart -90.000000\nbuildAngleEnd 0.333333\n"},
        {"no axis line for an unlisted axis",
         [](ObjectXStyle& s) {
             s.setHeadCapType(kCapNotchedHead);
             s.setTailCapType(kCapDomed);
             // The setter stores a number outside the axes as it is, and the writer then leaves
             // out the whole buildAxis line.
             s.setBuildAxis(7);
         },
         "headCapType NotchedHead\nheadCapScale 50\nheadCapOffset 0\n"
         "tailCapType Domed\ntailCapScale 50\ntailCapOffset 0\n"
         "buildAngleStart 0.000000\nbuildAngleEnd 360.000000\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A local style is destroyed at the end of each round, so the name "lathe" is free again
        // for the next one.
        ObjectXStyle style(&scene, "lathe", ObjectXStyle::kAllParts);
        style.setExtrusionStyle(kExtrusionLathe);
        c.edit(style);
        EXPECT_EQ(lines(style), standardLines("lathe", "ExtrusionLumiLathe", c.latheLines));
        // The same values as a noodle: no lathe line at all.
        style.setExtrusionStyle(kExtrusionNoodle);
        // The lathe values are still in the style; the kind alone decides whether they are
        // written. They are therefore lost when a noodle is saved and read back.
        EXPECT_EQ(lines(style), standardLines("lathe", "ExtrusionNoodle", ""));
    }
}

TEST_F(ObjectXStyleTest, EachValueLineSetsItsOwnField) {
    struct Case {
        const char* text;
        // Only what the line changes against a new style. partFlags has one bit for each part,
        // front 1, back 2, perimeter 4 and hole 8, so "frontPart 0" leaves 14 of 15 and "holePart
        // 0" leaves 7. Some lines move a second field: perimXScale takes the hole scale along, and
        // trackProfile 0 switches trackProperties off.
        FieldList changes;
    } cases[] = {
        {"extrusionStyle \"ExtrusionNoodle\"", {{"extrusionStyle", 1}}},
        {"extrusionStyle ExtrusionLumiLathe", {{"extrusionStyle", 2}}},
        {"frontMtlidx 3", {{"frontMtlidx", 3}}},
        {"backMtlidx 4", {{"backMtlidx", 4}}},
        {"frontPart 0", {{"partFlags", 14}}},
        {"backPart off", {{"partFlags", 13}}},
        {"perimPart 0", {{"partFlags", 11}}},
        {"holePart 0", {{"partFlags", 7}}},
        {"holePart 0 frontPart 0 holePart 1", {{"partFlags", 14}}},
        {"mitreMethod complex", {{"mitreMethod", 1}}},
        {"spikeAngle 11.5", {{"spikeAngle", 11.5}}},
        {"pullBackDistance 0.35", {{"pullBackDistance", 0.35}}},
        {"frontFaceOffset 1.75", {{"frontFaceOffset", 1.75}}},
        {"perimXScale 2.25", {{"perimXScale", 2.25}, {"holeXScale", 2.25}}},
        {"holeXScale 0.625", {}},  // ignored while the hole scale tracks
        {"trackXScale 0\nholeXScale 0.625", {{"trackXScale", 0}, {"holeXScale", 0.625}}},
        {"depth 13.5", {{"depth", 13.5}}},
        {"depth \"2.5\"", {{"depth", 2.5}}},  // a quoted number reads like a bare one
        {"trackProfile 0", {{"trackProfile", 0}, {"trackProperties", 0}}},
        {"trackProperties off", {{"trackProperties", 0}}},
        {"trackXScale 0", {{"trackXScale", 0}}},
        {"headCapType Beveled", {{"headCapType", 3}}},
        {"headCapType None", {{"headCapType", 1}}},
        {"headCapScale 12.5", {{"headCapScale", 12.5}}},
        {"headCapScale \"17.25\"", {{"headCapScale", 17.25}}},
        {"headCapOffset -3.25", {{"headCapOffset", -3.25}}},
        {"tailCapType NotchedTail", {{"tailCapType", 8}}},
        {"tailCapType flat", {{"tailCapType", 1}}},
        {"tailCapScale 75.5", {{"tailCapScale", 75.5}}},
        {"tailCapScale 1.5e-05", {{"tailCapScale", 1.5e-05}}},
        {"tailCapOffset 0.125", {{"tailCapOffset", 0.125}}},
        {"buildAxis X", {{"buildAxis", 1}}},
        {"buildAxis Y", {{"buildAxis", 2}}},
        {"buildAxis x", {{"buildAxis", 2}}},
        {"buildAngleStart 15.5", {{"buildAngleStart", 15.5}}},
        {"buildAngleEnd 270", {{"buildAngleEnd", 270.0}}},
    };
    ObjectXStyle fresh(&scene, "fresh", ObjectXStyle::kAllParts);
    const FieldList defaults = valueFields(fresh);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A new style for each line, so that one case's change cannot hide or cause another's.
        ObjectXStyle style(&scene, "s", ObjectXStyle::kAllParts);
        ASSERT_EQ(readInto(style, std::string(c.text) + "\n"), 0);
        // The complete list is compared, so a line that also touched some other field fails here.
        expectFields(valueFields(style), withValues(defaults, c.changes));
    }
}

// A damaged number ("90.5deg") fails like a word: reading its leading digits would change the
// value silently.
TEST_F(ObjectXStyleTest, ValueLinesWithoutANumberFailAndKeepTheField) {
    const char* keywords[] = {"headCapScale",    "headCapOffset",   "tailCapScale", "tailCapOffset",
                              "buildAngleStart", "buildAngleEnd",   "depth",        "spikeAngle",
                              "perimXScale",     "frontFaceOffset", "frontMtlidx",  "backPart"};
    ObjectXStyle fresh(&scene, "fresh", ObjectXStyle::kAllParts);
    for (const char* keyword : keywords) {
        // One plain word and one number with letters behind it. Neither is a switch word, so
        // backPart, which accepts "off", refuses them too.
        for (const char* value : {" wide\n", " 90.5deg\n"}) {
            SCOPED_TRACE(std::string(keyword) + value);
            ObjectXStyle style(&scene, "s", ObjectXStyle::kAllParts);
            EXPECT_NE(readInto(style, std::string(keyword) + value), 0);
            // The read stops with an error, and the style must be as new in every listed field,
            // not just in the one that was named.
            expectFields(valueFields(style), valueFields(fresh));
        }
    }
}

TEST_F(ObjectXStyleTest, HandWrittenLatheBlockReadsIntoEveryField) {
    // The two profiles exist before the block names them, as they would in a scene that is being
    // loaded.
    new ProfileI(&scene, "bevel");
    new ProfileI(&scene, "inner");
    auto* style = new ObjectXStyle(&scene, "s", ObjectXStyle::kAllParts);
    // Written in the order and number format that the style itself uses, because the end of the
    // test compares it with the style's own output.
    const std::string block =
        "extrusionStyle \"ExtrusionLumiLathe\"\n"
        "trackProfile 0\ntrackProperties 0\ntrackXScale 0\n"
        "perim \"bevel\"\nhole \"inner\"\n"
        "perimXScale 2.250000\nholeXScale 0.625000\n"
        "frontFaceOffset 1.750000\nspikeAngle 11.500000\npullBackDistance 0.350000\n"
        "depth 13.500000\n"
        "frontPart 1\nbackPart 0\nperimPart 1\nholePart 0\n"
        "frontMtlidx 3\nbackMtlidx 4\n"
        "headCapType Domed\nheadCapScale 41\nheadCapOffset 2.5\n"
        "tailCapType NotchedHead\ntailCapScale 66\ntailCapOffset -1.25\n"
        "buildAxis X\nbuildAngleStart 22.500000\nbuildAngleEnd 300.000000\n"
        "begin perimProperties\n"
        "mtlInterval 0 0.000000 0.250000 1\nmtlInterval 0 0.250000 1.000000 2\n"
        "end perimProperties\n"
        "begin holeProperties\n"
        "mtlInterval 0 0.000000 0.500000 3\nmtlInterval 0 0.500000 1.000000 0\n"
        "end holeProperties\n"
        "mitreMethod complex\n";
    ASSERT_EQ(readInto(*style, block), 0);
    // partFlags is 5: front 1 plus perimeter 4, with back and hole switched off. Cap types 6 and 7
    // are Domed and NotchedHead.
    const FieldList expected = {
        {"extrusionStyle", 2},      {"frontMtlidx", 3},        {"backMtlidx", 4},
        {"partFlags", 5},           {"mitreMethod", 1},        {"spikeAngle", 11.5},
        {"pullBackDistance", 0.35}, {"frontFaceOffset", 1.75}, {"perimXScale", 2.25},
        {"holeXScale", 0.625},      {"depth", 13.5},           {"trackProfile", 0},
        {"trackProperties", 0},     {"trackXScale", 0},        {"headCapType", 6},
        {"headCapScale", 41},       {"headCapOffset", 2.5},    {"tailCapType", 7},
        {"tailCapScale", 66},       {"tailCapOffset", -1.25},  {"buildAxis", 1},
        {"buildAngleStart", 22.5},  {"buildAngleEnd", 300},
    };
    expectFields(valueFields(*style), expected);
    EXPECT_STREQ(style->perimName().name(), "bevel");
    EXPECT_STREQ(style->holeName().name(), "inner");
    // The new style already had one interval from 0 to 1 for shape 0. A count of 2 shows that the
    // lines read replaced it and were not added behind it.
    ASSERT_NE(style->perimPropertyAt(0), nullptr);
    ASSERT_EQ(style->perimPropertyAt(0)->intervals.count(), 2);
    EXPECT_EQ(style->perimPropertyAt(0)->intervals[0].end, 0.25);
    EXPECT_EQ(style->perimPropertyAt(0)->intervals[1].material, 2);
    ASSERT_NE(style->holePropertyAt(0), nullptr);
    ASSERT_EQ(style->holePropertyAt(0)->intervals.count(), 2);
    EXPECT_EQ(style->holePropertyAt(0)->intervals[0].end, 0.5);
    EXPECT_EQ(style->holePropertyAt(0)->intervals[0].material, 3);
    // Written again, the block is the one read (after the name line, before the stack).
    std::string written = lines(*style);
    const std::string stack =
        "begin MaterialStack 0\n" + std::string(kDefaultStackItem) + "end MaterialStack\n";
    const size_t at = written.find(stack);
    // Asserted before the erase, because std::string::erase throws when given npos as its
    // position.
    ASSERT_NE(at, std::string::npos);
    // The block named no stack, so the default one is still there and is written. It is cut out,
    // leaving just what was read.
    written.erase(at, stack.size());
    EXPECT_EQ(written, "name \"s\"\n" + block);
}

// A style with every field away from its default and from every other field's value, so that a
// copy that drops or swaps a field differs.
ObjectXStyle* makeDistinctStyle(SceneX& scene) {
    new ProfileI(&scene, "bevel");
    new ProfileI(&scene, "inner");
    auto* s = new ObjectXStyle(&scene, "source", ObjectXStyle::kAllParts);
    s->setExtrusionStyle(kExtrusionLathe);
    // The order matters from here on. Switching trackProfile off copies the perimeter's name into
    // the hole, so the hole's own name must come after the switch.
    s->setPerimProfile("bevel");
    s->setTrackProfile(false);
    s->setHoleProfile("inner");
    // With tracking left on, the perimeter scale would overwrite the hole's and the hole value set
    // below would be ignored.
    s->setTrackXScale(false);
    s->setPerimXScale(2.25);
    s->setHoleXScale(0.625);
    s->setFrontMtlIdx(3);
    s->setBackMtlIdx(4);
    // Clears 2 and 8 and leaves 5, a number that no other field of this style uses.
    s->setPartFlag(false, ObjectXStyle::kBackPart | ObjectXStyle::kHolePart);
    s->setMitreMethod(kMitreComplex);
    s->setSpikeAngle(11.5);
    s->setPullBackDistance(0.35);
    s->setFrontFaceOffset(1.75);
    s->setDepth(13.5);
    s->setHeadCapType(kCapDomed);
    s->setHeadCapScale(41.0);
    s->setHeadCapOffset(2.5);
    s->setTailCapType(kCapNotchedHead);
    s->setTailCapScale(66.0);
    s->setTailCapOffset(-1.25);
    s->setBuildAxis(kBuildAxisX);
    s->setBuildAngleStart(22.5);
    s->setBuildAngleEnd(300.0);
    // trackProperties went off with trackProfile; the two lists now differ.
    EXPECT_EQ(ProfileProperty::splitAt(s->perimProperties().entries[0].intervals, 0.25), 0);
    // The split gave both halves the old material. Changing the second makes the order of the
    // intervals visible to a comparison.
    s->perimProperties().entries[0].intervals[1].material = 2;
    s->perimProperties().entries[0].cached[0] = 1;
    EXPECT_EQ(ProfileProperty::splitAt(s->holeProperties().entries[0].intervals, 0.5), 0);
    // Shape 2 lands at position 1, so a copy that confused an entry's position with its shape
    // number would fail.
    EXPECT_EQ(s->holeProperties().addShape(2), 0);
    s->holeProperties().entries[1].intervals[0].material = 5;
    NameTable* names = scene.nameTable();
    // The material names need not belong to materials in the scene; a handle in the scene's name
    // table is enough here.
    s->mainStacks(true).at(0)->setMaterialAt(1, NameHandle(names, "Gold"));
    // Asking for these slots makes the lists grow: the main front list has three stacks, the main
    // back two, and the drawing back one. Each list also holds a name that the others lack, so a
    // copy that swaps two of them is found.
    s->materialStackForPart(2, true)->setMaterialAt(0, NameHandle(names, "Silver"));
    s->materialStackForPart(1, false)->setMaterialAt(0, NameHandle(names, "Copper"));
    s->drawMaterialStackForPart(3, true)->setMaterialAt(0, NameHandle(names, "Brass"));
    s->drawMaterialStackForPart(0, false)->setMaterialAt(2, NameHandle(names, "Tin"));
    return s;
}

TEST_F(ObjectXStyleTest, DistinctStyleDiffersFromANewOneInEveryField) {
    // Guards the copy test below: a field left at its default, or sharing its value with another
    // field, would let a dropped or swapped copy pass. Switches and enumerations are exempt from
    // the second rule (few values).
    ObjectXStyle* source = makeDistinctStyle(scene);
    ObjectXStyle fresh(&scene, "fresh", ObjectXStyle::kAllParts);
    const FieldList a = valueFields(*source);
    const FieldList b = valueFields(fresh);
    // Fields with so few possible values that two of them must coincide, such as the three
    // switches, which are all 0 here.
    auto few = [](const std::string& name) {
        return name.find("track") == 0 || name == "mitreMethod" || name == "buildAxis";
    };
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_NE(a[i].second, b[i].second) << a[i].first;
        // Each pair is compared once. The small integers were chosen for this: kind 2, front slot
        // 3, back slot 4, part flags 5, head cap 6 and tail cap 7.
        for (size_t k = i + 1; k < a.size(); ++k) {
            if (few(a[i].first) || few(a[k].first)) continue;
            EXPECT_NE(a[i].second, a[k].second) << a[i].first << " " << a[k].first;
        }
    }
}

TEST_F(ObjectXStyleTest, EveryCopyCarriesEveryField) {
    ObjectXStyle* source = makeDistinctStyle(scene);
    // A second style built the same way in its own scene stays untouched, and so can show after
    // each copy that the source was not altered.
    SceneX referenceScene;
    ObjectXStyle* reference = makeDistinctStyle(referenceScene);
    struct Case {
        const char* label;
        // The copy, made in the given scene.
        ObjectXStyle* (*make)(SceneX& target, ObjectXStyle& source);
        // Whether the copy goes into a scene that starts without the profiles, so that the copying
        // has to bring them along.
        bool otherScene;
        // False for mode 5, which carries the names over but brings no profiles into the target
        // scene.
        bool namesResolve;
    } cases[] = {
        {"cloneNamed",
         [](SceneX& t, ObjectXStyle& s) { return ObjectXStyle::cloneNamed(&t, "twin", s); }, false,
         true},
        {"copyFrom 0, same scene",
         [](SceneX& t, ObjectXStyle& s) { return ObjectXStyle::copyFrom(&t, s, 0); }, false, true},
        {"copyFrom 0", [](SceneX& t, ObjectXStyle& s) { return ObjectXStyle::copyFrom(&t, s, 0); },
         true, true},
        {"copyFrom 1", [](SceneX& t, ObjectXStyle& s) { return ObjectXStyle::copyFrom(&t, s, 1); },
         true, true},
        {"copyFrom 2", [](SceneX& t, ObjectXStyle& s) { return ObjectXStyle::copyFrom(&t, s, 2); },
         true, true},
        {"copyFrom 3", [](SceneX& t, ObjectXStyle& s) { return ObjectXStyle::copyFrom(&t, s, 3); },
         true, true},
        {"copyFrom 4", [](SceneX& t, ObjectXStyle& s) { return ObjectXStyle::copyFrom(&t, s, 4); },
         true, true},
        {"copyFrom 5", [](SceneX& t, ObjectXStyle& s) { return ObjectXStyle::copyFrom(&t, s, 5); },
         true, false},
        {"assignFrom 0",
         [](SceneX& t, ObjectXStyle& s) {
             auto* style = new ObjectXStyle(&t, "target", ObjectXStyle::kAllParts);
             style->assignFrom(s, 0);
             return style;
         },
         true, true},
        {"assignFrom 1",
         [](SceneX& t, ObjectXStyle& s) {
             auto* style = new ObjectXStyle(&t, "target", ObjectXStyle::kAllParts);
             style->assignFrom(s, 1);
             return style;
         },
         true, true},
        {"assignFrom 3, same scene",
         [](SceneX& t, ObjectXStyle& s) {
             auto* style = new ObjectXStyle(&t, "target", ObjectXStyle::kAllParts);
             style->assignFrom(s, 3);
             return style;
         },
         false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Made anew for each case. A profile brought over by one case would otherwise be found by
        // the next, and hide a mode that fails to copy it.
        SceneX other;
        SceneX& target = c.otherScene ? other : scene;
        ObjectXStyle* copy = c.make(target, *source);
        ASSERT_NE(copy, nullptr);
        ASSERT_NE(copy, source);
        expectSameContent(*copy, *source);
        EXPECT_STREQ(copy->perimName().name(), "bevel");
        EXPECT_STREQ(copy->holeName().name(), "inner");
        if (c.namesResolve) {
            ASSERT_NE(copy->perimProfile(), nullptr);
            ASSERT_NE(copy->holeProfile(), nullptr);
            // The profiles must be the target scene's own, not pointers back into the source's
            // scene.
            EXPECT_EQ(copy->perimProfile()->scene(), &target);
            EXPECT_EQ(copy->holeProfile()->scene(), &target);
            // The source has two different profiles; a copy that let the hole follow the perimeter
            // would have one profile for both.
            EXPECT_NE(copy->perimProfile(), copy->holeProfile());
        }
        // The copy's own lines match the source's, name aside.
        copy->setName("same");
        std::string expected = lines(*source);
        // Replaces everything up to the first line break, which is the name line, and keeps the
        // break itself.
        expected.replace(0, expected.find('\n'), "name \"same\"");
        EXPECT_EQ(lines(*copy), expected);
        // The source is left as it was.
        expectSameContent(*source, *reference);
        // In the shared scene the copy is removed, so that the next case finds just the source
        // there. In the other case the copy is left to its own scene.
        if (&target == &scene) delete copy;
    }
}

TEST_F(ObjectXStyleTest, ReadingAStandardBlockKeepsLatheDefaults) {
    auto* style = new ObjectXStyle(&scene, "s", ObjectXStyle::kAllParts);
    // Unknown words do not fail the read: "Strange" gives the standard kind and Q gives an axis.
    ASSERT_EQ(readInto(*style, "extrusionStyle \"Strange\"\nbuildAxis Q\ndepth 3\n"), 0);
    EXPECT_TRUE(style->isStandard());
    EXPECT_EQ(style->buildAxis(), kBuildAxisY);  // unlisted axis reads as Y, not the default Z
    // None of the lathe values was in the block, so they are still those of a new style.
    EXPECT_EQ(style->headCapType(), 2);
    EXPECT_EQ(style->headCapScale(), 50.0);
    EXPECT_EQ(style->tailCapOffset(), 0.0);
    EXPECT_EQ(style->buildAngleEnd(), 360.0);
    EXPECT_EQ(style->depth(), 3.0);

    // Read into the same style as before, which shows that a later block changes the kind of a
    // style already in use.
    ASSERT_EQ(readInto(*style, "extrusionStyle ExtrusionLumiLong\n"), 0);
    EXPECT_TRUE(style->isLathe());
    EXPECT_NE(lines(*style).find("\"ExtrusionLumiLathe\""), std::string::npos);
    // 0 is not an axis either, so no axis line is written, and a style read from this text would
    // keep its default axis.
    style->setBuildAxis(0);
    EXPECT_EQ(lines(*style).find("buildAxis"), std::string::npos);
}

TEST_F(ObjectXStyleTest, TrackProfileDecidesWhetherHoleLinesCount) {
    new ProfileI(&scene, "a");
    new ProfileI(&scene, "b");
    auto* style = new ObjectXStyle(&scene, "s", ObjectXStyle::kAllParts);
    // The hole line is accepted and the read succeeds, but while tracking is on the hole's name
    // stays the perimeter's.
    ASSERT_EQ(readInto(*style, "trackProfile 1\nperim \"a\"\nhole \"b\"\n"), 0);
    EXPECT_STREQ(style->holeName().name(), "a");
    EXPECT_EQ(style->holeProfile(), style->perimProfile());

    auto* other = new ObjectXStyle(&scene, "t", ObjectXStyle::kAllParts);
    // The switch comes before the perim line, so the hole no longer follows when "a" is read. With
    // no hole line its name stays empty and it has no profile.
    ASSERT_EQ(readInto(*other, "trackProfile 0\nperim \"a\"\n"), 0);
    EXPECT_STREQ(other->holeName().name(), "");
    EXPECT_EQ(other->holeProfile(), nullptr);
    EXPECT_FALSE(other->trackProperties());
}

TEST_F(ObjectXStyleTest, NumberedLibraryNamesFallBackToTheLibraryProfile) {
    // The two classes matter: the number is dropped only where the shorter name belongs to a
    // ProfileL, so the ProfileI "Mine" does not serve as a fallback.
    new ProfileL(&scene, "Basic, Flat Sides");
    new ProfileI(&scene, "Mine");
    struct Case {
        const char* read;
        // The name that the style ends up with. A suffix of one or two digits is dropped if the
        // fallback exists; three digits are kept, and so is ".5", which has nothing in front of
        // the dot.
        const char* named;
    } cases[] = {
        {"Basic, Flat Sides.12", "Basic, Flat Sides"},
        {"Basic, Flat Sides.1", "Basic, Flat Sides"},
        {"Basic, Flat Sides.123", "Basic, Flat Sides.123"},
        {"Mine.01", "Mine.01"},      // not a library profile
        {"Absent.02", "Absent.02"},  // nothing of that name
        {".5", ".5"},
    };
    for (const Case& c : cases) {
        auto* style = new ObjectXStyle(&scene, nullptr, ObjectXStyle::kAllParts);
        ASSERT_EQ(readInto(*style, std::string("perim \"") + c.read + "\"\n"), 0) << c.read;
        EXPECT_STREQ(style->perimName().name(), c.named) << c.read;
        // Removed before the next case, so that the scene holds no leftover unnamed styles.
        delete style;
    }
}

TEST_F(ObjectXStyleTest, SettersPushEvenWhenValueIsIgnored) {
    auto* style = new ObjectXStyle(&scene, "s", ObjectXStyle::kAllParts);
    // Follows the expected count: it is raised with ++ where a push must happen and used as it is
    // where none may.
    int pushes = style->pushCount();
    // setMitreMethod compares first, so giving it the value it already has pushes nothing.
    style->setMitreMethod(kMitreFast);
    EXPECT_EQ(style->pushCount(), pushes);
    style->setMitreMethod(kMitreComplex);
    EXPECT_EQ(style->pushCount(), ++pushes);
    style->setHoleXScale(4.0);  // ignored while trackXScale is on
    EXPECT_EQ(style->pushCount(), ++pushes);
    EXPECT_EQ(style->holeXScale(), 1.0);
    // 8 is already the depth, and the call still pushes; the setters do not agree on this.
    style->setDepth(8.0);
    EXPECT_EQ(style->pushCount(), ++pushes);
    // Changing the kind does not push, even though the value really changes.
    style->setExtrusionStyle(kExtrusionNoodle);
    EXPECT_EQ(style->pushCount(), pushes);

    // The rule from both sides: with tracking on the hole scale follows to 3, switching off keeps
    // that 3, and the later 5 no longer reaches it.
    style->setPerimXScale(3.0);
    EXPECT_EQ(style->holeXScale(), 3.0);
    style->setTrackXScale(false);
    EXPECT_EQ(style->holeXScale(), 3.0);
    style->setPerimXScale(5.0);
    EXPECT_EQ(style->holeXScale(), 3.0);
}

TEST_F(ObjectXStyleTest, EqualsIgnoresKindAndMaterialNameSuffixes) {
    auto* a = new ObjectXStyle(&scene, "a", ObjectXStyle::kAllParts);
    auto* b = new ObjectXStyle(&scene, "b", ObjectXStyle::kAllParts);
    b->setExtrusionStyle(kExtrusionLathe);
    // The pull-back distance does not count for equals either, so these two styles are still
    // equal.
    b->setPullBackDistance(0.7);
    EXPECT_TRUE(a->equals(*b));

    a->resetToDefaults();
    b->resetToDefaults();
    // The names differ only in the number behind the dot, which the comparison leaves out.
    a->mainFrontStacks().at(0)->setMaterialAt(0, NameHandle(scene.nameTable(), "Gold.1"));
    b->mainFrontStacks().at(0)->setMaterialAt(0, NameHandle(scene.nameTable(), "Gold.2"));
    EXPECT_TRUE(a->equals(*b));
    // resetToDefaults leaves a front stack at index 1, which a newly made style does not have; a
    // different name there makes the styles unequal.
    b->mainFrontStacks().at(1)->setMaterialAt(0, NameHandle(scene.nameTable(), "Silver"));
    EXPECT_FALSE(a->equals(*b));
    b->resetToDefaults();
    b->mainBackStacks().append(newMaterialStack());  // one stack more in the back list
    EXPECT_FALSE(a->equals(*b));
    b->resetToDefaults();
    b->setDepth(1.0);
    EXPECT_FALSE(a->equals(*b));

    // NaN compares unequal to itself, so a style with such a depth is not even equal to itself.
    a->setDepth(std::nan(""));
    EXPECT_FALSE(a->equals(*a));
}

TEST_F(ObjectXStyleTest, MaterialAspectAcceptsAnExtraDefaultStack) {
    auto* a = new ObjectXStyle(&scene, "a", ObjectXStyle::kAllParts);
    auto* b = new ObjectXStyle(&scene, "b", ObjectXStyle::kAllParts);
    // Adds empty stacks to both, so each front list has three stacks that match pairwise.
    for (int i = 0; i < 2; ++i) {
        a->mainFrontStacks().append(newMaterialStack());
        b->mainFrontStacks().append(newMaterialStack());
    }
    std::unique_ptr<PartMaterialStack> extra = newMaterialStack();
    extra->setMaterialAt(0, NameHandle(scene.nameTable(), "defaultMtl"));
    // b is now one stack longer. The comparison accepts that because the extra stack names
    // defaultMtl, and it must do so whichever style is asked.
    b->mainFrontStacks().append(std::move(extra));
    EXPECT_TRUE(a->compareAspect(kAspectMaterials, *b));
    EXPECT_TRUE(b->compareAspect(kAspectMaterials, *a));
    b->mainFrontStacks().append(newMaterialStack());  // empty: not a default stack
    EXPECT_FALSE(a->compareAspect(kAspectMaterials, *b));
    EXPECT_FALSE(a->compareAspect(9, *b));
}

TEST_F(ObjectXStyleTest, BadBlocksFailWithoutHarm) {
    auto* style = new ObjectXStyle(&scene, "s", ObjectXStyle::kAllParts);
    // An unknown block and slots outside the range fail the read, unlike an unknown word in a
    // value line, which is replaced by a fallback.
    EXPECT_NE(readInto(*style, "begin Gadget\n"), 0);
    EXPECT_NE(readInto(*style, "begin MaterialStack 99\n"), 0);
    EXPECT_NE(readInto(*style, "begin MaterialStack -1\n"), 0);
    // Only the default stack a new style starts with.
    EXPECT_EQ(style->mainFrontStacks().count(), 1);
    // Calls the reader directly, because readInto would add the right closing line and this test
    // needs the wrong one.
    EXPECT_NE(keyword_lines::readLines(*style, "depth 2\nend Other\n"), 0);
}

TEST_F(ObjectXStyleTest, CopiesCarryProfilesByMode) {
    new ProfileI(&scene, "bevel");
    auto* source = new ObjectXStyle(&scene, "s", ObjectXStyle::kAllParts);
    source->setPerimProfile("bevel");
    source->setDepth(2.0);

    SceneX other;
    // The target scene has no profile named "bevel", so mode 2 makes one there.
    ObjectXStyle* copy = ObjectXStyle::copyFrom(&other, *source, 2);
    ASSERT_NE(copy->perimProfile(), nullptr);
    EXPECT_NE(copy->perimProfile(), source->perimProfile());
    // The source tracks its perimeter and the copy does too, so one profile serves both.
    EXPECT_EQ(copy->holeProfile(), copy->perimProfile());
    EXPECT_EQ(copy->depth(), 2.0);

    SceneX third;
    ObjectXStyle* bare = ObjectXStyle::copyFrom(&third, *source, 5);
    EXPECT_STREQ(bare->perimName().name(), "bevel");
    // Mode 5 keeps the name only; with no such profile in the third scene, nothing is found behind
    // it.
    EXPECT_EQ(bare->perimProfile(), nullptr);

    ObjectXStyle* clone = ObjectXStyle::cloneNamed(&scene, "twin", *source);
    EXPECT_TRUE(clone->equals(*source));
    EXPECT_TRUE(clone->compareAspect(kAspectPerimProfile, *source));

    auto* target = new ObjectXStyle(&other, "t", ObjectXStyle::kAllParts);
    target->assignFrom(*source, 1);
    // The earlier copy already put "bevel" into this scene, and assigning uses that profile
    // instead of making a second one.
    EXPECT_EQ(target->perimProfile(), copy->perimProfile());
    EXPECT_EQ(target->depth(), 2.0);
}

TEST_F(ObjectXStyleTest, CopyModesForMissingLibraryAndExistingProfiles) {
    new ProfileL(&scene, "Lib");
    auto* source = new ObjectXStyle(&scene, "s", ObjectXStyle::kAllParts);
    source->setPerimProfile("Lib");

    // Mode 2 uses a library profile of that name already in the target.
    SceneX other;
    auto* present = new ProfileL(&other, "Lib");
    ObjectXStyle* copy = ObjectXStyle::copyFrom(&other, *source, 2);
    // Compared by address: the profile that was there before is used, not a new one next to it.
    EXPECT_EQ(copy->perimProfile(), present);

    // Mode 0 into a scene holding a profile of that name and class assigns into it.
    new ProfileI(&scene, "Own");
    source->setPerimProfile("Own");
    SceneX third;
    auto* own = new ProfileI(&third, "Own");
    // The two layers are markers. "new" on the target's profile afterwards proves that the
    // source's content was assigned into the existing object.
    own->setLayer("old");
    dynamic_cast<ProfileI*>(source->perimProfile())->setLayer("new");
    ObjectXStyle* assigned = ObjectXStyle::copyFrom(&third, *source, 0);
    // The target's profile keeps its identity, so other styles in that scene that use it see the
    // new content too.
    EXPECT_EQ(assigned->perimProfile(), own);
    EXPECT_STREQ(own->layer(), "new");

    // A name that resolves to nothing: mode 5 keeps it, other modes drop it, and assignFrom
    // leaves the target's name alone.
    source->setPerimProfile("Gone");
    SceneX fourth;
    EXPECT_STREQ(ObjectXStyle::copyFrom(&fourth, *source, 5)->perimName().name(), "Gone");
    EXPECT_STREQ(ObjectXStyle::copyFrom(&fourth, *source, 1)->perimName().name(), "");
    new ProfileI(&fourth, "Kept");
    auto* target = new ObjectXStyle(&fourth, "t", ObjectXStyle::kAllParts);
    // Gives the target a name that works, so it can be seen that the unresolved one does not
    // replace it.
    target->setPerimProfile("Kept");
    target->assignFrom(*source, 0);
    EXPECT_STREQ(target->perimName().name(), "Kept");
}

TEST_F(ObjectXStyleTest, MaterialSlotsFromFilesStayInRange) {
    auto* style = new ObjectXStyle(&scene, "s", ObjectXStyle::kAllParts);
    ASSERT_EQ(readInto(*style, "frontMtlidx 4\nbackMtlidx on\n"), 0);
    EXPECT_EQ(style->frontMtlIdx(), 4);
    // The number reader accepts the switch word "on" as 1, here as well.
    EXPECT_EQ(style->backMtlIdx(), 1);
    ASSERT_EQ(readInto(*style, "frontMtlidx 1000000\nbackMtlidx -7\n"), 0);
    // Values are held to 0 to 5, the slots that materialStackForPart accepts: a million becomes 5
    // and -7 becomes 0. The read does not fail for them.
    EXPECT_EQ(style->frontMtlIdx(), 5);
    EXPECT_EQ(style->backMtlIdx(), 0);
}

TEST_F(ObjectXStyleTest, SwitchesCopyPerimeterIntoHoleAndAspectsUseEffectiveValues) {
    auto* perim = new ProfileI(&scene, "a");
    auto* hole = new ProfileI(&scene, "b");
    auto* style = new ObjectXStyle(&scene, "s", ObjectXStyle::kAllParts);
    style->setPerimProfile("a");
    style->setTrackProfile(false);
    EXPECT_FALSE(style->trackProperties());
    // Switching off starts the hole with a copy of the perimeter's name, so the bevel stays the
    // same until a hole profile is set.
    EXPECT_STREQ(style->holeName().name(), "a");
    style->setHoleProfile("b");
    EXPECT_EQ(style->holeProfile(), hole);

    // A tracking style's effective hole is its perimeter.
    auto* tracking = new ObjectXStyle(&scene, "t", ObjectXStyle::kAllParts);
    tracking->setPerimProfile("b");
    // This style's own hole is "b", and the other has no hole of its own but a perimeter "b". The
    // aspect compares what each one really uses.
    EXPECT_TRUE(style->compareAspect(kAspectHoleProfile, *tracking));
    EXPECT_FALSE(style->compareAspect(kAspectPerimProfile, *tracking));

    ASSERT_EQ(ProfileProperty::splitAt(style->perimProperties().entries[0].intervals, 0.25), 0);
    EXPECT_FALSE(style->compareAspect(kAspectPerimProperties, *tracking));
    // The split went into the perimeter list only. The hole list has been separate since
    // trackProperties went off, so it still matches the default.
    EXPECT_TRUE(style->compareAspect(kAspectHoleProperties, *tracking));
    // The switch was off already, and setting it to off again still copies. A hole list edited by
    // hand would be overwritten by such a call.
    style->setTrackProperties(false);  // copies the split perimeter list into the hole
    EXPECT_FALSE(style->compareAspect(kAspectHoleProperties, *tracking));

    // Marking reaches both profiles, because the style has a hole profile of its own at this
    // point.
    style->markWithDependencies();
    EXPECT_TRUE(style->isMarked());
    EXPECT_TRUE(perim->isMarked());
    EXPECT_TRUE(hole->isMarked());

    style->setTrackProfile(true);
    // Turning tracking on again gives up "b": the hole takes the perimeter's name.
    EXPECT_STREQ(style->holeName().name(), "a");
}

// A style copied into another scene names its materials in that scene's table: the scene it came
// from may be freed first, and the copy must neither lose the names nor release handles into the
// freed table when its own scene goes.
TEST_F(ObjectXStyleTest, CopiesIntoAnotherSceneOutliveTheSourceScene) {
    struct Case {
        const char* label;
        // Makes the copy in the target scene while the source scene still exists.
        ObjectXStyle* (*make)(SceneX& target, ObjectXStyle& source);
    } cases[] = {
        {"cloneNamed",
         [](SceneX& t, ObjectXStyle& s) { return ObjectXStyle::cloneNamed(&t, "twin", s); }},
        {"copyFrom 5", [](SceneX& t, ObjectXStyle& s) { return ObjectXStyle::copyFrom(&t, s, 5); }},
        {"cloneMember",
         [](SceneX& t, ObjectXStyle& s) {
             // cloneMember returns a general member type; if the cast did not fit, the null would
             // be caught by the assert after the call.
             return dynamic_cast<ObjectXStyle*>(cloneMember(&t, &s, "library style"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Declared outside the inner block, so it outlives the source scene, and is itself
        // destroyed at the end of each round with the copy inside. A handle still tied to the
        // freed table would be released at that moment.
        SceneX target;
        ObjectXStyle* copy = nullptr;
        {
            // Held by a unique_ptr inside the block, so the whole source scene is freed at the
            // closing brace, before any check of the copy.
            auto source = std::make_unique<SceneX>();
            new MaterialX(source.get(), "Red");
            auto* style = new ObjectXStyle(source.get(), "library style", ObjectXStyle::kAllParts);
            style->mainFrontStacks().at(0)->setMaterialAt(0,
                                                          NameHandle(source->nameTable(), "Red"));
            // The drawing back list starts empty. Its stack gets the name "Unmade", which has no
            // material in either scene, so the copy has to carry the name itself.
            style->drawBackStacks().append(newMaterialStack());
            style->drawBackStacks().at(0)->setMaterialAt(0,
                                                         NameHandle(source->nameTable(), "Unmade"));
            copy = c.make(target, *style);
            ASSERT_NE(copy, nullptr);
        }
        // From here on the source is gone, and the name can only come from what the copy holds.
        EXPECT_STREQ(copy->mainFrontStacks().at(0)->materialName(0), "Red");
        ASSERT_EQ(copy->drawBackStacks().count(), 1);
        EXPECT_STREQ(copy->drawBackStacks().at(0)->materialName(0), "Unmade");
        // Goes through all four lists, main and drawing, front and back, since a single list
        // copied with its old handles would be enough to break the rule.
        for (bool front : {true, false}) {
            for (const MaterialSet* set : {&copy->mainStacks(front), &copy->drawStacks(front)}) {
                for (int s = 0; s < set->count(); ++s) {
                    auto* stack = dynamic_cast<MaterialStack*>(set->at(s));
                    ASSERT_NE(stack, nullptr);
                    for (int i = 0; i < stack->itemCount(); ++i) {
                        const NameHandle& name = stack->item(i)->materialHandle();
                        // An empty handle names nothing, so its table is not checked.
                        if (!name.isEmpty()) {
                            // Equal text would not be enough: the handle must belong to the
                            // target's own table, which lives as long as the copy's scene.
                            EXPECT_EQ(name.table(), target.nameTable());
                        }
                    }
                }
            }
        }
    }
}

}  // namespace object_x_style_test
