/*
 * Checks PackedObjDB::segmentHitsMesh against small meshes whose hits can be worked out by hand. A
 * hit reports the crossing point moved one unit along the face's normal, so the expected z is 1
 * for the upward square at z = 0 and -1 for the reversed one, whichever side the segment comes
 * from. Two builders make the meshes: a single square for the table of edge cases, and a staircase
 * of many squares for checking that one consistent hit is returned.
 */
#include "geometry/packed_obj_db.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace segment_collision_test {

// The unit square in z = 0 as one quad; reversed, its fan triangles face -z.
PackedObjDB square(bool reversed) {
    PackedObjDB db;
    db.addPackedVertex(0, 0, 0, 0, 0, 0, 0, 1);
    db.addPackedVertex(1, 0, 0, 0, 0, 0, 0, 1);
    db.addPackedVertex(1, 1, 0, 0, 0, 0, 0, 1);
    db.addPackedVertex(0, 1, 0, 0, 0, 0, 0, 1);
    const int up[4] = {0, 1, 2, 3};
    const int down[4] = {0, 3, 2, 1};
    db.appendPolygon(4, reversed ? down : up, 0, 0, 0);
    return db;
}

TEST(SegmentCollision, SquareCases) {
    struct Case {
        const char* name;
        bool reversed;
        float p0[3];
        float p1[3];
        bool hit;
        float out[3];  // expected when hit, untouched (-9) otherwise
    };
    // The diagonal from (0, 0) to (1, 1) splits the quad: (0.7, 0.2) lies below it in triangle
    // 0-1-2, (0.25, 0.5) above it in triangle 0-2-3. The misses pin the limits: touching the face
    // with the start point does not count, nor does stopping 0.0005 above it.
    const Case cases[] = {
        {"through first fan triangle",
         false,
         {0.7f, 0.2f, 2},
         {0.7f, 0.2f, -1},
         true,
         {0.7f, 0.2f, 1}},
        {"through second fan triangle",
         false,
         {0.25f, 0.5f, 2},
         {0.25f, 0.5f, -1},
         true,
         {0.25f, 0.5f, 1}},
        {"from below", false, {0.25f, 0.5f, -1}, {0.25f, 0.5f, 3}, true, {0.25f, 0.5f, 1}},
        {"reversed winding", true, {0.25f, 0.5f, 2}, {0.25f, 0.5f, -1}, true, {0.25f, 0.5f, -1}},
        {"zero length", false, {0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, false, {-9, -9, -9}},
        {"ends short of face", false, {0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.0005f}, false, {-9, -9, -9}},
        {"starts on face", false, {0.5f, 0.5f, 0}, {0.5f, 0.5f, -1}, false, {-9, -9, -9}},
        {"in the face's plane", false, {-1, 0.5f, 0}, {2, 0.5f, 0}, false, {-9, -9, -9}},
        {"beside the face", false, {1.5f, 0.5f, 1}, {1.5f, 0.5f, -1}, false, {-9, -9, -9}},
        {"slanted past the box", false, {2, 2, 1}, {3, 3, -1}, false, {-9, -9, -9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PackedObjDB db = square(c.reversed);
        float out[3] = {-9, -9, -9};
        EXPECT_EQ(db.segmentHitsMesh(c.p0, c.p1, out), c.hit);
        // The comparison runs for misses too, where it proves that out still holds its -9 filler.
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(out[k], c.out[k], 1e-5f) << "axis " << k;
    }
}

TEST(SegmentCollision, ShortAndNonFiniteInputAreNoHit) {
    PackedObjDB db = square(false);
    const int pair[2] = {0, 2};
    db.appendElement(GeometryInterface::kPolyline, 0, 2, pair, 0);
    float out[3] = {-9, -9, -9};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float p0[3] = {nan, 0.5f, 1};
    const float p1[3] = {0.5f, 0.5f, -1};
    EXPECT_FALSE(db.segmentHitsMesh(p0, p1, out));
    // A miss has to return before out is written, so a null out is acceptable here.
    EXPECT_FALSE(db.segmentHitsMesh(p1, p1, nullptr));
    EXPECT_EQ(out[0], -9.0f);

    const PackedObjDB empty;
    const float a[3] = {0, 0, 1};
    const float b[3] = {0, 0, -1};
    EXPECT_FALSE(empty.segmentHitsMesh(a, b, out));
}

TEST(SegmentCollision, StoreIsUnchanged) {
    const PackedObjDB db = square(false);
    PackedObjDB probe = db;
    const float a[3] = {0.5f, 0.5f, 1};
    const float b[3] = {0.5f, 0.5f, -1};
    float out[3] = {};
    ASSERT_TRUE(probe.segmentHitsMesh(a, b, out));
    EXPECT_EQ(probe.vertices(), db.vertices());
    EXPECT_EQ(probe.indexList(), db.indexList());
}

// Squares of side 1 at z = 0, 1, 2, ... each shifted along x by 2 per level.
PackedObjDB staircase(int levels) {
    PackedObjDB db;
    for (int i = 0; i < levels; ++i) {
        const float x = 2.0f * float(i);
        const float z = float(i);
        // Indices are offset by the vertices already stored; without v every quad would refer to
        // level 0.
        const int v = db.vertexCount();
        db.addPackedVertex(x, 0, z, 0, 0, 0, 0, 1);
        db.addPackedVertex(x + 1, 0, z, 0, 0, 0, 0, 1);
        db.addPackedVertex(x + 1, 1, z, 0, 0, 0, 0, 1);
        db.addPackedVertex(x, 1, z, 0, 0, 0, 0, 1);
        const int quad[4] = {v, v + 1, v + 2, v + 3};
        db.appendPolygon(4, quad, 0, 0, i);
    }
    return db;
}

TEST(SegmentCollision, ManyElementsGiveOneWholeHit) {
    const PackedObjDB db = staircase(300);
    // Only level 217 lies under this path.
    const float a[3] = {434.5f, 0.5f, 1000};
    const float b[3] = {434.5f, 0.5f, -1};
    float out[3] = {};
    ASSERT_TRUE(db.segmentHitsMesh(a, b, out));
    // Level 217 spans x from 434 to 435 at z = 217, and the unit step along its normal gives 218.
    // Neighbouring floats near 434.5 are about 3e-5 apart, so the 1e-5 used for the single square
    // would be too tight.
    EXPECT_NEAR(out[0], 434.5f, 1e-3f);
    EXPECT_NEAR(out[1], 0.5f, 1e-3f);
    EXPECT_NEAR(out[2], 218.0f, 1e-3f);

    // A slanted path through the first three levels: whichever is recorded, out is that hit.
    const float c[3] = {-1.5f, 0.5f, -1};
    const float e[3] = {6.5f, 0.5f, 3};
    ASSERT_TRUE(db.segmentHitsMesh(c, e, out));
    const float level = out[2] - 1.0f;
    // The path's end point lies on level 3's square at (6.5, 0.5, 3), and the upper bound excludes
    // that touch as the answer.
    EXPECT_TRUE(level > -0.5f && level < 2.5f) << level;
    EXPECT_NEAR(level, std::round(level), 1e-3f);
    // The path obeys x = 0.5 + 2z, so x and z taken from different levels would disagree: level 2
    // must give x = 4.5 and z = 3.
    EXPECT_NEAR(out[0], 0.5f + 2.0f * level, 1e-3f);
    EXPECT_NEAR(out[1], 0.5f, 1e-3f);
}

}  // namespace segment_collision_test
