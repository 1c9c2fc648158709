/*
 * Checks how the manager keeps a text's animation together when its characters are rebuilt. It
 * covers the choice of a track for a text block, the snapshot of the first character's placements
 * and their transfer to the new characters, and the recentring of groups made of characters.
 * Placements live in the element caches of each segment, so the tests write there, call the
 * manager and read them back. The shared segment log shows whether segments were recomputed; it is
 * cleared before each call it is used to judge.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "anim/element_cache.h"
#include "anim/text_element_groups.h"
#include "core/box3.h"
#include "scene/group.h"
#include "tests/timeline/timeline_test_support.h"
#include "text/text_block.h"

namespace text_tracks_test {

using timeline_test::TimelineScene;

// The choices go in order: a given index, the track of the selected object, the track of a
// character already built, and last a new track. Ignoring the selection skips the second step,
// except in set mode.
TEST(TrackForTextBlock, GivenThenSelectedThenBuiltThenNew) {
    struct Case {
        const char* what;
        int given;
        bool ignoreSelected;
        bool setMode;
        bool select;       // the object of track 0 selected
        bool firstListed;  // a character already built, in track 1
        int expected;      // 2: the new track
    };
    const Case cases[] = {
        {"a given index stays", 1, false, false, true, true, 1},
        {"the selected object's track", -1, false, false, true, true, 0},
        {"the selection ignored: the built character's", -1, true, false, true, true, 1},
        {"set mode never ignores the selection", -1, true, true, true, true, 0},
        {"nothing: a new track", -1, false, false, false, false, 2},
    };
    for (const Case& c : cases) {
        TimelineScene m;
        AnimTrack* t0 = m.trackOf("A", "P0-29");
        AnimTrack* t1 = m.trackOf("B", "P0-29");
        ObjectP* a = m.object("a");
        ObjectP* b = m.object("b");
        t0->setMembers({a});
        t1->setMembers({b});
        m.rebuild();
        if (c.setMode) m.manager.setSetMode(true);
        if (c.select) m.scene.addToSelection(a, false, false, false);
        timeline_test::segmentLog().clear();
        // Character b sits in track 1 and the selected a in track 0, so the returned index tells
        // which rule decided.
        EXPECT_EQ(
            m.manager.trackForTextBlock(c.given, c.ignoreSelected, c.firstListed ? b : nullptr),
            c.expected)
            << c.what;
        EXPECT_EQ(m.scene.animTrackCount(), c.expected == 2 ? 3 : 2) << c.what;
        if (c.expected == 2) {
            EXPECT_EQ(std::string(m.manager.sceneTrackAt(2)->displayName()), "Object Track.1");
            // The new track's row is the selected one, the tracks before it recomputed.
            EXPECT_TRUE(m.control.row(2)->hasSelectedSegment());
            EXPECT_FALSE(m.control.row(0)->hasSelectedSegment());
            // Tracks 0 and 1 hold one segment each, so recomputing the tracks before the new one
            // logs two lines.
            int recomputes = 0;
            for (const std::string& line : timeline_test::segmentLog())
                recomputes += line.rfind("recompute", 0) == 0 ? 1 : 0;
            EXPECT_EQ(recomputes, 2) << c.what;
        }
    }
}

// A text's track: poses 0-9 and 20-29 around a transition, characters a (the first) and b.
struct TextTrack : TimelineScene {
    AnimTrack* track;
    ObjectP* a;
    ObjectP* b;
    TextTrack() {
        track = trackOf("Text", "P0-9 T10-19 P20-29");
        a = object("a");
        b = object("b");
        track->setMembers({a, b});
        // Each segment gets its own element for a and b, the transition too; element() relies on
        // this.
        for (AnimTrackSegment* s : track->segments())
            s->addObjectElements({a, b});
        rebuild();
    }
    // Returns a reference so that a test can write into the placement. The result of the search is
    // not checked for null, so o has to be a or b.
    AnimElementCache& element(int segment, Object* o) {
        return *AnimTrackSegment::findElementCache(track->segmentAt(segment)->elementCaches(), o,
                                                   nullptr);
    }
};

TEST(TextPoses, SnapshotTellsWhichPlacementsDifferFromACharactersOwn) {
    struct Case {
        const char* what;
        Vector3 translate;
        Vector3 scale;
        bool changed;
    };
    // The cases bracket the tolerance: a move of 0.2 counts and one of 0.005 does not. Growing to
    // 2 counts while shrinking to 0.5 does not.
    const Case cases[] = {
        {"untouched", {0, 0, 0}, {1, 1, 1}, false},
        {"moved", {0.2, 0, 0}, {1, 1, 1}, true},
        {"a hair's breadth", {0.005, 0, 0}, {1, 1, 1}, false},
        {"shrunk: not counted", {0, 0, 0}, {0.5, 0.5, 0.5}, false},
        {"grown along x", {0, 0, 0}, {2, 1, 1}, true},
    };
    for (const Case& c : cases) {
        TextTrack m;
        NodeTransform& start = m.element(2, m.a).startTransform();
        start.setTranslate(c.translate.x, c.translate.y, c.translate.z);
        start.setScale(c.scale.x, c.scale.y, c.scale.z);
        // The start is changed in segment 2 and the tweak in segment 0, so each record should
        // report only its own change.
        m.element(0, m.a).tweakTransform().setScale(c.scale.x, c.scale.y, c.scale.z);
        const auto records = m.manager.snapshotTextPoses(m.a);
        ASSERT_EQ(records.size(), 2u) << c.what;  // the poses only
        // Transitions are skipped, so record 1 belongs to segment 2.
        EXPECT_EQ(records[1].startChanged, c.changed) << c.what;
        EXPECT_FALSE(records[0].startChanged) << c.what;
        // Only the scale was written to the tweak, so a case that merely moves the start expects
        // no tweak change; just the one grown to 2 does.
        EXPECT_EQ(records[0].tweakChanged, c.scale.x > 1.0) << c.what;
    }
}

TEST(TextPoses, RebasingCarriesTheFirstCharactersPlacementOrResetsIt) {
    struct Case {
        const char* what;
        bool carry;
        double startX;  // b's start translation x in pose 0
        // The first character's start in pose 2 was never moved, so carrying leaves b's 9 alone,
        // while resetting clears it to 0.
        double pose2StartX;
        double tweakZ;  // the z turn of b's tweak in pose 2
    };
    const Case cases[] = {
        {"carried: the moved start and the turned tweak", true, 5, 9, 30},
        {"reset: identity everywhere", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        TextTrack m;
        m.element(0, m.a).startTransform().setTranslate(5, 0, 0);
        m.element(2, m.a).tweakTransform().setRotate(0, 0, 30);
        // Taken while only a has been changed; b gets its own values afterwards, and these must
        // not leak into the records.
        const auto records = m.manager.snapshotTextPoses(m.a);
        // What the rebuild left b with.
        m.element(0, m.b).startTransform().setOrigin(2, 0, 0);
        m.element(0, m.b).startTransform().setTranslate(1, 0, 0);
        m.element(2, m.b).startTransform().setTranslate(9, 0, 0);
        m.element(2, m.b).tweakTransform().setRotate(0, 0, 10);
        timeline_test::segmentLog().clear();
        // Carried values replace those of b and do not add to them: the start goes from 1 to 5 and
        // the turn from 10 to 30.
        EXPECT_EQ(m.manager.rebaseTextPoses({m.a, m.b}, records, c.carry), 0);
        EXPECT_NEAR(m.element(0, m.b).startTransform().translate().x, c.startX, 1e-9) << c.what;
        // The origin stays at 2 in both cases, so even a reset clears only the placement around
        // it.
        EXPECT_DOUBLE_EQ(m.element(0, m.b).startTransform().origin().x, 2.0) << c.what;
        // An unchanged start is not touched when carried.
        EXPECT_NEAR(m.element(2, m.b).startTransform().translate().x, c.pose2StartX, 1e-9)
            << c.what;
        NodeTransform turned;
        turned.setRotate(0, 0, c.tweakZ);
        const Matrix4 expected = turned.matrix();
        const Matrix4 tweak = m.element(2, m.b).tweakTransform().matrix();
        // Comparing whole matrices also catches a shift or scale left in the tweak, which a check
        // of the angle alone would miss.
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(tweak.m[i], expected.m[i], 1e-9) << c.what << " element " << i;
        EXPECT_NE(timeline_test::segmentLog().size(), 0u) << c.what;  // recomputed
    }
}

// A character whose box the test sets.
class BoxObject : public ObjectP {
  public:
    using ObjectP::ObjectP;
    Box3 box{0, 10, 0, 10, 0, 0};
    // Both queries give the same box and ignore their last argument, so the group's centre does
    // not depend on which of them is asked.
    void localBounds(Box3& out, int) override { out = box; }
    void boundsAtQuality(Box3& out, int) override { out = box; }
};

TEST(RefreshTextGroups, TheTextsGroupsCentreOnWhatItsCharactersBecame) {
    TimelineScene m;
    AnimTrack* track = m.trackOf("Text", "P0-9 T10-19 P20-29");
    ObjectP* textNull = m.object("Hi");
    auto* h = new BoxObject(&m.scene, "Hi H");
    auto* i = new BoxObject(&m.scene, "Hi i");
    h->setParentByName("Hi");
    i->setParentByName("Hi");
    track->setMembers({textNull, h, i});
    for (AnimTrackSegment* s : track->segments()) {
        s->addObjectElements({textNull, h, i});
        ASSERT_NE(makeGroup(*s, &m.scene, "Word", {h, i}, false), nullptr);
    }
    m.rebuild();
    // The rebuild's evaluation hung the members under the track's node, and the logging segments
    // do not hang elements back under their recorded parents as poses do: the letters go back
    // under their text here.
    h->setParentByName("Hi");
    i->setParentByName("Hi");
    auto* block = new TextBlock(&m.scene, "Hi Block");
    // The official name links the block to the text object "Hi"; the last part of the test breaks
    // this link.
    block->setOfficialName("Hi");
    // The rebuild made the text wider.
    i->box = Box3{10, 30, 0, 10, 0, 0};
    timeline_test::segmentLog().clear();
    EXPECT_EQ(m.manager.refreshTextGroups(block), 0);
    auto* word = dynamic_cast<Group*>(m.scene.findMember("Word"));
    ASSERT_NE(word, nullptr);
    // The letters now span 0 to 10 and 10 to 30, together 0 to 30 with the centre at 15. Before
    // the change both boxes were 0 to 10, with the centre at 5.
    EXPECT_DOUBLE_EQ(word->localTransform().origin().x, 15.0);
    EXPECT_NE(timeline_test::segmentLog().size(), 0u);  // the text's track recomputed

    // A block whose text object is gone changes nothing.
    block->setOfficialName("Gone");
    timeline_test::segmentLog().clear();
    // No object is called "Gone", yet the call still returns 0; the empty log is what shows that
    // no segment was touched.
    EXPECT_EQ(m.manager.refreshTextGroups(block), 0);
    EXPECT_EQ(timeline_test::segmentLog().size(), 0u);
}

}  // namespace text_tracks_test
