/*
 * Checks a mesh store that keeps vertices, one shared index list and element records, reached by
 * two building paths. On the staged path, positions, normals and texture coordinates are added
 * first, and elements then turn their corner index triples into packed vertices. On the direct
 * path, finished vertices and index runs are appended as they are. The tests build small meshes
 * with buildCube or buildTriangle, or inline, and read them back through readElement, elementLists
 * or the records. Beyond plain results they pin down what refused input leaves behind, what
 * survives clear and assign, and how far the flags of one element reach the whole mesh.
 */
#include "geometry/packed_obj_db.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <numeric>
#include <vector>

#include "geometry/corner_link.h"
#include "geometry/obj_db.h"
#include "geometry/packed_element.h"
#include "geometry/vector3f.h"
#include "tests/geometry/element_view.h"

namespace packed_obj_db_test {

// Largest corner count for which the reading calls hand out indices; one corner more is still
// stored but reads back as empty.
constexpr int kBuffer = GeometryInterface::kElementBufferSize;

using geometry_test::ElementView;
using geometry_test::head;
using geometry_test::iota;
using geometry_test::readElement;

// Copies the array so that whole contents can be compared in one EXPECT_EQ, which also prints both
// sides on a mismatch.
std::vector<int> toVector(const DynArray<int>& a) {
    return {a.begin(), a.end()};
}

// Unit cube through the interface: 8 corners, the 6 face normals, 4 texture coordinates; each
// face's corners name the face normal and texture coordinates 0-3 around the face.
void buildCube(PackedObjDB& db) {
    // The bits of i give the coordinates: bit 0 is x, bit 1 is y, bit 2 is z, so i = 6 becomes (0,
    // 1, 1). The face table below relies on this numbering.
    for (int i = 0; i < 8; ++i)
        db.addVertex({double(i & 1), double((i >> 1) & 1), double((i >> 2) & 1)});
    // Normal f belongs to row f of the face table, so the two tables must keep the same order: -x,
    // +x, -y, +y, -z, +z.
    const Vector3 normals[6] = {{-1, 0, 0}, {1, 0, 0},  {0, -1, 0},
                                {0, 1, 0},  {0, 0, -1}, {0, 0, 1}};
    for (const Vector3& n : normals)
        db.addNormal(n);
    db.addTexCoord({0, 0, 0});
    db.addTexCoord({1, 0, 0});
    db.addTexCoord({1, 1, 0});
    db.addTexCoord({0, 1, 0});
    // Corners run counter-clockwise seen from outside. Face 5 starts 4, 5, 7, that is (0,0,1),
    // (1,0,1), (1,1,1), and its edges (1,0,0) x (0,1,0) give +z, the same direction as normal 5.
    const int faces[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4},
                             {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
    const int tex[4] = {0, 1, 2, 3};
    for (int f = 0; f < 6; ++f) {
        // One normal index repeated for all four corners makes the face flat shaded and keeps its
        // corners apart from those of neighbouring faces.
        const int n[4] = {f, f, f, f};
        // Material is f and tag is 100 + f, so a test can tell which face it reads. The returned
        // index must equal f, which needs a store without elements at the start. A failed ASSERT
        // leaves this helper but not the calling test.
        ASSERT_EQ(db.addElement(0, f, 4, faces[f], 4, tex, 4, n, 100 + f), f);
    }
}

// Three packed vertices of a right triangle in z = 0 and one polygon over them.
void buildTriangle(PackedObjDB& db) {
    // Arguments are position, then u and v, then the normal. Here u and v repeat x and y, and the
    // normal is +z.
    db.addPackedVertex(0, 0, 0, 0, 0, 0, 0, 1);
    db.addPackedVertex(1, 0, 0, 1, 0, 0, 0, 1);
    db.addPackedVertex(0, 1, 0, 0, 1, 0, 0, 1);
    // The run names vertices 0 to 2 outright, so a second call on the same store adds an element
    // over the first triangle's vertices again.
    const int run[3] = {0, 1, 2};
    db.appendElement(0, 3, 3, run, 7);
}

// The empty box is inverted, minima at 1e20 and maxima at -1e20, so the first point to grow it
// replaces both ends. Exact comparison is fine because these are assigned constants, not computed
// values.
bool isEmptyBox(const Box3& b) {
    return b.xMin == 1e20 && b.yMin == 1e20 && b.zMin == 1e20 && b.xMax == -1e20 &&
           b.yMax == -1e20 && b.zMax == -1e20;
}

TEST(PackedRecords, DefaultsAndNormalizing) {
    const PackedElement e;
    EXPECT_EQ(e.kind, 0xFF);  // none of the three kinds
    EXPECT_EQ(e.count, 0xFFFF);
    EXPECT_EQ(e.first, -1);
    EXPECT_EQ(e.material, -1);
    EXPECT_EQ(e.secondMaterial, -1);
    EXPECT_EQ(e.tag, -1);
    EXPECT_EQ(e.cap + e.severalLoops, 0);
    EXPECT_TRUE(e.triangles.isEmpty());

    const CornerLink link;
    // A fresh link holds -1 for both indices, the same pair a corner without texture coordinate
    // and normal asks for, so it matches that corner. Its packed index of -1 is what shows that no
    // vertex has been made for it yet.
    EXPECT_TRUE(link.matches(-1, -1));
    EXPECT_EQ(link.packed, -1);
    EXPECT_EQ(link.next, -1);
    // Both indices have to agree: the link holds 2 and 3, so a request for 2 and -1 fails on the
    // second one.
    EXPECT_FALSE((CornerLink{2, 3, 0, -1}.matches(2, -1)));

    const RayTriangle t;
    for (double d : t.leadValues)
        EXPECT_EQ(d, 0.0);

    float length = -1.0f;
    // A 3-4-5 triangle: the length is exactly 5, while 3/5 and 4/5 have no exact float value and
    // are therefore compared with a tolerance.
    const Vector3f unit = Vector3f{3.0f, 0.0f, 4.0f}.normalized(&length);
    EXPECT_EQ(length, 5.0f);
    EXPECT_FLOAT_EQ(unit.x, 0.6f);
    EXPECT_FLOAT_EQ(unit.z, 0.8f);
    // A zero vector has no direction; it must come back as zero rather than as NaN from a division
    // by zero, and the length must still be written over the 5 left from before.
    EXPECT_EQ(Vector3f{}.normalized(&length), Vector3f{});
    EXPECT_EQ(length, 0.0f);
}

TEST(PackedObjDB, CubeThroughInterfaceGetsOneVertexPerCornerCombination) {
    PackedObjDB db;
    buildCube(db);
    // Six faces with four corners each. Every cube position lies on three faces with three
    // different normals, so no two corners share a whole triple and the 8 positions become 24
    // vertices.
    EXPECT_EQ(db.vertexCount(), 24);
    EXPECT_EQ(db.elementCount(), 6);
    EXPECT_EQ(db.stagedPositionCount(), 8);
    EXPECT_EQ(db.stagedNormalCount(), 6);
    EXPECT_EQ(db.stagedTexCoordCount(), 4);
    EXPECT_EQ(db.flags(), PackedObjDB::kHasTexCoords | PackedObjDB::kHasNormals);
    // Once a flag is up, the count covers every packed vertex: 24 here, not the 4 texture
    // coordinates that were staged.
    EXPECT_EQ(db.texCoordCount(), 24);
    EXPECT_EQ(db.normalCount(), 24);

    // Face 5 (+z) corner 2 is position 7 with texture coordinate 2 and normal 5.
    const ElementView v = readElement(db, 5);
    EXPECT_EQ(v.kind, 0);
    EXPECT_EQ(v.material, 5);
    EXPECT_EQ(v.tag, 105);
    ASSERT_EQ(v.count, 4);
    EXPECT_EQ(v.texCoordCount, 4);
    EXPECT_EQ(v.normalCount, 4);
    EXPECT_EQ(head(v.texCoords, 4), head(v.positions, 4)) << "one run serves all three lists";
    EXPECT_EQ(head(v.normals, 4), head(v.positions, 4));
    const int corner = v.positions[2];
    EXPECT_EQ(db.vertex(corner), (Vector3{1, 1, 1}));
    EXPECT_EQ(db.normal(corner), (Vector3{0, 0, 1}));
    EXPECT_EQ(db.texCoord(corner), (Vector3{1, 1, 0}));

    // The same triple again gives the same vertex; a new combination a new one.
    EXPECT_EQ(db.resolveCorner(7, 2, 5), corner);
    EXPECT_EQ(db.vertexCount(), 24);
    // Position 7 is used by faces 1, 3 and 5, with texture coordinate 2 in each of them. Asking
    // for texture coordinate 0 is therefore a new combination and gets the next free index, 24.
    const int fresh = db.resolveCorner(7, 0, 5);
    EXPECT_EQ(fresh, 24);
    EXPECT_EQ(db.resolveCorner(7, 0, 5), fresh);
    EXPECT_EQ(db.vertexCount(), 25);
}

TEST(PackedObjDB, FlagsFollowTheCornersThatCarryIndices) {
    const int tri[3] = {0, 1, 2};
    const int zeros[3] = {0, 0, 0};
    struct Case {
        const char* name;
        int texCount;
        int normalCount;
        uint32_t flags;
    } cases[] = {
        {"both", 3, 3, PackedObjDB::kHasTexCoords | PackedObjDB::kHasNormals},
        {"normals only", 0, 3, PackedObjDB::kHasNormals},
        {"texture only", 3, 0, PackedObjDB::kHasTexCoords},
        {"neither", 0, 0, 0},
    };
    // Runs the four combinations of texture and normal lists over the same triangle, with a new
    // store each time because raised flags would otherwise carry over into the next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PackedObjDB db;
        for (int i = 0; i < 3; ++i)
            db.addVertex({double(i), double(i * i), 0});
        db.addNormal({0, 0, 1});
        // The third component is deliberately not zero: a packed vertex keeps only u and v, so
        // reading back must give (0.5, 0.25, 0).
        db.addTexCoord({0.5, 0.25, 0.75});
        ASSERT_EQ(db.addElement(0, 1, 3, tri, c.texCount, zeros, c.normalCount, zeros, -1), 0);
        EXPECT_EQ(db.flags(), c.flags);
        // All corners name texture coordinate 0 and normal 0, so it is the three different
        // positions that keep the vertices apart.
        EXPECT_EQ(db.vertexCount(), 3);
        EXPECT_EQ(db.texCoordCount(), c.texCount ? 3 : 0);
        EXPECT_EQ(db.normalCount(), c.normalCount ? 3 : 0);
        const ElementView v = readElement(db, 0);
        EXPECT_EQ(v.texCoordCount, c.texCount ? 3 : 0);
        EXPECT_EQ(v.normalCount, c.normalCount ? 3 : 0);
        // An entry past the reported count must still hold the view's filler of -5, which shows
        // that the read wrote nothing there.
        EXPECT_EQ(v.texCoords[0], c.texCount ? v.positions[0] : -5) << "only counted entries";
        EXPECT_EQ(db.texCoord(1), c.texCount ? (Vector3{0.5, 0.25, 0}) : Vector3{});
        EXPECT_EQ(db.normal(1), c.normalCount ? (Vector3{0, 0, 1}) : Vector3{});
    }

    // A later element without texture indices does not lower the bit raised by an earlier one.
    PackedObjDB db;
    for (int i = 0; i < 3; ++i)
        db.addVertex({double(i), 0, 0});
    db.addTexCoord({1, 1, 0});
    db.addElement(0, 0, 3, tri, 3, zeros, 0, nullptr, -1);
    db.addElement(1, 0, 3, tri, 0, nullptr, 0, nullptr, -1);
    // The flags describe the whole mesh, so the second element reports three texture coordinates
    // although it was added without any.
    EXPECT_EQ(readElement(db, 1).texCoordCount, 3);
    EXPECT_EQ(readElement(db, 1).kind, 1);
}

TEST(PackedObjDB, CornerIndicesOutOfRangeGiveZeros) {
    PackedObjDB db;
    db.addVertex({1, 2, 3});
    db.addNormal({0, 1, 0});
    db.addTexCoord({0.5, 0.5, 0});
    // Out-of-range texture and normal indices still raise the flags but pack zeros.
    const int v = db.resolveCorner(0, 9, -4);
    EXPECT_EQ(db.vertex(v), (Vector3{1, 2, 3}));
    EXPECT_EQ(db.texCoord(v), Vector3{});
    EXPECT_EQ(db.normal(v), Vector3{});
    // Index 9 lies past the single texture coordinate and -4 lies below zero, yet both bits are
    // expected. The flags follow the index that was asked for, not whether it led to data.
    EXPECT_EQ(db.flags(), PackedObjDB::kHasTexCoords | PackedObjDB::kHasNormals);
    // Three combinations of one position chain up and are each found again.
    const int a = db.resolveCorner(0, 0, 0);
    const int b = db.resolveCorner(0, -1, 0);
    EXPECT_EQ(db.vertexCount(), 3);
    // Found by the indices as requested, 9 and -4, although the vertex itself holds zeros. The
    // out-of-range triple therefore stays distinct from the other two.
    EXPECT_EQ(db.resolveCorner(0, 9, -4), v);
    EXPECT_EQ(db.resolveCorner(0, 0, 0), a);
    EXPECT_EQ(db.resolveCorner(0, -1, 0), b);
    EXPECT_EQ(db.texCoord(a), (Vector3{0.5, 0.5, 0}));
    EXPECT_EQ(db.normal(b), (Vector3{0, 1, 0}));
    EXPECT_EQ(db.vertexCount(), 3);
}

TEST(PackedObjDB, BadInputIsRefusedWithoutChange) {
    PackedObjDB db;
    for (int i = 0; i < 3; ++i)
        db.addVertex({double(i), 0, 0});
    const int good[3] = {0, 1, 2};
    // The bad index sits in the middle, after a valid corner. The checks on vertexCount and
    // indexList below hold only if the whole run is examined before its first corner is packed.
    const int unknown[3] = {0, 3, 1};
    const int negative[3] = {0, -1, 1};
    // Every entry is the valid position 0, so the length is the sole reason for refusal: 70000
    // does not fit the 16-bit corner count, whose top value is 65535.
    std::vector<int> huge(70000, 0);
    EXPECT_EQ(db.addElement(0, 0, 3, unknown, 0, nullptr, 0, nullptr, -1), -1);
    EXPECT_EQ(db.addElement(0, 0, 3, negative, 0, nullptr, 0, nullptr, -1), -1);
    EXPECT_EQ(db.addElement(0, 0, -1, good, 0, nullptr, 0, nullptr, -1), -1);
    EXPECT_EQ(db.addElement(0, 0, 3, nullptr, 0, nullptr, 0, nullptr, -1), -1);
    EXPECT_EQ(db.addElement(0, 0, 70000, huge.data(), 0, nullptr, 0, nullptr, -1), -1);
    EXPECT_EQ(db.resolveCorner(5, -1, -1), -1);
    EXPECT_EQ(db.resolveCorner(-1, -1, -1), -1);
    EXPECT_EQ(db.vertexCount(), 0);
    EXPECT_EQ(db.elementCount(), 0);
    EXPECT_EQ(db.indexList().count(), 0);

    // A texture list shorter than the element is read only as far as it goes.
    db.addTexCoord({1, 0, 0});
    const int shortTex[1] = {0};
    ASSERT_EQ(db.addElement(0, 0, 3, good, 1, shortTex, 0, nullptr, -1), 0);
    // The list covers corner 0 alone. Corner 2 counts as having no texture coordinate and packs
    // zeros, instead of being read past the end of shortTex.
    EXPECT_EQ(db.texCoord(readElement(db, 0).positions[0]), (Vector3{1, 0, 0}));
    EXPECT_EQ(db.texCoord(readElement(db, 0).positions[2]), Vector3{});

    PackedObjDB direct;
    buildTriangle(direct);
    // The triangle has vertices 0 to 2, which makes 3 the first index out of range.
    const int outside[3] = {0, 1, 3};
    EXPECT_EQ(direct.appendElement(0, 0, 3, outside, -1), -1);
    EXPECT_EQ(direct.appendPolygon(3, outside, 0, 0, -1), -1);
    EXPECT_EQ(direct.appendPolygon(3, negative, 0, 0, -1), -1);
    // A null run is refused when corners are asked for; with a count of 0 it is accepted, as
    // ElementDegeneracy relies on.
    EXPECT_EQ(direct.appendElement(0, 0, 2, nullptr, -1), -1);
    EXPECT_EQ(direct.appendElement(0, 0, 0x10000, huge.data(), -1), -1);
    PackedElement record;  // default: first -1
    EXPECT_EQ(direct.appendElementRecord(record), -1);
    // Starting at 1 and taking 3 would end at index 4, while the list holds 3. A record brings no
    // indices of its own, so its range must already lie inside the list.
    record.first = 1;
    record.count = 3;  // runs past the 3 indices
    EXPECT_EQ(direct.appendElementRecord(record), -1);
    // What remains is the one element and the three indices from buildTriangle, so none of the
    // refused calls left a partial run behind.
    EXPECT_EQ(direct.elementCount(), 1);
    EXPECT_EQ(direct.indexList().count(), 3);
}

TEST(PackedObjDB, KindsTheRecordCannotHoldAreRefusedNotWrapped) {
    struct Case {
        int kind;
        bool kept;
    };
    // The kind is stored in 8 bits, with 255 as the largest value that fits. Cut down to a byte,
    // 256 would read as 0, 258 as 2, -1 as 255 and 0x10000 as 0, all of them plausible kinds, so
    // the call has to refuse them.
    for (const Case c : {Case{0, true}, Case{2, true}, Case{255, true}, Case{256, false},
                         Case{258, false}, Case{-1, false}, Case{0x10000, false}}) {
        SCOPED_TRACE(c.kind);
        const int corners[3] = {0, 1, 2};
        PackedObjDB built;
        for (int i = 0; i < 3; ++i)
            built.addVertex({double(i), double(i == 2), 0});
        EXPECT_EQ(built.addElement(c.kind, 0, 3, corners, 0, nullptr, 0, nullptr, -1),
                  c.kept ? 0 : -1);
        PackedObjDB direct;
        buildTriangle(direct);
        EXPECT_EQ(direct.appendElement(c.kind, 0, 3, corners, -1), c.kept ? 1 : -1);
        ObjDB source;
        for (int i = 0; i < 3; ++i)
            source.addVertex({double(i), double(i == 2), 0});
        // The source store accepts every one of these kinds, so the narrowing is met when the
        // packed store is built from it.
        ASSERT_EQ(source.addElement(c.kind, 0, 3, corners, 0, nullptr, 0, nullptr, -1), 0);
        PackedObjDB rebuilt;
        // The build returns 0 even when the element cannot be held; a caller learns of the loss
        // from the element count, not from the result.
        EXPECT_EQ(rebuilt.buildFromObjDB(source), 0);

        for (PackedObjDB* db : {&built, &direct, &rebuilt}) {
            const int last = db->elementCount() - 1;
            if (!c.kept) {
                // The direct store already holds the element made by buildTriangle, so a refusal
                // leaves one element there and none in the other two.
                EXPECT_EQ(db->elementCount(), db == &direct ? 1 : 0);
                continue;
            }
            ASSERT_GE(last, 0);
            int kind = -7, material = 0;
            DynArray<int> indices;
            db->elementVertexIndices(last, kind, material, indices);
            EXPECT_EQ(kind, c.kind);
            EXPECT_EQ(indices.count(), 3);
        }
    }
}

TEST(PackedObjDB, SliceFlagsShareTheKindsByteWithoutTouchingIt) {
    PackedElement record;
    // All eight bits of kind are set before the flags are written, and later cleared while both
    // flags are set. A write that spilled into its neighbour would show in one direction or the
    // other.
    record.kind = 255;
    record.cap = 1;
    EXPECT_EQ(record.kind, 255);
    EXPECT_EQ(record.severalLoops, 0);
    record.severalLoops = 1;
    record.kind = 0;
    EXPECT_EQ(record.cap, 1);
    EXPECT_EQ(record.severalLoops, 1);
    record.cap = 0;
    EXPECT_EQ(record.severalLoops, 1);
    EXPECT_EQ(record.count, 0xFFFF);
}

TEST(PackedObjDB, TexCoordSetsGoOnlyWhenSelectingOneWouldChangeNothing) {
    // Each edit spoils one thing that must match for the sets to be redundant. None and NoSets are
    // the two cases in which dropping loses nothing.
    enum class Edit { None, OneU, NegativeZero, ShortSet, SecondSetDiffers, NoSets };
    struct Case {
        Edit edit;
        bool dropped;
    };
    for (const Case c : {Case{Edit::None, true}, Case{Edit::OneU, false},
                         Case{Edit::NegativeZero, false}, Case{Edit::ShortSet, false},
                         Case{Edit::SecondSetDiffers, false}, Case{Edit::NoSets, true}}) {
        SCOPED_TRACE(static_cast<int>(c.edit));
        PackedObjDB db;
        db.addPackedVertex(0, 0, 0, 0.0f, 0.5f, 0, 0, 1);
        db.addPackedVertex(1, 0, 0, 0.25f, 1.0f, 0, 0, 1);
        db.addPackedVertex(0, 1, 0, 1.0f, 0.0f, 0, 0, 1);
        DynArray<PackedObjDB::TexPair> set;
        // The set starts as an exact copy of the vertices' own u and v, so selecting it would
        // change nothing until an edit is made.
        for (const PackedVertex& v : db.vertices())
            set.append(PackedObjDB::TexPair{v.u, v.v});
        if (c.edit != Edit::NoSets) {
            db.texCoordSets().append(set);
            db.texCoordSets().append(set);
        }
        if (c.edit == Edit::OneU) db.texCoordSets()[0][1].u = 0.5f;
        // -0.0f compares equal to 0.0f but has another bit pattern. Selecting the set would change
        // the stored bits, so an ordinary float comparison is not enough to call it unchanged.
        if (c.edit == Edit::NegativeZero) db.texCoordSets()[0][0].u = -0.0f;
        // Two pairs for three vertices: the set is kept although the pairs it still has agree with
        // the vertices.
        if (c.edit == Edit::ShortSet) db.texCoordSets()[0].setCount(2);
        // The first set still matches here, so the answer depends on examining the later sets as
        // well.
        if (c.edit == Edit::SecondSetDiffers) db.texCoordSets()[1][2].v = 0.75f;
        const int sets = db.texCoordSets().count();
        // Copied before the call, so that selecting from the untouched sets can serve as the
        // reference below.
        const PackedObjDB before = db;

        EXPECT_EQ(db.dropUnchangedTexCoordSets(), c.dropped);
        EXPECT_EQ(db.texCoordSets().count(), c.dropped ? 0 : sets);
        if (!c.dropped) {
            EXPECT_EQ(db.texCoordSets()[0].count(), before.texCoordSets()[0].count());
        }
        // Selecting what is left gives what selecting the sets before would have given.
        PackedObjDB expected = before;
        expected.selectTexCoordSet(0);
        // After a drop there is no set 0, and the selection leaves the vertices as they are. That
        // must equal the reference, where set 0 was still there to be selected.
        db.selectTexCoordSet(0);
        for (int i = 0; i < db.vertexCount(); ++i) {
            // Compared as bits because EXPECT_EQ on floats would take 0.0f and -0.0f for equal and
            // hide the NegativeZero case.
            EXPECT_EQ(std::bit_cast<uint32_t>(db.vertices()[i].u),
                      std::bit_cast<uint32_t>(expected.vertices()[i].u));
            EXPECT_EQ(db.vertices()[i].v, expected.vertices()[i].v);
        }
    }
}

TEST(PackedObjDB, DirectBuilding) {
    PackedObjDB db;
    EXPECT_EQ(db.addPackedVertex(1, 2, 3, 0.25f, 0.5f, 0, 1, 0), 0);
    const PackedVertex& v = db.vertices()[0];
    // The record's field order differs from the argument order of addPackedVertex: u and v come
    // first, then the normal, and the position last.
    EXPECT_EQ(v, (PackedVertex{0.25f, 0.5f, 0, 1, 0, 1, 2, 3}));
    EXPECT_EQ(db.flags(), 0u) << "direct vertices raise no flags";
    EXPECT_TRUE(isEmptyBox(db.bounds())) << "nor grow the bounds";
    db.addPackedVertex(4, 5, 6, 0, 0, 0, 0, 1);

    const int run[3] = {1, 0, 1};
    // One material argument fills both material fields, hence the secondMaterial of -3 checked
    // below; appendPolygon takes the two separately and stores kind 0.
    EXPECT_EQ(db.appendElement(2, -3, 3, run, 11), 0);
    // Takes only the first two entries of run, so the shared list grows from 3 to 5 indices and
    // this element starts at 3.
    EXPECT_EQ(db.appendPolygon(2, run, 4, 9, 12), 1);
    const PackedElement* e0 = db.elementRecord(0);
    const PackedElement* e1 = db.elementRecord(1);
    ASSERT_NE(e0, nullptr);
    ASSERT_NE(e1, nullptr);
    EXPECT_EQ(db.elementRecord(2), nullptr);
    EXPECT_EQ(db.elementRecord(-1), nullptr);
    EXPECT_EQ(e0->kind, 2);
    EXPECT_EQ(e0->first, 0);
    EXPECT_EQ(e0->secondMaterial, -3);
    EXPECT_EQ(e1->kind, 0);
    EXPECT_EQ(e1->first, 3);
    EXPECT_EQ(e1->material, 4);
    EXPECT_EQ(e1->secondMaterial, 9);
    EXPECT_EQ(toVector(db.indexList()), (std::vector<int>{1, 0, 1, 1, 0}));

    const ElementView view = readElement(db, 0);
    EXPECT_EQ(view.material, -3) << "sign-extended";
    EXPECT_EQ(view.tag, 11);
    EXPECT_EQ(head(view.positions, 3), (std::vector<int>{1, 0, 1}));
    // This read follows the flags, which direct building leaves at 0, in contrast to elementLists
    // below.
    EXPECT_EQ(view.texCoordCount, 0);

    // elementLists hands out the run itself for all three lists, whatever the flags.
    int kind = 0, material = 0, count = 0, tc = 0, nc = 0, tag = 0;
    const int *p = nullptr, *t = nullptr, *n = nullptr;
    db.elementLists(1, kind, material, count, p, tc, t, nc, n, &tag);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(tc, 2);
    EXPECT_EQ(nc, 2);
    EXPECT_EQ(p, db.indexList().data() + 3);
    EXPECT_EQ(t, p);
    EXPECT_EQ(n, p);
    EXPECT_EQ(tag, 12);

    // A whole record comes across with its triangles and flags.
    PackedElement record = *e1;
    record.cap = 1;
    record.triangles.append(RayTriangle{});
    record.triangles[0].element = 1;
    const int copied = db.appendElementRecord(record);
    ASSERT_EQ(copied, 2);
    EXPECT_EQ(db.elementRecord(copied)->cap, 1);
    EXPECT_EQ(db.elementRecord(copied)->triangles.count(), 1);
    EXPECT_EQ(db.elementRecord(copied)->secondMaterial, 9);

    DynArray<int> indices;
    indices.append(-9);
    db.elementVertexIndices(0, kind, material, indices, &tag);
    EXPECT_EQ(toVector(indices), (std::vector<int>{-9, 1, 0, 1})) << "appended, not replaced";
    EXPECT_EQ(kind, 2);
    EXPECT_EQ(material, -3);
    EXPECT_EQ(tag, 11);
    // With no element 5, the kind is set to -1 and the array keeps its four entries, so a caller
    // must look at the kind to tell this from an element without corners.
    db.elementVertexIndices(5, kind, material, indices);
    EXPECT_EQ(kind, -1);
    EXPECT_EQ(indices.count(), 4);
}

TEST(PackedObjDB, ElementsBeyondTheBufferSizeReportNoIndices) {
    // Tries the last size that fits the reading buffer and the first that does not. Past the limit
    // the lists come back empty, while material and tag are still reported.
    for (const int n : {kBuffer, kBuffer + 1}) {
        SCOPED_TRACE(n);
        const bool fits = n <= kBuffer;
        PackedObjDB db;
        db.addVertex({0, 0, 0});
        db.addNormal({0, 0, 1});
        // One position and one normal serve all corners, so they all resolve to the same packed
        // vertex and the element can be large while the mesh stays tiny.
        const std::vector<int> zeros(static_cast<size_t>(n), 0);
        ASSERT_EQ(db.addElement(0, 2, n, zeros.data(), 0, nullptr, n, zeros.data(), 4), 0);
        EXPECT_EQ(db.elementRecord(0)->count, n) << "the element is stored all the same";

        const ElementView v = readElement(db, 0);
        EXPECT_EQ(v.count, fits ? n : 0);
        EXPECT_EQ(v.normalCount, fits ? n : 0);
        EXPECT_EQ(v.texCoordCount, 0);
        EXPECT_EQ(v.material, 2);
        EXPECT_EQ(v.tag, 4);
        EXPECT_EQ(v.positions[kBuffer - 1], fits ? 0 : -5);

        int kind = 0, material = 0, count = -1, tc = -1, nc = -1;
        const int *p = nullptr, *t = nullptr, *nl = nullptr;
        db.elementLists(0, kind, material, count, p, tc, t, nc, nl, nullptr);
        EXPECT_EQ(count, fits ? n : 0);
        // Equals the corner count even though the element has no texture coordinates, because
        // elementLists ignores the flags.
        EXPECT_EQ(tc, fits ? n : 0);
        EXPECT_EQ(p != nullptr, fits);

        DynArray<int> indices;
        db.elementVertexIndices(0, kind, material, indices);
        EXPECT_EQ(indices.count(), fits ? n : 0);
    }
}

TEST(PackedObjDB, ClearKeepsFlagsSetsAndValues) {
    PackedObjDB db;
    buildCube(db);
    // Puts one entry into each of the side arrays, so that the checks after clear can tell those
    // that are emptied from those that are kept.
    db.texCoordSets().append(DynArray<PackedObjDB::TexPair>());
    db.vertexValues().append(2.5);
    db.worldVertices().append(PackedVertex{});
    db.weldMap().append(0);
    db.triangles().append(RayTriangle{});
    db.clear();
    EXPECT_EQ(db.vertexCount(), 0);
    EXPECT_EQ(db.elementCount(), 0);
    EXPECT_EQ(db.indexList().count(), 0);
    EXPECT_EQ(db.stagedPositionCount() + db.stagedNormalCount() + db.stagedTexCoordCount(), 0);
    EXPECT_TRUE(isEmptyBox(db.bounds()));
    EXPECT_TRUE(db.worldVertices().isEmpty());
    EXPECT_TRUE(db.weldMap().isEmpty());
    EXPECT_TRUE(db.triangles().isEmpty());
    EXPECT_EQ(db.texCoordSets().count(), 1);
    EXPECT_EQ(db.vertexValues().count(), 1);

    // The flags of the earlier mesh survive: a bare triangle still reports normals.
    for (int i = 0; i < 3; ++i)
        db.addVertex({double(i), double(i == 2), 0});
    const int tri[3] = {0, 1, 2};
    ASSERT_EQ(db.addElement(0, 0, 3, tri, 0, nullptr, 0, nullptr, -1), 0);
    EXPECT_EQ(db.vertexCount(), 3) << "links of the old build are gone";
    // No normal was staged after the clear, so these three come purely from the surviving flag; a
    // caller who wants a clean start has to reset the flags as well.
    EXPECT_EQ(db.normalCount(), 3);
    EXPECT_EQ(db.texCoordCount(), 3);
}

TEST(PackedObjDB, ElementsAddedAfterAClearCarryNothingOfTheOldRecords) {
    // A cleared mesh keeps its element storage: the records added next land in slots that held
    // sliced caps with ray triangles, and must come out as plain new records.
    PackedObjDB db;
    // Called twice to fill two element slots, one for each of the two records added after the
    // clear.
    buildTriangle(db);
    buildTriangle(db);
    for (int i = 0; i < db.elementCount(); ++i) {
        PackedElement* old = db.elementRecord(i);
        // Cap, severalLoops and triangles are the fields that the append calls take no argument
        // for, so an old value would stay unless the append resets them.
        old->cap = 1;
        old->severalLoops = 1;
        old->triangles.append(RayTriangle{});
    }
    db.clear();
    for (int i = 0; i < 3; ++i)
        db.addPackedVertex(float(i), float(i == 2), 0, 0, 0, 0, 0, 1);
    const int run[3] = {2, 1, 0};
    ASSERT_EQ(db.appendPolygon(3, run, 5, 6, 21), 0);
    ASSERT_EQ(db.appendElement(1, 8, 2, run, 22), 1);
    const struct {
        // The second row follows from the calls above: its run starts at 3 behind the polygon's
        // three indices, and its single material 8 appears in both fields.
        int kind, count, first, material, secondMaterial, tag;
    } expected[] = {{0, 3, 0, 5, 6, 21}, {1, 2, 3, 8, 8, 22}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const PackedElement* e = db.elementRecord(i);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->kind, expected[i].kind);
        EXPECT_EQ(e->count, expected[i].count);
        EXPECT_EQ(e->first, expected[i].first);
        EXPECT_EQ(e->material, expected[i].material);
        EXPECT_EQ(e->secondMaterial, expected[i].secondMaterial);
        EXPECT_EQ(e->tag, expected[i].tag);
        EXPECT_EQ(e->cap, 0);
        EXPECT_EQ(e->severalLoops, 0);
        EXPECT_TRUE(e->triangles.isEmpty());
    }
    EXPECT_EQ(toVector(db.indexList()), (std::vector<int>{2, 1, 0, 2, 1}));
}

