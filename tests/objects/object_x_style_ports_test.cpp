/*
 * Checks the parts of ObjectXStyle that feed geometry: its material stack lists, its perimeter and
 * hole property entries, and the six ports that flatten the bevel profiles. A profile is given to
 * the style by name, a port resolves and flattens it when it is evaluated or read, and a hole that
 * tracks the perimeter gives the perimeter's result. Much of the file guards against stale or
 * shared flattenings, by comparing a port's contours with those of a style that had nothing to
 * reuse. Push, rewire and timestamp counters show whether a setter or a read did its work, even
 * where the visible values stay the same.
 */
#include "objects/object_x_style.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/dyn_array.h"
#include "geometry/input_profile2.h"
#include "geometry/profile_geometry.h"
#include "geometry/shape2_db.h"
#include "objects/builtin_shapes.h"
#include "objects/object_classes.h"
#include "objects/profile_classes.h"
#include "objects/profile_i.h"
#include "scene/scene_x.h"
#include "tests/scene/keyword_lines.h"
#include "tests/scene/scene_test_members.h"
#include "tests/support/started_program.h"

namespace object_x_style_ports_test {

class ObjectXStylePortsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        started_program::start();
        // kAllParts is passed throughout, and the style starts with its own defaults, which
        // several tests rely on: one main front stack, an empty main back list and one property
        // entry for shape 0.
        style = new ObjectXStyle(&scene, "s", ObjectXStyle::kAllParts);
    }
    SceneX scene;
    ObjectXStyle* style = nullptr;
};

TEST_F(ObjectXStylePortsTest, StackForPartAppendsDefaultStacksUpToTheSlot) {
    for (bool front : {true, false}) {
        SCOPED_TRACE(front ? "front" : "back");
        // The front and back lists start with different lengths, so the expected count is the
        // larger of the old count and 4, the length that slot 3 needs.
        const int before = style->mainStacks(front).count();
        PartMaterialStack* stack = style->materialStackForPart(3, front);
        ASSERT_NE(stack, nullptr);
        ASSERT_EQ(style->mainStacks(front).count(), before > 4 ? before : 4);
        EXPECT_EQ(stack, style->mainStacks(front).at(3));
        for (int i = before; i < 4; ++i)
            EXPECT_STREQ(style->mainStacks(front).at(i)->materialName(0), "defaultMtl");
        // Asking again appends nothing.
        EXPECT_EQ(style->materialStackForPart(3, front), stack);
        EXPECT_EQ(style->mainStacks(front).count(), before > 4 ? before : 4);
    }
    // The drawing lists grow by the same rule: slot 5, the last that is accepted here, leaves six
    // stacks in the back list.
    EXPECT_NE(style->drawMaterialStackForPart(5, false), nullptr);
    EXPECT_EQ(style->drawStacks(false).count(), 6);
    EXPECT_STREQ(style->drawStacks(false).at(5)->materialName(0), "defaultMtl");
}

TEST_F(ObjectXStylePortsTest, StackForPartRefusesSlotsOutsideTheOrdinaryOnes) {
    // -1 and 6 lie just outside the accepted slots 0 to 5. The counts are compared as well, since
    // a refusal that had already appended stacks would leave the lists longer.
    for (int slot : {-1, 6, 100}) {
        SCOPED_TRACE(slot);
        const int mainCount = style->mainStacks(true).count();
        const int drawCount = style->drawStacks(true).count();
        EXPECT_EQ(style->materialStackForPart(slot, true), nullptr);
        EXPECT_EQ(style->drawMaterialStackForPart(slot, true), nullptr);
        EXPECT_EQ(style->mainStacks(true).count(), mainCount);
        EXPECT_EQ(style->drawStacks(true).count(), drawCount);
    }
}

