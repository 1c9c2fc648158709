/*
 * Checks the meshes that buildPrimitiveMesh makes from a PrimitiveSettings: their counts, bounds,
 * normals, winding, parts, texture coordinates and handling of bad values. Tests fill the settings
 * through request or startValues, pass them to build, and read back the packed vertices and the
 * elements, which refer to ranges of one shared index list. A fake image source stands in for the
 * optional third argument and shows when material mapping happens relative to the recomputing of
 * normals. Many checks name vertices by number, so they depend on the order in which parts, rows
 * and columns are built.
 */
#include "objects/primitive_mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/vector3.h"
#include "geometry/packed_obj_db.h"
#include "objects/primitive_settings.h"

namespace primitive_mesh_test {

// What the three sizes mean depends on the type: radii for a sphere, full extents for a cube, and
// for a torus the two ring radii and then the tube radius. Fields not set here keep their
// defaults.
PrimitiveSettings request(int type, double w, double h, double d, int n) {
    PrimitiveSettings r;
    r.primitiveType = type;
    r.primVal1 = w;
    r.primVal2 = h;
    r.primVal3 = d;
    r.resolution = n;
    return r;
}

// A failed build is reported but doesn't stop the test, because the mesh still has to be returned.
// Requests that should fail therefore call buildPrimitiveMesh directly.
PackedObjDB build(const PrimitiveSettings& r, const PrimitiveImageSize* image = nullptr) {
    PackedObjDB mesh;
    EXPECT_EQ(buildPrimitiveMesh(r, mesh, image), 0);
    return mesh;
}

// An element holds no indices itself, only where its run starts in the mesh's shared list and how
// long it is.
std::vector<int> indicesOf(const PackedObjDB& mesh, int element) {
    const PackedElement* e = mesh.elementRecord(element);
    std::vector<int> out;
    for (int k = 0; k < e->count; ++k)
        out.push_back(mesh.indexList()[e->first + k]);
    return out;
}

// Widens the stored floats to the doubles of Vector3, which loses nothing, so positions can be
// compared exactly.
Vector3 positionOf(const PackedVertex& v) {
    return {v.x, v.y, v.z};
}

// Gives the material numbers in build order, with each unbroken run reduced to one entry. A part
// whose polygons were split by another part's would show up twice, so this also checks that parts
// stay together.
std::vector<int> materialsOf(const PackedObjDB& mesh) {
    std::vector<int> out;
    for (int i = 0; i < mesh.elementCount(); ++i) {
        const int m = mesh.elementRecord(i)->material;
        if (out.empty() || out.back() != m) out.push_back(m);
    }
    return out;
}

// Every type with the values the create command starts with.
PrimitiveSettings startValues(int type, int n) {
    switch (type) {
        case kPrimitiveSphere:
            return request(type, 50, 50, 50, n);
        case kPrimitivePlane:
        case kPrimitiveFloor:
            return request(type, 100, 100, 0, n);
        case kPrimitiveCube:
            return request(type, 100, 100, 100, n);
        case kPrimitiveSlab:
            return request(type, 100, 5, 100, n);
        case kPrimitiveCylinder:
        case kPrimitiveCone:
            return request(type, 50, 100, 50, n);
        case kPrimitiveTorus:
            return request(type, 50, 50, 12, n);
        // Pyramids use these sizes, and so do the types that build nothing and the unknown type
        // numbers in the count test.
        default:
            return request(type, 100, 100, 100, n);
    }
}

// The types that produce geometry. Disk, null and group null are left out because they build empty
// meshes, which would make the loops over vertices pass without checking anything.
const int kMeshTypes[] = {kPrimitiveSphere,   kPrimitivePlane,    kPrimitiveFloor, kPrimitiveCube,
                          kPrimitiveSlab,     kPrimitiveCylinder, kPrimitiveCone,  kPrimitiveTorus,
                          kPrimitivePyramid3, kPrimitivePyramid4};

TEST(PrimitiveMesh, CountsPerTypeAndResolution) {
    struct Row {
        int type;
        int n;
        int vertices;
        int polygons;
    };
    // A grid of R by C cells has (R + 1) * (C + 1) vertices, so the sphere at 20 has 22 * 44
    // polygons and 23 * 45 vertices. Flat faces don't share vertices: the cube at 2 has 6 * 9 =
    // 54. A cap adds a centre and a ring: the cylinder's 92 is 2 * (1 + 45), with 44 triangles to
    // each cap. Triangular pyramid faces still use a full square grid.
    const Row rows[] = {
        {kPrimitiveSphere, 1, 15, 8},
        {kPrimitiveSphere, 2, 45, 32},
        {kPrimitiveSphere, 3, 45, 32},
        {kPrimitiveSphere, 20, 23 * 45, 22 * 44},
        {kPrimitiveSphere, 50, 53 * 105, 52 * 104},
        {kPrimitivePlane, 1, 4, 1},
        {kPrimitivePlane, 2, 9, 4},
        {kPrimitiveFloor, 20, 441, 400},
        {kPrimitiveCube, 1, 24, 6},
        {kPrimitiveCube, 2, 54, 24},
        {kPrimitiveSlab, 20, 6 * 441, 6 * 400},
        {kPrimitiveCylinder, 1, 10 + 12, 4 + 8},
        {kPrimitiveCylinder, 2, 54 + 20, 40 + 16},
        {kPrimitiveCylinder, 20, 42 * 45 + 92, 41 * 44 + 88},
        {kPrimitiveCone, 1, 10 + 6, 4 + 4},
        {kPrimitiveCone, 2, 54 + 10, 40 + 8},
        {kPrimitiveCone, 20, 42 * 45 + 46, 41 * 44 + 44},
        {kPrimitiveTorus, 1, 9 * 5, 32},
        {kPrimitiveTorus, 2, 17 * 9, 128},
        {kPrimitiveTorus, 20, 125 * 45, 124 * 44},
        {kPrimitivePyramid3, 1, 16, 4},
        {kPrimitivePyramid3, 20, 4 * 441, 1600},
        {kPrimitivePyramid4, 1, 20, 5},
        {kPrimitivePyramid4, 2, 45, 20},
        {kPrimitiveDisk, 20, 0, 0},
        {kPrimitiveNull, 20, 0, 0},
        {kPrimitiveGroupNull, 20, 0, 0},
        {0, 1, 15, 8},  // custom builds the sphere
        {99, 1, 15, 8},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "type " << row.type << " n " << row.n);
        const PackedObjDB mesh = build(startValues(row.type, row.n));
        EXPECT_EQ(mesh.vertexCount(), row.vertices);
        EXPECT_EQ(mesh.elementCount(), row.polygons);
        EXPECT_EQ(mesh.flags(), 3u);
        for (int i = 0; i < mesh.elementCount(); ++i) {
            EXPECT_EQ(mesh.elementRecord(i)->kind, 0);
            EXPECT_EQ(mesh.elementRecord(i)->tag, -1);
        }
    }
}

