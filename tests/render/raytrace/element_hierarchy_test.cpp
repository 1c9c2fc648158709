#include "render/raytrace/element_hierarchy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "scene/dag_node.h"

namespace element_hierarchy_test {

// The shortcut must never say yes where the segment test says no: points just inside, on and
// just outside every face, flat boxes, axis-parallel rays, distances near the end of the segment
// and far-away origins.
TEST(SegmentReachesBoxTest, AnswersAsTheSegmentTestNearFacesAndEnds) {
    struct Case {
        const char* what;
        double scale;     // size and placement of the boxes
        double distance;  // of the origins from the boxes
        double reach;
    };
    const Case cases[] = {{"unit", 1.0, 5.0, 1e5},
                          {"small", 1e-3, 2.0, 1e5},
                          {"far origins", 1.0, 9e4, 1e5},
                          {"large boxes", 1e4, 1e3, 1e5},
                          {"long reach", 10.0, 5e5, 1e6}};
    std::mt19937 rng(31);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<int> pick(0, 5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int yes = 0;
        int no = 0;
        for (int i = 0; i < 20000; ++i) {
            const Vector3 centre = Vector3{unit(rng), unit(rng), unit(rng)} * (3.0 * c.scale);
            Box3 box;
            box.include(centre);
            box.include(centre + Vector3{unit(rng), unit(rng), unit(rng)} * c.scale);
            // Flat on one axis now and then, as the boxes of axis-aligned faces are.
            const int flat = pick(rng);
            if (flat == 0) box.xMax = box.xMin;
            if (flat == 1) box.yMax = box.yMin;
            if (flat == 2) box.zMax = box.zMin;
            // A target on or near a face: a corner mixed with the centre, moved either way by a
            // few units in the last place or by 1e-14 to 1e-5 of the box's scale.
            const double lo[3] = {box.xMin, box.yMin, box.zMin};
            const double hi[3] = {box.xMax, box.yMax, box.zMax};
            double at[3];
            for (int a = 0; a < 3; ++a) {
                const double w = pick(rng) < 2 ? (pick(rng) % 2) : 0.5 + 0.5 * unit(rng);
                at[a] = lo[a] + (hi[a] - lo[a]) * w;
                if (pick(rng) < 3) {
                    at[a] += unit(rng) * c.scale * std::pow(10.0, -5 - 9 * std::abs(unit(rng)));
                } else {
                    for (int k = pick(rng) - 2; k != 0; k += k > 0 ? -1 : 1)
                        at[a] = std::nextafter(at[a], k > 0 ? HUGE_VAL : -HUGE_VAL);
                }
            }
            Vector3 direction{unit(rng), unit(rng), unit(rng)};
            // Parallel to a face now and then, where only the origin's side of it counts.
            const int parallel = pick(rng);
            if (parallel == 0) direction.x = 0.0;
            if (parallel == 1) direction.y = 0.0;
            if (parallel == 2) direction.z = 0.0;
            if (direction.length() < 1e-3) continue;
            direction = direction.normalized();
            const Vector3 target{at[0], at[1], at[2]};
            // The distance of the target: short, near the end of the segment or past it.
            double t = c.distance * (0.5 + 0.5 * std::abs(unit(rng)));
            if (pick(rng) == 0) t = c.reach * (0.985 + 0.03 * std::abs(unit(rng)));
            const Vector3 origin = target - direction * t;
            const Vector3 end = origin + direction * c.reach;
            const bool expected = segmentHitsBox(box, origin, end);
            ASSERT_EQ(segmentReachesBox(box, origin, direction, end, c.reach, t), expected)
                << "case " << i;
            (expected ? yes : no) += 1;
        }
        EXPECT_GT(yes, 1000);
        EXPECT_GT(no, 1000);
    }
}

}  // namespace element_hierarchy_test
