/*
 * Checks that path actions survive being written and read as text, and that evaluating them yields
 * the expected element transforms. Element supplies the poses and ElementState the values carried
 * from one evaluation to the next; PathActionInputs points into both, so they must outlive the
 * calls that use it. With applyV4, wiring an ElementState gives a transition between poses, while
 * leaving it out gives a bare pose delta. Tests of the end blend evaluate several times with one
 * state, because entering the end zone captures angles that later evaluations reuse. apply covers
 * older segments, whose arithmetic differs. The tick source and the random generator are shared
 * beyond a single action.
 */
#include "anim/path_action.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <string>

#include "core/command_io.h"
#include "core/matrix4.h"
#include "core/random_uniform.h"
#include "scene/node_transform.h"
#include "tests/anim/anim_globals_test_support.h"

namespace path_action_test {

using anim_test_io::blockBody;
using anim_test_io::linesOf;
using anim_test_io::loadLines;

NodeTransform placed(Vector3 translate, Vector3 rotate) {
    NodeTransform t;
    t.setTranslate(translate.x, translate.y, translate.z);
    t.setRotate(rotate.x, rotate.y, rotate.z);
    return t;
}

void expectNear(const Vector3& got, const Vector3& want, double tolerance, const char* what) {
    EXPECT_NEAR(got.x, want.x, tolerance) << what;
    EXPECT_NEAR(got.y, want.y, tolerance) << what;
    EXPECT_NEAR(got.z, want.z, tolerance) << what;
}

// The rotation part of two sets of angles agrees (angles themselves may differ by whole turns or
// take an equivalent triple).
void expectSameTurn(const Vector3& got, const Vector3& want, const char* what,
                    double tolerance = 1e-6) {
    const Matrix4 a = Matrix4::fromEuler(got.x, got.y, got.z, "xyz");
    const Matrix4 b = Matrix4::fromEuler(want.x, want.y, want.z, "xyz");
    // Index 10 is the last element of the 3x3 rotation when a row holds four values, so the
    // translation row is left out of the comparison.
    for (int i = 0; i < 11; ++i)
        EXPECT_NEAR(a.m[i], b.m[i], tolerance) << what << " element " << i;
}

// The stepping form of the wrap (test-only reference), for angles where it ends.
float wrapBySteps(double angle) {
    // Each step rounds back to float, and the order of the loops matters: -1e-10 plus 360 rounds
    // to exactly 360, which the second loop then brings to 0. Infinity, or a value too large for
    // 360 to change, would loop forever.
    float a = static_cast<float>(angle);
    while (a < 0.0f)
        a = static_cast<float>(static_cast<double>(a) + 360.0);
    while (a >= 360.0f)
        a = static_cast<float>(static_cast<double>(a) - 360.0);
    return a;
}

// The per-element state a transition keeps.
struct ElementState {
    Vector3 blendStart, followStart, blendEnd;
    uint8_t captured = 0;
    int pending = 0;
    // A new PathActionInputs carries none of these pointers, so wire must be called again for each
    // fresh set of inputs. Wiring the same state again is what lets a capture from one evaluation
    // reach the next.
    void wire(PathActionInputs& in) {
        in.blendStartRotation = &blendStart;
        in.followStartRotation = &followStart;
        in.blendEndRotation = &blendEnd;
        in.blendCaptured = &captured;
        in.commonCenterPending = &pending;
    }
};

TEST(PathActionTest, WrapDegreesTakesWholeTurnsOffAtSinglePrecision) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double angle;
        float wrapped;
    };
    const Case cases[] = {
        {0.0, 0.0f},        {359.5, 359.5f},      {360.0, 0.0f},
        {720.0, 0.0f},      {-90.0, 270.0f},      {-720.0, 0.0f},
        {1000.25, 280.25f}, {-1e-10, 0.0f},  // rounds to 360 on the way and ends at 0
        {0.1, 0.1f},        {std::nan(""), 0.0f}, {inf, 0.0f},
        {-inf, 0.0f},       {1e300, 0.0f},  // beyond float: no turn count to take
    };
    for (const Case& c : cases)
        EXPECT_EQ(wrapDegrees(c.angle), c.wrapped) << c.angle;
    // The same answers as stepping by whole turns wherever stepping ends in reasonable time.
    for (double angle = -200000.0; angle < 200000.0; angle += 7.31)
        ASSERT_EQ(wrapDegrees(angle), wrapBySteps(angle)) << angle;
    // Rounding happens before any turn is removed: near 4e6 floats are 0.25 apart, so -4000000.7
    // becomes -4000000.75. Both forms have to start from that rounded value to agree exactly.
    for (double angle : {-1000.3, -1e-7, -359.99999, 359.99999, 1e6 + 0.3, -4e6 - 0.7})
        EXPECT_EQ(wrapDegrees(angle), wrapBySteps(angle)) << angle;
    // Values whose steps of 360 no longer change a float finish at once and stay in range.
    for (double big : {1e12, -1e12, 3.4e38, -3.4e38}) {
        // No comparison with wrapBySteps is possible here. Around 1e12 neighbouring floats are
        // 65536 apart, so adding or taking off 360 rounds back to the same value and its loops
        // would not end.
        const float r = wrapDegrees(big);
        EXPECT_GE(r, 0.0f) << big;
        EXPECT_LT(r, 360.0f) << big;
    }
}

