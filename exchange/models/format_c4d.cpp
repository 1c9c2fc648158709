/*
 * Loads a Cinema 4D model file into the scene and saves scene objects as one. Import parses the
 * file, creates its materials and then its objects. Export hands the writer unbaked meshes
 * together with a placement that describes where the object stands, and writes the collected bytes
 * in one go at the end.
 */
#include <vector>

#include "exchange/models/imported_piece.h"
#include "exchange/models/model_c4d_file.h"
#include "exchange/models/model_file_io.h"
#include "exchange/models/model_formats.h"
#include "materials/material_x.h"
#include "objects/object_x.h"
#include "scene/dag_node.h"
#include "scene/node_transform.h"
#include "scene/object.h"
#include "scene/scene.h"

int importC4D(const char* path, DAGNode* parent, DynArray<Object*>& list) {
    std::vector<uint8_t> bytes;
    if (!readModelFileBytes(path, bytes)) return -1;
    if (parent == nullptr || parent->scene() == nullptr) return -1;
    ModelC4D model;
    ReadBudget budget;
    if (!parseC4DModel(bytes.data(), bytes.size(), model, budget)) {
        if (budget.exceeded()) return refuseOverBudget(budget);
        // A file that fails to parse without a stated reason counts as a failure here, whereas the
        // 3DS import returns 0 for it.
        return model.failure.empty() ? -1 : refuseDamagedModelFile(model.failure);
    }
    for (const MaterialC4D& record : model.materials) {
        const std::string name = uniqueMemberName(parent, record.name, true);
        auto* material = new MaterialX(parent->scene(), name.c_str());
        const float rgba[4] = {record.colour[0], record.colour[1], record.colour[2], 1.0f};
        material->setColor(rgba);
        material->setTransparency(record.transparency);
        material->setSpecular(record.sharpness, record.amount);
    }
    // The last argument is false, so a name ending in a digit gets no point before it is made
    // unique.
    ImportTarget target(path, parent, list, kModelC4D, false);
    addImportedPieces(model.pieces, target);
    return 0;
}

int exportC4D(const char* path, DynArray<Object*> list, float hardShadingAngle, int quality) {
    C4DModelWriter writer(hardShadingAngle);
    // Baking is off because the placement carries the transform; baked vertices would have it
    // applied twice.
    forEachExportPass(list, quality, false, [&](const ExportPass& pass) {
        C4DPlacement placement;
        std::string names[6];
        // Casting a null object gives null, so a pass outside a scene counts as not extruded.
        const bool extruded = dynamic_cast<ObjectX*>(pass.object) != nullptr;
        if (pass.object != nullptr) {
            NodeTransform& transform = pass.object->localTransform();
            placement.world = pass.object->worldMatrix();
            placement.origin = transform.origin();
            placement.scale = transform.scale();
            placement.rotation = transform.rotate();
            partMaterialNames(pass.object, names);
        }
        // Material records are added for extruded objects only; other objects still pass their
        // part names to the writer below.
        if (extruded) {
            MaterialX* materials[6];
            partMaterials(pass.object, names, materials);
            for (int part = 0; part < 6; ++part) {
                MaterialX* material = materials[part];
                if (material == nullptr) continue;
                MaterialC4D record;
                // The name the part used for the lookup is kept, so the record matches the names
                // given to writer.add.
                record.name = names[part];
                float rgba[4] = {};
                material->color(rgba);
                for (int k = 0; k < 3; ++k)
                    record.colour[k] = rgba[k];
                material->specular(record.sharpness, record.amount, true);
                record.transparency = material->transparency(true);
                writer.addMaterial(record);
            }
        }
        writer.add(pass, placement, names, extruded);
        return true;
    });
    const std::vector<uint8_t> bytes = writer.finish();
    return writeModelFileBytes(path, bytes.data(), bytes.size()) ? 0 : -1;
}