TEST(PackedObjDB, AssignLeavesScratchBehindWhileCopiesTakeEverything) {
    PackedObjDB source;
    buildCube(source);
    source.addVertex({5, 5, 5});  // a build still in progress
    // Takes the texture bit away again, so the flags in the target can only match if they were
    // copied and not worked out from the vertices.
    source.setFlags(PackedObjDB::kHasNormals);
    DynArray<PackedObjDB::TexPair> set;
    set.append(PackedObjDB::TexPair{0.1f, 0.2f});
    source.texCoordSets().append(set);
    source.vertexValues().append(1.5);
    source.weldMap().append(3);
    source.worldVertexReady().append(1);
    source.elementRecord(2)->triangles.append(RayTriangle{});

    PackedObjDB target;
    // Gives the target one staged position of its own, to tell apart keeping its scratch (1),
    // taking the source's (9) and dropping it (0).
    target.addVertex({9, 9, 9});
    EXPECT_EQ(&target.assign(source), &target);
    EXPECT_EQ(target.vertexCount(), 24);
    EXPECT_EQ(target.elementCount(), 6);
    EXPECT_EQ(target.flags(), PackedObjDB::kHasNormals);
    EXPECT_EQ(target.stagedPositionCount(), 1)
        << "its own scratch stays, the source's is not taken";
    EXPECT_EQ(target.stagedNormalCount(), 0);
    EXPECT_EQ(target.elementRecord(2)->triangles.count(), 1);
    EXPECT_EQ(target.texCoordSets().count(), 1);
    EXPECT_EQ(target.vertexValues()[0], 1.5);
    EXPECT_EQ(target.weldMap()[0], 3);
    EXPECT_EQ(target.worldVertexReady()[0], 1);
    EXPECT_EQ(toVector(target.indexList()).size(), 24u);
    // Assigning a store to itself must not empty it, which could happen if the target were cleared
    // before the source is read.
    target.assign(target);
    EXPECT_EQ(target.vertexCount(), 24);

    const PackedObjDB copy(source);
    // The 8 cube corners plus the one added afterwards: unlike assign, the copy constructor takes
    // the staged data too.
    EXPECT_EQ(copy.stagedPositionCount(), 9);
    EXPECT_EQ(copy.stagedNormalCount(), 6);
    EXPECT_EQ(copy.vertexCount(), 24);
    EXPECT_EQ(readElement(copy, 4).tag, 104);

    // Deep: editing the source leaves the copies alone.
    source.setVertexPosition(0, {7, 7, 7});
    source.elementRecord(2)->triangles.setCount(0);
    EXPECT_NE(copy.vertex(0), (Vector3{7, 7, 7}));
    EXPECT_NE(target.vertex(0), (Vector3{7, 7, 7}));
    EXPECT_EQ(copy.elementRecord(2)->triangles.count(), 1);

    // Stores in a growing array keep their contents.
    DynArray<PackedObjDB> stores;
    // Enough appends to make the array outgrow its storage, so the stores inside it, with their
    // own arrays, have to survive being moved.
    for (int i = 0; i < 25; ++i)
        stores.append(copy);
    EXPECT_EQ(stores[0].vertexCount(), 24);
    EXPECT_EQ(stores[0].stagedPositionCount(), 9);
    const auto fresh = PackedObjDB::allocateArray(3);
    EXPECT_EQ(fresh[2].vertexCount(), 0);
    EXPECT_EQ(PackedObjDB::allocateArray(0), nullptr);
}