TEST(PathActionTest, NamesAndIdsConvertBothWays) {
    const int32_t ids[] = {10156, 10157, 10158, 10159, 10160, 10161, 10162, 10163, 10164,
                           10178, 10179, 10180, 10181, 10282, 10283, 10284, 10285, 10286,
                           10287, 10288, 10289, 10290, 10291, 10292, 10293, 10294};
    for (int32_t id : ids)
        EXPECT_EQ(pathActionTypeOfName(pathActionTypeName(id)), id) << id;
    // An id outside the listed ranges is named "None", and an unknown name maps back to
    // kActionNone, so neither direction needs an error path. Faces fall back in the same way, to
    // "Front".
    EXPECT_STREQ(pathActionTypeName(10165), "None");
    EXPECT_STREQ(pathActionTypeName(10294), "PoseFreeWanderTumble2");
    EXPECT_EQ(pathActionTypeOfName("pitch"), kActionNone);
    for (int32_t face = 10172; face <= 10177; ++face)
        EXPECT_EQ(pathActionFaceOfName(pathActionFaceName(face)), face);
    EXPECT_STREQ(pathActionFaceName(0), "Front");
    EXPECT_EQ(pathActionFaceOfName("Sideways"), kFaceFront);
}

TEST(PathActionTest, BlockRoundTripsByteForByte) {
    AnimPathAction action;
    EXPECT_EQ(linesOf(action),
              "actionType \"None\"\nblendingRange 0.250000\nrandomSeed 0\nstartTime 0.000000\n"
              "endTime 100.000000\namount1 0.000000\namount2 0.000000\namount3 0.000000\n"
              "amount4 0.000000\namount5 0.000000\namount6 0.000000\namount7 0.000000\n"
              "useCommonCenter 0\nfaceValue \"Front\"\n");
    action.actionType = kActionPathFreeWanderTumble2;
    action.blendingRange = 0.3;
    action.randomSeed = -1294967296;  // a tick seed above 2^31, kept in 32 bits
    action.startTime = 10.5;
    action.endTime = 90.25;
    for (int i = 0; i < 7; ++i)
        action.amount[i] = 1.5 * (i + 1);
    action.useCommonCenter = true;
    action.faceValue = kFaceRight;
    // blockBody includes the closing "end AnimPathAction" line, which linesOf leaves out, so its
    // text can be loaded again as it stands.
    const std::string body = blockBody(action);
    EXPECT_EQ(body,
              "actionType \"PathFreeWanderTumble2\"\nblendingRange 0.300000\n"
              "randomSeed -1294967296\nstartTime 10.500000\nendTime 90.250000\n"
              "amount1 1.500000\namount2 3.000000\namount3 4.500000\namount4 6.000000\n"
              "amount5 7.500000\namount6 9.000000\namount7 10.500000\nuseCommonCenter 1\n"
              "faceValue \"Right\"\nend AnimPathAction\n");
    AnimPathAction read;
    ASSERT_EQ(loadLines(read, "animVersion 5.5\n" + body), 0) << commandErrorText;
    // Comparing the written text covers all the fields at six decimals, and so tolerates a number
    // such as 0.3 coming back slightly changed by single-precision parsing.
    EXPECT_EQ(blockBody(read), body);
}

