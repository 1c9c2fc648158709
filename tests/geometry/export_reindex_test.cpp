/*
 * Checks three functions that rebuild one mesh store into another with new index lists:
 * quadrangulateMesh cuts elements into smaller pieces, extractMaterialMesh takes out one material,
 * and weldMesh merges nearby positions. Each test fills a source ObjDB, runs the function into an
 * empty target, and compares what read hands back with index lists worked out by hand. Fixtures
 * give each attribute list its own numbering, so a mix-up of lists or offsets changes the result.
 * quadrangulateMesh reports on stderr, so its calls sit between CaptureStderr and
 * GetCapturedStderr, which must stay paired.
 */
#include "geometry/export_reindex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "core/numbered_name.h"
#include "geometry/obj_db.h"

namespace export_reindex_test {

using Ints = std::vector<int>;

struct Lists {
    int kind = -1;
    int material = -1;
    // Starts at -2 because several tests expect a tag of -1; a tag that element never wrote could
    // otherwise pass as a correct one.
    int tag = -2;
    Ints positions;
    Ints texCoords;
    Ints normals;
};

// The buffers hold kElementBufferSize entries and the copies below rely on the returned counts, so
// use this only for elements that fit. The test of longer elements goes through elementLists
// instead.
Lists read(const GeometryInterface& db, int i) {
    Lists out;
    std::vector<int> p(GeometryInterface::kElementBufferSize);
    std::vector<int> t(GeometryInterface::kElementBufferSize);
    std::vector<int> n(GeometryInterface::kElementBufferSize);
    int count = 0, texCount = 0, normalCount = 0;
    db.element(i, out.kind, out.material, count, p.data(), texCount, t.data(), normalCount,
               n.data(), &out.tag);
    out.positions.assign(p.begin(), p.begin() + count);
    out.texCoords.assign(t.begin(), t.begin() + texCount);
    out.normals.assign(n.begin(), n.begin() + normalCount);
    return out;
}

// Every index of every element lies within the target's attribute arrays.
void expectIndicesInBounds(const GeometryInterface& db) {
    // A target without elements passes trivially, so callers also check the element count.
    for (int i = 0; i < db.elementCount(); ++i) {
        const Lists e = read(db, i);
        for (int v : e.positions)
            EXPECT_TRUE(v >= 0 && v < db.vertexCount()) << "element " << i << " position " << v;
        for (int v : e.texCoords)
            EXPECT_TRUE(v >= 0 && v < db.texCoordCount()) << "element " << i << " texcoord " << v;
        for (int v : e.normals)
            EXPECT_TRUE(v >= 0 && v < db.normalCount()) << "element " << i << " normal " << v;
    }
}

// Each list passes its own length, so a test can give an element two texcoords for four corners,
// or none at all.
void addElement(ObjDB& db, int kind, int material, const Ints& p, const Ints& t, const Ints& n,
                int tag) {
    db.addElement(kind, material, static_cast<int>(p.size()), p.data(), static_cast<int>(t.size()),
                  t.data(), static_cast<int>(n.size()), n.data(), tag);
}

// Area of a polygon in the z = 0 plane, by the shoelace formula.
double areaOf(const GeometryInterface& db, const Ints& corners) {
    // Sums twice the signed area, with the modulo closing the polygon. The unit square 0,0 1,0 1,1
    // 0,1 gives 0 + 1 + 1 + 0 = 2, so area 1. Corners running clockwise give a negative area, so a
    // flipped piece lowers a sum of pieces instead of going unnoticed.
    double twice = 0.0;
    for (size_t k = 0; k < corners.size(); ++k) {
        const Vector3 a = db.vertex(corners[k]);
        const Vector3 b = db.vertex(corners[(k + 1) % corners.size()]);
        twice += a.x * b.y - b.x * a.y;
    }
    return twice / 2.0;
}

// One element of n corners over positions 0..n-1 (on a circle), texcoords n..2n-1 and normals
// 2n-1..0 backwards, so that a wrong list or a wrong offset shows.
ObjDB ringElement(int n, int kind, bool withTex, bool withNormals) {
    ObjDB db;
    Ints p, t, nl;
    for (int k = 0; k < n; ++k) {
        const double a = 2.0 * std::numbers::pi * k / n;
        db.addVertex({std::cos(a), std::sin(a), 0.0});
        p.push_back(k);
    }
    // Stores 2n texcoords and 2n normals although the element uses only n of each. The spare ones
    // show whether a function copies whole arrays or just what is used, and the value k identifies
    // each entry.
    for (int k = 0; k < 2 * n; ++k) {
        db.addTexCoord({static_cast<double>(k), 0.0, 0.0});
        db.addNormal({0.0, 0.0, static_cast<double>(k)});
    }
    for (int k = 0; k < n; ++k) {
        // For n = 5 the texcoord list is 5 6 7 8 9 and the normal list 9 8 7 6 5, against
        // positions 0 1 2 3 4.
        t.push_back(n + k);
        nl.push_back(2 * n - 1 - k);
    }
    // Material 7 and tag 42 are values the tests rely on: 7 must survive quadrangulating and
    // selects the element for extraction, while 42 must not turn up in the pieces.
    addElement(db, kind, 7, p, withTex ? t : Ints{}, withNormals ? nl : Ints{}, 42);
    return db;
}

struct QuadCase {
    const char* name;
    int corners;
    int kind;
    int maxSides;
    // These number the corners within the source element, not entries of the store; the test looks
    // each one up in all three source lists.
    std::vector<Ints> pieces;  // corner numbers of each piece
};

TEST(QuadrangulateMesh, SplitsIntoFansSharingTheFirstCorner) {
    // Each piece takes corner 0, the last corner of the piece before, and up to maxSides - 2
    // further ones. A pentagon with limit 4 gives 0 1 2 3, then 0 3 4. With limit 2 or less no
    // piece could have an area, and a two-point polyline has no third corner, so these cases
    // expect no elements.
    const QuadCase cases[] = {
        {"triangle stays", 3, 0, 4, {{0, 1, 2}}},
        {"quad stays", 4, 0, 4, {{0, 1, 2, 3}}},
        {"pentagon to quad and triangle", 5, 0, 4, {{0, 1, 2, 3}, {0, 3, 4}}},
        {"pentagon to triangles", 5, 0, 3, {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}}},
        {"hexagon to two quads", 6, 0, 4, {{0, 1, 2, 3}, {0, 3, 4, 5}}},
        {"hexagon whole under a large limit", 6, 0, 1000000000, {{0, 1, 2, 3, 4, 5}}},
        {"two-point polyline disappears", 2, 1, 4, {}},
        {"polyline keeps its kind", 5, 1, 4, {{0, 1, 2, 3}, {0, 3, 4}}},
        {"limit 2 makes nothing", 6, 0, 2, {}},
        {"limit below 2 makes nothing", 6, 0, -5, {}},
    };
    for (const QuadCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ObjDB source = ringElement(c.corners, c.kind, true, true);
        ObjDB target;
        testing::internal::CaptureStderr();
        EXPECT_EQ(quadrangulateMesh(source, target, c.maxSides), 0);
        // The whole captured text is compared, so exactly one message is allowed, and it names the
        // limit as passed, even -5.
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  numberedName("quadrangulating to ", c.maxSides) + " sides.\n");
        // The attribute arrays arrive in full even when no piece is made, including the texcoords
        // and normals that no corner uses.
        EXPECT_EQ(target.vertexCount(), source.vertexCount());
        EXPECT_EQ(target.texCoordCount(), source.texCoordCount());
        EXPECT_EQ(target.normalCount(), source.normalCount());
        // Must be an assertion that stops the test: the loop below indexes c.pieces by target
        // element, and extra elements would read past its end.
        ASSERT_EQ(target.elementCount(), static_cast<int>(c.pieces.size()));
        const Lists whole = read(source, 0);
        for (int i = 0; i < target.elementCount(); ++i) {
            const Lists got = read(target, i);
            Ints p, t, n;
            // One corner number has to select from all three lists alike. The pentagon's second
            // piece 0 3 4 becomes positions 0 3 4, texcoords 5 8 9 and normals 9 6 5.
            for (int corner : c.pieces[static_cast<size_t>(i)]) {
                p.push_back(whole.positions[static_cast<size_t>(corner)]);
                t.push_back(whole.texCoords[static_cast<size_t>(corner)]);
                n.push_back(whole.normals[static_cast<size_t>(corner)]);
            }
            EXPECT_EQ(got.kind, c.kind);
            EXPECT_EQ(got.material, 7);
            // Pieces do not inherit the source tag 42.
            EXPECT_EQ(got.tag, -1);
            EXPECT_EQ(got.positions, p);
            EXPECT_EQ(got.texCoords, t);
            EXPECT_EQ(got.normals, n);
        }
        expectIndicesInBounds(target);
    }
}