// The copy reuses the target's storage when it fits: whatever the target held before (nothing,
// a larger mesh, the same mesh, a smaller one), the result must equal the source exactly, with no
// element, triangle or index of the old contents left over.
TEST(PackedObjDB, AssignOverAnyEarlierContentsGivesTheSource) {
    PackedObjDB cube;
    buildCube(cube);
    cube.elementRecord(1)->triangles.append(RayTriangle{});
    PackedObjDB triangle;
    buildTriangle(triangle);
    PackedObjDB twoCubes;
    buildCube(twoCubes);
    // The larger mesh carries a triangle on element 0, where the plain cube has none. Assigning
    // the cube over it would show a leftover triangle there.
    twoCubes.appendMesh(cube);
    twoCubes.elementRecord(0)->triangles.append(RayTriangle{});

    struct Case {
        const char* name;
        const PackedObjDB* before;
        const PackedObjDB* source;
    };
    const PackedObjDB empty;
    const Case cases[] = {{"empty target", &empty, &cube},
                          {"larger target", &twoCubes, &cube},
                          {"same size", &cube, &cube},
                          {"smaller target", &triangle, &twoCubes},
                          {"empty source", &cube, &empty}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PackedObjDB target;
        // The first assign only sets up the old contents; the second is the one under test.
        target.assign(*c.before);
        target.assign(*c.source);
        ASSERT_EQ(target.vertexCount(), c.source->vertexCount());
        ASSERT_EQ(target.elementCount(), c.source->elementCount());
        EXPECT_EQ(toVector(target.indexList()), toVector(c.source->indexList()));
        for (int i = 0; i < target.vertexCount(); ++i)
            EXPECT_EQ(target.vertices()[i], c.source->vertices()[i]) << "vertex " << i;
        for (int i = 0; i < target.elementCount(); ++i) {
            const PackedElement& a = *target.elementRecord(i);
            const PackedElement& b = *c.source->elementRecord(i);
            EXPECT_EQ(a.first, b.first);
            EXPECT_EQ(a.count, b.count);
            EXPECT_EQ(a.tag, b.tag);
            // Counts are compared per element because a reused record could keep its old triangles
            // even when every other field has been overwritten.
            EXPECT_EQ(a.triangles.count(), b.triangles.count()) << "element " << i;
        }
    }
}