TEST(PathActionTest, ReadsSeedsInEveryWrittenForm) {
    struct Case {
        const char* token;
        int32_t seed;
    };
    // Written values from 2147483648 to 4294967295 fold into the signed range by losing 2^32:
    // 3000000000 - 4294967296 = -1294967296. The words on and off read as 1 and 0.
    const Case cases[] = {
        {"0", 0},           {"on", 1},
        {"off", 0},         {"12345", 12345},
        {"-7", -7},         {"3000000000", -1294967296},  // written unsigned by older writers
        {"4294967295", -1}, {"2147483648", INT32_MIN},
    };
    for (const Case& c : cases) {
        AnimPathAction action;
        // Starting from 99 shows that a token giving 0 really writes the field, and below that a
        // refused token leaves it alone.
        action.randomSeed = 99;
        ASSERT_EQ(
            loadLines(action, std::string("randomSeed ") + c.token + "\nend AnimPathAction\n"), 0)
            << c.token;
        EXPECT_EQ(action.randomSeed, c.seed) << c.token;
    }
    // The numeric cases sit just past the two ends of the accepted range, -2147483648 to
    // 4294967295, and the last one is too large even for 64 bits.
    for (const char* bad : {"4294967296", "-2147483649", "seed", "99999999999999999999"}) {
        AnimPathAction action;
        action.randomSeed = 99;
        EXPECT_NE(loadLines(action, std::string("randomSeed ") + bad + "\nend AnimPathAction\n"), 0)
            << bad;
        EXPECT_EQ(action.randomSeed, 99) << bad;
    }
}

TEST(PathActionTest, LowerAmountsFillTheUpperBoundsOfOlderFiles) {
    AnimPathAction old;
    // With no amount5 to amount7 lines, amount2 to amount4 are copied three places up, so the
    // lower and upper bounds coincide and a random range shrinks to one value.
    ASSERT_EQ(loadLines(old, "amount2 3\namount3 0.1\namount4 -2\nend AnimPathAction\n"), 0);
    EXPECT_EQ(old.amount[4], 3.0);
    // Amounts are parsed at single precision, so the stored double equals 0.1f widened, not the
    // double 0.1.
    EXPECT_EQ(old.amount[5], static_cast<double>(0.1f));
    EXPECT_EQ(old.amount[6], -2.0);
    AnimPathAction current;
    // amount5 follows amount2, the order in which the fields are written, so its own 8 stands
    // instead of the copied 3.
    ASSERT_EQ(loadLines(current, "amount2 3\namount5 8\nend AnimPathAction\n"), 0);
    EXPECT_EQ(current.amount[1], 3.0);
    EXPECT_EQ(current.amount[4], 8.0);
}

TEST(PathActionTest, DamagedLinesFailAndKeepTheField) {
    for (const char* lines :
         {"blendingRange wide\n", "startTime nan\n", "amount1 1e40\n", "useCommonCenter maybe\n",
          "end AnimVis\n", "animVersion 5.7\n", "animVersion 6.0\n"}) {
        AnimPathAction action;
        // The text taken before loading holds the defaults, so comparing it afterwards shows that
        // no field moved, not just the one named on the bad line. The cases include a word for a
        // number, NaN, a value beyond float, another block's end line and refused versions.
        const std::string before = linesOf(action);
        EXPECT_NE(loadLines(action, std::string(lines) + "end AnimPathAction\n"), 0) << lines;
        EXPECT_EQ(linesOf(action), before) << lines;
    }
    AnimPathAction unknown;
    // Unknown names are not damage: loading succeeds and the field drops to its fallback. Both
    // fields start at other values so that the overwrite can be seen.
    unknown.actionType = kActionSpin;
    unknown.faceValue = kFaceTop;
    ASSERT_EQ(loadLines(unknown, "actionType Hover\nfaceValue Under\nend AnimPathAction\n"), 0);
    EXPECT_EQ(unknown.actionType, kActionNone);
    EXPECT_EQ(unknown.faceValue, kFaceFront);
}

uint32_t fixedTicks() {
    // The value is above INT32_MAX on purpose, so storing it in the signed seed must wrap to
    // 3000000000 - 4294967296 = -1294967296.
    return 3000000000u;
}

