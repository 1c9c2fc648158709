/*
 * Checks an eight-cornered volume and its bounding planes: which way the planes face, which meshes
 * the volume touches, how it is built from four rays and how it clips polygons. Two helpers make
 * the inputs, a volume from a Box3 and a mesh of one triangle. The last test goes through a scene
 * object, so the object's transform takes part in the answer.
 */
#include "objects/box_volume.h"

#include <gtest/gtest.h>

#include "core/box3.h"
#include "geometry/packed_obj_db.h"
#include "scene/scene_x.h"
#include "tests/objects/mesh_object.h"
#include "tests/support/started_program.h"

namespace box_volume_test {

// The volume of an axis-aligned box: its corners in Box3 order (x fastest, then y, then z) put the
// near face at zMin with the planes' normals pointing out.
BoxVolume volumeOf(const Box3& box) {
    BoxVolume volume;
    const auto corners = box.corners();
    for (int i = 0; i < 8; ++i)
        volume.corners[i] = corners[static_cast<size_t>(i)];
    // The planes are derived from the corners, so all eight must be in place first.
    volume.computePlanes();
    return volume;
}

// Coordinates are narrowed to float; the values used below, such as 0.5 and 50, survive that
// exactly, so a vertex meant to lie on a face really does.
PackedObjDB triangle(const Vector3& a, const Vector3& b, const Vector3& c) {
    PackedObjDB db;
    int v[3];
    const Vector3 p[3] = {a, b, c};
    for (int i = 0; i < 3; ++i) {
        v[i] = db.addPackedVertex(static_cast<float>(p[i].x), static_cast<float>(p[i].y),
                                  static_cast<float>(p[i].z), 0, 0, 0, 0, 1);
    }
    db.appendPolygon(3, v, 0, 0, -1);
    return db;
}

TEST(BoxVolume, PlanesOfABoxPointOutwards) {
    const BoxVolume volume = volumeOf(Box3{0, 1, 0, 1, 0, 1});
    const Vector3 centre{0.5, 0.5, 0.5};
    for (const Plane& plane : volume.planes) {
        // Inside is the negative side of each plane: for the face x = 1 with unit normal +x, the
        // centre gives 0.5 - 1 = -0.5.
        EXPECT_LT(plane.a * centre.x + plane.b * centre.y + plane.c * centre.z + plane.d, 0.0);
    }
    BoxVolume copy;
    copy.copy(volume);
    EXPECT_EQ(copy.planes[3].a, volume.planes[3].a);
    EXPECT_EQ(copy.corners[7], volume.corners[7]);
}

TEST(BoxVolume, InsideOutsideTouchingAndCrossing) {
    const BoxVolume volume = volumeOf(Box3{0, 1, 0, 1, 0, 1});
    struct Case {
        const char* what;
        Vector3 a, b, c;
        bool touches;
    };
    // The last two cases share a triangle whose long side lies on x + y = 5, so it encloses the
    // unit square. At z = 0.5 it cuts the box with no vertex inside; at z = 2 it misses.
    const Case cases[] = {
        {"one vertex inside a large triangle", {0.5, 0.5, 0.5}, {50, 0, 0.5}, {0, 50, 0.5}, true},
        {"vertex on a face counts as inside", {1, 0.5, 0.5}, {3, 0.5, 0.5}, {3, 2, 0.5}, true},
        {"wholly outside", {2, 2, 2}, {3, 2, 2}, {2, 3, 2}, false},
        {"crossing without a vertex inside", {-5, -5, 0.5}, {10, -5, 0.5}, {-5, 10, 0.5}, true},
        {"beside the volume across all planes' sides",
         {-5, -5, 2},
         {10, -5, 2},
         {-5, 10, 2},
         false},
    };
    for (const Case& c : cases) {
        const PackedObjDB mesh = triangle(c.a, c.b, c.c);
        EXPECT_EQ(volume.touchesGeometry(&mesh), c.touches) << c.what;
    }
    EXPECT_FALSE(volume.touchesGeometry(nullptr));
    const PackedObjDB empty;
    EXPECT_FALSE(volume.touchesGeometry(&empty));
}

TEST(BoxVolume, FromRaysAndClipping) {
    // Four parallel rays along +z through the corners of the unit square.
    const Vector3 r0[2] = {{0, 0, 0}, {0, 0, 1}};
    const Vector3 r1[2] = {{1, 0, 0}, {1, 0, 1}};
    const Vector3 r2[2] = {{0, 1, 0}, {0, 1, 1}};
    const Vector3 r3[2] = {{1, 1, 0}, {1, 1, 1}};
    BoxVolume volume;
    volume.fromRays(r0, r1, r2, r3);
    // Index 5 is 1 + 4, so high x, low y and high z: the far end of the second ray.
    EXPECT_EQ(volume.corners[5], (Vector3{1, 0, 1}));
    DynArray<Vector3> inside;
    for (const Vector3& p :
         {Vector3{0.2, 0.2, 0.5}, Vector3{0.8, 0.2, 0.5}, Vector3{0.5, 0.8, 0.5}})
        inside.append(p);
    // The result tells whether anything of the polygon is left, so an empty one gives false.
    EXPECT_TRUE(volume.clipPolygon(inside));
    DynArray<Vector3> outside;
    for (const Vector3& p : {Vector3{2, 2, 0.5}, Vector3{3, 2, 0.5}, Vector3{2, 3, 0.5}})
        outside.append(p);
    EXPECT_FALSE(volume.clipPolygon(outside));
    EXPECT_FALSE(volume.clipPolygon(DynArray<Vector3>()));
}

TEST(BoxVolume, ObjectTouchesVolumeInWorldOrLocalCorners) {
    started_program::start();
    SceneX scene;
    mesh_object::MeshObject object(&scene, "box", mesh_object::makeBox({0, 0, 0}, 0.5));
    object.localTransform().setTranslate(10.0, 0.0, 0.0);
    const auto worldCorners = Box3{9.8, 10.2, -0.2, 0.2, -5, 5}.corners();
    Vector3 corners[8];
    for (int i = 0; i < 8; ++i)
        corners[i] = worldCorners[static_cast<size_t>(i)];
    // In world space the volume reaches into the moved box; taken as local it lies beside it.
    EXPECT_TRUE(object.touchesVolume(corners, false));
    EXPECT_FALSE(object.touchesVolume(corners, true));
}

}  // namespace box_volume_test
