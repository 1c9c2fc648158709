#include "anim/pose_layouts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "anim/pose_settings.h"
#include "core/random_uniform.h"

namespace {

constexpr double kLayoutEps = 1e-9;

int32_t layoutId(DistributeType t) {
    return static_cast<int32_t>(t);
}

// A plain object of width w, height h and depth d: its box about the pivot runs x from -w/2 to
// w/2, y from 0 to h, z from -d/2 to d/2, with the centre at half height.
LayoutElement plainElement(double w, double h, double d = 1) {
    return {{-w / 2, 0, -d / 2}, {w / 2, h, d / 2}, {0, h / 2, 0}};
}

LayoutSettings layoutOf(DistributeType type, double size, double p1 = 0, double p2 = 0,
                        double p2b = 360) {
    LayoutSettings s;
    s.type = layoutId(type);
    s.size = size;
    s.param1 = p1;
    s.param2 = p2;
    s.param2b = p2b;
    return s;
}

void expectLayoutPoint(const Vector3& actual, const Vector3& expected, double eps = kLayoutEps) {
    EXPECT_NEAR(actual.x, expected.x, eps);
    EXPECT_NEAR(actual.y, expected.y, eps);
    EXPECT_NEAR(actual.z, expected.z, eps);
}

bool finite3(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// A layout, its elements and the places they take.
struct PlacementCase {
    const char* what;
    LayoutSettings settings;
    std::vector<LayoutElement> elements;
    std::vector<Vector3> positions;
};

}  // namespace

TEST(PoseLayouts, RadiiFlattenByTheFirstParameter) {
    const LayoutRadii flat = layoutRadii(50, 100);  // k = 4
    EXPECT_NEAR(flat.ra, 50 / 1.16, 1e-12);
    EXPECT_EQ(flat.rb, 50);
    const LayoutRadii other = layoutRadii(50, -100);
    EXPECT_EQ(other.ra, 50);
    EXPECT_NEAR(other.rb, 50 / 1.16, 1e-12);
    const LayoutRadii round = layoutRadii(50, 0);
    EXPECT_EQ(round.ra, 50);
    EXPECT_EQ(round.rb, 50);
}

TEST(PoseLayouts, LinesInRows) {
    // Uneven box about the pivot: x from -1 to 3, y from -0.5 to 1.5, centre y 0.5 (yb = 0).
    const LayoutElement odd{{-1, -0.5, -1}, {3, 1.5, 1}, {1, 0.5, 0}};
    const PlacementCase cases[] = {
        {"one element sits with its middle on x = 0",
         layoutOf(DistributeType::HorizontalLine, 10, 1),
         {odd},
         {{-1, 0, 0}}},
        {"three in one row span the size",
         layoutOf(DistributeType::HorizontalLine, 10, 1),
         {plainElement(2, 1), plainElement(2, 1), plainElement(2, 1)},
         {{-4, 0.5, 0}, {0, 0.5, 0}, {4, 0.5, 0}}},
        {"two rows ten apart, top row first",
         layoutOf(DistributeType::HorizontalLine, 10, 2, 10),
         {plainElement(2, 1), plainElement(2, 1), plainElement(2, 1), plainElement(2, 1)},
         {{-4, 5.5, 0}, {4, 5.5, 0}, {-4, -4.5, 0}, {4, -4.5, 0}}},
        {"vertical line runs top to bottom",
         layoutOf(DistributeType::VerticalLine, 10, 1),
         {plainElement(1, 2), plainElement(1, 2)},
         {{0, 4, 0}, {0, -4, 0}}},
        {"vertical rows run left to right",
         layoutOf(DistributeType::VerticalLine, 10, 2, 6),
         {plainElement(1, 2), plainElement(1, 2)},
         {{-3, 0, 0}, {3, 0, 0}}},
        {"depth line runs away from the viewer",
         layoutOf(DistributeType::DepthLine, 10, 1),
         {plainElement(1, 2), plainElement(1, 2), plainElement(1, 2)},
         {{0, 1, 0}, {0, 1, -5}, {0, 1, -10}}},
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.what);
        const auto out = placeShapeLayout(c.settings, c.elements);
        ASSERT_EQ(out.size(), c.positions.size());
        for (size_t i = 0; i < out.size(); ++i) {
            EXPECT_TRUE(out[i].placed);
            expectLayoutPoint(out[i].position, c.positions[i]);
            expectLayoutPoint(out[i].rotation, {0, 0, 0});
        }
    }
}