TEST(PathActionTest, AssignCopiesSettingsAndDrawsAFreshSeedForOne) {
    AnimPathAction::setTickSource(fixedTicks);
    AnimPathAction source;
    source.actionType = kActionFreeTumble;
    source.amount[0] = 45.0;
    source.commonCenter = {1, 2, 3};
    AnimPathAction target;
    target.randomSeed = 77;
    target.assign(source);  // a source seed of 0 leaves the target's
    EXPECT_EQ(target.randomSeed, 77);
    EXPECT_EQ(target.actionType, kActionFreeTumble);
    EXPECT_EQ(target.amount[0], 45.0);
    // The source's centre of (1, 2, 3) is not among the copied settings; the target keeps its own
    // zero centre.
    EXPECT_EQ(target.commonCenter, Vector3{});
    // A source seed of 1 acts as a request for a new seed, not as a value to copy, so the target
    // takes the tick count.
    source.randomSeed = 1;
    target.assign(source);
    EXPECT_EQ(target.randomSeed, -1294967296);  // the tick count's 32 bits
    EXPECT_NE(linesOf(target).find("randomSeed -1294967296\n"), std::string::npos);
    // The tick source is static and would outlast this test, so fixedTicks is taken out again
    // before the test ends.
    AnimPathAction::setTickSource(nullptr);
    target.reset();
    EXPECT_EQ(target.actionType, kActionNone);
    EXPECT_EQ(target.randomSeed, 0);
}

TEST(PathActionTest, ElementSeedsUseSixtyFourBitSums) {
    // The sum is seed + index + 1, kept to 32 bits: 100 + 4 + 1 = 105, and INT32_MAX + 5 + 1 =
    // 2147483653 wraps to -2147483643, which is INT32_MIN + 5.
    EXPECT_EQ(AnimPathAction::elementSeed(0, 0), 1);
    EXPECT_EQ(AnimPathAction::elementSeed(100, 4), 105);
    EXPECT_EQ(AnimPathAction::elementSeed(INT32_MAX, 5), INT32_MIN + 5);
    EXPECT_EQ(AnimPathAction::elementSeed(-10, 2), -7);
}

TEST(PathActionTest, WindowTimeAndWanderEnvelope) {
    AnimPathAction action;
    // Window bounds are percentages while progress runs from 0 to 1: at 0.45 the window time is
    // (45 - 30) / 30 = 0.5. Outside the window the result is held at 0 or 1.
    action.startTime = 30;
    action.endTime = 60;
    EXPECT_EQ(action.windowTime(0.1), 0.0);
    EXPECT_EQ(action.windowTime(0.3), 0.0);
    EXPECT_NEAR(action.windowTime(0.45), 0.5, 1e-12);
    EXPECT_EQ(action.windowTime(0.6), 1.0);
    EXPECT_EQ(action.windowTime(0.9), 1.0);
    // The envelope is near zero at both ends but not exactly zero, so a wander of 100 units still
    // offsets the element by about 0.19 at the start and the end.
    EXPECT_NEAR(AnimPathAction::pathWanderEnvelope(0.0), 0.0019, 0.0001);
    EXPECT_NEAR(AnimPathAction::pathWanderEnvelope(1.0), 0.0019, 0.0001);
    EXPECT_NEAR(AnimPathAction::pathWanderEnvelope(0.5), 0.997, 0.001);
}

// The inputs of one element: base at (1, 2, 3) turned (10, 20, 30), moving to a pose turned
// (40, 50, 60).
struct Element {
    NodeTransform base = placed({1, 2, 3}, {10, 20, 30});
    NodeTransform from = placed({1, 2, 3}, {10, 20, 30});
    NodeTransform to = placed({5, 6, 7}, {40, 50, 60});
    // Progress and window time are passed in separately and nothing here ties them together, so a
    // test can vary one alone to show which of the two an evaluation reads.
    PathActionInputs inputs(double p, double w) {
        PathActionInputs in;
        in.progress = p;
        in.windowTime = w;
        in.baseTransform = &base;
        in.fromTransform = &from;
        in.toTransform = &to;
        in.elementTransform = &base;
        return in;
    }
};

