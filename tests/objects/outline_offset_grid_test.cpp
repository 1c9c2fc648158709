// The grid of edges behind the offsetting's closeness tests against the whole-outline scans it
// replaced: the same edges, clearance points and offset outlines, bit for bit.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "objects/outline_offset.h"
#include "objects/outline_proximity.h"
#include "tests/objects/outline_offset_reference.h"

namespace outline_offset_grid_test {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

bool sameBits(const Vector2& a, const Vector2& b) {
    return std::memcmp(&a.x, &b.x, sizeof(double)) == 0 &&
           std::memcmp(&a.y, &b.y, sizeof(double)) == 0;
}

// A counter-clockwise bar with notches in its top edge: offset outward, every notch folds.
DynArray<Vector2> notchedBar(int notches) {
    DynArray<Vector2> out;
    const double length = 20.0 * notches;
    out.append({0, 0});
    out.append({length, 0});
    out.append({length, 20});
    for (int j = notches - 1; j >= 0; --j) {
        const double x0 = 20.0 * j + 8.0;
        out.append({x0 + 4, 20});
        out.append({x0 + 4, 10});
        out.append({x0, 10});
        out.append({x0, 20});
    }
    out.append({0, 20});
    return out;
}

// A wavy ring like a long glyph contour: radius r + a · sin(k · t) over n points.
DynArray<Vector2> wavy(int n, double r, double a, int k) {
    DynArray<Vector2> out;
    for (int i = 0; i < n; ++i) {
        const double t = 2.0 * M_PI * i / n;
        const double rr = r + a * std::sin(k * t);
        out.append({rr * std::cos(t), rr * std::sin(t)});
    }
    return out;
}

// n points thrown into a box: a self-intersecting scribble.
DynArray<Vector2> scribble(int n, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> x(-50.0, 50.0);
    DynArray<Vector2> out;
    for (int i = 0; i < n; ++i)
        out.append({x(random), x(random) * 0.3});
    return out;
}

// A star of long spikes: edges whose grown boxes cover much of the outline.
DynArray<Vector2> star(int spikes) {
    DynArray<Vector2> out;
    for (int i = 0; i < 2 * spikes; ++i) {
        const double t = M_PI * i / spikes;
        const double r = i % 2 == 0 ? 100.0 : 3.0;
        out.append({r * std::cos(t), r * std::sin(t)});
    }
    return out;
}

// A circle whose points come twice (zero-length edges) and a run of collinear points.
DynArray<Vector2> doubledCircle(int n) {
    DynArray<Vector2> out;
    for (const Vector2& p : wavy(n, 30.0, 0.0, 1)) {
        out.append(p);
        out.append(p);
    }
    for (int i = 1; i < 10; ++i)
        out.append({30.0 - i, 0.0});
    return out;
}

struct Shape {
    std::string name;
    DynArray<Vector2> outline;
};

std::vector<Shape> shapes() {
    std::vector<Shape> out;
    for (int notches : {1, 4, 16, 64, 300})
        out.push_back({"notched bar " + std::to_string(notches), notchedBar(notches)});
    for (int n : {20, 100, 1000, 4096})
        out.push_back({"wavy " + std::to_string(n), wavy(n, 40.0, 6.0, 37)});
    out.push_back({"fine circle", wavy(2000, 1.0, 0.0, 1)});
    for (unsigned seed : {1u, 2u, 3u})
        out.push_back({"scribble " + std::to_string(seed), scribble(200, seed)});
    out.push_back({"star", star(60)});
    out.push_back({"doubled circle", doubledCircle(100)});
    DynArray<Vector2> flat;
    for (int i = 0; i < 40; ++i)
        flat.append({i < 20 ? i * 1.0 : 39.0 - i, 0.0});
    out.push_back({"flat there and back", flat});
    DynArray<Vector2> broken = wavy(100, 20.0, 2.0, 7);
    broken[17] = {kNaN, 3.0};
    broken[60] = {kInf, -kInf};
    out.push_back({"not finite", broken});
    return out;
}

const double kDistances[] = {3.0, 0.5, 12.0, 1e-9, 1e6, 0.0, -2.0, kNaN, kInf};

TEST(EdgeProximityGrid, AnswersAsTheWholeOutlineScan) {
    std::mt19937 random(7);
    for (const Shape& shape : shapes()) {
        const DynArray<Vector2>& outline = shape.outline;
        double lo = 1e300;
        double hi = -1e300;
        for (const Vector2& p : outline) {
            if (std::isfinite(p.x) && std::isfinite(p.y)) {
                lo = std::min({lo, p.x, p.y});
                hi = std::max({hi, p.x, p.y});
            }
        }
        std::uniform_real_distribution<double> coordinate(lo - 15.0, hi + 15.0);
        std::uniform_int_distribution<int> pick(0, outline.count() - 1);
        for (double d : kDistances) {
            SCOPED_TRACE(shape.name + " at d " + std::to_string(d));
            const EdgeProximityGrid grid(outline, d);
            std::vector<Vector2> points;
            for (int i = 0; i < 400; ++i)
                points.push_back({coordinate(random), coordinate(random)});
            // Points on, beside and at the corners of the outline, where ties between edges are.
            for (int i = 0; i < 200; ++i) {
                const Vector2& p = outline[pick(random)];
                points.push_back(p);
                points.push_back({p.x + d * 0.999, p.y});
                points.push_back({p.x, p.y - d});
            }
            points.push_back({kNaN, 0.0});
            points.push_back({0.0, kInf});
            points.push_back({-kInf, kNaN});
            for (const Vector2& p : points) {
                int expected = -5;
                int got = -5;
                const bool near = findEdgeNearPoint(p, outline, d, expected);
                ASSERT_EQ(grid.findEdgeNearPoint(p, got), near) << p.x << ", " << p.y;
                ASSERT_EQ(got, expected) << p.x << ", " << p.y;
            }
            for (size_t i = 0; i + 1 < points.size(); i += 7) {
                Vector2 expected;
                Vector2 got;
                int expectedEdge = -3;
                int gotEdge = -3;
                clearancePointOnSegment(outline, points[i], points[i + 1], d, expected,
                                        expectedEdge);
                grid.clearancePointOnSegment(points[i], points[i + 1], got, gotEdge);
                ASSERT_TRUE(sameBits(got, expected));
                ASSERT_EQ(gotEdge, expectedEdge);
            }
        }
    }
}

TEST(EdgeProximityGrid, LongOutlinesAreSpreadOverCellsAndCrowdedOnesKeepOne) {
    // A long wavy contour gets cells; a star whose spikes all cross the middle keeps the cell
    // count bounded, and a short outline or a useless distance keeps a single cell (or a few for
    // a distance far beyond the outline).
    EXPECT_GT(EdgeProximityGrid(wavy(4096, 40.0, 6.0, 37), 3.0).cellCount(), 200);
    EXPECT_EQ(EdgeProximityGrid(wavy(10, 40.0, 6.0, 3), 3.0).cellCount(), 1);
    EXPECT_EQ(EdgeProximityGrid(wavy(4096, 40.0, 6.0, 37), 0.0).cellCount(), 1);
    EXPECT_EQ(EdgeProximityGrid(wavy(4096, 40.0, 6.0, 37), kInf).cellCount(), 1);
    EXPECT_LE(EdgeProximityGrid(wavy(4096, 40.0, 6.0, 37), 1e6).cellCount(), 4);
    EXPECT_LE(EdgeProximityGrid(star(2000), 3.0).cellCount(), 4 * 4000 + 16);
}

TEST(OutlineOffsetGrid, OffsetsMatchTheWholeOutlineScanBitForBit) {
    using Offset = int (*)(const DynArray<Vector2>&, double, DynArray<Vector2>&);
    struct Variant {
        const char* name;
        Offset now;
        Offset before;
    };
    const Variant variants[] = {
        {"sides", &offsetOutline, &outline_offset_reference::offsetOutlineReference},
        {"face", &offsetFaceOutline, &outline_offset_reference::offsetFaceOutlineReference},
    };
    int folded = 0;
    for (const Shape& shape : shapes()) {
        for (double d : {3.0, -3.0, 0.7, 9.0, 40.0, 1e6, 0.0, kNaN}) {
            for (const Variant& v : variants) {
                SCOPED_TRACE(shape.name + " " + v.name + " at d " + std::to_string(d));
                DynArray<Vector2> expected;
                DynArray<Vector2> got;
                // The reference prints its "no fan" reports; the product keeps them to itself.
                testing::internal::CaptureStdout();
                v.before(shape.outline, d, expected);
                (void)testing::internal::GetCapturedStdout();
                testing::internal::CaptureStderr();
                v.now(shape.outline, d, got);
                EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
                ASSERT_EQ(got.count(), expected.count());
                for (int i = 0; i < got.count(); ++i)
                    ASSERT_TRUE(sameBits(got[i], expected[i])) << "point " << i;
                for (int i = 0; i < got.count(); ++i) {
                    if (!sameBits(got[i], shape.outline[i]) && i > 0 &&
                        sameBits(got[i], got[i - 1]))
                        ++folded;
                }
            }
        }
    }
    // The table reaches the fold repair, not only the plain corner points.
    EXPECT_GT(folded, 100);
}

}  // namespace outline_offset_grid_test
