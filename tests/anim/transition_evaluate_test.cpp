#include "anim/transition_evaluate.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "anim/anim_pose.h"
#include "anim/anim_transition.h"
#include "anim/element_cache.h"
#include "anim/transition_schedule.h"
#include "objects/object_p.h"
#include "scene/camera_state.h"
#include "scene/camera_x.h"
#include "scene/scene_x.h"
#include "tests/anim/track_segment_test_io.h"

namespace transition_evaluate_test {

TEST(TransitionEvaluate, EaseCurvePoints) {
    Curve2 curve;
    buildTransitionEaseCurve(curve, 50, 0, 50);
    ASSERT_EQ(curve.pointCount(), 7);
    EXPECT_EQ(curve.type, Curve2::Bezier);
    const double expected[][2] = {{0, 0}, {0.245025, 0}, {0.41167583, 0}, {0.495, 0.33110368}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(curve.point(i)->position().x, expected[i][0], 1e-8) << i;
        EXPECT_NEAR(curve.point(i)->position().y, expected[i][1], 1e-8) << i;
    }
    // The middle thirds lie on the line through (0.245025, 0) and (1, 1), which ends the curve.
    for (int i = 4; i < 7; ++i) {
        const double x = curve.point(i)->position().x;
        EXPECT_NEAR(curve.point(i)->position().y, (x - 0.245025) / (1 - 0.245025), 1e-8) << i;
    }
    EXPECT_NEAR(curve.point(4)->position().x, 0.495 + 0.505 * 0.33333333, 1e-12);
    EXPECT_NEAR(curve.point(6)->position().x, 1.0, 1e-12);
    EXPECT_NEAR(curve.point(6)->position().y, 1.0, 1e-12);

    // A negative amount starts on the middle line at (0, A·s): faster at the ends.
    buildTransitionEaseCurve(curve, 50, 0, -50);
    ASSERT_GE(curve.pointCount(), 2);
    EXPECT_EQ(curve.point(1)->position().x, 0.0);
    EXPECT_NEAR(curve.point(1)->position().y, 0.495 * 0.495, 1e-12);
    EXPECT_GT(easedTime(curve, 0.1), 0.1);

    // Ease-in and ease-out: starts at (0, 0), ends at (1, 1), monotone in between.
    buildTransitionEaseCurve(curve, 30, 40, 50);
    EXPECT_EQ(curve.pointCount(), 10);
    double previous = -1;
    for (int k = 0; k <= 20; ++k) {
        const double y = easedTime(curve, k / 20.0);
        EXPECT_GE(y, previous - 1e-12);
        previous = y;
    }
    EXPECT_NEAR(easedTime(curve, 0), 0, 1e-12);
    EXPECT_NEAR(easedTime(curve, 1), 1, 1e-12);

    buildTransitionEaseCurve(curve, 0, 0, 50);
    EXPECT_EQ(curve.pointCount(), 0);
}

TEST(TransitionEvaluate, ProgressTable) {
    anim_record_test::prepareObjectClasses();
    SceneX scene;
    AnimTransition t(&scene, nullptr, 0);
    t.setStartFrame(100);
    t.setLength(9);
    t.startFractions = {0.0, 0.25, 0.5};
    t.endFractions = {1.0, 0.75, 0.5};
    t.pathAction.startTime = 20;
    t.pathAction.endTime = 70;
    t.vis.startTime = 50;
    t.vis.endTime = 50;
    const struct {
        double frame;
        int element;
        double segment, element_, action, visibility;
    } cases[] = {
        {100, 0, 0.1, 0.1, 0.0, 0.0}, {108, 0, 0.9, 0.9, 1.0, 1.0}, {109, 0, 1.0, 1.0, 1.0, 1.0},
        {104, 1, 0.5, 0.5, 0.6, 0.0}, {101, 1, 0.2, 0.0, 0.0, 0.0}, {107, 1, 0.8, 1.0, 1.0, 1.0},
        {104, 2, 0.5, 0.0, 0.0, 0.0},  // an empty window: nothing before its end
        {105, 2, 0.6, 1.0, 1.0, 1.0},
    };
    for (const auto& c : cases) {
        const AnimTransition::Progress p = t.elementProgress(c.frame, c.element, false, 0.0);
        EXPECT_NEAR(p.segmentTime, c.segment, 1e-12) << c.frame << " " << c.element;
        EXPECT_NEAR(p.elementTime, c.element_, 1e-12) << c.frame << " " << c.element;
        EXPECT_NEAR(p.actionTime, c.action, 1e-12) << c.frame << " " << c.element;
        EXPECT_NEAR(p.visibilityTime, c.visibility, 1e-12) << c.frame << " " << c.element;
    }
    // From an element time: the segment time inside the window.
    const AnimTransition::Progress back = t.elementProgress(0, 1, true, 0.5);
    EXPECT_NEAR(back.segmentTime, 0.5, 1e-12);
}

TEST(TransitionEvaluate, WindowShareSpans) {
    EXPECT_EQ(windowShare(0.5, 50, 50), 0.0);
    EXPECT_EQ(windowShare(0.40000000005, 40, 40.00000001), 0.0);
    EXPECT_NEAR(windowShare(0.5, 0, 100), 0.5, 1e-15);
    EXPECT_EQ(windowShare(0.1, 20, 70), 0.0);
    EXPECT_EQ(windowShare(0.9, 20, 70), 1.0);
}

// A pose stand-in: places each element at a fixed transform (the track reaches poses only
// through the segment interface).
class FixedPose : public AnimTrackSegment {
  public:
    FixedPose(SceneX* scene, int start, int frames) : AnimTrackSegment(scene, nullptr, 0) {
        registerSegmentCommands();
        setStartFrame(start);
        setLength(frames);
    }
    NameTable& commandTable() override {
        static NameTable table(kCommandTableBuckets);
        return table;
    }
    const char* className() const override { return "FixedPose"; }
    int isTransition() const override { return 0; }
    void setWarp(const WarpInstance&) override {}
    void addObjectElements(const std::vector<Object*>& objects) override {
        buildObjectElements(objects);
    }
    void addCameraElements(const std::vector<Camera*>&) override {}
    void addLightElements(const std::vector<Light*>&) override {}
    WarpInstance* warp() override { return nullptr; }
    int recompute(std::span<AnimTrackSegment* const>, int, int) override { return 0; }
    int assignFrom(int, const AnimTrackSegment&) override { return 0; }
    int copyContentsFrom(const AnimTrackSegment&) override { return 0; }
    void evaluate(double, bool, bool) override {
        for (size_t i = 0; i < elementCaches().size() && i < placements.size(); ++i)
            elementCaches()[i]->nodeTransform() = placements[i];
    }
    std::vector<NodeTransform> placements;
};

NodeTransform placed(double x, double y, double z, double rz) {
    NodeTransform t("trs", "xyz");
    t.setTranslate(x, y, z);
    t.setRotate(0, 0, rz);
    return t;
}

struct ThreeSegments {
    explicit ThreeSegments(const char* transitionLines = nullptr)
        : prev(&scene, 0, 30), transition(&scene, nullptr, 0), next(&scene, 60, 30) {
        anim_record_test::prepareObjectClasses();
        // The elements hang under the track's node, which stands under the root.
        new ObjectP(&scene, "Holder");
        for (int i = 0; i < 4; ++i) {
            const std::string name = "E" + std::to_string(i);
            objects.push_back(new ObjectP(&scene, name.c_str()));
            objects.back()->setParentByName("Holder");
        }
        prev.addObjectElements(objects);
        next.addObjectElements(objects);
        transition.addObjectElements(objects);
        for (int i = 0; i < 4; ++i) {
            prev.placements.push_back(placed(i * 10.0, 0, 0, 350));
            next.placements.push_back(placed(i * 10.0, 50, -20, 10));
        }
        transition.setStartFrame(30);
        transition.setLength(30);
        if (transitionLines != nullptr) {
            EXPECT_EQ(anim_record_test::loadRecordLines(transition, transitionLines), 0);
        }
        transition.setDirty(true);
        segments = {&prev, &transition, &next};
    }
    // Every element's local matrix at a frame.
    std::vector<Matrix4> at(double frame) {
        transition.evaluate(frame, false, false);
        std::vector<Matrix4> out;
        for (Object* o : objects)
            out.push_back(o->localTransform().matrix());
        return out;
    }
    SceneX scene;
    std::vector<Object*> objects;
    FixedPose prev;
    AnimTransition transition;
    FixedPose next;
    std::vector<AnimTrackSegment*> segments;
};

bool sameBits(const std::vector<Matrix4>& a, const std::vector<Matrix4>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::memcmp(a[i].m, b[i].m, sizeof a[i].m) != 0) {
            return false;
        }
    return true;
}