TEST_F(ObjectXStylePortsTest, SetStackAtAppendsEmptyStacksAndCopiesTheGivenOne) {
    std::unique_ptr<PartMaterialStack> given = newMaterialStack();
    // The material is set by name alone; no material member called Gold exists in this scene, and
    // the name is still kept.
    given->setMaterialAt(0, NameHandle(scene.nameTable(), "Gold"));
    style->setMaterialStackAt(3, *given, false);
    MaterialSet& back = style->mainStacks(false);
    ASSERT_EQ(back.count(), 4);
    // The gap is filled with stacks of no items here, whereas materialStackForPart fills it with
    // stacks that name defaultMtl.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(back.at(i)->itemCount(), 0);
    ASSERT_NE(back.at(3), given.get());  // a copy, not the caller's stack
    EXPECT_STREQ(back.at(3)->materialName(0), "Gold");
    // Changing the caller's stack afterwards proves that the stored one is independent of it.
    given->setMaterialAt(0, NameHandle(scene.nameTable(), "Silver"));
    EXPECT_STREQ(back.at(3)->materialName(0), "Gold");

    // Any slot of 0 or more is taken; a negative one touches no list.
    style->setDrawMaterialStackAt(8, *given, true);
    // Slot 8 is beyond what materialStackForPart accepts, but this setter takes it and grows the
    // list to nine or more.
    EXPECT_GE(style->drawStacks(true).count(), 9);
    EXPECT_STREQ(style->drawStacks(true).at(8)->materialName(0), "Silver");
    const int count = style->drawStacks(true).count();
    style->setDrawMaterialStackAt(-1, *given, true);
    style->setMaterialStackAt(-2, *given, true);
    EXPECT_EQ(style->drawStacks(true).count(), count);
}

TEST_F(ObjectXStylePortsTest, HolePropertyFollowsPerimeterWhileTracking) {
    // Switching tracking copies the perimeter entries over the hole ones, so add entries after.
    style->setTrackProperties(false);
    // addShape returns 0 when the entry was added. The shape numbers 4 and 7 differ, so an answer
    // taken from the wrong list shows at once.
    ASSERT_EQ(style->perimProperties().addShape(4), 0);
    ASSERT_EQ(style->holeProperties().addShape(7), 0);
    EXPECT_EQ(style->holePropertyAt(4), nullptr);
    ASSERT_NE(style->holePropertyAt(7), nullptr);
    EXPECT_EQ(style->holePropertyAt(7)->shape, 7);
    EXPECT_EQ(style->perimPropertyAt(7), nullptr);
    EXPECT_EQ(style->perimPropertyAt(-3), nullptr);

    style->setTrackProperties(true);
    // Shape 9 goes straight into the hole's own list while tracking is on. holePropertyAt then
    // reads the perimeter list instead: it gives the perimeter's very entry for 4 and nothing for
    // 9.
    ASSERT_EQ(style->holeProperties().addShape(9), 0);
    EXPECT_EQ(style->holePropertyAt(4), style->perimPropertyAt(4));
    EXPECT_NE(style->holePropertyAt(4), nullptr);
    EXPECT_EQ(style->holePropertyAt(9), nullptr);
}

// A profile named as given whose outline holds n (empty) shapes.
void makeProfile(SceneX& scene, const char* name, int n) {
    InputProfile2 outline;
    for (int i = 0; i < n; ++i)
        outline.shapes.append(CompositeCurve2());
    // The pointer is not handed back; callers reach the profile through its name in the scene.
    auto* p = new ProfileI(&scene, name);
    p->profilePort()->setOutline(outline);
}

DynArray<MaterialInterval> twoIntervals() {
    DynArray<MaterialInterval> list(0, 4);
    // The two intervals meet at 0.5 and cover 0 to 1 without a gap. Materials 1 and 2 differ from
    // the default interval's 0, so a copied list can be told from an untouched one.
    list.append(MaterialInterval{0.0, 0.5, 1});
    list.append(MaterialInterval{0.5, 1.0, 2});
    return list;
}

