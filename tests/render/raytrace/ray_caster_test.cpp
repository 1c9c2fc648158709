#include "render/raytrace/ray_caster.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "materials/material_settings.h"
#include "platform/memory_block.h"
#include "render/raytrace/element_hierarchy.h"
#include "render/raytrace/kd_tree.h"
#include "render/raytrace/object_ray_structure.h"
#include "tests/render/raytrace/ray_scene.h"
#include "tests/support/started_program.h"

namespace ray_caster_test {

using namespace ray_scene;

class RayCasterTest : public ::testing::Test {
  protected:
    void SetUp() override { started_program::start(); }

    ObjectP* addObject(const char* name, const PackedObjDB& mesh) {
        return ObjectP::fromPackedGeometry(&scene, name, mesh);
    }

    SceneX scene;
};

// Casts one ray and compares with the brute-force oracle. Exact ties between different elements
// are counted, not failed: either element is the nearest.
struct Tally {
    int rays = 0;
    int hits = 0;
    int ties = 0;
};

void compareCast(SceneX& scene, const Vector3& origin, const Vector3& direction, double limit,
                 Tally& tally) {
    Ray ray;
    ray.surfaceless = 1;
    ray.origin = origin;
    ray.direction = direction;
    const bool hit = castSceneRay(ray, &scene, limit);
    const BruteHit expected = bruteForce(scene, origin, direction, limit);
    ++tally.rays;
    ASSERT_EQ(hit, expected.object >= 0) << "ray " << tally.rays;
    if (!hit) return;
    ++tally.hits;
    EXPECT_NEAR(ray.t, expected.t, 1e-9);
    if (limit > 0.0) {
        EXPECT_LE(ray.t, limit);
    }
    if (ray.hitObjectIndex == expected.object && ray.hitElement == expected.element) return;
    ASSERT_NEAR(ray.t, expected.t, 1e-12) << "a different element that is not a tie";
    ++tally.ties;
}

TEST_F(RayCasterTest, NearestHitEqualsBruteForceOnRandomSoups) {
    struct Case {
        int triangles;
        int objects;
        double size;  // half size of a triangle's scatter
    };
    const Case cases[] = {{10, 1, 3.0}, {100, 3, 2.0}, {1000, 2, 1.0}, {10000, 1, 0.5}};
    std::mt19937 rng(1234);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.triangles);
        SceneX local;
        for (int i = 0; i < c.objects; ++i) {
            ObjectP::fromPackedGeometry(&local, ("soup" + std::to_string(i)).c_str(),
                                        randomSoup(rng, c.triangles, 10.0, c.size));
        }
        // One object away from the origin, so world placement counts.
        if (c.objects > 1) local.object(1)->localTransform().setTranslate(3.0, -2.0, 1.0);
        buildTrees(local);
        ASSERT_NE(local.rayTree(), nullptr);
        // One walk per object: the box hierarchy, with no kd-tree built beside it.
        for (int i = 0; i < c.objects; ++i) {
            ASSERT_NE(local.object(i)->rayStructure(), nullptr);
            EXPECT_TRUE(local.object(i)->rayStructure()->hasHierarchy());
            EXPECT_TRUE(local.object(i)->rayStructure()->nodes().empty());
        }
        Tally tally;
        std::uniform_real_distribution<double> start(-15.0, 15.0);
        std::uniform_real_distribution<double> reach(1.0, 30.0);
        const int rays = c.triangles >= 10000 ? 10000 : 3000;
        for (int r = 0; r < rays; ++r) {
            const Vector3 origin{start(rng), start(rng), start(rng)};
            const Vector3 direction = randomDirection(rng);
            // Every fourth ray is limited.
            const double limit = r % 4 == 3 ? reach(rng) : 0.0;
            compareCast(local, origin, direction, limit, tally);
            if (HasFatalFailure()) return;
        }
        EXPECT_GT(tally.hits, 50);
        EXPECT_LE(tally.ties, tally.rays / 1000);
    }
}