TEST(PathActionTest, PoseEvaluationsGiveTheDeltaOfEachStyle) {
    struct Case {
        int32_t type;
        double a1;
        double w;
        Vector3 rotate;
        Vector3 translate;
    };
    // The delta is amount1 times the window time, for example 90 * 0.5 = 45 degrees or 4 * 0.25 =
    // 1 unit. None, PoseNone and an unknown id give no delta at all.
    const Case cases[] = {
        {kActionPitch, 90, 0.5, {45, 0, 0}, {}},
        {kActionPoseSpin, 90, 0.5, {0, 45, 0}, {}},
        {kActionTwirl, -60, 1.0, {0, 0, -60}, {}},
        {kActionPoseTitleRollUp, 4, 0.25, {}, {0, 1, 0}},
        {kActionPoseTitleRollDown, 4, 0.25, {}, {0, -1, 0}},
        {kActionPoseTitleCrawlRight, 4, 0.5, {}, {2, 0, 0}},
        {kActionPoseTitleCrawlLeft, 4, 0.5, {}, {-2, 0, 0}},
        {kActionPoseNone, 90, 0.5, {}, {}},
        {kActionNone, 90, 0.5, {}, {}},
        {12345, 90, 0.5, {}, {}},
    };
    for (const Case& c : cases) {
        AnimPathAction action;
        action.actionType = c.type;
        action.amount[0] = c.a1;
        Element element;
        NodeTransform result;
        // No state is wired, so the result is the bare delta: the base's position (1, 2, 3) and
        // angles (10, 20, 30) must not show up in it.
        action.applyV4(result, element.inputs(c.w, c.w));
        const std::string what = pathActionTypeName(c.type);
        expectNear(result.rotate(), c.rotate, 1e-9, what.c_str());
        expectNear(result.translate(), c.translate, 1e-9, what.c_str());
    }
}

TEST(PathActionTest, DisabledOrUnstartedActionsKeepTheirPlacement) {
    Element element;
    AnimPathAction action;
    action.actionType = kActionSpin;
    action.amount[0] = 90;
    ElementState state;
    NodeTransform result;
    // No progress yet: a transition shows R0, a pose no delta.
    PathActionInputs in = element.inputs(0.0, 0.0);
    state.wire(in);
    action.applyV4(result, in);
    expectNear(result.rotate(), {10, 20, 30}, 1e-9, "p = 0");
    expectNear(result.translate(), {1, 2, 3}, 1e-9, "p = 0");
    action.applyV4(result, element.inputs(0.0, 0.0));
    expectNear(result.rotate(), {}, 1e-9, "pose p = 0");
    // An empty window leaves the base.
    action.startTime = 50;
    // Equal bounds leave no length to divide by. The result is the base rotation, not the halfway
    // angles (25, 35, 45) that a progress of 0.5 would otherwise give.
    action.endTime = 50;
    in = element.inputs(0.5, 0.5);
    state.wire(in);
    action.applyV4(result, in);
    expectNear(result.rotate(), {10, 20, 30}, 1e-9, "empty window");
    // None marks the element captured, so a transition never blends it.
    action.startTime = 0;
    // The window is opened again first, so that the capture checked below comes from the None
    // action and not from the empty window.
    action.endTime = 100;
    action.actionType = kActionNone;
    action.applyV4(result, in);
    EXPECT_EQ(state.captured, 1);
}

TEST(PathActionTest, TransitionTurnsInTheElementsOwnAxes) {
    Element element;
    AnimPathAction action;
    action.actionType = kActionPitch;
    action.amount[0] = 90;
    ElementState state;
    PathActionInputs in = element.inputs(0.5, 0.5);
    state.wire(in);
    NodeTransform result;
    action.applyV4(result, in);
    // The pitch of 45 degrees applied before the orientation halfway between the poses.
    const Matrix4 want = Matrix4::multiply(Matrix4::fromEuler(45, 0, 0, "xyz"),
                                           Matrix4::fromEuler(25, 35, 45, "xyz"));
    double x = 0, y = 0, z = 0;
    // One orientation can be written as several angle triples, so the angles taken from the matrix
    // go to expectSameTurn, which compares rotations and not numbers.
    want.toEuler("xyz", x, y, z);
    expectSameTurn(result.rotate(), {x, y, z}, "local turn");
    expectNear(result.translate(), {1, 2, 3}, 1e-9, "local turn keeps the base position");
    // The default blending range of 0.25 starts the end zone at 0.75, so nothing is captured yet
    // at 0.5.
    EXPECT_EQ(state.captured, 0);
}

