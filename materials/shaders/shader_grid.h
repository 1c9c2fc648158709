#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "materials/shaders/shader.h"

// Every parameter of the grid shader; also the form of its built-in presets.
struct GridSettings {
    enum Style : int32_t { gridPaper = 1, radialCircles, radialSquares, radialTriangles };

    std::string name;
    double scaleX = 100.0;  // texture units per tile
    double scaleY = 100.0;
    int32_t style = gridPaper;
    bool hVisible = true;
    float hColor[4] = {0.2f, 0.2f, 0.62f, 1.0f};
    double hWidth = 2.0;
    double hSpacing = 10.0;
    double hCenter = 0.0;  // percent of the tile
    double hShift = 0.0;   // percent of one period
    bool vVisible = true;
    float vColor[4] = {0.2f, 0.2f, 0.62f, 1.0f};
    double vWidth = 2.0;
    double vSpacing = 10.0;  // radial styles: degrees between spokes
    double vCenter = 0.0;
    double vShift = 0.0;
    double rotation = 0.0;  // degrees
    float fillColor[4] = {0.5f, 0.5f, 1.0f, 1.0f};

    // Every value inside the editor's range (scales excepted); spacings stay above 0.
    void clampToEditorRanges();
};

// Line patterns: grid paper, or rings (circles, squares, triangles) with spokes, over a fill,
// anti-aliased by the fraction of the footprint each line band covers.
class ShaderGrid : public Shader {
  public:
    ShaderGrid();
    ShaderGrid(const ShaderGrid& other);
    ~ShaderGrid() override = default;

    int writeCommands(CommandIO* io) override;
    NameTable& commandTable() override;
    const char* className() const override { return "ShaderGrid"; }

    void assign(const Shader& other) override;
    bool equals(const Shader& other) const override;
    Shader* clone() const override { return new ShaderGrid(*this); }
    const char* typeName() const override { return "Grid"; }
    const char* displayName() const override { return "Grid"; }
    std::string hint() const override { return "Double-click to open the Grid Editor"; }
    void setDefaults() override { settings_ = GridSettings(); }
    void applyParams(ShaderParamRows& rows) override;
    bool hasEditor() const override { return true; }
    bool edit(vlWindow* owner, int commandId, bool flagA, bool flagB) override;
    bool hasAlpha() const override;
    float* evaluate(float* out, bool grey, double x0, double y0, double x1, double y1, double time,
                    bool pointSample, int32_t ctxA, int32_t ctxB) const override;

    bool sameKey(const Shader& other) const { return sameTransform(other); }
    // Every field of the record except its name.
    void setKey(const GridSettings& settings);

    const GridSettings& settings() const { return settings_; }
    GridSettings& settings() { return settings_; }

    // The editor's rows, filled from the current settings.
    ShaderParamRows buildParams() const;
    // The eleven built-in presets.
    static const std::vector<GridSettings>& presets();
    // Coverage of one line family over [p0, p1] with band half-width h (see the .cpp).
    static double coverage(double p0, double p1, double h, bool spokes);

  private:
    GridSettings settings_;
};
