#include "render/raytrace/element_hierarchy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <omp.h>

#include "geometry/ray_triangle.h"
#include "platform/memory_block.h"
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
            ASSERT_EQ(segmentReachesBox(box, origin, direction, c.reach, t), expected)
                << "case " << i;
            (expected ? yes : no) += 1;
        }
        EXPECT_GT(yes, 1000);
        EXPECT_GT(no, 1000);
    }
}

// A mesh of one triangle an element, as the hierarchy takes it.
struct Soup {
    std::vector<Box3> boxes;
    std::vector<int32_t> first;
    std::vector<ElementHierarchy::Triangle> triangles;
};

// n triangles with corners scattered up to size around random centres inside [-10, 10]^3, the
// cube moved to at.
Soup randomSoup(std::mt19937& rng, int n, double size, const Vector3& at = {}) {
    std::uniform_real_distribution<double> centre(-10.0, 10.0);
    std::uniform_real_distribution<double> offset(-size, size);
    const double shift[3] = {at.x, at.y, at.z};
    Soup soup;
    for (int e = 0; e < n; ++e) {
        soup.first.push_back(e);
        double corners[3][3];
        for (int a = 0; a < 3; ++a) {
            const double c = shift[a] + centre(rng);
            for (auto& corner : corners)
                corner[a] = c + offset(rng);
        }
        ElementHierarchy::Triangle tri;
        Box3 box;
        for (int a = 0; a < 3; ++a) {
            tri.a[a] = static_cast<float>(corners[0][a]);
            tri.e1[a] = static_cast<float>(corners[1][a] - corners[0][a]);
            tri.e2[a] = static_cast<float>(corners[2][a] - corners[0][a]);
        }
        for (const auto& corner : corners)
            box.include(Vector3{corner[0], corner[1], corner[2]});
        soup.triangles.push_back(tri);
        soup.boxes.push_back(box);
    }
    soup.first.push_back(n);
    return soup;
}

// The element test over every element in turn: a met triangle not beyond the nearest so far,
// whose box the segment meets, is kept.
int bruteNearest(const Soup& soup, const Vector3& origin, const Vector3& end, const float o[3],
                 const float d[3], double& nearest) {
    int found = -1;
    for (size_t e = 0; e < soup.boxes.size(); ++e) {
        const ElementHierarchy::Triangle& tri = soup.triangles[e];
        float t = 0.0f;
        float u = 0.0f;
        float v = 0.0f;
        if (!rayMeetsTriangle(o, d, tri.a, tri.e1, tri.e2, t, u, v)) continue;
        if (found >= 0 && t > nearest) continue;
        if (!segmentHitsBox(soup.boxes[e], origin, end)) continue;
        found = static_cast<int>(e);
        nearest = t;
    }
    return found;
}

// A cast as the element test takes it: the segment's end and the single-precision origin and
// direction beside the ray.
struct Cast {
    Vector3 origin;
    Vector3 direction;
    Vector3 end;
    float o[3];
    float d[3];
    Cast(const Vector3& from, const Vector3& unitDirection)
        : origin(from),
          direction(unitDirection),
          end(from + unitDirection * 1e5),
          o{static_cast<float>(from.x), static_cast<float>(from.y), static_cast<float>(from.z)},
          d{static_cast<float>(unitDirection.x), static_cast<float>(unitDirection.y),
            static_cast<float>(unitDirection.z)} {}
};

// A hit said to lie within the boxes must be one the cast's test of the box of every element
// answers yes for, as that test is then skipped.
void expectWithinBoxes(const Soup& soup, const Cast& cast, const ElementHierarchy::Hit& hit,
                       int ray) {
    if (!hit.withinBoxes) return;
    Box3 all;
    for (const Box3& box : soup.boxes)
        all.unite(box);
    EXPECT_TRUE(segmentReachesBox(all, cast.origin, cast.direction, 1e6, hit.t)) << "ray " << ray;
}

