#include "objects/object_x_style.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "objects/object_classes.h"
#include "objects/profile_i.h"
#include "objects/profile_l.h"
#include "scene/scene_x.h"
#include "tests/scene/keyword_lines.h"

namespace object_x_style_test {

std::string lines(ObjectXStyle& style) {
    return keyword_lines::plainLines(keyword_lines::writeLines(style));
}

int readInto(ObjectXStyle& style, const std::string& text) {
    return keyword_lines::readLines(style, text + "end ObjectXStyle\n");
}

class ObjectXStyleTest : public ::testing::Test {
  protected:
    void SetUp() override { registerObjectClasses(); }
    SceneX scene;
};

TEST_F(ObjectXStyleTest, NewStandardStyleWritesDefaultsAndNoLatheLines) {
    auto* style = new ObjectXStyle(&scene, "s", ObjectXStyle::kAllParts);
    EXPECT_EQ(style->typeId(), 2);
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
              // The one default stack of the main front list (its lines are the material
              // library's; the stand-in stack writes none).
              "begin MaterialStack 0\n"
              "end MaterialStack\n"
              "mitreMethod fast\n");
    EXPECT_EQ(style->mainFrontStacks().count(), 1);
    EXPECT_EQ(style->mainBackStacks().count(), 0);
}

TEST_F(ObjectXStyleTest, EnumerationNamesAndLenientReading) {
    EXPECT_EQ(parseExtrusionStyle("ExtrusionNoodle"), 1);
    EXPECT_EQ(parseExtrusionStyle("ExtrusionLumiLathe"), 2);
    EXPECT_EQ(parseExtrusionStyle("ExtrusionLumiLong"), 2);
    EXPECT_EQ(parseExtrusionStyle("Whatever"), 0);
    EXPECT_STREQ(extrusionStyleName(2), "ExtrusionLumiLathe");
    EXPECT_STREQ(extrusionStyleName(7), "ExtrusionLumi");
    const char* caps[] = {"None",    "Flat",  "Beveled",     "Pointed",
                          "Rounded", "Domed", "NotchedHead", "NotchedTail"};
    for (int t = 1; t <= 8; ++t) {
        EXPECT_STREQ(capTypeName(t), caps[t - 1]);
        EXPECT_EQ(parseCapType(caps[t - 1]), t);
    }
    EXPECT_STREQ(capTypeName(0), "None");
    EXPECT_STREQ(capTypeName(9), "None");
    EXPECT_EQ(parseCapType("flat"), 1);
    EXPECT_EQ(parseMitreMethod("complex"), 1);
    EXPECT_EQ(parseMitreMethod("Complex"), 0);
    EXPECT_EQ(parseBuildAxis("X"), 1);
    EXPECT_EQ(parseBuildAxis("Z"), 3);
    EXPECT_EQ(parseBuildAxis("W"), 2);
}

TEST_F(ObjectXStyleTest, LatheStyleRoundTripsByteForByte) {
    new ProfileI(&scene, "bevel");
    new ProfileI(&scene, "inner");
    auto* style = new ObjectXStyle(&scene, "lathe", ObjectXStyle::kAllParts);
    style->setExtrusionStyle(kExtrusionLathe);
    style->setPerimProfile("bevel");
    style->setTrackProfile(false);  // also switches trackProperties off
    style->setHoleProfile("inner");
    style->setTrackXScale(false);
    style->setPerimXScale(2.5);
    style->setHoleXScale(0.75);
    style->setDepth(12.25);
    style->setPartFlag(false, ObjectXStyle::kBackPart);
    style->setFrontMtlIdx(3);
    style->setHeadCapType(kCapDomed);
    style->setTailCapType(0);
    style->setHeadCapScale(12.5);
    style->setBuildAxis(kBuildAxisX);
    style->setBuildAngleEnd(180.0);
    style->setMitreMethod(kMitreComplex);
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
    EXPECT_EQ(copy->holeProfile(), style->holeProfile());
    EXPECT_TRUE(copy->compareAspect(kAspectHoleProperties, *style));
    copy->setTailCapType(0);
    copy->setName("lathe_");
    style->setName("lathe_");
    EXPECT_EQ(keyword_lines::writeLines(*copy), keyword_lines::writeLines(*style));
}

