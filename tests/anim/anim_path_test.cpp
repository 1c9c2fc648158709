/*
 * Checks the bowed route AnimPath gives to moving elements, from its settings to points on the
 * curve. prepare() turns the settings, an element's launch index and the element count into a
 * four-point Bezier from x = 0 to x = 1, making random orders and seeds when a style asks for
 * them; pointAt() then reads a position and optional directions from it. So prepare() has to run
 * before pointAt(), and again after a setting changes. The seed clock is shared by the paths, so
 * tests that need known seeds replace it through ClockGuard.
 */
#include "anim/anim_path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/random_uniform.h"
#include "tests/anim/anim_path_test_io.h"

namespace anim_path_test {

using anim_path_test_io::linesOf;
using anim_path_test_io::readInto;

constexpr double kDeg = 0.017453292519943295;

// Builds the route of a lone element: index 0 of 1 gives the first amount unspread, and false asks
// for the shaped bow instead of the flat one. The path is returned by value with its curve already
// built.
AnimPath preparedPath(double amount) {
    AnimPath path;
    path.bowAmount = amount;
    path.prepare(0, 1, false);
    return path;
}

Vector2 inner(const AnimPath& path, int i) {
    return path.pathCurve.point(i)->position();
}

std::vector<double> spread(int32_t style, int n, const AnimPath& path) {
    std::vector<double> values;
    for (int i = 0; i < n; ++i) {
        values.push_back(AnimPath::styleValue(style, i, n, 0.0, 100.0, path.bowAmountOrder));
    }
    return values;
}

int64_t fixedClock() {
    return 123456;
}
// The value fits int64_t but not int32_t: 3000000000 - 4294967296 = -1294967296 is the seed it
// turns into.
int64_t lateClock() {
    return 3000000000;  // past 2^31 ms
}
int64_t zeroClock() {
    return 0;
}

// Installs a seed clock for one scope. The clock is static state of AnimPath, so the destructor
// puts nullptr back even when an ASSERT leaves the test early; otherwise the next test would draw
// its seeds from the replaced clock.
struct ClockGuard {
    explicit ClockGuard(AnimPath::SeedClock clock) { AnimPath::setSeedClock(clock); }
    ~ClockGuard() { AnimPath::setSeedClock(nullptr); }
};

TEST(AnimPathTest, DefaultRecordStaysOnTheLine) {
    const AnimPath path = preparedPath(0.0);
    ASSERT_EQ(path.pathCurve.pointCount(), 4);
    EXPECT_EQ(path.pathCurve.type, Curve2::Bezier);
    EXPECT_EQ(inner(path, 0).x, 0.0);
    EXPECT_NEAR(inner(path, 1).x, 0.2182458, 1e-7);
    EXPECT_NEAR(inner(path, 2).x, 0.7817542, 1e-7);
    EXPECT_EQ(inner(path, 3).x, 1.0);
    // Not exactly 0: the stored degree constant leaves a trace below the line.
    EXPECT_LT(inner(path, 1).y, 0.0);
    EXPECT_GT(inner(path, 1).y, -4e-9);
    for (double t : {0.0, 0.1, 0.37, 0.5, 0.81, 1.0}) {
        // After t, the element's index and the count come two optional outputs, the normal and the
        // forward direction, then keepFlat, the side scale, the reversed flag and the height
        // scale. Null leaves an output out.
        const Vector3 p = path.pointAt(t, 0, 1, nullptr, nullptr, false, 1.0, false, 1.0);
        EXPECT_LT(std::fabs(p.y), 4e-9) << t;
        EXPECT_EQ(p.z, 0.0) << t;
    }
}

// Inner control point and the bow's height at mid-route (three quarters of the inner height for
// a symmetric cubic) for a range of bow amounts.
TEST(AnimPathTest, BowEnvelope) {
    struct Case {
        double amount, innerX, innerY;
    };
    // From amount 75 on the inner x rests at 0 while the height still grows. The rows must stay in
    // rising order, because each peak is compared with the one before it.
    const Case cases[] = {
        {25.0, 0.240213369, 0.389561759}, {50.0, 0.111429888, 0.757876508},
        {75.0, 0.0, 1.197370149},         {100.0, 0.0, 1.718245861},
        {150.0, 0.0, 2.369306405},
    };
    double previousPeak = 0.0;
    for (const Case& c : cases) {
        const AnimPath path = preparedPath(c.amount);
        EXPECT_NEAR(inner(path, 1).x, c.innerX, 2e-7) << c.amount;
        EXPECT_NEAR(inner(path, 1).y, c.innerY, 2e-7) << c.amount;
        EXPECT_NEAR(inner(path, 2).x, 1.0 - c.innerX, 2e-7) << c.amount;
        EXPECT_EQ(inner(path, 2).y, inner(path, 1).y) << c.amount;

        // At t = 0.5 the Bezier weights are 1, 3, 3 and 1 eighths. With both inner heights at h
        // this gives 6h / 8 = 0.75h, for amount 50 about 0.5684, and x comes to (3x + 3(1 - x) +
        // 1) / 8 = 0.5.
        const Vector3 mid = path.pointAt(0.5, 0, 1, nullptr, nullptr, false, 1.0, false, 1.0);
        EXPECT_NEAR(mid.x, 0.5, 1e-12) << c.amount;
        EXPECT_NEAR(mid.y, 0.75 * c.innerY, 2e-7) << c.amount;
        EXPECT_GT(mid.y, previousPeak) << c.amount;
        previousPeak = mid.y;
        // Symmetric about the middle, and the peak is the highest point.
        for (double t : {0.1, 0.25, 0.4}) {
            const Vector3 a = path.pointAt(t, 0, 1, nullptr, nullptr, false, 1.0, false, 1.0);
            const Vector3 b = path.pointAt(1 - t, 0, 1, nullptr, nullptr, false, 1.0, false, 1.0);
            EXPECT_NEAR(a.y, b.y, 1e-12) << c.amount << " " << t;
            EXPECT_NEAR(a.x, 1.0 - b.x, 1e-12) << c.amount << " " << t;
            EXPECT_LT(a.y, mid.y) << c.amount << " " << t;
        }
        // heightScale stretches only the height.
        const Vector3 tall = path.pointAt(0.5, 0, 1, nullptr, nullptr, false, 1.0, false, 2.0);
        EXPECT_NEAR(tall.y, 2.0 * mid.y, 1e-12);
    }
}

TEST(AnimPathTest, FlatBowPutsTheAmountOnBothInnerPoints) {
    AnimPath path;
    path.bowAmount = 3.0;
    // With the last argument true the amount is used directly as the height of both inner points,
    // which sit over the ends at x = 0 and x = 1.
    path.prepare(0, 1, true);
    EXPECT_EQ(inner(path, 1).x, 0.0);
    EXPECT_EQ(inner(path, 1).y, 3.0);
    EXPECT_EQ(inner(path, 2).x, 1.0);
    EXPECT_EQ(inner(path, 2).y, 3.0);
}

TEST(AnimPathTest, StyleSpreadsOverFiveElements) {
    // This path is never prepared, so its order stays empty; the random style at the end depends
    // on that to fall back to the first value.
    const AnimPath path;
    struct Case {
        int32_t style;
        std::vector<double> values;
    };
    // Five elements make four steps, so even gives 100 * i / 4. Two-point alternates by i % 2 and
    // three-point cycles by i % 3 in steps of 50, so index 4 gets 50. These numbers are exact in
    // binary, which is why plain equality holds.
    const Case cases[] = {
        {AnimPath::kStyleSame, {0, 0, 0, 0, 0}},
        {AnimPath::kStyleEven, {0, 25, 50, 75, 100}},
        {AnimPath::kStyleReverse, {100, 75, 50, 25, 0}},
        {AnimPath::kStyleTwoPoint, {0, 100, 0, 100, 0}},
        {AnimPath::kStyleThreePoint, {0, 50, 100, 0, 50}},
        {0, {0, 0, 0, 0, 0}},  // numbers outside 2..6 behave as "same"
        {7, {0, 0, 0, 0, 0}},
        {-3, {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(spread(c.style, 5, path), c.values) << c.style;
    // One element, or a negative index, always gets the first value.
    for (int32_t style = 1; style <= 6; ++style) {
        EXPECT_EQ(AnimPath::styleValue(style, 0, 1, 7.0, 9.0, path.bowAmountOrder), 7.0);
        EXPECT_EQ(AnimPath::styleValue(style, -1, 5, 7.0, 9.0, path.bowAmountOrder), 7.0);
        EXPECT_EQ(AnimPath::styleValue(style, 0, 0, 7.0, 9.0, path.bowAmountOrder), 7.0);
    }
    // A random style without an order for that many elements spreads nothing.
    EXPECT_EQ(AnimPath::styleValue(AnimPath::kStyleRandom, 3, 5, 7.0, 9.0, path.bowAmountOrder),
              7.0);
}

TEST(AnimPathTest, StyleNames) {
    const char* names[] = {"same", "even", "reverse", "two_point", "three_point", "random"};
    for (int32_t style = 1; style <= 6; ++style) {
        EXPECT_STREQ(AnimPath::styleName(style), names[style - 1]);
        EXPECT_EQ(AnimPath::styleFromName(names[style - 1]), style);
    }
    EXPECT_STREQ(AnimPath::styleName(0), "same");
    EXPECT_STREQ(AnimPath::styleName(99), "same");
    EXPECT_EQ(AnimPath::styleFromName("zigzag"), AnimPath::kStyleSame);
    EXPECT_EQ(AnimPath::styleFromName(""), AnimPath::kStyleSame);
    EXPECT_EQ(AnimPath::styleFromName("Even"), AnimPath::kStyleSame);
}

TEST(AnimPathTest, RandomOrderKeepsItsSeed) {
    // A fixed tick makes the drawn seed predictable. Both random styles take it, since their
    // stored seeds are still 0.
    const ClockGuard clock(fixedClock);
    AnimPath path;
    path.bowAmountStyle = AnimPath::kStyleRandom;
    path.bowDirectionStyle = AnimPath::kStyleRandom;
    path.prepare(0, 7, false);
    EXPECT_EQ(path.bowAmountStyleSeed, 123456);
    EXPECT_EQ(path.bowDirectionStyleSeed, 123456);
    ASSERT_EQ(path.bowAmountOrder.count(), 7);

    std::vector<int32_t> order(path.bowAmountOrder.data(), path.bowAmountOrder.data() + 7);
    std::vector<int32_t> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_NE(order, sorted);  // seed 123456 does move entries

    // The random spread takes every even value once.
    std::vector<double> values;
    for (int i = 0; i < 7; ++i) {
        // Entry k of the order stands for 60 * k / 6 = 10k, so a valid permutation yields 0 to 60
        // once sorted, with no value missing or doubled.
        values.push_back(
            AnimPath::styleValue(AnimPath::kStyleRandom, i, 7, 0.0, 60.0, path.bowAmountOrder));
    }
    std::sort(values.begin(), values.end());
    EXPECT_EQ(values, (std::vector<double>{0, 10, 20, 30, 40, 50, 60}));

    // The same count keeps the order; another count reshuffles from the stored seed, the same way
    // every time.
    path.prepare(3, 7, false);
    EXPECT_EQ(std::vector<int32_t>(path.bowAmountOrder.data(), path.bowAmountOrder.data() + 7),
              order);
    path.prepare(0, 9, false);
    EXPECT_EQ(path.bowAmountStyleSeed, 123456);
    ASSERT_EQ(path.bowAmountOrder.count(), 9);
    // This path starts with the stored seed and has no earlier order, so equality shows that the
    // nine entries follow from seed and count, not from the seven-element order before.
    AnimPath other;
    other.bowAmountStyle = AnimPath::kStyleRandom;
    other.bowAmountStyleSeed = 123456;
    other.prepare(0, 9, false);
    EXPECT_TRUE(other.bowAmountOrder == path.bowAmountOrder);

    // Copies carry the orders, so per-element copies agree with their owner.
    const AnimPath copy(path);
    EXPECT_TRUE(copy.bowAmountOrder == path.bowAmountOrder);
    EXPECT_TRUE(copy.bowDirectionOrder == path.bowDirectionOrder);

    // Count -1 clears the seed of a random style.
    path.prepareOrders(false, false, -1);
    EXPECT_EQ(path.bowAmountStyleSeed, 0);
    EXPECT_EQ(path.bowDirectionStyleSeed, 0);
}

// The shuffle draws the shared generator's numbers: started from seed + 1, then continued.
TEST(AnimPathTest, ShuffleFollowsTheSharedGenerator) {
    for (int32_t seed : {4711, 1, 987654321}) {
        const int n = 40;
        std::vector<int32_t> expected(n);
        for (int i = 0; i < n; ++i)
            expected[static_cast<size_t>(i)] = i;
        // The reference order is worked out by hand. A nonzero argument restarts the generator and
        // 0 draws the next number, so state left over from other tests has no effect.
        randomUniform(seed + 1);
        for (int i = 1; i < n; ++i) {
            // j is a distance back from i. For i = 3 a draw of 0.6 gives 0.6 * 4 = 2.4, so j = 2
            // and entries 3 and 1 swap; a draw of 0.2 gives j = 0 and entry 3 stays. Computing in
            // double could truncate a draw near a whole number differently.
            const int j = static_cast<int>(randomUniform(0) * static_cast<float>(i + 1));
            if (j != 0)
                std::swap(expected[static_cast<size_t>(i)], expected[static_cast<size_t>(i - j)]);
        }
        AnimPath path;
        path.bowDirectionStyle = AnimPath::kStyleRandom;
        path.bowDirectionStyleSeed = seed;
        path.prepare(0, n, false);
        EXPECT_EQ(
            std::vector<int32_t>(path.bowDirectionOrder.data(), path.bowDirectionOrder.data() + n),
            expected)
            << seed;
    }
}

TEST(AnimPathTest, SeedsAtTheEdgesOfTheirRange) {
    {
        // A tick count past 2^31 keeps its 32-bit pattern and reads back as written.
        const ClockGuard clock(lateClock);
        AnimPath path;
        path.bowAmountStyle = AnimPath::kStyleRandom;
        path.prepare(0, 4, false);
        EXPECT_EQ(path.bowAmountStyleSeed, -1294967296);
        EXPECT_NE(linesOf(path).find("bowAmountStyleSeed -1294967296\n"), std::string::npos);
        AnimPath back;
        ASSERT_EQ(readInto(back, linesOf(path)), 0);
        EXPECT_EQ(back.bowAmountStyleSeed, -1294967296);
    }
    {
        // A tick of 0 would read as "not drawn yet".
        const ClockGuard clock(zeroClock);
        AnimPath path;
        path.bowDirectionStyle = AnimPath::kStyleRandom;
        path.prepare(0, 4, false);
        EXPECT_NE(path.bowDirectionStyleSeed, 0);
    }
    // The largest seeds shuffle without overflow, each to a permutation.
    for (int32_t seed : {INT32_MAX, INT32_MIN, -1}) {
        AnimPath path;
        path.bowAmountStyle = AnimPath::kStyleRandom;
        path.bowAmountStyleSeed = seed;
        path.prepare(0, 50, false);
        std::vector<int32_t> order(path.bowAmountOrder.data(), path.bowAmountOrder.data() + 50);
        std::sort(order.begin(), order.end());
        for (int i = 0; i < 50; ++i)
            EXPECT_EQ(order[static_cast<size_t>(i)], i) << seed;
    }
}

TEST(AnimPathTest, NonRandomStylesMakeNoOrder) {
    const ClockGuard clock(fixedClock);
    AnimPath path;
    path.bowAmountStyle = AnimPath::kStyleEven;
    path.prepare(0, 5, false);
    EXPECT_EQ(path.bowAmountStyleSeed, 0);
    EXPECT_EQ(path.bowAmountOrder.count(), 0);
    // The element's launch index picks its value of the spread.
    path.prepare(2, 5, false);
    // Index 2 of 5 with the default amounts 0 and 100 gives 100 * 2 / 4 = 50, so the route must
    // match a lone element's with bow amount 50. The second prepare() rebuilds the curve for that
    // index.
    const AnimPath middle = preparedPath(50.0);
    EXPECT_NEAR(inner(path, 1).y, inner(middle, 1).y, 1e-12);
}

TEST(AnimPathTest, CentreShift) {
    struct Case {
        double center, x1, x2;
    };
    const double x = 0.2182458365;  // inner x of the flat route
    // The centre is a percentage of the room, which is 1 - x = 0.7818 either way. At 50 both
    // points move by 0.3909: point 1 goes from 0.2182 to 0.6091, and point 2 would reach 1.1727,
    // so it stops at 1. At 400 both stop at 1.
    const Case cases[] = {
        {0.0, x, 1.0 - x},
        {100.0, 1.0, 1.0},  // full room toward the end; point 2 is limited to 1
        {50.0, x + 0.5 * (1 - x), 1.0},
        {-100.0, 0.0, 0.0},  // the room toward the start is point 2's x
        {-50.0, x - 0.5 * (1 - x), 1.0 - x - 0.5 * (1 - x)},
        {400.0, 1.0, 1.0},
    };
    for (const Case& c : cases) {
        AnimPath path;
        path.bowCenter = c.center;
        path.prepare(0, 1, false);
        // The -50 row works out to 0.2182 - 0.3909 = -0.1727 for point 1, so the expected value is
        // raised to 0 here, as the path does.
        EXPECT_NEAR(inner(path, 1).x, std::max(c.x1, 0.0), 1e-7) << c.center;
        EXPECT_NEAR(inner(path, 2).x, c.x2, 1e-7) << c.center;
        EXPECT_GE(inner(path, 1).x, 0.0);
        EXPECT_LE(inner(path, 2).x, 1.0);
    }
}

TEST(AnimPathTest, OvershootTurnsTheInnerPointsAboutTheEnds) {
    const double x = 0.2182458365;
    struct Case {
        double start, end;
        Vector2 p1, p2;
    };
    // Each inner point turns about its own end. Point 1 is (x, 0) from the start, and 90 degrees
    // brings it to (0, x). Point 2 is (-x, 0) from the end and turns the opposite way, so 90
    // brings it to (1, x), also above the line. The result is not limited to 0..1: at 180, point 1
    // lies at x = -0.2182.
    const Case cases[] = {
        {90.0, 0.0, {0.0, x}, {1.0 - x, 0.0}},
        {0.0, 90.0, {x, 0.0}, {1.0, x}},  // about the end the turn goes the other way
        {90.0, 90.0, {0.0, x}, {1.0, x}},
        {180.0, 0.0, {-x, 0.0}, {1.0 - x, 0.0}},
        {-90.0, -90.0, {0.0, -x}, {1.0, -x}},
    };
    for (const Case& c : cases) {
        AnimPath path;
        path.startOvershoot = c.start;
        path.endOvershoot = c.end;
        path.prepare(0, 1, false);
        EXPECT_NEAR(inner(path, 1).x, c.p1.x, 1e-7) << c.start << " " << c.end;
        EXPECT_NEAR(inner(path, 1).y, c.p1.y, 1e-7) << c.start << " " << c.end;
        EXPECT_NEAR(inner(path, 2).x, c.p2.x, 1e-7) << c.start << " " << c.end;
        EXPECT_NEAR(inner(path, 2).y, c.p2.y, 1e-7) << c.start << " " << c.end;
    }
}

TEST(AnimPathTest, PinchLowersEachInnerPoint) {
    const double h = 1.718245861;  // inner height at bow amount 100
    struct Case {
        double start, end, y1, y2;
    };
    // A pinch of p scales its point's height by 1 - p / 100, so 25 leaves 0.75 * 1.7182 = 1.2887.
    // Negative values raise the point, -100 to twice the height, and x stays put.
    const Case cases[] = {
        {0.0, 0.0, h, h},         {50.0, 0.0, 0.5 * h, h}, {0.0, 25.0, h, 0.75 * h},
        {100.0, 100.0, 0.0, 0.0}, {-100.0, 0.0, 2 * h, h},
    };
    for (const Case& c : cases) {
        AnimPath path;
        path.bowAmount = 100.0;
        path.startPinch = c.start;
        path.endPinch = c.end;
        path.prepare(0, 1, false);
        EXPECT_NEAR(inner(path, 1).y, c.y1, 2e-7) << c.start << " " << c.end;
        EXPECT_NEAR(inner(path, 2).y, c.y2, 2e-7) << c.start << " " << c.end;
        EXPECT_EQ(inner(path, 1).x, 0.0);
    }
}

TEST(AnimPathTest, TwistAndDirectionTurnTheRouteAboutTheLine) {
    const double peak = 0.75 * 1.718245861;
    AnimPath path;
    path.bowAmount = 100.0;
    path.twist = 90.0;
    path.prepare(0, 1, false);

    // Half way the twist has reached 45 degrees: y cos g, -y sin g.
    Vector3 side;
    Vector3 forward;
    // Twist grows along the route, 90 * 0.5 = 45 degrees here, so the height 1.2887 splits into y
    // = 0.9112 and z = -0.9112.
    const Vector3 mid = path.pointAt(0.5, 0, 1, &side, &forward, false, 1.0, false, 1.0);
    EXPECT_NEAR(mid.x, 0.5, 1e-12);
    EXPECT_NEAR(mid.y, peak * std::cos(45 * kDeg), 1e-6);
    EXPECT_NEAR(mid.z, -peak * std::sin(45 * kDeg), 1e-6);
    // At the peak the route runs along x, its normal is the bow's "up", banked alike.
    EXPECT_NEAR(forward.x, 1.0, 1e-9);
    EXPECT_NEAR(side.y, std::cos(45 * kDeg), 1e-6);
    EXPECT_NEAR(side.z, -std::sin(45 * kDeg), 1e-6);

    // At the end the normal is turned by the full 90 degrees; the end point stays on the line.
    const Vector3 end = path.pointAt(1.0, 0, 1, &side, nullptr, false, 1.0, false, 1.0);
    EXPECT_NEAR(end.x, 1.0, 1e-12);
    EXPECT_NEAR(end.y, 0.0, 1e-12);
    Vector3 flatSide;
    // The same point without the turn serves as the reference: turning (x, y, 0) by 90 degrees
    // about the x axis gives (x, 0, -y), which the next checks compare part by part.
    path.pointAt(1.0, 0, 1, &flatSide, nullptr, true, 1.0, false, 1.0);
    EXPECT_EQ(flatSide.z, 0.0);  // keepFlat: neither twist nor direction
    EXPECT_NEAR(side.x, flatSide.x, 1e-12);
    EXPECT_NEAR(side.y, 0.0, 1e-6);
    EXPECT_NEAR(side.z, -flatSide.y, 1e-6);

    // Bow direction 90 without twist: the bow lies along -z; reversed along +z while the returned
    // directions keep the unreversed angle.
    AnimPath turned;
    turned.bowAmount = 100.0;
    turned.bowDirection = 90.0;
    turned.prepare(0, 1, false);
    Vector3 plainSide;
    Vector3 reversedSide;
    const Vector3 plain = turned.pointAt(0.5, 0, 1, &plainSide, nullptr, false, 1.0, false, 1.0);
    // The reversed flag is the one input that differs. It mirrors the position, but the returned
    // normal must be identical, so exact equality is used for it.
    const Vector3 reversed =
        turned.pointAt(0.5, 0, 1, &reversedSide, nullptr, false, 1.0, true, 1.0);
    EXPECT_NEAR(plain.y, 0.0, 1e-6);
    EXPECT_NEAR(plain.z, -peak, 1e-6);
    EXPECT_NEAR(reversed.y, 0.0, 1e-6);
    EXPECT_NEAR(reversed.z, peak, 1e-6);
    EXPECT_EQ(plainSide, reversedSide);
    EXPECT_NEAR(plainSide.z, -1.0, 1e-6);
}

TEST(AnimPathTest, DirectionSpreadsOverElements) {
    AnimPath path;
    path.bowAmount = 100.0;
    path.bowDirectionStyle = AnimPath::kStyleEven;
    path.bowDirection = 0.0;
    path.bowDirection2 = 180.0;
    path.prepare(0, 3, false);
    const double peak = 0.75 * 1.718245861;
    // Three elements take 0, 90 and 180 degrees. With y = peak * cos g and z = -peak * sin g that
    // gives (peak, 0), (0, -peak) and (-peak, 0). The default end value of 360 would put the last
    // bow back on the first.
    const double expectedZ[] = {0.0, -peak, 0.0};
    const double expectedY[] = {peak, 0.0, -peak};
    for (int i = 0; i < 3; ++i) {
        const Vector3 p = path.pointAt(0.5, i, 3, nullptr, nullptr, false, 1.0, false, 1.0);
        EXPECT_NEAR(p.y, expectedY[i], 1e-6) << i;
        EXPECT_NEAR(p.z, expectedZ[i], 1e-6) << i;
    }
}

TEST(AnimPathTest, SideScaleStretchesTheNormal) {
    AnimPath path;
    path.bowAmount = 50.0;
    path.prepare(0, 1, false);
    Vector3 side;
    Vector3 forward;
    path.pointAt(0.2, 0, 1, &side, &forward, true, 1.0, false, 1.0);
    EXPECT_NEAR(side.length(), 1.0, 1e-12);
    EXPECT_NEAR(Vector3::dot(side, forward), 0.0, 1e-12);
    EXPECT_LT(side.x, 0.0);  // rising route: the normal leans back

    // The side scale acts on the normal's part along the route, and the result still has length 1.
    // A normal of (-0.6, 0.8) would become (0, 1) at scale 0 and about (-0.91, 0.41) at scale 3.
    Vector3 squeezed;
    path.pointAt(0.2, 0, 1, &squeezed, nullptr, true, 0.0, false, 1.0);
    EXPECT_EQ(squeezed.x, 0.0);
    EXPECT_NEAR(squeezed.y, 1.0, 1e-12);

    Vector3 stretched;
    path.pointAt(0.2, 0, 1, &stretched, nullptr, true, 3.0, false, 1.0);
    EXPECT_NEAR(stretched.length(), 1.0, 1e-12);
    EXPECT_LT(stretched.x, side.x);
}

TEST(AnimPathTest, EmptyCurveGivesTheOrigin) {
    const AnimPath path;
    Vector3 side{5, 5, 5};
    const Vector3 p = path.pointAt(0.5, 0, 1, &side, nullptr, false, 1.0, false, 1.0);
    EXPECT_EQ(p, (Vector3{0, 0, 0}));
}

TEST(AnimPathTest, AssignCopiesAndRoundsToSinglePrecision) {
    AnimPath source;
    source.bowAmount = 0.1;
    source.bowCenter = 1e300;
    source.twist = 33.3;
    source.bowAmountStyle = AnimPath::kStyleThreePoint;
    source.bowDirectionStyleSeed = 77;
    source.bowAmountOrder.append(4);
    source.prepare(0, 1, false);

    AnimPath copy;
    copy.assign(source);
    EXPECT_EQ(copy.bowAmount, static_cast<double>(0.1f));
    EXPECT_EQ(copy.twist, static_cast<double>(33.3f));
    // 1e300 does not fit a float. Assignment limits it to FLT_MAX instead of letting it become
    // infinite, while the reader refuses such a number.
    EXPECT_EQ(copy.bowCenter, static_cast<double>(FLT_MAX));
    EXPECT_EQ(copy.bowAmountStyle, AnimPath::kStyleThreePoint);
    EXPECT_EQ(copy.bowDirectionStyleSeed, 77);
    ASSERT_EQ(copy.bowAmountOrder.count(), 1);
    EXPECT_EQ(copy.bowAmountOrder[0], 4);
    ASSERT_EQ(copy.pathCurve.pointCount(), 4);
    EXPECT_EQ(copy.pathCurve.point(1)->position(), source.pathCurve.point(1)->position());

    float v[10];
    int32_t styles[2];
    // Each argument differs from the others, so a getter that returned the fields in another order
    // would be caught. Halves are exact in single precision, which allows plain equality.
    copy.setValues(1.5f, 2.5f, 2, 3.5f, 4.5f, 5.5f, 6, 6.5f, 7.5f, 8.5f, 9.5f, 10.5f);
    copy.getValues(&v[0], &v[1], &styles[0], &v[2], &v[3], &v[4], &styles[1], &v[5], &v[6], &v[7],
                   &v[8], &v[9]);
    const float expected[] = {1.5f, 2.5f, 3.5f, 4.5f, 5.5f, 6.5f, 7.5f, 8.5f, 9.5f, 10.5f};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(v[i], expected[i]) << i;
    EXPECT_EQ(styles[0], 2);
    EXPECT_EQ(styles[1], 6);
    EXPECT_EQ(copy.bowDirectionStyleSeed, 77);  // the seeds are not part of it
}

TEST(AnimPathTest, BlockRoundTrip) {
    AnimPath path;
    EXPECT_EQ(linesOf(path),
              "bowAmount 0.000000\n"
              "bowAmount2 100.000000\n"
              "bowAmountStyle \"same\"\n"
              "bowAmountStyleSeed 0\n"
              "bowCenter 0.000000\n"
              "bowDirection 0.000000\n"
              "bowDirection2 360.000000\n"
              "bowDirectionStyle \"same\"\n"
              "bowDirectionStyleSeed 0\n"
              "startOvershoot 0.000000\n"
              "endOvershoot 0.000000\n"
              "startPinch 0.000000\n"
              "endPinch 0.000000\n"
              "twist 0.000000\n");

    // These numbers survive the rounding to single precision: 12.5, -40.25 and 270.5 are exact, so
    // the text must come back unchanged. The random style with seed -5 also shows that closing the
    // block keeps a stored seed.
    const std::string changed =
        "bowAmount 12.500000\n"
        "bowAmount2 -40.250000\n"
        "bowAmountStyle \"three_point\"\n"
        "bowAmountStyleSeed 987654\n"
        "bowCenter -30.000000\n"
        "bowDirection 45.000000\n"
        "bowDirection2 270.500000\n"
        "bowDirectionStyle \"random\"\n"
        "bowDirectionStyleSeed -5\n"
        "startOvershoot 10.000000\n"
        "endOvershoot -20.000000\n"
        "startPinch 60.000000\n"
        "endPinch 70.000000\n"
        "twist 720.000000\n";
    ASSERT_EQ(readInto(path, changed), 0);
    EXPECT_EQ(linesOf(path), changed);
    AnimPath again;
    ASSERT_EQ(readInto(again, linesOf(path)), 0);
    EXPECT_EQ(linesOf(again), changed);

    // Within a parent block the lines are indented one level deeper.
    anim_path_test_io::TextIO io;
    path.writeObject(&io);
    EXPECT_EQ(io.text.substr(0, 26), "begin AnimPath\n bowAmount ");
    EXPECT_EQ(io.text.substr(io.text.size() - 13), "end AnimPath\n");
}

TEST(AnimPathTest, ReadingRoundsAndBuildsTheCurve) {
    AnimPath path;
    ASSERT_EQ(readInto(path, "bowAmount 100\nbowCenter 0.1\n"), 0);
    EXPECT_EQ(path.bowCenter, static_cast<double>(0.1f));
    EXPECT_EQ(linesOf(path).substr(0, 20), "bowAmount 100.000000");
    // "end" built the route of a lone element.
    ASSERT_EQ(path.pathCurve.pointCount(), 4);
    EXPECT_NEAR(inner(path, 1).y, 1.718245861, 2e-7);
    EXPECT_EQ(path.bowAmountOrder.count(), 0);
}

TEST(AnimPathTest, DamagedBlocks) {
    struct Case {
        const char* text;
        const char* end;
        int result;
        double amount;
        int32_t style;
        int32_t seed;
    };
    // Lines take effect one by one. A refused value leaves its field as it was, but the 7 read
    // before the wrong end line stays. Switch words give 1 and 0 for the seed, and 99999999999 is
    // refused, not wrapped, as it exceeds 2147483647.
    const Case cases[] = {
        {"bowAmount abc\n", nullptr, -1, 5.0, 1, 9},
        {"bowAmount 1e300\n", nullptr, -1, 5.0, 1, 9},  // beyond single precision
        {"bowAmount nan\n", nullptr, -1, 5.0, 1, 9},
        {"bowAmountStyle \"zigzag\"\n", nullptr, 0, 5.0, 1, 9},  // unknown names read as same
        {"bowAmountStyle even\n", nullptr, 0, 5.0, 2, 9},
        {"bowAmountStyleSeed on\n", nullptr, 0, 5.0, 1, 1},
        {"bowAmountStyleSeed off\n", nullptr, 0, 5.0, 1, 0},
        {"bowAmountStyleSeed x\n", nullptr, -1, 5.0, 1, 9},
        {"bowAmountStyleSeed 99999999999\n", nullptr, -1, 5.0, 1, 9},
        {"bowAmount 7\n", "AnimPose", -1, 7.0, 1, 9},  // wrong class: the block stays open
    };
    for (const Case& c : cases) {
        AnimPath path;
        // The amount and seed start away from their defaults of 0, so an unchanged field can be
        // told from one that was reset.
        path.bowAmount = 5.0;
        path.bowAmountStyle = AnimPath::kStyleSame;
        path.bowAmountStyleSeed = 9;
        EXPECT_EQ(readInto(path, c.text, c.end), c.result) << c.text;
        EXPECT_EQ(path.bowAmount, c.amount) << c.text;
        EXPECT_EQ(path.bowAmountStyle, c.style) << c.text;
        EXPECT_EQ(path.bowAmountStyleSeed, c.seed) << c.text;
    }
    // A style name longer than the buffer is cut and reads as same.
    AnimPath path;
    EXPECT_EQ(readInto(path, "bowDirectionStyle " + std::string(400, 'r') + "\n"), 0);
    EXPECT_EQ(path.bowDirectionStyle, AnimPath::kStyleSame);
}

}  // namespace anim_path_test
