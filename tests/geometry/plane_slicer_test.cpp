#include "geometry/plane_slicer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

#include "geometry/packed_element.h"
#include "geometry/packed_obj_db.h"
#include "geometry/packed_vertex.h"
#include "geometry/plane.h"

namespace plane_slicer_test {

using Point = std::tuple<double, double, double>;
using Face = std::vector<Point>;

// Appends a polygon of its own vertices, normals along (0, 0, 1).
int addFace(PackedObjDB& db, const Face& face, int material = 3, int tag = 7, int kind = 0) {
    std::vector<int> idx;
    for (const auto& [x, y, z] : face)
        idx.push_back(db.addPackedVertex(static_cast<float>(x), static_cast<float>(y),
                                         static_cast<float>(z), 0.25f, 0.75f, 0.0f, 0.0f, 1.0f));
    return db.appendElement(kind, material, static_cast<int>(idx.size()), idx.data(), tag);
}

// The cube [lo, hi]^3, faces counter-clockwise seen from outside.
PackedObjDB cube(double lo = -1.0, double hi = 1.0) {
    PackedObjDB db;
    const double l = lo;
    const double h = hi;
    addFace(db, {{h, l, l}, {h, h, l}, {h, h, h}, {h, l, h}});  // +x
    addFace(db, {{l, l, l}, {l, l, h}, {l, h, h}, {l, h, l}});  // -x
    addFace(db, {{l, h, l}, {l, h, h}, {h, h, h}, {h, h, l}});  // +y
    addFace(db, {{l, l, l}, {h, l, l}, {h, l, h}, {l, l, h}});  // -y
    addFace(db, {{l, l, h}, {h, l, h}, {h, h, h}, {l, h, h}});  // +z
    addFace(db, {{l, l, l}, {l, h, l}, {h, h, l}, {h, l, l}});  // -z
    return db;
}

// A square tube around the z axis: outer half-width 2, inner 1, z from -1 to 1.
PackedObjDB ring() {
    PackedObjDB db;
    const double o = 2.0;
    const double i = 1.0;
    // Outer walls face out, inner walls face the axis.
    addFace(db, {{o, -o, -1}, {o, o, -1}, {o, o, 1}, {o, -o, 1}});
    addFace(db, {{o, o, -1}, {-o, o, -1}, {-o, o, 1}, {o, o, 1}});
    addFace(db, {{-o, o, -1}, {-o, -o, -1}, {-o, -o, 1}, {-o, o, 1}});
    addFace(db, {{-o, -o, -1}, {o, -o, -1}, {o, -o, 1}, {-o, -o, 1}});
    addFace(db, {{i, -i, -1}, {i, -i, 1}, {i, i, 1}, {i, i, -1}});
    addFace(db, {{i, i, -1}, {i, i, 1}, {-i, i, 1}, {-i, i, -1}});
    addFace(db, {{-i, i, -1}, {-i, i, 1}, {-i, -i, 1}, {-i, -i, -1}});
    addFace(db, {{-i, -i, -1}, {-i, -i, 1}, {i, -i, 1}, {i, -i, -1}});
    // Top (z = 1) and bottom (z = -1) rims, one trapezoid per side.
    const double oc[4][2] = {{o, -o}, {o, o}, {-o, o}, {-o, -o}};
    const double ic[4][2] = {{i, -i}, {i, i}, {-i, i}, {-i, -i}};
    for (int s = 0; s < 4; ++s) {
        const int n = (s + 1) % 4;
        addFace(db, {{oc[s][0], oc[s][1], 1},
                     {oc[n][0], oc[n][1], 1},
                     {ic[n][0], ic[n][1], 1},
                     {ic[s][0], ic[s][1], 1}});
        addFace(db, {{oc[s][0], oc[s][1], -1},
                     {ic[s][0], ic[s][1], -1},
                     {ic[n][0], ic[n][1], -1},
                     {oc[n][0], oc[n][1], -1}});
    }
    return db;
}

Plane planeOf(double a, double b, double c, double d) {
    Plane p;
    p.set(a, b, c, d);
    return p;
}

std::vector<PackedVertex> run(const PackedObjDB& db, int e) {
    const PackedElement& r = *db.elementRecord(e);
    std::vector<PackedVertex> out;
    for (int k = 0; k < r.count; ++k)
        out.push_back(db.vertices()[db.indexList()[r.first + k]]);
    return out;
}

using Key = std::tuple<long, long, long>;

Key keyOf(const PackedVertex& v) {
    return {std::lround(v.x * 1000.0), std::lround(v.y * 1000.0), std::lround(v.z * 1000.0)};
}

// Closed and consistently oriented: every directed edge appears once, and so does its reverse.
void expectWatertight(const PackedObjDB& db) {
    std::map<std::pair<Key, Key>, int> edges;
    for (int e = 0; e < db.elementCount(); ++e) {
        const std::vector<PackedVertex> vs = run(db, e);
        for (size_t k = 0; k < vs.size(); ++k) {
            const Key a = keyOf(vs[k]);
            const Key b = keyOf(vs[(k + 1) % vs.size()]);
            if (a != b) ++edges[{a, b}];
        }
    }
    ASSERT_FALSE(edges.empty());
    for (const auto& [edge, n] : edges) {
        EXPECT_EQ(n, 1);
        const auto back = edges.find({edge.second, edge.first});
        EXPECT_TRUE(back != edges.end() && back->second == 1);
    }
}

Vector3 centreOf(const PackedObjDB& db) {
    Box3 box;
    for (const PackedVertex& v : db.vertices())
        box.include({v.x, v.y, v.z});
    return box.center();
}

TEST(PlaneSlicer, CubeCutThroughItsMiddleGivesTwoClosedHalves) {
    struct Case {
        double a, b, c, d;
    };
    const Case cases[] = {
        {0, 0, 1, 0}, {0, 0, -1, 0}, {1, 0, 0, 0}, {0, -1, 0, 0.5}, {-1, 0, 0, -0.25},
    };
    const PackedObjDB source = cube();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " " << c.b << " " << c.c << " " << c.d);
        PackedObjDB pos;
        PackedObjDB neg;
        const Plane plane = planeOf(c.a, c.b, c.c, c.d);
        EXPECT_TRUE(PlaneSlicer::sliceByPlane(source, true, 9, plane, pos, neg));
        for (PackedObjDB* half : {&pos, &neg}) {
            ASSERT_EQ(half->elementCount(), 6);
            int quads = 0;
            for (int e = 0; e < 5; ++e) {
                const PackedElement& r = *half->elementRecord(e);
                EXPECT_EQ(r.kind, 0);
                EXPECT_EQ(r.material, 3);
                EXPECT_EQ(r.tag, 7);
                EXPECT_EQ(r.cap, 0);
                if (r.count == 4) ++quads;
            }
            EXPECT_EQ(quads, 5);
            const PackedElement& cap = *half->elementRecord(5);
            EXPECT_EQ(cap.kind, 0);
            EXPECT_EQ(cap.count, 5);
            EXPECT_EQ(cap.material, 9);
            EXPECT_EQ(cap.secondMaterial, 9);
            EXPECT_EQ(cap.tag, -1);
            EXPECT_EQ(cap.cap, 1);
            EXPECT_EQ(cap.severalLoops, 0);
            const std::vector<PackedVertex> vs = run(*half, 5);
            EXPECT_EQ(keyOf(vs.front()), keyOf(vs.back()));
            // Every cap vertex on the plane, its normal pointing away from the half.
            const Vector3 centre = centreOf(*half);
            for (const PackedVertex& v : vs) {
                EXPECT_NEAR(plane.a * v.x + plane.b * v.y + plane.c * v.z + plane.d, 0.0, 1e-5);
                const Vector3 n{v.nx, v.ny, v.nz};
                EXPECT_NEAR(n.length(), 1.0, 1e-6);
                EXPECT_GT(Vector3::dot(n, Vector3{v.x, v.y, v.z} - centre), 0.0);
                EXPECT_GE(v.u, 0.0f);
                EXPECT_LE(v.u, 1.0f);
                EXPECT_GE(v.v, 0.0f);
                EXPECT_LE(v.v, 1.0f);
            }
            expectWatertight(*half);
        }
        // The positive half lies on the positive side.
        for (const PackedVertex& v : pos.vertices())
            EXPECT_GE(plane.a * v.x + plane.b * v.y + plane.c * v.z + plane.d, -1e-5);
        for (const PackedVertex& v : neg.vertices())
            EXPECT_LE(plane.a * v.x + plane.b * v.y + plane.c * v.z + plane.d, 1e-5);
    }
}