TEST_F(ObjectXStyleTest, ReadingAStandardBlockKeepsLatheDefaults) {
    auto* style = new ObjectXStyle(&scene, "s", ObjectXStyle::kAllParts);
    ASSERT_EQ(readInto(*style, "extrusionStyle \"Strange\"\nbuildAxis Q\ndepth 3\n"), 0);
    EXPECT_TRUE(style->isStandard());
    EXPECT_EQ(style->buildAxis(), kBuildAxisY);  // unlisted axis reads as Y, not the default Z
    EXPECT_EQ(style->headCapType(), 2);
    EXPECT_EQ(style->headCapScale(), 50.0);
    EXPECT_EQ(style->tailCapOffset(), 0.0);
    EXPECT_EQ(style->buildAngleEnd(), 360.0);
    EXPECT_EQ(style->depth(), 3.0);

    ASSERT_EQ(readInto(*style, "extrusionStyle ExtrusionLumiLong\n"), 0);
    EXPECT_TRUE(style->isLathe());
    EXPECT_NE(lines(*style).find("\"ExtrusionLumiLathe\""), std::string::npos);
    style->setBuildAxis(0);
    EXPECT_EQ(lines(*style).find("buildAxis"), std::string::npos);
}

TEST_F(ObjectXStyleTest, TrackProfileDecidesWhetherHoleLinesCount) {
    new ProfileI(&scene, "a");
    new ProfileI(&scene, "b");
    auto* style = new ObjectXStyle(&scene, "s", ObjectXStyle::kAllParts);
    ASSERT_EQ(readInto(*style, "trackProfile 1\nperim \"a\"\nhole \"b\"\n"), 0);
    EXPECT_STREQ(style->holeName().name(), "a");
    EXPECT_EQ(style->holeProfile(), style->perimProfile());

    auto* other = new ObjectXStyle(&scene, "t", ObjectXStyle::kAllParts);
    ASSERT_EQ(readInto(*other, "trackProfile 0\nperim \"a\"\n"), 0);
    EXPECT_STREQ(other->holeName().name(), "");
    EXPECT_EQ(other->holeProfile(), nullptr);
    EXPECT_FALSE(other->trackProperties());
}

TEST_F(ObjectXStyleTest, NumberedLibraryNamesFallBackToTheLibraryProfile) {
    new ProfileL(&scene, "Basic, Flat Sides");
    new ProfileI(&scene, "Mine");
    struct Case {
        const char* read;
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
        delete style;
    }
}

TEST_F(ObjectXStyleTest, SettersPushEvenWhenValueIsIgnored) {
    auto* style = new ObjectXStyle(&scene, "s", ObjectXStyle::kAllParts);
    int pushes = style->pushCount();
    style->setMitreMethod(kMitreFast);
    EXPECT_EQ(style->pushCount(), pushes);
    style->setMitreMethod(kMitreComplex);
    EXPECT_EQ(style->pushCount(), ++pushes);
    style->setHoleXScale(4.0);  // ignored while trackXScale is on
    EXPECT_EQ(style->pushCount(), ++pushes);
    EXPECT_EQ(style->holeXScale(), 1.0);
    style->setDepth(8.0);
    EXPECT_EQ(style->pushCount(), ++pushes);
    style->setExtrusionStyle(kExtrusionNoodle);
    EXPECT_EQ(style->pushCount(), pushes);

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
    b->setPullBackDistance(0.7);
    EXPECT_TRUE(a->equals(*b));

    a->resetToDefaults();
    b->resetToDefaults();
    a->mainFrontStacks().at(0)->setMaterialAt(0, NameHandle(scene.nameTable(), "Gold.1"));
    b->mainFrontStacks().at(0)->setMaterialAt(0, NameHandle(scene.nameTable(), "Gold.2"));
    EXPECT_TRUE(a->equals(*b));
    b->mainFrontStacks().at(1)->setMaterialAt(0, NameHandle(scene.nameTable(), "Silver"));
    EXPECT_FALSE(a->equals(*b));
    b->resetToDefaults();
    b->mainBackStacks().append(newMaterialStack());  // one stack more in the back list
    EXPECT_FALSE(a->equals(*b));
    b->resetToDefaults();
    b->setDepth(1.0);
    EXPECT_FALSE(a->equals(*b));

    a->setDepth(std::nan(""));
    EXPECT_FALSE(a->equals(*a));
}

TEST_F(ObjectXStyleTest, MaterialAspectAcceptsAnExtraDefaultStack) {
    auto* a = new ObjectXStyle(&scene, "a", ObjectXStyle::kAllParts);
    auto* b = new ObjectXStyle(&scene, "b", ObjectXStyle::kAllParts);
    for (int i = 0; i < 2; ++i) {
        a->mainFrontStacks().append(newMaterialStack());
        b->mainFrontStacks().append(newMaterialStack());
    }
    std::unique_ptr<PartMaterialStack> extra = newMaterialStack();
    extra->setMaterialAt(0, NameHandle(scene.nameTable(), "defaultMtl"));
    b->mainFrontStacks().append(std::move(extra));
    EXPECT_TRUE(a->compareAspect(kAspectMaterials, *b));
    EXPECT_TRUE(b->compareAspect(kAspectMaterials, *a));
    b->mainFrontStacks().append(newMaterialStack());  // empty: not a default stack
    EXPECT_FALSE(a->compareAspect(kAspectMaterials, *b));
    EXPECT_FALSE(a->compareAspect(9, *b));
}