TEST_F(ObjectXStylePortsTest, NegativeShapeSetsIntervalsOfEveryPerimeterShape) {
    started_program::start();
    makeProfile(scene, "four", 4);
    style->setPerimProfile("four");
    // The ports are made when first asked for: asked for now, they are there to be stamped.
    for (int i = 0; i < ObjectXStyle::kPortCount; ++i)
        ASSERT_NE(style->flattenedPort(i), nullptr);
    // One call that sets four shapes must still push once, not once per shape.
    const int pushes = style->pushCount();
    // Taking a stamp uses one up, so the next three go to the perimeter ports in order: stamp + 1,
    // stamp + 2 and stamp + 3. Any further stamping during the call would break this run of
    // numbers.
    const uint64_t stamp = nextPortTimestamp();
    ASSERT_EQ(style->setPerimPropertyIntervals(-1, twoIntervals()), 0);
    EXPECT_EQ(style->pushCount(), pushes + 1);
    // Each perimeter port stamped once, with its own value.
    EXPECT_EQ(style->flattenedPort(0)->timestamp() + 1, style->flattenedPort(1)->timestamp());
    EXPECT_EQ(style->flattenedPort(1)->timestamp() + 1, style->flattenedPort(2)->timestamp());
    EXPECT_EQ(style->flattenedPort(0)->timestamp(), stamp + 1);
    // Shape -1 means the whole outline: the profile has four shapes, so entries 0 to 3 exist
    // afterwards, although a new style starts with an entry for shape 0 alone. Shape 4 gets none.
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        ProfileProperty::Entry* entry = style->perimPropertyAt(i);
        ASSERT_NE(entry, nullptr);
        ASSERT_EQ(entry->intervals.count(), 2);
        EXPECT_EQ(entry->intervals[1].material, 2);
    }
    EXPECT_EQ(style->perimPropertyAt(4), nullptr);

    // While tracking, hole intervals leave the hole entries alone but still push.
    ASSERT_EQ(style->setHolePropertyIntervals(2, twoIntervals()), 0);
    // Looked up in the hole's own list, because holePropertyAt would answer with the perimeter's
    // entry for shape 2 while tracking is on. The setter returned 0 even though it stored nothing.
    EXPECT_EQ(style->holeProperties().entryForShape(2), nullptr);
    // With tracking off, the same call reaches the hole's own entries.
    style->setTrackProperties(false);
    ASSERT_EQ(style->setHolePropertyIntervals(2, twoIntervals()), 0);
    ASSERT_NE(style->holePropertyAt(2), nullptr);
    EXPECT_EQ(style->holePropertyAt(2)->intervals.count(), 2);
}

TEST_F(ObjectXStylePortsTest, FitAddsMissingEntriesAndHolesContinueTheLastSplit) {
    started_program::start();
    makeProfile(scene, "three", 3);
    // Both switches go off before the names are set, so that the hole has a profile name and a
    // property list of its own to be fitted.
    style->setTrackProfile(false);
    style->setTrackProperties(false);
    style->setPerimProfile("three");
    style->setHoleProfile("three");
    ASSERT_EQ(style->holeProperties().entries.count(), 1);
    // Only the first entry is split. The two entries that fitting adds can therefore have two
    // intervals only by continuing it.
    style->holeProperties().entryForShape(0)->intervals = twoIntervals();

    style->fitHoleProperties();
    // Three shapes in the hole profile need three entries, so shapes 1 and 2 are added behind the
    // existing shape 0.
    ASSERT_EQ(style->holeProperties().entries.count(), 3);
    for (int i = 1; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(style->holePropertyAt(i), nullptr);
        EXPECT_EQ(style->holePropertyAt(i)->intervals.count(), 2);
    }

    style->fitPerimProperties();
    EXPECT_EQ(style->perimProperties().entries.count(), 3);
    style->fitPerimProperties();  // nothing more to add
    EXPECT_EQ(style->perimProperties().entries.count(), 3);
}

int readInto(ObjectXStyle& style, const std::string& text) {
    // The closing line is added here because the reader needs it to end the block; callers pass
    // only the lines inside. The result is 0 when the block was read.
    return keyword_lines::readLines(style, text + "end ObjectXStyle\n");
}