// Fewer than one row means one. More rows than elements: the elements take the first rows, one
// each, and the rows keep their spacing over p2 (p2 / (rows - 1)), those beyond the elements left
// empty; a row count far above the elements (1e12, 1e300) places them all on the top row's height
// without a record for every row. The count was once cut to the elements, which spread the rows
// over the whole of p2.
TEST(PoseLayouts, RowCountBelowOneIsOneAndRowsBeyondTheElementsStayEmpty) {
    const std::vector<LayoutElement> three = {plainElement(2, 1), plainElement(2, 1),
                                              plainElement(2, 1)};
    const auto oneRow = placeShapeLayout(layoutOf(DistributeType::HorizontalLine, 10, 1), three);
    for (double p1 : {0.0, -5.0, 0.5, std::nan("")}) {
        SCOPED_TRACE(p1);
        const auto out =
            placeShapeLayout(layoutOf(DistributeType::HorizontalLine, 10, p1, 8), three);
        for (size_t i = 0; i < three.size(); ++i)
            expectLayoutPoint(out[i].position, oneRow[i].position);
    }
    // Three elements in eight rows 2 apart: rows 0, 1 and 2 at y 7, 5 and 3, each element in the
    // middle of its row, standing by half its height.
    const PlacementCase cases[] = {
        {"eight rows, three elements",
         layoutOf(DistributeType::HorizontalLine, 10, 8, 14),
         three,
         {{0, 7.5, 0}, {0, 5.5, 0}, {0, 3.5, 0}}},
        {"eight columns, three elements",
         layoutOf(DistributeType::VerticalLine, 10, 8, 14),
         {plainElement(1, 2), plainElement(1, 2), plainElement(1, 2)},
         {{-7, 0, 0}, {-5, 0, 0}, {-3, 0, 0}}},
        // Its box ends at its pivot: the element's extent reaches the end of the elements' and
        // takes the second row, the first left empty.
        {"a box ending at its pivot, two rows",
         layoutOf(DistributeType::HorizontalLine, 10, 2, 10),
         {LayoutElement{{-2, 0, -0.5}, {0, 1, 0.5}, {-1, 0.5, 0}}},
         {{1, -4.5, 0}}},
        {"1e12 rows",
         layoutOf(DistributeType::HorizontalLine, 10, 1e12, 8),
         three,
         {{0, 4.5, 0}, {0, 4.5, 0}, {0, 4.5, 0}}},
        {"1e300 rows",
         layoutOf(DistributeType::HorizontalLine, 10, 1e300, 8),
         three,
         {{0, 4.5, 0}, {0, 4.5, 0}, {0, 4.5, 0}}},
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.what);
        const auto out = placeShapeLayout(c.settings, c.elements);
        ASSERT_EQ(out.size(), c.positions.size());
        for (size_t i = 0; i < out.size(); ++i)
            expectLayoutPoint(out[i].position, c.positions[i]);
    }
    // Flat elements (all extents 0) stay finite.
    const std::vector<LayoutElement> flat(3, LayoutElement{});
    for (auto type :
         {DistributeType::HorizontalLine, DistributeType::VerticalLine, DistributeType::DepthLine})
        for (const auto& p : placeShapeLayout(layoutOf(type, 10, 2, 4), flat))
            EXPECT_TRUE(finite3(p.position));
}