TEST(PathActionTest, WholeTurnsSkipTheEndBlendOthersBlendToTheNextPose) {
    struct Case {
        double a1;
        bool blends;
    };
    // Only exact multiples of 360, with 0 among them, skip the blend. 700 and even 360.5 would
    // stop short of or past the next pose, so they are blended onto it.
    const Case cases[] = {{720, false}, {0, false}, {-360, false}, {700, true}, {360.5, true}};
    for (const Case& c : cases) {
        Element element;
        AnimPathAction action;
        action.actionType = kActionPitch;
        action.amount[0] = c.a1;
        ElementState state;
        NodeTransform result;
        PathActionInputs in = element.inputs(0.75, 0.75);  // the start of the end zone (b 0.25)
        state.wire(in);
        action.applyV4(result, in);
        // The flag is set for whole turns too, so it tells that the end zone was entered, not that
        // a blend follows.
        ASSERT_EQ(state.captured, 1) << c.a1;
        const Vector3 captured = state.blendStart;
        in = element.inputs(1.0, 1.0);
        state.wire(in);
        action.applyV4(result, in);
        if (c.blends) {
            // Arrives on the next pose's angles, taken within half a turn of the captured ones.
            expectSameTurn(result.rotate(), {40, 50, 60}, "blended end");
            EXPECT_EQ(state.blendStart, captured) << "the capture is kept";
        } else {
            // At p = w = 1 whole turns bring the element to R1 without any blend.
            expectSameTurn(result.rotate(), {40, 50, 60}, "whole turns");
        }
        // Halfway through the zone the smoothstep gives exactly the middle of the blend.
        if (c.blends) {
            in = element.inputs(0.875, 0.875);
            state.wire(in);
            action.applyV4(result, in);
            // Here u = (0.875 - 0.75) / 0.25 = 0.5 and 3u^2 - 2u^3 = 0.75 - 0.25 = 0.5. This
            // evaluation comes after the one at 1.0, so it also shows that stepping back in time
            // works from the kept capture.
            const Vector3 mid = state.blendStart + (state.blendEnd - state.blendStart) * 0.5;
            expectNear(result.rotate(), mid, 1e-9, "smoothstep middle");
        }
    }
}

TEST(PathActionTest, BlendingRangeIsCappedAndZeroLeavesOnlyTheLastFrame) {
    Element element;
    AnimPathAction action;
    action.actionType = kActionPitch;
    action.amount[0] = 100;
    // The cap puts the start of the end zone at 1 - 0.49 = 0.51, hence no capture at 0.5 and one
    // at 0.52. An uncapped 0.7 would already have captured at 0.5.
    action.blendingRange = 0.7;  // used as 0.49
    ElementState state;
    NodeTransform result;
    PathActionInputs in = element.inputs(0.5, 0.5);
    state.wire(in);
    action.applyV4(result, in);
    EXPECT_EQ(state.captured, 0);
    in = element.inputs(0.52, 0.52);
    state.wire(in);
    action.applyV4(result, in);
    EXPECT_EQ(state.captured, 1);

    action.blendingRange = 0.0;
    // A fresh state is needed because the first one is already marked as captured.
    ElementState none;
    in = element.inputs(0.999, 0.999);
    none.wire(in);
    action.applyV4(result, in);
    EXPECT_EQ(none.captured, 0);
    in = element.inputs(1.0, 1.0);
    none.wire(in);
    action.applyV4(result, in);
    EXPECT_EQ(none.captured, 1);
    // With a range of 0 the zone has no width, so u cannot come from a division; it counts as 1
    // and the element lands on the end angles at once.
    expectSameTurn(result.rotate(), none.blendEnd, "u = 1 at once");
}

TEST(PathActionTest, PathWanderFromAnOlderFileIsAFixedDriftAlongZ) {
    AnimPathAction action;
    // amount2 alone also fills amount5, so the z range is 3 to 3 and whatever is drawn gives 3.
    // That is why elements 0 and 7 must drift alike.
    ASSERT_EQ(loadLines(action, "actionType \"PathWander\"\namount2 3\nend AnimPathAction\n"), 0);
    for (double w : {0.0, 0.25, 0.5, 1.0}) {
        for (int index : {0, 7}) {
            Element element;
            ElementState state;
            // Progress stays at 0.5 while the window time varies: the drift follows w through the
            // envelope, but the rotation follows progress and stays halfway.
            PathActionInputs in = element.inputs(0.5, w);
            in.elementIndex = index;
            state.wire(in);
            NodeTransform result;
            action.applyV4(result, in);
            const double e = AnimPathAction::pathWanderEnvelope(w);
            expectNear(result.translate(), {1, 2, 3 + 3 * e}, 1e-12, "path wander");
            // The rotation keeps blending between the poses.
            expectNear(result.rotate(), {25, 35, 45}, 1e-9, "path wander rotation");
        }
    }
}