TEST(PrimitiveMesh, BoundsEqualTheSizes) {
    struct Row {
        PrimitiveSettings r;
        Vector3 lo, hi;
    };
    // Spheres reach their sizes on either side of the origin, while boxes and pyramids reach half
    // of them. A cylinder or cone mixes both: radii 10 and 15 in x and z, but a full height of 20,
    // so y runs from -10 to 10. The torus adds its tube to each ring radius: 50 + 12 = 62 in x, 40
    // + 12 = 52 in z, and 12 alone in y.
    const Row rows[] = {
        {request(kPrimitiveSphere, 50, 30, 20, 20), {-50, -30, -20}, {50, 30, 20}},
        {request(kPrimitivePlane, 100, 60, 0, 2), {-50, -30, 0}, {50, 30, 0}},
        {request(kPrimitiveFloor, 100, 60, 0, 2), {-50, 0, -30}, {50, 0, 30}},
        {request(kPrimitiveCube, 100, 60, 40, 2), {-50, -30, -20}, {50, 30, 20}},
        {request(kPrimitiveCylinder, 10, 20, 15, 2), {-10, -10, -15}, {10, 10, 15}},
        {request(kPrimitiveCone, 10, 20, 15, 2), {-10, -10, -15}, {10, 10, 15}},
        {request(kPrimitiveTorus, 50, 40, 12, 2), {-62, -12, -52}, {62, 12, 52}},
        {request(kPrimitivePyramid4, 10, 20, 30, 3), {-5, -10, -15}, {5, 10, 15}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "type " << row.r.primitiveType);
        const PackedObjDB mesh = build(row.r);
        // The limits start reversed, so the first vertex replaces both. An empty mesh would keep
        // these values and fail the checks.
        Vector3 lo{1e9, 1e9, 1e9}, hi{-1e9, -1e9, -1e9};
        for (const PackedVertex& v : mesh.vertices()) {
            lo = {std::min(lo.x, double{v.x}), std::min(lo.y, double{v.y}),
                  std::min(lo.z, double{v.z})};
            hi = {std::max(hi.x, double{v.x}), std::max(hi.y, double{v.y}),
                  std::max(hi.z, double{v.z})};
        }
        EXPECT_NEAR(lo.x, row.lo.x, 1e-3);
        EXPECT_NEAR(lo.y, row.lo.y, 1e-3);
        EXPECT_NEAR(lo.z, row.lo.z, 1e-3);
        EXPECT_NEAR(hi.x, row.hi.x, 1e-3);
        EXPECT_NEAR(hi.y, row.hi.y, 1e-3);
        EXPECT_NEAR(hi.z, row.hi.z, 1e-3);
    }
}

