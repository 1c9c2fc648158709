/*
 * Steps through the meshes an export writes and gathers the materials that go with them.
 * forEachExportPass fills an ExportPass for a mesh and hands it to the caller's visitor, which
 * reads vertices through position and normal; these transform only once setWorld has been called.
 * partMaterialNames supplies the names that partMaterials then looks up in the scene, so the two
 * run in that order. The current profile frame is shared state that changes during the walk and is
 * put back after an object's passes.
 */
#include "exchange/models/export_pass.h"

#include <cmath>

#include "exchange/models/model_3ds_file.h"
#include "geometry/packed_obj_db.h"
#include "materials/material_x.h"
#include "objects/object_x.h"
#include "objects/profile.h"
#include "objects/profile_m.h"
#include "scene/node_transform.h"
#include "scene/object.h"
#include "scene/object_services.h"
#include "scene/scene.h"

void ExportPass::setWorld(const Matrix4& matrix) {
    bake = true;
    world = matrix;
    // Normals need the inverse transpose to stay perpendicular under uneven scaling. With x scaled
    // by 2, the normal (1, 1, 0) becomes (0.5, 1, 0) before it is made unit length, where the
    // world matrix itself would give (2, 1, 0).
    normalMatrix = Matrix4::transposeOf(Matrix4::inverseOf(matrix));
    // With points as row vectors the transpose's last row holds nothing for a direction; the
    // translation row is cleared so that normals only turn and scale.
    normalMatrix.m[12] = normalMatrix.m[13] = normalMatrix.m[14] = 0.0;
    // Transposing moves the inverse's translation into these three places; clearing them and
    // setting the corner to 1 leaves a plain 3x3 part.
    normalMatrix.m[3] = normalMatrix.m[7] = normalMatrix.m[11] = 0.0;
    normalMatrix.m[15] = 1.0;
}

Vector3 ExportPass::position(int i) const {
    const Vector3 p = mesh->vertex(i);
    return bake ? Matrix4::transformPoint(world, p) : p;
}

Vector3 ExportPass::normal(int i) const {
    const Vector3 n = mesh->normal(i);
    if (!bake) return n;
    Vector3 t = Matrix4::transformPoint(normalMatrix, n);
    const double length = std::sqrt(t.x * t.x + t.y * t.y + t.z * t.z);
    // A zero normal is passed on as zero instead of being divided by its length.
    if (length > 0.0) t = {t.x / length, t.y / length, t.z / length};
    return t;
}

bool PartFaceCounts::anyPart() const {
    // Slot 6 is left out, so a mesh whose faces all lack a part gives false.
    for (int part = 0; part < 6; ++part) {
        if (faces[part] > 0) return true;
    }
    return false;
}

// Material 3 gives 3, -1 gives -1 and 9 gives 6. Here 6 means a part that is not written, while
// slot 6 of PartFaceCounts holds faces without a part.
int elementPart(const PackedObjDB& mesh, int element) {
    const PackedElement* record = mesh.elementRecord(element);
    if (record == nullptr || record->material < 0) return -1;
    return record->material < 6 ? record->material : 6;
}

PartFaceCounts countFacesByPart(const PackedObjDB& mesh) {
    PartFaceCounts counts;
    for (int e = 0; e < mesh.elementCount(); ++e) {
        const PackedElement* record = mesh.elementRecord(e);
        if (record->kind != GeometryInterface::kPolygon) continue;
        const int part = record->material < 0 ? 6 : record->material;
        if (part <= 6) counts.faces[part] += 1;
    }
    return counts;
}

namespace {

bool isFrameSwitched(Object* object) {
    auto* extruded = dynamic_cast<ObjectX*>(object);
    if (extruded == nullptr) return false;
    Profile* face = extruded->faceProfile();
    return face != nullptr && dynamic_cast<ProfileM*>(face) != nullptr;
}

}  // namespace

void forEachExportPass(const DynArray<Object*>& list, int quality, bool bake,
                       const std::function<bool(const ExportPass&)>& visit) {
    for (int i = 0; i < list.count(); ++i) {
        Object* object = list[i];
        if (object == nullptr) continue;
        const bool frames = isFrameSwitched(object);
        const int passes = frames ? profileFrameCount() : 1;
        const int savedFrame = profileFrame();
        bool go = true;
        for (int pass = 0; pass < passes && go; ++pass) {
            // The frame has to be set before the mesh is fetched, since the mesh depends on it.
            if (frames) setProfileFrame(pass);
            const PackedObjDB* mesh = object->geometryAt(quality, nullptr);
            if (mesh == nullptr || mesh->elementCount() == 0) continue;
            ExportPass item;
            item.object = object;
            item.mesh = mesh;
            item.name = object->name();
            item.frame = frames ? pass : -1;
            // Counts the frames stepped through, not the visits: with three frames of which one is
            // empty, visit runs twice and sees 3 both times.
            item.passCount = passes;
            const Matrix4 world = object->worldMatrix();
            if (bake) item.setWorld(world);
            // The pivot is in world space even when the vertices are not baked.
            item.pivot = Matrix4::transformPoint(world, object->localTransform().origin());
            go = visit(item);
        }
        // Comes before the early return, so a visitor that stops the walk still leaves the frame
        // as it was.
        if (frames) setProfileFrame(savedFrame);
        if (!go) return;
    }
}

void partMaterialNames(Object* object, std::string names[6]) {
    for (int part = 0; part < 6; ++part)
        names[part].clear();
    if (object == nullptr) return;
    MaterialSet& set = object->materialSet(true);
    // A set with fewer than six parts leaves the remaining names empty, as cleared above.
    for (int part = 0; part < 6 && part < set.count(); ++part) {
        const PartMaterialStack* stack = set.at(part);
        if (stack != nullptr && stack->itemCount() > 0) names[part] = stack->materialName(0);
    }
}

void partMaterials(Object* object, const std::string names[6], MaterialX* materials[6]) {
    Scene* scene = object != nullptr ? object->scene() : nullptr;
    for (int part = 0; part < 6; ++part) {
        SceneMember* member = scene != nullptr && !names[part].empty()
                                  ? scene->findMaterial(names[part].c_str())
                                  : nullptr;
        // The cast turns both a missing member and one of another kind into null, so callers test
        // for null only.
        materials[part] = dynamic_cast<MaterialX*>(member);
    }
}

Material3DS material3DSRecord(MaterialX& material) {
    Material3DS record;
    record.name = material.name();
    float rgba[4] = {};
    material.color(rgba);
    for (int k = 0; k < 3; ++k)
        record.diffuse[k] = rgba[k];
    material.specular(record.sharpness, record.shininess, true);
    record.transparency = material.transparency(true);
    return record;
}