// Pieces keep the source's index values, which is only right if every attribute stays at its old
// place. Texcoords differ in x and normals in z, so those are the coordinates compared.
TEST(QuadrangulateMesh, AttributesCarryOverWithTheirIndices) {
    const ObjDB source = ringElement(5, 0, true, true);
    ObjDB target;
    testing::internal::CaptureStderr();
    quadrangulateMesh(source, target, 3);
    testing::internal::GetCapturedStderr();
    for (int i = 0; i < source.vertexCount(); ++i)
        EXPECT_EQ(target.vertex(i).x, source.vertex(i).x);
    for (int i = 0; i < source.texCoordCount(); ++i)
        EXPECT_EQ(target.texCoord(i).x, source.texCoord(i).x);
    for (int i = 0; i < source.normalCount(); ++i)
        EXPECT_EQ(target.normal(i).z, source.normal(i).z);
}

// The ring is convex and its area signed, so a gap, an overlap or a reversed piece makes the sum
// miss the whole. Twelve corners at limit 5 give pieces of 5, 5, 5 and 3 corners. The source has
// no texcoord or normal lists, and the pieces must not invent any.
TEST(QuadrangulateMesh, PiecesCoverTheElementsArea) {
    for (int maxSides : {3, 4, 5}) {
        for (int corners : {3, 7, 12}) {
            SCOPED_TRACE(testing::Message() << corners << " corners, limit " << maxSides);
            const ObjDB source = ringElement(corners, 0, false, false);
            ObjDB target;
            testing::internal::CaptureStderr();
            quadrangulateMesh(source, target, maxSides);
            testing::internal::GetCapturedStderr();
            double sum = 0.0;
            for (int i = 0; i < target.elementCount(); ++i) {
                const Lists got = read(target, i);
                EXPECT_GE(got.positions.size(), 3u);
                EXPECT_LE(got.positions.size(), static_cast<size_t>(maxSides));
                EXPECT_TRUE(got.texCoords.empty());
                EXPECT_TRUE(got.normals.empty());
                sum += areaOf(target, got.positions);
            }
            EXPECT_NEAR(sum, areaOf(source, read(source, 0).positions), 1e-12);
        }
    }
}

