/*
 * Loads a LightWave object file into the scene and saves scene objects as one. Import turns the
 * file's surfaces into materials and then adds the pieces singly, because the smoothing angle is a
 * setting of the whole import target. Export registers the surfaces a pass needs before adding its
 * mesh, and writes the file once all passes are in.
 */
#include <vector>

#include "exchange/models/imported_piece.h"
#include "exchange/models/model_file_io.h"
#include "exchange/models/model_formats.h"
#include "exchange/models/model_lwo_file.h"
#include "materials/material_x.h"
#include "objects/object_x.h"
#include "scene/dag_node.h"
#include "scene/object.h"
#include "scene/scene.h"

int importLWO(const char* path, DAGNode* parent, DynArray<Object*>& list,
              const double* hardShadingAngle) {
    std::vector<uint8_t> bytes;
    if (!readModelFileBytes(path, bytes)) return -1;
    if (parent == nullptr || parent->scene() == nullptr) return -1;
    ModelLWO model;
    ReadBudget budget;
    if (!parseLWOModel(bytes.data(), bytes.size(), model, budget)) {
        if (budget.exceeded()) return refuseOverBudget(budget);
        return model.failure.empty() ? 0 : refuseDamagedModelFile(model.failure);
    }
    for (const SurfaceLWO& surface : model.surfaces) {
        const std::string name = uniqueMemberName(parent, surface.name, true);
        auto* material = new MaterialX(parent->scene(), name.c_str());
        // The material has no separate diffuse level here, so it is multiplied into the colour: a
        // diffuse of 0.5 with a red of 0.8 gives 0.4.
        const float rgba[4] = {static_cast<float>(surface.diffuse * surface.colour[0]),
                               static_cast<float>(surface.diffuse * surface.colour[1]),
                               static_cast<float>(surface.diffuse * surface.colour[2]), 1.0f};
        material->setColor(rgba);
        material->setReflectivity(surface.reflectivity);
        material->setTransparency(surface.transparency);
        material->setSpecular(surface.sharpness, surface.specular);
    }
    ImportTarget target(path, parent, list, kModelLwo, true);
    // Taken before the loop, which overwrites the target's angle; reading it later would give the
    // previous piece's angle.
    const double fallback =
        hardShadingAngle != nullptr ? *hardShadingAngle : target.hardShadingAngle;
    // Pieces go one by one: each layer brings its own smoothing angle.
    for (size_t i = 0; i < model.pieces.size(); ++i) {
        std::vector<ImportedPiece> one;
        // The piece is moved out, mesh included, so model.pieces[i] must not be read after this.
        one.push_back(std::move(model.pieces[i]));
        // A negative angle stands for a layer without one and selects the fallback. Zero is a real
        // angle and is used as it is.
        target.hardShadingAngle =
            model.smoothingAngles[i] >= 0.0 ? model.smoothingAngles[i] : fallback;
        addImportedPieces(one, target);
    }
    return 0;
}

namespace {

// Reads a scene material into a surface record; the colour is copied as it is and the record's
// diffuse level is left at its default.
SurfaceLWO surfaceOf(MaterialX& material) {
    SurfaceLWO surface;
    surface.name = material.name();
    float rgba[4] = {};
    material.color(rgba);
    for (int k = 0; k < 3; ++k)
        surface.colour[k] = rgba[k];
    material.specular(surface.sharpness, surface.specular, true);
    surface.transparency = material.transparency(true);
    surface.reflectivity = material.reflectivity(true);
    return surface;
}

}  // namespace

int exportLWO(const char* path, DynArray<Object*> list, float hardShadingAngle, bool bake,
              int quality) {
    LWOModelWriter writer(hardShadingAngle);
    forEachExportPass(list, quality, bake, [&](const ExportPass& pass) {
        std::string names[6];
        MaterialX* materials[6];
        partMaterialNames(pass.object, names);
        partMaterials(pass.object, names, materials);
        // The counts decide only about "defaultMtl": if part 2 has that name and no faces it is
        // skipped, while a part with another name gets its surface even without faces.
        const PartFaceCounts counts = countFacesByPart(*pass.mesh);
        for (int part = 0; part < 6; ++part) {
            // The default material only where it is used.
            if (names[part].empty() || (names[part] == "defaultMtl" && counts.faces[part] == 0)) {
                continue;
            }
            if (MaterialX* material = materials[part]) {
                writer.addSurface(surfaceOf(*material));
            } else {
                // The part names something that is not a MaterialX in the scene, so the surface
                // carries the name with default values and the name still has a surface behind it.
                SurfaceLWO plain;
                plain.name = names[part];
                writer.addSurface(plain);
            }
        }
        // The names go in complete, including those skipped above.
        writer.add(pass, names, dynamic_cast<ObjectX*>(pass.object) != nullptr);
        return true;
    });
    const std::vector<uint8_t> bytes = writer.finish();
    return writeModelFileBytes(path, bytes.data(), bytes.size()) ? 0 : -1;
}