TEST(TransitionEvaluate, NeedsAPoseOnEachSide) {
    ThreeSegments s;
    std::vector<AnimTrackSegment*> first = {&s.transition, &s.next};
    EXPECT_EQ(s.transition.recompute(first, 0, 0), -1);
    EXPECT_TRUE(s.transition.isDirty());
    std::vector<AnimTrackSegment*> twoTransitions = {&s.prev, &s.transition, &s.transition};
    EXPECT_EQ(s.transition.recompute(twoTransitions, 1, 0), -1);
    EXPECT_TRUE(s.transition.isDirty());
}

TEST(TransitionEvaluate, ElementsTravelBetweenThePoses) {
    ThreeSegments s("begin AnimSequenceParams\noverlap 100\nend AnimSequenceParams\n");
    ASSERT_EQ(s.transition.recompute(s.segments, 1, 0), 0);
    EXPECT_FALSE(s.transition.isDirty());
    ASSERT_EQ(s.transition.launchPositions, (std::vector<int>{0, 1, 2, 3}));
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(s.transition.startFractions[static_cast<size_t>(i)], i * 0.25, 1e-12);
        EXPECT_NEAR(s.transition.endFractions[static_cast<size_t>(i)], (i + 1) * 0.25, 1e-12);
    }
    // minimizeRotations: 350 -> 10 turns the short way, to 370.
    EXPECT_NEAR(s.transition.toTransforms[0].rotate().z, 370, 1e-9);

    // At the first frame only element 0 has left; the last ones have not started.
    s.at(30);
    const Vector3 e3 = s.objects[3]->localTransform().translate();
    EXPECT_NEAR(e3.x, 30, 1e-9);
    EXPECT_NEAR(e3.y, 0, 1e-9);
    // At the next pose's first frame all have arrived.
    s.at(60);
    for (int i = 0; i < 4; ++i) {
        const Vector3 t = s.objects[static_cast<size_t>(i)]->localTransform().translate();
        EXPECT_NEAR(t.x, i * 10.0, 1e-9) << i;
        EXPECT_NEAR(t.y, 50, 1e-9) << i;
        EXPECT_NEAR(t.z, -20, 1e-9) << i;
    }
    // Halfway through its window an element with a straight path is halfway along the line.
    s.at(32.875);  // segment time 0.125: element 0 at 0.5
    const Vector3 mid = s.objects[0]->localTransform().translate();
    EXPECT_NEAR(mid.x, 0, 1e-6);
    EXPECT_NEAR(mid.y, 25, 1e-6);
    EXPECT_NEAR(mid.z, -10, 1e-6);
    EXPECT_NEAR(s.objects[0]->localTransform().rotate().z, 360, 1e-6);
}