// Large structures are written into memory that earlier ones left (the process keeps large
// mappings with their old contents): the lanes of a leaf's last pack that no triangle of the
// new mesh fills must not keep an earlier mesh's triangles. The earlier mesh's triangles are
// large, so that a left-over one lies across most rays.
TEST_F(RayCasterTest, AStructureBuiltOverAnEarlierOnesMemoryEqualsBruteForce) {
    plat::MemoryBlock::releaseRetainedMemory();
    std::mt19937 rng(77);
    {
        SceneX earlier;
        ObjectP::fromPackedGeometry(&earlier, "earlier", randomSoup(rng, 100000, 10.0, 10.0));
        buildTrees(earlier);
        ASSERT_NE(earlier.rayTree(), nullptr);
    }
    const size_t kept = plat::retainedMappingBytes();
    ASSERT_GE(kept, plat::MemoryBlock::kMappedFrom)
        << "the earlier structure's memory was not kept";
    SceneX later;
    ObjectP::fromPackedGeometry(&later, "later", randomSoup(rng, 96000, 10.0, 0.2));
    buildTrees(later);
    ASSERT_NE(later.rayTree(), nullptr);
    ASSERT_LT(plat::retainedMappingBytes(), kept)
        << "the later structure was not built in the memory the earlier one left";
    Tally tally;
    std::uniform_real_distribution<double> start(-12.0, 12.0);
    for (int r = 0; r < 150; ++r) {
        const Vector3 origin{start(rng), start(rng), start(rng)};
        compareCast(later, origin, randomDirection(rng), 0.0, tally);
        if (HasFatalFailure()) return;
    }
    EXPECT_GT(tally.hits, 50);
}

TEST_F(RayCasterTest, AxisRaysThroughSplitPlanesAndCornersEqualBruteForce) {
    // A grid of quads whose edges line up with the split planes; rays along the axes, many of
    // them lying exactly in a plane between two cells.
    PackedObjDB grid;
    for (int i = 0; i < 8; ++i) {
        for (int j = 0; j < 8; ++j)
            addQuadY(grid, (i + j) % 3, i, j, i + 1, j + 1);
    }
    addObject("grid", grid);
    buildTrees(scene);
    Tally tally;
    for (int i = 0; i <= 16; ++i) {
        for (int j = 0; j <= 16; ++j) {
            const Vector3 origin{i * 0.5, 10.0, j * 0.5};
            compareCast(scene, origin, {0.0, -1.0, 0.0}, 0.0, tally);
            // Sideways through the wall of cells, in the plane of the quads at height 1.
            compareCast(scene, {-1.0, i * 0.125, j * 0.5}, {1.0, 0.0, 0.0}, 0.0, tally);
        }
    }
    EXPECT_GT(tally.hits, 200);
}