TEST(QuadrangulateMesh, AttributeListOfAnotherLengthIsNotCarried) {
    ObjDB source = ringElement(5, 0, false, false);
    // Two texcoords cannot be matched to four corners, so that list is dropped, while the normal
    // list of matching length is still split.
    addElement(source, 0, 1, {0, 1, 2, 3}, {0, 1}, {0, 1, 2, 3}, 3);
    ObjDB target;
    testing::internal::CaptureStderr();
    quadrangulateMesh(source, target, 3);
    testing::internal::GetCapturedStderr();
    // The pentagon gives triangles 0 to 2 and the quad gives 3 and 4, so element 4 is the quad's
    // second triangle, corners 0 2 3.
    ASSERT_EQ(target.elementCount(), 5);
    const Lists last = read(target, 4);
    EXPECT_EQ(last.positions, (Ints{0, 2, 3}));
    EXPECT_TRUE(last.texCoords.empty());
    EXPECT_EQ(last.normals, (Ints{0, 2, 3}));
}

// Positions 0..5 at x = 0..5, texcoords at u = 10..15, normals at z = 20..25.
ObjDB materialFixture() {
    // The offsets 10 and 20 let a coordinate reveal its old index: a texcoord at 13 was number 3,
    // a normal at 22 was number 2.
    ObjDB db;
    for (int k = 0; k < 6; ++k) {
        db.addVertex({static_cast<double>(k), 0.0, 0.0});
        db.addTexCoord({10.0 + k, 0.0, 0.0});
        db.addNormal({0.0, 0.0, 20.0 + k});
    }
    // Texcoord 3 occurs twice here and position 5 returns in the third element, so repeats within
    // and across elements must map to the number given first.
    addElement(db, 0, 2, {4, 1, 5}, {3, 3, 0}, {}, 11);
    addElement(db, 0, 9, {0, 2, 3}, {1, 2, 4}, {0, 1, 2}, 12);
    addElement(db, 1, 2, {5, 0}, {}, {2, 2}, 13);
    return db;
}