TEST(PathActionTest, RandomActionsRepeatPerElementAndStayInRange) {
    AnimPathAction action;
    action.actionType = kActionPoseFreeTumble;
    action.amount[0] = 90;
    action.randomSeed = 41;
    Element element;
    auto evaluate = [&](int index) {
        PathActionInputs in = element.inputs(1.0, 1.0);
        in.elementIndex = index;
        NodeTransform result;
        action.applyV4(result, in);
        return result.rotate();
    };
    const Vector3 first = evaluate(3);
    // A nonzero argument reseeds the shared generator and 0 draws the next number, so an
    // evaluation has to reseed for itself to be repeatable.
    randomUniform(12345);  // other users of the generator in between change nothing
    EXPECT_EQ(evaluate(3), first);
    EXPECT_NE(evaluate(4), first);
    for (int index = 0; index < 20; ++index) {
        const Vector3 r = evaluate(index);
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_GE(r[axis], -90.0);
            // A draw g from 0 up to but not including 1 becomes 90 * (2g - 1), so -90 can occur
            // and 90 cannot.
            EXPECT_LT(r[axis], 90.0);
        }
    }
    // A seed that sums to 0 with the element index still repeats.
    action.randomSeed = -1;
    const Vector3 zero = evaluate(0);
    randomUniform(777);
    randomUniform(0);
    EXPECT_EQ(evaluate(0), zero);
    EXPECT_NE(evaluate(1), zero);
    action.randomSeed = 41;
    // The draws follow the element's seed: the first number is discarded.
    randomUniform(AnimPathAction::elementSeed(41, 3));
    const double g1 = randomUniform(0);
    EXPECT_NEAR(first.x, 90.0 * (2.0 * g1 - 1.0), 1e-9);
}

