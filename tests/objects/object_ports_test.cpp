/*
 * Pulls the output ports of a mesh object by name and checks what they compute: bounds, world
 * vertices and normals, texture gradients, display copies, outlines and silhouettes. Data runs one
 * way: a test fills the object's source mesh, calls touchSource after changing it, then pulls a
 * port with getOutput, evaluate or displayGeometry. Requests travel as settings objects whose
 * differs method says whether two of them call for different results, and unchanged port
 * timestamps show that a result was reused. Small geometry helpers and the settings comparisons
 * are tested without an object.
 */
#include "objects/object_ports.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "scene/scene_x.h"
#include "tests/objects/mesh_object.h"
#include "tests/support/started_program.h"

namespace object_ports_test {

using mesh_object::kFrontFace;
using mesh_object::makeBox;
using mesh_object::MeshObject;

class ObjectPortsTest : public ::testing::Test {
  protected:
    void SetUp() override { started_program::start(); }

    // Null stands for two cases, an unknown port name and a port that produced nothing. The cast
    // is unchecked, so T must be the type that the named port really hands out.
    template <typename T>
    T* output(Object& object, const char* port) {
        OutputPort* p = object.findPort(port);
        return p != nullptr ? static_cast<T*>(p->getOutput()) : nullptr;
    }

