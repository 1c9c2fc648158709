/*
 * Loads a DXF file into the scene and saves scene objects as one. Import makes the materials
 * first, renaming the pieces' material names to those the scene accepted, and then creates the
 * objects. Export passes the part colours, not material names, to the writer and saves nothing if
 * it rejects a mesh.
 */
#include <unordered_map>
#include <vector>

#include "exchange/models/imported_piece.h"
#include "exchange/models/model_dxf_file.h"
#include "exchange/models/model_file_io.h"
#include "exchange/models/model_formats.h"
#include "materials/material_x.h"
#include "objects/object_x.h"
#include "scene/dag_node.h"
#include "scene/object.h"
#include "scene/scene.h"

int importDXF(const char* path, DAGNode* parent, DynArray<Object*>& list) {
    std::vector<uint8_t> bytes;
    if (!readModelFileBytes(path, bytes)) return -1;
    if (parent == nullptr || parent->scene() == nullptr) return -1;
    ModelDXF model;
    ReadBudget budget;
    if (!parseDXFModel(bytes.data(), bytes.size(), model, budget)) {
        if (budget.exceeded()) return refuseOverBudget(budget);
        return model.failure.empty() ? -1 : refuseDamagedModelFile(model.failure);
    }
    // One material per colour name, shared by the layers of that colour.
    std::unordered_map<std::string, std::string> made;
    for (size_t i = 0; i < model.pieces.size(); ++i) {
        ImportedPiece& piece = model.pieces[i];
        // Pieces without elements are dropped later by addImportedPieces, so no material is made
        // for them.
        if (piece.materialName.empty() || piece.mesh.elementCount() == 0) continue;
        auto found = made.find(piece.materialName);
        if (found == made.end()) {
            const std::string name = uniqueMemberName(parent, piece.materialName, true);
            auto* material = new MaterialX(parent->scene(), name.c_str());
            // The colours run parallel to the pieces, so the index must be that of the piece.
            const std::vector<float>& c = model.colours[i];
            const float rgba[4] = {c[0], c[1], c[2], 1.0f};
            material->setColor(rgba);
            // Maps the file's name to the scene's. If "red" is taken, the first piece creates a
            // renamed material and later "red" pieces find that name here instead of making
            // another.
            found = made.emplace(piece.materialName, name).first;
        }
        // The object looks its material up by name, so it needs the name the scene really uses.
        piece.materialName = found->second;
    }
    ImportTarget target(path, parent, list, kModelDxf, false);
    addImportedPieces(model.pieces, target);
    return 0;
}

int exportDXF(const char* path, DynArray<Object*> list, bool bake, int quality,
              const char* lineEnd) {
    DXFModelWriter writer(lineEnd);
    bool ok = true;
    forEachExportPass(list, quality, bake, [&](const ExportPass& pass) {
        std::string names[6];
        partMaterialNames(pass.object, names);
        MaterialX* materials[6];
        partMaterials(pass.object, names, materials);
        // partColours points into this array, so it has to live until writer.add returns. A part
        // without a material keeps a null pointer.
        float colours[6][4] = {};
        const float* partColours[6] = {};
        for (int part = 0; part < 6; ++part) {
            if (MaterialX* material = materials[part]) {
                material->color(colours[part]);
                partColours[part] = colours[part];
            }
        }
        ok = writer.add(pass, partColours, dynamic_cast<ObjectX*>(pass.object) != nullptr);
        return ok;
    });
    // An object without polygons fails the export before anything reaches the disk.
    if (!ok) return -1;
    return writeModelFileBytes(path, writer.finish()) ? 0 : -1;
}
