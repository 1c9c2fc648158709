/*
 * Exercises an extruded object through its text form, its copies and in-place updates between
 * scenes, its conversions and its measured box. Most tests put styles and profiles into a scene,
 * create objects that refer to them by name, run one operation, and compare the resulting names,
 * pointers and shape counts. Shape counts and style depths act as fingerprints: the source usually
 * has 1 shape and depth 11, the target 3 shapes and depth 99, so a check can tell whose data
 * survived. Two scenes serve as the source and target of a transfer, and tables of cases hold the
 * expected result per mode. Names are resolved against the scene that holds the object, so which
 * members exist there, and when they are created, matters throughout.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <utility>

#include "core/name_table.h"
#include "objects/object_classes.h"
#include "objects/object_p.h"
#include "objects/object_x.h"
#include "objects/object_x_style.h"
#include "objects/primitive_settings.h"
#include "objects/profile_i.h"
#include "objects/profile_l.h"
#include "objects/profile_t.h"
#include "scene/member_class_registry.h"
#include "scene/scene_x.h"
#include "tests/geometry/curve_builders.h"
#include "tests/scene/keyword_lines.h"
#include "tests/support/started_program.h"
#include "text/text_block.h"

namespace object_x_member_test {

using namespace curve_builders;

// The object's own lines: everything from "face" on (the node lines come first).
std::string ownLines(ObjectX& object) {
    // The search is for the first "face " anywhere in the text, so no node line may hold those
    // characters. Without a match the whole text is returned, and a failing comparison then shows
    // all of it.
    const std::string text = keyword_lines::plainLines(keyword_lines::writeLines(object));
    const size_t at = text.find("face ");
    return at == std::string::npos ? text : text.substr(at);
}

// Adds the closing line, which the writer's output does not contain, so written lines can be
// passed in unchanged. The tests take 0 as success.
int readInto(ObjectX& object, const std::string& lines) {
    return keyword_lines::readLines(object, lines + "end ObjectX\n");
}

// The squares are 10 wide and start at x = 0, 30, 60 and so on, so they never touch. Callers use
// the number of shapes to recognise a profile after a copy, so two profiles under comparison need
// different counts.
ProfileI* addProfile(Scene* scene, const char* name, int shapes) {
    auto* p = new ProfileI(scene, name);
    InputProfile2 outline;
    for (int i = 0; i < shapes; ++i)
        outline.shapes.append(square(30.0 * i, 0, 10));
    p->profilePort()->setOutline(outline);
    return p;
}

// Gives -1 for a null profile as well as for one without an outline, which keeps both apart from
// an outline that holds 0 shapes.
int shapeCount(Profile* profile) {
    InputProfile2* outline = profile != nullptr ? profile->outline() : nullptr;
    return outline != nullptr ? outline->shapes.count() : -1;
}

// An empty handle becomes "", the value the case tables use for "no name", and its name() is not
// read.
std::string nameOf(const NameHandle& handle) {
    return handle.isEmpty() ? std::string() : std::string(handle.name());
}

// GoogleTest builds a new fixture for each test, so members added to the two scenes do not carry
// over. The scenes are constructed with the fixture, before SetUp() runs.
class ObjectXMember : public ::testing::Test {
  protected:
    void SetUp() override { started_program::start(); }

    // Face and style are given by name only and the return values are not checked, so a name that
    // is not in the scene can be passed on purpose, as EmptyOutlines does with "missing".
    ObjectX* object(Scene* scene, const char* name, const char* face, const char* style) {
        auto* x = new ObjectX(scene, name);
        x->setFace(face);
        x->setStyle(style);
        return x;
    }

    SceneX source;
    SceneX target;
};

// --- file form ---

TEST_F(ObjectXMember, WriterLinesOfANewAndAnEditedObject) {
    // The style and face names are used again below with exactly this spelling. The quotes inside
    // the face name are there to show that the writer escapes them with a backslash.
    new ObjectXStyle(&source, "Chrome Style", ObjectXStyle::kAllParts);
    addProfile(&source, "Face \"A\"", 1);
    auto* plain = new ObjectX(&source, "plain");
    ObjectX* edited = object(&source, "edited", "Face \"A\"", "Chrome Style");
    edited->setSmoothnessPreview(7.5);
    edited->setSmoothnessRender(120.25);
    edited->setMeshingOn(true);
    edited->setDraftTileResolution(3.5, 4.25);
    edited->setBestTileResolution(1.5, 2.0);
    edited->setDraftEdgeMeshing(2.5);
    edited->setBestEdgeMeshing(0.75);
    // The object has no setter for the "selected" line; it turns to 1 because the scene holds the
    // object in its selection, so this has to come before the lines are written.
    source.addToSelection(edited, false, false, false);
    // The first case pins the defaults of a new object, such as 20 and 50 for the two smoothness
    // values. The second gives each of these lines a value that differs from its default, so a
    // line written from the wrong field shows up. Numbers are expected with six decimals, so 7.5
    // becomes 7.500000.
    const struct {
        ObjectX* object;
        const char* lines;
    } cases[] = {
        {plain,
         "face \"\"\nstyle \"\"\nsmoothnessPreview 20.000000\nsmoothnessRender 50.000000\n"
         "selected 0\nmeshingOn 0\ndraftTileResolution 25.000000 25.000000\n"
         "bestTileResolution 15.000000 15.000000\ndraftEdgeMeshing 10.000000\n"
         "bestEdgeMeshing 5.000000\n"},
        {edited,
         "face \"Face \\\"A\\\"\"\nstyle \"Chrome Style\"\nsmoothnessPreview 7.500000\n"
         "smoothnessRender 120.250000\nselected 1\nmeshingOn 1\n"
         "draftTileResolution 3.500000 4.250000\nbestTileResolution 1.500000 2.000000\n"
         "draftEdgeMeshing 2.500000\nbestEdgeMeshing 0.750000\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.object->name());
        EXPECT_EQ(ownLines(*c.object), c.lines);
    }
}

TEST_F(ObjectXMember, WriteReadWriteGivesTheSameLines) {
    new ObjectXStyle(&source, "st", ObjectXStyle::kAllParts);
    addProfile(&source, "F", 2);
    ObjectX* x = object(&source, "x", "F", "st");
    x->setHardShadingAngle(12.5, false);
    x->setSmoothnessPreview(33.5);
    x->setSmoothnessRender(44.25);
    x->setMeshingOn(true);
    x->setDraftTileResolution(3.0, 4.0);
    x->setBestTileResolution(1.5, 2.5);
    x->setDraftEdgeMeshing(2.25);
    x->setBestEdgeMeshing(1.75);
    source.addToSelection(x, false, false, false);

    // Read into another scene holding members of those names, so the object keeps its name.
    new ObjectXStyle(&target, "st", ObjectXStyle::kAllParts);
    // One shape here against two in the source: the lines carry the name of the face and not its
    // outline, so the texts still match.
    addProfile(&target, "F", 1);
    // The whole text is kept, node lines included, because the comparison below covers them as
    // well as the object's own lines.
    const std::string first = keyword_lines::plainLines(keyword_lines::writeLines(*x));
    auto* copy = new ObjectX(&target, "copy");
    ASSERT_EQ(readInto(*copy, first), 0) << first;
    EXPECT_EQ(keyword_lines::plainLines(keyword_lines::writeLines(*copy)), first);
    ASSERT_NE(copy->faceProfile(), nullptr);
    // Equal text would not show which scene the name was resolved in, so the pointer's scene is
    // checked too.
    EXPECT_EQ(copy->faceProfile()->scene(), &target);
    ASSERT_NE(copy->style(), nullptr);
    // Reading "selected 1" has to select the object in the scene it was read into.
    EXPECT_TRUE(target.isSelected(copy));
}

// The list also has keywords that are absent from the writer's expected lines above, such as
// flatPreview, extrusionStyle and the map settings, which must still be known to the reader. Only
// presence is checked: an additional keyword in the table would not fail this test.
TEST_F(ObjectXMember, KeywordTableHoldsEveryKeyword) {
    auto* x = new ObjectX(&source, "x");
    for (const char* keyword : {"extrusionStyle",
                                "hardShadingAngle",
                                "face",
                                "style",
                                "flatPreview",
                                "flatRender",
                                "smoothnessPreview",
                                "smoothnessRender",
                                "selected",
                                "meshingOn",
                                "draftTileResolution",
                                "bestTileResolution",
                                "draftEdgeMeshing",
                                "bestEdgeMeshing",
                                "mapAutoFit",
                                "mapType",
                                "mapScale",
                                "mapPosition",
                                "mapRotation",
                                "mapRepeatX",
                                "mapRepeatY",
                                "mapMirrorX",
                                "mapMirrorY",
                                "mapProportional",
                                "end"}) {
        EXPECT_NE(x->commandTable().find(keyword), nullptr) << keyword;
    }
}

// Each case reads lines into a new object; the ignored keywords must consume exactly their
// arguments, so a keyword after them still takes effect.
TEST_F(ObjectXMember, ReadingKeywords) {
    new ObjectXStyle(&source, "defaultObjXStyle", ObjectXStyle::kAllParts);
    // The flat keywords are turned into smoothness values, and a larger number gives a smaller
    // smoothness: 0.5 gives 17.22, 3 gives 10 and 7 gives 3.33. An input of 12 leaves the defaults
    // of 20 and 50 in place. Each flat keyword changes only its own value. In the last case
    // "meshingOn on" comes after all the ignored keywords, so one argument too many or too few
    // consumed before it would show.
    const struct {
        const char* lines;
        double preview;  // expected smoothnessPreview
        double render;
        bool meshing;
    } cases[] = {
        {"flatPreview 0.5\n", 17.222222, 50.0, false},
        {"flatPreview 3\n", 10.0, 50.0, false},
        {"flatPreview 7\n", 3.3333333, 50.0, false},
        {"flatPreview 12\n", 20.0, 50.0, false},
        {"flatRender 12\n", 20.0, 50.0, false},
        {"flatRender 0.25\n", 20.0, 21.666666, false},
        {"flatRender 5\n", 20.0, 5.5555555, false},
        {"extrusionStyle lathe\nmapAutoFit on\nmapType planar\nmapScale 1 2 3\n"
         "mapPosition 4 5 6\nmapRotation 7 8 9\nmapRepeatX 1\nmapRepeatY 0\nmapMirrorX off\n"
         "mapMirrorY 1\nmapProportional 0\nmeshingOn on\n",
         20.0, 50.0, true},
    };
    // Numbers the objects r0, r1 and so on, since they all go into the same scene and should have
    // distinct names.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        auto* x = new ObjectX(&source, ("r" + std::to_string(n++)).c_str());
        ASSERT_EQ(readInto(*x, c.lines), 0);
        // The expected values are repeating decimals cut short, such as 3.3333333, so they are
        // compared with a tolerance.
        EXPECT_NEAR(x->smoothnessPreview(), c.preview, 1e-5);
        EXPECT_NEAR(x->smoothnessRender(), c.render, 1e-5);
        EXPECT_EQ(x->meshingOn(), c.meshing);
    }
}

TEST_F(ObjectXMember, StyleThatNamesNothingFallsBackAndAnOtherEndFails) {
    new ObjectXStyle(&source, "defaultObjXStyle", ObjectXStyle::kAllParts);
    auto* x = new ObjectX(&source, "x");
    // An unknown style name is not a read error: the result is still 0, and only the name the
    // object ends up with tells that the fallback was used.
    ASSERT_EQ(readInto(*x, "style \"nowhere\"\n"), 0);
    EXPECT_EQ(nameOf(x->styleName()), "defaultObjXStyle");
    auto* y = new ObjectX(&source, "y");
    // Calls readLines directly because readInto would append the matching "end ObjectX" and so
    // hide the wrong class name.
    EXPECT_NE(keyword_lines::readLines(*y, "face \"F\"\nend ObjectP\n"), 0);
}

// Profiles follow objects in a scene file: the face named before its profile exists must still
// feed the mesh once the profile is there, and a bevel named by the style later likewise.
TEST_F(ObjectXMember, FaceAndBevelReadBeforeTheirProfilesAreLinkedOnThePull) {
    // At this point "bevel" is only a name in the style; the profile is created further down,
    // after the first pull.
    auto* st = new ObjectXStyle(&source, "st", ObjectXStyle::kAllParts);
    st->setDepth(20.0);
    st->setPerimProfile("bevel");
    auto* x = new ObjectX(&source, "x");
    ASSERT_EQ(readInto(*x, "face \"F\"\nstyle \"st\"\n"), 0);
    // Both a null result and a mesh without elements are accepted while the face is still
    // unresolved. This pull matters to the test: it makes the object try to build before the
    // profiles exist, so the later pull proves that the early failure was not kept.
    const PackedObjDB* before = x->dynGeometry(kQualityPreview, nullptr);
    EXPECT_TRUE(before == nullptr || before->elementCount() == 0);

    addProfile(&source, "F", 1);
    auto* bevel = new ProfileI(&source, "bevel");
    // The outline reaches 20 across over a height of 100, which is the fifth that the width check
    // below relies on.
    bevel->profilePort()->setOutline(outlineOf({shapeOf(
        {cubic({0, 0}, {11, 0}, {20, 9}, {20, 20}), linear({{20, 20}, {20, 80}, {0, 100}})})}));
    // The style's bevel port links itself on its first pull after the profile came, and that
    // pull already builds the bevel.
    const PackedObjDB* mesh = x->dynGeometry(kQualityPreview, nullptr);
    ASSERT_NE(mesh, nullptr);
    EXPECT_GT(mesh->elementCount(), 0);
    // The bevel widens the 10-unit square by a fifth of the depth of 20 on each side.
    float xMax = -1e30f;
    // Only the right side is measured. The maximum starts far below any vertex, so the first
    // vertex replaces it.
    for (const PackedVertex& v : mesh->vertices())
        xMax = std::fmax(xMax, v.x);
    // The square ends at x = 10 and the bevel adds 20 / 5 = 4, which makes 14. The remaining 0.03
    // is the same small widening that BoxesAroundThePivot counts on each side.
    EXPECT_NEAR(xMax, 14.03f, 1e-3f);
}

// --- copies by merge mode ---

struct CopyCase {
    int mode;
    bool targetHolds;  // the target has a ProfileI "F" of 3 shapes and a style "st" of depth 99
    const char* face;  // expected face name of the copy ("" none); "*" another name than "F"
    const char* style;
    bool faceIsTargets;   // the copy's face is the target's own "F"
    bool targetFaceTook;  // the target's "F" now has the source's 1 shape
    bool styleTook;       // the target's "st" now has the source's depth
};

TEST_F(ObjectXMember, CopyIntoAnotherSceneByMode) {
    // With an empty target, modes 0 to 4 all bring face and style across under their own names,
    // and mode 5 brings neither. The modes differ once the target has the same names: 0 overwrites
    // the target's members and uses them, 1 and 4 use them unchanged, 2 copies both under new
    // names, 3 copies only the face under a new name and uses the target's style, and 5 leaves
    // both names empty.
    const CopyCase cases[] = {
        {0, false, "F", "st", false, false, false}, {1, false, "F", "st", false, false, false},
        {2, false, "F", "st", false, false, false}, {3, false, "F", "st", false, false, false},
        {4, false, "F", "st", false, false, false}, {5, false, "", "", false, false, false},
        {0, true, "F", "st", true, true, true},     {1, true, "F", "st", true, false, false},
        {2, true, "*", "*", false, false, false},   {3, true, "*", "st", false, false, false},
        {4, true, "F", "st", true, false, false},   {5, true, "", "", false, false, false},
    };
    for (const CopyCase& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + (c.targetHolds ? " holding" : " empty"));
        // New scenes for each case, because several modes change or add members in the target and
        // the next case would otherwise start from them.
        SceneX from;
        SceneX to;
        auto* s = new ObjectXStyle(&from, "st", ObjectXStyle::kAllParts);
        s->setDepth(11.0);
        addProfile(&from, "F", 1);
        ObjectX* x = object(&from, "x", "F", "st");
        x->setMeshingOn(true);
        x->setBestEdgeMeshing(1.25);
        ProfileI* theirs = nullptr;
        ObjectXStyle* theirStyle = nullptr;
        // The target's members have to exist before copyFrom runs, since the name clash they cause
        // is what is being tested.
        if (c.targetHolds) {
            theirs = addProfile(&to, "F", 3);
            theirStyle = new ObjectXStyle(&to, "st", ObjectXStyle::kAllParts);
            theirStyle->setDepth(99.0);
        }
        ObjectX* copy = ObjectX::copyFrom(&to, *x, c.mode);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->scene(), &to);
        EXPECT_TRUE(copy->meshingOn());
        EXPECT_EQ(copy->bestEdgeMeshing(), 1.25);
        const std::string face = nameOf(copy->faceName());
        const std::string style = nameOf(copy->styleName());
        if (std::strcmp(c.face, "*") == 0) {
            EXPECT_NE(face, "F");
            EXPECT_FALSE(face.empty());
        } else {
            EXPECT_EQ(face, c.face);
        }
        if (std::strcmp(c.style, "*") == 0) {
            EXPECT_NE(style, "st");
            EXPECT_FALSE(style.empty());
        } else {
            EXPECT_EQ(style, c.style);
        }
        if (!face.empty()) {
            ASSERT_NE(copy->faceProfile(), nullptr);
            EXPECT_EQ(copy->faceProfile()->scene(), &to);
            // Three shapes are right only when the copy uses the target's face and that face was
            // left alone, as in mode 1. In mode 0 the copy also uses the target's face, but that
            // has taken over the source's single shape, so 1 is expected.
            EXPECT_EQ(shapeCount(copy->faceProfile()),
                      c.faceIsTargets && !c.targetFaceTook ? 3 : 1);
        }
        if (!style.empty()) {
            ASSERT_NE(copy->style(), nullptr);
            EXPECT_EQ(copy->style()->scene(), &to);
        }
        // Without members in the target both pointers are null, so the depth could not be read,
        // and a mode 5 copy without a face would compare equal to the null profile.
        if (c.targetHolds) {
            EXPECT_EQ(copy->faceProfile() == theirs, c.faceIsTargets);
            EXPECT_EQ(shapeCount(theirs), c.targetFaceTook ? 1 : 3);
            EXPECT_EQ(theirStyle->depth(), c.styleTook ? 11.0 : 99.0);
        }
        // The source scene is never changed by a copy out of it.
        EXPECT_EQ(shapeCount(x->faceProfile()), 1);
        EXPECT_EQ(x->style()->depth(), 11.0);
    }
}

TEST_F(ObjectXMember, CopyWithinOneSceneByMode) {
    // No name clash has to be settled between scenes here, so modes 0, 1 and 4 simply share. Mode
    // 2 duplicates face and style, mode 3 only the face. Mode 5 shares both, although between two
    // scenes it leaves both empty.
    const struct {
        int mode;
        bool sharesFace;
        bool sharesStyle;
    } cases[] = {{0, true, true},  {1, true, true}, {2, false, false},
                 {3, false, true}, {4, true, true}, {5, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        SceneX scene;
        new ObjectXStyle(&scene, "st", ObjectXStyle::kAllParts);
        addProfile(&scene, "F", 1);
        ObjectX* x = object(&scene, "x", "F", "st");
        ObjectX* copy = ObjectX::copyFrom(&scene, *x, c.mode);
        ASSERT_NE(copy, nullptr);
        ASSERT_NE(copy->faceProfile(), nullptr);
        ASSERT_NE(copy->style(), nullptr);
        EXPECT_EQ(copy->faceProfile() == x->faceProfile(), c.sharesFace);
        EXPECT_EQ(copy->style() == x->style(), c.sharesStyle);
    }
}

// A lathe or noodle style is the object's own cross-section: a copy never shares it, and a
// same-named style of the target is left as it was.
TEST_F(ObjectXMember, LatheAndNoodleStylesAreAlwaysCopied) {
    for (int kind : {kExtrusionLathe, kExtrusionNoodle}) {
        // In CopyIntoAnotherSceneByMode these modes put the copy on the target's own "st". The
        // same setup with a lathe or noodle style must give a different style object instead, even
        // in mode 0, which otherwise overwrites the target's.
        for (int mode : {0, 1, 4}) {
            SCOPED_TRACE("kind " + std::to_string(kind) + " mode " + std::to_string(mode));
            SceneX from;
            SceneX to;
            auto* s = new ObjectXStyle(&from, "st", ObjectXStyle::kAllParts);
            s->setExtrusionStyle(kind);
            addProfile(&from, "F", 1);
            ObjectX* x = object(&from, "x", "F", "st");
            auto* theirs = new ObjectXStyle(&to, "st", ObjectXStyle::kAllParts);
            theirs->setDepth(99.0);
            ObjectX* copy = ObjectX::copyFrom(&to, *x, mode);
            ASSERT_NE(copy->style(), nullptr);
            EXPECT_NE(copy->style(), theirs);
            EXPECT_EQ(copy->style()->extrusionStyle(), kind);
            EXPECT_EQ(theirs->depth(), 99.0);
            EXPECT_EQ(theirs->extrusionStyle(), kExtrusionStandard);
        }
    }
}

TEST_F(ObjectXMember, CloneNamedSharesFaceAndStyle) {
    new ObjectXStyle(&source, "st", ObjectXStyle::kAllParts);
    addProfile(&source, "F", 1);
    ObjectX* x = object(&source, "x", "F", "st");
    x->setDraftTileResolution(2.0, 3.0);
    x->setDraftEdgeMeshing(4.0);
    ObjectX* clone = ObjectX::cloneNamed(&source, "clone", *x);
    EXPECT_STREQ(clone->name(), "clone");
    EXPECT_EQ(clone->faceProfile(), x->faceProfile());
    EXPECT_EQ(clone->style(), x->style());
    EXPECT_EQ(clone->draftTileResolution().y, 3.0);
    EXPECT_EQ(clone->draftEdgeMeshing(), 4.0);
    // The clone starts without a shading record of its own, yet the checks below expect it to
    // build a mesh.
    EXPECT_EQ(clone->shadingRecord(), nullptr);
    ASSERT_NE(clone->dynGeometry(kQualityPreview, nullptr), nullptr);
    EXPECT_GT(clone->dynGeometry(kQualityPreview, nullptr)->elementCount(), 0);
}

// --- in-place updates (assign in mode 0, merge in the others) ---

TEST_F(ObjectXMember, AssignAndMergeByWhatTheTargetHolds) {
    // Says what the target has under the name "F" before the update: nothing, a ProfileI, or a
    // ProfileL. The last two are treated differently.
    enum Holds { kNothing, kProfileIF, kProfileLF };
    // A ProfileI named "F" is overwritten in both modes and drops from 3 shapes to 1, unlike
    // copyFrom in mode 1, which leaves it alone. A ProfileL keeps its 3 shapes: mode 0 avoids it
    // by making a ProfileI under another name, mode 1 puts the object on it as it is. The target's
    // style takes the source's depth in mode 0 only.
    const struct {
        MergeMode mode;
        Holds holds;
        bool faceIsTargets;  // the object ends on the target's own "F"
        int theirShapes;     // shapes of the target's "F" afterwards (-1 without one)
        bool faceNamedF;
        bool styleTook;  // the target's "st" took the source's depth
    } cases[] = {
        {0, kNothing, false, -1, true, true},   {1, kNothing, false, -1, true, false},
        {0, kProfileIF, true, 1, true, true},   {1, kProfileIF, true, 1, true, false},
        {0, kProfileLF, false, 3, false, true}, {1, kProfileLF, true, 3, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " holds " + std::to_string(c.holds));
        SceneX from;
        SceneX to;
        auto* s = new ObjectXStyle(&from, "st", ObjectXStyle::kAllParts);
        s->setDepth(11.0);
        addProfile(&from, "F", 1);
        ObjectX* x = object(&from, "x", "F", "st");
        x->setMeshingOn(true);
        x->setBestTileResolution(2.0, 2.5);
        auto* theirStyle = new ObjectXStyle(&to, "st", ObjectXStyle::kAllParts);
        theirStyle->setDepth(99.0);
        // The object starts on "G" with 2 shapes, a count that is expected nowhere below, so a
        // face that was not replaced cannot pass for a correct one.
        addProfile(&to, "G", 2);
        ObjectX* y = object(&to, "x", "G", "st");
        Profile* theirs = nullptr;
        if (c.holds == kProfileIF) theirs = addProfile(&to, "F", 3);
        if (c.holds == kProfileLF) {
            auto* library = new ProfileL(&to, "F");
            // Three small separate squares, the same count as the ProfileI variant has, so the
            // table can use 3 for "left alone" with either class.
            library->profilePort()->setOutline(
                outlineOf({square(0, 0, 1), square(2, 0, 1), square(4, 0, 1)}));
            theirs = library;
        }
        // Goes through the registry by class name. The object to be changed comes first, the one
        // it is changed from second.
        ASSERT_EQ(MemberClassRegistry::instance().assign("ObjectX", y, x, c.mode), 0);
        EXPECT_TRUE(y->meshingOn());
        EXPECT_EQ(y->bestTileResolution().y, 2.5);
        ASSERT_NE(y->faceProfile(), nullptr);
        EXPECT_EQ(y->faceProfile()->scene(), &to);
        // When the target had no "F", theirs is null. The assertion above has ruled out a null
        // face, so the comparison is then false, as the table expects.
        EXPECT_EQ(y->faceProfile() == theirs, c.faceIsTargets);
        EXPECT_EQ(nameOf(y->faceName()) == "F", c.faceNamedF);
        if (theirs != nullptr) {
            EXPECT_EQ(shapeCount(theirs), c.theirShapes);
        }
        if (!c.faceIsTargets) {
            EXPECT_STREQ(y->faceProfile()->className(), "ProfileI");
            EXPECT_EQ(shapeCount(y->faceProfile()), 1);
        }
        // The same style object stays in use in both modes; only its contents may change.
        EXPECT_EQ(y->style(), theirStyle);
        EXPECT_EQ(theirStyle->depth(), c.styleTook ? 11.0 : 99.0);
    }
}

TEST_F(ObjectXMember, AssignWithinOneSceneSharesTheSourcesMembers) {
    new ObjectXStyle(&source, "st", ObjectXStyle::kAllParts);
    new ObjectXStyle(&source, "other", ObjectXStyle::kAllParts);
    addProfile(&source, "F", 1);
    addProfile(&source, "G", 2);
    ObjectX* x = object(&source, "x", "F", "st");
    ObjectX* y = object(&source, "y", "G", "other");
    for (MergeMode mode : {0, 1}) {
        // The previous round left this object on "F" and "st". Without the reset the second mode
        // would pass even if it did nothing.
        y->setFace("G");
        y->setStyle("other");
        ASSERT_EQ(MemberClassRegistry::instance().assign("ObjectX", y, x, mode), 0);
        EXPECT_EQ(y->faceProfile(), x->faceProfile()) << mode;
        EXPECT_EQ(y->style(), x->style()) << mode;
        // The shared face must keep its own shape and not pick up the two shapes of "G".
        EXPECT_EQ(shapeCount(x->faceProfile()), 1);
    }
}

// --- conversion and text characters ---

// A character profile as the text library will make it; only its kind marks it.
class CharacterProfile : public ProfileI {
  public:
    // Deriving from ProfileI keeps the outline port, so the test can supply the shapes directly
    // without a text block.
    CharacterProfile(Scene* scene, const char* name) : ProfileI(scene, name) { setKind(kProfileT); }
    const char* className() const override { return "ProfileT"; }
};

TEST_F(ObjectXMember, ConvertingACharacterMakesAnOutlineObject) {
    new ObjectXStyle(&source, "st", ObjectXStyle::kAllParts);
    auto* glyph = new CharacterProfile(&source, "glyph");
    glyph->profilePort()->setOutline(outlineOf({square(0, 0, 10), square(2, 2, 4)}));
    addProfile(&source, "plainFace", 1);
    ObjectX* character = object(&source, "N", "glyph", "st");
    ObjectX* outlineObject = object(&source, "O", "plainFace", "st");
    ASSERT_TRUE(character->isTextCharacter());
    EXPECT_FALSE(outlineObject->isTextCharacter());

    // The face turns into an ordinary outline profile with the shapes of the character, here the
    // outer square and the one inside it. Since the object's name changes as well, later lookups
    // must not rely on "N".
    character->convertFaceToProfile();
    Profile* face = character->faceProfile();
    ASSERT_NE(face, nullptr);
    EXPECT_STREQ(face->name(), "Converted N");
    EXPECT_EQ(face->kind(), kProfileI);
    EXPECT_EQ(shapeCount(face), 2);
    // The new face holds the exact name "Converted N", and the object gets a longer variant of it.
    // The next check, rfind from position 0, is a test for that prefix.
    EXPECT_NE(std::string(character->name()), "Converted N");
    EXPECT_EQ(std::string(character->name()).rfind("Converted N", 0), 0u) << character->name();
    EXPECT_FALSE(character->isTextCharacter());

    // A face that is not a character makes this call do nothing: both names stay the same.
    outlineObject->convertFaceToProfile();
    EXPECT_STREQ(outlineObject->name(), "O");
    EXPECT_EQ(outlineObject->faceProfile()->name(), std::string("plainFace"));
}

TEST_F(ObjectXMember, ConvertingToALatheAndBack) {
    auto* st = new ObjectXStyle(&source, "st", ObjectXStyle::kAllParts);
    addProfile(&source, "F", 2);
    addProfile(&source, "Bevel, Medium", 1);
    ObjectX* x = object(&source, "vec", "F", "st");
    Profile* oldFace = x->faceProfile();

    // Turning the object into a lathe moves its old face into the style, as perimeter and as hole
    // profile, with the outline's mirror set to 1. The object itself gets a new face with one
    // shape. The style is changed in place, so st shows the result directly.
    x->convertExtrusionKind("Bevel, Medium");
    EXPECT_TRUE(x->isLathe());
    EXPECT_EQ(st->buildAxis(), kBuildAxisY);
    EXPECT_EQ(st->perimProfile(), oldFace);
    EXPECT_EQ(st->holeProfile(), oldFace);
    EXPECT_EQ(oldFace->outline()->mirror, 1);
    ASSERT_NE(x->faceProfile(), nullptr);
    EXPECT_STREQ(x->faceProfile()->name(), "vec-faceProfile");
    EXPECT_EQ(shapeCount(x->faceProfile()), 1);
    EXPECT_EQ(x->outlineProfile(), oldFace);

    // The same call switches back because the object is now a lathe. The profile named in the
    // argument becomes the style's perimeter again, and the two-shape outline returns as the face
    // with its mirror set to 0.
    x->convertExtrusionKind("Bevel, Medium");
    EXPECT_FALSE(x->isLathe());
    EXPECT_EQ(st->buildAxis(), kBuildAxisZ);
    EXPECT_STREQ(st->perimProfile()->name(), "Bevel, Medium");
    ASSERT_NE(x->faceProfile(), nullptr);
    // The first face name is taken by the circle, so the new face gets a variant of it.
    EXPECT_STRNE(x->faceProfile()->name(), "vec-faceProfile");
    EXPECT_EQ(shapeCount(x->faceProfile()), 2);
    EXPECT_EQ(x->faceProfile()->outline()->mirror, 0);

    // A noodle stays as it is.
    st->setExtrusionStyle(kExtrusionNoodle);
    Profile* face = x->faceProfile();
    x->convertExtrusionKind("Bevel, Medium");
    EXPECT_EQ(x->faceProfile(), face);
    EXPECT_TRUE(x->isNoodle());
}

TEST_F(ObjectXMember, EmptyOutlines) {
    new ObjectXStyle(&source, "st", ObjectXStyle::kAllParts);
    addProfile(&source, "full", 1);
    new ProfileI(&source, "none");
    auto* pointless = new ProfileI(&source, "pointless");
    // One shape with one curve that has no points: the lists are not empty, yet there is nothing
    // to draw, so counting shapes alone would give the wrong answer.
    InputProfile2 outline;
    outline.shapes.append(CompositeCurve2());
    outline.shapes[0].baseCurves.append(Curve2());
    pointless->profilePort()->setOutline(outline);
    // Characters of a text block: a blank one counts as filled, as the space holds its place.
    auto* words = new TextBlock(&source, "Words Block");
    words->addChar()->Char = ' ';
    words->addChar()->Char = 'A';
    // The last argument is the character's index in the block: 0 is the blank and 1 is the "A".
    // Index 5 is beyond the two characters, and "blockless" has no block at all.
    new ProfileT(&source, "space", words, 0);
    new ProfileT(&source, "letter", words, 1);
    new ProfileT(&source, "past the end", words, 5);
    new ProfileT(&source, "blockless", nullptr, 0);
    // "letter" counts as empty because no outline is set for its "A", while "space" has none
    // either and still counts as filled. "missing" names a face that is not in the scene.
    const struct {
        const char* face;
        bool empty;
    } cases[] = {
        {"full", false},  {"none", true},   {"pointless", true},    {"missing", true},
        {"space", false}, {"letter", true}, {"past the end", true}, {"blockless", true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.face);
        ObjectX* x = object(&source, ("e" + std::to_string(n++)).c_str(), c.face, "st");
        EXPECT_EQ(x->hasEmptyOutline(), c.empty);
    }
}

// The box about the pivot that the layouts measure members by. A character answers from its
// metrics (width, base line, base shift) unless the ordinary box is asked for; every other
// object, and a character its block does not list, gives its hierarchy box standing on y = 0 and
// centred in x and z, wherever it stands.
TEST_F(ObjectXMember, BoxesAroundThePivot) {
    new ObjectXStyle(&source, "st", ObjectXStyle::kAllParts);
    auto* words = new TextBlock(&source, "Words Block");
    const struct {
        uint32_t code;
        double width, baseY, shift;
    } metrics[] = {{'A', 8, 1, 2}, {'B', 0, 1, 2}, {' ', 5, 1, 3}};
    // The order of the entries gives the indexes used for the profiles below: A is 0, B is 1 and
    // the space is 2.
    for (const auto& m : metrics) {
        TextChar* c = words->addChar();
        c->Char = m.code;
        c->CharWidth = m.width;
        c->CharBaseY = m.baseY;
        c->CharBaseShift = m.shift;
    }
    // Every drawn face is the square from (2, 3) to (12, 13); the style's bevel widens the mesh
    // by 0.03 on each side and the extrusion is 8 deep. The measured objects stand away from the
    // origin, at (30, 40, 5) or (30, 33, 0).
    const InputProfile2 glyph = outlineOf({square(2, 3, 10)});
    // The first element spells out std::pair so that the type of the list can be deduced from it.
    // Index 7 lies beyond the three characters, which makes that profile a character its block
    // does not list.
    for (const auto& [name, index] : {std::pair{"A", 0}, {"B", 1}, {"past the end", 7}})
        (new ProfileT(&source, name, words, index))->setOutline(glyph);
    // Gets no outline, unlike the others, so the object that uses it has only the character
    // metrics to answer from.
    new ProfileT(&source, "space", words, 2);
    (new ProfileI(&source, "outline"))->profilePort()->setOutline(glyph);

    auto* cube = new ObjectP(&source, "cube");
    cube->setPrimitiveType(kPrimitiveCube);
    cube->setPrimVal1(20);
    cube->setPrimVal2(40);
    cube->setPrimVal3(10);
    cube->localTransform().setTranslate(30, 33, 0);
    auto* lone = new ObjectP(&source, "lone null");
    lone->setPrimitiveType(kPrimitiveNull);
    lone->localTransform().setTranslate(3, 4, 5);
    // The origin adds to the position: (3, 4, 5) and (1, 1, 1) give the point (4, 5, 6) expected
    // below.
    lone->localTransform().setOrigin(1, 1, 1);
    auto* holder = new ObjectP(&source, "holder null");
    holder->setPrimitiveType(kPrimitiveNull);
    holder->localTransform().setTranslate(-7, 0, 0);
    auto* held = new ObjectP(&source, "held");
    held->setPrimitiveType(kPrimitiveCube);
    held->setPrimVal1(6);
    held->setPrimVal2(2);
    held->setPrimVal3(4);
    // The holder draws nothing itself, so its box comes entirely from this child of 6 by 2 by 4.
    // The holder's own shift of -7 in x must not show in the result.
    held->setParentByName("holder null");

    // The 10-unit square with 0.03 added on each side is 10.06 wide and high, hence 5.03 to either
    // side in x and 0 to 10.06 in y. The depth of 8 gives 4 to either side in z.
    const Box3 ordinaryGlyph{-5.03, 5.03, 0, 10.06, -4, 4};
    const Vector3 ordinaryCentre{0, 5.03, 0};
    // A start value that none of the measured centres has, so a centre that was not set can be
    // recognised.
    const Vector3 untouched{9, 9, 9};
    // For "letter" the mesh runs from y = 2.97 to 13.03. In x the box goes from -5.03 to -5.03 + 8
    // = 2.97, in y from 2.97 - 1 = 1.97 to 13.03 - 1 + 2 = 14.03. Its centre height of 7.03 equals
    // the ordinary 5.03 plus the shift of 2.
    const struct {
        const char* name;
        const char* face;  // none: the primitive
        Object* primitive;
        bool plain;
        Box3 box;
        Vector3 centre;
    } cases[] = {
        // x from minus half the mesh width on for the character's width; y from the mesh's
        // bottom less the base line to its top less the base line plus the shift.
        {"letter", "A", nullptr, false, {-5.03, 2.97, 1.97, 14.03, -4, 4}, {0, 7.03, 0}},
        {"letter", "A", nullptr, true, ordinaryGlyph, ordinaryCentre},
        // Width 0: a fixed small box, centred on the middle of the mesh box.
        {"no width", "B", nullptr, false, {-0.5, 0.5, 0, 0.5, -0.5, 0.5}, {7, 8, 0}},
        // A space has no mesh: it stands from 0 to its shift.
        {"space", "space", nullptr, false, {0, 5, 0, 3, 0, 0}, {0, 3, 0}},
        {"not in the block", "past the end", nullptr, false, ordinaryGlyph, ordinaryCentre},
        {"outline object", "outline", nullptr, false, ordinaryGlyph, ordinaryCentre},
        {"cube", nullptr, cube, false, {-10, 10, 0, 40, -5, 5}, {0, 20, 0}},
        {"cube", nullptr, cube, true, {-10, 10, 0, 40, -5, 5}, {0, 20, 0}},
        // A null alone is the point where its pivot stands; the centre is not set.
        {"lone null", nullptr, lone, false, {4, 4, 5, 5, 6, 6}, untouched},
        {"holder null", nullptr, holder, false, {-3, 3, 0, 2, -2, 2}, {0, 1, 0}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.plain ? " (plain)" : ""));
        Object* measured = c.primitive;
        if (c.face != nullptr) {
            measured = object(&source, ("m" + std::to_string(n++)).c_str(), c.face, "st");
            measured->localTransform().setTranslate(30, 40, 5);
        }
        // Kept for the last check of the loop: measuring must leave the object standing exactly
        // where it was.
        const NodeTransform before = measured->localTransform();
        Box3 box;
        Vector3 centre = untouched;
        measured->boundsAroundPivot(box, centre, c.plain);
        // Flattened so that one loop can compare everything. In a failure message, values 0 to 5
        // are the box limits in the order listed and 6 to 8 the centre.
        const double got[] = {box.xMin, box.xMax, box.yMin, box.yMax, box.zMin,
                              box.zMax, centre.x, centre.y, centre.z};
        const double want[] = {c.box.xMin, c.box.xMax, c.box.yMin, c.box.yMax, c.box.zMin,
                               c.box.zMax, c.centre.x, c.centre.y, c.centre.z};
        for (size_t k = 0; k < std::size(got); ++k)
            EXPECT_NEAR(got[k], want[k], 1e-5) << "value " << k;  // the mesh is in floats
        EXPECT_TRUE(measured->localTransform() == before);
    }
}

// The scene asks the extruded objects it holds for the styles they name.
TEST_F(ObjectXMember, TheSceneCollectsTheStylesItsObjectsName) {
    auto* st = new ObjectXStyle(&source, "st", ObjectXStyle::kAllParts);
    new ObjectXStyle(&source, "unused", ObjectXStyle::kAllParts);
    auto* x = new ObjectX(&source, "x");
    auto* y = new ObjectX(&source, "y");
    // A result of 0 means the name was accepted. Without it the count below could be wrong for
    // another reason.
    ASSERT_EQ(x->setStyle("st"), 0);
    ASSERT_EQ(y->setStyle("st"), 0);
    DynArray<SceneMember*> members;
    members.append(x);
    members.append(y);
    DynArray<SceneMember*> styles;
    source.collectObjectStyles(members, styles);
    // Two objects name the same style, yet it is listed once. "unused" is in the scene too but is
    // left out, because neither object names it.
    ASSERT_EQ(styles.count(), 1);
    EXPECT_EQ(styles[0], st);
}

}  // namespace object_x_member_test