TEST(ExtractMaterialMesh, NumbersAttributesInOrderOfFirstUse) {
    const ObjDB source = materialFixture();
    ObjDB target;
    EXPECT_EQ(extractMaterialMesh(source, target, 2), 0);
    // Positions 4 1 5 0, texcoords 3 0, normal 2; nothing used only by material 9.
    ASSERT_EQ(target.vertexCount(), 4);
    const double xs[] = {4.0, 1.0, 5.0, 0.0};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(target.vertex(i).x, xs[i]);
    ASSERT_EQ(target.texCoordCount(), 2);
    EXPECT_EQ(target.texCoord(0).x, 13.0);
    EXPECT_EQ(target.texCoord(1).x, 10.0);
    ASSERT_EQ(target.normalCount(), 1);
    EXPECT_EQ(target.normal(0).z, 22.0);

    ASSERT_EQ(target.elementCount(), 2);
    const Lists first = read(target, 0);
    EXPECT_EQ(first.kind, 0);
    // Material 2 becomes 0 in the target, while kind and tag are kept.
    EXPECT_EQ(first.material, 0);
    EXPECT_EQ(first.tag, 11);
    EXPECT_EQ(first.positions, (Ints{0, 1, 2}));
    EXPECT_EQ(first.texCoords, (Ints{0, 0, 1}));
    EXPECT_TRUE(first.normals.empty());
    const Lists second = read(target, 1);
    EXPECT_EQ(second.kind, 1);
    EXPECT_EQ(second.tag, 13);
    // Old position 5 already became 2 in the first element, and 0 is new, so 5 0 turns into 2 3.
    EXPECT_EQ(second.positions, (Ints{2, 3}));
    EXPECT_EQ(second.normals, (Ints{0, 0}));
    expectIndicesInBounds(target);
}

TEST(ExtractMaterialMesh, UnusedMaterialLeavesTheTargetEmpty) {
    const ObjDB source = materialFixture();
    // No fixture element has any of these materials. Finding nothing still returns 0, and since
    // attributes are copied by use, none arrive.
    for (int material : {0, -1, 3}) {
        ObjDB target;
        EXPECT_EQ(extractMaterialMesh(source, target, material), 0);
        EXPECT_EQ(target.vertexCount(), 0);
        EXPECT_EQ(target.texCoordCount(), 0);
        EXPECT_EQ(target.normalCount(), 0);
        EXPECT_EQ(target.elementCount(), 0);
    }
}

TEST(ExtractMaterialMesh, ElementWithIndexOutsideTheSourceIsLeftOut) {
    // Each row holds positions, texcoords and normals with one bad index: 6 is the first past the
    // six positions, -1 lies below the range and 99 far above it.
    const Ints bad[][3] = {
        {{0, 6, 1}, {}, {}}, {{0, 1, 2}, {0, -1, 2}, {}}, {{0, 1, 2}, {}, {0, 1, 99}}};
    for (const auto& lists : bad) {
        ObjDB source = materialFixture();
        addElement(source, 0, 9, lists[0], lists[1], lists[2], 0);
        ObjDB target;
        EXPECT_EQ(extractMaterialMesh(source, target, 9), 0);
        EXPECT_EQ(target.elementCount(), 1);
        // The good element of material 9 uses positions 0 2 3. Every bad element also names
        // position 1, so a count of 4 would mean its vertices were copied before it was rejected.
        EXPECT_EQ(target.vertexCount(), 3);
        expectIndicesInBounds(target);
    }
}