TEST_F(ObjectXStyleTest, BadBlocksFailWithoutHarm) {
    auto* style = new ObjectXStyle(&scene, "s", ObjectXStyle::kAllParts);
    EXPECT_NE(readInto(*style, "begin Gadget\n"), 0);
    EXPECT_NE(readInto(*style, "begin MaterialStack 99\n"), 0);
    EXPECT_NE(readInto(*style, "begin MaterialStack -1\n"), 0);
    // Only the default stack a new style starts with.
    EXPECT_EQ(style->mainFrontStacks().count(), 1);
    EXPECT_NE(keyword_lines::readLines(*style, "depth 2\nend Other\n"), 0);
}

TEST_F(ObjectXStyleTest, CopiesCarryProfilesByMode) {
    new ProfileI(&scene, "bevel");
    auto* source = new ObjectXStyle(&scene, "s", ObjectXStyle::kAllParts);
    source->setPerimProfile("bevel");
    source->setDepth(2.0);

    SceneX other;
    ObjectXStyle* copy = ObjectXStyle::copyFrom(&other, *source, 2);
    ASSERT_NE(copy->perimProfile(), nullptr);
    EXPECT_NE(copy->perimProfile(), source->perimProfile());
    EXPECT_EQ(copy->holeProfile(), copy->perimProfile());
    EXPECT_EQ(copy->depth(), 2.0);

    SceneX third;
    ObjectXStyle* bare = ObjectXStyle::copyFrom(&third, *source, 5);
    EXPECT_STREQ(bare->perimName().name(), "bevel");
    EXPECT_EQ(bare->perimProfile(), nullptr);

    ObjectXStyle* clone = ObjectXStyle::cloneNamed(&scene, "twin", *source);
    EXPECT_TRUE(clone->equals(*source));
    EXPECT_TRUE(clone->compareAspect(kAspectPerimProfile, *source));

    auto* target = new ObjectXStyle(&other, "t", ObjectXStyle::kAllParts);
    target->assignFrom(*source, 1);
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
    EXPECT_EQ(copy->perimProfile(), present);

    // Mode 0 into a scene holding a profile of that name and class assigns into it.
    new ProfileI(&scene, "Own");
    source->setPerimProfile("Own");
    SceneX third;
    auto* own = new ProfileI(&third, "Own");
    own->setLayer("old");
    dynamic_cast<ProfileI*>(source->perimProfile())->setLayer("new");
    ObjectXStyle* assigned = ObjectXStyle::copyFrom(&third, *source, 0);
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
    target->setPerimProfile("Kept");
    target->assignFrom(*source, 0);
    EXPECT_STREQ(target->perimName().name(), "Kept");
}

TEST_F(ObjectXStyleTest, MaterialSlotsFromFilesStayInRange) {
    auto* style = new ObjectXStyle(&scene, "s", ObjectXStyle::kAllParts);
    ASSERT_EQ(readInto(*style, "frontMtlidx 4\nbackMtlidx on\n"), 0);
    EXPECT_EQ(style->frontMtlIdx(), 4);
    EXPECT_EQ(style->backMtlIdx(), 1);
    ASSERT_EQ(readInto(*style, "frontMtlidx 1000000\nbackMtlidx -7\n"), 0);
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
    EXPECT_STREQ(style->holeName().name(), "a");
    style->setHoleProfile("b");
    EXPECT_EQ(style->holeProfile(), hole);

    // A tracking style's effective hole is its perimeter.
    auto* tracking = new ObjectXStyle(&scene, "t", ObjectXStyle::kAllParts);
    tracking->setPerimProfile("b");
    EXPECT_TRUE(style->compareAspect(kAspectHoleProfile, *tracking));
    EXPECT_FALSE(style->compareAspect(kAspectPerimProfile, *tracking));

    ASSERT_EQ(ProfileProperty::splitAt(style->perimProperties().entries[0].intervals, 0.25), 0);
    EXPECT_FALSE(style->compareAspect(kAspectPerimProperties, *tracking));
    EXPECT_TRUE(style->compareAspect(kAspectHoleProperties, *tracking));
    style->setTrackProperties(false);  // copies the split perimeter list into the hole
    EXPECT_FALSE(style->compareAspect(kAspectHoleProperties, *tracking));

    style->markWithDependencies();
    EXPECT_TRUE(style->isMarked());
    EXPECT_TRUE(perim->isMarked());
    EXPECT_TRUE(hole->isMarked());

    style->setTrackProfile(true);
    EXPECT_STREQ(style->holeName().name(), "a");
}

}  // namespace object_x_style_test