TEST(PlaneSlicer, CutVerticesCarryInterpolatedAttributes) {
    PackedObjDB source;
    const int a = source.addPackedVertex(0, 0, -1, 0.0f, 0.0f, 1, 0, 0);
    const int b = source.addPackedVertex(0, 0, 1, 1.0f, 0.5f, 0, 1, 0);
    const int c = source.addPackedVertex(1, 0, 1, 1.0f, 1.0f, 0, 1, 0);
    const int idx[] = {a, b, c};
    source.appendElement(0, 1, 3, idx, 2);
    PackedObjDB pos;
    PackedObjDB neg;
    EXPECT_TRUE(PlaneSlicer::sliceByPlane(source, false, 0, planeOf(0, 0, 1, 0), pos, neg));
    ASSERT_EQ(neg.elementCount(), 1);
    const std::vector<PackedVertex> vs = run(neg, 0);
    ASSERT_EQ(vs.size(), 3u);
    // a, then the point halfway along a-b.
    EXPECT_EQ(vs[0], source.vertices()[a]);
    EXPECT_FLOAT_EQ(vs[1].z, 0.0f);
    EXPECT_FLOAT_EQ(vs[1].u, 0.5f);
    EXPECT_FLOAT_EQ(vs[1].v, 0.25f);
    EXPECT_NEAR(vs[1].nx, std::sqrt(0.5), 1e-6);
    EXPECT_NEAR(vs[1].ny, std::sqrt(0.5), 1e-6);
    ASSERT_EQ(pos.elementCount(), 1);
    EXPECT_EQ(run(pos, 0).size(), 4u);
}

