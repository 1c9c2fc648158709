#include "sim/fragmentation.h"

#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "anim/sim_records.h"
#include "geometry/packed_element.h"
#include "geometry/packed_vertex.h"
#include "tests/sim/admesh_check.h"
#include "tests/sim/welded_edges.h"
#include "tests/support/scene_files.h"

namespace fragmentation_test {

using Point = std::tuple<double, double, double>;

void addFace(PackedObjDB& db, const std::vector<Point>& face) {
    std::vector<int> idx;
    for (const auto& [x, y, z] : face)
        idx.push_back(db.addPackedVertex(static_cast<float>(x), static_cast<float>(y),
                                         static_cast<float>(z), 0.0f, 0.0f, 0.0f, 0.0f, 1.0f));
    db.appendElement(0, 0, static_cast<int>(idx.size()), idx.data(), 0);
}

// The cube [-h, h]^3, faces counter-clockwise seen from outside.
PackedObjDB cube(double h = 1.0) {
    PackedObjDB db;
    const double l = -h;
    addFace(db, {{h, l, l}, {h, h, l}, {h, h, h}, {h, l, h}});
    addFace(db, {{l, l, l}, {l, l, h}, {l, h, h}, {l, h, l}});
    addFace(db, {{l, h, l}, {l, h, h}, {h, h, h}, {h, h, l}});
    addFace(db, {{l, l, l}, {h, l, l}, {h, l, h}, {l, l, h}});
    addFace(db, {{l, l, h}, {h, l, h}, {h, h, h}, {l, h, h}});
    addFace(db, {{l, l, l}, {l, h, l}, {h, h, l}, {h, l, l}});
    return db;
}

std::vector<Vector3> polygon(const PackedObjDB& db, int e) {
    const PackedElement& r = *db.elementRecord(e);
    std::vector<Vector3> out;
    for (int k = 0; k < r.count; ++k) {
        const PackedVertex& v = db.vertices()[db.indexList()[r.first + k]];
        out.push_back({v.x, v.y, v.z});
    }
    return out;
}

// Signed volume enclosed by the polygons (fan triangles against the origin).
double volumeOf(const PackedObjDB& db) {
    double v = 0.0;
    for (int e = 0; e < db.elementCount(); ++e) {
        const std::vector<Vector3> p = polygon(db, e);
        for (size_t k = 1; k + 1 < p.size(); ++k)
            v += Vector3::dot(p[0], Vector3::cross(p[k], p[k + 1])) / 6.0;
    }
    return v;
}

using Key = std::tuple<long, long, long>;
Key keyOf(const Vector3& v) {
    return {std::lround(v.x * 1000.0), std::lround(v.y * 1000.0), std::lround(v.z * 1000.0)};
}

// Edges used once in one direction without their reverse: 0 for a closed, consistently
// oriented piece.
int openEdges(const PackedObjDB& db) {
    std::map<std::pair<Key, Key>, int> edges;
    for (int e = 0; e < db.elementCount(); ++e) {
        const std::vector<Vector3> p = polygon(db, e);
        for (size_t k = 0; k < p.size(); ++k) {
            const Key a = keyOf(p[k]);
            const Key b = keyOf(p[(k + 1) % p.size()]);
            if (a != b) ++edges[{a, b}];
        }
    }
    int open = 0;
    for (const auto& [edge, n] : edges) {
        const auto back = edges.find({edge.second, edge.first});
        if (n != 1 || back == edges.end() || back->second != 1) ++open;
    }
    return open;
}

Box3 boxOf(const PackedObjDB& db) {
    Box3 box;
    for (const PackedVertex& v : db.vertices())
        box.include({v.x, v.y, v.z});
    return box;
}

Vector3 centreOf(const PackedObjDB& db) {
    return boxOf(db).center();
}

std::vector<PackedObjDB> run(FragmentationParams& params, const PackedObjDB& mesh,
                             bool* complete = nullptr) {
    std::vector<PackedObjDB> out;
    FragmentationRequest request;
    request.box = boxOf(mesh);
    request.centre = request.box.center();
    const bool done = fragmentObject(params, mesh, out, request);
    if (complete != nullptr) *complete = done;
    return out;
}

TEST(fragmentObject, DefaultLinearCutsACubeIntoSixteenClosedPiecesInSlabOrder) {
    FragmentationParams params;
    params.Enabled = true;
    const std::vector<PackedObjDB> pieces = run(params, cube());
    ASSERT_EQ(pieces.size(), 16u);
    double volume = 0.0;
    for (size_t i = 0; i < pieces.size(); ++i) {
        EXPECT_EQ(openEdges(pieces[i]), 0) << i;
        EXPECT_NEAR(volumeOf(pieces[i]), 0.5, 1e-4) << i;
        volume += volumeOf(pieces[i]);
    }
    EXPECT_NEAR(volume, 8.0, 1e-4);
    // Slab by slab across x, low side first; the four rows of a slab one after another.
    for (size_t slab = 0; slab < 4; ++slab) {
        for (size_t row = 0; row < 4; ++row) {
            const Vector3 c = centreOf(pieces[slab * 4 + row]);
            EXPECT_NEAR(c.x, -0.75 + 0.5 * static_cast<double>(slab), 1e-4);
            if (row > 0) {
                EXPECT_NE(c.y, centreOf(pieces[slab * 4 + row - 1]).y);
            }
        }
    }
}

TEST(fragmentObject, PieceCountsFollowTheLevelSettings) {
    struct Case {
        const char* what;
        void (*set)(FragmentationParams&);
        size_t pieces;
    };
    const Case cases[] = {
        {"no slices",
         [](FragmentationParams& p) {
             for (auto& l : p.levels)
                 l.NumSlices = 0;
         },
         1},
        {"every plane skipped",
         [](FragmentationParams& p) {
             for (auto& l : p.levels)
                 l.SliceSkip = 1.0;
         },
         1},
        {"slice increase -10", [](FragmentationParams& p) { p.SliceIncrease = -10; }, 1},
        {"slice increase 1", [](FragmentationParams& p) { p.SliceIncrease = 1; }, 25},
        {"level 0 only", [](FragmentationParams& p) { p.levels[1].Enabled = false; }, 4},
        {"three levels", [](FragmentationParams& p) { p.levels[2].Enabled = true; }, 64},
        {"brick", [](FragmentationParams& p) { p.DivisionType = 2; }, 18},
        {"recursive", [](FragmentationParams& p) { p.DivisionType = 3; }, 16},
        {"radial 2 without sub-levels",
         [](FragmentationParams& p) {
             p.Style = 2;
             p.levels[0].NumSlices = 2;
             p.levels[1].Enabled = false;
         },
         4},
        {"random", [](FragmentationParams& p) { p.Style = 3; }, 0},
        {"seeds at their largest",
         [](FragmentationParams& p) {
             p.Style = 3;
             for (auto& l : p.levels) {
                 l.RotationOffsetSeed = l.PositionOffsetSeed = l.SliceSkipSeed = 4294967295u;
                 l.SliceSkip = 0.25;
             }
         },
         0},
    };
    for (const Case& c : cases) {
        FragmentationParams params;
        params.Enabled = true;
        c.set(params);
        const std::vector<PackedObjDB> pieces = run(params, cube(10.0));
        if (c.pieces != 0) {
            EXPECT_EQ(pieces.size(), c.pieces) << c.what;
        }
        double volume = 0.0;
        for (const PackedObjDB& piece : pieces) {
            EXPECT_EQ(openEdges(piece), 0) << c.what;
            volume += volumeOf(piece);
        }
        EXPECT_NEAR(volume, 8000.0, 1e-2) << c.what;
        // The same settings give the same pieces again.
        const std::vector<PackedObjDB> again = run(params, cube(10.0));
        ASSERT_EQ(again.size(), pieces.size()) << c.what;
        for (size_t i = 0; i < pieces.size(); ++i)
            EXPECT_EQ(centreOf(again[i]), centreOf(pieces[i])) << c.what;
    }
}

TEST(fragmentObject, RadialWedgesComeOutInAngleOrder) {
    FragmentationParams params;
    params.Enabled = true;
    params.Style = 2;
    params.levels[0].NumSlices = 2;
    params.levels[1].Enabled = false;
    const std::vector<PackedObjDB> pieces = run(params, cube());
    ASSERT_EQ(pieces.size(), 4u);
    // The first plane's wedge (x <= 0) re-cut by the second plane, then the two wedges of the
    // rest: the same side of the second plane first each time.
    Vector3 c[4];
    for (int i = 0; i < 4; ++i) {
        c[i] = centreOf(pieces[static_cast<size_t>(i)]);
        EXPECT_NEAR(volumeOf(pieces[static_cast<size_t>(i)]), 2.0, 1e-4) << i;
    }
    EXPECT_LT(c[0].x, 0.0);
    EXPECT_LT(c[1].x, 0.0);
    EXPECT_GT(c[2].x, 0.0);
    EXPECT_GT(c[3].x, 0.0);
    EXPECT_EQ(c[0].y, -c[1].y);
    EXPECT_EQ(c[2].y, c[0].y);
    EXPECT_EQ(c[3].y, c[1].y);
}

TEST(fragmentObject, ShellPiecesStayOpenAlongTheCuts) {
    FragmentationParams params;
    params.Enabled = true;
    params.ShellSolid = 1;
    params.levels[1].Enabled = false;
    const std::vector<PackedObjDB> pieces = run(params, cube());
    ASSERT_EQ(pieces.size(), 4u);
    for (const PackedObjDB& piece : pieces)
        EXPECT_GT(openEdges(piece), 0);
}

TEST(fragmentObject, PiecesAreCappedAndShortLevelListsCompleted) {
    FragmentationParams params;
    params.Enabled = true;
    for (ChopParams& level : params.levels) {
        level.Enabled = true;
        level.NumSlices = ChopParams::kMaxSlices;
    }
    bool complete = true;
    // Big enough that the thinnest slices stay above the cutter's merging distance.
    const std::vector<PackedObjDB> pieces = run(params, cube(100.0), &complete);
    EXPECT_FALSE(complete);
    // Meshes still in flight when the limit is reached come out whole.
    EXPECT_LE(pieces.size(), static_cast<size_t>(kMaxPieces + 3 * (ChopParams::kMaxSlices + 1)));
    double volume = 0.0;
    for (const PackedObjDB& piece : pieces)
        volume += volumeOf(piece);
    EXPECT_NEAR(volume, 8e6, 1.0);

    // A list left short by a reader is completed with default levels.
    FragmentationParams shortList;
    shortList.Enabled = true;
    shortList.levels.resize(1);
    EXPECT_EQ(run(shortList, cube()).size(), 16u);
    EXPECT_EQ(shortList.levels.size(), 3u);
}

// A UV sphere of the given radius about the origin, poles on y, triangles of their own vertices.
// Every corner is computed from the same numbers wherever it is used (the seam from meridian 0,
// the poles on the axis), so that the body is closed exactly.
PackedObjDB sphere(int rings, double radius) {
    auto at = [&](int r, int s) {
        if (r == 0 || r == rings) return Point{0.0, r == 0 ? radius : -radius, 0.0};
        const double theta = M_PI * r / rings;
        const double phi = 2.0 * M_PI * (s % rings) / rings;
        return Point{radius * std::sin(theta) * std::cos(phi), radius * std::cos(theta),
                     radius * std::sin(theta) * std::sin(phi)};
    };
    PackedObjDB db;
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < rings; ++s) {
            if (r > 0) addFace(db, {at(r, s), at(r, s + 1), at(r + 1, s + 1)});
            if (r < rings - 1) addFace(db, {at(r, s), at(r + 1, s + 1), at(r + 1, s)});
        }
    }
    return db;
}