TEST(PrimitiveMesh, NormalsPointOutwardsAndAgreeWithTheWinding) {
    for (int type : kMeshTypes) {
        SCOPED_TRACE(testing::Message() << "type " << type);
        const PackedObjDB mesh = build(startValues(type, 3));
        // The test against the position only works for solids around the origin whose surface
        // faces away from it throughout. On a plane the product is 0, and on the inner side of a
        // torus the normals point back towards the axis.
        if (type == kPrimitiveSphere || type == kPrimitiveCube) {
            for (const PackedVertex& v : mesh.vertices()) {
                EXPECT_GT(v.nx * v.x + v.ny * v.y + v.nz * v.z, 0.0f);
                EXPECT_NEAR(std::sqrt(v.nx * v.nx + v.ny * v.ny + v.nz * v.nz), 1.0, 1e-5);
            }
        }
        // Each non-degenerate polygon turns the same way as the normals of its corners.
        for (int i = 0; i < mesh.elementCount(); ++i) {
            const std::vector<int> idx = indicesOf(mesh, i);
            const Plane plane =
                PackedObjDB::planeOfPolygon(mesh, idx.data(), static_cast<int>(idx.size()));
            // Grid cells that touch a pole or an apex can collapse to no area, and their plane is
            // then all zero. They have no direction to compare, and the strict check below would
            // fail on them.
            if (plane.a == 0 && plane.b == 0 && plane.c == 0) continue;
            const PackedVertex& v = mesh.vertices()[idx[0]];
            EXPECT_GT(plane.a * v.nx + plane.b * v.ny + plane.c * v.nz, 0.0) << "polygon " << i;
        }
    }
}