TEST_F(ObjectXStylePortsTest, MaterialLinesFillTheSlotsOfBothSets) {
    // The member has to exist in the scene before the lines are read, since a material line whose
    // name finds no material changes no stack.
    new scene_test_members::TestMember(&scene, kMemberMaterial, "Gold");
    const int drawBefore = style->drawStacks(true).count();

    // Slot 7: one-item stacks at the slot, empty stacks filling the gap.
    ASSERT_EQ(readInto(*style, "material 7 \"Gold\"\n"), 0);
    // Slot 7 needs eight stacks. A material line is not held to slots 0 to 5 as
    // materialStackForPart is.
    ASSERT_EQ(style->mainStacks(true).count(), 8);
    ASSERT_EQ(style->drawStacks(true).count(), drawBefore > 8 ? drawBefore : 8);
    for (MaterialSet* list : {&style->mainStacks(true), &style->drawStacks(true)}) {
        ASSERT_NE(list->at(7), nullptr);
        EXPECT_EQ(list->at(7)->itemCount(), 1);
        EXPECT_STREQ(list->at(7)->materialName(0), "Gold");
        // Starts at 1 because slot 0 held a stack before the line was read and is not part of the
        // gap.
        for (int i = 1; i < 7; ++i)
            EXPECT_EQ(list->at(i)->itemCount(), 0);
    }

    // backMaterial on an ordinary slot names the front stacks of both sets; the drawing back list
    // stays as it was.
    ASSERT_EQ(readInto(*style, "backMaterial 0 \"Gold\"\n"), 0);
    EXPECT_STREQ(style->mainStacks(true).at(0)->materialName(0), "Gold");
    EXPECT_STREQ(style->drawStacks(true).at(0)->materialName(0), "Gold");
    // The main back list was empty, so slot 0 makes it one stack long, with a single item.
    ASSERT_EQ(style->mainStacks(false).count(), 1);
    EXPECT_EQ(style->mainStacks(false).at(0)->itemCount(), 1);
    EXPECT_STREQ(style->mainStacks(false).at(0)->materialName(0), "Gold");
    EXPECT_EQ(style->drawStacks(false).count(), 0);

    // Gold now stands in several stacks, front slots 0 and 7 and back slot 0 among them, yet the
    // collected list names it once.
    DynArray<NameHandle> names = style->collectMaterialNames(false);
    ASSERT_EQ(names.count(), 1);
    EXPECT_STREQ(names[0].name(), "Gold");
}

TEST_F(ObjectXStylePortsTest, UnknownMaterialOrNegativeSlotChangesNoStack) {
    new scene_test_members::TestMember(&scene, kMemberMaterial, "Gold");
    const int mainCount = style->mainStacks(true).count();
    const int drawCount = style->drawStacks(true).count();
    const int pushes = style->pushCount();
    // An unknown name and a negative slot each leave the stacks as they were, but both calls push,
    // so the push count alone does not tell that a material changed.
    style->setPartMaterial(2, "NoSuchMaterial", true);
    style->setPartMaterial(-1, "Gold", true);
    EXPECT_EQ(style->pushCount(), pushes + 2);  // still pushed
    // Read from text, the same mistakes do not fail the block: such lines are passed over and the
    // result is still 0. Only a line without a slot number, tried at the end, makes the read fail.
    ASSERT_EQ(readInto(*style,
                       "material 3 \"NoSuchMaterial\"\nmaterial -4 \"Gold\"\n"
                       "backMaterial -1 \"Gold\"\n"),
              0);
    EXPECT_EQ(style->mainStacks(true).count(), mainCount);
    EXPECT_EQ(style->drawStacks(true).count(), drawCount);
    EXPECT_EQ(style->mainStacks(false).count(), 0);
    EXPECT_NE(readInto(*style, "material \"Gold\"\n"), 0);  // no slot
}

