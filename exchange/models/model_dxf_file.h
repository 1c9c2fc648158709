#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/read_budget.h"
#include "exchange/models/export_pass.h"
#include "exchange/models/imported_piece.h"

// The DXF 3DFACE subset of the model exchange, apart from the scene.

// The 256-entry colour palette: index 1-256 to RGB 0-1; false outside.
bool dxfPaletteColor(int index, float rgb[3]);
// The nearest palette entry (ties to the lowest index).
int nearestDXFPaletteColor(const float rgb[3]);
// Blanks, backslashes and ! . / ( ) , become underscores.
std::string sanitizeDXFLayerName(std::string name);

// What a DXF file yields: one piece per layer in order of first appearance, each with the name
// of its colour ("DXF color 5", empty without a group 62) in materialName and that colour here.
struct ModelDXF {
    std::vector<ImportedPiece> pieces;
    std::vector<std::vector<float>> colours;  // per piece: r, g, b, or empty
    // After a refusal of a damaged or cut-short file: where and what was expected ("at byte
    // 1234: expected ..."); empty after a refusal for the budget.
    std::string failure;
};
// False, with nothing kept, for a face lacking coordinates when the next entity starts or the
// file ends, an entities section without its end, a file of sections without its end-of-file
// group (these three cut short or damaged: failure says where), or a file that goes over the
// read budget
// (budget.exceeded(); records count the layers, points four corners a face). Lines may end in
// CR LF or LF. The form without a budget counts against the defaults.
bool parseDXFModel(const uint8_t* data, size_t size, ModelDXF& model, ReadBudget& budget);
bool parseDXFModel(const uint8_t* data, size_t size, ModelDXF& model);

// Builds a DXF text in memory: header, one layer of 3DFACEs per section, trailer.
class DXFModelWriter {
  public:
    explicit DXFModelWriter(const char* lineEnd);
    // Writes the pass's sections; partColours holds each part's colour (null for grey), and
    // only the first section takes its colour unless everyPart is set (extruded objects). False
    // when the mesh has no polygon: the file must not be written.
    bool add(const ExportPass& pass, const float* const partColours[6], bool everyPart);
    // The whole file, trailer included.
    std::string finish() const;

  private:
    void pair(const char* code, const std::string& value);
    void face(const ExportPass& pass, const int* corners, int count, const std::string& layer,
              int colour);

    std::string lineEnd_;
    std::string out_;
};