TEST(PoseLayouts, CircleZ) {
    // The first element stands on top of the circle, unrotated.
    const auto single = placeShapeLayout(layoutOf(DistributeType::CircleZ, 50),
                                         std::vector<LayoutElement>{plainElement(2, 4)});
    expectLayoutPoint(single[0].position, {0, 25 + 2, 0});
    expectLayoutPoint(single[0].rotation, {0, 0, 0});

    // Four equal elements round a full turn: top, right, bottom, left, each standing outward
    // (within the 0.36 degree steps of the arc-length table).
    const std::vector<LayoutElement> four(4, plainElement(2, 4));
    const auto out = placeShapeLayout(layoutOf(DistributeType::CircleZ, 40), four);
    const Vector3 positions[] = {{0, 22, 0}, {22, 0, 0}, {0, -22, 0}, {-22, 0, 0}};
    const double turns[] = {0, 270, 180, 90};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        expectLayoutPoint(out[i].position, positions[i], 0.2);
        EXPECT_NEAR(out[i].rotation.z, turns[i], 0.4);
    }

    // A half circle from 90 degrees to 270 starts on the right.
    const auto half = placeShapeLayout(layoutOf(DistributeType::CircleZ, 40, 0, 90, 270), four);
    expectLayoutPoint(half[0].position, {22, 0, 0}, 0.2);

    // A flattened circle is narrower along ra (vertical) than along rb.
    const auto flat = placeShapeLayout(layoutOf(DistributeType::CircleZ, 40, 100), four);
    EXPECT_LT(flat[0].position.y, flat[1].position.x);

    // Size 0 stays finite instead of dividing by zero.
    for (const auto& p : placeShapeLayout(layoutOf(DistributeType::CircleZ, 0), four))
        EXPECT_TRUE(finite3(p.position));
}

TEST(PoseLayouts, CirclesXAndY) {
    const auto x = placeShapeLayout(layoutOf(DistributeType::CircleX, 40),
                                    std::vector<LayoutElement>{plainElement(2, 4)});
    // 2Q = (0, 20, 0), turned 90 degrees about x onto the z axis.
    EXPECT_NEAR(std::fabs(x[0].position.z), 20, 1e-6);
    EXPECT_NEAR(x[0].position.y, 0, 1e-6);
    const auto y = placeShapeLayout(layoutOf(DistributeType::CircleY, 40),
                                    std::vector<LayoutElement>{plainElement(2, 4)});
    expectLayoutPoint(y[0].position, {0, 2, 20});
}

TEST(PoseLayouts, SquareZWalksTheFourSides) {
    const std::vector<LayoutElement> four(4, plainElement(2, 4));
    const auto out = placeShapeLayout(layoutOf(DistributeType::SquareZ, 40), four);
    const Vector3 positions[] = {{0, 22, 0}, {22, 0, 0}, {0, -22, 0}, {-22, 0, 0}};
    const double turns[] = {0, -90, 180, 90};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        expectLayoutPoint(out[i].position, positions[i]);
        expectLayoutPoint(out[i].rotation, {0, 0, turns[i]});
    }
    const auto x = placeShapeLayout(layoutOf(DistributeType::SquareX, 40), four);
    expectLayoutPoint(x[1].position, {0, -20, 0});
    expectLayoutPoint(x[1].rotation, {90, 0, 0});
    const auto y = placeShapeLayout(layoutOf(DistributeType::SquareY, 40), four);
    expectLayoutPoint(y[2].position, {0, 0, -20});
    expectLayoutPoint(y[2].rotation, {0, 180, 0});
    for (const auto& p : placeShapeLayout(layoutOf(DistributeType::SquareZ, 0), four))
        EXPECT_TRUE(finite3(p.position));
}