std::vector<Vector3> positionsOf(const PackedObjDB& db) {
    std::vector<Vector3> positions;
    for (const PackedVertex& v : db.vertices())
        positions.push_back({v.x, v.y, v.z});
    return positions;
}

std::vector<std::vector<int>> polygonsOf(const PackedObjDB& db) {
    std::vector<std::vector<int>> polygons;
    for (int e = 0; e < db.elementCount(); ++e) {
        const PackedElement& r = *db.elementRecord(e);
        polygons.emplace_back(db.indexList().data() + r.first,
                              db.indexList().data() + r.first + r.count);
    }
    return polygons;
}

// Open edges of the piece at the given weld distance.
int openEdgesWelded(const PackedObjDB& db, double weld) {
    return welded_edges::openEdges(positionsOf(db), polygonsOf(db), weld);
}

// The Parts' Linear, Brick and Radial cases on spheres, with their piece counts (0: not fixed).
struct SphereCase {
    const char* what;
    void (*set)(FragmentationParams&);
    size_t pieces;
};
const SphereCase kSphereCases[] = {
    {"linear", [](FragmentationParams&) {}, 16},
    {"one plane through the poles",
     [](FragmentationParams& p) {
         p.levels[0].NumSlices = 1;
         p.levels[1].Enabled = false;
     },
     2},
    {"three levels", [](FragmentationParams& p) { p.levels[2].Enabled = true; }, 64},
    {"brick", [](FragmentationParams& p) { p.DivisionType = 2; }, 18},
    {"radial 2 without sub-levels",
     [](FragmentationParams& p) {
         p.Style = 2;
         p.levels[0].NumSlices = 2;
         p.levels[1].Enabled = false;
     },
     4},
    {"radial with rings", [](FragmentationParams& p) { p.Style = 2; }, 24},
    {"random", [](FragmentationParams& p) { p.Style = 3; }, 0},
    {"recursive, three levels",
     [](FragmentationParams& p) {
         p.DivisionType = 3;
         p.levels[2].Enabled = true;
     },
     0},
};
struct SphereBody {
    int rings;
    double radius;
};
// On the smallest, many cut points lie closer together than the convex rebuild's merging
// distance (0.001).
const SphereBody kSphereBodies[] = {{16, 10.0}, {24, 100.0}, {32, 0.2}};

