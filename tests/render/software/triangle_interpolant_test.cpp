/*
 * Builds a one-triangle mesh for each table row, prepares an interpolant with tangents requested,
 * samples it at one point and compares both tangents with the world directions in which u and v
 * grow.
 */
#include "render/software/triangle_interpolant.h"

#include <gtest/gtest.h>

#include "core/matrix4.h"
#include "geometry/packed_obj_db.h"
#include "render/software/fragment_rasterizer.h"

TEST(TriangleInterpolant, TangentsFollowTheTextureAxesInWorldSpace) {
    struct Case {
        const char* what;
        float uv[3][2];  // at the corners (0, 0, 0), (10, 0, 0), (0, 10, 0)
        Matrix4 world;
        Vector3 alongU;
        Vector3 alongV;
    };
    // In the third row u rises by 1 towards (0, 10, 0) and v falls by 1 towards (10, 0, 0), so v
    // grows along -x. The quarter turn carries x to y and y to -x.
    const Case cases[] = {
        {"u along x, v along y",
         {{0, 0}, {1, 0}, {0, 1}},
         Matrix4::identity(),
         {1, 0, 0},
         {0, 1, 0}},
        {"u twice as fast: still unit",
         {{0, 0}, {2, 0}, {0, 1}},
         Matrix4::identity(),
         {1, 0, 0},
         {0, 1, 0}},
        {"u along y, v along -x",
         {{0, 0}, {0, -1}, {1, 0}},
         Matrix4::identity(),
         {0, 1, 0},
         {-1, 0, 0}},
        {"turned a quarter about z",
         {{0, 0}, {1, 0}, {0, 1}},
         Matrix4::rotationBetween({1, 0, 0}, {0, 1, 0}),
         {0, 1, 0},
         {-1, 0, 0}},
        {"texture coordinates all alike",
         {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}},
         Matrix4::identity(),
         {0, 0, 0},
         {0, 0, 0}},
    };
    for (const Case& c : cases) {
        PackedObjDB mesh;
        const float corners[3][2] = {{0, 0}, {10, 0}, {0, 10}};
        int ids[3];
        for (int i = 0; i < 3; ++i)
            ids[i] = mesh.addPackedVertex(corners[i][0], corners[i][1], 0.0f, c.uv[i][0],
                                          c.uv[i][1], 0.0f, 0.0f, 1.0f);
        mesh.appendPolygon(3, ids, 0, 0, 0);
        mesh.setFlags(PackedObjDB::kHasTexCoords | PackedObjDB::kHasNormals);
        RasterObject object;
        // The object keeps a pointer, so the mesh must outlive it.
        object.mesh = &mesh;
        object.world = c.world;
        object.faceBack = {0};
        TriangleInterpolant t;
        // Even the row with no texture gradient must prepare successfully; a failure here ends the
        // whole test.
        ASSERT_TRUE(t.prepare(object, 0, 0, TriangleInterpolant::kTangents)) << c.what;
        SurfaceSample s;
        const double corner[4] = {0.3, 0.3, 0.3, 0.3};
        t.evaluate(s, 0.3, 0.3, corner, corner);
        // The difference's length checks direction, sign and unit length together, and a NaN
        // tangent fails too.
        EXPECT_NEAR((s.tangentA - c.alongU).length(), 0.0, 1e-6) << c.what;
        EXPECT_NEAR((s.tangentB - c.alongV).length(), 0.0, 1e-6) << c.what;
    }
}
