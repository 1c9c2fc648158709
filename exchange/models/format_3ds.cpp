/*
 * Loads a 3DS model file into the scene and saves scene objects as one. Import reads the whole
 * file, parses it, makes the materials and then turns the pieces into objects, so the materials
 * exist before a piece asks for one by name. Export collects the passes in a writer and goes to
 * the disk only if they all fit.
 */
#include <vector>

#include "core/alert_message.h"
#include "exchange/models/imported_piece.h"
#include "exchange/models/model_3ds_file.h"
#include "exchange/models/model_file_io.h"
#include "exchange/models/model_formats.h"
#include "materials/material_x.h"
#include "scene/dag_node.h"
#include "scene/object.h"
#include "scene/scene.h"

namespace {

void createMaterials(const std::vector<Material3DS>& materials, DAGNode* parent) {
    Scene* scene = parent->scene();
    for (const Material3DS& record : materials) {
        const std::string name = uniqueMemberName(parent, record.name, true);
        auto* material = new MaterialX(scene, name.c_str());
        const float rgba[4] = {record.diffuse[0], record.diffuse[1], record.diffuse[2], 1.0f};
        material->setColor(rgba);
        material->setTransparency(record.transparency);
        // The first value is a fixed 50; only the shininess comes from the record.
        material->setSpecular(50.0, record.shininess);
    }
}

}  // namespace

int import3DS(const char* path, DAGNode* parent, DynArray<Object*>& list,
              const double* hardShadingAngle) {
    std::vector<uint8_t> bytes;
    if (!readModelFileBytes(path, bytes)) return -1;
    if (parent == nullptr || parent->scene() == nullptr) return -1;
    Model3DS model;
    ReadBudget budget;
    // A file that is not a 3DS file gives nothing, and is no failure to read.
    if (!parse3DSModel(bytes.data(), bytes.size(), model, budget)) {
        // The budget is asked first, so a parse that ran over it is reported as such and not as a
        // damaged file.
        if (budget.exceeded()) return refuseOverBudget(budget);
        return model.failure.empty() ? 0 : refuseDamagedModelFile(model.failure);
    }
    createMaterials(model.materials, parent);
    ImportTarget target(path, parent, list, kModel3ds, true);
    // Without an angle from the caller the target keeps the default it was built with.
    if (hardShadingAngle != nullptr) target.hardShadingAngle = *hardShadingAngle;
    addImportedPieces(model.pieces, target);
    return 0;
}

int export3DS(const char* path, DynArray<Object*>* list, float /*hardShadingAngle*/, bool bake,
              int quality) {
    if (list == nullptr) return -1;
    Model3DSWriter writer;
    bool fits = true;
    forEachExportPass(*list, quality, bake, [&](const ExportPass& pass) {
        std::string parts[6];
        MaterialX* materials[6];
        partMaterialNames(pass.object, parts);
        partMaterials(pass.object, parts, materials);
        for (MaterialX* material : materials) {
            // A material that several parts or passes use is handed to the writer again for each
            // of them.
            if (material != nullptr) writer.addMaterial(material3DSRecord(*material));
        }
        // The result is kept outside the visitor as well as returned: returning false ends the
        // walk, and the kept value tells the code below why it ended.
        fits = writer.add(pass, parts);
        return fits;
    });
    if (!fits) {
        alertMessage(
            "\rWarning: This export contains more data per object than the file format "
            "supports. Use settings that create fewer polygons or export to a different "
            "file format.");
        return -1;
    }
    const std::vector<uint8_t> bytes = writer.finish();
    return writeModelFileBytes(path, bytes.data(), bytes.size()) ? 0 : -1;
}