TEST_F(RayCasterTest, ClosedTriangleMeshesEqualBruteForceFromInsideOutsideAndAlongAxes) {
    // Meshes of single triangles sharing their edges (a sphere cut into triangles, inside a
    // box of triangles): rays from inside and outside, some along the axes, some grazing.
    PackedObjDB ball = sphere({0.5, -0.25, 0.75}, 3.0, 24, 32, true);
    PackedObjDB triangles;
    for (int v = 0; v < ball.vertexCount(); ++v) {
        const Vector3 p = ball.vertex(v);
        triangles.addPackedVertex(static_cast<float>(p.x), static_cast<float>(p.y),
                                  static_cast<float>(p.z), 0.0f, 0.0f, 0.0f, 1.0f, 0.0f);
    }
    DynArray<int> corners;
    for (int e = 0; e < ball.elementCount(); ++e) {
        int kind = 0;
        int material = 0;
        corners.setCount(0);
        ball.elementVertexIndices(e, kind, material, corners);
        const int first[3] = {corners[0], corners[1], corners[2]};
        const int second[3] = {corners[0], corners[2], corners[3]};
        triangles.appendPolygon(3, first, 0, 0, 0);
        triangles.appendPolygon(3, second, 0, 0, 0);
    }
    triangles.setFlags(PackedObjDB::kHasTexCoords | PackedObjDB::kHasNormals);
    addObject("ball", triangles);
    std::mt19937 rng(77);
    addObject("soup", randomSoup(rng, 2000, 8.0, 0.7));
    buildTrees(scene);
    struct Case {
        const char* what;
        double spread;  // origins within [-spread, spread]^3
        bool alongAxes;
    };
    const Case cases[] = {{"inside", 1.5, false}, {"outside", 12.0, false}, {"axes", 9.0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::uniform_real_distribution<double> start(-c.spread, c.spread);
        std::uniform_int_distribution<int> axis(0, 5);
        Tally tally;
        for (int r = 0; r < 3000; ++r) {
            const Vector3 origin{start(rng), start(rng), start(rng)};
            Vector3 direction = randomDirection(rng);
            if (c.alongAxes) {
                const int a = axis(rng);
                const double sign = a < 3 ? 1.0 : -1.0;
                direction = {a % 3 == 0 ? sign : 0.0, a % 3 == 1 ? sign : 0.0,
                             a % 3 == 2 ? sign : 0.0};
            }
            compareCast(scene, origin, direction, r % 5 == 4 ? 6.0 : 0.0, tally);
            if (HasFatalFailure()) return;
        }
        EXPECT_GT(tally.hits, 300);
        EXPECT_LE(tally.ties, tally.rays / 100);
    }
}

// Polygons of three to seven corners around random centres, bent out of their plane: the cast
// tests their fan triangles four at a time, and the first one met still decides for an element.
PackedObjDB polygonSoup(std::mt19937& rng, int n, double extent, double size) {
    std::uniform_real_distribution<double> centre(-extent, extent);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<int> corners(3, 7);
    PackedObjDB db;
    for (int i = 0; i < n; ++i) {
        const Vector3 c{centre(rng), centre(rng), centre(rng)};
        const Vector3 normal = randomDirection(rng);
        const Vector3 side = Vector3::cross(normal, randomDirection(rng)).normalized();
        const Vector3 other = Vector3::cross(normal, side);
        const int count = corners(rng);
        int idx[7];
        for (int k = 0; k < count; ++k) {
            const double angle = 6.283185307179586 * k / count;
            const Vector3 p = c + (side * std::cos(angle) + other * std::sin(angle)) * size +
                              normal * (0.3 * size * unit(rng));
            idx[k] = db.addPackedVertex(static_cast<float>(p.x), static_cast<float>(p.y),
                                        static_cast<float>(p.z), 0.0f, 0.0f,
                                        static_cast<float>(normal.x), static_cast<float>(normal.y),
                                        static_cast<float>(normal.z));
        }
        db.appendPolygon(count, idx, 0, 0, i);
    }
    db.setFlags(PackedObjDB::kHasTexCoords | PackedObjDB::kHasNormals);
    return db;
}

TEST_F(RayCasterTest, PolygonsFarOriginsAndFarObjectsEqualBruteForce) {
    struct Case {
        const char* what;
        bool polygons;
        Vector3 offset;    // where the object lies
        double distance;   // of the origins from the object's centre
        int limitedEvery;  // every n-th ray is limited (0: none)
    };
    const Case cases[] = {
        {"polygons from inside", true, {0.0, 0.0, 0.0}, 0.0, 3},
        {"polygons from outside", true, {0.0, 0.0, 0.0}, 40.0, 0},
        {"far origins", false, {0.0, 0.0, 0.0}, 5e4, 0},
        {"far object", false, {3e3, -2e3, 1e3}, 50.0, 4},
        {"far object, far origins", true, {3e3, -2e3, 1e3}, 2e4, 0},
    };
    std::mt19937 rng(4321);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneX local;
        const PackedObjDB mesh =
            c.polygons ? polygonSoup(rng, 1500, 8.0, 0.8) : randomSoup(rng, 1500, 8.0, 0.8);
        ObjectP* object = ObjectP::fromPackedGeometry(&local, "soup", mesh);
        object->localTransform().setTranslate(c.offset.x, c.offset.y, c.offset.z);
        buildTrees(local);
        Tally tally;
        std::uniform_real_distribution<double> inside(-9.0, 9.0);
        std::uniform_real_distribution<double> reach(5.0, 40.0);
        for (int r = 0; r < 3000; ++r) {
            // Aimed at a point of the soup's box, from around it or from far away.
            const Vector3 target = c.offset + Vector3{inside(rng), inside(rng), inside(rng)};
            Vector3 origin = c.offset + Vector3{inside(rng), inside(rng), inside(rng)};
            Vector3 direction = randomDirection(rng);
            if (c.distance > 0.0) {
                origin = c.offset + randomDirection(rng) * c.distance;
                direction = (target - origin).normalized();
            }
            const bool limited = c.limitedEvery > 0 && r % c.limitedEvery == 0;
            const double limit = limited ? c.distance + reach(rng) : 0.0;
            compareCast(local, origin, direction, limit, tally);
            if (HasFatalFailure()) return;
        }
        EXPECT_GT(tally.hits, 500);
        EXPECT_LE(tally.ties, tally.rays / 100);
    }
}

