/*
 * Checks what the track manager's recompute works out and what it must leave alone: parent
 * matrices carried from segment to segment, tracks that follow each other's objects, the current
 * frame, the selection and an offline camera. Recomputes show up as lines in a shared segment log,
 * which a test clears just before the call and then counts. The test of the camera records also
 * swaps program-wide registrations, and puts them back at the end of each case.
 */
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "anim/segment_factory.h"
#include "core/matrix4.h"
#include "project/lumi_scene_manager.h"
#include "scene/camera_x.h"
#include "tests/timeline/timeline_test_support.h"

namespace recompute_tracks_test {

using timeline_test::ManagerScene;
using timeline_test::segmentLog;

// Turned matrices carry rounding errors, so the elements are compared within 1e-9 instead of
// exactly.
bool near(const Matrix4& a, const Matrix4& b) {
    for (int i = 0; i < 16; ++i)
        if (std::fabs(a.m[i] - b.m[i]) > 1e-9) return false;
    return true;
}

// Track "T" with three poses; X and Y are parents no track animates.
struct FollowScene : ManagerScene {
    AnimTrack* t;
    ObjectP* x;
    ObjectP* y;
    FollowScene() {
        x = object("X");
        y = object("Y");
        x->localTransform().setTranslate(10, 0, 0);
        y->localTransform().setTranslate(0, 5, 0);
        // The quarter turn makes the order of the matrix product matter; with shifts alone,
        // factors in the wrong order would still give the expected matrix.
        y->localTransform().setRotate(0, 0, 90);
        t = addTrack("T", AnimTrack::kObjectTrack);
        t->segmentAt(0)->setLength(10);
        // The track already has one segment, so these two make up the three that parents() fills
        // by index.
        for (int start : {10, 20}) {
            AnimTrackSegment* s = t->appendPose();
            s->setStartFrame(start);
            s->setLength(10);
        }
    }
    // Gives segment k its parent, or none for a null node. Only the first segment gets a matrix
    // from the caller; the others start from the zero matrix, which the recompute has to replace.
    void parents(DAGNode* a, DAGNode* b, DAGNode* c, const Matrix4& first) {
        DAGNode* nodes[] = {a, b, c};
        for (int k = 0; k < 3; ++k) {
            const NameHandle* h = nodes[k] != nullptr ? &nodes[k]->nameHandle() : nullptr;
            t->segmentAt(k)->setParent(h, k == 0 ? first : Matrix4::zero(), true);
        }
    }
};

TEST(RecomputeTrack, ParentMatricesAlongTheSegments) {
    const Matrix4 m1 = Matrix4::translationMatrix(1, 2, 3);
    // A recorded quarter turn has 0 as its first element and must stay as it is.
    Matrix4 turn = Matrix4::identity();
    // With 0 at both m[0] and m[5] this is still a real placement, so a look at the first element
    // alone cannot tell it from the all-zero matrix that stands for never recorded.
    turn.m[0] = 0;
    turn.m[1] = 1;
    turn.m[4] = -1;
    turn.m[5] = 0;
    {
        FollowScene f;
        f.parents(f.x, f.x, f.x, turn);
        EXPECT_EQ(f.manager.recomputeTrack(f.t, -1), 0);
        for (int k = 0; k < 3; ++k)
            EXPECT_TRUE(near(f.t->segmentAt(k)->parentMatrix(), turn)) << k;
    }
    {
        // Switching from X to Y: Y's world x inverse(X's world) x the first matrix.
        FollowScene f;
        // Taking X's shift of 10 out of m1 leaves (1 - 10, 2, 3) = (-9, 2, 3), which Y's world
        // then turns and moves.
        f.parents(f.x, f.y, f.y, m1);
        f.manager.recomputeTrack(f.t, -1);
        const Matrix4 expected = Matrix4::multiply(
            f.y->worldMatrix(), Matrix4::multiply(Matrix4::inverseOf(f.x->worldMatrix()), m1));
        EXPECT_TRUE(near(f.t->segmentAt(1)->parentMatrix(), expected));
        // The third segment keeps Y as its parent, so it repeats the second's matrix and is not
        // carried over again.
        EXPECT_TRUE(near(f.t->segmentAt(2)->parentMatrix(), expected));
    }
    {
        // Dropping the parent: identity. A first matrix never recorded: the parent's world.
        FollowScene f;
        f.parents(f.x, nullptr, nullptr, Matrix4::zero());
        f.manager.recomputeTrack(f.t, -1);
        EXPECT_TRUE(near(f.t->segmentAt(0)->parentMatrix(), f.x->worldMatrix()));
        EXPECT_TRUE(near(f.t->segmentAt(1)->parentMatrix(), Matrix4::identity()));
    }
}

TEST(RecomputeTrack, FollowersInARingAreRecomputedOnceAndTheFrameIsKept) {
    ManagerScene m;
    AnimTrack* a = m.addTrack("A", AnimTrack::kObjectTrack);
    AnimTrack* b = m.addTrack("B", AnimTrack::kObjectTrack);
    ObjectP* ofA = m.object("OfA");
    ObjectP* ofB = m.object("OfB");
    a->setMembers({ofA});
    b->setMembers({ofB});
    // A follows an object of B and B one of A, so recomputing A leads to B and back to A; two log
    // lines in all show that the walk ends there.
    ManagerScene::follow(a, ofB);
    ManagerScene::follow(b, ofA);
    m.globals().setCurrFrame(7.5);
    m.manager.setKeepInRange(false);
    for (AnimTrack* t : {a, b})
        t->segmentAt(0)->setDirty(true);
    segmentLog().clear();
    EXPECT_EQ(m.manager.recomputeTrack(a, 0), 0);
    int recomputes = 0;
    for (const std::string& line : segmentLog())
        recomputes += line.rfind("recompute", 0) == 0;
    EXPECT_EQ(recomputes, 2);
    EXPECT_DOUBLE_EQ(m.globals().currFrame(), 7.5);
    EXPECT_EQ(m.manager.recomputeTrack(nullptr, 0), -1);
}

}  // namespace recompute_tracks_test

