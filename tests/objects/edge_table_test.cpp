/*
 * Tests EdgeTable, which collects directed edges and drops a pair that runs in opposite
 * directions. The first tests toggle edges by hand; the later ones let buildSilhouette weld nearby
 * vertices and toggle the edges of triangles facing the eye, so that only the outline remains.
 */
#include "objects/edge_table.h"

#include <gtest/gtest.h>

#include "geometry/packed_obj_db.h"

namespace edge_table_test {

// Uses the model positions unchanged as eye positions, narrowed to float, with one entry per
// vertex so that the indices agree.
DynArray<Vector3f> eyeOf(const PackedObjDB& db) {
    DynArray<Vector3f> eye;
    for (int i = 0; i < db.vertexCount(); ++i) {
        const Vector3 p = db.vertex(i);
        eye.append({static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)});
    }
    return eye;
}

TEST(EdgeTable, AnEdgeMetBothWaysCancelsAndTheSameWayTwiceStaysTwice) {
    EdgeTable table(0);
    // A table made with size 0 has no buckets until the first edge arrives, which brings 4096.
    EXPECT_EQ(table.bucketCount(), 0);
    table.toggleEdge(1, 2);
    EXPECT_EQ(table.bucketCount(), 4096);
    table.toggleEdge(2, 1);
    EXPECT_EQ(table.edgeCount(), 0);

    table.toggleEdge(1, 2);
    table.toggleEdge(1, 2);
    DynArray<MeshEdge> edges;
    table.collectEdges(edges);
    ASSERT_EQ(edges.count(), 2);
    EXPECT_EQ(edges[0], (MeshEdge{1, 2}));
    EXPECT_EQ(edges[1], (MeshEdge{1, 2}));

    // Indices the remap does not cover, negative ones too, still hash into a bucket.
    table.toggleEdge(-7, 2000000000);
    EXPECT_EQ(table.edgeCount(), 3);
    table.clear();
    EXPECT_EQ(table.edgeCount(), 0);
}

TEST(EdgeTable, NodesComeFromBlocksAndCancelledNodesAreReused) {
    EdgeTable table(16);
    // More edges than one block holds.
    for (int i = 0; i < 3000; ++i)
        table.toggleEdge(i, i + 1);
    EXPECT_EQ(table.edgeCount(), 3000);
    // The same edges reversed, so each one cancels its partner and the count returns to 0 before
    // the table is filled again.
    for (int i = 0; i < 3000; ++i)
        table.toggleEdge(i + 1, i);
    EXPECT_EQ(table.edgeCount(), 0);
    for (int i = 0; i < 3000; ++i)
        table.toggleEdge(i, i + 1);
    EXPECT_EQ(table.edgeCount(), 3000);
}

TEST(EdgeTable, FlatQuadFacingTheEyeLeavesItsFourOuterEdges) {
    PackedObjDB db;
    int v[4];
    const float pts[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i)
        v[i] = db.addPackedVertex(pts[i][0], pts[i][1], 0, 0, 0, 0, 0, 1);
    // The triangles share the diagonal: the first runs it from v[2] to v[0], the second from v[0]
    // to v[2]. Those two cancel, leaving 3 + 3 - 2 = 4 edges.
    const int a[3] = {v[0], v[1], v[2]};
    const int b[3] = {v[0], v[2], v[3]};
    db.appendPolygon(3, a, 0, 0, -1);
    db.appendPolygon(3, b, 0, 0, -1);
    EdgeTable table(0);
    EXPECT_EQ(table.buildSilhouette(db, eyeOf(db)), 0);
    EXPECT_EQ(table.edgeCount(), 4);

    // Seen from behind nothing faces the eye.
    DynArray<Vector3f> mirrored = eyeOf(db);
    // Negating x reverses the winding, so both triangles turn away. The table still held four
    // edges, so a count of 0 also shows that each build starts afresh.
    for (Vector3f& p : mirrored)
        p.x = -p.x;
    table.buildSilhouette(db, mirrored);
    EXPECT_EQ(table.edgeCount(), 0);

    // Triangles with a corner outside the eye positions are skipped.
    DynArray<Vector3f> shortList = eyeOf(db);
    // Drops the eye position of v[3], so the second triangle is skipped. The first keeps all three
    // edges, its diagonal now having nothing to cancel it.
    shortList.setCount(3);
    table.buildSilhouette(db, shortList);
    EXPECT_EQ(table.edgeCount(), 3);
}

TEST(EdgeTable, NearbyVerticesWeldAndFartherOnesDoNot) {
    struct Case {
        float dx, dy;
        bool welded;
    };
    const Case cases[] = {{0.00005f, 0.00001f, true}, {0.001f, 0.0f, false}};
    for (const Case& c : cases) {
        PackedObjDB db;
        db.addPackedVertex(0, 0, 0, 0, 0, 0, 0, 1);
        db.addPackedVertex(5, 0, 0, 0, 0, 0, 0, 1);
        db.addPackedVertex(c.dx, c.dy, 0, 0, 0, 0, 0, 1);
        EdgeTable table(0);
        table.buildSilhouette(db, eyeOf(db));
        ASSERT_EQ(table.remap().count(), 3);
        // A welded vertex maps to the earlier one, index 0, and an unwelded one to itself. No
        // polygons are needed for the remap to be filled.
        EXPECT_EQ(table.remap()[2], c.welded ? 0 : 2) << c.dx;
        EXPECT_EQ(table.remap()[1], 1);
    }
}

}  // namespace edge_table_test