TEST_F(RayCasterTest, RaysAtTheEdgesOfAxisAlignedTrianglesEqualBruteForce) {
    // Triangles in the planes of the axes, whose boxes are flat: rays aimed at their shared
    // edges and corners, from near and far, where a float hit just outside a triangle may still
    // be refused by the element's box.
    PackedObjDB grid;
    for (int i = 0; i < 6; ++i) {
        for (int j = 0; j < 6; ++j) {
            int idx[4];
            const double xs[4] = {i * 1.0, i + 1.0, i + 1.0, i * 1.0};
            const double zs[4] = {j * 1.0, j * 1.0, j + 1.0, j + 1.0};
            for (int k = 0; k < 4; ++k) {
                idx[k] =
                    grid.addPackedVertex(static_cast<float>(xs[k]), 0.0f, static_cast<float>(zs[k]),
                                         0.0f, 0.0f, 0.0f, 1.0f, 0.0f);
            }
            const int first[3] = {idx[0], idx[3], idx[2]};
            const int second[3] = {idx[0], idx[2], idx[1]};
            grid.appendPolygon(3, first, 0, 0, 0);
            grid.appendPolygon(3, second, 0, 0, 0);
        }
    }
    // Walls standing on the grid's lines, flat in x.
    for (int i = 1; i < 6; i += 2) {
        int idx[3];
        const double ys[3] = {0.0, 2.0, 0.0};
        const double zs[3] = {0.0, 3.0, 6.0};
        for (int k = 0; k < 3; ++k) {
            idx[k] = grid.addPackedVertex(static_cast<float>(i), static_cast<float>(ys[k]),
                                          static_cast<float>(zs[k]), 0.0f, 0.0f, 1.0f, 0.0f, 0.0f);
        }
        grid.appendPolygon(3, idx, 0, 0, 0);
    }
    grid.setFlags(PackedObjDB::kHasTexCoords | PackedObjDB::kHasNormals);
    addObject("grid", grid);
    buildTrees(scene);
    // Targets stay off the edges of the object's own box, which the scene level's exact slab
    // test may miss by rounding.
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> line(1, 11);
    std::uniform_real_distribution<double> along(0.25, 5.75);
    for (const double distance : {3.0, 300.0, 3e4}) {
        SCOPED_TRACE(distance);
        Tally tally;
        for (int r = 0; r < 4000; ++r) {
            // A point on a grid line or corner (half steps land on the diagonals), or on a wall.
            Vector3 target{line(rng) * 0.5, 0.0, line(rng) * 0.5};
            if (r % 3 == 1) target.z = along(rng);
            if (r % 5 == 4) target = {1.0 + 2.0 * (r % 3), along(rng) / 3.0, along(rng)};
            Vector3 direction = randomDirection(rng);
            if (direction.y > 0.0) direction.y = -direction.y;
            compareCast(scene, target - direction * distance, direction, 0.0, tally);
            if (HasFatalFailure()) return;
        }
        EXPECT_GT(tally.hits, 1000);
    }
}