std::vector<PackedObjDB> runSphereCase(const SphereCase& c, const PackedObjDB& mesh) {
    FragmentationParams params;
    params.Enabled = true;
    c.set(params);
    return run(params, mesh);
}

// Pieces of round bodies were often open: a vertex on a cutting plane (the poles, whole meridians)
// made a lone cut point that put every later pair of cut points out of step, and the caps merged
// distinct points up to 0.03 apart that the side polygons kept. Every piece of the Parts' Linear,
// Brick and Radial cases must be closed at a weld far finer than that, whatever the sphere's size.
TEST(fragmentObject, SolidPiecesOfSpheresAreClosed) {
    for (const SphereBody body : kSphereBodies) {
        const PackedObjDB mesh = sphere(body.rings, body.radius);
        const double volume = volumeOf(mesh);
        for (const SphereCase& c : kSphereCases) {
            SCOPED_TRACE(testing::Message() << c.what << ", radius " << body.radius);
            const std::vector<PackedObjDB> pieces = runSphereCase(c, mesh);
            if (c.pieces != 0) {
                EXPECT_EQ(pieces.size(), c.pieces);
            }
            double sum = 0.0;
            for (size_t i = 0; i < pieces.size(); ++i) {
                EXPECT_EQ(openEdgesWelded(pieces[i], 2e-3), 0) << "piece " << i;
                EXPECT_GT(volumeOf(pieces[i]), 0.0) << "piece " << i;
                sum += volumeOf(pieces[i]);
            }
            EXPECT_NEAR(sum, volume, volume * 1e-5);
        }
    }
    // The same check holds for the cube's pieces.
    FragmentationParams params;
    params.Enabled = true;
    params.DivisionType = 2;
    for (const PackedObjDB& piece : run(params, cube()))
        EXPECT_EQ(openEdgesWelded(piece, 2e-3), 0);
}

