/*
 * Checks how a pose over a span of frames puts its elements in place and fades them. Each test
 * fills a small scene, gives the element caches a start transform and, in some cases, a computed
 * placement or a tweak, then calls evaluate and reads the result back from the objects. The
 * startOnly flag picks the stored start over the computed placement, and withTweaks adds the hand
 * adjustments on that path. The reverse direction, storeTransforms, is checked by evaluating again
 * after it has run.
 */
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "anim/anim_pose.h"
#include "anim/element_cache.h"
#include "core/matrix4.h"
#include "objects/object_p.h"
#include "scene/scene_x.h"
#include "tests/anim/track_segment_test_io.h"

namespace pose_placement_test {

// A scene with objects under the root and a pose over frames 10..20 whose elements start at
// x = 10 · (index + 1).
struct PoseScene {
    explicit PoseScene(int count) {
        anim_record_test::prepareObjectClasses();
        pose = std::make_unique<AnimPose>(&scene, nullptr);
        pose->setStartFrame(10);
        // The length counts both end frames: 10 + 11 - 1 = 20 is the last frame, so frame 15 is
        // exactly half way.
        pose->setLength(11);
        for (int i = 0; i < count; ++i) {
            const std::string name = "E" + std::to_string(i);
            auto* object = new ObjectP(&scene, name.c_str());
            objects.push_back(object);
            pose->elementCaches().push_back(pose->newElementCache());
            AnimElementCache& cache = *pose->elementCaches().back();
            cache.setObject(object);
            cache.startTransform().setTranslate(10.0 * (i + 1), 0, 0);
        }
    }
    SceneX scene;
    // Declared after the scene it points to, so it is destroyed first.
    std::unique_ptr<AnimPose> pose;
    // In element order: objects[i] is the object set on elementCaches()[i].
    std::vector<Object*> objects;
};

TEST(PosePlacement, PoseTimeTable) {
    struct Case {
        int32_t start, length;
        double frame, p;
    };
    // The rows follow (frame - start) / (length - 1), held to 0..1: 5 / 10 = 0.5 at frame 15, and
    // 1 / 4 = 0.25 in the last row. Length 1 would divide by zero, so it steps instead, from 0
    // before its frame to 1 from that frame on; length 0 gives 0.
    const Case cases[] = {
        {10, 11, 10, 0}, {10, 11, 15, 0.5}, {10, 11, 20, 1}, {10, 11, 25, 1}, {10, 11, 5, 0},
        {10, 1, 10, 1},  {10, 1, 11, 1},    {10, 1, 9, 0},   {10, 0, 15, 0},  {0, 5, 1, 0.25},
    };
    SceneX scene;
    AnimPose pose(&scene, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        pose.setStartFrame(c.start);
        pose.setLength(c.length);
        EXPECT_DOUBLE_EQ(pose.poseTime(c.frame), c.p);
    }
}

TEST(PosePlacement, FadingAtFrames) {
    struct Case {
        int32_t visType;
        double start, end, frame, opacity;
    };
    // start and end are percentages of the pose's time. For the fade from 20 to 80, frame 11 is at
    // 10 percent and still opaque, frame 15 is at 50, giving 1 - (50 - 20) / 60 = 0.5, and frame
    // 19 is at 90, past the end.
    const Case cases[] = {
        {AnimVis::kFadeOn, 0, 100, 10, 0},    {AnimVis::kFadeOn, 0, 100, 15, 0.5},
        {AnimVis::kFadeOn, 0, 100, 20, 1},    {AnimVis::kFadeOff, 20, 80, 11, 1},
        {AnimVis::kFadeOff, 20, 80, 15, 0.5}, {AnimVis::kFadeOff, 20, 80, 19, 0},
        {AnimVis::kOff, 0, 100, 15, 0},       {AnimVis::kOn, 0, 100, 15, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        // A new scene for each row, so no opacity is carried over from the row before.
        PoseScene s(1);
        s.pose->vis.visType = c.visType;
        s.pose->vis.startTime = c.start;
        s.pose->vis.endTime = c.end;
        s.pose->evaluate(c.frame, false, true);
        EXPECT_NEAR(s.objects[0]->opacity(), c.opacity, 1e-12);
        // The startOnly pass writes the opacity too.
        s.objects[0]->setOpacity(-1);
        s.pose->evaluate(c.frame, true, false);
        EXPECT_NEAR(s.objects[0]->opacity(), c.opacity, 1e-12);
    }
}

TEST(PosePlacement, PlacementsAtFramesWithTweaks) {
    PoseScene s(3);
    auto& caches = s.pose->elementCaches();
    // Element 1 has a computed placement, element 2 a tweak.
    NodeTransform placed("trs", "xyz");
    placed.setTranslate(0, 7, 0);
    // Only the normal path reads this placement: it shows (0, 7, 0) there, while startOnly shows
    // the start at x = 20. Elements 0 and 2 have no computed placement and fall back to their
    // starts.
    caches[1]->appendFrameTransform(placed);
    NodeTransform tweak("trs", "xyz");
    tweak.setTranslate(0, 0, 2);
    tweak.setScale(2, 2, 2);
    caches[2]->setTweak(tweak);
    EXPECT_TRUE(s.pose->hasTweaks());

    struct Case {
        bool startOnly, withTweaks;
        Vector3 t0, t1, t2;
        double scale2;
    };
    const Case cases[] = {
        {false, false, {10, 0, 0}, {0, 7, 0}, {30, 0, 2}, 2},  // the normal path shows tweaks
        {true, false, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}, 1},
        {true, true, {10, 0, 0}, {20, 0, 0}, {30, 0, 2}, 2},
    };
    // Both ends and a fractional frame: a single stored placement holds for the whole pose, with
    // nothing interpolated.
    for (const double frame : {10.0, 14.5, 20.0}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.startOnly ? "startOnly" : "normal");
            s.pose->evaluate(frame, c.startOnly, c.withTweaks);
            const Vector3 want[] = {c.t0, c.t1, c.t2};
            for (int i = 0; i < 3; ++i) {
                const Vector3 got = s.objects[static_cast<size_t>(i)]->localTransform().translate();
                EXPECT_EQ(got.x, want[i].x);
                EXPECT_EQ(got.y, want[i].y);
                EXPECT_EQ(got.z, want[i].z);
            }
            EXPECT_EQ(s.objects[2]->localTransform().scale().x, c.scale2);
        }
    }

    // A hidden element keeps whatever it had; a pose of length 0 is not evaluated at all.
    s.objects[0]->localTransform().setTranslate(-1, -1, -1);
    s.objects[0]->setVisible(false);
    s.pose->evaluate(15, false, true);
    EXPECT_EQ(s.objects[0]->localTransform().translate().x, -1);
    // Visible again, so that only the zero length can account for the -1 staying.
    s.objects[0]->setVisible(true);
    s.pose->setLength(0);
    s.pose->evaluate(15, false, true);
    EXPECT_EQ(s.objects[0]->localTransform().translate().x, -1);
}