namespace recompute_tracks_test {

TEST(RecomputeTracks, EveryTrackOnceTheSelectionKeptAndAHeldOfflineCamera) {
    ManagerScene m;
    auto* camera = new CameraX(&m.scene, "cam");
    const Vector3 placed = camera->localTransform().translate();
    m.addTrack("Cam", AnimTrack::kCameraTrack);
    m.addTrack("A", AnimTrack::kObjectTrack);
    ObjectP* x = m.object("x");
    m.scene.addToSelection(x, false, false, false);
    setOfflineCamera(true);
    segmentLog().clear();
    EXPECT_EQ(m.manager.recomputeTracks(nullptr), 0);
    int recomputes = 0;
    for (const std::string& line : segmentLog())
        recomputes += line.rfind("recompute", 0) == 0;
    // One line for each track, the camera track included: holding the camera does not skip its
    // recompute.
    EXPECT_EQ(recomputes, 2);
    EXPECT_EQ(camera->localTransform().translate().z, placed.z);
    ASSERT_EQ(m.scene.selectionCount(), 1);
    EXPECT_EQ(m.scene.selected(0), x);
}

}  // namespace recompute_tracks_test

namespace recompute_tracks_test {

// A pose whose recompute moves the scene's first camera, as a camera track's evaluation would:
// its fields, its lens and (placed by its transform) its node.
using anim_track_test::TestPose;

class CameraMovingPose : public TestPose {
  public:
    CameraMovingPose(SceneX* scene, AnimTrack* track, int32_t trackType)
        : TestPose(scene, track, trackType), scene_(scene) {}
    // Moves the camera first, then recomputes as TestPose does. The values differ from the
    // camera's own, so each shows whether it was put back: x 9 against 1, eye z 70 against 6,
    // aperture 20 against 35.
    int recompute(std::span<AnimTrackSegment* const> segments, int index, int single) override {
        if (scene_->cameraCount() > 0) {
            Camera* camera = scene_->camera(0);
            camera->localTransform().setTranslate(9, 9, 9);
            camera->setEye({50, 60, 70});
            camera->setAperture(20);
        }
        return TestPose::recompute(segments, index, single);
    }
    // Has the form the segment registry takes, so a track made after registering gets this pose.
    static AnimTrackSegment* make(SceneX* scene, AnimTrack* track, int32_t trackType) {
        return new CameraMovingPose(scene, track, trackType);
    }