TEST(PoseLayouts, FilledSquareZGrid) {
    struct Case {
        const char* what;
        int count;
        double p2;
        std::vector<Vector3> positions;
    };
    const Case cases[] = {
        {"five: the last row takes three",
         5,
         0,
         {{-20, 20, 0}, {20, 20, 0}, {-20, -20, 0}, {0, -20, 0}, {20, -20, 0}}},
        {"four, second row staggered by a quarter cell",
         4,
         25,
         {{-20, 20, 0}, {20, 20, 0}, {-10, -20, 0}, {30, -20, 0}}},
        {"one element at the middle", 1, 0, {{0, 0, 0}}},
        {"two stand in one column", 2, 0, {{0, 20, 0}, {0, -20, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<LayoutElement> elements(static_cast<size_t>(c.count), plainElement(1, 1));
        const auto out =
            placeShapeLayout(layoutOf(DistributeType::FilledSquareZ, 40, 0, c.p2), elements);
        for (size_t i = 0; i < out.size(); ++i) {
            expectLayoutPoint(out[i].position, c.positions[i]);
            expectLayoutPoint(out[i].rotation, {0, 0, 0});
        }
    }
    // A strongly negative first parameter or size 0 still gives a grid, never NaN.
    const std::vector<LayoutElement> seven(7, plainElement(1, 1));
    for (double size : {0.0, 40.0})
        for (double p1 : {-400.0, 0.0, 400.0})
            for (auto type : {DistributeType::FilledSquareX, DistributeType::FilledSquareZ,
                              DistributeType::FilledCircleY})
                for (const auto& p : placeShapeLayout(layoutOf(type, size, p1, 80), seven))
                    EXPECT_TRUE(finite3(p.position));
}

TEST(PoseLayouts, FilledCircleZ) {
    // Three by three: the middle element at the centre, the corners on the disc's edge.
    const std::vector<LayoutElement> nine(9, plainElement(1, 1));
    const auto out = placeShapeLayout(layoutOf(DistributeType::FilledCircleZ, 40), nine);
    expectLayoutPoint(out[4].position, {0, 0, 0}, 1e-6);
    for (size_t i : {0u, 2u, 6u, 8u})
        EXPECT_NEAR(out[i].position.length(), 20, 1e-5);
    const auto single = placeShapeLayout(layoutOf(DistributeType::FilledCircleZ, 40),
                                         std::vector<LayoutElement>{plainElement(1, 1)});
    expectLayoutPoint(single[0].position, {0, 0, 0});

    // Jitter is drawn from the stored seed: the same every time, different for another seed.
    LayoutSettings jittered = layoutOf(DistributeType::FilledCircleZ, 40, 0, 30);
    jittered.seed = 11;
    const auto a = placeShapeLayout(jittered, nine);
    randomUniform(3);
    const auto b = placeShapeLayout(jittered, nine);
    jittered.seed = 12;
    const auto c = placeShapeLayout(jittered, nine);
    for (size_t i = 0; i < 9; ++i) {
        EXPECT_EQ(a[i].position.x, b[i].position.x);
        EXPECT_EQ(a[i].position.y, b[i].position.y);
    }
    EXPECT_NE(a[0].position.x, c[0].position.x);
}

TEST(PoseLayouts, OtherTypesPlaceNothing) {
    const std::vector<LayoutElement> two(2, plainElement(1, 1));
    for (int32_t type : {10205, 10208, 10228, 10229, 10230, 10231, 10232, 10234, 0}) {
        SCOPED_TRACE(type);
        LayoutSettings s;
        s.type = type;
        for (const auto& p : placeShapeLayout(s, two))
            EXPECT_FALSE(p.placed);
    }
    EXPECT_TRUE(placeShapeLayout(layoutOf(DistributeType::CircleZ, 10), {}).empty());
}

TEST(PoseLayouts, ShuffleWithinBlocks) {
    std::vector<int> identity(12);
    for (size_t k = 0; k < identity.size(); ++k)
        identity[k] = static_cast<int>(k);
    auto shuffled = [&](int32_t type, int32_t seed) {
        std::vector<int> a = identity;
        shuffleLayoutOrder(a, type, seed);
        return a;
    };
    EXPECT_EQ(shuffled(0, 5), identity);
    EXPECT_EQ(shuffled(1, 5), identity);
    // Blocks of two: entries only change places within the pairs 0-1, 2-3, ...
    bool moved = false;
    for (int32_t seed = 1; seed < 20; ++seed) {
        const std::vector<int> a = shuffled(2, seed);
        for (size_t k = 0; k < a.size(); ++k) {
            EXPECT_EQ(a[k] / 2, static_cast<int>(k / 2));
            moved = moved || a[k] != static_cast<int>(k);
        }
    }
    EXPECT_TRUE(moved);
    // Blocks of three keep their sets; a negative type shuffles the whole list.
    const std::vector<int> threes = shuffled(3, 7);
    for (size_t k = 0; k < threes.size(); ++k)
        EXPECT_EQ(threes[k] / 3, static_cast<int>(k / 3));
    const std::vector<int> all = shuffled(-1, 7);
    EXPECT_NE(all, identity);
    std::vector<int> sorted = all;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, identity);
    // The same seed gives the same order whatever was drawn in between.
    randomUniform(42);
    EXPECT_EQ(shuffled(-1, 7), all);
    // Against an independent generator: seed + 1, then one draw per entry after the first.
    RandomSequence seq;
    seq.next(8);
    std::vector<int> expected = identity;
    for (size_t k = 1; k < expected.size(); ++k) {
        const auto d = static_cast<size_t>(seq.next(0) * static_cast<double>(k + 1));
        if (d != 0) std::swap(expected[k], expected[k - d]);
    }
    EXPECT_EQ(all, expected);
}

TEST(PoseLayouts, LegacyPlacement) {
    const std::vector<Vector3> three(3, Vector3{2, 1, 1});
    struct Case {
        const char* what;
        LayoutSettings settings;
        std::vector<Vector3> extents;
        std::vector<Vector3> positions;
    };
    const Case cases[] = {
        {"horizontal line by extents",
         layoutOf(DistributeType::HorizontalLine, 10, 1),
         three,
         {{-4, 0.5, 0}, {0, 0.5, 0}, {4, 0.5, 0}}},
        {"gap never negative",
         layoutOf(DistributeType::HorizontalLine, 1, 1),
         {{2, 1, 1}, {2, 1, 1}},
         {{0.5, 0.5, 0}, {0.5, 0.5, 0}}},
        {"depth line laid out as a vertical line",
         layoutOf(DistributeType::DepthLine, 10, 1),
         {{1, 2, 1}, {1, 2, 1}},
         {{0, 4, 0}, {0, -4, 0}}},
        {"fewer than one row is one",
         layoutOf(DistributeType::HorizontalLine, 10, 0),
         three,
         {{-4, 0.5, 0}, {0, 0.5, 0}, {4, 0.5, 0}}},
        // Shared out over all eight rows 2 apart: rows 1, 4 and 6.
        {"rows beyond the elements",
         layoutOf(DistributeType::HorizontalLine, 10, 8, 14),
         three,
         {{0, 5.5, 0}, {0, -0.5, 0}, {0, -4.5, 0}}},
        {"circle lifted by half the height",
         layoutOf(DistributeType::CircleZ, 40),
         {{2, 4, 1}},
         {{0, 22, 0}}},
        {"circle about y without lift",
         layoutOf(DistributeType::CircleY, 40),
         {{2, 4, 1}},
         {{0, 0, 20}}},
        {"square on top", layoutOf(DistributeType::SquareZ, 40), {{2, 4, 1}}, {{0, 22, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto out = placeShapeLayoutLegacy(c.settings, c.extents);
        ASSERT_EQ(out.size(), c.positions.size());
        for (size_t i = 0; i < out.size(); ++i) {
            EXPECT_TRUE(out[i].placed);
            expectLayoutPoint(out[i].position, c.positions[i]);
        }
    }
    // Only lines, circles and squares place.
    for (auto type : {DistributeType::FilledCircleZ, DistributeType::FilledSquareZ,
                      DistributeType::PushOut, DistributeType::Cylinder, DistributeType::None})
        for (const auto& p : placeShapeLayoutLegacy(layoutOf(type, 40), three))
            EXPECT_FALSE(p.placed);
    for (const auto& p : placeShapeLayoutLegacy(layoutOf(DistributeType::SquareX, 0),
                                                std::vector<Vector3>(3, Vector3{})))
        EXPECT_TRUE(finite3(p.position));
}