TEST(PosePlacement, HandAdjustmentsComeBackAsTweaks) {
    PoseScene s(2);
    s.pose->evaluate(15, false, true);
    // Nothing moved: the tweaks are identities.
    s.pose->storeTransforms(15, s.objects, nullptr, true);
    // Tweaks were stored, but hasTweaks does not count identities.
    EXPECT_FALSE(s.pose->hasTweaks());

    // Element 1 is moved, turned and scaled by hand; the pose then shows it there.
    NodeTransform& hand = s.objects[1]->localTransform();
    hand.setTranslate(25, 3, -4);
    hand.setRotate(0, 30, 0);
    hand.setScale(3, 3, 3);
    // With no transforms given, the objects' current ones are read. Element 1 started at (20, 0,
    // 0), so its move by hand is an offset of (5, 3, -4).
    s.pose->storeTransforms(15, s.objects, nullptr, true);
    EXPECT_TRUE(s.pose->hasTweaks());
    // Another frame than the one stored at: the tweak belongs to the whole pose.
    s.pose->evaluate(12, false, true);
    const NodeTransform& shown = s.objects[1]->localTransform();
    EXPECT_EQ(shown.translate().x, 25);
    EXPECT_EQ(shown.translate().y, 3);
    EXPECT_EQ(shown.translate().z, -4);
    EXPECT_EQ(shown.rotate().y, 30);
    EXPECT_EQ(shown.scale().x, 3);
    EXPECT_EQ(s.objects[0]->localTransform().translate().x, 10);

    // Given transforms are taken as start transforms without asTweak.
    std::vector<NodeTransform> given(2, NodeTransform("trs", "xyz"));
    given[0].setTranslate(1, 2, 3);
    given[1].setTranslate(4, 5, 6);
    s.pose->storeTransforms(15, s.objects, &given, false);
    EXPECT_EQ(s.pose->elementCaches()[0]->startTransform().translate().y, 2);
    EXPECT_EQ(s.pose->elementCaches()[1]->startTransform().translate().z, 6);
}

}  // namespace pose_placement_test

namespace pose_placement_test {

// A start kept as a matrix (its angles not yet read back) places the element alike wherever the
// element stood before: a recompute after a frame change, or after Undo, gives the same pose.
TEST(PosePlacement, AStartKeptAsAMatrixPlacesAlikeFromAnyFormerPlace) {
    PoseScene s(1);
    AnimElementCache& cache = *s.pose->elementCaches().front();
    // 371 is one full turn and 11 degrees. A matrix cannot hold the full turn, so the angle read
    // back is open by multiples of 360.
    cache.startTransform().setMatrix(Matrix4::fromEuler(371, 0, 0, "xyz"));
    ASSERT_TRUE(cache.startTransform().componentsStale());
    std::vector<Vector3> angles;
    // Former angles that could sway that choice: 730 lies two turns up, where the nearest match
    // would be 731 rather than 11, and -0.03 lies just below zero.
    for (double former : {0.0, 730.0, -0.03}) {
        SCOPED_TRACE(former);
        s.objects[0]->localTransform().setRotate(former, 0, 0);
        // Placed both from the stored start and from the pose's own frame.
        s.pose->evaluate(10, true, false);
        angles.push_back(s.objects[0]->localTransform().rotate());
        cache.clearMatrixCache();
        // The start, still in matrix form, now also serves as the computed placement, so the
        // evaluate below takes the normal path.
        cache.appendFrameTransform(cache.startTransform());
        // Set again because the evaluate above has overwritten the angles.
        s.objects[0]->localTransform().setRotate(former, 0, 0);
        s.pose->evaluate(15, false, false);
        angles.push_back(s.objects[0]->localTransform().rotate());
    }
    // Compared exactly: a difference of a whole turn would be the same orientation but not the
    // same stored pose.
    for (const Vector3& a : angles) {
        EXPECT_EQ(a.x, angles.front().x);
        EXPECT_EQ(a.y, angles.front().y);
        EXPECT_EQ(a.z, angles.front().z);
    }
    // Brings the angle into 0..360 first, so that 11 and -349 would both pass; which turn is
    // chosen is left open here.
    EXPECT_NEAR(std::fmod(angles.front().x + 360.0, 360.0), 11, 0.01);
}

}  // namespace pose_placement_test