TEST(PrimitiveMesh, PartsAndSwitches) {
    struct Row {
        int type;
        int switchOff;  // 0: all on
        std::vector<int> parts;
    };
    // Parts come in build order, not number order: the cube ends with 5, 4. Its switches don't
    // follow the part numbers either: switch 2 removes part 2, switch 3 removes part 4 and switch
    // 4 removes part 1. On a cone, switch 2 removes part 2 and switch 3 does nothing; the sphere
    // and the torus keep their only part with switch 1 off.
    const Row rows[] = {
        {kPrimitiveCube, 0, {0, 1, 2, 3, 5, 4}},
        {kPrimitiveCube, 1, {1, 2, 3, 5, 4}},
        {kPrimitiveCube, 2, {0, 1, 3, 5, 4}},
        {kPrimitiveCube, 3, {0, 1, 2, 3, 5}},
        {kPrimitiveCube, 4, {0, 2, 3, 5, 4}},
        {kPrimitiveCube, 5, {0, 1, 2, 5, 4}},
        {kPrimitiveCube, 6, {0, 1, 2, 3, 4}},
        {kPrimitiveSlab, 0, {0, 1, 2, 3, 5, 4}},
        {kPrimitiveCylinder, 0, {0, 1, 2}},
        {kPrimitiveCylinder, 1, {1, 2}},
        {kPrimitiveCylinder, 2, {0, 2}},
        {kPrimitiveCylinder, 3, {0, 1}},
        {kPrimitiveCone, 0, {0, 2}},
        {kPrimitiveCone, 1, {2}},
        {kPrimitiveCone, 2, {0}},
        {kPrimitiveCone, 3, {0, 2}},
        {kPrimitivePyramid3, 0, {0, 1, 2, 3}},
        {kPrimitivePyramid3, 2, {0, 2, 3}},
        {kPrimitivePyramid3, 4, {0, 1, 2}},
        {kPrimitivePyramid4, 0, {0, 1, 2, 3, 4}},
        {kPrimitivePyramid4, 3, {0, 1, 3, 4}},
        {kPrimitivePyramid4, 5, {0, 1, 2, 3}},
        {kPrimitiveSphere, 1, {0}},
        {kPrimitiveTorus, 1, {0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "type " << row.type << " off " << row.switchOff);
        PrimitiveSettings r = startValues(row.type, 2);
        // Pointers to the fields let a row name its switch by number, counted from 1, so 0 is free
        // to mean that all stay on.
        bool* switches[] = {&r.faceOn1, &r.faceOn2, &r.faceOn3, &r.faceOn4, &r.faceOn5, &r.faceOn6};
        if (row.switchOff > 0) *switches[row.switchOff - 1] = false;
        const PackedObjDB mesh = build(r);
        EXPECT_EQ(materialsOf(mesh), row.parts);
        // In these rows the sphere carries 1 as its second material whatever its first is; the
        // other types repeat the polygon's own material.
        const int second = row.type == kPrimitiveSphere ? 1 : -1;
        for (int i = 0; i < mesh.elementCount(); ++i) {
            const PackedElement* e = mesh.elementRecord(i);
            EXPECT_EQ(e->secondMaterial, second >= 0 ? second : e->material);
        }
    }
    // A part switched off adds no vertices: the later parts start at 0.
    PrimitiveSettings r = request(kPrimitiveCube, 100, 100, 100, 1);
    r.faceOn1 = false;
    const PackedObjDB mesh = build(r);
    // Four of the cube's 24 vertices go with the missing face. The first polygon then belongs to
    // part 1 and uses indices 0 to 3, which shows that later parts are numbered from what was
    // really added.
    EXPECT_EQ(mesh.vertexCount(), 20);
    EXPECT_EQ(mesh.elementRecord(0)->material, 1);
    EXPECT_EQ(indicesOf(mesh, 0), (std::vector<int>{3, 2, 0, 1}));
}

TEST(PrimitiveMesh, PlanePatternsAndEdgeInset) {
    PrimitiveSettings r = request(kPrimitivePlane, 100, 100, 0, 2);
    PackedObjDB mesh = build(r);
    ASSERT_EQ(mesh.vertexCount(), 9);
    const PackedVertex& first = mesh.vertices()[0];
    const PackedVertex& last = mesh.vertices()[8];
    EXPECT_EQ(positionOf(first), (Vector3{-50, -50, 0}));
    EXPECT_EQ(positionOf(last), (Vector3{50, 50, 0}));
    // The texture coordinates of a plane stop 0.003 short of the image edge on each side, while
    // the middle vertex stays at 0.5.
    EXPECT_FLOAT_EQ(first.u, 0.003f);
    EXPECT_FLOAT_EQ(mesh.vertices()[4].u, 0.5f);
    EXPECT_FLOAT_EQ(last.v, 0.997f);
    EXPECT_EQ(first.nz, -1.0f);
    // Vertices are numbered row by row, three to a row, so vertex 4 is the middle. Each quad
    // starts at its corner with the highest row and column; 4, 1, 0, 3 runs clockwise seen from
    // +z, which matches the normal of -1 in z.
    const std::vector<std::vector<int>> quads = {
        {4, 1, 0, 3}, {5, 2, 1, 4}, {7, 4, 3, 6}, {8, 5, 4, 7}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(indicesOf(mesh, i), quads[static_cast<size_t>(i)]);
        EXPECT_EQ(mesh.elementRecord(i)->secondMaterial, 0);
    }

    r.meshType = 1;
    mesh = build(r);
    // Each quad is cut from its first corner to its third: 4, 1, 0, 3 becomes 4, 1, 0 and 4, 0, 3.
    // Both halves keep the turning direction of the quad.
    const std::vector<std::vector<int>> tris = {{4, 1, 0}, {4, 0, 3}, {5, 2, 1}, {5, 1, 4},
                                                {7, 4, 3}, {7, 3, 6}, {8, 5, 4}, {8, 4, 7}};
    ASSERT_EQ(mesh.elementCount(), 8);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(indicesOf(mesh, i), tris[static_cast<size_t>(i)]);
        EXPECT_EQ(mesh.elementRecord(i)->secondMaterial, 1);
    }

    struct Pattern {
        int meshType;
        int polygons;
        std::vector<int> firstPolygon;
    };
    // Types 2 and 5 start with a cut along the other diagonal, 1 to 3; type 3 gives quads again.
    // Types 4 and 7 still build the nine vertices but no polygons, so a mesh with vertices may
    // have no elements.
    const Pattern patterns[] = {{2, 8, {4, 1, 3}}, {3, 4, {4, 1, 0, 3}}, {4, 0, {}},
                                {5, 8, {4, 1, 3}}, {6, 8, {4, 1, 0}},    {7, 0, {}}};
    for (const Pattern& p : patterns) {
        SCOPED_TRACE(testing::Message() << "meshType " << p.meshType);
        r.meshType = p.meshType;
        mesh = build(r);
        EXPECT_EQ(mesh.vertexCount(), 9);
        EXPECT_EQ(mesh.elementCount(), p.polygons);
        if (p.polygons > 0) {
            EXPECT_EQ(indicesOf(mesh, 0), p.firstPolygon);
        }
    }
    // meshType 6 alternates: the cell ending at (2, 1) is cut the other way.
    r.meshType = 6;
    mesh = build(r);
    // Polygon 2 is the first triangle of the second cell, whose corners are 5, 2, 1, 4. It is cut
    // along 2 to 4, where the first cell was cut along 4 to 0.
    EXPECT_EQ(indicesOf(mesh, 2), (std::vector<int>{5, 2, 4}));

    r = request(kPrimitiveFloor, 100, 100, 0, 2);
    mesh = build(r);
    // The floor lies in x and z and faces up. Its v runs against the plane's: the first vertex has
    // 0.997 where the plane's has 0.003.
    const PackedVertex& f = mesh.vertices()[0];
    EXPECT_EQ(positionOf(f), (Vector3{-50, 0, -50}));
    EXPECT_FLOAT_EQ(f.u, 0.003f);
    EXPECT_FLOAT_EQ(f.v, 0.997f);
    EXPECT_EQ(f.ny, 1.0f);

    r = request(kPrimitivePlane, 100, 100, 0, 7);
    // Subdivisions given per axis take precedence over the resolution: (3 + 1) * (2 + 1) = 12
    // vertices, where a resolution of 7 would give 64.
    r.subdivisionsX = 3;
    r.subdivisionsY = 2;
    EXPECT_EQ(build(r).vertexCount(), 12);
}