// Where a cut runs along an earlier cap within single-precision rounding, a cap may list a point
// that the polygon across its edge passes by. A point in the middle of a piece's edge is joined
// into that edge; here the cube's top face lists the middle of its front edge and the front face
// does not, and each side of a cut across y must still be closed without any weld.
TEST(fragmentObject, SolidPiecesJoinAPointInTheMiddleOfAnEdge) {
    const double h = 1.0;
    const double l = -h;
    PackedObjDB mesh;
    addFace(mesh, {{h, l, l}, {h, h, l}, {h, h, h}, {h, l, h}});
    addFace(mesh, {{l, l, l}, {l, l, h}, {l, h, h}, {l, h, l}});
    addFace(mesh, {{l, h, l}, {l, h, h}, {0.0, h, h}, {h, h, h}, {h, h, l}});
    addFace(mesh, {{l, l, l}, {h, l, l}, {h, l, h}, {l, l, h}});
    addFace(mesh, {{l, l, h}, {h, l, h}, {h, h, h}, {l, h, h}});
    addFace(mesh, {{l, l, l}, {l, h, l}, {h, h, l}, {h, l, l}});
    struct Case {
        int solid;
        bool closed;
    };
    for (const Case c : {Case{2, true}, Case{1, false}}) {
        FragmentationParams params;
        params.Enabled = true;
        params.ShellSolid = c.solid;
        params.levels[0].NumSlices = 1;
        params.levels[0].Direction = {0.0, 0.0, 90.0};
        params.levels[1].Enabled = false;
        const std::vector<PackedObjDB> pieces = run(params, mesh);
        ASSERT_EQ(pieces.size(), 2u);
        double volume = 0.0;
        for (const PackedObjDB& piece : pieces) {
            EXPECT_EQ(openEdgesWelded(piece, 1e-9) == 0, c.closed) << "ShellSolid " << c.solid;
            volume += volumeOf(piece);
        }
        if (c.closed) {
            EXPECT_NEAR(volume, 8.0, 1e-9);
        }
    }
}

