/*
 * Checks how an ObjectX turns a ray hit on its mesh into shading data, and how it refuses a hit it
 * cannot place. The fixture gives x a face profile and a style by name, and the tests take the
 * Render mesh from dynGeometry or from the shading record. prepareShading has to run before
 * shadeHit can answer with anything but -1. Expected values are worked out from the mesh's own
 * vertices, normals and texture coordinates, so the tests hold for whatever vertex order the mesh
 * has.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "objects/object_classes.h"
#include "objects/object_p.h"
#include "objects/object_x.h"
#include "objects/object_x_style.h"
#include "objects/profile_i.h"
#include "scene/scene_x.h"
#include "tests/geometry/curve_builders.h"
#include "tests/support/started_program.h"

namespace object_x_shading_test {

using namespace curve_builders;

void expectNear(const Vector3& a, const Vector3& b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-4) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4) << what;
    EXPECT_NEAR(a.z, b.z, 1e-4) << what;
}

class ObjectXShading : public ::testing::Test {
  protected:
    void SetUp() override {
        started_program::start();
        // The style and the profile are made first, because x refers to them only by the names
        // "st" and "F".
        style = new ObjectXStyle(&scene, "st", ObjectXStyle::kAllParts);
        style->setDepth(20.0);
        auto* face = new ProfileI(&scene, "F");
        face->profilePort()->setOutline(outlineOf({square(0, 0, 10)}));
        x = new ObjectX(&scene, "x");
        x->setFace("F");
        x->setStyle("st");
    }

    // The first element of the Render mesh with at least the given number of corners.
    int elementWith(int corners) {
        const PackedObjDB* mesh = x->dynGeometry(kQualityRender, nullptr);
        for (int e = 0; mesh != nullptr && e < mesh->elementCount(); ++e) {
            if (mesh->elementRecord(e)->count >= corners) return e;
        }
        // -1 stands both for a missing mesh and for no element that large, so the quad tests
        // assert the result before they index with it.
        return -1;
    }

    // Corner c (0, 1, 2) of fan triangle k of the element, as a mesh vertex index.
    int cornerVertex(int element, int k, int c) {
        const PackedObjDB* mesh = x->dynGeometry(kQualityRender, nullptr);
        const PackedElement* r = mesh->elementRecord(element);
        // Corner 0 is the element's first index in each fan triangle, and corners 1 and 2 are
        // entries k + 1 and k + 2. An element of n corners thus has triangles 0 to n - 3; a quad
        // has 0 and 1.
        return mesh->indexList()[r->first + (c == 0 ? 0 : k + c)];
    }

    SceneX scene;
    ObjectXStyle* style = nullptr;
    ObjectX* x = nullptr;
};

TEST_F(ObjectXShading, NothingIsShadedBeforePrepareShading) {
    RayHit hit;
    hit.element = 0;
    HitShadingData data;
    // A refused hit returns -1 and leaves data.object null, so a caller can tell from either one.
    EXPECT_EQ(x->shadeHit(hit, data), -1);
    EXPECT_EQ(data.object, nullptr);
}

// A quad's fan triangle k = 1 is corners 0, 2 and 3; a back hit turns the world normals round
// and leaves the object normals as the mesh has them.
TEST_F(ObjectXShading, FanTriangleCornersAndBackHits) {
    x->localTransform().setTranslate(5.0, -2.0, 1.0);
    x->prepareShading(kQualityRender);
    ASSERT_NE(x->shadingRecord(), nullptr);
    const int quad = elementWith(4);
    ASSERT_GE(quad, 0);
    const PackedObjDB* mesh = x->shadingRecord()->geometry;
    ASSERT_NE(mesh, nullptr);
    // The transform only translates, so edges and normals are the same in object and world space
    // and the shift shows in the base point alone.
    const Vector3 shift{5.0, -2.0, 1.0};
    for (bool back : {false, true}) {
        SCOPED_TRACE(back ? "back" : "front");
        RayHit hit;
        hit.element = quad;
        hit.triangle = 1;
        hit.back = back;
        hit.requestFlags = 0x1;
        HitShadingData data;
        ASSERT_EQ(x->shadeHit(hit, data), 0);
        EXPECT_EQ(data.object, x);
        EXPECT_EQ(data.back, back);
        const Vector3 c0 = mesh->vertex(cornerVertex(quad, 1, 0));
        const Vector3 c1 = mesh->vertex(cornerVertex(quad, 1, 1));
        const Vector3 c2 = mesh->vertex(cornerVertex(quad, 1, 2));
        EXPECT_EQ(cornerVertex(quad, 1, 1),
                  mesh->indexList()[mesh->elementRecord(quad)->first + 2]);
        // Positions are kept as two edges from corner 2 followed by corner 2 itself. Index 0 is c0
        // - c2, index 1 is c1 - c2 and index 2 is the base.
        expectNear(data.objectPosition[0], c0 - c2, "object e0");
        expectNear(data.objectPosition[1], c1 - c2, "object e1");
        expectNear(data.objectPosition[2], c2, "object base");
        expectNear(data.worldPosition[0], c0 - c2, "world e0");
        expectNear(data.worldPosition[2], c2 + shift, "world base");
        const Vector3 n2 = mesh->normal(cornerVertex(quad, 1, 2));
        expectNear(data.objectNormal[2], n2, "object normal");
        expectNear(data.worldNormal[2], back ? -n2 : n2, "world normal");
        const Vector3 t2 = mesh->texCoord(cornerVertex(quad, 1, 2));
        expectNear(data.texCoord[2], {t2.x, t2.y, 0.0}, "texture base");
        EXPECT_EQ(data.vertexValue[0], -1.0);
        // The style's drawing stack of the element's material; the empty back list gives the
        // front one.
        EXPECT_EQ(data.materialStack, style->drawStacks(true).at(0));
    }
}

TEST_F(ObjectXShading, HitsOutsideTheMeshAreRefused) {
    x->prepareShading(kQualityRender);
    const PackedObjDB* mesh = x->shadingRecord()->geometry;
    ASSERT_NE(mesh, nullptr);
    const int quad = elementWith(4);
    ASSERT_GE(quad, 0);
    // Both ends of each range are tried: element -1 and the first one past the last, then triangle
    // -1 and 2, the first past a quad's two triangles.
    const struct {
        int element;
        int triangle;
    } cases[] = {{-1, 0}, {mesh->elementCount(), 0}, {quad, -1}, {quad, 2}, {quad, 1000000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.element) + " " + std::to_string(c.triangle));
        RayHit hit;
        hit.element = c.element;
        hit.triangle = c.triangle;
        HitShadingData data;
        EXPECT_EQ(x->shadeHit(hit, data), -1);
        EXPECT_EQ(data.object, nullptr);
    }
    // Unlike shadeHit, the material lookups answer an element outside the mesh with a fallback:
    // material 0, and with it the first front drawing stack.
    EXPECT_EQ(x->shadingRecord()->elementMaterial(mesh->elementCount(), true), 0);
    EXPECT_EQ(x->shadingRecord()->elementMaterial(-1, false), 0);
    EXPECT_EQ(x->materialStackForHit(-1, true, true), style->drawStacks(true).at(0));
}

// Without mesh normals every corner gets the unit normal of the world triangle.
TEST_F(ObjectXShading, MeshWithoutNormalsUsesTheFaceNormal) {
    x->prepareShading(kQualityRender);
    PackedObjDB* mesh = x->shadingRecord()->geometry;
    ASSERT_NE(mesh, nullptr);
    // Naming kHasTexCoords alone drops the normals flag from the mesh that the record holds, so
    // shadeHit has to work the normal out itself.
    mesh->setFlags(PackedObjDB::kHasTexCoords);
    const int element = elementWith(3);
    RayHit hit;
    hit.element = element;
    HitShadingData data;
    // A marker value that no unit normal can equal: if it is still there afterwards, shadeHit
    // wrote no object normal.
    data.objectNormal[0] = {7.0, 7.0, 7.0};
    ASSERT_EQ(x->shadeHit(hit, data), 0);
    const Vector3 p0 = mesh->vertex(cornerVertex(element, 0, 0));
    const Vector3 p1 = mesh->vertex(cornerVertex(element, 0, 1));
    const Vector3 p2 = mesh->vertex(cornerVertex(element, 0, 2));
    // The edges are crossed in the order in which they are stored, e0 then e1; swapping them would
    // turn the expected normal round.
    Vector3 n = Vector3::cross(p0 - p2, p1 - p2);
    n = n * (1.0 / n.length());
    for (int i = 0; i < 3; ++i)
        expectNear(data.worldNormal[i], n, "face normal");
    expectNear(data.objectNormal[0], {7.0, 7.0, 7.0}, "object normal left alone");
}

TEST_F(ObjectXShading, ElementNormalOutsideTheMeshIsZUp) {
    // elementNormal takes the quality as an argument and is asked here without a prepareShading
    // call.
    const PackedObjDB* mesh = x->dynGeometry(kQualityPreview, nullptr);
    ASSERT_NE(mesh, nullptr);
    for (int element : {-1, mesh->elementCount()}) {
        const Vector3 n = x->elementNormal(element, kQualityPreview);
        expectNear(n, {0.0, 0.0, 1.0}, "outside");
    }
}

}  // namespace object_x_shading_test