    // Objects built in a test body hold this scene's address. As a fixture member it outlives
    // them, since locals of the body are destroyed first.
    SceneX scene;
};

TEST_F(ObjectPortsTest, EveryObjectOwnsFifteenPortsInTableOrderWithOneGeometryInput) {
    MeshObject object(&scene, "box", makeBox({0, 0, 0}, 1.0));
    EXPECT_EQ(object.ownPortCount(), 15);
    // Five outputs, each in the order Preview2D, Preview, Render, give the 15 names. Adding an
    // output or a quality shifts the indices that the loop below relies on.
    const char* const expected[15] = {
        "Preview2DBounds",          "PreviewBounds",          "RenderBounds",
        "Preview2DDisplayGeometry", "PreviewDisplayGeometry", "RenderDisplayGeometry",
        "Preview2DWorldVertex",     "PreviewWorldVertex",     "RenderWorldVertex",
        "Preview2DWorldNormal",     "PreviewWorldNormal",     "RenderWorldNormal",
        "Preview2DGradients",       "PreviewGradients",       "RenderGradients"};
    // The object's records: its fifteen first, then the test's source and dyn ports.
    ASSERT_GE(object.ports().count(), 15);
    for (int i = 0; i < 15; ++i) {
        EXPECT_STREQ(object.ports()[i].name, expected[i]);
        OutputPort* port = object.ports()[i].port;
        // An assertion rather than an expectation, because the next line reads input 0.
        ASSERT_EQ(port->inputs().count(), 1) << expected[i];
        EXPECT_STREQ(port->inputs()[0]->name().c_str(), "GeometryInput");
    }
    // Preview2D is left unconnected: its ports produce nothing.
    EXPECT_EQ(output<Box3>(object, "Preview2DBounds"), nullptr);
    EXPECT_EQ(output<DisplayGeometry>(object, "Preview2DDisplayGeometry"), nullptr);
}

TEST_F(ObjectPortsTest, BoundsCoverTheMeshAndAnEmptyMeshGivesTheZeroBox) {
    MeshObject object(&scene, "box", makeBox({1, 2, 3}, 0.5));
    const Box3* box = output<Box3>(object, "PreviewBounds");
    ASSERT_NE(box, nullptr);
    // The box stores a minimum and maximum per axis, not two corners: 1 ± 0.5 gives 0.5 and 1.5
    // for x, 2 ± 0.5 gives 1.5 and 2.5 for y, 3 ± 0.5 gives 2.5 and 3.5 for z.
    EXPECT_EQ(*box, (Box3{0.5, 1.5, 1.5, 2.5, 2.5, 3.5}));

    // An empty mesh still yields a box, filled with zeros. Only an unconnected quality yields
    // null, so a caller cannot use null to detect emptiness.
    object.sourceMesh(kQualityRender) = PackedObjDB();
    object.touchSource(kQualityRender);
    box = output<Box3>(object, "RenderBounds");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(*box, (Box3{0, 0, 0, 0, 0, 0}));
}

TEST_F(ObjectPortsTest, WorldVerticesAndNormalsFollowTheRequestedMatrix) {
    MeshObject object(&scene, "box", makeBox({0, 0, 0}, 1.0));
    Object::WorldCoordinateSettings request;
    // Non-uniform scale, then a turn and a move: normals need the inverse transpose.
    request.worldMatrix = Matrix4::multiply(
        Matrix4::multiply(Matrix4::scaling(3.0, 1.0, 0.5), Matrix4::fromEuler(20.0, 35.0, -10.0)),
        Matrix4::translationMatrix(4.0, -2.0, 7.0));
    request.hardShadingAngle = 40.0;

    auto* points =
        static_cast<DynArray<Vector3f>*>(object.findPort("PreviewWorldVertex")->evaluate(&request));
    auto* normals =
        static_cast<DynArray<Vector3f>*>(object.findPort("PreviewWorldNormal")->evaluate(&request));
    ASSERT_NE(points, nullptr);
    ASSERT_NE(normals, nullptr);
    const PackedObjDB& mesh = object.sourceMesh(kQualityPreview);
    ASSERT_EQ(points->count(), mesh.vertexCount());
    ASSERT_EQ(normals->count(), mesh.vertexCount());
    // The port stores floats while the expected point is computed in doubles. Coordinates here
    // stay near 10 at most, where neighbouring floats are about 1e-6 apart, so 1e-5 leaves room
    // for rounding.
    for (int i = 0; i < mesh.vertexCount(); ++i) {
        const Vector3 want = Matrix4::transformPoint(request.worldMatrix, mesh.vertex(i));
        EXPECT_NEAR((*points)[i].x, want.x, 1e-5);
        EXPECT_NEAR((*points)[i].y, want.y, 1e-5);
        EXPECT_NEAR((*points)[i].z, want.z, 1e-5);
    }
    // Each face's world normal stays perpendicular to the face's world edges.
    for (int f = 0; f < 6; ++f) {
        int kind = 0;
        int material = 0;
        DynArray<int> idx;
        mesh.elementVertexIndices(f, kind, material, idx);
        const Vector3f n = (*normals)[idx[0]];
        // Going from corner 0 to corners 1, 2 and 3 covers two sides and the diagonal. All three
        // lie in the face's plane, so each dot product with its normal must come out near 0.
        for (int k = 1; k < 4; ++k) {
            const Vector3f a = (*points)[idx[0]];
            const Vector3f b = (*points)[idx[k]];
            const double dot = n.x * (b.x - a.x) + n.y * (b.y - a.y) + n.z * (b.z - a.z);
            EXPECT_NEAR(dot, 0.0, 1e-4) << "face " << f << " corner " << k;
        }
    }
    // The same request again is served from the cache.
    const uint64_t stamp = object.findPort("PreviewWorldVertex")->timestamp();
    object.findPort("PreviewWorldVertex")->evaluate(&request);
    EXPECT_EQ(object.findPort("PreviewWorldVertex")->timestamp(), stamp);
}

TEST_F(ObjectPortsTest, GradientsPointAlongGrowingUAndV) {
    MeshObject object(&scene, "box", makeBox({0, 0, 0}, 1.0));
    // The concrete port type is needed because the u and v gradients are two separate arrays, read
    // through their own accessors. getOutput is pulled before each read so that the arrays match
    // the current source mesh.
    auto* port = static_cast<Object::GradientsPort*>(object.findPort("PreviewGradients"));
    ASSERT_NE(port->getOutput(), nullptr);
    const PackedObjDB& mesh = object.sourceMesh(kQualityPreview);
    int kind = 0;
    int material = 0;
    DynArray<int> idx;
    mesh.elementVertexIndices(kFrontFace, kind, material, idx);
    // On the +z face u grows along x and v along y.
    for (int i : idx) {
        // These are unit directions, not slopes. The box is 2 units wide and its texture
        // coordinates run over 1, which is a slope of 0.5, yet the expected length is 1.
        EXPECT_NEAR(port->uGradients()[i].x, 1.0, 1e-6);
        EXPECT_NEAR(port->uGradients()[i].y, 0.0, 1e-6);
        EXPECT_NEAR(port->vGradients()[i].y, 1.0, 1e-6);
        EXPECT_NEAR(port->vGradients()[i].x, 0.0, 1e-6);
    }

    // A triangle whose corners share one texture coordinate gives nothing; a mesh without
    // texture coordinates gives two empty arrays.
    PackedObjDB flat;
    // The arguments are position, then u and v, then the normal. All three corners get u = v =
    // 0.5, so the texture area is zero although the triangle itself is sound.
    const int t[3] = {flat.addPackedVertex(0, 0, 0, 0.5f, 0.5f, 0, 0, 1),
                      flat.addPackedVertex(1, 0, 0, 0.5f, 0.5f, 0, 0, 1),
                      flat.addPackedVertex(0, 1, 0, 0.5f, 0.5f, 0, 0, 1)};
    flat.appendPolygon(3, t, 0, 0, -1);
    flat.setFlags(PackedObjDB::kHasTexCoords);
    object.sourceMesh(kQualityPreview) = flat;
    // The port has already answered for the box, so the replaced mesh must be announced before the
    // next pull.
    object.touchSource(kQualityPreview);
    ASSERT_NE(port->getOutput(), nullptr);
    // Degenerate texture coordinates still get one entry per vertex, each a zero vector, so
    // indexing by vertex stays valid.
    ASSERT_EQ(port->uGradients().count(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(port->uGradients()[i], (Vector3f{}));
        EXPECT_EQ(port->vGradients()[i], (Vector3f{}));
    }
    // The vertices keep their 0.5 values; clearing the flag alone makes the mesh count as having
    // no texture coordinates.
    flat.setFlags(0);
    object.sourceMesh(kQualityPreview) = flat;
    object.touchSource(kQualityPreview);
    ASSERT_NE(port->getOutput(), nullptr);
    EXPECT_EQ(port->uGradients().count(), 0);
    EXPECT_EQ(port->vGradients().count(), 0);
}

TEST(ObjectPortHelpers, TriangleGradientsAndDegeneratePolygons) {
    // Both are written by the helper, whose return value tells whether to use them: 0 for success,
    // -1 for a triangle without area.
    Vector3 du;
    Vector3 dv;
    // u doubles along x, v runs along y, on a triangle in the z = 5 plane.
    EXPECT_EQ(triangleUVGradients({0, 0, 5}, {1, 0, 5}, {0, 1, 5}, {0, 0, 0}, {2, 0, 0}, {0, 1, 0},
                                  du, dv),
              0);
    // u goes from 0 to 2 over one unit of x, so the helper returns the true rate of 2 and does not
    // normalize it.
    EXPECT_NEAR(du.x, 2.0, 1e-12);
    EXPECT_NEAR(du.y, 0.0, 1e-12);
    EXPECT_NEAR(dv.y, 1.0, 1e-12);
    // The three points lie on one line through the origin, so there is no plane in which to solve
    // for a gradient.
    EXPECT_EQ(triangleUVGradients({0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0},
                                  du, dv),
              -1);

    // Three corners of a unit square, enough to span an area of 0.5.
    DynArray<Vector3> square;
    for (const Vector3& p : {Vector3{0, 0, 0}, Vector3{1, 0, 0}, Vector3{1, 1, 0}})
        square.append(p);
    EXPECT_FALSE(isDegeneratePolygon(square, 1e-5));
    DynArray<Vector3> line;
    for (const Vector3& p : {Vector3{0, 0, 0}, Vector3{1, 0, 0}, Vector3{2, 0, 0}})
        line.append(p);
    EXPECT_TRUE(isDegeneratePolygon(line, 1e-5));
    // A polygon with no points counts as degenerate, so callers need no separate check for
    // emptiness.
    EXPECT_TRUE(isDegeneratePolygon(DynArray<Vector3>(), 1e-5));

    Vector3 uv{-0.5, 1.5, 7.0};
    clampToUnitSquare(uv);
    // Only the first two components are clamped, -0.5 to 0 and 1.5 to 1. The third passes through
    // as 7.
    EXPECT_EQ(uv, (Vector3{0.0, 1.0, 7.0}));
}

TEST_F(ObjectPortsTest, DisplayRequestWithoutFlagsHandsOutTheSourceMeshItself) {
    MeshObject object(&scene, "box", makeBox({0, 0, 0}, 1.0));
    Object::DisplayGeometrySettings request;
    DisplayGeometry* geometry = object.displayGeometry(kQualityPreview, &request);
    ASSERT_NE(geometry, nullptr);
    // activeMesh is the pointer to draw from. Without flags it refers to the object's own mesh, so
    // this geometry does not own what it points to.
    EXPECT_EQ(geometry->activeMesh, object.geometryAt(kQualityPreview, nullptr));
    EXPECT_FALSE(geometry->mesh.exists()) << "a request that prepares nothing made a copy";
    EXPECT_EQ(geometry->tagOutlineCount(), 0);
    EXPECT_EQ(geometry->silhouette.edgeCount(), 0);

    // The same request is cached; the force bit recomputes and is cleared in the port's copy.
    OutputPort* port = object.findPort("PreviewDisplayGeometry");
    const uint64_t stamp = port->timestamp();
    object.displayGeometry(kQualityPreview, &request);
    EXPECT_EQ(port->timestamp(), stamp);
    request.flags = Object::DisplayGeometrySettings::kForce;
    object.displayGeometry(kQualityPreview, &request);
    // Apart from the force bit the request is unchanged, so the later timestamp can only come from
    // that bit.
    EXPECT_GT(port->timestamp(), stamp);
    EXPECT_EQ(static_cast<Object::DisplayGeometrySettings*>(port->settings())->flags, 0u);
}

TEST_F(ObjectPortsTest, DisplayCopiesAreOrderedByMaterialOrBackToFront) {
    MeshObject object(&scene, "box", makeBox({0, 0, 0}, 1.0));
    using Request = Object::DisplayGeometrySettings;
    // One request and the tags expected at both ends of the result. Grouping by part puts the even
    // faces 0, 2, 4 before the odd ones 1, 3, 5, so its ends are tags 0 and 5.
    struct Case {
        const char* what;
        uint32_t flags;
        int firstTag;
        int lastTag;
    };
    // Face f has tag f and part f % 2; seen from +z the -z face (5) is farthest, +z (4) nearest.
    const Case cases[] = {
        {"by material", Request::kTagOutlines, 0, 5},
        {"back to front", Request::kSortByDepth, 5, kFrontFace},
        {"rebuilt without tiles", Request::kRebuild, 0, 5},
    };
    // All cases share one object, so each change of flags must replace the previous copy. The
    // source check looks at position 1, where grouping by part would leave tag 2 instead of 1.
    for (const Case& c : cases) {
        Request request;
        request.flags = c.flags;
        request.viewPosition = {0.0, 0.0, 100.0};
        DisplayGeometry* geometry = object.displayGeometry(kQualityPreview, &request);
        ASSERT_NE(geometry, nullptr) << c.what;
        const PackedObjDB& mesh = *geometry->activeMesh;
        // With one of these flags set, activeMesh must refer to the geometry's own copy, because
        // reordering happens there.
        EXPECT_EQ(&mesh, &geometry->mesh.view()) << c.what;
        ASSERT_EQ(mesh.elementCount(), 6) << c.what;
        EXPECT_EQ(mesh.vertexCount(), 24) << c.what;
        EXPECT_EQ(mesh.elementRecord(0)->tag, c.firstTag) << c.what;
        EXPECT_EQ(mesh.elementRecord(5)->tag, c.lastTag) << c.what;
        // The source mesh is never reordered.
        EXPECT_EQ(object.geometryAt(kQualityPreview, nullptr)->elementRecord(1)->tag, 1);
    }
}

TEST_F(ObjectPortsTest, TagOutlinesKeepOnlyTheBoundaryOfEachTag) {
    // A quad as two triangles of tag 2 and a lone triangle of tag 0; tag 1 is unused.
    PackedObjDB db;
    int v[6];
    const float pts[6][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {3, 0}, {4, 0}};
    for (int i = 0; i < 6; ++i)
        v[i] = db.addPackedVertex(pts[i][0], pts[i][1], 0, 0, 0, 0, 0, 1);
    const int a[3] = {v[0], v[1], v[2]};
    const int b[3] = {v[0], v[2], v[3]};
    // It touches the quad only at corner v[2] and shares no edge with it, so all three of its
    // edges stay in the outline of tag 0.
    const int c[3] = {v[4], v[5], v[2]};
    db.appendPolygon(3, a, 0, 0, 2);
    db.appendPolygon(3, c, 0, 0, 0);
    db.appendPolygon(3, b, 0, 0, 2);
    MeshObject object(&scene, "quad", db);

    Object::DisplayGeometrySettings request;
    request.flags = Object::DisplayGeometrySettings::kTagOutlines;
    DisplayGeometry* geometry = object.displayGeometry(kQualityPreview, &request);
    ASSERT_NE(geometry, nullptr);
    EXPECT_EQ(geometry->activeMesh, &geometry->mesh.view());
    EXPECT_EQ(geometry->mesh.view().elementCount(), 3);
    // There is a list for each tag from 0 to the highest in use, here 2. The unused tag 1 has an
    // empty list, whereas a tag outside the range gives null.
    ASSERT_EQ(geometry->tagOutlineCount(), 3);
    EXPECT_EQ(geometry->tagOutline(1)->count(), 0);
    EXPECT_EQ(geometry->tagOutline(0)->count(), 3);
    const DynArray<MeshEdge>& quad = *geometry->tagOutline(2);
    // Each triangle is walked from its closing edge. The first gives 2-0, 0-1, 1-2 and the second
    // 3-0, 0-2, 2-3; once the diagonal drops out, 0-1, 1-2, 3-0, 2-3 remain, which is the order
    // expected below.
    ASSERT_EQ(quad.count(), 4);
    // The shared diagonal (met first as 2-0, then as 0-2) cancelled; the rest keep the order in
    // which they were met.
    EXPECT_EQ(quad[0], (MeshEdge{v[0], v[1]}));
    EXPECT_EQ(quad[1], (MeshEdge{v[1], v[2]}));
    EXPECT_EQ(quad[2], (MeshEdge{v[3], v[0]}));
    EXPECT_EQ(quad[3], (MeshEdge{v[2], v[3]}));
    EXPECT_EQ(geometry->tagOutline(3), nullptr);
    EXPECT_EQ(geometry->tagOutline(-1), nullptr);

    // A wild tag does not size the outline lists.
    object.sourceMesh(kQualityPreview).elementRecord(1)->tag = 2000000000;
    object.touchSource(kQualityPreview);
    geometry = object.displayGeometry(kQualityPreview, &request);
    ASSERT_NE(geometry, nullptr);
    EXPECT_EQ(geometry->tagOutlineCount(), 3);
    EXPECT_EQ(geometry->tagOutline(0)->count(), 0);
}

TEST_F(ObjectPortsTest, SilhouetteOfABoxSeenAlongItsDiagonalIsAHexagon) {
    MeshObject object(&scene, "box", makeBox({0, 0, 0}, 1.0));
    const PackedObjDB& mesh = object.sourceMesh(kQualityPreview);
    // Eye space looking down the (1, 1, 1) diagonal: three faces turn towards the eye.
    const Matrix4 view = Matrix4::rotationBetween(Vector3{1, 1, 1}.normalized(), Vector3{0, 0, 1});
    Object::DisplayGeometrySettings request;
    request.flags = Object::DisplayGeometrySettings::kSilhouette;
    // The silhouette works from eye-space positions supplied by the caller, one per mesh vertex
    // and in the same order.
    for (int i = 0; i < mesh.vertexCount(); ++i) {
        const Vector3 p = Matrix4::transformPoint(view, mesh.vertex(i));
        request.eyePositions.append(
            {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)});
    }
    DisplayGeometry* geometry = object.displayGeometry(kQualityPreview, &request);
    ASSERT_NE(geometry, nullptr);
    DynArray<MeshEdge> edges;
    // Three visible faces have 12 edges between them. The three edges they share are met twice and
    // cancel, which removes 6 and leaves 6.
    geometry->silhouette.collectEdges(edges);
    // The faces' own corner copies weld, so the edges between the three faces cancel.
    ASSERT_EQ(edges.count(), 6);
    // Edges hold vertex indices, and each corner has a copy per face. Comparing positions rather
    // than indices catches whichever copy the welding kept.
    for (const MeshEdge& e : edges) {
        const Vector3 a = mesh.vertex(e.from);
        const Vector3 b = mesh.vertex(e.to);
        // No outline edge touches the corner nearest the eye, (1, 1, 1).
        EXPECT_FALSE(a == (Vector3{1, 1, 1}) || b == (Vector3{1, 1, 1}));
    }
}

TEST_F(ObjectPortsTest, ObjectDynCopiesItsSourceAndAKeptMeshRestoresAnEmptiedSource) {
    MeshObject object(&scene, "box", makeBox({0, 0, 0}, 1.0));
    OutputPort* dyn = object.findPort("PreviewDynGeometry");
    auto* mesh = static_cast<PackedObjDB*>(dyn->getOutput());
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->vertexCount(), 24);
    EXPECT_EQ(mesh->elementCount(), 6);

