#include "objects/bevel_sampling.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "geometry/profile_geometry.h"

namespace bevel_sampling_test {

// One open bevel contour (0, 0) -> (0, 100) -> (50, 100) in the 0..100 bevel box (samples come
// out as fractions of the box).
ProfileGeometry bevelOfTwoSegments() {
    ProfileGeometry g;
    for (const Vector2& p : {Vector2{0, 0}, Vector2{0, 100}, Vector2{50, 100}})
        g.addPoint(p);
    const int32_t indices[] = {0, 1, 2};
    g.addContour(Geo2Interface::kOpen, 0, 3, indices, 0, nullptr, 0, nullptr);
    return g;
}

// Each segment is cut into equal pieces no longer than the meshing length: with depth 10 the
// first segment is 10 units long (five pieces of 2 for a length of 2.5), the second 5 units
// (three pieces of 5/3). Every piece counts: one piece too few leaves a longer last piece.
TEST(BevelSampling, SegmentsAreCutIntoEqualPiecesNoLongerThanTheMeshingLength) {
    const ProfileGeometry g = bevelOfTwoSegments();
    struct Case {
        const char* what;
        bool meshing;
        double length;
        std::vector<Vector2> samples;
    };
    const Case cases[] = {
        {"meshing off", false, 2.5, {{0, 0}, {0, 100}, {50, 100}}},
        {"longer than every segment", true, 11, {{0, 0}, {0, 100}, {50, 100}}},
        {"as long as the first segment", true, 10, {{0, 0}, {0, 50}, {0, 100}, {50, 100}}},
        {"2.5 units",
         true,
         2.5,
         {{0, 0},
          {0, 20},
          {0, 40},
          {0, 60},
          {0, 80},
          {0, 100},
          {50.0 / 3, 100},
          {100.0 / 3, 100},
          {50, 100}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BevelSamplingRequest request;
        request.depth = 10;
        request.meshingOn = c.meshing;
        request.edgeMeshing = c.length;
        BevelCrossSection out;
        ASSERT_EQ(sampleBevelCrossSection(&g, 0, nullptr, request, out), 0);
        ASSERT_EQ(out.count(), static_cast<int>(c.samples.size()));
        for (int i = 0; i < out.count(); ++i) {
            EXPECT_NEAR(out.points[i].x * 100, c.samples[static_cast<size_t>(i)].x, 1e-9) << i;
            EXPECT_NEAR(out.points[i].y * 100, c.samples[static_cast<size_t>(i)].y, 1e-9) << i;
        }
    }
}

}  // namespace bevel_sampling_test