TEST_F(RayCasterTest, HitFieldsOfASurfaceRayAndLimits) {
    PackedObjDB floor;
    addQuadY(floor, 0.0, -1.0, -1.0, 1.0, 1.0);
    addObject("floor", floor);
    buildTrees(scene);

    struct Case {
        double limit;
        bool hit;
    };
    // The floor lies 5 below the origin: a limit of 0 or less is unlimited; 5 reaches it.
    const Case cases[] = {{0.0, true}, {-1.0, true}, {5.0, true}, {4.999, false}, {100.0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        Ray ray;
        ray.origin = {0.25, 5.0, 0.5};
        ray.direction = {0.0, -1.0, 0.0};
        EXPECT_EQ(castSceneRay(ray, &scene, c.limit), c.hit);
        if (!c.hit) {
            EXPECT_EQ(ray.hitObject, nullptr);
            continue;
        }
        EXPECT_EQ(ray.hitObject, scene.object(0));
        EXPECT_EQ(ray.hitObjectIndex, 0);
        EXPECT_EQ(ray.hitElement, 0);
        EXPECT_NEAR(ray.t, 5.0, 1e-6);
        EXPECT_NEAR(ray.point.y, 0.0, 1e-6);
        EXPECT_NEAR(ray.point.x, 0.25, 1e-6);
        EXPECT_NEAR(ray.normal.y, 1.0, 1e-6);
        EXPECT_EQ(ray.frontFacing, 1);
        EXPECT_EQ(ray.vertexAmbient, -1.0);
    }

    // From below the floor is hit from its back.
    Ray below;
    below.origin = {0.25, -5.0, 0.5};
    below.direction = {0.0, 1.0, 0.0};
    ASSERT_TRUE(castSceneRay(below, &scene, 0.0));
    EXPECT_EQ(below.frontFacing, 0);
}

// The cast fills the hit's surface from what the object's structure took of its ports for the
// frame; the object's own element test, asking the ports, must find the same surface.
TEST_F(RayCasterTest, ASurfaceRayFillsTheSameSurfaceAsTheObjectsOwnElementTest) {
    std::mt19937 rng(77);
    SceneX local;
    for (int i = 0; i < 2; ++i) {
        ObjectP::fromPackedGeometry(&local, ("soup" + std::to_string(i)).c_str(),
                                    randomSoup(rng, 300, 6.0, 2.0));
    }
    local.object(1)->localTransform().setTranslate(2.0, -1.0, 0.5);
    // The hits read only stored gradients: the renderer pulls them before its threads start.
    for (int i = 0; i < 2; ++i) {
        OutputPort* gradients = local.object(i)->findPort("RenderGradients");
        ASSERT_NE(gradients, nullptr);
        ASSERT_NE(gradients->getOutput(), nullptr);
    }
    buildTrees(local);
    std::uniform_real_distribution<double> start(-12.0, 12.0);
    int hits = 0;
    int withGradients = 0;
    for (int r = 0; r < 2000; ++r) {
        Ray ray;
        ray.origin = {start(rng), start(rng), start(rng)};
        ray.direction = randomDirection(rng);
        if (!castSceneRay(ray, &local, 0.0)) continue;
        ++hits;
        RayRecord own;
        own.origin = ray.origin;
        own.direction = ray.direction;
        ASSERT_TRUE(rayHitsElement(ray.hitObject, ray.hitElement, own, nullptr));
        EXPECT_EQ(ray.t, own.t);
        EXPECT_EQ(ray.point, own.hitPoint);
        EXPECT_EQ(ray.normal, own.normal);
        EXPECT_EQ(ray.texCoord, own.texCoord);
        EXPECT_EQ(ray.surfaceU, own.uGradient);
        EXPECT_EQ(ray.surfaceV, own.vGradient);
        EXPECT_EQ(ray.vertexAmbient, own.vertexValue);
        EXPECT_EQ(ray.frontFacing != 0, own.frontFacing);
        if (own.uGradient.length() > 0.5) ++withGradients;
        if (HasFailure()) return;
    }
    EXPECT_GT(hits, 200);
    // The soups have texture coordinates, so the hits carry their gradients.
    EXPECT_EQ(withGradients, hits);
}

TEST_F(RayCasterTest, RaysDeeperThanMaxBouncesAreNotCast) {
    PackedObjDB floor;
    addQuadY(floor, 0.0, -1.0, -1.0, 1.0, 1.0);
    addObject("floor", floor);
    buildTrees(scene);
    for (int depth : {0, MaxBounces, MaxBounces + 1, MaxBounces + 5}) {
        Ray ray;
        ray.depth = depth;
        ray.origin = {0.0, 1.0, 0.0};
        ray.direction = {0.0, -1.0, 0.0};
        ray.t = 42.0;
        const bool hit = castSceneRay(ray, &scene, 0.0);
        EXPECT_EQ(hit, depth <= MaxBounces) << depth;
        if (!hit) {
            EXPECT_EQ(ray.t, 42.0);  // untouched
            EXPECT_EQ(ray.hitObject, nullptr);
        }
    }
    // The materials' hook reaches the same cast.
    Ray through;
    through.origin = {0.0, 1.0, 0.0};
    through.direction = {0.0, -1.0, 0.0};
    EXPECT_TRUE(castRay(through, &scene, 0.0));
}

TEST_F(RayCasterTest, ExclusionListSkipsOnlyObjectsThatAreNotOpaque) {
    PackedObjDB upper;
    addQuadY(upper, 1.0, -1.0, -1.0, 1.0, 1.0);
    PackedObjDB lower;
    addQuadY(lower, 0.0, -1.0, -1.0, 1.0, 1.0);
    ObjectP* top = addObject("top", upper);
    ObjectP* bottom = addObject("bottom", lower);
    buildTrees(scene);

    auto cast = [&](Object* listed) {
        Ray ray;
        ray.surfaceless = 1;
        ray.origin = {0.0, 5.0, 0.0};
        ray.direction = {0.0, -1.0, 0.0};
        if (listed != nullptr) ray.exclusion.append(listed);
        castSceneRay(ray, &scene, 0.0);
        return ray.hitObject;
    };
    EXPECT_EQ(cast(nullptr), top);
    EXPECT_EQ(cast(top), top);  // fully opaque: still hit
    top->setOpacity(0.5);
    EXPECT_EQ(cast(top), bottom);
    EXPECT_EQ(cast(bottom), top);
    EXPECT_EQ(cast(nullptr), top);
    top->setOpacity(1.0);

    // A fragment is skipped through its parent, once it is faded.
    PackedObjDB middle;
    addQuadY(middle, 0.5, -1.0, -1.0, 1.0, 1.0);
    ObjectP* piece = addObject("piece", middle);
    piece->setParentByName("top");
    piece->setFlag(ObjectFlags::isFragment, true);
    ASSERT_EQ(piece->parent(), top);
    buildTrees(scene);
    top->setOpacity(0.5);
    EXPECT_EQ(cast(top), piece);  // opaque fragment: hit
    piece->setOpacity(0.5);
    EXPECT_EQ(cast(top), bottom);
    piece->setFlag(ObjectFlags::isFragment, false);
    EXPECT_EQ(cast(top), piece);  // not a fragment: its parent's listing does not count
}

// The scene tree keeps the objects it was built over by their positions in the scene's list.
// Should the list change before the tree is built again, a hit still names the object the list
// holds at the hit's position, and an object taken out of the list or deleted is never met.
TEST_F(RayCasterTest, AHitNamesTheObjectTheSceneListsAtItsPosition) {
    enum class Change { none, reordered, firstDetached, firstDeleted };
    const struct {
        const char* name;
        int objects;
        Change change;
    } cases[] = {
        {"unchanged", 2, Change::none},
        {"reordered", 2, Change::reordered},
        {"first detached", 2, Change::firstDetached},
        {"first deleted", 2, Change::firstDeleted},
        {"the only one deleted", 1, Change::firstDeleted},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SceneX local;
        Object* objects[2] = {};
        for (int i = 0; i < c.objects; ++i) {
            PackedObjDB floor;
            const double x = i == 0 ? -2.0 : 2.0;
            addQuadY(floor, 0.0, x - 1.0, -1.0, x + 1.0, 1.0);
            objects[i] = ObjectP::fromPackedGeometry(&local, i == 0 ? "a" : "b", floor);
        }
        buildTrees(local);
        // Out of the list, perhaps deleted: only compared.
        const Object* gone = nullptr;
        std::unique_ptr<Object> detached;
        switch (c.change) {
            case Change::none:
                break;
            case Change::reordered:
                local.bringObjectsToFront({objects[1]});
                break;
            case Change::firstDetached:
                detached.reset(local.detachObject("a"));
                gone = objects[0];
                break;
            case Change::firstDeleted:
                gone = objects[0];
                delete objects[0];
                break;
        }
        int hits = 0;
        for (double x : {-2.0, 2.0}) {
            Ray ray;
            ray.surfaceless = 1;
            ray.origin = {x, 5.0, 0.0};
            ray.direction = {0.0, -1.0, 0.0};
            if (!castSceneRay(ray, &local, 0.0)) continue;
            ++hits;
            ASSERT_GE(ray.hitObjectIndex, 0);
            ASSERT_LT(ray.hitObjectIndex, local.objectCount());
            EXPECT_EQ(ray.hitObject, local.object(ray.hitObjectIndex));
            EXPECT_NE(ray.hitObject, gone);
        }
        if (c.change == Change::none) {
            EXPECT_EQ(hits, c.objects);
        }
    }
}

// A cast at a scene of one object goes its own way once the AVX2 walk is chosen, and another
// way before (or without) it; both must fill the ray alike, surface and all, as must the casts
// through a scene tree of two objects.
TEST_F(RayCasterTest, EitherWalkFillsTheRayAlike) {
    std::mt19937 rng(31);
    for (int objects : {1, 2}) {
        SCOPED_TRACE(objects);
        SceneX local;
        for (int i = 0; i < objects; ++i) {
            ObjectP::fromPackedGeometry(&local, ("soup" + std::to_string(i)).c_str(),
                                        randomSoup(rng, 400, 6.0, 1.5));
        }
        if (objects > 1) local.object(1)->localTransform().setTranslate(2.0, -1.0, 0.5);
        buildTrees(local);
        std::uniform_real_distribution<double> start(-12.0, 12.0);
        constexpr int kRays = 1500;
        std::vector<Vector3> origins;
        std::vector<Vector3> directions;
        for (int r = 0; r < kRays; ++r) {
            origins.push_back({start(rng), start(rng), start(rng)});
            directions.push_back(randomDirection(rng));
        }
        // All rays on one walk, then all on the other: the first cast after the choice is
        // allowed makes it, and the casts after it take the chosen walk's way.
        std::vector<Ray> rays[2];
        std::vector<bool> hit[2];
        for (int wide = 0; wide < 2; ++wide) {
            ElementHierarchy::allowWideWalk(wide != 0);
            rays[wide].resize(kRays);
            for (int r = 0; r < kRays; ++r) {
                Ray& ray = rays[wide][static_cast<size_t>(r)];
                ray.surfaceless = r % 3 == 0 ? 1 : 0;
                ray.origin = origins[static_cast<size_t>(r)];
                ray.direction = directions[static_cast<size_t>(r)];
                hit[wide].push_back(castSceneRay(ray, &local, 0.0));
            }
        }
        ElementHierarchy::allowWideWalk(true);
        int hits = 0;
        for (size_t r = 0; r < kRays; ++r) {
            ASSERT_EQ(hit[0][r], hit[1][r]) << "ray " << r;
            if (!hit[0][r]) continue;
            ++hits;
            const Ray& plain = rays[0][r];
            const Ray& wide = rays[1][r];
            EXPECT_EQ(plain.t, wide.t);
            EXPECT_EQ(plain.hitObject, wide.hitObject);
            EXPECT_EQ(plain.hitObjectIndex, wide.hitObjectIndex);
            EXPECT_EQ(plain.hitElement, wide.hitElement);
            EXPECT_EQ(plain.frontFacing, wide.frontFacing);
            EXPECT_EQ(plain.point, wide.point);
            EXPECT_EQ(plain.normal, wide.normal);
            EXPECT_EQ(plain.texCoord, wide.texCoord);
            if (HasFailure()) return;
        }
        EXPECT_GT(hits, 150);
    }
}

TEST_F(RayCasterTest, CastsAreThreadIndependent) {
    std::mt19937 rng(99);
    addObject("a", randomSoup(rng, 3000, 8.0, 1.0));
    addObject("b", randomSoup(rng, 3000, 8.0, 1.0));
    buildTrees(scene);
    const int n = 4000;
    std::vector<Vector3> origins(n);
    std::vector<Vector3> directions(n);
    std::uniform_real_distribution<double> start(-12.0, 12.0);
    for (int i = 0; i < n; ++i) {
        origins[i] = {start(rng), start(rng), start(rng)};
        directions[i] = randomDirection(rng);
    }
    auto run = [&](int threads, std::vector<double>& t, std::vector<int>& element) {
        t.assign(n, -1.0);
        element.assign(n, -2);
#pragma omp parallel for num_threads(threads) schedule(dynamic, 10)
        for (int i = 0; i < n; ++i) {
            Ray ray;
            ray.origin = origins[i];
            ray.direction = directions[i];
            if (castSceneRay(ray, &scene, 0.0)) {
                t[i] = ray.t + ray.point.x + ray.normal.y;
                element[i] = ray.hitElement + 100000 * ray.hitObjectIndex;
            }
        }
    };
    std::vector<double> t1;
    std::vector<double> t8;
    std::vector<int> e1;
    std::vector<int> e8;
    run(1, t1, e1);
    run(8, t8, e8);
    EXPECT_EQ(t1, t8);
    EXPECT_EQ(e1, e8);
}

// A large object's structure prepares its triangles, takes the bounds of its element boxes,
// splits its upper levels and fills its leaves side by side (the root's elements in chunks, from
// 65,536 on); built on one thread or on several, it is the same structure, with the bounds of
// one pass over the boxes, so every cast finds the same hit.
TEST_F(RayCasterTest, StructuresBuiltOnOneOrSeveralThreadsCastAlike) {
    std::mt19937 rng(17);
    ObjectP* large = addObject("large", randomSoup(rng, 70000, 10.0, 0.6));
    const int n = 3000;
    std::vector<Vector3> origins(n);
    std::vector<Vector3> directions(n);
    std::uniform_real_distribution<double> start(-14.0, 14.0);
    for (int i = 0; i < n; ++i) {
        origins[i] = {start(rng), start(rng), start(rng)};
        directions[i] = randomDirection(rng);
    }
    auto run = [&](int buildThreads, std::vector<double>& t, std::vector<int>& element) {
        const int saved = omp_get_max_threads();
        omp_set_num_threads(buildThreads);
        buildTrees(scene);
        omp_set_num_threads(saved);
        ASSERT_NE(large->rayStructure(), nullptr);
        Box3 bounds = large->elementBoxes()[0];
        for (const Box3& box : large->elementBoxes())
            bounds.unite(box);
        const Box3& made = large->rayStructure()->worldBox();
        EXPECT_EQ(std::memcmp(&made, &bounds, sizeof bounds), 0) << buildThreads << " threads";
        t.assign(n, -1.0);
        element.assign(n, -2);
        for (int i = 0; i < n; ++i) {
            Ray ray;
            ray.origin = origins[i];
            ray.direction = directions[i];
            if (castSceneRay(ray, &scene, 0.0)) {
                t[i] = ray.t;
                element[i] = ray.hitElement;
            }
        }
    };
    std::vector<double> t1;
    std::vector<double> t4;
    std::vector<int> e1;
    std::vector<int> e4;
    run(1, t1, e1);
    run(4, t4, e4);
    EXPECT_EQ(t1, t4);
    EXPECT_EQ(e1, e4);
    EXPECT_GT(std::count_if(e1.begin(), e1.end(), [](int e) { return e >= 0; }), n / 10);
}

TEST_F(RayCasterTest, TreesAreAbsentWithoutElementsOrObjects) {
    DynArray<int> none;
    EXPECT_EQ(buildSceneKdTree(&scene, none), nullptr);
    scene.buildRayTree(&none, nullptr);
    EXPECT_EQ(scene.rayTree(), nullptr);
    Ray ray;
    ray.direction = {0.0, 0.0, 1.0};
    EXPECT_FALSE(castSceneRay(ray, &scene, 0.0));

    ObjectP* empty = addObject("empty", PackedObjDB{});
    EXPECT_EQ(empty->buildRayStructure(nullptr), nullptr);
    DynArray<int> listed;
    listed.append(0);
    EXPECT_EQ(buildSceneKdTree(&scene, listed), nullptr);
}

// An object's structure reads the object's own element boxes where they lie (a first render
// writes them once): remaking the boxes drops the structure, which would read them stale.
TEST_F(RayCasterTest, AStructureReadsTheObjectsElementBoxesAndGoesWithThem) {
    std::mt19937 rng(5);
    ObjectP* object = addObject("soup", randomSoup(rng, 200, 10.0, 1.0));
    const ObjectRayStructure* structure = object->buildRayStructure(nullptr);
    ASSERT_NE(structure, nullptr);
    ASSERT_EQ(structure->elementCount(), object->elementBoxes().count());
    EXPECT_EQ(&structure->elementBox(0), object->elementBoxes().data());
    object->buildElementBoxes();
    EXPECT_EQ(object->rayStructure(), nullptr);
    EXPECT_EQ(object->elementBoxes().count(), 200);
}

}  // namespace ray_caster_test
