#pragma once

#include <vector>

#include "render/gl/frame_overlays.h"

class InputProfile2;
struct RenderView;

// Half size of an anchor square and radius of a handle disc, in pixels; the editing views' hit
// tests accept a click within pointMarkerSize + 1 pixels of a point.
inline constexpr double kPointMarkerSize = 3.0;
inline constexpr double kHandleMarkerRadius = 3.0;

// The background grid of an orthographic 2D view over its visibleRect at z = -1000 (only when
// the lines would lie at least five pixels apart and the grid is not transparent), then the axes
// that cross the visible area at z = -999 in double width. Nothing unless showGrid.
std::vector<OverlayLine> grid2DLines(const RenderView& view);
void drawGrid2D(const RenderView& view);

// One marker of an editable outline's points, in world units at z = 0.
struct PointMarker {
    enum Kind { anchorSquare, handleLine, handleDisc, openStart, openEnd };
    Kind kind = anchorSquare;
    double x0 = 0.0;  // square: lower left; line: from; disc: centre
    double y0 = 0.0;
    double x1 = 0.0;  // square: upper right; line: to; disc: radius in x1
    double y1 = 0.0;
    float rgba[4] = {0.0f, 0.0f, 0.0f, 1.0f};
};

// The anchor squares, handle lines and handle discs of the custom shapes of a profile, and the
// start and end marks of open shapes outside the bevel-profile view; none while the corner tool
// is active. A handle gets its disc only when its own handle line is drawn. `stippled`: the
// outline shows its points stippled (fainter unselected handles, no discs).
std::vector<PointMarker> curvePointMarkers(const InputProfile2& profile, const RenderView& view,
                                           bool hideHandles, bool stippled);
void drawCurvePoints(const RenderView& view, const InputProfile2* profile, bool hideHandles,
                     bool stippled);

class Shape2DB;

// One line of a flattened outline at z = 0, with the contour it belongs to.
struct OutlineSegment {
    int contour = 0;
    double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
};
// The segments between consecutive vertices of each contour, closed contours (kinds 0 and 1)
// including the one from their last vertex back to the first; excluded contours draw nothing.
std::vector<OutlineSegment> flatOutlineSegments(const Shape2DB& outline);
// A contour's colour: by the selection state of its source shape (1-based `shapeNumber`) with
// `bySelection`, else the outline colour; unselected shapes have their alpha times `opacity`.
void flatOutlineColor(const InputProfile2* profile, int shapeNumber, const RenderView& view,
                      double opacity, bool bySelection, bool primary, bool highlight, float out[4]);
// Draws the contours as GL lines in the caller's line width and stipple.
void drawFlatOutline(const InputProfile2* profile, const Shape2DB& outline, const RenderView& view,
                     double opacity, bool bySelection, bool primary, bool highlight);