TEST(PrimitiveMesh, FlipVFlipsEveryV) {
    for (int type : kMeshTypes) {
        SCOPED_TRACE(testing::Message() << "type " << type);
        PrimitiveSettings r = startValues(type, 2);
        const PackedObjDB plain = build(r);
        r.flipV = true;
        const PackedObjDB flipped = build(r);
        ASSERT_EQ(plain.vertexCount(), flipped.vertexCount());
        // Only v may change, to 1 - v. Comparing by index works because the flip leaves the number
        // and order of vertices alone.
        for (int i = 0; i < plain.vertexCount(); ++i) {
            const PackedVertex& a = plain.vertices()[i];
            const PackedVertex& b = flipped.vertices()[i];
            EXPECT_NEAR(b.v, 1.0f - a.v, 1e-6);
            EXPECT_EQ(a.u, b.u);
            EXPECT_EQ(a.x, b.x);
        }
    }
    // Cap centres stay at the middle of the image.
    PrimitiveSettings r = request(kPrimitiveCylinder, 10, 20, 10, 2);
    r.flipV = true;
    // Without the side, the first cap starts the mesh, so vertex 0 is its centre.
    r.faceOn1 = false;
    const PackedObjDB caps = build(r);
    EXPECT_EQ(caps.vertices()[0].v, 0.5f);
}