// Element runs copied in one block must match the index-by-index copy, also when the run being
// copied lies in the store's own index list and the list has to grow, and after a reserve.
TEST(PackedObjDB, ElementRunsFromAnyListAreCopiedWhole) {
    for (const bool reserved : {false, true}) {
        SCOPED_TRACE(reserved ? "reserved" : "growing");
        PackedObjDB db;
        // Room for all that follows: 40 vertices, 90 elements and 90 * 4 = 360 indices. This pass
        // covers appending without growth, the other one with it.
        if (reserved) db.reserve(100, 400, 100);
        for (int i = 0; i < 40; ++i)
            db.addPackedVertex(float(i), 0, 0, 0, 0, 0, 0, 1);
        std::vector<int> expected;
        for (int e = 0; e < 30; ++e) {
            const int run[4] = {e, e + 1, e + 2, e + 3};
            ASSERT_EQ(db.appendPolygon(4, run, 1, 2, e), e);
            expected.insert(expected.end(), run, run + 4);
        }
        // Runs read from the list itself while it grows past its storage, through both ways in.
        for (int e = 0; e < 60; ++e) {
            const int first = db.elementRecord(e)->first;
            // Fetched anew in each pass, since an earlier append may have moved the list. Within
            // the call the pointer still leads into the list being grown, so the run must be
            // copied before the old storage is released.
            const int* from = db.indexList().data() + first;
            ASSERT_EQ(e % 2 == 0 ? db.appendElement(0, 3, 4, from, -1)
                                 : db.appendPolygon(4, from, 3, 3, -1),
                      30 + e);
            // Goes through a separate vector because std::vector::insert must not be given a range
            // from the vector it inserts into.
            const std::vector<int> run(expected.begin() + first, expected.begin() + first + 4);
            expected.insert(expected.end(), run.begin(), run.end());
        }
        EXPECT_EQ(toVector(db.indexList()), expected);
        EXPECT_EQ(db.elementRecord(5)->secondMaterial, 2);
        // Element 89 is the last one, and with four indices per element its run starts at 89 * 4 =
        // 356.
        EXPECT_EQ(db.elementRecord(89)->first, 356);
    }
}

