#include "geometry/obj_db.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>
#include <vector>

#include "core/matrix4.h"

namespace obj_db_smoothing_test {

constexpr double kTol = 1e-9;

// Unit cube: 8 shared positions (corner i at (i&1, i&2, i&4)) and 6 outward quads, tags 70-75.
void fillCube(ObjDB& db) {
    for (int i = 0; i < 8; ++i)
        db.addVertex({(i & 1) ? 1.0 : 0.0, (i & 2) ? 1.0 : 0.0, (i & 4) ? 1.0 : 0.0});
    const int faces[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4},
                             {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
    for (int f = 0; f < 6; ++f)
        db.addElement(0, 0, 4, faces[f], 0, nullptr, 0, nullptr, 70 + f);
}

void expectNear(const Vector3& got, const Vector3& want) {
    EXPECT_NEAR(got.x, want.x, kTol);
    EXPECT_NEAR(got.y, want.y, kTol);
    EXPECT_NEAR(got.z, want.z, kTol);
}

std::vector<int> tags(ObjDB& db) {
    std::vector<int> out;
    for (int i = 0; i < db.elementCount(); ++i)
        out.push_back(db.elementRecord(i)->tag);
    return out;
}

// A triangle through position 0 (the origin) whose face normal is turned by degrees about y from
// +z; the origin sits at corner place `corner`.
void addTiltedTriangle(ObjDB& db, double degrees, int corner) {
    const double a = degrees * std::numbers::pi / 180.0;
    const int p1 = db.addVertex({std::cos(a), 0.0, -std::sin(a)});
    const int p2 = db.addVertex({0.0, 1.0, 0.0});
    std::vector<int> run = {0, p1, p2};
    std::rotate(run.begin(), run.end() - corner, run.end());
    db.addElement(0, 0, 3, run.data(), 0, nullptr, 0, nullptr, -1);
}

// Distinct normal indices at the corners that name position 0.
std::set<int> normalsAtOrigin(ObjDB& db) {
    std::set<int> found;
    for (int i = 0; i < db.elementCount(); ++i) {
        const ObjDB::ElementRecord* e = db.elementRecord(i);
        for (int k = 0; k < e->count; ++k) {
            if (e->positions[k] == 0) found.insert(e->normals[k]);
        }
    }
    return found;
}

TEST(ObjDBSmoothing, CubeGroupsAndNormalsByAngle) {
    struct Case {
        double angle;
        std::vector<int> groups;
        int normals;
    };
    // 90 degrees smooths: the conversion factor puts the limit a little below 0.
    const Case cases[] = {{30.0, {0, 1, 2, 3, 4, 5}, 24},
                          {-1.0, {0, 1, 2, 3, 4, 5}, 24},
                          {89.0, {0, 1, 2, 3, 4, 5}, 24},
                          {90.0, {0, 0, 0, 0, 0, 0}, 8},
                          {100.0, {0, 0, 0, 0, 0, 0}, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        ObjDB db;
        fillCube(db);
        EXPECT_EQ(db.assignSmoothingGroups(c.angle), 0);
        EXPECT_EQ(tags(db), c.groups);

        EXPECT_EQ(db.computeNormals(c.angle), 0);
        ASSERT_EQ(db.normalCount(), c.normals);
        for (int i = 0; i < 6; ++i) {
            const ObjDB::ElementRecord* e = db.elementRecord(i);
            ASSERT_NE(e->normals, nullptr);
            for (int k = 0; k < 4; ++k) {
                const Vector3 n = db.normal(e->normals[k]);
                if (c.normals == 24) {
                    expectNear(n, db.elementNormal(i));
                } else {
                    // The unit sum of the three faces at the corner points away from the centre.
                    const Vector3 p = db.vertex(e->positions[k]) - Vector3{0.5, 0.5, 0.5};
                    expectNear(n, (p * 2.0).normalized());
                }
            }
        }
        // Positions and the tags of the groups stay.
        EXPECT_EQ(db.vertexCount(), 8);
        EXPECT_EQ(tags(db), c.groups);
    }
}

TEST(ObjDBSmoothing, SphereOfSharedPositionsFormsOneGroup) {
    // A UV sphere of quads sharing positions: neighbouring faces differ by 30 degrees at most.
    ObjDB db;
    const int rings = 12, segments = 24;
    db.addVertex({0, 0, 1});
    for (int r = 1; r < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            const double th = std::numbers::pi * r / rings;
            const double ph = 2.0 * std::numbers::pi * s / segments;
            db.addVertex({std::sin(th) * std::cos(ph), std::sin(th) * std::sin(ph), std::cos(th)});
        }
    }
    const int south = db.addVertex({0, 0, -1});
    const auto at = [&](int r, int s) { return 1 + (r - 1) * segments + (s % segments); };
    for (int s = 0; s < segments; ++s) {
        const int cap[3] = {0, at(1, s), at(1, s + 1)};
        db.addElement(0, 0, 3, cap, 0, nullptr, 0, nullptr, -1);
        for (int r = 1; r + 1 < rings; ++r) {
            const int quad[4] = {at(r, s), at(r + 1, s), at(r + 1, s + 1), at(r, s + 1)};
            db.addElement(0, 0, 4, quad, 0, nullptr, 0, nullptr, -1);
        }
        const int bottom[3] = {south, at(rings - 1, s + 1), at(rings - 1, s)};
        db.addElement(0, 0, 3, bottom, 0, nullptr, 0, nullptr, -1);
    }
    db.assignSmoothingGroups(40.0);
    for (int tag : tags(db))
        EXPECT_EQ(tag, 0);
    db.computeNormals(40.0);
    // One normal per position, each close to the outward direction.
    ASSERT_EQ(db.normalCount(), db.vertexCount());
    for (int i = 0; i < db.elementCount(); ++i) {
        const ObjDB::ElementRecord* e = db.elementRecord(i);
        for (int k = 0; k < e->count; ++k) {
            const Vector3 n = db.normal(e->normals[k]);
            EXPECT_GT(Vector3::dot(n, db.vertex(e->positions[k])), 0.98);
        }
    }
}

TEST(ObjDBSmoothing, FacesMeetOnlyThroughSharedPositionIndices) {
    // Two triangles of one plane, the shared edge given by separate positions.
    ObjDB db;
    for (const Vector3& p : {Vector3{0, 0, 0}, Vector3{1, 0, 0}, Vector3{0, 1, 0}, Vector3{1, 0, 0},
                             Vector3{1, 1, 0}, Vector3{0, 1, 0}})
        db.addVertex(p);
    const int a[3] = {0, 1, 2};
    const int b[3] = {3, 4, 5};
    db.addElement(0, 0, 3, a, 0, nullptr, 0, nullptr, -1);
    db.addElement(0, 0, 3, b, 0, nullptr, 0, nullptr, -1);
    db.assignSmoothingGroups(60.0);
    EXPECT_EQ(tags(db), (std::vector<int>{0, 1}));
    db.computeNormals(60.0);
    EXPECT_EQ(db.normalCount(), 6);
}

TEST(ObjDBSmoothing, NormalsCompareWithTheFirstCornerOnly) {
    // Faces at -40, 0 and +40 degrees around one position, limit 50 degrees: each outer face is
    // within the angle of the middle one, but not of the other outer face.
    struct Case {
        int middleCorner;  // corner place of the shared position in the middle face
        size_t normals;
    };
    // The middle face first in the sorted order takes both outer faces in; an outer face first
    // takes the middle one and leaves the other outer face a normal of its own.
    const Case cases[] = {{0, 1}, {2, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.middleCorner);
        ObjDB db;
        db.addVertex({0, 0, 0});
        addTiltedTriangle(db, -40.0, 1);
        addTiltedTriangle(db, 0.0, c.middleCorner);
        addTiltedTriangle(db, 40.0, c.middleCorner == 0 ? 1 : 0);
        db.assignSmoothingGroups(50.0);
        EXPECT_EQ(tags(db), (std::vector<int>{0, 0, 0}));
        db.computeNormals(50.0);
        EXPECT_EQ(normalsAtOrigin(db).size(), c.normals);
    }
}

TEST(ObjDBSmoothing, JoinGroupsKeepsTheSmallestRoot) {
    DynArray<int> parents;
    for (int i = 0; i < 6; ++i)
        parents.append(i);
    EXPECT_EQ(ObjDB::joinGroups(parents, 4, 5), 0);
    EXPECT_EQ(ObjDB::joinGroups(parents, 5, 2), 0);
    EXPECT_EQ(ObjDB::joinGroups(parents, 3, 4), 0);
    EXPECT_EQ(ObjDB::joinGroups(parents, 6, 0), -1);
    EXPECT_EQ(ObjDB::joinGroups(parents, -1, 0), -1);
    // Groups {0}, {1} and {2, 3, 4, 5} rooted at their smallest elements.
    for (int i : {2, 3, 4, 5}) {
        int r = i;
        while (parents[r] != r)
            r = parents[r];
        EXPECT_EQ(r, 2) << i;
    }
    EXPECT_EQ(parents[0], 0);
    EXPECT_EQ(parents[1], 1);
}

TEST(ObjDBSmoothing, SortByDistanceFarthestFirst) {
    ObjDB db;
    // Triangles centred at x = 1, 5 and 3, and an element without vertices.
    for (double x : {1.0, 5.0, 3.0}) {
        const int p0 = db.addVertex({x - 0.5, 0, 0});
        db.addVertex({x + 0.5, 0, 0});
        db.addVertex({x, 1.5, 0});
        const int tri[3] = {p0, p0 + 1, p0 + 2};
        db.addElement(0, static_cast<int>(x), 3, tri, 0, nullptr, 0, nullptr, -1);
    }
    db.addElement(0, 99, 0, nullptr, 0, nullptr, 0, nullptr, -1);

    struct Case {
        Matrix4 matrix;
        std::vector<int> materials;
        std::vector<double> keys;
    };
    // Moving every position by -6 in x brings the element at 5 nearest.
    const Case cases[] = {
        {Matrix4::identity(),
         {5, 3, 1, 99},
         {std::hypot(5, 0.5), std::hypot(3, 0.5), std::hypot(1, 0.5), 0}},
        {Matrix4::translationMatrix(-6, 0, 0),
         {1, 3, 5, 99},
         {std::hypot(5, 0.5), std::hypot(3, 0.5), std::hypot(1, 0.5), 0}},
    };
    for (const Case& c : cases) {
        db.sortElementsByDistanceFrom({0, 0, 0}, c.matrix);
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(db.elementRecord(i)->material, c.materials[static_cast<size_t>(i)]);
            EXPECT_NEAR(db.elementRecord(i)->distanceKey, c.keys[static_cast<size_t>(i)], kTol);
        }
    }
    // The records moved with their lists.
    const ObjDB::ElementRecord* last = db.elementRecord(2);
    EXPECT_NEAR(db.vertex(last->positions[2]).x, 5.0, kTol);
    db.resetDistanceKeys();
    EXPECT_EQ(db.elementRecord(0)->distanceKey, -1.0);
}

TEST(ObjDBSmoothing, DiceIntoTilesCounts) {
    // A 2 x 2 square in z = 0 with a closing point, texture coordinates x/2, y/2, one normal,
    // material 3 and tag 9; and a polyline, which is never diced.
    ObjDB source;
    const Vector3 corners[5] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0, 0}};
    int list[5], tex[5], nrm[5];
    const int n0 = source.addNormal({0, 0, 1});
    for (int k = 0; k < 5; ++k) {
        list[k] = source.addVertex(corners[k]);
        tex[k] = source.addTexCoord({corners[k].x / 2, corners[k].y / 2, 0});
        nrm[k] = n0;
    }
    source.addElement(0, 3, 5, list, 5, tex, 5, nrm, 9);
    source.addElement(1, 3, 3, list, 0, nullptr, 0, nullptr, 9);

    struct Case {
        double sx, sy, sz, ox, oy, oz;
        int elements;
        int vertices;  // per element
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0, 1, 4},    // no tiles: the closing point is dropped
        {1, 1, 0, 0, 0, 0, 4, 4},    // four unit tiles
        {1, 0, 0, 0.5, 0, 0, 3, 4},  // strips [-0.5, 0.5), [0.5, 1.5), [1.5, 2.5)
        {0, 0, 5, 0, 0, 0, 1, 4},    // the square lies in one z slab
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elements);
        ObjDB target;
        EXPECT_EQ(ObjDB::diceIntoTiles(source, target, c.sx, c.sy, c.sz, c.ox, c.oy, c.oz), 0);
        ASSERT_EQ(target.elementCount(), c.elements);
        int positions = 0;
        double area = 0.0;
        for (int i = 0; i < c.elements; ++i) {
            const ObjDB::ElementRecord* e = target.elementRecord(i);
            EXPECT_EQ(e->count, c.vertices);
            EXPECT_EQ(e->material, 3);
            EXPECT_EQ(e->tag, -1);
            ASSERT_NE(e->texCoords, nullptr);
            ASSERT_NE(e->normals, nullptr);
            for (int k = 0; k < e->count; ++k) {
                const Vector3 p = target.vertex(e->positions[k]);
                expectNear(target.texCoord(e->texCoords[k]), {p.x / 2, p.y / 2, 0});
                expectNear(target.normal(e->normals[k]), {0, 0, 1});
            }
            const Box3 b = target.elementBounds(i);
            area += (b.xMax - b.xMin) * (b.yMax - b.yMin);
            positions += e->count;
        }
        // Fresh positions for every tile, and the tiles cover the square.
        EXPECT_EQ(target.vertexCount(), positions);
        EXPECT_NEAR(area, 4.0, kTol);
    }
}

