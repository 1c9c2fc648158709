#include "render/raytrace/ambient_occlusion.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <vector>

#include "core/global_settings.h"
#include "core/matrix4.h"
#include "tests/render/raytrace/ray_scene.h"
#include "tests/support/started_program.h"

namespace ambient_occlusion_test {

using namespace ray_scene;

class AmbientOcclusionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        started_program::start();
        RenderShadows = true;
    }
    void TearDown() override { RenderShadows = true; }

    SceneX scene;
};

TEST(AmbientTablesTest, RayCountsPickTheirTable) {
    struct Case {
        int rays;
        int directions;
    };
    const Case cases[] = {{4, 4},     {16, 16}, {36, 36}, {64, 64}, {144, 144},
                          {256, 256}, {5, 16},  {0, 16},  {-4, 16}, {100, 16}};
    for (const Case& c : cases)
        EXPECT_EQ(ambientDirectionCount(c.rays), c.directions) << c.rays;
    // Unit directions on the +y hemisphere.
    for (int rays : {4, 16, 36, 64, 144, 256}) {
        const Vector3* d = ambientDirections(rays);
        for (int i = 0; i < ambientDirectionCount(rays); ++i) {
            EXPECT_NEAR(d[i].length(), 1.0, 1e-9);
            EXPECT_GE(d[i].y, 0.0);
        }
    }
}

// Inside a closed dome of radius R every direction is blocked at about R - 0.01 (rays start 0.01
// off the point): the factor is the mean contribution t / maximum, squared, with directions that
// do not point above the surface counting 1.
TEST_F(AmbientOcclusionTest, DistancesOfABlockingDome) {
    const Vector3 centre{1.0, 2.0, -3.0};
    struct Case {
        double radius;
        double maximum;
        int rays;
        Vector3 normal;
    };
    const Case cases[] = {
        {2.0, 20.0, 16, {0, 1, 0}},   {5.0, 20.0, 16, {0, 1, 0}},  {10.0, 20.0, 64, {0, 1, 0}},
        {5.0, 20.0, 4, {0, -1, 0}},   {5.0, 8.0, 36, {1, 0, 0}},   {5.0, 8.0, 144, {0, 0.6, 0.8}},
        {19.0, 20.0, 256, {0, 1, 0}}, {30.0, 20.0, 16, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radius);
        SCOPED_TRACE(c.rays);
        SceneX dome;
        ObjectP* shell =
            ObjectP::fromPackedGeometry(&dome, "dome", sphere(centre, c.radius, 97, 173, true));
        buildTrees(dome);
        const double a = ambientOcclusionFactor(c.rays, c.maximum, shell, centre, c.normal, -1);
        // The expected factor from the table itself.
        const int n = ambientDirectionCount(c.rays);
        const double t = c.radius - 0.01;
        const double blocked = t < c.maximum ? t / c.maximum : 1.0;
        // Which directions point above the surface once turned to the normal (rim directions
        // may fall either side).
        const Matrix4 turn = Matrix4::rotationBetween({0, 1, 0}, c.normal);
        int above = 0;
        for (int i = 0; i < n; ++i) {
            Vector3 d = ambientDirections(c.rays)[i];
            if (c.normal.y == -1.0) {
                d = d * -1.0;
            } else if (c.normal.y != 1.0) {
                d = Matrix4::transformPoint(turn, d);
            }
            above += Vector3::dot(d, c.normal) > 0.0 ? 1 : 0;
        }
        const double mean = (above * blocked + (n - above)) / n;
        // Facets of the dome lie inside the true sphere by up to R (1 - cos(pi / 173)). (The dome
        // is tilted: edges in line with the table's symmetric directions let rays slip between
        // the element test's triangles.)
        EXPECT_NEAR(a, mean * mean, 2.0 * c.radius * 1.6e-4 / c.maximum + 1e-9);
    }
}

TEST_F(AmbientOcclusionTest, OpenSkyShadowsOffAndNoObject) {
    PackedObjDB floor;
    addQuadY(floor, 0.0, -10.0, -10.0, 10.0, 10.0);
    ObjectP* ground = ObjectP::fromPackedGeometry(&scene, "floor", floor);
    buildTrees(scene);
    // Facing away from the floor: nothing above.
    EXPECT_EQ(ambientOcclusionFactor(16, 20.0, ground, {0, 0.5, 0}, {0, 1, 0}, -1), 1.0);
    // Facing the floor from above: the directions below hit it.
    EXPECT_LT(ambientOcclusionFactor(16, 20.0, ground, {0, 0.5, 0}, {0, -1, 0}, -1), 1.0);
    // The same floor point as the shaded element is ignored; element -1 never matches.
    EXPECT_EQ(ambientOcclusionFactor(16, 20.0, ground, {0, 0.5, 0}, {0, -1, 0}, 0), 1.0);
    EXPECT_EQ(ambientOcclusionFactor(16, 20.0, nullptr, {0, 0.5, 0}, {0, 1, 0}, -1), 0.0);
    RenderShadows = false;
    EXPECT_EQ(ambientOcclusionFactor(16, 20.0, ground, {0, 0.5, 0}, {0, -1, 0}, -1), 1.0);
    EXPECT_EQ(ambientOcclusionFactor(16, 20.0, nullptr, {0, 0.5, 0}, {0, 1, 0}, -1), 1.0);
}

TEST_F(AmbientOcclusionTest, PerVertexValuesAreThreadIndependentAndReachTheRay) {
    PackedObjDB floor;
    for (int i = 0; i < 6; ++i)
        addQuadY(floor, 0.0, i, 0.0, i + 1, 6.0);
    ObjectP* ground = ObjectP::fromPackedGeometry(&scene, "floor", floor);
    ObjectP::fromPackedGeometry(&scene, "ball", sphere({3.0, 1.5, 3.0}, 1.0, 12, 24));
    buildTrees(scene);
    PackedObjDB* mesh = ground->geometryAt(kQualityRender, nullptr);
    ASSERT_NE(mesh, nullptr);

    omp_set_num_threads(1);
    computeVertexAmbient(ground, true, 64, 5.0);
    const std::vector<double> one(mesh->vertexValues().begin(), mesh->vertexValues().end());
    omp_set_num_threads(8);
    computeVertexAmbient(ground, true, 64, 5.0);
    const std::vector<double> eight(mesh->vertexValues().begin(), mesh->vertexValues().end());
    omp_set_num_threads(omp_get_num_procs());
    ASSERT_EQ(one.size(), static_cast<size_t>(mesh->vertexCount()));
    EXPECT_EQ(one, eight);
    // Corners under the ball are darker than the far corners.
    EXPECT_LT(*std::min_element(one.begin(), one.end()),
              *std::max_element(one.begin(), one.end()) - 0.02);

    Ray ray;
    ray.origin = {3.0, 5.0, 0.5};
    ray.direction = {0.0, -1.0, 0.0};
    ASSERT_TRUE(castSceneRay(ray, &scene, 0.0));
    EXPECT_GE(ray.vertexAmbient, 0.0);
    EXPECT_LE(ray.vertexAmbient, 1.0);

    computeVertexAmbient(ground, false, 64, 5.0);
    EXPECT_EQ(mesh->vertexValues().count(), 0);
    Ray again;
    again.origin = {3.0, 5.0, 0.5};
    again.direction = {0.0, -1.0, 0.0};
    ASSERT_TRUE(castSceneRay(again, &scene, 0.0));
    EXPECT_EQ(again.vertexAmbient, -1.0);
}

}  // namespace ambient_occlusion_test