    Object::ObjectDynSettings keep;
    keep.keepOwnMesh = true;
    // The setting goes in before the source is emptied, so the next pull finds it in place and can
    // fall back on the 24 vertices copied earlier.
    dyn->setSettings(&keep);
    object.sourceMesh(kQualityPreview) = PackedObjDB();
    object.touchSource(kQualityPreview);
    mesh = static_cast<PackedObjDB*>(dyn->getOutput());
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->vertexCount(), 24);
    // Pulling the output also writes the kept mesh back into the source, so with this setting a
    // read can change the object.
    EXPECT_EQ(object.sourceMesh(kQualityPreview).vertexCount(), 24);
}

TEST(ObjectPortSettings, DifferencesFollowTheFlags) {
    using Request = Object::DisplayGeometrySettings;
    Request a;
    Request b;
    a.flags = b.flags = Request::kTagOutlines;
    a.lightDirection = {1, 0, 0};
    a.viewPosition = {5, 5, 5};
    a.eyePositions.append({1, 2, 3});
    EXPECT_FALSE(a.differs(b));  // light, view and eye positions are not asked for
    // The cartoon flag brings the light direction into the comparison. View and eye positions
    // still differ in the checks that follow and do not count.
    a.flags = b.flags = Request::kCartoon;
    EXPECT_TRUE(a.differs(b));
    b.lightDirection = {1.0 + 1e-7, 0, 0};
    EXPECT_FALSE(a.differs(b));  // within 1e-6
    b.normalMatrix(3, 0) = 9.0;  // outside the 3 x 3 part
    EXPECT_FALSE(a.differs(b));
    b.normalMatrix(1, 1) = 2.0;
    EXPECT_TRUE(a.differs(b));
    a.flags = b.flags = Request::kSortByDepth;
    // Restoring the matrix leaves the view position as the difference under test. Eye positions
    // still differ to the end, which shows that depth sorting ignores them too.
    b.normalMatrix = a.normalMatrix;
    EXPECT_TRUE(a.differs(b));  // view positions differ
    b.viewPosition = a.viewPosition;
    EXPECT_FALSE(a.differs(b));
    a.flags |= Request::kForce;
    b.flags = a.flags;
    EXPECT_TRUE(a.differs(b));
    // Even an exact copy differs while the force bit is set, which is how a forced request gets
    // past the cache.
    EXPECT_TRUE(a.differs(*a.clone()));

    Object::WorldCoordinateSettings w1;
    Object::WorldCoordinateSettings w2;
    EXPECT_FALSE(w1.differs(w2));
    // World matrices are compared without the 1e-6 tolerance used for the light, so a change of
    // 1e-12 already counts.
    w2.worldMatrix(3, 1) = 1e-12;
    EXPECT_TRUE(w1.differs(w2));

    Object::ObjectDynSettings d1;
    Object::ObjectDynSettings d2;
    // keepOwnMesh differs as well as the matrix, yet the settings compare equal, so switching it
    // alone does not register as a change.
    d2.keepOwnMesh = true;
    d2.matrix = Matrix4::scaling(2, 2, 2);
    EXPECT_FALSE(d1.differs(d2));  // no warps: matrices do not matter
}

}  // namespace object_ports_test
