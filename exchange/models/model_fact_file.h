#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/read_budget.h"
#include "exchange/models/export_pass.h"
#include "exchange/models/imported_piece.h"
#include "exchange/models/model_3ds_file.h"

// The FACT chunk format of the model exchange, apart from the scene. Big-endian chunks; the file's
// z axis mirrors the scene's.

// The 80-bit extended real in its 12-byte file layout, and back.
void doubleToFACTExtended(double value, uint8_t out[12]);
double factExtendedToDouble(const uint8_t in[12]);

// What a FACT file yields: one piece per group with its world matrix and pivot, and the groups'
// materials (name "<group> Material", colour, transparency). False when the file does not start
// with a FORM chunk, when a chunk runs past the end of the file (failure says where), or when it
// goes over the read budget (budget.exceeded(); records count the
// groups and materials, nesting the groups still expecting children, points the coordinates,
// normals and face corners); the model is then empty. The form without a budget counts against
// the defaults.
struct ModelFACT {
    std::vector<ImportedPiece> pieces;
    std::vector<Material3DS> materials;
    // After a refusal of a file whose chunks run past its end (cut short or damaged): where and
    // what was expected ("at byte 1234: expected ..."); empty for a file that is no FACT file.
    std::string failure;
};
bool parseFACTModel(const uint8_t* data, size_t size, ModelFACT& model, ReadBudget& budget);
bool parseFACTModel(const uint8_t* data, size_t size, ModelFACT& model);

// What the group writer needs of the object besides its mesh.
struct FACTPlacement {
    Matrix4 world = Matrix4::identity();
    Matrix4 local = Matrix4::identity();
    Vector3 origin{};
    Vector3 translate{};
    Vector3 rotationYXZ{};  // degrees, in rotate order y, x, z
    Vector3 scale{1.0, 1.0, 1.0};
};

class FACTModelWriter {
  public:
    FACTModelWriter();
    // Writes the pass as one group per part with polygons (or "Lumi Export" for polygons without
    // a part). partMaterials gives each part's material (null for none): used for every part of
    // an extruded object (everyPart), else none and grey. False without polygons.
    bool add(const ExportPass& pass, const FACTPlacement& placement,
             const Material3DS* const partMaterials[6], bool everyPart);
    std::vector<uint8_t> finish() const;

  private:
    void group(const ExportPass& pass, const FACTPlacement& placement, int part,
               const std::string& name, uint32_t children, bool first, const Material3DS* material);

    std::vector<uint8_t> groups_;
};