// Rays from all over the soup's cube in random directions: the hierarchy must find each at the
// brute force's distance. How many of them met an element (-1 after a ray that one of the two
// found and the other did not).
int randomRaysAsBruteForce(const ElementHierarchy& hierarchy, const Soup& soup, std::mt19937& rng,
                           int rays) {
    std::uniform_real_distribution<double> start(-12.0, 12.0);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    int hits = 0;
    for (int r = 0; r < rays; ++r) {
        const Vector3 origin{start(rng), start(rng), start(rng)};
        const Vector3 direction{unit(rng), unit(rng), unit(rng)};
        if (direction.length() < 0.1) continue;
        const Cast cast(origin, direction.normalized());
        double expectedT = 0.0;
        const int expected = bruteNearest(soup, cast.origin, cast.end, cast.o, cast.d, expectedT);
        ElementHierarchy::Hit hit;
        const int found = hierarchy.nearest(cast.origin, cast.direction, cast.o, cast.d, hit);
        if ((found >= 0) != (expected >= 0)) {
            ADD_FAILURE() << "ray " << r << ": found " << found << ", the brute force " << expected;
            return -1;
        }
        // Without the caller's single-precision copies the walk makes its own: the same hit.
        ElementHierarchy::Hit own;
        EXPECT_EQ(hierarchy.nearest(cast.origin, cast.direction, own), found) << "ray " << r;
        EXPECT_EQ(own.t, hit.t) << "ray " << r;
        EXPECT_EQ(own.withinBoxes, hit.withinBoxes) << "ray " << r;
        if (found < 0) continue;
        ++hits;
        // Of two elements at the same distance the one of the larger index, as the brute force.
        EXPECT_EQ(found, expected) << "ray " << r;
        EXPECT_EQ(hit.t, expectedT) << "ray " << r << ": element " << found << ", not " << expected;
        expectWithinBoxes(soup, cast, hit, r);
    }
    return hits;
}

// A hierarchy is written into memory an earlier one left (the process keeps large mappings with
// their old contents, and this build must land in one): the lanes of a leaf's last pack that no
// triangle of the new mesh fills must not keep the earlier mesh's triangles, which are large so
// that a left-over one lies across most rays.
TEST(ElementHierarchyTest, AHierarchyBuiltOverAnEarlierOnesMemoryEqualsBruteForce) {
    plat::MemoryBlock::releaseRetainedMemory();
    std::mt19937 rng(77);
    ElementHierarchy hierarchy;
    const Soup earlier = randomSoup(rng, 100000, 10.0);
    hierarchy.build(earlier.boxes, earlier.first, earlier.triangles);
    ASSERT_FALSE(hierarchy.empty());
    // Large enough to be a mapping of its own, which is kept when the hierarchy lets it go; the
    // build's working lists are too small for one, so the block is all the later build can take.
    ASSERT_GE(hierarchy.nodeBytes().size() + hierarchy.packBytes().size(),
              plat::MemoryBlock::kMappedFrom);
    hierarchy.clear();
    const size_t kept = plat::retainedMappingBytes();
    ASSERT_GE(kept, plat::MemoryBlock::kMappedFrom)
        << "the earlier hierarchy's memory was not kept";

    const Soup later = randomSoup(rng, 96000, 0.2);
    hierarchy.build(later.boxes, later.first, later.triangles);
    ASSERT_FALSE(hierarchy.empty());
    ASSERT_LT(plat::retainedMappingBytes(), kept)
        << "the later hierarchy was not built in the memory the earlier one left";

    EXPECT_GT(randomRaysAsBruteForce(hierarchy, later, rng, 300), 50);
}

}  // namespace element_hierarchy_test