TEST(TransitionEvaluate, StoredOrdersFromFilesAreRepaired) {
    // A selection order is kept as stored: entries that name no element, and repeats, are dropped.
    ThreeSegments s(
        "launchOrder 9\nlaunchOrder 2\nlaunchOrder 2\nlaunchOrder -4\n"
        "begin AnimSequenceParams\nlaunchType \"Selection\"\nend AnimSequenceParams\n");
    ASSERT_EQ(s.transition.recompute(s.segments, 1, 0), 0);
    EXPECT_EQ(s.transition.launchPositions, (std::vector<int>{2, 0, 1, 3}));
    EXPECT_EQ(s.transition.launchOrder, (std::vector<int>{2, 0, 1, 3}));
}

TEST(TransitionEvaluate, EvaluationIsDeterministic) {
    const char* lines =
        "begin AnimPath\nbowAmount 60\ntwist 45\nend AnimPath\n"
        "begin AnimSequenceParams\noverlap 60\nstartGaps 40\nendGaps 30\nclumps 2\n"
        "startEase 30\nendEase 20\nlaunchType \"Random\"\nlaunchSeed 4242\n"
        "end AnimSequenceParams\n"
        "begin AnimPathAction\nactionType \"Spin\"\namount1 360\nend AnimPathAction\n";
    ThreeSegments a(lines);
    ASSERT_EQ(a.transition.recompute(a.segments, 1, 0), 0);
    const std::vector<double> frames = {30.0, 37.0, 44.5, 52.0, 59.0};
    std::vector<std::vector<Matrix4>> first;
    for (double frame : frames)
        first.push_back(a.at(frame));
    // Again, scrubbing back.
    for (size_t k = frames.size(); k-- > 0;) {
        EXPECT_TRUE(sameBits(a.at(frames[k]), first[k])) << frames[k];
    }
    // The same settings saved, read into another scene and recomputed place alike.
    const std::string saved = anim_record_test::savedRecordLines(a.transition);
    ThreeSegments b;
    b.transition.elementCaches().clear();
    ASSERT_EQ(anim_record_test::loadRecordLines(b.transition, saved), 0);
    b.transition.setDirty(true);
    ASSERT_EQ(b.transition.recompute(b.segments, 1, 0), 0);
    EXPECT_EQ(b.transition.launchOrder, a.transition.launchOrder);
    for (size_t k = 0; k < frames.size(); ++k) {
        EXPECT_TRUE(sameBits(b.at(frames[k]), first[k])) << frames[k];
    }
}

}  // namespace transition_evaluate_test

