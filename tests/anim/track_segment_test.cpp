/*
 * Exercises the base segment class through PlainSegment, a subclass whose recompute and evaluate
 * do nothing, so only base behaviour is under test. Text records pass through an in-memory stream:
 * savedRecordLines collects what a segment writes, and loadRecordLines adds the closing "end
 * PlainSegment" line, so the test bodies hold inner lines only. Each test builds its own scene,
 * but the alert handler, the captured alert text and commandErrorText are shared by the whole
 * process, so a case that checks them resets them first. Tests that create objects call
 * prepareObjectClasses beforehand.
 */
#include "anim/track_segment.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "anim/anim_group.h"
#include "anim/anim_version.h"
#include "anim/element_cache.h"
#include "core/alert_message.h"
#include "objects/object_p.h"
#include "objects/object_x.h"
#include "objects/object_x_style.h"
#include "scene/group.h"
#include "scene/root.h"
#include "scene/scene_x.h"
#include "tests/anim/track_segment_test_io.h"

namespace {

using anim_record_test::loadRecordLines;
using anim_record_test::PlainSegment;
using anim_record_test::savedRecordLines;

// Kept at namespace scope because the handler is a plain function whose arguments carry no
// destination. Each alert overwrites the one before, so only the latest can be checked.
std::string segmentAlertText;
void captureSegmentAlert(const char* text, vlWindow*) {
    segmentAlertText = text;
}

// Alerts land in segmentAlertText while an instance lives.
struct SegmentAlertCapture {
    // Clearing before installing the handler keeps an alert from the previous table row from being
    // taken for one of this row.
    SegmentAlertCapture() {
        segmentAlertText.clear();
        setAlertMessageHandler(captureSegmentAlert);
    }
    // The handler is one global setting, so instances must not nest: the end of an inner one would
    // detach the outer one as well.
    ~SegmentAlertCapture() { setAlertMessageHandler(nullptr); }
};

TEST(AnimTrackSegment, FreshSegmentWritesTheBaseLines) {
    SceneX scene;
    PlainSegment segment(&scene);
    segment.setStartFrame(10);
    // The end frame is inclusive: 10 + 1 - 1 = 10, so a segment of one frame writes the same
    // number for start and end.
    segment.setLength(1);
    const std::string text = savedRecordLines(segment);
    // A segment without a parent writes an empty name with flag 1 and a matrix of zeros, not an
    // identity matrix.
    const std::string head =
        "animVersion \"5.0\"\nframeStart 10.000000\nframeEnd 10.000000\nparentNode \"\" 1\n"
        "parentMatrix \n  0 0 0 0 \n  0 0 0 0 \n  0 0 0 0 \n  0 0 0 0 \n"
        "description \"\"\nbegin FragmentationParams\n";
    EXPECT_EQ(text.substr(0, head.size()), head);
    // 24 is the length of the expected closing line with its newline; change both together. Head
    // and tail are compared separately so that the fragmentation settings between them can change
    // without breaking this test.
    EXPECT_EQ(text.substr(text.size() - 24), "end FragmentationParams\n");
}

TEST(AnimTrackSegment, VersionTable) {
    // The numbers and the text are what the segment holds after the load, also when the line was
    // refused.
    struct Case {
        const char* line;
        bool accepted;
        const char* writtenAs;
        int major, minor;
    };
    // The text is kept apart from the numbers: "5.06" gives minor 0, the first digit after the
    // point, yet is written back as "5.06", and "4" does not become "4.0".
    const Case cases[] = {
        {"animVersion \"5.5\"\n", true, "5.5", 5, 5},
        {"animVersion \"4.2\"\n", true, "4.2", 4, 2},
        {"animVersion \"5.3\"\n", true, "5.3", 5, 3},  // not 5.2 from a binary fraction
        {"animVersion 5.0\n", true, "5.0", 5, 0},
        {"animVersion \"5.06\"\n", true, "5.06", 5, 0},
        {"animVersion \"4\"\n", true, "4", 4, 0},
        {"animVersion \"5.6\"\n", true, "5.6", 5, 6},  // just below 5.6 in binary: read
        {"animVersion \"5.7\"\n", false, "3.0", 3, 0},
        {"animVersion \"5.9\"\n", false, "3.0", 3, 0},
        {"animVersion \"6.0\"\n", false, "3.0", 3, 0},
        {"animVersion \"new\"\n", false, "3.0", 3, 0},
        {"", true, "3.0", 3, 0},  // no line: the reader's preset stands
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        SegmentAlertCapture alerts;
        SceneX scene;
        PlainSegment segment(&scene);
        // A track reading a segment presets 3.0, so a block without the line is version 3.0.
        segment.setAnimVersion(3, 0);
        // With a length already set, the missing frameEnd line does not count as a new segment
        // without an end, which would put a warning in commandErrorText.
        segment.setLength(1);
        EXPECT_EQ(loadRecordLines(segment, c.line) == 0, c.accepted);
        EXPECT_EQ(segment.animVersionMajor(), c.major);
        EXPECT_EQ(segment.animVersionMinor(), c.minor);
        const std::string expected = std::string("animVersion \"") + c.writtenAs + "\"\n";
        // Saving after a refused line shows that the preset survived in the text too, not only in
        // the two numbers.
        EXPECT_EQ(savedRecordLines(segment).substr(0, expected.size()), expected);
        // Tells the two kinds of refusal apart. "6.0" is refused and leaves 3.0, so the
        // incompatibility alert is expected; "new" is refused too but is no number, so no alert
        // may appear. The empty row also has major 3 but is accepted, which rules it out.
        const bool tooNew =
            c.major == 3 && !c.accepted && std::string(c.line).find("new") == std::string::npos;
        EXPECT_EQ(segmentAlertText, tooNew ? kAnimVersionIncompatibleText : "");
    }
}

TEST(AnimTrackSegment, FrameSpanIsWorkedOutAtTheBlockEnd) {
    struct Case {
        const char* body;
        bool accepted;
        int32_t start, length;
        int32_t lengthBefore = 4;  // a segment read in place keeps its span; a new one has 0
    };
    // Both ends count, so 5 to 20 is 20 - 5 + 1 = 16 frames. Fractions are cut before the
    // comparison: 7.9 and 7.2 both become 7, giving length 1 instead of an end before the start. A
    // refused end leaves the length at 4 although the start has already moved to 30, and a start
    // too large for 32 bits leaves the old start of 0.
    const Case cases[] = {
        {"frameStart 5\nframeEnd 20\n", true, 5, 16},
        {"frameEnd 20\nframeStart 5\n", true, 5, 16},  // order of the lines does not matter
        {"frameStart 7.9\nframeEnd 7.2\n", true, 7, 1},
        {"frameStart 30\nframeEnd 20\n", false, 30, 4},  // an end before the start is refused
        {"frameStart 1e12\n", false, 0, 4},
        {"frameEnd soon\n", false, 0, 4},
        {"frameStart 5\n", true, 5, 4},
        // A new segment without its end covers its first frame, with a warning.
        {"frameStart 5\n", true, 5, 1, 0},
        {"", true, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        SceneX scene;
        PlainSegment segment(&scene);
        segment.setLength(c.lengthBefore);
        // The buffer outlives a load, so a warning left by an earlier row would otherwise match in
        // this one.
        commandErrorText[0] = 0;
        EXPECT_EQ(loadRecordLines(segment, c.body) == 0, c.accepted);
        // A result of 0 from find means the text begins with the warning. It is expected only for
        // an accepted load into a segment whose length was 0.
        EXPECT_EQ(std::string(commandErrorText).find("Warning: No frameEnd") == 0,
                  c.lengthBefore == 0 && c.accepted);
        EXPECT_EQ(segment.startFrame(), c.start);
        EXPECT_EQ(segment.length(), c.length);
    }
}

TEST(AnimTrackSegment, EveryFieldChangedRoundTripsByteForByte) {
    anim_record_test::prepareObjectClasses();
    SceneX scene;
    auto* a = new ObjectP(&scene, "A");
    auto* b = new ObjectP(&scene, "B");
    new Group(&scene, "Anchor");
    PlainSegment segment(&scene);
    // A version other than the default 5.0 shows that the number is carried through the file and
    // not filled in afresh.
    segment.setAnimVersion(4, 2);
    segment.setStartFrame(30);
    segment.setLength(30);
    Matrix4 m = Matrix4::translationMatrix(1, 2, 3);
    // Entry 1 is written as the second number of the first row, so this value pins the order in
    // which the matrix is saved.
    m.m[1] = 0.25;
    const NameHandle anchor(scene.nameTable(), "Anchor");
    segment.setParent(&anchor, m, false);
    // The quotes and the tab would break up a quoted value on one line; they are stored as
    // apostrophes and an underscore, as the saved text below shows.
    segment.setDescription("Fly \"in\"\tnow");
    segment.fragmentation().Enabled = true;
    segment.fragmentation().SliceIncrease = 2;
    segment.groups().push_back(std::make_unique<AnimGroup>(&scene, "Word", 1));
    segment.groups().back()->addMember(a);
    segment.groups().back()->addMember(b);
    for (Object* object : {static_cast<Object*>(a), static_cast<Object*>(b)}) {
        segment.elementCaches().push_back(segment.newElementCache());
        segment.elementCaches().back()->setObject(object);
        segment.elementCaches().back()->startTransform().setTranslate(1, 2, 3);
    }
    segment.elementCaches().back()->setParent(a);
    const std::string first = savedRecordLines(segment);
    EXPECT_NE(first.find("animVersion \"4.2\"\nframeStart 30.000000\nframeEnd 59.000000\n"
                         "parentNode \"Anchor\" 0\nparentMatrix \n  1 0.25 0 0 \n"),
              std::string::npos);
    EXPECT_NE(first.find("description \"Fly 'in'_now\"\n"), std::string::npos);

    // Loading into the same scene lets the saved names find the same objects, so the parent can be
    // compared by pointer below.
    PlainSegment back(&scene);
    ASSERT_EQ(loadRecordLines(back, first), 0);
    // Comparing the second save with the first covers the fields that have no check of their own
    // here. A field that is neither written nor read would still pass, so a new one needs its own
    // check on the text.
    EXPECT_EQ(savedRecordLines(back), first);
    EXPECT_TRUE(back.isDirty());
    ASSERT_EQ(back.elementCount(), 2);
    // The element carries the block's version 4, although a fresh segment starts at 5.
    EXPECT_EQ(back.elementCaches()[0]->animVersionMajor(), 4);
    EXPECT_EQ(back.elementCaches()[1]->parentMember(), a);
    ASSERT_EQ(back.groups().size(), 1u);
    EXPECT_EQ(back.groups()[0]->groupNode(), scene.findGroup("Word"));
}

TEST(AnimTrackSegment, DamagedBlocksFail) {
    const char* damaged[] = {
        "parentMatrix 1 2 3\n",
        "parentNode \"X\" sometimes\n",
        "begin AnimPose\n",
        "animateTextBy what\n",
        "begin AnimElementCache\nbegin AnimGroup\n",
        "frameStart\n",
    };
    for (const char* body : damaged) {
        SCOPED_TRACE(body);
        SceneX scene;
        PlainSegment segment(&scene);
        segment.setLength(1);
        EXPECT_NE(loadRecordLines(segment, body), 0);
        // A line that fails partway must leave nothing behind: "parentMatrix 1 2 3" may not put
        // its 1 into the first entry, nor may the bad flag leave "X" as the parent.
        EXPECT_TRUE(segment.parentNode().isEmpty());
        EXPECT_DOUBLE_EQ(segment.parentMatrix().m[0], 0.0);
    }
    SceneX scene;
    PlainSegment segment(&scene);
    anim_record_test::StringIO io;
    // The closing name has to match the class being read; the right "end" line that load adds
    // after it does not rescue the block.
    EXPECT_NE(io.load(&segment, "end AnimTransition\n"), 0);
}

TEST(AnimTrackSegment, DescriptionIsSanitizedAndBounded) {
    SceneX scene;
    PlainSegment segment(&scene);
    segment.setDescription(std::string(300, 'x').c_str());
    EXPECT_EQ(std::string(segment.description()).size(), 255u);
    // The escaped quote after \x7f also ends the hex escape. A letter such as c directly behind it
    // would be read as another hex digit.
    segment.setDescription("a\tb\x7f\"c\"");
    EXPECT_STREQ(segment.description(), "a_b_'c'");
    segment.setLength(1);
    ASSERT_EQ(loadRecordLines(segment, "description \"" + std::string(300, 'y') + "\"\n"), 0);
    // Reading keeps one character fewer than the setter: 300 characters become 254 here but 255
    // above.
    EXPECT_EQ(std::string(segment.description()).size(), 254u);
}

TEST(AnimTrackSegment, CopiesKeepTheirOwnVersion) {
    anim_record_test::prepareObjectClasses();
    SceneX scene;
    auto* a = new ObjectP(&scene, "A");
    PlainSegment source(&scene);
    source.setAnimVersion(4, 0);
    source.setStartFrame(3);
    source.setLength(9);
    source.setDescription("source");
    source.setSelected(true);
    source.elementCaches().push_back(source.newElementCache());
    source.elementCaches().back()->setObject(a);
    source.groups().push_back(std::make_unique<AnimGroup>(&scene, "G", 1));

    PlainSegment copy(&scene);
    copy.copyFrom(source);
    // The source is version 4.0, but the copy stays at 5 while taking over span, selection,
    // description, elements and groups.
    EXPECT_EQ(copy.animVersionMajor(), 5);
    EXPECT_EQ(copy.startFrame(), 3);
    EXPECT_EQ(copy.length(), 9);
    EXPECT_TRUE(copy.isSelected());
    EXPECT_STREQ(copy.description(), "source");
    ASSERT_EQ(copy.elementCount(), 1);
    EXPECT_EQ(copy.elementCaches()[0]->object(), a);
    EXPECT_EQ(copy.groups().size(), 1u);

    // The copy has one element, so index 1 is just past the end and is refused.
    EXPECT_EQ(copy.setElementParent(1, nullptr), -1);
    // An object cannot be its own parent: the call succeeds, but the element ends up under the
    // scene root.
    EXPECT_EQ(copy.setElementParent(0, a), 0);
    EXPECT_EQ(copy.elementCaches()[0]->parentMember(), scene.root());
    EXPECT_FALSE(copy.hasTweaks());
}

// There are no elements here, so only the version number is checked; the pivot arithmetic is
// covered by the next test.
TEST(AnimTrackSegment, UpgradeMovesOldPivotsAndSetsVersionFive) {
    SceneX scene;
    PlainSegment segment(&scene);
    segment.setAnimVersion(3, 0);
    segment.upgradeAnimVersion();
    EXPECT_EQ(segment.animVersionText(), "5.0");
    segment.setAnimVersion(4, 2);
    // Version 4.2 keeps its number, so the upgrade does not raise each version below 5.
    segment.upgradeAnimVersion();
    EXPECT_EQ(segment.animVersionText(), "4.2");
}

TEST(AnimTrackSegment, OldFilesMoveExtrudedPivotsToTheMiddle) {
    anim_record_test::prepareObjectClasses();
    SceneX scene;
    auto* style = new ObjectXStyle(&scene, "Deep", 0);
    // The fraction makes the rounding visible. The whole depth is 9 and half of it 4.5, so z goes
    // from 10 to 5.5 in the translate and from 1 to 5.5 in the origin; half of 9.5 would give 5.25
    // and 5.75.
    style->setDepth(9.5);
    auto* x = new ObjectX(&scene, "X");
    x->setStyle("Deep");
    // A placement away from zero is needed for the last check on x after the load, which expects
    // 0, to prove anything.
    x->localTransform().setTranslate(1, 1, 1);

    // Reading a version 3 element: half the whole depth moves from translate to origin.
    PlainSegment segment(&scene);
    // The block below has no version line, so this preset is what makes its element an old one.
    segment.setAnimVersion(3, 0);
    segment.setLength(1);
    ASSERT_EQ(loadRecordLines(segment,
                              "begin AnimElementCache\nobject \"X\"\n"
                              "startTranslate 0 0 10\nstartOrigin 0 0 1\n"
                              "end AnimElementCache\n"),
              0);
    ASSERT_EQ(segment.elementCount(), 1);
    NodeTransform& start = segment.elementCaches()[0]->startTransform();
    EXPECT_DOUBLE_EQ(start.translate().z, 5.5);
    EXPECT_DOUBLE_EQ(start.origin().z, 5.5);
    EXPECT_DOUBLE_EQ(x->localTransform().translate().x, 0.0);

    // The upgrade moves the whole part of the start origin's z back into the translate.
    start.setOrigin(0, 0, 2.75);
    segment.upgradeAnimVersion();
    // Of the origin's 2.75 the whole part 2 moves: 5.5 + 2 = 7.5, and 0.75 stays behind.
    EXPECT_DOUBLE_EQ(start.translate().z, 7.5);
    EXPECT_DOUBLE_EQ(start.origin().z, 0.75);
    EXPECT_EQ(segment.animVersionText(), "5.0");
}

TEST(AnimTrackSegment, DebugPrintListsObjectElements) {
    anim_record_test::prepareObjectClasses();
    SceneX scene;
    auto* a = new ObjectP(&scene, "A");
    PlainSegment segment(&scene);
    segment.setStartFrame(0);
    segment.setLength(30);
    segment.elementCaches().push_back(segment.newElementCache());
    segment.elementCaches().back()->setObject(a);
    // Only the tweak differs from identity, so the dump has to show both forms: one line for an
    // identity transform and the o, t, r and s rows for another.
    segment.elementCaches().back()->tweakTransform().setTranslate(1, 0, 0);
    segment.elementCaches().push_back(segment.newElementCache());  // no object: skipped
    std::string dump;
    segment.debugPrint(dump);
    EXPECT_EQ(dump,
              "POSE -- Start Frame 0 -- End Frame 29\n\n"
              "------------------------- A\n\tParent: <none>\n"
              "\tStart Transform - Identity\n\tTweak Transform\n\t\to: 0 0 0\n\t\tt: 1 0 0\n"
              "\t\tr: 0 0 0\n\t\ts: 1 1 1\n\tLocal Transform - Identity\n\n");
}

TEST(AnimTrackSegment, MatchingFollowsTheOtherListsOrder) {
    anim_record_test::prepareObjectClasses();
    SceneX scene;
    auto* a = new ObjectP(&scene, "A");
    auto* b = new ObjectP(&scene, "B");
    auto* c = new ObjectP(&scene, "C");
    PlainSegment mine(&scene);
    PlainSegment other(&scene);
    for (Object* o : {static_cast<Object*>(a), static_cast<Object*>(b)}) {
        mine.elementCaches().push_back(mine.newElementCache());
        mine.elementCaches().back()->setObject(o);
    }
    // Remembers the address of B's element, so that the check below can tell a moved element from
    // a new one with the same object.
    AnimElementCache* kept = mine.elementCaches()[1].get();
    // C exists only in the other list and A only in this one, so matching must add an element,
    // drop one and move B, all in one call.
    for (Object* o : {static_cast<Object*>(c), static_cast<Object*>(b)}) {
        other.elementCaches().push_back(other.newElementCache());
        other.elementCaches().back()->setObject(o);
        other.elementCaches().back()->setParent(a);
    }
    mine.matchElementCachesWith(other);
    ASSERT_EQ(mine.elementCount(), 2);
    EXPECT_EQ(mine.elementCaches()[0]->object(), c);
    EXPECT_EQ(mine.elementCaches()[1].get(), kept);  // moved, not rebuilt
    // The kept element still takes its parent from the other list; it had not been given one here.
    EXPECT_EQ(mine.elementCaches()[1]->parentMember(), a);
}

}  // namespace

namespace {

// The operations a segment runs over its element objects: taking an object's group type,
// refreshing the objects before a recompute, marking them for a partial write.
TEST(AnimTrackSegment, ElementObjectOperations) {
    anim_record_test::prepareObjectClasses();
    SceneX scene;
    auto* style = new ObjectXStyle(&scene, "Deep", 0);
    auto* x = new ObjectX(&scene, "X");
    x->setStyle("Deep");
    auto* p = new ObjectP(&scene, "P");
    auto* outside = new ObjectP(&scene, "Outside");
    PlainSegment segment(&scene);
    // The elements follow the order of this list: x is element 0 and p is element 1, which the
    // indexes below rely on.
    segment.buildObjectElements({x, p});
    AnimElementCache& px = *segment.elementCaches()[1];

    // The group type follows the object; an object without an element changes nothing.
    p->setElementGrouping(2);
    outside->setElementGrouping(1);
    segment.takeElementGroupType(p);
    segment.takeElementGroupType(outside);
    EXPECT_EQ(px.groupType(), 2);
    EXPECT_EQ(segment.elementCaches()[0]->groupType(), 0);

    // Pending warps are dropped without leaving a dirty bit behind.
    p->addWarpInstance(WarpInstance());
    // Clears the bit in case adding the warp set it, so that the last check speaks only of what
    // the refresh did.
    p->clearChangeBits(ObjectChange::warps);
    segment.refreshElementObjects();
    EXPECT_EQ(p->warpInstances().count(), 0);
    EXPECT_FALSE(p->hasChangeBits(ObjectChange::warps));

    // Marking reaches the objects and what they use, and nothing else.
    segment.markElementObjects();
    EXPECT_EQ(x->isMarked(), 1);
    // The style has no element of its own; it is marked because x uses it.
    EXPECT_EQ(style->isMarked(), 1);
    EXPECT_EQ(p->isMarked(), 1);
    EXPECT_EQ(outside->isMarked(), 0);
}

}  // namespace