TEST(WeldMesh, TrianglesStoringTheirSharedEdgeTwiceShareFourPositions) {
    ObjDB source;
    // Positions 3 and 4 repeat 0 and 2, so the new numbers are 0 1 2 0 2 3 and the second triangle
    // 3 4 5 becomes 0 2 3.
    const Vector3 corners[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    for (const Vector3& c : corners)
        source.addVertex(c);
    source.addNormal({0, 0, 1});
    addElement(source, 0, 3, {0, 1, 2}, {}, {0, 0, 0}, 5);
    addElement(source, 0, 4, {3, 4, 5}, {}, {0, 0, 0}, 6);
    ObjDB target;
    EXPECT_EQ(weldMesh(source, target, 0.001), 0);
    EXPECT_EQ(target.vertexCount(), 4);
    EXPECT_EQ(target.normalCount(), 1);
    ASSERT_EQ(target.elementCount(), 2);
    const Lists a = read(target, 0);
    const Lists b = read(target, 1);
    EXPECT_EQ(a.positions, (Ints{0, 1, 2}));
    EXPECT_EQ(b.positions, (Ints{0, 2, 3}));
    EXPECT_EQ(a.material, 3);
    EXPECT_EQ(b.material, 4);
    EXPECT_EQ(a.tag, -1);
    EXPECT_EQ(b.normals, (Ints{0, 0, 0}));
    expectIndicesInBounds(target);
}

struct WeldCase {
    const char* name;
    double tolerance;
    // Number of positions left in the target after welding.
    int positions;
    Ints corners;  // position indices of the welded quad
    Ints texCoords;
};

TEST(WeldMesh, QuadWhoseEndsNearlyMeetLosesItsFirstCorner) {
    // Corner 3 lies 0.0005 from corner 0.
    const WeldCase cases[] = {
        {"within tolerance", 0.001, 3, {1, 2, 0}, {11, 12, 13}},
        {"outside tolerance", 0.0001, 4, {0, 1, 2, 3}, {10, 11, 12, 13}},
        {"exact only", 0.0, 4, {0, 1, 2, 3}, {10, 11, 12, 13}},
    };
    // Within tolerance the corners become 0 1 2 0. The first equals the last and is dropped,
    // leaving 1 2 0, and its texcoord 10 goes with it so that the lists stay parallel.
    for (const WeldCase& c : cases) {
        SCOPED_TRACE(c.name);
        ObjDB source;
        source.addVertex({0, 0, 0});
        source.addVertex({1, 0, 0});
        source.addVertex({1, 1, 0});
        source.addVertex({0.0005, 0, 0});
        // Fourteen entries make 10 to 13 valid indices; all fourteen are expected in the target,
        // since welding renumbers positions only.
        for (int k = 0; k < 14; ++k)
            source.addTexCoord({static_cast<double>(k), 0, 0});
        addElement(source, 0, 1, {0, 1, 2, 3}, {10, 11, 12, 13}, {}, 0);
        ObjDB target;
        EXPECT_EQ(weldMesh(source, target, c.tolerance), 0);
        EXPECT_EQ(target.vertexCount(), c.positions);
        EXPECT_EQ(target.texCoordCount(), 14);
        ASSERT_EQ(target.elementCount(), 1);
        const Lists got = read(target, 0);
        EXPECT_EQ(got.positions, c.corners);
        EXPECT_EQ(got.texCoords, c.texCoords);
        EXPECT_TRUE(got.normals.empty());
        expectIndicesInBounds(target);
    }
}

TEST(WeldMesh, EveryElementArrivesAsAPolygon) {
    ObjDB source;
    for (int k = 0; k < 4; ++k)
        source.addVertex({static_cast<double>(k), 0, 0});
    addElement(source, GeometryInterface::kPolyline, 2, {0, 1, 2, 3}, {}, {}, 8);
    // Just two corners, yet it is expected to arrive as an element of its own and not be dropped.
    addElement(source, GeometryInterface::kPointSet, 2, {3, 1}, {}, {}, 9);
    ObjDB target;
    weldMesh(source, target, 0.001);
    ASSERT_EQ(target.elementCount(), 2);
    for (int i = 0; i < 2; ++i) {
        const Lists got = read(target, i);
        EXPECT_EQ(got.kind, GeometryInterface::kPolygon);
        EXPECT_EQ(got.material, 2);
    }
    EXPECT_EQ(read(target, 0).positions, (Ints{0, 1, 2, 3}));
}

// Index 3 is one past the end and -1 one below the start. The points lie 1 apart, beyond the
// tolerance of 0.5, so all three stay separate and only the first element survives.
TEST(WeldMesh, ElementWithPositionOutsideTheSourceIsLeftOut) {
    ObjDB source;
    for (int k = 0; k < 3; ++k)
        source.addVertex({static_cast<double>(k), 1, 0});
    addElement(source, 0, 0, {0, 1, 2}, {}, {}, 0);
    addElement(source, 0, 0, {0, 3, 2}, {}, {}, 0);
    addElement(source, 0, 0, {-1, 1, 2}, {}, {}, 0);
    ObjDB target;
    EXPECT_EQ(weldMesh(source, target, 0.5), 0);
    EXPECT_EQ(target.vertexCount(), 3);
    EXPECT_EQ(target.elementCount(), 1);
    expectIndicesInBounds(target);
}

TEST(WeldMesh, CoincidentClusterCollapsesOntoItsLowestPosition) {
    ObjDB source;
    // Positions 1, 3 and 4 repeat position 0; position 2 stands apart.
    const Vector3 points[] = {{5, 5, 5}, {5, 5, 5}, {9, 9, 9}, {5, 5, 5}, {5, 5, 5.0001}};
    for (const Vector3& p : points)
        source.addVertex(p);
    // Old positions 0 1 3 4 become 0 and 2 becomes 1, so the corners read 1 0 0 0 1 0 1. Removing
    // each 1 except the last leaves 0 0 0 0 1; neighbouring equal corners elsewhere are kept.
    addElement(source, 0, 0, {2, 4, 1, 3, 2, 0, 2}, {}, {}, 0);
    ObjDB target;
    weldMesh(source, target, 0.001);
    ASSERT_EQ(target.vertexCount(), 2);
    // The merged point keeps the coordinates of position 0, not the 5.0001 of position 4 or an
    // average.
    EXPECT_EQ(target.vertex(0).z, 5.0);
    EXPECT_EQ(target.vertex(1).z, 9.0);
    // Corners on the last corner's place (new 1) are dropped but for the last.
    EXPECT_EQ(read(target, 0).positions, (Ints{0, 0, 0, 0, 1}));
}

}  // namespace export_reindex_test