using AdmeshCheck = scene_files::WithSceneFiles<>;

// The same pieces as a mesh checker reads them from STL files: every edge meets its partner at
// exactly the same point (no weld at all), nothing to join, fill or turn round.
TEST_F(AdmeshCheck, SolidPiecesOfSpheresAreClosedExactly) {
    ASSERT_FALSE(admesh_check::programMissing())
        << "the admesh program is missing: tools/deps.sh installs it (then configure again)";
    for (const SphereBody body : kSphereBodies) {
        const PackedObjDB mesh = sphere(body.rings, body.radius);
        for (const SphereCase& c : kSphereCases) {
            SCOPED_TRACE(testing::Message() << c.what << ", radius " << body.radius);
            const std::vector<PackedObjDB> pieces = runSphereCase(c, mesh);
            for (size_t i = 0; i < pieces.size(); ++i) {
                EXPECT_EQ(openEdgesWelded(pieces[i], 1e-9), 0) << "piece " << i;
                // One program run per piece: the finer sphere is enough for the outside check.
                if (body.rings != kSphereBodies[1].rings) continue;
                const std::string stl = path("piece.stl");
                ASSERT_TRUE(
                    admesh_check::writeStl(stl, positionsOf(pieces[i]), polygonsOf(pieces[i])));
                const admesh_check::Report r = admesh_check::check(stl);
                EXPECT_TRUE(admesh_check::closed(r)) << "piece " << i << "\n" << r.text;
            }
        }
    }
    // The checker itself tells an open piece: a Shell piece has no caps.
    FragmentationParams params;
    params.Enabled = true;
    params.ShellSolid = 1;
    const std::vector<PackedObjDB> shell = run(params, sphere(16, 10.0));
    ASSERT_FALSE(shell.empty());
    const std::string stl = path("shell.stl");
    ASSERT_TRUE(admesh_check::writeStl(stl, positionsOf(shell[0]), polygonsOf(shell[0])));
    const admesh_check::Report r = admesh_check::check(stl);
    EXPECT_GT(r.disconnected, 0) << r.text;
    EXPECT_FALSE(admesh_check::closed(r));
}

}  // namespace fragmentation_test