  private:
    SceneX* scene_;
};

// Whose records keep the camera: none registered (the safe answers), the program's without a
// scene manager, the program's over a scene manager.
enum class Records { none, program, manager };

TEST(RecomputeTracks, TheOfflineCameraStaysWhereItWasInTheRecordsThatKeepIt) {
    struct Case {
        bool offline;
        Records records;
    };
    const Case cases[] = {{false, Records::program},
                          {true, Records::none},
                          {true, Records::program},
                          {true, Records::manager},
                          {false, Records::manager}};
    for (const Case& c : cases) {
        // An enum class has no stream output of its own, so failures print its number: 0 none, 1
        // program, 2 manager.
        const int label = static_cast<int>(c.records);
        ManagerScene m;
        // The maker in use is fetched before it is replaced, and the replacement has to be in
        // place before addTrack builds the track's pose.
        const SegmentMaker kept = findSegmentClass("AnimPose");
        registerSegmentClass("AnimPose", CameraMovingPose::make);
        SceneCameraRecords* program = registeredSceneCameraRecords();
        LumiSceneManager manager;
        LumiSceneManager* keptManager = sceneManager();
        if (c.records == Records::none) setSceneCameraRecords(nullptr);
        setSceneManager(c.records == Records::manager ? &manager : nullptr);

        // Placed by its transform: the one placement the camera's record does not carry.
        auto* camera = new CameraX(&m.scene, "cam");
        camera->setMode(CameraMode::transform);
        camera->localTransform().setTranslate(1, 2, 3);
        camera->setEye({4, 5, 6});
        m.addTrack("Cam", AnimTrack::kCameraTrack);
        setOfflineCamera(c.offline);
        EXPECT_EQ(m.manager.recomputeTracks(nullptr), 0);

        const Vector3 placed = camera->localTransform().translate();
        EXPECT_EQ(placed.x == 1, c.offline) << c.offline << " " << label;
        EXPECT_EQ(camera->eye().z, c.offline ? 6 : 70) << c.offline << " " << label;
        EXPECT_EQ(camera->aperture(), c.offline ? 35 : 20) << c.offline << " " << label;
        // The scene manager's held record is its second one.
        const bool held = c.offline && c.records == Records::manager;
        // The record takes the eye's 6 only when the camera is offline and this manager is
        // registered; otherwise it reads 100.
        EXPECT_EQ(manager.animatedCameraState.eye.z, held ? 6 : 100) << c.offline << " " << label;

        // The registrations outlive the case while manager is a local, so leaving it registered
        // would leave a dangling pointer. The checks above are EXPECTs, which carry on after a
        // failure, so a failed one does not skip the restoring.
        setSceneManager(keptManager);
        setSceneCameraRecords(program);
        registerSegmentClass("AnimPose", kept);
    }
}

// An older project's tracks: every segment's cached element samples go, then each track is
// recomputed once.
TEST(RecomputeTracks, RebuildingTheCachesDropsEverySegmentsSamplesAndRecomputes) {
    ManagerScene m;
    std::vector<AnimTrackSegment*> segments;
    for (const char* name : {"A", "B"}) {
        AnimTrack* t = m.addTrack(name, AnimTrack::kObjectTrack);
        AnimTrackSegment* s = t->segmentAt(0);
        s->setStartFrame(0);
        s->setLength(5);
        s->buildObjectElements({m.object(name)});
        // The samples must exist beforehand, or finding none after the rebuild would prove
        // nothing.
        ASSERT_TRUE(s->sampleElementPositions(0, {1}, {1}, false));
        ASSERT_TRUE(s->hasSamples(0));
        segments.push_back(s);
    }
    segmentLog().clear();
    EXPECT_EQ(m.manager.rebuildAllTrackCaches(nullptr), 0);
    for (AnimTrackSegment* s : segments)
        EXPECT_FALSE(s->hasSamples(0));
    int recomputes = 0;
    for (const std::string& line : segmentLog())
        recomputes += line.rfind("recompute", 0) == 0;
    EXPECT_EQ(recomputes, 2);
}

}  // namespace recompute_tracks_test