TEST(PlaneSlicer, PlaneMissingTheMeshLeavesItWhole) {
    const PackedObjDB source = cube();
    struct Case {
        double d;
        bool toPositive;
    };
    for (const Case& c : {Case{5.0, true}, Case{-5.0, false}}) {
        PackedObjDB pos;
        PackedObjDB neg;
        EXPECT_FALSE(PlaneSlicer::sliceByPlane(source, true, 9, planeOf(0, 0, 1, c.d), pos, neg));
        const PackedObjDB& whole = c.toPositive ? pos : neg;
        const PackedObjDB& empty = c.toPositive ? neg : pos;
        EXPECT_EQ(empty.elementCount(), 0);
        EXPECT_EQ(empty.vertexCount(), 0);
        ASSERT_EQ(whole.elementCount(), source.elementCount());
        for (int e = 0; e < source.elementCount(); ++e) {
            EXPECT_EQ(run(whole, e), run(source, e));
            EXPECT_EQ(whole.elementRecord(e)->cap, 0);
        }
    }
}

TEST(PlaneSlicer, CapsOffGiveOnlySidePolygons) {
    PackedObjDB pos;
    PackedObjDB neg;
    EXPECT_TRUE(PlaneSlicer::sliceByPlane(cube(), false, 9, planeOf(0, 1, 0, 0), pos, neg));
    for (const PackedObjDB* half : {&pos, &neg}) {
        ASSERT_EQ(half->elementCount(), 5);
        for (int e = 0; e < 5; ++e)
            EXPECT_EQ(half->elementRecord(e)->cap, 0);
    }
}