TEST(PathActionTest, FollowRotationAlignsTheElementWithTheRoute) {
    NodeTransform identity;
    struct Case {
        int32_t face;
        Vector3 x, y, z;  // the rotation rows wanted
    };
    // The route runs along +z with +y up. The chosen face is turned to it: for Right the element's
    // x axis becomes (0, 0, 1), for Left it becomes (0, 0, -1), and for Bottom the y axis points
    // backwards so that the underside leads.
    const Case cases[] = {
        {kFaceFront, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {kFaceBack, {-1, 0, 0}, {0, 1, 0}, {0, 0, -1}},
        {kFaceLeft, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
        {kFaceRight, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0}},
        {kFaceBottom, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        AnimPathAction action;
        action.faceValue = c.face;
        const Vector3 angles =
            action.followRotation(identity, identity, {0, 1, 0}, {0, 0, 1}, 0.5, 0.0);
        const Matrix4 m = Matrix4::fromEuler(angles.x, angles.y, angles.z, "xyz");
        expectNear(m.row(0), c.x, 1e-9, pathActionFaceName(c.face));
        expectNear(m.row(1), c.y, 1e-9, pathActionFaceName(c.face));
        expectNear(m.row(2), c.z, 1e-9, pathActionFaceName(c.face));
    }
    AnimPathAction twirl;
    // The last argument is a twirl in degrees, scaled by the time before it: 90 * 0.5 = 45 about
    // z, the direction of travel.
    const Vector3 turned = twirl.followRotation(identity, identity, {0, 1, 0}, {0, 0, 1}, 0.5, 90);
    expectNear(turned, {0, 0, 45}, 1e-9, "twirl");
}

TEST(PathActionTest, FollowActionsBlendInFromTheStartPose) {
    Element element;
    // These angles lie outside 0 to 360 on purpose: they wrap to (270, 10, 30) before blending.
    // Unwrapped, x would come out as (-90 + 10) / 2 = -40 instead of 140.
    element.from = placed({1, 2, 3}, {-90, 370, 30});
    AnimPathAction action;
    action.actionType = kActionFollow3D;
    action.blendingRange = 0.2;
    ElementState state;
    state.followStart = {10, 10, 10};
    NodeTransform result;
    // The start blend spans the blending range, so u = 0.1 / 0.2 = 0.5, where both poses weigh the
    // same.
    PathActionInputs in = element.inputs(0.1, 0.1);  // halfway through the start blend
    state.wire(in);
    action.applyV4(result, in);
    expectNear(result.rotate(), {(270 + 10) / 2.0, (10 + 10) / 2.0, (30 + 10) / 2.0}, 1e-4,
               "start blend from the wrapped R0");
}

TEST(PathActionTest, CommonCentreTurnsAboutThePivot) {
    AnimPathAction action;
    action.actionType = kActionSpin;
    action.amount[0] = 90;
    action.useCommonCenter = true;
    action.commonCenter = {4, 0, 0};
    Element element;
    element.base = placed({1, 0, 0}, {});
    PathActionInputs in = element.inputs(1.0, 1.0);
    in.applyCommonCenter = true;
    in.pivotFromElement = true;
    NodeTransform result;
    action.applyV4(result, in);
    // The pivot, 3 units from the element, stays where it is.
    const Vector3 pivot{3, 0, 0};
    expectNear(Matrix4::transformPoint(result.matrix(), pivot), pivot, 1e-9, "pivot fixed");
    // The components come from decomposing the turned matrix.
    expectSameTurn(result.rotate(), {0, 90, 0}, "turn", 1e-3);

    // A transition leaves the single-axis turn to the centre and says so.
    ElementState state;
    in = element.inputs(0.5, 0.5);
    // Without applyCommonCenter the turn about the centre is not made here; the pending flag hands
    // it on to the caller.
    in.applyCommonCenter = false;
    state.wire(in);
    action.applyV4(result, in);
    EXPECT_EQ(state.pending, 1);
}

TEST(PathActionTest, LegacyEvaluationOfOlderSegments) {
    struct Case {
        int32_t type;
        double amounts[7];
        double t;
        Vector3 rotate;
        Vector3 translate;
    };
    // D is the pose difference (30, 30, 30), so pitch gives 10 + 0.5 * (30 + 90) = 70. The wander
    // takes z from amount2, y from amount3 and x from amount4, hence (2, 1, 3).
    const Case cases[] = {
        // Turns add to the Euler angles: R0 + t (D + turn).
        {kActionPitch, {90}, 0.5, {70, 35, 45}, {1, 2, 3}},
        {kActionTwirl, {-40}, 0.5, {25, 35, 25}, {1, 2, 3}},
        // The wander is the lower bounds times the envelope, whatever the upper bounds; the
        // angles of these styles stay at zero.
        {kActionPathWander,
         {0, 3, 1, 2, 5, 6, 7},
         0.5,
         {},
         Vector3{1, 2, 3} + Vector3{2, 1, 3} * AnimPathAction::pathWanderEnvelope(0.5)},
        {kActionPoseTitleCrawlRight, {4}, 0.5, {}, {2, 0, 0}},
    };
    for (const Case& c : cases) {
        AnimPathAction action;
        action.actionType = c.type;
        std::copy(std::begin(c.amounts), std::end(c.amounts), action.amount);
        Element element;
        ElementState state;
        PathActionInputs in = element.inputs(0.9, c.t);  // the progress is not read
        state.wire(in);
        NodeTransform result;
        action.apply(result, in);
        const std::string what = pathActionTypeName(c.type);
        expectNear(result.rotate(), c.rotate, 1e-9, what.c_str());
        expectNear(result.translate(), c.translate, 1e-9, what.c_str());
        // Progress is 0.9, inside the end zone, but the window time of 0.5 is not; a set flag
        // would mean that the older evaluation had read the progress.
        EXPECT_EQ(state.captured, 0) << what;
    }
}

TEST(PathActionTest, LegacyEndBlendIsLinearAndAppliesToEveryAction) {
    AnimPathAction action;
    action.actionType = kActionTwirl;  // a turn of 0: whole turns, yet blended in older files
    Element element;
    ElementState state;
    NodeTransform result;
    PathActionInputs in = element.inputs(0.0, 0.75);
    state.wire(in);
    action.apply(result, in);
    ASSERT_EQ(state.captured, 1);
    // The captured start is the live rotation at t = 0.75: 10 + 0.75 * 30 = 32.5 for x.
    expectNear(state.blendStart, {32.5, 42.5, 52.5}, 1e-9, "captured start");
    expectNear(state.blendEnd, {40, 50, 60}, 1e-9, "captured end");
    in = element.inputs(0.0, 0.875);
    state.wire(in);
    action.apply(result, in);
    // f = 0.5: half the live angles plus half the end weighted by t.
    expectNear(result.rotate(), {35.625, 45, 54.375}, 1e-9, "linear blend");

    ElementState untouched;
    action.actionType = kActionNone;
    in = element.inputs(0.0, 0.9);
    untouched.wire(in);
    action.apply(result, in);
    // Unlike applyV4, the older evaluation does not mark a None element as captured, even inside
    // the end zone.
    EXPECT_EQ(untouched.captured, 0);
    expectNear(result.rotate(), {10, 20, 30}, 1e-9, "None keeps the base");
}

}  // namespace path_action_test
