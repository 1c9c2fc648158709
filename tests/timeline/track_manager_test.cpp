/*
 * Exercises the track manager's queries and a few scene-wide settings: solo and visibility, lock
 * state, change detection between snapshots, timecode and frame rate, track lookups, whether
 * tracks place a camera, and selection clean-up. Scenes are built in code, in several tables one
 * per row, so tracks and objects do not carry over. The object simulation and the Offline Camera
 * switch live outside the scene, so the tests that change them put them back. Solo, vis and lock
 * states count downwards: 0 is on and 1 is off.
 */
#include <cstring>
#include <memory>

#include <gtest/gtest.h>

#include "anim/element_cache.h"
#include "scene/camera_x.h"
#include "tests/timeline/timeline_test_support.h"
#include "timeline/object_simulation.h"
#include "timeline/timeline_services.h"

namespace track_manager_test {

using timeline_test::ManagerScene;

TEST(TrackManagerQueries, AnySoloedTrackTable) {
    struct Case {
        std::vector<int> solo;  // per track: 0 on, 1 off, 2 ghost
        bool any;
        bool ghost;
        int index;
    };
    // A track that is on wins over ghosts around it: 2,0,2 gives index 1, with the ghost flag
    // still set by the ghosted track. With ghosts alone the last one counts, so 2,1,2 gives 2.
    // With two tracks on the first one counts, so 0,1,0 gives 0.
    const Case cases[] = {
        {{1, 1, 1}, false, false, -1},
        {{2, 0, 2}, true, true, 1},
        {{2, 1, 2}, true, true, 2},
        {{0, 1, 0}, true, false, 0},
    };
    for (const Case& c : cases) {
        ManagerScene m;
        for (size_t i = 0; i < c.solo.size(); ++i) {
            const std::string name = "T" + std::to_string(i);
            m.addTrack(name.c_str(), AnimTrack::kObjectTrack)->setSoloState(c.solo[i]);
        }
        bool ghost = false;
        // Starts at a value no row expects, so the -1 of the first row proves that the query
        // writes the index even when it finds nothing.
        int index = 99;
        EXPECT_EQ(m.manager.anySoloedTrack(ghost, &index), c.any);
        EXPECT_EQ(ghost, c.ghost);
        EXPECT_EQ(index, c.index);
    }
}

// Two queries are told apart here: being in the scene ignores ghosting and fade, being drawn does
// not. The loose object belongs to no track, so the vis of B and the fade of B's member leave it
// alone, but a solo elsewhere still hides it.
TEST(TrackManagerQueries, ShownInSceneAndDrawnFollowVisSoloAndFade) {
    struct Case {
        int soloA;      // track A's solo; B is off
        int visB;       // track B's vis
        double fadeB;   // B's member's fade
        bool bInScene;  // isObjectShownInScene of B's member
        bool bDrawn;    // isObjectShown of B's member
        bool looseInScene;
        bool looseDrawn;
    };
    const Case cases[] = {
        {1, 0, 1.0, true, true, true, true},      // nothing soloed or hidden
        {0, 0, 1.0, false, false, false, false},  // A soloed
        {2, 0, 1.0, true, false, true, false},    // A ghosted: shown in the views, not drawn
        {1, 1, 1.0, false, false, true, true},    // B's vis off
        {1, 0, 0.0, true, false, true, true},     // faded out: still in the scene
    };
    for (const Case& c : cases) {
        ManagerScene m;
        AnimTrack* a = m.addTrack("A", AnimTrack::kObjectTrack);
        AnimTrack* b = m.addTrack("B", AnimTrack::kObjectTrack);
        ObjectP* ofB = m.object("OfB");
        // Stays out of both member lists on purpose, as the control for objects without a track.
        ObjectP* loose = m.object("Loose");
        b->setMembers({ofB});
        a->setSoloState(c.soloA);
        b->setVisState(c.visB);
        ofB->setOpacity(c.fadeB);
        EXPECT_EQ(m.manager.isObjectShownInScene(ofB), c.bInScene) << c.soloA << c.visB;
        EXPECT_EQ(m.manager.isObjectShown(ofB), c.bDrawn) << c.soloA << c.visB;
        EXPECT_EQ(m.manager.isObjectShownInScene(loose), c.looseInScene) << c.soloA;
        EXPECT_EQ(m.manager.isObjectShown(loose), c.looseDrawn) << c.soloA;
        // An object without a track counts as unlocked, which is 1, whatever A and B are set to.
        EXPECT_EQ(m.manager.lockStateOfObject(loose), 1);
        m.manager.markHiddenForRender();
        // Hidden for render by a soloed or ghosted other track or its own vis.
        EXPECT_EQ(ofB->DAGNode::hasFlag(DAGNodeFlags::noRender), c.soloA != 1 || c.visB == 1);
        // An object in no track is not flagged for render even in the rows where A is soloed or
        // ghosted and isObjectShown returns false for it.
        EXPECT_FALSE(loose->DAGNode::hasFlag(DAGNodeFlags::noRender));
    }
}

TEST(TrackManagerQueries, SnapshotReportsMovesBeyondATenth) {
    ManagerScene m;
    ObjectP* a = m.object("A");
    m.manager.snapshotCameras();
    // There is nothing earlier to compare with, so the first snapshot counts as a change. The
    // second one, taken with nothing moved, sets the quiet baseline that the steps below rely on.
    EXPECT_TRUE(m.manager.sceneChanged());  // the first snapshot of a run
    m.manager.snapshotCameras();
    EXPECT_FALSE(m.manager.sceneChanged());
    struct Step {
        double x;
        bool changed;
    };
    // The steps build on each other, so their order matters. Moving from 0 to 0.1 is not beyond a
    // tenth. Moving on to 0.21 is reported, and staying at 0.21 is not, because the reported
    // position has become the one to compare with.
    const Step steps[] = {{0.1, false}, {0.21, true}, {0.21, false}};
    for (const Step& s : steps) {
        a->localTransform().setTranslate(s.x, 0, 0);
        m.manager.snapshotCameras();
        EXPECT_EQ(m.manager.sceneChanged(), s.changed) << s.x;
        if (!s.changed) continue;
    }
    // A new object counts as a change although nothing moved.
    m.object("B");
    m.manager.snapshotCameras();
    EXPECT_TRUE(m.manager.sceneChanged());
    // The snapshot holds one entry more than the scene has objects, so its size must not be used
    // as an object count.
    EXPECT_EQ(m.manager.transformSnapshot().size(), static_cast<size_t>(m.scene.objectCount()) + 1);
}

// A simulation for which every object is a flag.
class EveryObjectIsAFlag : public ObjectSimulation {
  public:
    void simulateToFrame(Object&, double, bool) override {}
    // Answers true without looking at the object, so the plain object in the test below is treated
    // as a flag.
    bool isFlag(const Object&) const override { return true; }
    void setWarpMatrix(Object&, const Matrix4&) override {}
    double windVariation(int) const override { return 0.0; }
};

TEST(TrackManagerQueries, FlagsAndWarpedObjectsReportAChangeOnEveryPass) {
    ManagerScene m;
    m.object("Flag");
    // The simulation is set globally while flags is a local of this test. The former one has to go
    // back before the test returns, or the global pointer would outlive the object it points to.
    ObjectSimulation* kept = objectSimulation();
    EveryObjectIsAFlag flags;
    setObjectSimulation(&flags);
    m.manager.snapshotCameras();
    // The second pass is the one that counts: a first snapshot reports a change anyway, while a
    // second one of an unmoved plain object would not.
    m.manager.snapshotCameras();
    EXPECT_TRUE(m.manager.sceneChanged());
    setObjectSimulation(kept);
}

TEST(TrackManagerQueries, TimecodeWithTheSceneRate) {
    struct Case {
        int frame;
        bool full;
        const char* text;
    };
    // At 30 frames a second, 45 is 1 second and 15 frames, and 1845 is 61 seconds and 15 frames,
    // hence 01:01:15. The short form leaves out minutes while they are zero; the full form writes
    // hours and minutes regardless, with a single hour digit.
    const Case cases[] = {
        {45, false, "01:15"}, {1845, false, "01:01:15"}, {45, true, "0:00:01:15"}};
    ManagerScene m;
    for (const Case& c : cases) {
        char text[32];
        EXPECT_EQ(m.manager.formatSceneTimecode(c.frame, text, sizeof text, c.full), 0);
        EXPECT_STREQ(text, c.text);
        // The same text is read back, so parsing has to accept two, three and four fields, with
        // frames as the last one.
        EXPECT_EQ(m.manager.parseSceneTimecode(c.text), c.frame);
    }
}

TEST(TrackManagerQueries, ARateOfZeroIsRefused) {
    ManagerScene m;
    // Besides zero and negative rates the list has infinity and 1e300, a finite double that is
    // beyond the range of a float. A refused rate returns -1 and leaves the former 30 in force.
    for (const double fps : {0.0, -30.0, std::numeric_limits<double>::infinity(), 1e300}) {
        EXPECT_EQ(m.manager.setSceneFramesPerSecond(fps), -1) << fps;
        EXPECT_EQ(m.manager.sceneFramesPerSecond(), 30.0f);
    }
    EXPECT_EQ(m.manager.setSceneFramesPerSecond(24.0), 0);
    EXPECT_EQ(m.manager.sceneFramesPerSecond(), 24.0f);
}

TEST(TrackManagerQueries, TrackLookupsByIndexTypeAndLock) {
    ManagerScene m;
    AnimTrack* warpFirst = m.addTrack("W0", AnimTrack::kWarpTrack);
    AnimTrack* o = m.addTrack("O", AnimTrack::kObjectTrack);
    AnimTrack* cam = m.addTrack("Cam", AnimTrack::kCameraTrack);
    AnimTrack* w = m.addTrack("W", AnimTrack::kWarpTrack);
    EXPECT_EQ(m.manager.sceneTrackAt(-1), nullptr);
    // Four tracks make 3 the last valid index. Both -1 and 4 give null instead of reading outside
    // the list.
    EXPECT_EQ(m.manager.sceneTrackAt(4), nullptr);
    EXPECT_EQ(m.manager.sceneTrackAt(3), w);
    // Set to 7 so that the -1 below shows the index is written on a miss as well.
    int index = 7;
    EXPECT_EQ(m.manager.objectTrackBeforeWarpTrack(warpFirst, &index), nullptr);
    EXPECT_EQ(index, -1);
    // The search runs back from W at index 3, passes the camera track at 2 and stops at the object
    // track at 1.
    EXPECT_EQ(m.manager.objectTrackBeforeWarpTrack(w, &index), o);
    EXPECT_EQ(index, 1);
    // Only the first track can be the camera track.
    EXPECT_EQ(m.manager.sceneCameraTrack(), nullptr);
    // Without a scene camera track the answer is unlocked, although the scene does contain a
    // camera track further down.
    EXPECT_FALSE(m.manager.isSceneCameraLocked());
    (void)cam;
    // The counterpart scene, with the camera track at index 0, where it is accepted as the scene's
    // camera track.
    ManagerScene first;
    AnimTrack* firstCam = first.addTrack("Cam", AnimTrack::kCameraTrack);
    first.addTrack("O", AnimTrack::kObjectTrack);
    EXPECT_EQ(first.manager.sceneCameraTrack(), firstCam);
    for (const int lock : {0, 1}) {
        firstCam->setLockState(lock);
        EXPECT_EQ(first.manager.isSceneCameraLocked(), lock == 0);
    }
}

// A camera is placed by the tracks only through a camera track that names it and has segments,
// and not while the Offline Camera switch is on (a click records such a camera's view only then).
// A track read from a project names its camera only in its pose's elements (the camera list is
// never saved): it once placed no camera, and a click or Clear Objects then took the camera off
// the track.
TEST(TrackManagerQueries, TracksPlaceACameraThroughACameraTrackWithSegments) {
    struct Case {
        const char* what;
        int trackType;
        bool segments;
        bool offline;
        bool namesIt;
        bool placed;
        bool read = false;  // saved and read back; the pose's element names the camera
    };
    const Case cases[] = {
        {"a camera track with a pose", AnimTrack::kCameraTrack, true, false, true, true},
        {"the Offline Camera switch on", AnimTrack::kCameraTrack, true, true, true, false},
        {"a camera track without segments", AnimTrack::kCameraTrack, false, false, true, false},
        {"a camera track of another camera", AnimTrack::kCameraTrack, true, false, false, false},
        {"an object track", AnimTrack::kObjectTrack, true, false, true, false},
        {"a camera track read back", AnimTrack::kCameraTrack, true, false, true, true, true},
        {"a camera track read back, of another camera", AnimTrack::kCameraTrack, true, false, false,
         false, true},
        {"a camera track read back, the switch on", AnimTrack::kCameraTrack, true, true, true,
         false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ManagerScene m;
        auto* camera = new CameraX(&m.scene, "dflt_cam");
        auto* other = new CameraX(&m.scene, "|CamAlt1");
        AnimTrack* track = m.addTrack("Cam", c.trackType);
        // A camera can be tied to a track in two ways. Rows with read set put it in an element of
        // the pose and leave the track's camera list alone; the others fill the list. Both must
        // lead to the same answer.
        if (c.read) {
            auto element = std::make_unique<AnimElementCache>(&m.scene, 5, 0);
            element->setCamera(c.namesIt ? camera : other);
            track->segmentAt(0)->elementCaches().push_back(std::move(element));
        } else {
            track->setCameras({c.namesIt ? camera : other});
        }
        // The camera stays named in the list, so this row fails for want of segments and for no
        // other reason.
        if (!c.segments) track->removeSegmentAt(0);
        // The track read into a scene with the same cameras.
        ManagerScene read;
        if (c.read) {
            // The second scene gets cameras of the same names before the record is loaded, so that
            // the name in the pose's element has a camera here to refer to.
            new CameraX(&read.scene, "dflt_cam");
            new CameraX(&read.scene, "|CamAlt1");
            auto* again = new AnimTrack(&read.scene, track->name(), c.trackType);
            ASSERT_EQ(anim_record_test::loadRecordLines(*again,
                                                        anim_record_test::savedRecordLines(*track)),
                      0)
                << commandErrorText;
            // Makes sure the pose came back, since a track without segments would answer false for
            // a different reason than the row tests.
            ASSERT_EQ(again->segmentCount(), 1);
        }
        ManagerScene& placing = c.read ? read : m;
        // The switch is global, not part of either scene. It is turned on just around the query
        // and off again afterwards, so the next row and later tests start with it off.
        setOfflineCamera(c.offline);
        EXPECT_EQ(placing.manager.tracksPlaceCamera(placing.scene.findCamera("dflt_cam")),
                  c.placed);
        setOfflineCamera(false);
    }
    ManagerScene none;
    EXPECT_FALSE(none.manager.tracksPlaceCamera(new CameraX(&none.scene, "dflt_cam")));
    // A null camera is a legal argument and is simply not placed.
    EXPECT_FALSE(none.manager.tracksPlaceCamera(nullptr));
}

TEST(TrackManagerQueries, DeselectsTheMembersNoTrackAnimatesNow) {
    ManagerScene m;
    AnimTrack* a = m.addTrack("A", AnimTrack::kObjectTrack);
    ObjectP* x = m.object("X");
    ObjectP* y = m.object("Y");
    ObjectP* z = m.object("Z");
    // Y alone is in a track. X and Z are selected too but belong to none, so they are the ones to
    // be dropped.
    a->setMembers({y});
    for (ObjectP* o : {x, y, z})
        m.scene.addToSelection(o, false, false, false);
    EXPECT_TRUE(m.manager.deselectUnanimatedMembers());
    ASSERT_EQ(m.scene.selectionCount(), 1);
    EXPECT_EQ(m.scene.selected(0), y);
    // The return value tells whether anything was deselected, so a second call with nothing left
    // to drop returns false.
    EXPECT_FALSE(m.manager.deselectUnanimatedMembers());
    EXPECT_EQ(m.manager.trackOfObject(y), a);
    EXPECT_EQ(m.manager.trackIndexOfObject(y), 0);
    // An object without a track reports solo off, which is 1.
    EXPECT_EQ(m.manager.soloStateOfObject(x), 1);
}

}  // namespace track_manager_test