namespace transition_evaluate_test {

TEST(TransitionEvaluate, StillElementsArrivalsAndFades) {
    ThreeSegments s("begin AnimVis\nvisType \"FadeOn\"\nstartTime 0\nendTime 100\nend AnimVis\n");
    s.transition.elementCaches()[2]->setAnimated(false);
    ASSERT_EQ(s.transition.recompute(s.segments, 1, 0), 0);
    // The path action None marks each launching element captured on its first evaluation.
    EXPECT_EQ(s.transition.blendCaptured, (std::vector<uint8_t>(4, 0)));
    s.at(44.5);  // segment time 0.5
    EXPECT_EQ(s.transition.blendCaptured[0], 1);
    // An element that is not animated keeps its from-transform.
    const Vector3 still = s.objects[2]->localTransform().translate();
    EXPECT_EQ(still.x, 20);
    EXPECT_EQ(still.y, 0);
    EXPECT_EQ(s.objects[2]->localTransform().rotate().z, 350);
    // The fade follows the element time.
    EXPECT_NEAR(s.objects[0]->opacity(), 0.5, 1e-12);

    // Within a millionth of the end an element takes the to-transform unchanged.
    NodeTransform result;
    s.transition.startFractions[1] = 0.0;
    s.transition.endFractions[1] = 1.0;
    const double frame = 29 + 31 * 0.9999995;
    s.transition.evaluateElement(result, frame, *s.transition.elementCaches()[1], 1, false, false,
                                 false);
    EXPECT_TRUE(result == s.transition.toTransforms[1]);
    // startOnly leaves every element at its start.
    s.transition.evaluate(50, true, false);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(s.objects[i]->localTransform() == s.transition.fromTransforms[i]) << i;
    }
}

}  // namespace transition_evaluate_test

