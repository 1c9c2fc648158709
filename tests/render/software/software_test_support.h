#pragma once

// Small scenes for the software renderer's tests: flat grids of triangles seen by an orthographic
// camera looking down -z, with a material of their own or the scene's "defaultMtl".

#include <memory>

#include "geometry/packed_obj_db.h"
#include "materials/material_stack.h"
#include "materials/material_x.h"
#include "objects/object_classes.h"
#include "objects/object_p.h"
#include "scene/camera_x.h"
#include "scene/light_x.h"
#include "scene/scene_x.h"
#include "tests/support/started_program.h"

namespace software_test_support {

// A rectangle [x0, x1] x [y0, y1] at height z, facing +z, cut into nx x ny quads of two
// triangles each, with texture coordinates 0..1 and normals.
inline PackedObjDB makeGrid(double x0, double y0, double x1, double y1, double z, int nx, int ny) {
    PackedObjDB db;
    for (int j = 0; j <= ny; ++j) {
        for (int i = 0; i <= nx; ++i) {
            const double u = static_cast<double>(i) / nx;
            const double v = static_cast<double>(j) / ny;
            db.addPackedVertex(static_cast<float>(x0 + (x1 - x0) * u),
                               static_cast<float>(y0 + (y1 - y0) * v), static_cast<float>(z),
                               static_cast<float>(u), static_cast<float>(v), 0.0f, 0.0f, 1.0f);
        }
    }
    for (int j = 0; j < ny; ++j) {
        for (int i = 0; i < nx; ++i) {
            const int a = j * (nx + 1) + i;
            const int first[3] = {a, a + 1, a + nx + 2};
            const int second[3] = {a, a + nx + 2, a + nx + 1};
            db.appendPolygon(3, first, 0, 0, 0);
            db.appendPolygon(3, second, 0, 0, 0);
        }
    }
    db.setFlags(PackedObjDB::kHasTexCoords | PackedObjDB::kHasNormals);
    return db;
}

// A scene with an orthographic camera "cam" at z = 100 looking down -z that shows the square
// [-50, 50]^2, and one ambient light of intensity 1.
class Studio {
  public:
    Studio() {
        started_program::start();
        camera = new CameraX(&scene, "cam");
        camera->setProjection(CameraProjection::orthographic);
        camera->setOrthoWidth(100.0);
        camera->setAspect(1.0);
        camera->setMode(CameraMode::lookAt);
        camera->setEye(Vector3{0.0, 0.0, 100.0});
        camera->setTarget(Vector3{0.0, 0.0, 0.0});
        camera->setClip(1.0, 1000.0);
        ambient = new LightX(&scene, "amb");
        ambient->setType(3);
        ambient->setIntensity(1.0);
    }

    // A flat object of the mesh showing the material (none: "defaultMtl" or grey).
    ObjectP* addObject(const char* name, const PackedObjDB& mesh, MaterialX* material) {
        ObjectP* object = ObjectP::fromPackedGeometry(&scene, name, mesh);
        if (material != nullptr)
            object->materialStackSet(true).append(MaterialStack::ofMaterial(material));
        return object;
    }

    MaterialX* addMaterial(const char* name, int style, float r, float g, float b) {
        auto* m = new MaterialX(&scene, name);
        m->setMaterialStyle(style);
        const float rgba[4] = {r, g, b, 1.0f};
        m->setColor(rgba);
        return m;
    }

    SceneX scene;
    Camera* camera = nullptr;
    LightX* ambient = nullptr;
};

}  // namespace software_test_support
