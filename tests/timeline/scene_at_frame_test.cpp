#include <algorithm>
#include <memory>

#include <gtest/gtest.h>

#include "anim/sim_records.h"
#include "core/box3.h"
#include "core/matrix4.h"
#include "materials/images/image_services.h"
#include "scene/render_view.h"
#include "tests/support/started_program.h"
#include "tests/timeline/timeline_test_support.h"
#include "timeline/object_simulation.h"

namespace scene_at_frame_test {

using timeline_test::ManagerScene;
using timeline_test::segmentLog;

TEST(SceneAtFrame, KeepInRangeClampsAndSceneTimeIsFrameOverRate) {
    struct Case {
        bool keep;
        double asked;
        double current;
    };
    const Case cases[] = {
        {true, 150.0, 100.0},  {true, -5.0, 0.0},   {true, 42.5, 42.5},
        {false, 150.0, 150.0}, {false, -5.0, -5.0},
    };
    for (const Case& c : cases) {
        ManagerScene m;
        m.globals().setFrameEnd(100);
        m.globals().setFramesPerSecond(25.0f);
        m.manager.setKeepInRange(c.keep);
        EXPECT_EQ(m.manager.updateAnimation(c.asked, false, 0, true), 0);
        EXPECT_DOUBLE_EQ(m.globals().currFrame(), c.current) << c.asked;
        EXPECT_DOUBLE_EQ(sceneTimeSeconds(), c.current / 25.0) << c.asked;
    }
}

int gFrameChanges = 0;
void countFrameChange() {
    ++gFrameChanges;
}

TEST(SceneAtFrame, UnchangedFrameReturnsAtOnceAndOnlyChangesRefreshThePanels) {
    ManagerScene m;
    m.addTrack("A", AnimTrack::kObjectTrack);
    m.ui.onFrameChange = countFrameChange;
    struct Step {
        double frame;
        bool force;
        double setBefore;  // made current without an evaluation first; negative: left alone
        bool evaluated;
        int panelRefreshes;
    };
    const Step steps[] = {
        {10.0, false, -1.0, true, 1},   // a new frame
        {10.0, false, -1.0, false, 0},  // the frame shown: nothing at all
        {10.0, true, -1.0, true, 0},    // forced: evaluated, but the frame did not change
        {-1.0, false, -1.0, true, 1},   // -1 counts as a change
        {12.0, false, -1.0, true, 1},
        // A frame made current beforehand (the way the views were once left at the old frame)
        // is not shown yet: asking for it evaluates and refreshes the panels.
        {20.0, false, 20.0, true, 1},
        {20.0, false, -1.0, false, 0},
    };
    int row = 0;
    for (const Step& s : steps) {
        if (s.setBefore >= 0.0) m.globals().setCurrFrame(s.setBefore);
        segmentLog().clear();
        gFrameChanges = 0;
        m.manager.updateAnimation(s.frame, s.force, 0, true);
        EXPECT_EQ(!segmentLog().empty(), s.evaluated) << "row " << row;
        EXPECT_EQ(gFrameChanges, s.panelRefreshes) << "row " << row;
        ++row;
    }
}

TEST(SceneAtFrame, FollowersComeAfterTheirLeadersWhateverTheSceneOrder) {
    ManagerScene m;
    AnimTrack* b = m.addTrack("B", AnimTrack::kObjectTrack);  // track 0 follows A's member
    AnimTrack* a = m.addTrack("A", AnimTrack::kObjectTrack);  // track 1
    ObjectP* wheel = m.object("Wheel");
    a->setMembers({wheel});
    ManagerScene::follow(b, wheel);
    const std::vector<AnimTrack*> order =
        m.manager.orderTracksByParent(5.0, m.manager.sceneTracks());
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(order[0], a);
    EXPECT_EQ(order[1], b);
    segmentLog().clear();
    m.manager.updateAnimation(5.0, true, 0, true);
    // The main pass, then the follow pass, both leader first.
    EXPECT_EQ(m.evaluatedTracks().substr(0, 3), "1 0");
}

TEST(SceneAtFrame, EveryTrackIsEvaluatedOnceEvenInRingsOrFollowingUnanimatedNodes) {
    ManagerScene m;
    AnimTrack* a = m.addTrack("A", AnimTrack::kObjectTrack);
    AnimTrack* b = m.addTrack("B", AnimTrack::kObjectTrack);
    AnimTrack* c = m.addTrack("C", AnimTrack::kObjectTrack);
    AnimTrack* light = m.addTrack("L", AnimTrack::kLightTrack);
    ObjectP* ofA = m.object("OfA");
    ObjectP* ofB = m.object("OfB");
    ObjectP* loose = m.object("Loose");  // no track animates it
    a->setMembers({ofA});
    b->setMembers({ofB});
    ManagerScene::follow(a, ofB);  // a ring: A follows B, B follows A
    ManagerScene::follow(b, ofA);
    ManagerScene::follow(c, loose);
    const std::vector<AnimTrack*> order =
        m.manager.orderTracksByParent(5.0, m.manager.sceneTracks());
    ASSERT_EQ(order.size(), 4u);
    EXPECT_EQ(order[0], c);      // with the tracks that follow nothing
    EXPECT_EQ(order[1], light);  // right after the track before it
    EXPECT_EQ(order[2], a);
    EXPECT_EQ(order[3], b);
    segmentLog().clear();
    m.manager.updateAnimation(5.0, true, 0, false);
    // The main pass evaluates each segment once, the light track included (the follow pass
    // places the nodes without evaluating segments).
    EXPECT_EQ(m.evaluatedTracks(), "2 3 0 1");
}

TEST(SceneAtFrame, OfflineCameraSkipsCameraTracksInBothOperations) {
    for (const bool offline : {false, true}) {
        ManagerScene m;
        m.addTrack("Cam", AnimTrack::kCameraTrack);
        setOfflineCamera(offline);
        segmentLog().clear();
        m.manager.updateAnimation(3.0, true, 0, true);
        m.manager.evaluateOneTrackAt(4.0, 0);
        EXPECT_EQ(m.evaluatedTracks(), offline ? "" : "0 0") << offline;
    }
}

TEST(SceneAtFrame, EvaluateOneTrackChecksItsIndex) {
    ManagerScene m;
    m.addTrack("A", AnimTrack::kObjectTrack);
    for (const int index : {-1, 1, 7}) {
        segmentLog().clear();
        EXPECT_EQ(m.manager.evaluateOneTrackAt(2.0, index), 0);
        EXPECT_TRUE(segmentLog().empty()) << index;
    }
    m.manager.evaluateOneTrackAt(2.0, 0);
    EXPECT_EQ(m.evaluatedTracks(), "0");
    EXPECT_DOUBLE_EQ(m.globals().currFrame(), 2.0);
}

TEST(SceneAtFrame, StepGuardAdvancesSlowPlaybackOneFrameAtATime) {
    ManagerScene m;
    m.addTrack("A", AnimTrack::kObjectTrack);
    // Each evaluation takes 600 ms on the fake clock.
    timeline_test::FakeClock clock;
    m.ui.onFrameChange = [&clock] { clock.now += 600; };
    setTimelinePlaying(true);
    m.manager.updateAnimation(10.0, false, 0, true);
    EXPECT_TRUE(m.manager.stepGuardArmed());
    m.manager.updateAnimation(15.0, false, 0, true);
    EXPECT_DOUBLE_EQ(m.globals().currFrame(), 11.0);
    setTimelinePlaying(false);
    m.manager.updateAnimation(40.0, false, 0, true);
    EXPECT_FALSE(m.manager.stepGuardArmed());
    EXPECT_DOUBLE_EQ(m.globals().currFrame(), 40.0);
}

const WarpInstance* appliedWarp(const Object* object, int i) {
    return dynamic_cast<const WarpInstance*>(object->warpInstances().at(i));
}

TEST(SceneAtFrame, WarpTracksBindTheirWarpsInTrackOrderToTheObjectTrackBefore) {
    ManagerScene m;
    AnimTrack* early = m.addTrack("Early", AnimTrack::kWarpTrack);
    AnimTrack* o = m.addTrack("O", AnimTrack::kObjectTrack);
    AnimTrack* w1 = m.addTrack("W1", AnimTrack::kWarpTrack);
    AnimTrack* w2 = m.addTrack("W2", AnimTrack::kWarpTrack);
    ObjectP* member = m.object("Member");
    ObjectP* hidden = m.object("Hidden");
    hidden->setVisible(false);
    o->setMembers({member, hidden});
    double amount = 1.0;
    for (AnimTrack* w : {early, w1, w2}) {
        auto warp = std::make_unique<WarpInstance>();
        warp->Amount = amount++;
        w->setWarpInstance(std::move(warp));
    }
    m.manager.updateAnimation(5.0, true, 0, true);
    ASSERT_EQ(member->warpInstances().count(), 2);
    EXPECT_EQ(appliedWarp(member, 0)->Amount, 2.0);
    EXPECT_EQ(appliedWarp(member, 1)->Amount, 3.0);
    EXPECT_EQ(hidden->warpInstances().count(), 0);
    // Bound afresh on every call, not piled up.
    m.manager.updateAnimation(6.0, false, 0, true);
    EXPECT_EQ(member->warpInstances().count(), 2);
    // Without withWarps nothing is bound.
    m.manager.updateAnimation(7.0, false, 0, false);
    EXPECT_EQ(member->warpInstances().count(), 0);
}

TEST(SceneAtFrame, WarpExtentsFollowTheAxis) {
    struct Case {
        int axis;
        int style;
        Box3 box;
        double e[4];
    };
    const Case cases[] = {
        {2, 2, {-1, 2, -3, 4, -5, 6}, {1, 2, 4, 3}},
        {1, 2, {-1, 2, -3, 4, -5, 6}, {1, 2, 4, 3}},
        {3, 2, {-1, 1, -5, 5, -10, 10}, {1, 1, 10, 10}},  // 10 high, 20 deep: z
        {3, 2, {-1, 1, -5, 5, -4, 6}, {1, 1, 5, 5}},      // equal: y
        {7, 2, {-1, 1, -5, 5, -4, 6}, {9, 9, 9, 9}},      // unknown axis: untouched
        {7, 14, {-1, 2, -3, 4, -5, 6}, {1, 2, 4, 3}},     // spherify: x and y
    };
    for (const Case& c : cases) {
        WarpInstance warp;
        warp.Axis = c.axis;
        warp.Style = c.style;
        for (double& e : warp.extents)
            e = 9;
        setWarpExtents(warp, c.box);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(warp.extents[k], c.e[k]) << c.axis << " " << k;
    }
}

TEST(SceneAtFrame, AFrameThatIsNoNumberStandsForTheCurrentOne) {
    ManagerScene m;
    m.globals().setCurrFrame(8.0);
    m.manager.updateAnimation(std::numeric_limits<double>::quiet_NaN(), true, 0, true);
    EXPECT_DOUBLE_EQ(m.globals().currFrame(), 8.0);
}

// Wind records standing in for the current flag's: speed 10 + frame up to frame 3, and a
// direction only from frame 2 on.
class RecordedWind : public ObjectSimulation {
  public:
    void simulateToFrame(Object&, double, bool) override {}
    bool isFlag(const Object&) const override { return false; }
    void setWarpMatrix(Object&, const Matrix4&) override {}
    double windVariation(int) const override { return 0.0; }
    bool recordedWind(int frame, double* speed, Vector3* direction) const override {
        if (frame < 0) return false;
        *speed = 10.0 + std::min(frame, 3);
        if (frame >= 2) *direction = Vector3{0, 0, 1};
        return true;
    }
};

TEST(SceneAtFrame, TheRenderViewTakesTheRecordedWindOfTheWholeFrame) {
    struct Case {
        double frame;
        bool withView;
        double speed;  // of the view afterwards
        double directionZ;
    };
    const Case cases[] = {
        {1.9, true, 11.0, 0.0},  // truncated; no direction recorded there: the view's kept
        {7.0, true, 13.0, 1.0},  // the records' last
        {-2.0, true, 5.0, 0.0},  // no records there: nothing changes
        {7.0, false, 5.0, 0.0},  // no view to feed
    };
    // Started first, so the start-up's own simulation cannot replace the stand-in below.
    started_program::start();
    ObjectSimulation* const kept = objectSimulation();
    RecordedWind wind;
    setObjectSimulation(&wind);
    for (const Case& c : cases) {
        ManagerScene m;
        m.manager.setKeepInRange(false);
        RenderView view;
        view.windSpeed = 5.0;
        view.windDirection = Vector3{1, 0, 0};
        if (c.withView) m.manager.setWindView(&view);
        m.manager.updateAnimation(c.frame, true, 0, true);
        EXPECT_EQ(view.windSpeed, c.speed) << c.frame;
        EXPECT_EQ(view.windDirection.z, c.directionZ) << c.frame;
    }
    setObjectSimulation(kept);
}

}  // namespace scene_at_frame_test