TEST(PackedObjDB, EditingVertices) {
    PackedObjDB db;
    buildTriangle(db);
    // 2.5, -1 and 0.125 are exact in float, so the value survives the packed storage and can be
    // compared for equality.
    db.setVertexPosition(1, {2.5, -1, 0.125});
    EXPECT_EQ(db.vertex(1), (Vector3{2.5, -1, 0.125}));
    EXPECT_EQ(db.normal(1), (Vector3{0, 0, 1}));
    db.setTexCoord(2, 0.75f, 0.5f);
    EXPECT_EQ(db.texCoord(2), (Vector3{0.75, 0.5, 0}));
    // Indices outside the vertices are ignored.
    db.setVertexPosition(3, {9, 9, 9});
    db.setTexCoord(-1, 9, 9);
    // The index would be valid for the vertices, but the world vertices are still empty at this
    // point, so it is ignored too.
    db.setWorldVertexPosition(0, {9, 9, 9});
    EXPECT_EQ(db.vertex(-1), Vector3{});
    EXPECT_EQ(db.texCoord(3), Vector3{});

    DynArray<PackedObjDB::TexPair> set;
    // Two pairs for three vertices; vertex 2 has to keep the (0.75, 0.5) set above.
    set.append(PackedObjDB::TexPair{0.5f, 0.25f});
    set.append(PackedObjDB::TexPair{0.125f, 1});
    db.texCoordSets().append(set);
    db.selectTexCoordSet(1);  // out of range
    EXPECT_EQ(db.texCoord(0), Vector3{});
    db.selectTexCoordSet(0);
    EXPECT_EQ(db.texCoord(0), (Vector3{0.5, 0.25, 0}));
    EXPECT_EQ(db.texCoord(1), (Vector3{0.125, 1, 0}));
    EXPECT_EQ(db.texCoord(2), (Vector3{0.75, 0.5, 0})) << "beyond the set, left alone";

    // The world vertices have to be sized before the setters can reach them. The new entries start
    // out zeroed, which is why u and v read 0 below.
    db.worldVertices().setCount(3);
    db.setWorldVertexPosition(2, {1, 2, 3});
    db.setWorldVertexNormal(2, {0, 1, 0});
    EXPECT_EQ(db.worldVertices()[2], (PackedVertex{0, 0, 0, 1, 0, 1, 2, 3}));

    db.elementRecord(0)->triangles.append(RayTriangle{});
    db.clearElementTriangles();
    EXPECT_EQ(db.elementRecord(0)->triangles.count(), 0);
    EXPECT_GE(db.elementRecord(0)->triangles.capacity(), 1) << "storage kept";

    PackedObjDB staged;
    staged.addTexCoord({0.5, 0.5, 0});
    // The result is 0 both for an existing index and for the index 1 that is out of range, so it
    // does not tell whether anything was changed.
    EXPECT_EQ(staged.setStagedTexCoord(0, 0.25, 0.75), 0);
    EXPECT_EQ(staged.setStagedTexCoord(1, 1, 1), 0);
    staged.addVertex({0, 0, 0});
    // The corner is resolved after the edit and packs the new values; a vertex made earlier would
    // hold its own copy of the old ones.
    EXPECT_EQ(staged.texCoord(staged.resolveCorner(0, 0, -1)), (Vector3{0.25, 0.75, 0}));
}