namespace element_hierarchy_test {

using Corner = std::array<double, 3>;

// Element e as the polygon's fan from its first corner, and its box.
void addPolygon(Soup& soup, const std::vector<Corner>& polygon) {
    soup.first.push_back(static_cast<int32_t>(soup.triangles.size()));
    Box3 box;
    for (const Corner& c : polygon)
        box.include(Vector3{c[0], c[1], c[2]});
    for (size_t i = 1; i + 1 < polygon.size(); ++i) {
        ElementHierarchy::Triangle tri;
        for (int a = 0; a < 3; ++a) {
            tri.a[a] = static_cast<float>(polygon[0][a]);
            tri.e1[a] = static_cast<float>(polygon[i][a] - polygon[0][a]);
            tri.e2[a] = static_cast<float>(polygon[i + 1][a] - polygon[0][a]);
        }
        soup.triangles.push_back(tri);
    }
    soup.boxes.push_back(box);
}

// The element test over every element in turn, each decided by the first of its fan triangles
// that the ray meets: kept when not beyond the nearest so far and when the segment meets its box.
int bruteNearestFans(const Soup& soup, const Vector3& origin, const Vector3& end, const float o[3],
                     const float d[3], double& nearest) {
    int found = -1;
    for (size_t e = 0; e < soup.boxes.size(); ++e) {
        for (int32_t i = soup.first[e]; i < soup.first[e + 1]; ++i) {
            const ElementHierarchy::Triangle& tri = soup.triangles[static_cast<size_t>(i)];
            float t = 0.0f;
            float u = 0.0f;
            float v = 0.0f;
            if (!rayMeetsTriangle(o, d, tri.a, tri.e1, tri.e2, t, u, v)) continue;
            if ((found < 0 || t <= nearest) && segmentHitsBox(soup.boxes[e], origin, end)) {
                found = static_cast<int>(e);
                nearest = t;
            }
            break;
        }
    }
    return found;
}

// Meshes whose walks are easy to get wrong: squares on the three axis planes sharing edges and
// corners (flat boxes, ties on shared edges), triangles with no area, hundreds of copies of one
// triangle (one leaf of many packs, as no split separates them), polygons of up to twelve fan
// triangles, and many small triangles; rays from outside, from inside the boxes, and along axes,
// some through the grid's corners. Each walk the processor has must find the brute force's
// distance, and both walks the same element.
TEST(ElementHierarchyTest, EveryWalkFindsTheBruteForceNearestOnAwkwardMeshes) {
    std::mt19937 rng(43);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    auto grid = [](Soup& soup) {
        for (int axis = 0; axis < 3; ++axis) {
            for (int i = -4; i < 4; ++i) {
                for (int j = -4; j < 4; ++j) {
                    auto at = [axis](double u, double v) {
                        Corner c{0.0, 0.0, 0.0};
                        c[static_cast<size_t>((axis + 1) % 3)] = u;
                        c[static_cast<size_t>((axis + 2) % 3)] = v;
                        return c;
                    };
                    addPolygon(soup, {at(i, j), at(i + 1, j), at(i + 1, j + 1)});
                    addPolygon(soup, {at(i, j), at(i + 1, j + 1), at(i, j + 1)});
                }
            }
        }
    };
    auto degenerate = [&](Soup& soup) {
        for (int e = 0; e < 2000; ++e) {
            const Corner a{8 * unit(rng), 8 * unit(rng), 8 * unit(rng)};
            const Corner b{a[0] + unit(rng), a[1] + unit(rng), a[2] + unit(rng)};
            const Corner mid{(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2};
            const Corner c{a[0] + unit(rng), a[1] + unit(rng), a[2] + unit(rng)};
            switch (e % 4) {
                case 0:
                    addPolygon(soup, {a, b, mid});
                    break;  // on one line
                case 1:
                    addPolygon(soup, {a, a, b});
                    break;  // a repeated corner
                case 2:
                    addPolygon(soup, {a, a, a});
                    break;  // a point
                default:
                    addPolygon(soup, {a, b, c});
                    break;
            }
        }
    };
    auto copies = [&](Soup& soup) {
        for (int e = 0; e < 600; ++e)
            addPolygon(soup, {{-5.0, -5.0, 1.0}, {5.0, -5.0, 1.0}, {0.0, 5.0, 1.0}});
        for (int e = 0; e < 200; ++e) {
            const Corner a{8 * unit(rng), 8 * unit(rng), 8 * unit(rng)};
            addPolygon(soup, {a, {a[0] + 1, a[1], a[2]}, {a[0], a[1] + 1, a[2] + unit(rng)}});
        }
    };
    auto fans = [&](Soup& soup) {
        for (int e = 0; e < 1500; ++e) {
            const int sides = 3 + e % 12;
            const Corner centre{9 * unit(rng), 9 * unit(rng), 9 * unit(rng)};
            const Vector3 u = Vector3{unit(rng), unit(rng), unit(rng)}.normalized();
            Vector3 v = Vector3{unit(rng), unit(rng), unit(rng)};
            v = (v - u * Vector3::dot(v, u)).normalized();
            std::vector<Corner> polygon;
            for (int k = 0; k < sides; ++k) {
                const double angle = 6.283185307179586 * k / sides;
                const Vector3 p = u * std::cos(angle) + v * std::sin(angle);
                polygon.push_back({centre[0] + p.x, centre[1] + p.y, centre[2] + p.z});
            }
            addPolygon(soup, polygon);
        }
    };
    // Lines (elements of no triangle) among triangles and quadrilaterals, as a mesh with
    // polylines has them: they take no lanes of a leaf's packs.
    auto lines = [&](Soup& soup) {
        for (int e = 0; e < 3000; ++e) {
            const Corner a{9 * unit(rng), 9 * unit(rng), 9 * unit(rng)};
            const Corner b{a[0] + unit(rng), a[1] + unit(rng), a[2] + unit(rng)};
            const Corner c{a[0] + unit(rng), a[1] + unit(rng), a[2] + unit(rng)};
            const Corner d{c[0] + unit(rng), c[1] + unit(rng), c[2] + unit(rng)};
            if (e % 3 == 0)
                addPolygon(soup, {a, b});
            else if (e % 3 == 1)
                addPolygon(soup, {a, b, c});
            else
                addPolygon(soup, {a, b, d, c});
        }
    };
    auto small = [&](Soup& soup) {
        const Soup random = randomSoup(rng, 6000, 0.4);
        soup.boxes = random.boxes;
        soup.triangles = random.triangles;
        soup.first.assign(random.first.begin(), random.first.end() - 1);
    };
    struct Mesh {
        const char* name;
        std::function<void(Soup&)> make;
    };
    const Mesh meshes[] = {
        {"axis grid", grid},    {"degenerate", degenerate},  {"copies of one triangle", copies},
        {"polygon fans", fans}, {"fans among lines", lines}, {"small triangles", small}};
    std::vector<bool> walks{false};
    if (ElementHierarchy::wideWalkAvailable()) walks.push_back(true);
    for (const Mesh& mesh : meshes) {
        SCOPED_TRACE(mesh.name);
        Soup soup;
        mesh.make(soup);
        soup.first.push_back(static_cast<int32_t>(soup.triangles.size()));
        ElementHierarchy hierarchy;
        hierarchy.build(soup.boxes, soup.first, soup.triangles);
        ASSERT_FALSE(hierarchy.empty());
        int hits = 0;
        for (int r = 0; r < 1500; ++r) {
            // Origins all over the mesh's boxes and around them; every third ray along an axis,
            // every fifth through a grid corner.
            Vector3 origin{12 * unit(rng), 12 * unit(rng), 12 * unit(rng)};
            Vector3 direction{unit(rng), unit(rng), unit(rng)};
            if (r % 3 == 0) {
                const int axis = r % 9 / 3;
                direction = {axis == 0 ? 1.0 : 0.0, axis == 1 ? 1.0 : 0.0, axis == 2 ? 1.0 : 0.0};
                if (unit(rng) < 0) direction = direction * -1.0;
            }
            if (r % 5 == 0) {
                const Vector3 corner{std::round(4 * unit(rng)), std::round(4 * unit(rng)), 0.0};
                origin = corner - direction * (3 + 6 * std::abs(unit(rng)));
            }
            if (direction.length() < 0.1) continue;
            const Cast cast(origin, direction.normalized());
            double expectedT = 0.0;
            const int expected =
                bruteNearestFans(soup, cast.origin, cast.end, cast.o, cast.d, expectedT);
            int first = -2;
            for (const bool wide : walks) {
                ElementHierarchy::allowWideWalk(wide);
                ElementHierarchy::Hit hit;
                const int found =
                    hierarchy.nearest(cast.origin, cast.direction, cast.o, cast.d, hit);
                ASSERT_EQ(found >= 0, expected >= 0) << "ray " << r << (wide ? ", wide walk" : "");
                if (first != -2) {
                    EXPECT_EQ(found, first) << "ray " << r << ": the walks differ";
                }
                first = found;
                if (found < 0) continue;
                // Of two elements at the same distance the one of the larger index, as the
                // brute force.
                EXPECT_EQ(found, expected) << "ray " << r << (wide ? ", wide walk" : "");
                EXPECT_EQ(hit.t, expectedT) << "ray " << r << ": element " << found << ", not "
                                            << expected << (wide ? ", wide walk" : "");
                expectWithinBoxes(soup, cast, hit, r);
            }
            hits += expected >= 0 ? 1 : 0;
        }
        ElementHierarchy::allowWideWalk(true);
        EXPECT_GT(hits, 100);
    }
}

// A ray with a coordinate that is not finite (a NaN from a shading step, a direction or an
// origin past the range of floats) meets nothing, as the element test's arithmetic meets nothing
// on it: no walk may read a node's unused slots for it.
TEST(ElementHierarchyTest, RaysThatAreNotFiniteMeetNothing) {
    std::mt19937 rng(5);
    const Soup soup = randomSoup(rng, 3000, 0.5);
    ElementHierarchy hierarchy;
    hierarchy.build(soup.boxes, soup.first, soup.triangles);
    ASSERT_FALSE(hierarchy.empty());
    const double nan = std::nan("");
    const double inf = INFINITY;
    struct Case {
        const char* what;
        Vector3 origin;
        Vector3 direction;
    };
    const Case cases[] = {
        {"a NaN direction", {0.0, 0.0, -30.0}, {nan, nan, nan}},
        {"one NaN component", {0.0, 0.0, -30.0}, {0.0, nan, 1.0}},
        {"a NaN origin", {nan, 0.0, -30.0}, {0.0, 0.0, 1.0}},
        {"an infinite direction", {0.0, 0.0, -30.0}, {0.0, 0.0, inf}},
        {"an origin past the floats", {0.0, 0.0, -1e39}, {0.0, 0.0, 1.0}},
        // Half a float's step past the largest float: the tie rounds to the infinity.
        {"an origin rounding to the floats' end", {0.0, 0.0, -0x1.ffffffp+127}, {0.0, 0.0, 1.0}},
    };
    std::vector<bool> walks{false};
    if (ElementHierarchy::wideWalkAvailable()) walks.push_back(true);
    for (const bool wide : walks) {
        ElementHierarchy::allowWideWalk(wide);
        // The same ray with a finite direction meets the soup. (Cast first: it settles the
        // choice of walk, so that the rays below enter the chosen walk straight from the cast.)
        const Cast finite({0.0, 0.0, -30.0}, {0.0, 0.0, 1.0});
        ElementHierarchy::Hit hit;
        double expectedT = 0.0;
        EXPECT_EQ(hierarchy.nearest(finite.origin, finite.direction, finite.o, finite.d, hit),
                  bruteNearest(soup, finite.origin, finite.end, finite.o, finite.d, expectedT));
        for (const Case& c : cases) {
            const Cast cast(c.origin, c.direction);
            ElementHierarchy::Hit none{-1.0};
            EXPECT_EQ(hierarchy.nearest(cast.origin, cast.direction, cast.o, cast.d, none), -1)
                << c.what << (wide ? ", wide walk" : "");
            EXPECT_EQ(hierarchy.nearest(cast.origin, cast.direction, none), -1)
                << c.what << (wide ? ", wide walk" : "") << ", its own copies";
            EXPECT_EQ(none.t, -1.0) << c.what;
        }
    }
    ElementHierarchy::allowWideWalk(true);
}

// Stacks of overlapping triangles, layer after layer `spacing` apart along z (each a little
// tilted and moved), around the cube [-10, 10]^3 moved to at, the elements in a shuffled order.
Soup layeredStacks(std::mt19937& rng, const Vector3& at, double spacing) {
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::vector<std::array<Vector3, 3>> corners;
    for (int stack = 0; stack < 40; ++stack) {
        const Vector3 centre{8.0 * unit(rng), 8.0 * unit(rng), 5.0 * unit(rng)};
        for (int layer = 0; layer < 24; ++layer) {
            const Vector3 base = at + centre + Vector3{0.0, 0.0, spacing * layer};
            std::array<Vector3, 3> tri;
            for (int k = 0; k < 3; ++k) {
                const double angle = 2.0943951023931953 * k + 0.3 * unit(rng);
                const Vector3 planar{2.0 * std::cos(angle), 2.0 * std::sin(angle), 0.0};
                tri[static_cast<size_t>(k)] =
                    base + planar + Vector3{0.0, 0.0, 0.01 * spacing * unit(rng) + 1e-3 * planar.x};
            }
            corners.push_back(tri);
        }
    }
    std::shuffle(corners.begin(), corners.end(), rng);
    Soup soup;
    for (const auto& tri : corners) {
        soup.first.push_back(static_cast<int32_t>(soup.triangles.size()));
        ElementHierarchy::Triangle t;
        Box3 box;
        for (int a = 0; a < 3; ++a) {
            auto coordinate = [a](const Vector3& v) { return a == 0 ? v.x : a == 1 ? v.y : v.z; };
            t.a[a] = static_cast<float>(coordinate(tri[0]));
            t.e1[a] = static_cast<float>(coordinate(tri[1]) - coordinate(tri[0]));
            t.e2[a] = static_cast<float>(coordinate(tri[2]) - coordinate(tri[0]));
        }
        for (const Vector3& c : tri)
            box.include(c);
        soup.triangles.push_back(t);
        soup.boxes.push_back(box);
    }
    soup.first.push_back(static_cast<int32_t>(soup.triangles.size()));
    return soup;
}

// Casts from far away and at a mesh far from the origin, where the element test's single
// precision rounds its distances by more than the pad around the boxes (from 3e4 units a
// distance is off by about 1e-3): an element in a leaf just behind the one kept may come out
// nearer, and every walk must keep the element a test of every triangle keeps, at its distance.
TEST(ElementHierarchyTest, FarOriginsAndLargeCoordinatesFindTheBruteForceNearest) {
    struct Case {
        const char* what;
        Vector3 at;       // where the mesh lies
        double distance;  // of the origins from it
        double spacing;   // of the layers, about the rounding of the distances
    };
    const Case cases[] = {{"origins 3e4 away", {0.0, 0.0, 0.0}, 3e4, 2e-4},
                          {"coordinates of 1e5", {1e5, -1e5, 1e5}, 40.0, 0.02},
                          {"both", {-1e5, 1e5, 1e5}, 3e4, 0.02}};
    std::mt19937 rng(17);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::vector<bool> walks{false};
    if (ElementHierarchy::wideWalkAvailable()) walks.push_back(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Soup soup = layeredStacks(rng, c.at, c.spacing);
        ElementHierarchy hierarchy;
        hierarchy.build(soup.boxes, soup.first, soup.triangles);
        ASSERT_FALSE(hierarchy.empty());
        int hits = 0;
        int wrong = 0;  // casts that kept another element or distance than the brute force
        for (int r = 0; r < 3000; ++r) {
            // From above the layers, up to some 50 degrees off their normal, or from below.
            Vector3 towards{0.8 * unit(rng), 0.8 * unit(rng), 1.0};
            if (r % 4 == 3) towards.z = -1.0;
            const Vector3 target =
                c.at + Vector3{8.0 * unit(rng), 8.0 * unit(rng), 5.0 * unit(rng)};
            const Vector3 origin = target + towards.normalized() * c.distance;
            const Cast cast(origin, (target - origin).normalized());
            double expectedT = 0.0;
            const int expected =
                bruteNearest(soup, cast.origin, cast.end, cast.o, cast.d, expectedT);
            hits += expected >= 0 ? 1 : 0;
            for (const bool wide : walks) {
                ElementHierarchy::allowWideWalk(wide);
                ElementHierarchy::Hit hit;
                const int found =
                    hierarchy.nearest(cast.origin, cast.direction, cast.o, cast.d, hit);
                if (found != expected || (found >= 0 && hit.t != expectedT)) {
                    // The first one in full; the count tells how many more.
                    if (wrong++ == 0) {
                        ADD_FAILURE() << "ray " << r << (wide ? ", wide walk" : "") << ": found "
                                      << found << " at " << hit.t << ", the brute force "
                                      << expected << " at " << expectedT;
                    }
                    continue;
                }
                if (found >= 0) expectWithinBoxes(soup, cast, hit, r);
            }
        }
        ElementHierarchy::allowWideWalk(true);
        EXPECT_EQ(wrong, 0);
        EXPECT_GT(hits, 1000);
    }
}

// Casts from the line cluster of linesAmidDiscs in random directions, on every walk the
// processor has, must find the brute force's nearest element at its distance.
void castsFromTheOriginAsBruteForce(const ElementHierarchy& hierarchy, const Soup& soup,
                                    std::mt19937& rng, int rays) {
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::vector<bool> walks{false};
    if (ElementHierarchy::wideWalkAvailable()) walks.push_back(true);
    int hits = 0;
    for (int r = 0; r < rays; ++r) {
        const Vector3 origin = Vector3{unit(rng), unit(rng), unit(rng)} * 0.5;
        const Vector3 direction{unit(rng), unit(rng), unit(rng)};
        if (direction.length() < 0.1) continue;
        const Cast cast(origin, direction.normalized());
        double expectedT = 0.0;
        const int expected =
            bruteNearestFans(soup, cast.origin, cast.end, cast.o, cast.d, expectedT);
        hits += expected >= 0 ? 1 : 0;
        for (const bool wide : walks) {
            ElementHierarchy::allowWideWalk(wide);
            ElementHierarchy::Hit hit;
            const int found = hierarchy.nearest(cast.origin, cast.direction, cast.o, cast.d, hit);
            ASSERT_EQ(found, expected) << "ray " << r << (wide ? ", wide walk" : "");
            if (found >= 0) {
                EXPECT_EQ(hit.t, expectedT) << "ray " << r;
            }
        }
    }
    ElementHierarchy::allowWideWalk(true);
    EXPECT_GT(hits, rays / 2);
}

// Lines (elements of no triangle) about the origin, amid discs of 62 fan triangles in a shell
// around them: leaves of lines alone, which take no packs, where every cast from the origin
// passes.
Soup linesAmidDiscs(std::mt19937& rng) {
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    Soup soup;
    for (int e = 0; e < 1800; ++e) {
        Vector3 centre{unit(rng), unit(rng), unit(rng)};
        if (centre.length() < 0.1) centre = {1.0, 0.0, 0.0};
        centre = centre.normalized() * (4.0 + 5.0 * std::abs(unit(rng)));
        const Vector3 u = Vector3{unit(rng), unit(rng), unit(rng)}.normalized();
        Vector3 v = Vector3{unit(rng), unit(rng), unit(rng)};
        v = (v - u * Vector3::dot(v, u)).normalized();
        std::vector<Corner> polygon;
        for (int k = 0; k < 64; ++k) {
            const double angle = 6.283185307179586 * k / 64;
            const Vector3 p = centre + u * std::cos(angle) + v * std::sin(angle);
            polygon.push_back({p.x, p.y, p.z});
        }
        addPolygon(soup, polygon);
    }
    for (int e = 0; e < 600; ++e) {
        const Corner a{unit(rng), unit(rng), unit(rng)};
        addPolygon(soup, {a, {a[0] + 0.1 * unit(rng), a[1] + 0.1 * unit(rng), a[2]}});
    }
    soup.first.push_back(static_cast<int32_t>(soup.triangles.size()));
    return soup;
}

// A leaf of lines alone has nothing a ray can meet: its slot in a node lets no ray in, for a mesh
// of lines alone (one leaf under the root) as for lines among triangles.
TEST(ElementHierarchyTest, LeavesOfLinesAloneLetNoRayIn) {
    std::mt19937 rng(59);
    Soup lines;
    for (int e = 0; e < 5; ++e)
        addPolygon(lines, {{0.0, 0.0, e * 1.0}, {1.0, 1.0, e * 1.0 + 0.5}});
    lines.first.push_back(static_cast<int32_t>(lines.triangles.size()));
    ElementHierarchy alone;
    alone.build(lines.boxes, lines.first, lines.triangles);
    for (const Vector3& direction : {Vector3{0.0, 0.0, 1.0}, Vector3{1.0, 1.0, 1.0}.normalized()}) {
        const Cast cast({0.5, 0.5, -3.0}, direction);
        ElementHierarchy::Hit hit;
        EXPECT_EQ(alone.nearest(cast.origin, cast.direction, cast.o, cast.d, hit), -1);
    }

    const Soup mixed = linesAmidDiscs(rng);
    ElementHierarchy hierarchy;
    hierarchy.build(mixed.boxes, mixed.first, mixed.triangles);
    ASSERT_FALSE(hierarchy.empty());
    castsFromTheOriginAsBruteForce(hierarchy, mixed, rng, 150);
}

// Every byte of the nodes and packs that a walk reads is written by the build, whatever the
// memory it lands in held (the process keeps large mappings with their old contents): two builds
// into memory left full of different bytes are the same, and the walks of the one built where the
// floats read as NaN, boxes every ray would enter, find the brute force's nearest.
TEST(ElementHierarchyTest, BuildsIntoMemoryOfAnyContentsAreTheSame) {
    std::mt19937 rng(61);
    const Soup soup = linesAmidDiscs(rng);
    // Too few elements for the build's lists to need a mapping, enough packs that the block
    // moves into one: the one left full of the byte.
    auto buildOver = [&soup](unsigned char byte, ElementHierarchy& hierarchy) {
        plat::MemoryBlock::releaseRetainedMemory();
        constexpr size_t kBytes = size_t{32} << 20;
        void* memory = plat::allocateWorkingMemory(kBytes);
        ASSERT_NE(memory, nullptr);
        std::memset(memory, byte, kBytes);
        plat::freeWorkingMemory(memory, kBytes);
        const size_t kept = plat::retainedMappingBytes();
        hierarchy.build(soup.boxes, soup.first, soup.triangles);
        ASSERT_FALSE(hierarchy.empty());
        ASSERT_GE(hierarchy.nodeBytes().size() + hierarchy.packBytes().size(),
                  plat::MemoryBlock::kMappedFrom);
        ASSERT_LT(plat::retainedMappingBytes(), kept)
            << "the hierarchy was not built in the memory left for it";
    };
    ElementHierarchy overNaN;
    ElementHierarchy overOther;
    buildOver(0xff, overNaN);
    buildOver(0x5a, overOther);
    plat::MemoryBlock::releaseRetainedMemory();
    if (HasFatalFailure()) return;

    const auto packs = overNaN.packBytes();
    const auto otherPacks = overOther.packBytes();
    ASSERT_EQ(packs.size(), otherPacks.size());
    ASSERT_TRUE(std::equal(packs.begin(), packs.end(), otherPacks.begin()));
    // A node's boxes and children; the rest of its cache lines is never read.
    constexpr size_t kNodeBytes = 256;
    constexpr size_t kRead = 6 * 8 * sizeof(float) + 8 * sizeof(int32_t);
    const auto nodes = overNaN.nodeBytes();
    const auto otherNodes = overOther.nodeBytes();
    ASSERT_EQ(nodes.size(), otherNodes.size());
    ASSERT_EQ(nodes.size() % kNodeBytes, 0u);
    for (size_t at = 0; at < nodes.size(); at += kNodeBytes) {
        ASSERT_TRUE(
            std::equal(nodes.begin() + at, nodes.begin() + at + kRead, otherNodes.begin() + at))
            << "node " << at / kNodeBytes;
    }
    castsFromTheOriginAsBruteForce(overNaN, soup, rng, 150);
}

}  // namespace element_hierarchy_test

namespace element_hierarchy_test {

// Large nodes bin and share out their elements in chunks, as tasks: built on one thread or on
// several, the hierarchy is the same, node for node and pack for pack; so it is for a mesh of one
// triangle per element built without the list of each element's first triangle, and with the
// elements put into their bins without AVX2.
TEST(ElementHierarchyTest, OneAndSeveralThreadsBuildTheSameHierarchy) {
    std::mt19937 rng(11);
    const Soup soup = randomSoup(rng, 150000, 0.3);
    // The count given as the user's, which the build takes even where the machine is busy.
    auto build = [&](int threads, bool withFirst, bool wideBinning, ElementHierarchy& hierarchy) {
        const int saved = omp_get_max_threads();
        const char* given = std::getenv("OMP_NUM_THREADS");
        const std::string savedGiven = given != nullptr ? given : "";
        omp_set_num_threads(threads);
        setenv("OMP_NUM_THREADS", std::to_string(threads).c_str(), 1);
        ElementHierarchy::allowWideBinning(wideBinning);
        hierarchy.build(
            soup.boxes,
            withFirst ? std::span<const int32_t>(soup.first) : std::span<const int32_t>(),
            soup.triangles);
        ElementHierarchy::allowWideBinning(true);
        if (given != nullptr)
            setenv("OMP_NUM_THREADS", savedGiven.c_str(), 1);
        else
            unsetenv("OMP_NUM_THREADS");
        omp_set_num_threads(saved);
    };
    ElementHierarchy one;
    build(1, true, true, one);
    ASSERT_FALSE(one.empty());
    const struct {
        int threads;
        bool withFirst;
        bool wideBinning;
    } others[] = {
        {4, true, true}, {1, false, true}, {4, false, true}, {1, true, false}, {4, false, false}};
    for (const auto& other : others) {
        SCOPED_TRACE(std::to_string(other.threads) +
                     (other.withFirst ? " threads" : " threads, no list") +
                     (other.wideBinning ? "" : ", without AVX2 binning"));
        ElementHierarchy several;
        build(other.threads, other.withFirst, other.wideBinning, several);
        const auto packsOne = one.packBytes();
        const auto packsSeveral = several.packBytes();
        ASSERT_EQ(packsOne.size(), packsSeveral.size());
        EXPECT_TRUE(std::equal(packsOne.begin(), packsOne.end(), packsSeveral.begin()));
        // A node's boxes and children; the rest of its cache lines is never written.
        constexpr size_t kNodeBytes = 256;
        constexpr size_t kWritten = 6 * 8 * sizeof(float) + 8 * sizeof(int32_t);
        const auto nodesOne = one.nodeBytes();
        const auto nodesSeveral = several.nodeBytes();
        ASSERT_EQ(nodesOne.size(), nodesSeveral.size());
        ASSERT_EQ(nodesOne.size() % kNodeBytes, 0u);
        for (size_t at = 0; at < nodesOne.size(); at += kNodeBytes) {
            ASSERT_TRUE(std::equal(nodesOne.begin() + at, nodesOne.begin() + at + kWritten,
                                   nodesSeveral.begin() + at))
                << "node " << at / kNodeBytes;
        }
    }
}

}  // namespace element_hierarchy_test

namespace element_hierarchy_test {

// Large hierarchies gather the nodes of their lower subtrees apart, on every thread, each
// subtree straight into its place after the upper nodes: every child reference and pack points
// where its subtree was put.
TEST(ElementHierarchyTest, ALargeHierarchyGatheredInPartsEqualsBruteForce) {
    std::mt19937 rng(23);
    const Soup soup = randomSoup(rng, 70000, 0.4);
    ElementHierarchy hierarchy;
    hierarchy.build(soup.boxes, soup.first, soup.triangles);
    ASSERT_FALSE(hierarchy.empty());
    EXPECT_GT(randomRaysAsBruteForce(hierarchy, soup, rng, 150), 50);
}

}  // namespace element_hierarchy_test