TEST(ObjDBSmoothing, DiceIntoTilesKeepsLargePolygonsWhole) {
    // Far more vertices than the old fixed tiling buffer of 512 held.
    ObjDB source;
    const int n = 2000;
    std::vector<int> list;
    for (int k = 0; k < n; ++k) {
        const double a = 2.0 * std::numbers::pi * k / n;
        list.push_back(source.addVertex({100 * std::cos(a), 100 * std::sin(a), 0}));
    }
    source.addElement(0, 0, n, list.data(), 0, nullptr, 0, nullptr, -1);

    ObjDB whole;
    ObjDB::diceIntoTiles(source, whole, 0, 0, 0, 0, 0, 0);
    ASSERT_EQ(whole.elementCount(), 1);
    EXPECT_EQ(whole.elementRecord(0)->count, n);
    EXPECT_EQ(whole.elementRecord(0)->texCoords, nullptr);
    EXPECT_EQ(whole.elementRecord(0)->normals, nullptr);

    // Cut in half along x: every source vertex lands in one half, plus two crossings each.
    ObjDB halves;
    ObjDB::diceIntoTiles(source, halves, 200, 0, 0, 0, 0, 0);
    ASSERT_EQ(halves.elementCount(), 2);
    // A crossing within 0.03 of a vertex is not added again.
    const int total = halves.elementRecord(0)->count + halves.elementRecord(1)->count;
    EXPECT_GE(total, n);
    EXPECT_LE(total, n + 4);
}

}  // namespace obj_db_smoothing_test