TEST(PackedObjDB, PackStagedBuildsOneVertexPerLinkSkippingIndexZero) {
    PackedObjDB db;
    for (int i = 0; i < 3; ++i)
        db.addVertex({double(i), 1, 2});
    db.addNormal({1, 0, 0});
    db.addNormal({0, 1, 0});
    db.addTexCoord({0.5, 0.5, 0});
    db.addTexCoord({0.25, 0.75, 0});
    // Sets up three kinds of link: position 0 names texture coordinate and normal 1, position 1
    // names index 0 for both, and position 2 is never resolved.
    db.resolveCorner(0, 1, 1);
    db.resolveCorner(1, 0, 0);
    db.packStaged();
    EXPECT_EQ(db.vertexCount(), 2) << "nothing happens while vertices exist";

    // Assigning an empty store drops the vertices but keeps this store's links.
    db.assign(PackedObjDB{});
    ASSERT_EQ(db.vertexCount(), 0);
    db.packStaged();
    ASSERT_EQ(db.vertexCount(), 3) << "one vertex per link";
    EXPECT_EQ(db.vertex(0), (Vector3{0, 1, 2}));
    EXPECT_EQ(db.normal(0), (Vector3{0, 1, 0}));
    EXPECT_EQ(db.texCoord(0), (Vector3{0.25, 0.75, 0}));
    EXPECT_EQ(db.normal(1), Vector3{}) << "index 0 is not taken";
    EXPECT_EQ(db.texCoord(1), Vector3{});
    EXPECT_EQ(db.vertex(2), (Vector3{2, 1, 2})) << "an unused link still gets its position";
    // The three vertices built just before now block a further run, so a repeated call adds no
    // duplicates.
    db.packStaged();
    EXPECT_EQ(db.vertexCount(), 3);

    PackedObjDB empty;
    empty.packStaged();
    EXPECT_EQ(empty.vertexCount(), 0);
}

