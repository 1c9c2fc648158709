#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "anim/element_cache.h"
#include "scene/group.h"
#include "tests/timeline/timeline_test_support.h"

namespace selection_sync_test {

using timeline_test::TimelineScene;

// Four object tracks R0..R3, each with members m<k>a and m<k>b; two segments each (0-49, 50-99,
// a transition between them not needed here); the current frame 60.
struct SyncScene : TimelineScene {
    std::vector<ObjectP*> a;
    std::vector<ObjectP*> b;
    SyncScene() {
        manager.setSceneFrameEnd(200);
        for (int k = 0; k < 4; ++k) {
            const std::string n = std::to_string(k);
            AnimTrack* t = trackOf(("R" + n).c_str(), "P0-49 P50-99");
            a.push_back(object(("m" + n + "a").c_str()));
            b.push_back(object(("m" + n + "b").c_str()));
            t->setMembers({a.back(), b.back()});
        }
        rebuild();
        manager.setSceneCurrentFrame(60);
    }
    std::string selectionNames() {
        std::string out;
        for (int i = 0; i < scene.selectionCount(); ++i)
            out += std::string(out.empty() ? "" : ",") + scene.selected(i)->name();
        return out;
    }
    // "r:bars" for every row with a selection, "*" after the current bar.
    std::string timelineSelection() {
        std::string out;
        for (int r = 0; r < control.rowCount(); ++r) {
            LumiTrackControl* row = control.row(r);
            if (!row->hasSelectedSegment()) continue;
            out += (out.empty() ? "" : " ") + std::to_string(r) + ":";
            for (int i = 0; i < row->barCount(); ++i)
                if (row->segmentControl(i)->isSelected())
                    out += std::to_string(i) + (row->segmentControl(i)->isCurrent() ? "*" : "");
        }
        return out;
    }
};

TEST(SyncSelectionToTimeline, SelectsRowsAndTheBarsAtTheCurrentFrame) {
    struct Case {
        std::vector<std::string> selected;
        const char* expected;
        bool formerCurrentKept;
    };
    const Case cases[] = {
        // The first in selection order gets the current mark, whichever bar had it before.
        {{"m3a", "m1b"}, "1:1 3:1*", false},
        {{"G"}, "2:1*", false},
        // Nothing animated selected: the bar that was current keeps its mark, unselected.
        {{"loose"}, "", true},
    };
    for (const Case& c : cases) {
        SyncScene m;
        auto* group = new Group(&m.scene, "G");
        m.a[2]->setParentByName("G");
        (void)group;
        m.object("loose");
        m.control.row(0)->segmentControl(0)->select(true);
        m.control.row(0)->segmentControl(0)->setCurrent(true);
        for (const std::string& name : c.selected)
            m.scene.addToSelection(m.scene.findMember(name.c_str()), false, false, false);
        EXPECT_EQ(m.manager.syncSelectionToTimeline(), 0);
        EXPECT_EQ(m.timelineSelection(), c.expected) << c.selected[0];
        EXPECT_EQ(m.control.row(0)->segmentControl(0)->isCurrent(), c.formerCurrentKept);
    }
}

TEST(SelectObjectsOfSelectedRows, LastRowFirstTogglingRepeatsAndLeavingOneOut) {
    SyncScene m;
    m.control.row(1)->segmentControl(0)->select(true);
    m.control.row(3)->segmentControl(1)->select(true);
    EXPECT_EQ(m.manager.selectObjectsOfSelectedRows(nullptr), 0);
    EXPECT_EQ(m.selectionNames(), "R3,m3a,m3b,R1,m1a,m1b");
    EXPECT_EQ(m.manager.selectObjectsOfSelectedRows(m.a[3]), 0);
    EXPECT_EQ(m.selectionNames(), "R3,m3b,R1,m1a,m1b");
    m.manager.selectObjectsOfTrack(m.control.row(2)->track(), false, false);
    EXPECT_EQ(m.selectionNames(), "m2a,m2b");
}

TEST(TrackOfSelectedObject, TheSelectionsRowAndTheObjectItMeans) {
    SyncScene m;
    int row = -2;
    Object* meant = nullptr;
    // Nothing selected, no row selected, set mode: the set's row and its member under the node.
    // The rebuild's evaluation hung every member under its node: m0b goes below m0a.
    m.a[0]->setParentByName("R0");
    m.b[0]->setParentByName("m0a");
    EXPECT_EQ(m.manager.trackOfSelectedObject(&row, &meant, true, true), nullptr);
    m.manager.setSetMode(true);
    EXPECT_EQ(m.manager.trackOfSelectedObject(&row, &meant, true, true), m.control.row(0));
    EXPECT_EQ(row, 0);
    EXPECT_EQ(meant, m.a[0]);
    // A selected row other than a camera's.
    m.control.row(2)->segmentControl(0)->select(true);
    EXPECT_EQ(m.manager.trackOfSelectedObject(&row, &meant, true, true), m.control.row(2));
    EXPECT_EQ(meant, nullptr);
    // A character under its text block's null stands for the block when walking up.
    ObjectP* block = ObjectP::createNullObject(&m.scene, "Block", 1);
    block->setParentByName("R1");
    m.b[1]->setParentByName("Block");
    m.scene.addToSelection(m.b[1], false, false, false);
    EXPECT_EQ(m.manager.trackOfSelectedObject(&row, &meant, false, true), m.control.row(1));
    EXPECT_EQ(row, 1);
    EXPECT_EQ(meant, block);
    m.manager.trackOfSelectedObject(&row, &meant, false, false);
    EXPECT_EQ(meant, m.b[1]);
}

TEST(TrackQueries, ElementsMembersAndRowsByName) {
    SyncScene m;
    AnimTrack* t = m.control.row(1)->track();
    t->segmentAt(0)->addObjectElements({m.a[1]});
    t->segmentAt(1)->addObjectElements({m.a[1], m.b[1]});
    struct Case {
        double frame;
        bool hasA;
        bool hasB;
    };
    // Before the first segment the first one answers, after the last the last one.
    for (const Case& c : {Case{-20, true, false}, Case{10, true, false}, Case{60, true, true},
                          Case{150, true, true}}) {
        m.manager.setSceneCurrentFrame(c.frame);
        EXPECT_EQ(m.manager.elementCacheOfObject(m.a[1]) != nullptr, c.hasA) << c.frame;
        EXPECT_EQ(m.manager.elementCacheOfObject(m.b[1]) != nullptr, c.hasB) << c.frame;
    }
    EXPECT_EQ(m.manager.elementCacheOfObject(m.object("loose")), nullptr);
    EXPECT_EQ(m.manager.indexOfRowByDisplayName("R2"), 2);
    EXPECT_EQ(m.manager.trackRowByDisplayName("R3"), m.control.row(3));
    EXPECT_EQ(m.manager.indexOfRowByDisplayName("none"), -1);
    EXPECT_EQ(m.manager.memberUnderTrackNode(7), nullptr);
    EXPECT_EQ(m.manager.soloStateOfObject(m.object("alone")), 1);
}

}  // namespace selection_sync_test