namespace fragmentation_test {

// A cut plane through (x, 0, 0), parallel to z and turned by degrees about z (counter-clockwise
// seen from +z): points p with (p.x - x) cos a + p.y sin a = 0.
struct CutPlane {
    double x;
    double degrees;
    double distance(const Vector3& p) const {
        const double a = degrees * 3.14159265358979323846 / 180.0;
        return (p.x - x) * std::cos(a) + p.y * std::sin(a);
    }
};

// Two linear slices of the cube [-1, 1]^3 (planes 2/3 apart, at x = -1/3 and 1/3), with the
// alternating rotation and position offset styles: the first plane takes the first offset, the
// second plane the second. Every corner of every piece lies on the cube's sides x = +-1 or on
// one of the two planes, and each plane carries the corners of a whole cut.
TEST(fragmentObject, AlternatingOffsetsTurnAndMoveEverySecondPlane) {
    struct Case {
        const char* what;
        int rotationStyle;
        double rotation1, rotation2;
        int positionStyle;
        double position1, position2;
        CutPlane first, second;
    };
    const double third = 1.0 / 3.0;
    const Case cases[] = {
        {"rotation 0 then 30", 4, 0.0, 30.0, 1, 0.0, 0.25, {-third, 0.0}, {third, 30.0}},
        {"rotation 30 then 0", 4, 30.0, 0.0, 1, 0.0, 0.25, {-third, 30.0}, {third, 0.0}},
        {"rotation -20 then 10", 4, -20.0, 10.0, 1, 0.0, 0.25, {-third, -20.0}, {third, 10.0}},
        // Position offsets are fractions of the slice spacing (2/3).
        {"position 0 then 0.25",
         1,
         0.0,
         30.0,
         4,
         0.0,
         0.25,
         {-third, 0.0},
         {third + 1.0 / 6.0, 0.0}},
        {"position 0.5 then -0.25",
         1,
         0.0,
         30.0,
         4,
         0.5,
         -0.25,
         {0.0, 0.0},
         {third - 1.0 / 6.0, 0.0}},
        {"both", 4, 0.0, 30.0, 4, 0.0, 0.25, {-third, 0.0}, {0.5, 30.0}},
    };
    for (const Case& c : cases) {
        FragmentationParams params;
        params.Enabled = true;
        params.levels[1].Enabled = false;
        ChopParams& level = params.levels[0];
        level.NumSlices = 2;
        level.RotationOffsetStyle = c.rotationStyle;
        level.RotationOffset = c.rotation1;
        level.RotationOffset2 = c.rotation2;
        level.PositionOffsetStyle = c.positionStyle;
        level.PositionOffset = c.position1;
        level.PositionOffset2 = c.position2;
        const std::vector<PackedObjDB> pieces = run(params, cube());
        ASSERT_EQ(pieces.size(), 3u) << c.what;
        int onFirst = 0;
        int onSecond = 0;
        double volume = 0.0;
        for (const PackedObjDB& piece : pieces) {
            EXPECT_EQ(openEdges(piece), 0) << c.what;
            volume += volumeOf(piece);
            for (const PackedVertex& v : piece.vertices()) {
                const Vector3 p{v.x, v.y, v.z};
                const bool first = std::fabs(c.first.distance(p)) < 1e-4;
                const bool second = std::fabs(c.second.distance(p)) < 1e-4;
                onFirst += first ? 1 : 0;
                onSecond += second ? 1 : 0;
                EXPECT_TRUE(first || second || std::fabs(std::fabs(p.x) - 1.0) < 1e-5)
                    << c.what << ": a corner at " << p.x << " " << p.y << " " << p.z
                    << " lies on neither plane";
            }
        }
        // A cut's four corners, on the pieces on both its sides.
        EXPECT_GE(onFirst, 8) << c.what;
        EXPECT_GE(onSecond, 8) << c.what;
        EXPECT_NEAR(volume, 8.0, 1e-4) << c.what;
    }
}

}  // namespace fragmentation_test