TEST(PrimitiveMesh, SphereSeamAndPoles) {
    const PackedObjDB mesh = build(request(kPrimitiveSphere, 50, 40, 30, 50));
    const int columns = 105;
    ASSERT_EQ(mesh.vertexCount(), 53 * columns);
    for (int j = 0; j < 53; ++j) {
        // The first and last columns lie at exactly the same place but carry u = 0 and u = 1, so
        // the image closes at the seam instead of running backwards across the last cell. The
        // positions are compared exactly, because even a rounding difference between the two
        // columns would leave a crack.
        const PackedVertex& a = mesh.vertices()[j * columns];
        const PackedVertex& b = mesh.vertices()[j * columns + 104];
        EXPECT_FLOAT_EQ(mesh.vertices()[j * columns + 103].u, 103.0f / 104.0f);
        EXPECT_EQ(b.u, 1.0f);
        EXPECT_EQ(a.u, 0.0f);
        EXPECT_EQ(positionOf(a), positionOf(b)) << "row " << j;
    }
    for (int i = 0; i < columns; ++i) {
        // Each pole is a whole row of vertices at one point, which lets every column keep its own
        // u there. The points must be exactly on the axis, with no remainder from the sine of pi.
        const PackedVertex& south = mesh.vertices()[i];
        const PackedVertex& north = mesh.vertices()[52 * columns + i];
        EXPECT_EQ(positionOf(south), (Vector3{0, -40, 0}));
        EXPECT_EQ(positionOf(north), (Vector3{0, 40, 0}));
        EXPECT_EQ(north.ny, 1.0f);
    }
}

TEST(PrimitiveMesh, ConeApexAndPyramidNormals) {
    const PackedObjDB cone = build(request(kPrimitiveCone, 10, 30, 10, 1));
    // Height over radius, 30 / 10. Apex normals are expected to be short, 0.01 * sqrt(1 + 9), or
    // about 0.0316, so code that reads them can't assume unit length.
    const double k = 3.0;
    for (int i = 0; i < 5; ++i) {
        const PackedVertex& v = cone.vertices()[5 + i];  // row R = 1
        EXPECT_NEAR(v.y, 15.0, 1e-6);
        EXPECT_NEAR(std::hypot(v.x, v.z), 0.0, 1e-6);
        EXPECT_NEAR(std::sqrt(v.nx * v.nx + v.ny * v.ny + v.nz * v.nz), 0.01 * std::sqrt(1 + k * k),
                    1e-6);
    }
    const PackedObjDB pyramid = build(request(kPrimitivePyramid4, 10, 20, 30, 1));
    // At resolution 1 the first face owns vertices 0 to 3, and all four share one flat unit
    // normal.
    for (int i = 0; i < 4; ++i) {
        const PackedVertex& v = pyramid.vertices()[i];
        EXPECT_NEAR(v.nx, 0.0, 1e-6);
        EXPECT_NEAR(v.ny, 0.3511, 1e-4);
        EXPECT_NEAR(v.nz, 0.9363, 1e-4);
    }
}

// Reports one image size for part 0 and counts the mapping calls.
class FakeImage : public PrimitiveImageSize {
  public:
    bool imageSizeForPart(int part, int& width, int& height) const override {
        // Returning false means that the part has no image, and the size outputs are left unset.
        if (part != 0) return false;
        width = w;
        height = h;
        return true;
    }
    void applyMaterialMapping(PackedObjDB& mesh) const override {
        ++mappings;
        // Keeps the first normal as it was when mapping ran, so a test can tell whether normals
        // were recomputed before or after that. An empty mesh records 0.
        normalsSeen = mesh.vertexCount() > 0 ? mesh.vertices()[0].nz : 0.0f;
    }
    int w = 200;
    int h = 100;
    // Mutable because the interface's methods are const, yet the fake has to record its calls.
    mutable int mappings = 0;
    mutable float normalsSeen = 0.0f;
};

