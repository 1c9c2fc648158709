/*
 * Runs the manager's duplicateTrack on a fixed scene of five tracks, with a scripted object editor
 * standing in for the copying of objects. Each test selects rows, duplicates, and compares the
 * resulting track order, segments, members, node flags and row selection with the sources. The
 * editor's finish callback is counted to show whether the creation was completed or refused before
 * that point.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "scene/dag_node.h"
#include "tests/timeline/timeline_test_support.h"

namespace duplicate_track_test {

using timeline_test::TimelineScene;

// Stands in for the object clipboard: each object copied as a null named "<name> copy".
void copyObjects(const std::vector<Object*>& objects, std::vector<Object*>& copies) {
    // The list is emptied first, so it ends with exactly one copy per source object, in the same
    // order.
    copies.clear();
    for (Object* o : objects) {
        auto* scene = dynamic_cast<SceneX*>(o->scene());
        copies.push_back(new ObjectP(scene, (std::string(o->name()) + " copy").c_str()));
    }
}

// Rows A (object "a" under its node), W1, W2 (warps), B, C (camera).
struct Rows : TimelineScene {
    timeline_test::ScriptedObjectEditor editor;
    Rows() {
        editor.duplicate = copyObjects;
        trackOf("A", "P0-9 T10-19 P20-29");
        trackOf("W1", "P0-14", AnimTrack::kWarpTrack);
        trackOf("W2", "P0-19", AnimTrack::kWarpTrack);
        trackOf("B", "P0-9");
        trackOf("C", "P0-9", AnimTrack::kCameraTrack);
        ObjectP* a = object("a");
        a->setParentByName("A");
        // The track and each of its segments refer to both the node and the object, so a duplicate
        // has references at both levels that must move to the copies.
        tracks[0]->setMembers({scene.findObject("A"), a});
        for (AnimTrackSegment* s : tracks[0]->segments())
            s->addObjectElements({scene.findObject("A"), a});
        // Rebuilding comes last so that the rows cover all five tracks; row numbers then equal
        // track positions, 0 for A up to 4 for C.
        rebuild();
    }
    std::string order() const {
        std::string out;
        for (AnimTrack* t : manager.sceneTracks())
            out += (out.empty() ? "" : " ") + std::string(t->displayName());
        return out;
    }
};

TEST(DuplicateTrack, CopiesLandBelowTheirSourcesWithTheSameSegments) {
    struct Case {
        const char* what;
        std::vector<int> rows;  // selected
        const char* order;
        const char* message;
    };
    // Copies of an object track go below its last warp, not directly below the track: A W1 W2 is
    // followed by A.1 W1.1 W2.1. A warp copied alone lands right under its source, before W2.
    const Case cases[] = {
        {"an object track with its warps", {0}, "A W1 W2 A.1 W1.1 W2.1 B C", ""},
        {"a warp track alone", {1}, "A W1 W1.1 W2 B C", ""},
        {"a camera row: a notice, the object row still copied",
         {0, 4},
         "A W1 W2 A.1 W1.1 W2.1 B C",
         "\rOnly Object Tracks and Warp Tracks may be duplicated."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rows m;
        for (int r : c.rows)
            m.control.row(r)->setSelected(true);
        EXPECT_EQ(m.manager.duplicateTrack(), 0);
        EXPECT_EQ(m.order(), c.order);
        EXPECT_EQ(TimelineScene::alert(), c.message);
        EXPECT_TRUE(m.manager.rowsMatchTracks());
        // Each copy ("<source>.1") has its source's segments.
        for (AnimTrack* t : m.manager.sceneTracks()) {
            const std::string name = t->displayName();
            // The length test must come first: for a one-letter name such as "A", size() - 2 wraps
            // around and compare would throw. The shortest copy name, "A.1", has three characters
            // and yields the source "A".
            if (name.size() < 3 || name.compare(name.size() - 2, 2, ".1") != 0) continue;
            const std::string source = name.substr(0, name.size() - 2);
            AnimTrack* from = nullptr;
            for (AnimTrack* other : m.manager.sceneTracks())
                if (source == other->displayName()) from = other;
            // A missing source ends the test here, before spans would be given a null track.
            ASSERT_NE(from, nullptr) << name;
            EXPECT_EQ(TimelineScene::spans(t), TimelineScene::spans(from)) << name;
        }
        // Only the new rows are selected.
        for (int r = 0; r < m.control.rowCount(); ++r) {
            const std::string name = m.control.row(r)->track()->displayName();
            const bool isCopy = name.size() > 2 && name.compare(name.size() - 2, 2, ".1") == 0;
            // Comparing for equality checks both directions: copies must be selected, and the
            // source rows selected above must no longer be.
            EXPECT_EQ(m.control.row(r)->hasSelectedSegment(), isCopy) << name;
        }
    }
}

TEST(DuplicateTrack, TheObjectCopyAnimatesCopiesOfTheMembersAndKeepsTheNodeFlags) {
    Rows m;
    DAGNode* sourceNode = m.tracks[0]->node();
    // Both flags are changed before duplicating, so the flagWord comparison at the end covers a
    // locked, hidden node.
    sourceNode->setLocked(true);
    sourceNode->setVisible(false);
    m.control.row(0)->setSelected(true);
    int finished = 0;
    m.editor.finish = [&finished] { ++finished; };
    ASSERT_EQ(m.manager.duplicateTrack(), 0);
    // The object manager finished the creation once, after the copies were selected.
    EXPECT_EQ(finished, 1);
    // Position 3 is the first place after A, W1 and W2.
    AnimTrack* copy = m.manager.sceneTrackAt(3);
    ASSERT_EQ(std::string(copy->displayName()), "A.1");
    Object* original = m.scene.findObject("a");
    Object* pasted = m.scene.findObject("a copy");
    ASSERT_NE(pasted, nullptr);
    // The copy must refer to the pasted object and not the original, while the source track keeps
    // its own; a copy that shared members would fail the second check.
    EXPECT_TRUE(copy->refersTo(pasted, nullptr, -1.0));
    EXPECT_FALSE(copy->refersTo(original, nullptr, -1.0));
    EXPECT_TRUE(m.tracks[0]->refersTo(original, nullptr, -1.0));
    for (AnimTrackSegment* s : copy->segments())
        EXPECT_NE(AnimTrackSegment::findElementCache(s->elementCaches(), pasted, nullptr), nullptr);
    EXPECT_EQ(copy->node()->flagWord(), sourceNode->flagWord());
    EXPECT_EQ(pasted->parent(), copy->node());
}

TEST(DuplicateTrack, RefusedWithoutRowsOrForTwoSelectedTracks) {
    Rows m;
    // Two track nodes are selected in the scene while only one row is selected, so the refusal
    // comes from the scene's selection rather than from the rows.
    m.scene.addToSelection(m.scene.findObject("A"), false, false, false);
    m.scene.addToSelection(m.scene.findObject("B"), false, false, false);
    m.control.row(0)->setSelected(true);
    int finished = 0;
    m.editor.finish = [&finished] { ++finished; };
    EXPECT_EQ(m.manager.duplicateTrack(), -1);
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(TimelineScene::alert(),
              "You cannot duplicate more than one Track at a time.\rSelect a single Track and try "
              "again.");
    EXPECT_EQ(m.order(), "A W1 W2 B C");

    // With no timeline control there are no rows to take a source from; the call returns -1 and
    // the track order stays unchanged.
    m.manager.setTimelineControl(nullptr);
    EXPECT_EQ(m.manager.duplicateTrack(), -1);
    EXPECT_EQ(m.order(), "A W1 W2 B C");
}

}  // namespace duplicate_track_test
