/*
 * Checks space vectors: indexed access, arithmetic, normalising with the length reported back, and
 * the tolerance test for difference. Results that are whole numbers are compared exactly, the
 * others to within a few units in the last place.
 */
#include "core/vector3.h"

#include <gtest/gtest.h>

namespace vector3_test {

TEST(Vector3, IndexAccess) {
    Vector3 v{1, 2, 3};
    EXPECT_EQ(v[0], 1.0);
    EXPECT_EQ(v[1], 2.0);
    EXPECT_EQ(v[2], 3.0);
    // Indexes outside 0 to 2 read z, so a wrong index yields a value and no error.
    EXPECT_EQ(v[7], 3.0);
    EXPECT_EQ(v[-1], 3.0);
    // Indexing gives a reference, so writing through it changes the member itself.
    v[1] = 9.0;
    EXPECT_EQ(v.y, 9.0);
}

TEST(Vector3, ArithmeticAndZero) {
    const Vector3 a{1, 2, 3}, b{4, -5, 6};
    EXPECT_EQ(Vector3::add(a, b), (Vector3{5, -3, 9}));
    EXPECT_EQ(Vector3::subtract(a, b), (Vector3{-3, 7, -3}));
    EXPECT_EQ(Vector3::zero(), (Vector3{0, 0, 0}));
    EXPECT_EQ(Vector3::cross({1, 0, 0}, {0, 1, 0}), (Vector3{0, 0, 1}));
    EXPECT_DOUBLE_EQ(Vector3::dot(a, b), 12.0);
}

TEST(Vector3, NormalizedReportsLength) {
    double len = -1.0;
    const Vector3 n = Vector3{0, 3, 4}.normalized(&len);
    EXPECT_DOUBLE_EQ(len, 5.0);
    EXPECT_DOUBLE_EQ(n.y, 0.6);
    EXPECT_DOUBLE_EQ(n.z, 0.8);
    // A zero vector is handed back unchanged with length 0.
    const Vector3 z = Vector3{0, 0, 0}.normalized(&len);
    EXPECT_EQ(len, 0.0);
    EXPECT_EQ(z, Vector3::zero());
    EXPECT_EQ(Vector3{}.length(), 0.0);
}

TEST(Vector3, DiffersAtSinglePrecisionMillionth) {
    // This is the float nearest to 1e-6 widened to double, slightly below the double 1e-6; a
    // difference that just reaches it already counts.
    const double limit = 9.999999974752427e-7;
    struct Case {
        Vector3 b;
        bool differs;
    };
    // Components are not added up: three of 5e-7 sum to 1.5e-6, yet the vectors do not differ.
    const Case cases[] = {
        {{limit, 0, 0}, true}, {{0, 0, limit}, true}, {{5e-7, 5e-7, 5e-7}, false},
        {{0, 0, 0}, false},    {{0, -2e-6, 0}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Vector3::differs({0, 0, 0}, c.b), c.differs) << c.b.x << " " << c.b.z;
    }
}

}  // namespace vector3_test