TEST(PrimitiveMesh, ImageFitKeepsProportions) {
    FakeImage image;
    PackedObjDB mesh = build(request(kPrimitivePlane, 100, 100, 0, 2), &image);
    float uMin = 1, uMax = 0, vMin = 1, vMax = 0;
    for (const PackedVertex& v : mesh.vertices()) {
        uMin = std::min(uMin, v.u);
        uMax = std::max(uMax, v.u);
        vMin = std::min(vMin, v.v);
        vMax = std::max(vMax, v.v);
    }
    // The image is twice as wide as it is high and the plane is square, so u shrinks by half about
    // the middle: 0.5 - 0.497 / 2 = 0.2515 and 0.5 + 0.497 / 2 = 0.7485. The range of v keeps its
    // inset.
    EXPECT_NEAR(uMin, 0.2515, 1e-6);
    EXPECT_NEAR(uMax, 0.7485, 1e-6);
    EXPECT_FLOAT_EQ(vMin, 0.003f);
    EXPECT_FLOAT_EQ(vMax, 0.997f);
    EXPECT_EQ(image.mappings, 1);

    // A tall image squeezes v instead; only part 0 (the cube's front) is touched.
    image.w = 100;
    image.h = 200;
    mesh = build(request(kPrimitiveCube, 100, 100, 100, 1), &image);
    // The front's v goes from 0 and 1 to 0.25 and 0.75. The cube has no edge inset, so its
    // untouched u is exactly 0.
    EXPECT_FLOAT_EQ(mesh.vertices()[0].v, 0.25f);
    EXPECT_FLOAT_EQ(mesh.vertices()[3].v, 0.75f);
    EXPECT_FLOAT_EQ(mesh.vertices()[0].u, 0.0f);
    EXPECT_FLOAT_EQ(mesh.vertices()[7].v, 1.0f);  // back face, untouched

    // A plane of no height has no proportion to keep: coordinates stay finite.
    mesh = build(request(kPrimitivePlane, 100, 0, 0, 2), &image);
    for (const PackedVertex& v : mesh.vertices())
        EXPECT_TRUE(std::isfinite(v.u) && std::isfinite(v.v));
}

TEST(PrimitiveMesh, ShadingAngleRecomputesNormalsAfterMapping) {
    FakeImage image;
    PrimitiveSettings r = request(kPrimitivePlane, 100, 100, 0, 2);
    // A negative angle keeps the normals that the builder made; from 0 upwards they are recomputed
    // from the polygons.
    r.shadingAngle = -1;
    EXPECT_EQ(build(r, &image).vertices()[0].nz, -1.0f);
    EXPECT_EQ(image.normalsSeen, -1.0f);

    // Recomputed normals follow the winding; the mapping still saw the built ones.
    r.shadingAngle = 0;
    const PackedObjDB recomputed = build(r, &image);
    EXPECT_EQ(image.normalsSeen, -1.0f);
    EXPECT_EQ(recomputed.flags(), 3u);
    EXPECT_EQ(recomputed.vertices()[0].nz, -1.0f);
    const PackedObjDB sphere = build(request(kPrimitiveSphere, 50, 50, 50, 2));
    PrimitiveSettings hard = request(kPrimitiveSphere, 50, 50, 50, 2);
    hard.shadingAngle = 0;
    const PackedObjDB faceted = build(hard);
    // Hard edges may be made by adding vertices or by changing normals in place, and either counts
    // as a change. If the counts differ, the loop doesn't run, so it can't index past the shorter
    // mesh.
    bool changed = faceted.vertexCount() != sphere.vertexCount();
    for (int i = 0; !changed && i < sphere.vertexCount(); ++i)
        changed = std::fabs(faceted.vertices()[i].nx - sphere.vertices()[i].nx) > 0.01f;
    EXPECT_TRUE(changed);
}