TEST(PackedObjDB, DegenerateAndFlatShapes) {
    struct Case {
        const char* name;
        std::vector<Vector3> points;
        bool degenerate;
        bool flat;
    } cases[] = {
        {"no vertices", {}, true, true},
        {"single vertex", {{1, 2, 3}}, true, true},
        {"unit square z=0", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, false, true},
        {"polyline along x", {{0, 0, 0}, {1, 0, 0}, {3, 0, 0}}, true, true},
        {"lifted square", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0.00001}, {0, 1, 0}}, false, false},
        {"unit cube corners", {{0, 0, 0}, {1, 1, 1}}, false, false},
        {"thin in two axes", {{0, 0, 0}, {1, 0.00005, 0.00005}}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PackedObjDB db;
        // Direct vertices do not grow the stored bounds, so both answers have to come from the
        // vertices themselves.
        for (const Vector3& p : c.points)
            db.addPackedVertex(float(p.x), float(p.y), float(p.z), 0, 0, 0, 0, 0);
        EXPECT_EQ(db.isDegenerate(), c.degenerate);
        EXPECT_EQ(db.isFlat(), c.flat);
    }
}

TEST(PackedObjDB, ElementDegeneracy) {
    PackedObjDB db;
    db.addPackedVertex(0, 0, 0, 0, 0, 0, 0, 0);
    db.addPackedVertex(1, 1, 1, 0, 0, 0, 0, 0);
    db.addPackedVertex(3, 3, 3, 0, 0, 0, 0, 0);
    db.addPackedVertex(1, 0, 0, 0, 0, 0, 0, 0);
    // Vertices 0, 1 and 2 lie on the diagonal x = y = z, so the edges are parallel and the cross
    // product is zero at each corner.
    const int line[3] = {0, 1, 2};
    const int tiny[3] = {0, 3, 1};
    ASSERT_EQ(db.appendElement(0, 0, 3, line, -1), 0);
    ASSERT_EQ(db.appendElement(0, 0, 3, tiny, -1), 1);
    // An element without corners may be added with a null run.
    ASSERT_EQ(db.appendElement(0, 0, 0, nullptr, -1), 2);
    EXPECT_TRUE(db.isElementDegenerate(0, 0.0));
    EXPECT_FALSE(db.isElementDegenerate(1, 0.0));
    // |(1,0,0) x (1,1,1)|^2 = 2 at the corners of element 1.
    EXPECT_TRUE(db.isElementDegenerate(1, 2.0));
    EXPECT_TRUE(db.isElementDegenerate(2, 0.0)) << "no vertices";
    EXPECT_TRUE(db.isElementDegenerate(3, 0.0)) << "no such element";
}