TEST_F(ObjectXStylePortsTest, PortsAreNamedInOrderAndFlattenTheNamedProfile) {
    const char* names[] = {"Preview2DFlattenedPerimeterProfile", "PreviewFlattenedPerimeterProfile",
                           "RenderFlattenedPerimeterProfile",    "Preview2DFlattenedHoleProfile",
                           "PreviewFlattenedHoleProfile",        "RenderFlattenedHoleProfile"};
    // The index runs through the three qualities of the perimeter first and then of the hole.
    // Render is 2 for the perimeter and 5 for the hole, and a hole port is the perimeter port of
    // the same quality plus 3. Other tests rely on these numbers.
    for (int i = 0; i < ObjectXStyle::kPortCount; ++i)
        EXPECT_STREQ(style->flattenedPort(i)->name().c_str(), names[i]);
    // One past the last port gives null, not a wrapped or clamped index.
    EXPECT_EQ(style->flattenedPort(6), nullptr);

    started_program::start();
    auto* p = new ProfileI(&scene, "frame");
    p->profilePort()->setOutline(InputProfile2::defaultSquareFrame());
    style->setPerimProfile("frame");
    for (int i = 0; i < ObjectXStyle::kPortCount; ++i) {
        SCOPED_TRACE(i);
        // getOutput returns a base type, and for these six ports the object behind it is a
        // ProfileGeometry.
        auto* g = static_cast<ProfileGeometry*>(style->flattenedPort(i)->getOutput());
        ASSERT_NE(g, nullptr);  // the hole tracks the perimeter
        EXPECT_GT(g->numContours(), 0);
    }
}

TEST_F(ObjectXStylePortsTest, FlattenedForUsesAMatchingPortElseEvaluatesPreview) {
    started_program::start();
    auto* p = new ProfileI(&scene, "frame");
    p->profilePort()->setOutline(InputProfile2::defaultSquareFrame());
    style->setPerimProfile("frame");
    ObjectXStyle::FlattenedProfileSettings request;
    request.tolerance = 0.25;
    request.cornerAngle = 12.0;
    style->flattenedPort(2)->setSettings(&request);  // Render holds the request
    // Port 2 already holds exactly this tolerance and angle, so its own geometry is returned.
    // Comparing addresses shows that nothing was flattened into another port.
    ProfileGeometry* g = style->flattenedPerimeterFor(0.25, 12.0);
    EXPECT_EQ(g, &style->flattenedPort(2)->geometry);

    // No hole port holds 0.5 and 12, so the Preview one, port 4, is given the request and
    // evaluated. It keeps that request as its settings afterwards.
    ProfileGeometry* other = style->flattenedHoleFor(0.5, 12.0);
    EXPECT_EQ(other, &style->flattenedPort(4)->geometry);
    ASSERT_NE(style->flattenedPort(4)->settings(), nullptr);
    EXPECT_EQ(
        static_cast<ObjectXStyle::FlattenedProfileSettings*>(style->flattenedPort(4)->settings())
            ->tolerance,
        0.5);
}

TEST_F(ObjectXStylePortsTest, UnresolvedProfileAnswersNoneAndRewiresOnEveryRead) {
    style->setPerimProfile("missing");
    ObjectXStyle::FlattenedProfilePort* port = style->flattenedPort(1);
    // Reading twice shows that a failed lookup is not remembered: the second read rewires again,
    // so a profile made later under that name can still be found.
    for (int read = 0; read < 2; ++read) {
        const int rewires = style->rewireCount();
        EXPECT_EQ(port->getOutput(), nullptr);
        EXPECT_GT(style->rewireCount(), rewires);
    }
}

TEST_F(ObjectXStylePortsTest, LatheRewireSwitchesMirrorOnAndKeepsIt) {
    started_program::start();
    auto* p = new ProfileI(&scene, "bevel");
    p->profilePort()->setOutline(InputProfile2::defaultSquareFrame());
    style->setPerimProfile("bevel");
    // The flag sits in the profile's outline, not in the style. Rewiring a lathe style therefore
    // changes the profile itself, and going back to the standard kind does not undo it.
    EXPECT_EQ(p->outline()->mirror, 0);
    style->setExtrusionStyle(kExtrusionLathe);
    style->rewirePorts();
    EXPECT_EQ(p->outline()->mirror, 1);
    style->setExtrusionStyle(kExtrusionStandard);
    style->rewirePorts();
    EXPECT_EQ(p->outline()->mirror, 1);
}

