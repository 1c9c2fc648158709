#pragma once

#include <cstdint>
#include <functional>

#include "core/box2.h"

class RasterImage;

// The target part of a gradient effect's settings: which pixels of the source the effect acts on
// and how the selection is turned into a mask. Sizes and positions are pixels; positionY and the
// shear count source rows.
struct TargetSettings {
    enum Type : int32_t {
        typeNone = 1,
        typeAlpha,
        typeBrightness,
        typeBrightnessAlpha,
        typeCircle,
        typeCircleAlpha,
        typeSquare,
        typeSquareAlpha,
    };
    enum Processing : int32_t {
        processNone = 1,
        processInvert,
        processEdgesOnly,
        processInnerGlow,
        processOuterGlow,
    };

    int32_t type = typeAlpha;
    int32_t processing = processNone;
    double sizeH = 150.0;  // half width (semi-axis) of the ellipse or rectangle
    double sizeV = 150.0;  // half height
    double shear = 0.0;    // horizontal shift per source row, times two
    double positionX = 0.5;
    double positionY = 0.5;
    double thickness = 1.0;  // box size of the edge band
    double feather = 0.0;    // final softening, and the width of the glow bands
    double brightCutoff = 1.0;
    double darkCutoff = 0.25;
    bool showTarget = false;  // kept with the settings; the mask does not use it
};

// Called before each source row with (row, height, result); true aborts the mask, which then
// returns the result as the callback left it.
using TargetMaskProgress = std::function<bool(int row, int height, int* result)>;

// Builds the greyscale mask (colour 0, alpha = selection) of a float RGBA source with rowPad
// pixels of padding after each row into the float mask image of the same size; source row r
// becomes mask row height - 1 - r. The bounds come in empty and go out grown by every mask pixel
// above 0 (targetBounds, grown further by the band and feather steps) and every source pixel with
// alpha above 0 (alphaBounds), in mask coordinates. A brightness target with feather 0 has its
// feather set to 1 in the settings. 0 unless the progress callback set another result.
int buildTargetMask(RasterImage& mask, TargetSettings& settings, const float* source, int rowPad,
                    int width, int height, double pixelAspect, bool singlePass, Box2& targetBounds,
                    Box2& alphaBounds, const TargetMaskProgress& progress = nullptr);

// 1 on a band about size pixels wide straddling the edge of the selection (the working channel,
// alpha when selected, thresholded at 0.5), 0 elsewhere. The region grows. 0.
int edgeBandMask(RasterImage& image, double size, Box2* region, int channels);
// Alpha becomes a band size pixels wide just inside the edge of the selection. 0.
int innerGlowMask(RasterImage& image, double size, Box2* region, bool singlePass);
// Alpha becomes a band size pixels wide just outside the edge of the selection. 0.
int outerGlowMask(RasterImage& image, double size, Box2* region, bool singlePass);