TEST(PrimitiveMesh, BadRequestsGiveAClearResult) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Row {
        PrimitiveSettings r;
        int result;
    };
    PrimitiveSettings hugeSubdivisions = request(kPrimitivePlane, 10, 10, 0, 1);
    // One more than this no longer fits an int, so the size check has to come before any vertex
    // count is worked out in that type.
    hugeSubdivisions.subdivisionsX = 2147483647;
    hugeSubdivisions.subdivisionsY = 2147483647;
    // A NaN or infinite value is refused only if the type reads it. Negative sizes fail too,
    // though zero is allowed, as the end of this test shows. A sphere at 100000 has about twice as
    // many columns as rows, some 2e10 vertices, far beyond the range of int.
    const Row rows[] = {
        {request(kPrimitiveSphere, nan, 10, 10, 2), -1},
        {request(kPrimitiveTorus, 10, 10, inf, 2), -1},
        {request(kPrimitiveCube, 10, -1, 10, 2), -1},
        {request(kPrimitiveTorus, 10, 10, 10, 2147483647), -1},
        {request(kPrimitiveSphere, 10, 10, 10, 100000), -1},
        {hugeSubdivisions, -1},
        {request(kPrimitiveDisk, nan, nan, nan, 2), 0},  // reads no value
        {request(kPrimitivePlane, 10, 10, nan, 2), 0},   // depth not used by a plane
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "type " << row.r.primitiveType);
        PackedObjDB mesh;
        // A vertex left from earlier use shows that a failed build clears the mesh rather than
        // returning with old content.
        mesh.addPackedVertex(1, 2, 3, 0, 0, 0, 0, 1);
        EXPECT_EQ(buildPrimitiveMesh(row.r, mesh, nullptr), row.result);
        EXPECT_EQ(mesh.flags(), 3u);
        if (row.result < 0) {
            EXPECT_EQ(mesh.vertexCount(), 0);
            EXPECT_EQ(mesh.elementCount(), 0);
        }
    }
    // Resolutions below 1 count as 1.
    for (int n : {0, -7, -2147483647 - 1})
        EXPECT_EQ(build(request(kPrimitiveSphere, 1, 1, 1, n)).vertexCount(), 15);

    // Zero sizes build the usual counts with finite numbers throughout.
    for (int type : kMeshTypes) {
        SCOPED_TRACE(testing::Message() << "zero type " << type);
        PrimitiveSettings r = request(type, 0, 0, 0, 2);
        // The angle forces normals to be recomputed from polygons without area, and the image asks
        // for a proportion of zero sizes. Both could divide by zero and leave NaN in the vertices.
        r.shadingAngle = 30;
        FakeImage image;
        const PackedObjDB mesh = build(r, &image);
        EXPECT_EQ(mesh.vertexCount(), build(startValues(type, 2)).vertexCount());
        for (const PackedVertex& v : mesh.vertices()) {
            const float all[] = {v.u, v.v, v.nx, v.ny, v.nz, v.x, v.y, v.z};
            for (float f : all)
                ASSERT_TRUE(std::isfinite(f));
        }
    }
}

TEST(PrimitiveSettings, DiffersAndClone) {
    PrimitiveSettings a = request(kPrimitiveCube, 1, 2, 3, 4);
    // The copy is restored from a before each change, so each check rests on a single field.
    PrimitiveSettings b = a;
    EXPECT_FALSE(a.differs(b));
    b.faceOn4 = false;
    EXPECT_TRUE(a.differs(b));
    b = a;
    b.shadingAngle = 10;
    EXPECT_TRUE(a.differs(b));
    b = a;
    // A forced rebuild counts as a difference even with equal values, and whichever side carries
    // the flag.
    b.forceRebuild = true;
    EXPECT_TRUE(a.differs(b));
    EXPECT_TRUE(b.differs(a));
    const std::unique_ptr<Settings> copy = b.clone();
    // The cast relies on clone returning the same derived type. The reference is good only while
    // copy owns the object.
    const auto& c = static_cast<const PrimitiveSettings&>(*copy);
    EXPECT_TRUE(c.forceRebuild);
    EXPECT_EQ(c.primVal3, 3.0);
    EXPECT_EQ(c.resolution, 4);
}

}  // namespace primitive_mesh_test
