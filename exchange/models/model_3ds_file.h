#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "core/read_budget.h"
#include "exchange/models/export_pass.h"
#include "exchange/models/imported_piece.h"

// The 3DS chunk format of the model exchange, apart from the scene.

// A material as a 3DS file carries it: colours 0-1, shininess and transparency 0-1. The
// specular sharpness (the exponent) is carried by the other formats that share this record.
struct Material3DS {
    std::string name = "unknown";
    float diffuse[3] = {0.0f, 0.0f, 0.0f};
    double shininess = 0.0;
    double sharpness = 50.0;
    double transparency = 0.0;
};

// What a 3DS file yields: its materials in file order, and one piece per mesh and material used
// (the piece's materialName names the file's material; faces of no known material take the
// first). False when the file does not start with a main or editor chunk, when a chunk runs past
// its parent or the file (failure says where), or when it goes over
// the read budget (budget.exceeded(); nesting counts the open container chunks, records the
// materials, objects and each further piece of an object split by material, points the
// vertices, texture coordinates and face corners); the model is then empty. The form without a
// budget counts against the defaults.
struct Model3DS {
    std::vector<Material3DS> materials;
    std::vector<ImportedPiece> pieces;
    // After a refusal of a 3DS file whose chunks run past their parent or the file (damaged or
    // cut short): where and what was expected ("at byte 1234: expected ...").
    std::string failure;
};
bool parse3DSModel(const uint8_t* data, size_t size, Model3DS& model, ReadBudget& budget);
bool parse3DSModel(const uint8_t* data, size_t size, Model3DS& model);

// A texture coordinate folded into 0..1 as the reader stores it: 1.0 stays, 2.5 gives 0.5,
// -0.25 gives 0.75, and beyond +-1e10 (or not a number) 0.
float wrap3DSTexCoord(double value);

// The name a pass is written under: at most 10 characters, the frame counted from 1 appended
// (twice over in a frame pass, as the format's other readers expect).
std::string name3DSObject(const std::string& name, int frame, int passCount);

// The written name itself when no earlier object of the file took it, else the name with "~1",
// "~2" ... placed before the frame suffix (.N when frame >= 0) and the rest cut so the whole
// stays within 10 bytes.
std::string unique3DSObjectName(const std::string& written, int frame,
                                const std::set<std::string>& taken);

// Builds a 3DS file in memory: the materials first, then one named object per pass.
class Model3DSWriter {
  public:
    // Takes the pass unless its triangles or vertices do not fit the format's 16-bit counts:
    // false then (the file must not be written). partMaterials name each part's material
    // (null or "" for none); materials must hold every name used.
    bool add(const ExportPass& pass, const std::string partMaterials[6]);
    // Adds a material before the objects, once per name.
    void addMaterial(const Material3DS& material);
    // The whole file.
    std::vector<uint8_t> finish() const;

  private:
    std::vector<uint8_t> materials_;
    std::vector<std::string> materialNames_;
    std::vector<uint8_t> objects_;
    std::set<std::string> objectNames_;
};
