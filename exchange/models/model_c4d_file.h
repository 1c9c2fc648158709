#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/read_budget.h"
#include "exchange/models/export_pass.h"
#include "exchange/models/imported_piece.h"
#include "exchange/models/model_3ds_file.h"

// The Cinema 4D chunk format ("MC50" "DOK5") of the model exchange, apart from the scene.
// Big-endian; the file's z axis mirrors the scene's.

// A material as the file carries it: name, colour, transparency, specular sharpness and amount.
struct MaterialC4D {
    std::string name;
    float colour[3] = {0.0f, 0.0f, 0.0f};
    double transparency = 0.0;
    double sharpness = 200.0;
    double amount = 0.0;
};

// What a file yields: its materials in file order and one placed piece per object chunk (the
// piece's materialName names its material). False, with nothing kept, for a header that is not
// "MC50" ... "DOK5" with a version of at least 5000, for a file whose chunks run past the file or
// their chunk or that ends before its end marker (cut short), or for a file that goes over the read
// budget (budget.exceeded(); records count the objects and materials, points the vertices,
// texture coordinates and polygon corners). The form without a budget counts against the
// defaults.
struct ModelC4D {
    std::vector<MaterialC4D> materials;
    std::vector<ImportedPiece> pieces;
    // After a refusal of a damaged or cut-short file: where and what was expected ("at byte
    // 1234: expected ..."); empty for a file that is not one of these or went over the budget.
    std::string failure;
};
bool parseC4DModel(const uint8_t* data, size_t size, ModelC4D& model, ReadBudget& budget);
bool parseC4DModel(const uint8_t* data, size_t size, ModelC4D& model);

// What the object writer needs of the object besides its mesh.
struct C4DPlacement {
    Matrix4 world = Matrix4::identity();
    Vector3 origin{};
    Vector3 scale{1.0, 1.0, 1.0};
    Vector3 rotation{};
};

class C4DModelWriter {
  public:
    explicit C4DModelWriter(double hardShadingAngle) : angle_(hardShadingAngle) {}
    // Writes the material once per name ("defaultMtl" never).
    void addMaterial(const MaterialC4D& material);
    // One object chunk per part with polygons ("Lumi Export" for polygons without a part);
    // partMaterials names each part's material, used for every part of an extruded object
    // (everyPart) and else for none. False, writing nothing, when the mesh has no polygon.
    bool add(const ExportPass& pass, const C4DPlacement& placement,
             const std::string partMaterials[6], bool everyPart);
    std::vector<uint8_t> finish() const;

  private:
    void object(const ExportPass& pass, const C4DPlacement& placement, int part, bool first,
                const std::string& name, const std::string& material);

    double angle_;
    std::vector<std::string> materialNames_ = {"defaultMtl"};
    std::vector<uint8_t> materials_;
    std::vector<uint8_t> objects_;
};
