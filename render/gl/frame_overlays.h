#pragma once

#include <vector>

class Scene;
struct RenderView;

// A line of an overlay: window pixels (z 0) for the frame overlays, scene units for the floor.
struct OverlayLine {
    float a[3] = {0.0f, 0.0f, 0.0f};
    float b[3] = {0.0f, 0.0f, 0.0f};
    float rgba[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float width = 1.0f;
};

// The part of the view the output frame covers, in window pixels from the bottom left.
struct ImageArea {
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
};
ImageArea imageArea(const RenderView& view);

// Edge lines and bar fill of the letterbox over a background colour: light on a dark background
// (weighted luminance below 0.13), dark otherwise.
void frameEdgeColor(const float background[4], float out[4]);
void letterboxBarColor(const float background[4], float out[4]);

// The render-frame guides the view asks for (safe areas, thirds, twelve-field grid, 4:3 in 16:9
// and the centre cross), measured inside the image area.
std::vector<OverlayLine> frameGuideLines(const RenderView& view);
// The floor grid in the plane y = floorHeight: grid lines every floorSpacing out to
// floorHalfSize each way, then the two axes in double width.
std::vector<OverlayLine> floorGridLines(const RenderView& view);

// Drawing into the current context, each restoring the state it changes. Window-space ones draw
// over the current viewport.
void drawFloor(const RenderView& view);
void drawViewBorder(const RenderView& view);
void drawFrameGuides(const RenderView& view);
void drawToolRectangles(const RenderView& view);
void drawStroke(const RenderView& view);
void drawLetterboxMask(const RenderView& view);