TEST(PackedObjDB, PlaneOfPolygon) {
    PackedObjDB db;
    // Square at z = 2, counter-clockwise seen from +z, then a point on its edge line.
    db.addPackedVertex(0, 0, 2, 0, 0, 0, 0, 0);
    db.addPackedVertex(1, 0, 2, 0, 0, 0, 0, 0);
    db.addPackedVertex(1, 1, 2, 0, 0, 0, 0, 0);
    db.addPackedVertex(0, 1, 2, 0, 0, 0, 0, 0);
    db.addPackedVertex(2, 0, 2, 0, 0, 0, 0, 0);
    const int square[4] = {0, 1, 2, 3};
    const Plane up = PackedObjDB::planeOfPolygon(db, square, 4);
    EXPECT_NEAR(up.c, 1.0, 1e-12);
    EXPECT_NEAR(up.a * up.a + up.b * up.b, 0.0, 1e-12);
    // The plane is a*x + b*y + c*z + d = 0, so with c = 1 a point at z = 2 needs d = -2.
    EXPECT_NEAR(up.d, -2.0, 1e-12);
    // Reversing the corner order turns the normal around, so the winding decides which side the
    // plane faces.
    const int reversed[4] = {3, 2, 1, 0};
    EXPECT_NEAR(PackedObjDB::planeOfPolygon(db, reversed, 4).c, -1.0, 1e-12);

    // Corners at x = 0, 1 and 2 on one line span no area. Like fewer than three corners or a null
    // list, that gives the zero plane, which callers can detect with isZero.
    const int line[3] = {0, 1, 4};
    EXPECT_TRUE(PackedObjDB::planeOfPolygon(db, line, 3).isZero());
    EXPECT_TRUE(PackedObjDB::planeOfPolygon(db, square, 2).isZero());
    EXPECT_TRUE(PackedObjDB::planeOfPolygon(db, nullptr, 4).isZero());
}

}  // namespace packed_obj_db_test
