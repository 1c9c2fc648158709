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

// The bevel band of a bevel-profile view being edited: the profile lives in a band 40 units
// across (-20 to 20) and 100 long (0 at the front, 100 at the back), vertical by default. The
// grid lines (gated as in the plain grid, alpha gridOpacity) leave the band clear; then the two
// end ticks (double width, opaque) and the two rails (double width, alpha gridOpacity).
std::vector<OverlayLine> profileBandLines(const RenderView& view);
// One caption of the band, anchored in world units at z = -1000.
struct BandLabel {
    const char* text = "";
    double x = 0.0, y = 0.0;
    bool vertical = false;  // reads downwards
    double scale = 1.0;     // below 1 when the band is under 75 pixels wide
};
std::vector<BandLabel> profileBandLabels(const RenderView& view);
// Exactly drawGrid2D unless the view edits a bevel; then the band, its grid and its captions in
// the colour that reads on the view's background. Depth testing is left off for the caller.
void drawProfileEditorGrid(const RenderView& view);

// One marker of an editable outline's points, in world units at z = 0.
struct PointMarker {
    enum Kind { anchorSquare, handleLine, handleDisc, openStart, openEnd, cornerCircle };
    Kind kind = anchorSquare;
    double x0 = 0.0;  // square: lower left; line: from; disc: centre
    double y0 = 0.0;
    double x1 = 0.0;  // square: upper right; line: to; disc: radius in x1
    double y1 = 0.0;
    float rgba[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    bool dashed = false;  // corner circle drawn stippled
};

// The anchor squares, handle lines and handle discs of the custom shapes of a profile, and the
// start and end marks of open shapes outside the bevel-profile view; none while the corner tool
// is active. A handle gets its disc only when its own handle line is drawn. `stippled`: the
// outline shows its points stippled (fainter unselected handles, no discs).
std::vector<PointMarker> curvePointMarkers(const InputProfile2& profile, const RenderView& view,
                                           bool hideHandles, bool stippled);
void drawCurvePoints(const RenderView& view, const InputProfile2* profile, bool hideHandles,
                     bool stippled);

// The corner tool's marks: each anchor's square and a circle of its corner radius, dashed unless
// the tool (`cornerTool`) applies that point's corner type. Without the tool the marks are at half
// alpha.
std::vector<PointMarker> cornerRadiusMarkers(const InputProfile2& profile, const RenderView& view,
                                             bool cornerTool);
void drawCornerRadii(const RenderView& view, const InputProfile2* profile, bool cornerTool);

// The round marker primitives at depth z: a filled disc of nine points (angle 0, then 22.5 + k 45
// degrees) and, for a positive radius, a loop through angle 0 and k 11.25 degrees (k = 0 to 32).
void drawHandleDisc(double cx, double cy, float radius, double z);
struct Point2D {
    double x = 0.0, y = 0.0;
};
std::vector<Point2D> circleOutlinePoints(double cx, double cy, float radius);
void drawCircleOutline(double cx, double cy, float radius, double z);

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