TEST(PlaneSlicer, HollowObjectGetsOneCapOfTwoLoops) {
    const PackedObjDB source = ring();
    PackedObjDB pos;
    PackedObjDB neg;
    EXPECT_TRUE(PlaneSlicer::sliceByPlane(source, true, 4, planeOf(0, 0, 1, 0), pos, neg));
    for (const PackedObjDB* half : {&pos, &neg}) {
        // 8 split walls, 4 rim faces, one cap.
        ASSERT_EQ(half->elementCount(), 13);
        const PackedElement& cap = *half->elementRecord(12);
        EXPECT_EQ(cap.cap, 1);
        EXPECT_EQ(cap.severalLoops, 1);
        EXPECT_EQ(cap.count, 10);
        expectWatertight(*half);
    }
}

TEST(PlaneSlicer, FaceInThePlaneGoesWholeToOneSide) {
    struct Case {
        const char* name;
        Face face;
        bool toPositive;
    };
    const Case cases[] = {
        {"flat quad", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, false},
        {"edge in plane, apex above", {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, true},
        {"edge in plane, apex below", {{0, 0, 0}, {1, 0, 0}, {0, 0, -1}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PackedObjDB source;
        addFace(source, c.face);
        PackedObjDB pos;
        PackedObjDB neg;
        PlaneSlicer::sliceByPlane(source, true, 9, planeOf(0, 0, 1, 0), pos, neg);
        const PackedObjDB& whole = c.toPositive ? pos : neg;
        const PackedObjDB& empty = c.toPositive ? neg : pos;
        EXPECT_EQ(empty.elementCount(), 0);
        // Two unconnected cut segments make no loop, hence no cap.
        ASSERT_EQ(whole.elementCount(), 1);
        EXPECT_EQ(run(whole, 0), run(source, 0));
    }
    // A flat quad touches the plane without any edge crossing it.
    PackedObjDB source;
    addFace(source, cases[0].face);
    PackedObjDB pos;
    PackedObjDB neg;
    EXPECT_FALSE(PlaneSlicer::sliceByPlane(source, true, 9, planeOf(0, 0, 1, 0), pos, neg));
}

TEST(PlaneSlicer, OnlyAnEdgeOfNoLengthLosesItsStartVertex) {
    // A short edge keeps both its ends: the polygon beside it has them too, and dropping one left
    // a gap between the two (pieces of fine meshes were not closed).
    struct Case {
        double length;  // of the first edge
        int crossingVertices;
        int wholeVertices;
    };
    for (const Case& c : {Case{0.0, 8, 4}, Case{0.01, 9, 5}, Case{1e-4, 9, 5}}) {
        PackedObjDB source;
        addFace(source, {{0, 0, -1}, {c.length, 0, -1}, {1, 0, -1}, {1, 0, 1}, {0, 0, 1}});
        for (double d : {0.0, 5.0, -5.0}) {
            SCOPED_TRACE(testing::Message() << "length " << c.length << ", plane at " << d);
            PackedObjDB pos;
            PackedObjDB neg;
            PlaneSlicer::sliceByPlane(source, false, 0, planeOf(0, 0, 1, d), pos, neg);
            EXPECT_EQ(pos.vertexCount() + neg.vertexCount(),
                      d == 0.0 ? c.crossingVertices : c.wholeVertices);
            for (const PackedObjDB* half : {&pos, &neg}) {
                for (int e = 0; e < half->elementCount(); ++e) {
                    const std::vector<PackedVertex> vs = run(*half, e);
                    for (size_t k = 0; k < vs.size(); ++k)
                        EXPECT_FALSE(vs[k] == vs[(k + 1) % vs.size()]);
                }
            }
        }
    }
}

TEST(PlaneSlicer, OtherElementKindsComeOutAsPolygons) {
    PackedObjDB source;
    addFace(source, {{0, 0, -1}, {0, 0, 1}}, 2, 5, 1);
    addFace(source, {{0, 1, -1}, {0, 1, -2}, {0, 2, -1}}, 2, 5, 2);
    PackedObjDB pos;
    PackedObjDB neg;
    EXPECT_TRUE(PlaneSlicer::sliceByPlane(source, false, 0, planeOf(0, 0, 1, 0), pos, neg));
    ASSERT_EQ(pos.elementCount(), 1);
    ASSERT_EQ(neg.elementCount(), 2);
    EXPECT_EQ(pos.elementRecord(0)->kind, 0);
    EXPECT_EQ(pos.elementRecord(0)->count, 2);
    EXPECT_EQ(neg.elementRecord(0)->kind, 0);
    EXPECT_EQ(neg.elementRecord(0)->count, 2);
    EXPECT_EQ(neg.elementRecord(1)->kind, 0);
    EXPECT_EQ(neg.elementRecord(1)->count, 3);
}

TEST(PlaneSlicer, DegenerateInputIsRefusedOrSkipped) {
    PackedObjDB pos;
    PackedObjDB neg;
    // An empty source.
    addFace(pos, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    EXPECT_FALSE(PlaneSlicer::sliceByPlane(PackedObjDB{}, true, 0, planeOf(0, 0, 1, 0), pos, neg));
    EXPECT_EQ(pos.elementCount(), 0);
    EXPECT_EQ(neg.elementCount(), 0);

    // The zero plane cuts nothing.
    PackedObjDB source = cube();
    EXPECT_FALSE(PlaneSlicer::sliceByPlane(source, true, 0, Plane{}, pos, neg));
    EXPECT_EQ(pos.elementCount() + neg.elementCount(), 0);

    // A result that is also the source or the other result is refused, the source untouched.
    const PackedObjDB copy = source;
    EXPECT_FALSE(PlaneSlicer::sliceByPlane(source, true, 0, planeOf(0, 0, 1, 0), source, neg));
    EXPECT_FALSE(PlaneSlicer::sliceByPlane(source, true, 0, planeOf(0, 0, 1, 0), pos, source));
    EXPECT_FALSE(PlaneSlicer::sliceByPlane(source, true, 0, planeOf(0, 0, 1, 0), pos, pos));
    ASSERT_EQ(source.elementCount(), copy.elementCount());
    for (int e = 0; e < copy.elementCount(); ++e)
        EXPECT_EQ(run(source, e), run(copy, e));

    // Elements of fewer than three vertices and one naming a missing vertex.
    PackedObjDB odd;
    addFace(odd, {});
    addFace(odd, {{0, 0, 1}});
    addFace(odd, {{0, 0, 1}, {0, 0, 1}});
    addFace(odd, {{0, 0, -1}, {1, 0, 1}, {0, 1, 1}});
    addFace(odd, {{0, 0, 2}, {1, 0, 2}, {0, 1, 2}});
    odd.indexList()[odd.elementRecord(3)->first + 1] = 999;
    EXPECT_FALSE(PlaneSlicer::sliceByPlane(odd, true, 0, planeOf(0, 0, 1, 0), pos, neg));
    ASSERT_EQ(pos.elementCount(), 1);
    EXPECT_EQ(run(pos, 0), run(odd, 4));
    EXPECT_EQ(neg.elementCount(), 0);
}

TEST(PlaneSlicer, MemberCallsMatch) {
    const PackedObjDB source = cube();
    PackedObjDB pos;
    PackedObjDB neg;
    EXPECT_TRUE(source.sliceByPlane(true, 2, planeOf(1, 0, 0, 0), pos, neg));
    EXPECT_EQ(pos.elementCount(), 6);
    EXPECT_EQ(neg.elementCount(), 6);
}

TEST(FinishCaps, OrientsFlattensAndMapsCaps) {
    struct Case {
        const char* name;
        Face cap;              // drawn facing the wrong way, towards the anchor
        Point anchor;          // a vertex that moves the centre behind the cap
        Point normal;          // expected normal
        std::vector<float> u;  // expected u, v after reversal
        std::vector<float> v;
    };
    const Case cases[] = {
        {"z dropped",
         {{0, 0, 0}, {0, 4, 0}, {2, 4, 0}, {2, 0, 0}},
         {1, 2, -6},
         {0, 0, 1},
         {1, 1, 0, 0},
         {0, 1, 1, 0}},
        {"y dropped",
         {{0, 0, 0}, {0, 0, 4}, {2, 0, 4}, {2, 0, 0}},
         {1, 6, 2},
         {0, -1, 0},
         {1, 1, 0, 0},
         {1, 0, 0, 1}},
        {"x dropped",
         {{0, 0, 0}, {0, 4, 0}, {0, 4, 2}, {0, 0, 2}},
         {6, 2, 1},
         {-1, 0, 0},
         {1, 1, 0, 0},
         {0, 1, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PackedObjDB db;
        const int cap = addFace(db, c.cap);
        db.elementRecord(cap)->cap = 1;
        addFace(db, {c.anchor});
        const std::vector<PackedVertex> before = run(db, cap);
        PlaneSlicer::finishCaps(db);
        const std::vector<PackedVertex> after = run(db, cap);
        ASSERT_EQ(after.size(), 4u);
        for (size_t k = 0; k < 4; ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(keyOf(after[k]), keyOf(before[3 - k]));
            EXPECT_FLOAT_EQ(after[k].nx, static_cast<float>(std::get<0>(c.normal)));
            EXPECT_FLOAT_EQ(after[k].ny, static_cast<float>(std::get<1>(c.normal)));
            EXPECT_FLOAT_EQ(after[k].nz, static_cast<float>(std::get<2>(c.normal)));
            EXPECT_FLOAT_EQ(after[k].u, c.u[k]);
            EXPECT_FLOAT_EQ(after[k].v, c.v[k]);
        }
    }
}

TEST(FinishCaps, LeavesOtherElementsAlone) {
    PackedObjDB db;
    addFace(db, {{0, 0, 0}, {2, 0, 0}, {2, 4, 0}, {0, 4, 0}});
    const int shortCap = addFace(db, {{0, 0, 1}, {1, 0, 1}});
    db.elementRecord(shortCap)->cap = 1;
    const PackedObjDB before = db;
    db.finishCaps();
    EXPECT_TRUE(db.vertices() == before.vertices());
}

}  // namespace plane_slicer_test

namespace plane_slicer_test {

// An oblique cut whose plane passes through the centre of one half's box: the cap still faces
// out of its half, so both halves stay closed.
TEST(PlaneSlicer, ObliqueCutsGiveClosedHalvesWhateverTheBoxCentre) {
    struct Case {
        double a, b, c, d;
    };
    const PackedObjDB source = cube(-10.0, 10.0);
    for (const Case& c : {Case{1, 1, 0, 1}, Case{1, 2, 3, 1}, Case{-1, 1, 0, 5}}) {
        SCOPED_TRACE(testing::Message() << c.a << " " << c.b << " " << c.c << " " << c.d);
        PackedObjDB pos;
        PackedObjDB neg;
        ASSERT_TRUE(
            PlaneSlicer::sliceByPlane(source, true, 9, planeOf(c.a, c.b, c.c, c.d), pos, neg));
        expectWatertight(pos);
        expectWatertight(neg);
    }
}

// The cube [0, 1]^3 with its x = 0 face in two halves, so that the edge x = y = 0 has a point
// in its middle (a T-junction: the y = 0 face runs along the whole edge).
PackedObjDB cubeWithSplitEdge() {
    PackedObjDB db;
    addFace(db, {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}});      // +x
    addFace(db, {{0, 0, 0}, {0, 0, 0.5}, {0, 1, 0.5}, {0, 1, 0}});  // -x, lower half
    addFace(db, {{0, 0, 0.5}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0.5}});  // -x, upper half
    addFace(db, {{0, 1, 0}, {0, 1, 1}, {1, 1, 1}, {1, 1, 0}});      // +y
    addFace(db, {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}});      // -y
    addFace(db, {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}});      // +z
    addFace(db, {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}});      // -z
    return db;
}

TEST(PlaneSlicer, CutSegmentsAlongAnEdgeMakeNoCap) {
    // A plane that only touches the cube along the edge x = y = 0 leaves cut segments along that
    // edge; they chain into a "loop" of three points on one line, which encloses nothing. It
    // makes no cap, so the far side stays empty instead of becoming a piece of one flat polygon.
    // A plane through the same edge and across the cube still gets its one cap.
    struct Case {
        double a, b;
        int positiveElements;
        int negativeElements;
        bool capped;
    };
    const PackedObjDB source = cubeWithSplitEdge();
    for (const Case& c :
         {Case{1, 1, 7, 0, false}, Case{-1, -1, 0, 7, false}, Case{1, -1, 5, 6, true}}) {
        SCOPED_TRACE(testing::Message() << c.a << " " << c.b);
        PackedObjDB pos;
        PackedObjDB neg;
        PlaneSlicer::sliceByPlane(source, true, 2, planeOf(c.a, c.b, 0, 0), pos, neg);
        EXPECT_EQ(pos.elementCount(), c.positiveElements);
        EXPECT_EQ(neg.elementCount(), c.negativeElements);
        for (const PackedObjDB* half : {&pos, &neg}) {
            int caps = 0;
            for (int e = 0; e < half->elementCount(); ++e) {
                const PackedElement& r = *half->elementRecord(e);
                caps += r.cap;
                EXPECT_EQ(r.severalLoops, 0);
            }
            if (half->elementCount() > 0) {
                EXPECT_EQ(caps, c.capped ? 1 : 0);
            }
        }
    }
}

// A tube of n sides about the z axis (outer radius 20, inner 10, z from -1 to 1), faces
// counter-clockwise seen from outside the solid. With jitter, each face's corners are moved apart
// from their neighbours' copies by up to that much in x and y (a fixed pattern), so that the ends
// of neighbouring cut segments are the same point only within the cutter's distance.
PackedObjDB tube(int n, double jitter = 0.0) {
    PackedObjDB db;
    int face = 0;
    const auto at = [&](double r, int k, double z) {
        const double a = 2.0 * std::acos(-1.0) * k / n;
        const double u = std::sin(face * 12.9898 + k * 78.233) * jitter;
        const double v = std::cos(face * 39.3468 + k * 11.135) * jitter;
        return Point{r * std::cos(a) + u, r * std::sin(a) + v, z};
    };
    for (int k = 0; k < n; ++k) {
        ++face;
        addFace(db, {at(20, k, -1), at(20, k + 1, -1), at(20, k + 1, 1), at(20, k, 1)});
        ++face;
        addFace(db, {at(10, k, -1), at(10, k, 1), at(10, k + 1, 1), at(10, k + 1, -1)});
        ++face;
        addFace(db, {at(20, k, 1), at(20, k + 1, 1), at(10, k + 1, 1), at(10, k, 1)});
        ++face;
        addFace(db, {at(20, k, -1), at(10, k, -1), at(10, k + 1, -1), at(20, k + 1, -1)});
    }
    return db;
}

TEST(PlaneSlicer, LongCutsChainIntoTheirLoops) {
    // Cuts across a tube of many sides give hundreds of cut segments, in the order of the faces:
    // each cap must still take both rings whole, and each half stay closed. Jittered, the ends
    // still chain (the halves are then not closed by exact edges).
    struct Case {
        int sides;
        double jitter;
        double a, b, c, d;
        int capPoints;
    };
    for (const Case& c :
         {Case{12, 0, 0, 0, 1, 0, 2 * 13}, Case{200, 0, 0, 0, 1, 0, 2 * 201},
          Case{200, 0, 0, 0.05, 1, 0.1, -1}, Case{200, 0.01, 0, 0, 1, 0, 2 * 201}}) {
        SCOPED_TRACE(testing::Message() << c.sides << " sides, jitter " << c.jitter << ", plane "
                                        << c.a << " " << c.b << " " << c.c << " " << c.d);
        const PackedObjDB source = tube(c.sides, c.jitter);
        PackedObjDB pos;
        PackedObjDB neg;
        ASSERT_TRUE(
            PlaneSlicer::sliceByPlane(source, true, 1, planeOf(c.a, c.b, c.c, c.d), pos, neg));
        for (const PackedObjDB* half : {&pos, &neg}) {
            const PackedElement& cap = *half->elementRecord(half->elementCount() - 1);
            EXPECT_EQ(cap.cap, 1);
            EXPECT_EQ(cap.severalLoops, 1);
            if (c.capPoints > 0) {
                EXPECT_EQ(cap.count, c.capPoints);
            }
            if (c.jitter == 0.0) expectWatertight(*half);
        }
    }
}

// The octahedron with corners at distance 1 on the axes, faces counter-clockwise from outside.
PackedObjDB octahedron() {
    PackedObjDB db;
    for (const double sx : {1.0, -1.0}) {
        for (const double sy : {1.0, -1.0}) {
            for (const double sz : {1.0, -1.0}) {
                const Point x{sx, 0, 0};
                const Point y{0, sy, 0};
                const Point z{0, 0, sz};
                if (sx * sy * sz > 0)
                    addFace(db, {x, y, z});
                else
                    addFace(db, {x, z, y});
            }
        }
    }
    return db;
}

// A vertex on the plane where the surface does not pass through it (the apex of a tetrahedron
// standing on the plane) made one cut point per face there: three here, so every later pair of
// cut points was out of step and the cube's cap came out wrong. The apex faces were also copied
// to the other side as polygons of one vertex.
TEST(PlaneSlicer, AVertexTouchingThePlaneMakesNoCutPoint) {
    PackedObjDB source;
    // Apex at z = 0, base below; the cube after it crosses the plane.
    const Point apex{5, 0, 0};
    const Point b0{4, -1, -1};
    const Point b1{6, -1, -1};
    const Point b2{5, 1, -1};
    addFace(source, {apex, b0, b1});
    addFace(source, {apex, b1, b2});
    addFace(source, {apex, b2, b0});
    addFace(source, {b0, b2, b1});
    source.appendMesh(cube());
    for (const double z : {1.0, -1.0}) {
        SCOPED_TRACE(z);
        // With z = -1 the tetrahedron lies on the positive side.
        const Plane plane = planeOf(0, 0, z, 0);
        PackedObjDB pos;
        PackedObjDB neg;
        PlaneSlicer::sliceByPlane(source, true, 9, plane, pos, neg);
        const PackedObjDB& above = z > 0 ? pos : neg;
        const PackedObjDB& below = z > 0 ? neg : pos;
        for (const PackedVertex& v : above.vertices())
            EXPECT_LT(v.x, 2.0f);
        ASSERT_EQ(above.elementCount(), 6);
        EXPECT_EQ(above.elementRecord(5)->count, 5);
        EXPECT_EQ(below.elementCount(), 10);
        expectWatertight(above);
        expectWatertight(below);
    }
}

// Edges lying in the plane bound the cut only where the surface passes through the plane there:
// the octahedron's equator does; the edges around a cube's face lying in the plane do not, and
// made a cap over that face and a flat piece of one cap on the other side. The face itself stays
// with its body.
TEST(PlaneSlicer, EdgesInThePlaneCapOnlyWhereTheSurfacePassesThrough) {
    struct Case {
        const char* what;
        PackedObjDB source;
        Plane plane;
        int positiveElements;
        int negativeElements;
    };
    const Case cases[] = {
        {"octahedron at its equator", octahedron(), planeOf(0, 0, 1, 0), 5, 5},
        {"cube at its top face", cube(), planeOf(0, 0, 1, -1), 0, 6},
        {"cube at its bottom face", cube(), planeOf(0, 0, 1, 1), 6, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PackedObjDB pos;
        PackedObjDB neg;
        PlaneSlicer::sliceByPlane(c.source, true, 9, c.plane, pos, neg);
        EXPECT_EQ(pos.elementCount(), c.positiveElements);
        EXPECT_EQ(neg.elementCount(), c.negativeElements);
        for (const PackedObjDB* half : {&pos, &neg}) {
            if (half->elementCount() > 1) expectWatertight(*half);
        }
    }
    // Each half of the octahedron: four faces and the square between them.
    PackedObjDB pos;
    PackedObjDB neg;
    PlaneSlicer::sliceByPlane(octahedron(), true, 9, planeOf(0, 0, 1, 0), pos, neg);
    EXPECT_EQ(pos.elementRecord(4)->count, 5);
    EXPECT_EQ(pos.elementRecord(4)->cap, 1);
}

}  // namespace plane_slicer_test
