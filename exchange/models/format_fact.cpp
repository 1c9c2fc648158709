/*
 * Loads a FACT model file into the scene and saves scene objects as one. Import gives the pieces
 * their materials by matching names against the file's records, then creates the objects. Export
 * sends the writer unbaked meshes with the object's transform split into its components, along
 * with a material record for the parts that have one.
 */
#include <vector>

#include "exchange/models/imported_piece.h"
#include "exchange/models/model_fact_file.h"
#include "exchange/models/model_file_io.h"
#include "exchange/models/model_formats.h"
#include "materials/material_x.h"
#include "objects/object_x.h"
#include "scene/dag_node.h"
#include "scene/node_transform.h"
#include "scene/object.h"
#include "scene/scene.h"

int importFACT(const char* path, DAGNode* parent, DynArray<Object*>& list) {
    std::vector<uint8_t> bytes;
    if (!readModelFileBytes(path, bytes)) return -1;
    if (parent == nullptr || parent->scene() == nullptr) return -1;
    ModelFACT model;
    ReadBudget budget;
    if (!parseFACTModel(bytes.data(), bytes.size(), model, budget)) {
        if (budget.exceeded()) return refuseOverBudget(budget);
        // A failed parse without a stated reason returns 0: nothing is imported, and it is not
        // treated as an error.
        return model.failure.empty() ? 0 : refuseDamagedModelFile(model.failure);
    }
    // Each group's material, named after the group as the scene names it.
    for (size_t i = 0; i < model.pieces.size(); ++i) {
        ImportedPiece& piece = model.pieces[i];
        if (piece.materialName.empty() || piece.mesh.elementCount() == 0) continue;
        for (const Material3DS& record : model.materials) {
            // The first record with the piece's name wins. A piece without a match keeps its name
            // and gets no new material here.
            if (record.name != piece.materialName) continue;
            // This runs once per matching piece, so two pieces that name the same record get a
            // material each, unlike the DXF import, which shares them.
            const std::string name = uniqueMemberName(parent, record.name, true);
            auto* material = new MaterialX(parent->scene(), name.c_str());
            const float rgba[4] = {record.diffuse[0], record.diffuse[1], record.diffuse[2], 1.0f};
            material->setColor(rgba);
            material->setTransparency(record.transparency);
            piece.materialName = name;
            break;
        }
    }
    ImportTarget target(path, parent, list, kModelFact, true);
    addImportedPieces(model.pieces, target);
    return 0;
}

int exportFACT(const char* path, DynArray<Object*> list, int quality) {
    FACTModelWriter writer;
    forEachExportPass(list, quality, false, [&](const ExportPass& pass) {
        FACTPlacement placement;
        // materials holds pointers into this array, so both are declared at the level of the
        // writer.add call and not inside the block that fills them.
        Material3DS records[6];
        const Material3DS* materials[6] = {};
        if (pass.object != nullptr) {
            NodeTransform& transform = pass.object->localTransform();
            placement.world = pass.object->worldMatrix();
            placement.local = transform.matrix();
            placement.origin = transform.origin();
            placement.translate = transform.translate();
            placement.scale = transform.scale();
            // The angles come from the local matrix, so it must be filled in first. They are
            // stored by axis, whatever the order of the rotations.
            placement.local.toEuler("yxz", placement.rotationYXZ.x, placement.rotationYXZ.y,
                                    placement.rotationYXZ.z);
            std::string names[6];
            MaterialX* found[6];
            partMaterialNames(pass.object, names);
            partMaterials(pass.object, names, found);
            for (int part = 0; part < 6; ++part) {
                if (found[part] == nullptr) continue;
                records[part] = material3DSRecord(*found[part]);
                // Replaces the material's own name with the one the part uses.
                records[part].name = names[part];
                materials[part] = &records[part];
            }
        }
        // Outside a scene the placement keeps its defaults and the material pointers stay null.
        writer.add(pass, placement, materials, dynamic_cast<ObjectX*>(pass.object) != nullptr);
        return true;
    });
    const std::vector<uint8_t> bytes = writer.finish();
    return writeModelFileBytes(path, bytes.data(), bytes.size()) ? 0 : -1;
}