namespace transition_evaluate_test {

// A point's place after a turn by the angles (degrees, "xyz") about the centre.
Vector3 turnedAbout(const Vector3& point, const Vector3& centre, const Vector3& angles) {
    const Matrix4 about = Matrix4::multiply(
        Matrix4::multiply(Matrix4::translationMatrix(-centre.x, -centre.y, -centre.z),
                          Matrix4::fromEuler(angles.x, angles.y, angles.z, "xyz")),
        Matrix4::translationMatrix(centre.x, centre.y, centre.z));
    return Matrix4::transformPoint(about, point);
}

TEST(TransitionEvaluate, CommonCentreTurnsTheElementsAsOne) {
    const std::string settings =
        "begin AnimSequenceParams\noverlap 0\nend AnimSequenceParams\n"
        "begin AnimPathAction\nactionType \"Spin\"\namount1 90\n";
    // Each element spins in place, or all of them spin together about their common centre.
    for (const bool common : {false, true}) {
        SCOPED_TRACE(common);
        ThreeSegments s(
            (settings + "useCommonCenter " + (common ? "1" : "0") + "\nend AnimPathAction\n")
                .c_str());
        ASSERT_EQ(s.transition.recompute(s.segments, 1, 0), 0);
        s.at(44.5);  // element and action time 0.5: a turn of 45 degrees so far
        const Vector3 centre = s.transition.pathAction.commonCenter;
        if (common) {
            EXPECT_NEAR(centre.x, 15, 1e-9);  // the middle of the row at x 0 .. 30
        }
        for (size_t i = 0; i < 4; ++i) {
            // Halfway along the straight line from (x, 0, 0) to (x, 50, -20).
            const Vector3 alongPath{static_cast<double>(i) * 10.0, 25, -10};
            const Vector3 expected =
                common ? turnedAbout(alongPath, centre, {0, 45, 0}) : alongPath;
            const Vector3 at = s.objects[i]->localTransform().matrix().translation();
            EXPECT_NEAR(at.x, expected.x, 1e-6) << i;
            EXPECT_NEAR(at.y, expected.y, 1e-6) << i;
            EXPECT_NEAR(at.z, expected.z, 1e-6) << i;
        }
        // The setting is the file's, whatever the evaluation did with it.
        EXPECT_EQ(s.transition.pathAction.useCommonCenter, common);
        // Every element arrives exactly at the next pose.
        s.at(60);
        for (size_t i = 0; i < 4; ++i) {
            const Vector3 t = s.objects[i]->localTransform().translate();
            EXPECT_NEAR(t.x, static_cast<double>(i) * 10.0, 1e-6) << i;
            EXPECT_NEAR(t.y, 50, 1e-6) << i;
            EXPECT_NEAR(t.z, -20, 1e-6) << i;
        }
    }
}

// The children of an element that the next pose does not hold stay where they stand while the
// element moves to its bounds centre.
TEST(TransitionEvaluate, ChildrenOfAnElementMissingFromTheNextPoseStayPut) {
    ThreeSegments s;
    auto* child = new ObjectP(&s.scene, "Child");
    child->setParentByName("E3");
    child->localTransform().setTranslate(1, 2, 3);
    s.next.elementCaches().pop_back();  // E3 is not in the next pose
    ASSERT_EQ(s.transition.recompute(s.segments, 1, 0), 0);
    const Vector3 moved = s.transition.toTransforms[3].translate();
    ASSERT_GT(moved.x * moved.x + moved.y * moved.y + moved.z * moved.z, 1e-6);
    const Vector3 world = child->worldMatrix().translation();
    EXPECT_NEAR(world.x, 1, 1e-9);
    EXPECT_NEAR(world.y, 2, 1e-9);
    EXPECT_NEAR(world.z, 3, 1e-9);
}

TEST(TransitionEvaluate, AutoSmoothedCameraFollowsItsCurves) {
    anim_record_test::prepareObjectClasses();
    SceneX scene;
    auto* camera = new CameraX(&scene, "Shot");
    AnimPose prev(&scene, nullptr), next(&scene, nullptr);
    AnimTransition transition(&scene, nullptr, 1);
    prev.setLength(30);
    next.setStartFrame(60);
    next.setLength(30);
    transition.setStartFrame(30);
    transition.setLength(30);
    for (AnimTrackSegment* segment :
         {static_cast<AnimTrackSegment*>(&prev), static_cast<AnimTrackSegment*>(&next),
          static_cast<AnimTrackSegment*>(&transition)})
        segment->addCameraElements({camera});
    CameraState& a = prev.elementCaches()[0]->cameraCache();
    a.fromCamera(*camera);
    a.eye = {0, 0, 100};
    a.target = {0, 0, 0};
    a.roll = 0;
    CameraState& b = next.elementCaches()[0]->cameraCache();
    b = a;
    b.eye = {100, 40, 0};
    b.target = {10, 0, 0};
    b.roll = 30;
    transition.doAutoSmooth = true;
    transition.setDirty(true);
    std::vector<AnimTrackSegment*> segments = {&prev, &transition, &next};
    ASSERT_EQ(transition.recompute(segments, 1, 0), 0);
    ASSERT_EQ(transition.smoothCurves.size(), 1u);
    EXPECT_EQ(transition.smoothCurves[0].size(), 6u);  // eye, target and four settings
    // Without poses beyond the two, each curve is the straight line between them: halfway
    // through by arc length is the middle.
    transition.evaluate(44.5, false, false);
    EXPECT_NEAR(camera->eye().x, 50, 1e-9);
    EXPECT_NEAR(camera->eye().y, 20, 1e-9);
    EXPECT_NEAR(camera->eye().z, 50, 1e-9);
    EXPECT_NEAR(camera->target().x, 5, 1e-9);
    EXPECT_NEAR(camera->roll(), 15, 1e-9);
}

TEST(TransitionEvaluate, AutoSmoothedWarpFollowsTheSurroundingPoses) {
    anim_record_test::prepareObjectClasses();
    SceneX scene;
    // Pose, transition, pose, the smoothed transition, pose: the first pose bends the curve.
    AnimPose p0(&scene, nullptr), p1(&scene, nullptr), p2(&scene, nullptr);
    AnimTransition t0(&scene, nullptr, 3), t(&scene, nullptr, 3);
    const double amounts[3] = {0, 0, 100};
    AnimPose* poses[3] = {&p0, &p1, &p2};
    for (int k = 0; k < 3; ++k) {
        poses[k]->setStartFrame(k * 60);
        poses[k]->setLength(30);
        WarpInstance w;
        w.Amount = amounts[k];
        poses[k]->setWarp(w);
    }
    t0.setStartFrame(30);
    t0.setLength(30);
    t.setStartFrame(90);
    t.setLength(30);
    t.doAutoSmooth = true;
    t.setDirty(true);
    std::vector<AnimTrackSegment*> segments = {&p0, &t0, &p1, &t, &p2};
    ASSERT_EQ(t.recompute(segments, 3, 0), 0);
    ASSERT_NE(t.warp(), nullptr);
    ASSERT_EQ(t.smoothCurves.size(), 1u);  // one list for the warp
    EXPECT_EQ(t.smoothCurves[0].size(), 10u);
    t.evaluate(104.5, false, false);                   // halfway
    EXPECT_GT(std::fabs(t.warp()->Amount - 50), 1.0);  // not the straight blend
    EXPECT_EQ(t.warp()->Limits, 300);                  // equal at every pose
    t.evaluate(120, false, false);
    EXPECT_NEAR(t.warp()->Amount, 100, 1e-9);
}

}  // namespace transition_evaluate_test

