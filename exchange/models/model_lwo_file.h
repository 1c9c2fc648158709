#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/read_budget.h"
#include "exchange/models/export_pass.h"
#include "exchange/models/imported_piece.h"

// The LightWave object format (LWO2 written, LWO2 and LWOB read) of the model exchange, apart from
// the scene. The file's z axis mirrors the scene's.

// A surface as the file carries it.
struct SurfaceLWO {
    std::string name;
    float colour[3] = {1.0f, 1.0f, 1.0f};
    double diffuse = 1.0;
    double reflectivity = 0.0;
    double sharpness = 50.0;  // the specular exponent
    double specular = 1.0;
    double transparency = 0.0;
    double smoothing = -1.0;  // degrees; negative when the surface gives none
};

// What a file yields: the surfaces in file order, one piece per layer and surface used (the
// piece's materialName is the tag's name), and per piece the layer's smoothing angle in degrees
// (negative when the file gives none). False when the file is not an LWO2 or LWOB form, when its
// form or a chunk runs past the file or the form (failure says where), or when
// it goes over the read budget (budget.exceeded(); records count the layers, tags, surfaces and
// each further piece of a layer split by tag, points the points and polygon corners); the model
// is then empty. The form without a budget counts against the defaults.
struct ModelLWO {
    std::vector<SurfaceLWO> surfaces;
    std::vector<ImportedPiece> pieces;
    std::vector<double> smoothingAngles;
    // After a refusal of a file whose form or chunks run past the file or the form (cut short or
    // damaged): where and what was expected ("at byte 1234: expected ...").
    std::string failure;
};
bool parseLWOModel(const uint8_t* data, size_t size, ModelLWO& model, ReadBudget& budget);
bool parseLWOModel(const uint8_t* data, size_t size, ModelLWO& model);

class LWOModelWriter {
  public:
    // smoothingAngle in degrees goes into every surface.
    explicit LWOModelWriter(double smoothingAngle) : smoothingAngle_(smoothingAngle) {}
    // Adds a tag and its surface, once per name.
    void addSurface(const SurfaceLWO& surface);
    // Writes the pass's layers, one per part with polygons ("Lumi Export" for polygons without a
    // part); partSurfaces names each part's surface, used for every part when everyPart is set
    // (extruded objects) and else for none. False, writing nothing, without polygons.
    bool add(const ExportPass& pass, const std::string partSurfaces[6], bool everyPart);
    std::vector<uint8_t> finish() const;

  private:
    void layer(const ExportPass& pass, int part, const std::string& name,
               const std::string& surface);

    double smoothingAngle_;
    std::vector<SurfaceLWO> surfaces_;
    std::vector<uint8_t> layers_;
    int layerCount_ = 0;
};