namespace export_reindex_test {

// Elements longer than one element buffer come through every re-indexing whole.
TEST(ExportReindex, ElementsLongerThanOneBufferAreKeptWhole) {
    // Longer than the buffers in read, so the extracted and welded elements are checked through
    // elementLists; only the small pieces in quads go through read.
    const int corners = GeometryInterface::kElementBufferSize + 904;
    const ObjDB source = ringElement(corners, 0, true, true);

    ObjDB quads;
    testing::internal::CaptureStderr();
    quadrangulateMesh(source, quads, 4);
    testing::internal::GetCapturedStderr();
    // Fans of quads sharing corner 0: (corners - 2) / 2 pieces, the last possibly a triangle.
    EXPECT_EQ(quads.elementCount(), (corners - 2 + 1) / 2);
    expectIndicesInBounds(quads);

    ObjDB extracted;
    extractMaterialMesh(source, extracted, 7);
    ASSERT_EQ(extracted.elementCount(), 1);
    int kind = 0, material = 0, count = 0, texCount = 0, normalCount = 0;
    const int *p = nullptr, *t = nullptr, *n = nullptr;
    extracted.elementLists(0, kind, material, count, p, texCount, t, normalCount, n, nullptr);
    EXPECT_EQ(count, corners);
    EXPECT_EQ(texCount, corners);

    ObjDB welded;
    // Ring neighbours lie about 2 pi / corners apart, well above this tolerance, so no corner
    // merges and the full count must come back.
    weldMesh(source, welded, 1e-9);
    ASSERT_EQ(welded.elementCount(), 1);
    welded.elementLists(0, kind, material, count, p, texCount, t, normalCount, n, nullptr);
    EXPECT_EQ(count, corners);
}

}  // namespace export_reindex_test