// The points and lengths of every contour, to compare two flattenings.
std::vector<std::vector<double>> contoursOf(const ProfileGeometry& g) {
    // Each contour becomes one list: its type, its length, then x and y of its points in order.
    // Plain == on the result compares exact doubles without any tolerance, so even a rounding
    // difference between two flattenings counts.
    std::vector<std::vector<double>> out;
    DynArray<int32_t> points;
    for (int c = 0; c < g.numContours(); ++c) {
        int type = 0;
        int shape = 0;
        const ContourRecord* record = g.getContour(c, type, shape, &points, nullptr, nullptr);
        std::vector<double> values{static_cast<double>(type), record->length};
        for (int32_t i : points) {
            values.push_back(g.point(i)->x);
            values.push_back(g.point(i)->y);
        }
        out.push_back(values);
    }
    return out;
}

// A hole bevel that follows the perimeter's is the flattening its own port would make, whatever
// the perimeter's port holds when the hole is asked: current, flattened before an edit of the
// profile, given away, or under another request.
TEST_F(ObjectXStylePortsTest, AFollowingHoleBevelIsFlattenedAsItsOwnRequestGives) {
    // A curved bevel, so that the tolerance shows in the flattening.
    auto* bevel = new ProfileI(&scene, "bevel");
    makeBuiltinShape(bevel, 1, 20, 100);
    // Taken as a copy, because the next call reshapes the same profile and the outline behind the
    // pointer changes with it.
    const InputProfile2 round = *bevel->outline();
    makeBuiltinShape(bevel, 1, 40, 100);
    const InputProfile2 wider = *bevel->outline();
    ObjectXStyle::FlattenedProfileSettings request;
    request.tolerance = 0.25;
    ObjectXStyle::FlattenedProfileSettings other = request;
    other.tolerance = 2.0;
    struct Case {
        const char* name;
        // Runs after the perimeter port has been evaluated and before the hole port is asked, to
        // put the perimeter's port into the state that the case names.
        void (*before)(ProfileI&, ObjectXStyle::FlattenedProfilePort&, const InputProfile2&,
                       const ObjectXStyle::FlattenedProfileSettings&);
    } cases[] = {
        {"perimeter current",
         [](ProfileI&, ObjectXStyle::FlattenedProfilePort&, const InputProfile2&,
            const ObjectXStyle::FlattenedProfileSettings&) {}},
        {"profile edited after the perimeter",
         [](ProfileI& p, ObjectXStyle::FlattenedProfilePort&, const InputProfile2& edit,
            const ObjectXStyle::FlattenedProfileSettings&) { p.profilePort()->setOutline(edit); }},
        {"perimeter given away",
         [](ProfileI&, ObjectXStyle::FlattenedProfilePort& perimeter, const InputProfile2&,
            const ObjectXStyle::FlattenedProfileSettings&) { perimeter.giveAway(); }},
        {"perimeter under another request",
         [](ProfileI&, ObjectXStyle::FlattenedProfilePort& perimeter, const InputProfile2&,
            const ObjectXStyle::FlattenedProfileSettings& changed) {
             // Flattens the perimeter again with tolerance 2.0, so its port holds a result that
             // does not fit the hole's request of 0.25. A failed ASSERT leaves only this lambda,
             // and the case goes on.
             ASSERT_NE(perimeter.evaluate(&changed), nullptr);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The edit case leaves the wider outline in the shared profile, so each round starts by
        // putting the first one back.
        bevel->profilePort()->setOutline(round);
        // A new style for each case keeps port state from one case out of the next.
        auto* own =
            new ObjectXStyle(&scene, (std::string("s-") + c.name).c_str(), ObjectXStyle::kAllParts);
        own->setPerimProfile("bevel");
        ObjectXStyle::FlattenedProfilePort& perimeter = *own->flattenedPort(2);
        ObjectXStyle::FlattenedProfilePort& hole = *own->flattenedPort(5);
        ASSERT_NE(perimeter.evaluate(&request), nullptr);
        c.before(*bevel, perimeter, wider, other);
        const auto* got = static_cast<const ProfileGeometry*>(hole.evaluate(&request));
        ASSERT_NE(got, nullptr);
        // The values are copied out at once, before another port is evaluated, so later work
        // cannot alter what was read.
        const std::vector<std::vector<double>> holeContours = contoursOf(*got);
        // The reference: a style of its own whose perimeter alone reads the profile as it is now.
        auto* reference =
            new ObjectXStyle(&scene, (std::string("r-") + c.name).c_str(), ObjectXStyle::kAllParts);
        // Set up after the case's change, so in the edit case it flattens the wider outline, and
        // that is what the hole must give too.
        reference->setPerimProfile("bevel");
        const auto* expected =
            static_cast<const ProfileGeometry*>(reference->flattenedPort(2)->evaluate(&request));
        ASSERT_NE(expected, nullptr);
        ASSERT_GT(expected->numContours(), 0);
        EXPECT_EQ(holeContours, contoursOf(*expected));
    }
}

// The flattening of an outline by a style of a scene of its own, which no other port shares.
std::vector<std::vector<double>> flattenedAlone(const InputProfile2& outline,
                                                const ObjectXStyle::FlattenedProfileSettings& r) {
    // The scene is local and goes when the function returns. That is why contours are returned as
    // values and not as a geometry pointer.
    SceneX own;
    auto* profile = new ProfileI(&own, "alone");
    profile->profilePort()->setOutline(outline);
    auto* s = new ObjectXStyle(&own, "alone style", ObjectXStyle::kAllParts);
    s->setPerimProfile("alone");
    const auto* flat = static_cast<const ProfileGeometry*>(s->flattenedPort(2)->evaluate(&r));
    // An empty list means that no flattening was made; the caller asserts against it, since two
    // empty results would compare equal.
    return flat != nullptr ? contoursOf(*flat) : std::vector<std::vector<double>>{};
}

// Styles made first and flattened after, as a text's letters are: a bevel takes over no
// flattening of another profile (a hole with a profile of its own, another style's bevel of
// another profile) nor one of its own profile made before that profile changed.
TEST_F(ObjectXStylePortsTest, ABevelIsFlattenedFromItsOwnProfileAfterOtherStyles) {
    auto* round = new ProfileI(&scene, "round");
    makeBuiltinShape(round, 1, 20, 100);
    auto* wide = new ProfileI(&scene, "wide");
    makeBuiltinShape(wide, 1, 40, 100);
    const InputProfile2 roundOutline = *round->outline();
    const InputProfile2 wideOutline = *wide->outline();
    ObjectXStyle::FlattenedProfileSettings request;
    request.tolerance = 0.25;
    // A style's perimeter and hole profiles; an empty hole follows the perimeter.
    struct Bevels {
        const char* perimeter;
        const char* hole;
    };
    struct Case {
        const char* name;
        // The style and port that are flattened first, and so could leave a result behind for the
        // second to take over by mistake.
        Bevels first;
        int firstPort;
        // Left empty, with a null perimeter name, it means that the second port belongs to the
        // first style.
        Bevels second;
        int secondPort;
        bool editBetween;  // the round profile made wide after the first flattening
        // Picks the outline that the second port must show: round if true, wide if not. In the
        // third case the first style's hole flattens wide, and the second style's hole follows its
        // own perimeter, so round is expected.
        bool roundExpected;
    } cases[] = {
        {"a hole of its own after its perimeter", {"round", "wide"}, 2, {}, 5, false, false},
        {"another style's perimeter", {"round", ""}, 2, {"wide", ""}, 2, false, false},
        {"another style's hole of its own", {"round", "wide"}, 5, {"round", ""}, 5, false, true},
        {"a hole of its own after another style's",
         {"wide", ""},
         5,
         {"wide", "round"},
         5,
         false,
         true},
        {"the same profile edited since", {"round", ""}, 2, {"round", ""}, 2, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        round->profilePort()->setOutline(roundOutline);
        const auto styleOf = [&](const char* tag, const Bevels& b) {
            auto* s = new ObjectXStyle(&scene, (std::string(tag) + c.name).c_str(),
                                       ObjectXStyle::kAllParts);
            s->setPerimProfile(b.perimeter);
            // Tracking is switched off only when a hole is named. With an empty name the style
            // keeps tracking, and port 5 follows the perimeter.
            if (*b.hole != '\0') {
                s->setTrackProfile(false);
                s->setHoleProfile(b.hole);
            }
            return s;
        };
        ObjectXStyle* first = styleOf("1 ", c.first);
        // Both styles exist before either is flattened, so the second is not new when the first
        // leaves its result.
        ObjectXStyle* second = c.second.perimeter != nullptr ? styleOf("2 ", c.second) : first;
        ASSERT_NE(first->flattenedPort(c.firstPort)->evaluate(&request), nullptr);
        // The profile keeps its name and address and only its outline changes, so a reuse decided
        // by the profile alone would give the old round shape.
        if (c.editBetween) round->profilePort()->setOutline(wideOutline);
        const auto* got = static_cast<const ProfileGeometry*>(
            second->flattenedPort(c.secondPort)->evaluate(&request));
        ASSERT_NE(got, nullptr);
        // The reference comes from a separate scene, where no earlier flattening exists that it
        // could take over.
        const std::vector<std::vector<double>> expected =
            flattenedAlone(c.roundExpected ? roundOutline : wideOutline, request);
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(contoursOf(*got), expected);
    }
}

TEST(ObjectXStyleFlattenedSettings, DiffersOnEachFieldAloneAndOnNaN) {
    using S = ObjectXStyle::FlattenedProfileSettings;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* field;
        // Changes one field of a copy of the defaults. The nextafter cases move it by the smallest
        // possible step, which proves that the comparison is exact and has no tolerance.
        void (*change)(S&);
    } cases[] = {
        {"tolerance", [](S& s) { s.tolerance = 0.25; }},
        {"tolerance by one step", [](S& s) { s.tolerance = std::nextafter(s.tolerance, 2.0); }},
        {"cornerAngle", [](S& s) { s.cornerAngle = 10.0; }},
        {"cornerAngle by one step",
         [](S& s) { s.cornerAngle = std::nextafter(s.cornerAngle, 0.0); }},
        {"applyPointModification",
         [](S& s) { s.applyPointModification = !s.applyPointModification; }},
        {"applyMirror", [](S& s) { s.applyMirror = !s.applyMirror; }},
        {"orientUpward", [](S& s) { s.orientUpward = !s.orientUpward; }},
    };
    const S base;
    EXPECT_FALSE(base.differs(base));
    EXPECT_FALSE(base.differs(*base.clone()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        S changed = base;
        c.change(changed);
        // Asked in both directions, as a comparison that tests a field on one side only would pass
        // one of them.
        EXPECT_TRUE(base.differs(changed));
        EXPECT_TRUE(changed.differs(base));
        // A clone is the changed request, not the base one.
        EXPECT_FALSE(changed.differs(*changed.clone()));
        EXPECT_TRUE(base.differs(*changed.clone()));
    }
    // NaN is unequal to itself, so a request that holds one differs even from itself and cannot
    // match settings stored earlier.
    for (double S::*field : {&S::tolerance, &S::cornerAngle}) {
        S withNan = base;
        withNan.*field = nan;
        EXPECT_TRUE(withNan.differs(withNan));
        EXPECT_TRUE(withNan.differs(base));
    }
}

}  // namespace object_x_style_ports_test