namespace transition_evaluate_test {

// The fragments of a broken object, launched without fragment overlap, turn as one piece about
// the centre of their parent's fragments, even when the action does not ask for a common centre.
TEST(TransitionEvaluate, FragmentsWithoutOverlapTurnAboutTheirParentsCentre) {
    const struct {
        bool grouped;
        const char* action;
    } cases[] = {{false, "Spin"}, {true, "Spin"}, {false, "FreeTumble"}, {true, "FreeTumble"}};
    for (const auto& c : cases) {
        const bool grouped = c.grouped;
        const bool spin = std::strcmp(c.action, "Spin") == 0;
        SCOPED_TRACE(std::string(c.action) + (grouped ? " grouped" : ""));
        anim_record_test::prepareObjectClasses();
        SceneX scene;
        new ObjectP(&scene, "Holder");
        auto* broken = new ObjectP(&scene, "Broken");
        broken->setParentByName("Holder");
        broken->setFlag(ObjectFlags::hasFragments, true);
        broken->setFlag(ObjectFlags::fragmentsShown, true);
        std::vector<Object*> objects = {broken};
        for (const char* name : {"F0", "F1"}) {
            auto* piece = new ObjectP(&scene, name);
            piece->setParentByName("Broken");
            piece->setFlag(ObjectFlags::isFragment, true);
            objects.push_back(piece);
        }
        FixedPose prev(&scene, 0, 30), next(&scene, 60, 30);
        AnimTransition transition(&scene, nullptr, 0);
        prev.addObjectElements(objects);
        next.addObjectElements(objects);
        transition.addObjectElements(objects);
        prev.placements = {placed(0, 0, 0, 0), placed(-5, 0, 0, 0), placed(5, 0, 0, 0)};
        next.placements = {placed(0, 0, 0, 0), placed(-5, 0, -40, 0), placed(5, 0, -40, 0)};
        transition.setStartFrame(30);
        transition.setLength(30);
        ASSERT_EQ(anim_record_test::loadRecordLines(
                      transition, std::string("begin AnimSequenceParams\nfragOverlapCheck ") +
                                      (grouped ? "1" : "0") +
                                      "\nfragOverlap 0\nend AnimSequenceParams\n"
                                      "begin AnimPathAction\nactionType \"" +
                                      c.action +
                                      "\"\namount1 90\n"
                                      "end AnimPathAction\n"),
                  0);
        transition.fragmentation().Enabled = true;
        transition.setDirty(true);
        std::vector<AnimTrackSegment*> segments = {&prev, &transition, &next};
        ASSERT_EQ(transition.recompute(segments, 1, 0), 0);
        transition.evaluate(44.5, false, false);  // element and action time 0.5: 45 degrees
        EXPECT_FALSE(transition.pathAction.useCommonCenter);
        if (!spin) {
            // The pieces draw their tumble with their parent's numbers: one turn for both.
            const Matrix4 a = objects[1]->localTransform().matrix();
            const Matrix4 b = objects[2]->localTransform().matrix();
            EXPECT_EQ(Matrix4::distance3x3(a, b) < 1e-9, grouped);
            continue;
        }
        const Vector3 centre = transition.pathAction.commonCenter;
        if (grouped) {
            EXPECT_NEAR(centre.x, 0, 1e-9);
            EXPECT_NEAR(centre.z, -20, 1e-9);
        }
        for (size_t k = 1; k < 3; ++k) {
            // Halfway from z 0 to z -40, each piece at its own x.
            const Vector3 alongPath{k == 1 ? -5.0 : 5.0, 0, -20};
            const Vector3 expected =
                grouped ? turnedAbout(alongPath, centre, {0, 45, 0}) : alongPath;
            const Vector3 at = objects[k]->localTransform().matrix().translation();
            EXPECT_NEAR(at.x, expected.x, 1e-6) << k;
            EXPECT_NEAR(at.y, expected.y, 1e-6) << k;
            EXPECT_NEAR(at.z, expected.z, 1e-6) << k;
        }
    }
}

}  // namespace transition_evaluate_test
