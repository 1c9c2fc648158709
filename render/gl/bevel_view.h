#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/vector2.h"
#include "core/vector3.h"

struct RenderView;

// Drawing flags of the bevel view's sides.
enum BevelViewFlags : int {
    kBevelPerimeter = 1,  // clear: hole side
    kBevelNatural = 2,    // x as is; clear: mirrored about the face, x' = -33 - x
    kBevelFullColor = 4,  // clear: the outline colour halved
    kBevelStippled = 8,
    kBevelShifted = 16,  // with kBevelNatural clear: x' = x - 33 instead of mirrored
};
inline constexpr double kBevelFaceWidth = 33.0;

// Where a profile x lands in the bevel view under the flags.
double bevelViewX(double x, int flags);

// Arrow glyphs, in the view's units: `scale` is worldPerPixel, `direction` a unit vector.
struct SplitArrow {
    Vector3 fill[6];     // two triangles at z 0.2 (modes 1 and 2)
    Vector3 outline[8];  // tip, barb, notch, other barb, tip as lines at z 0.3
    float rgb[3];
    bool filled;
};
SplitArrow splitArrow(const Vector2& tip, const Vector2& direction, double scale, int mode,
                      int flags);
// Lines: the shaft from the tip to the notch, then the head.
std::vector<Vector3> startArrowLines(const Vector2& tip, const Vector2& direction, double scale,
                                     int flags);
void drawSplitArrow(const Vector2& tip, const Vector2& direction, double scale, int mode,
                    int flags);
void drawStartArrow(const Vector2& tip, const Vector2& direction, double scale, int flags);

// The 13 x 13 RGB badge of a material index (rows from the bottom, as glDrawPixels takes them):
// a round badge with the digit 1-6 for indices 0-5, and a badge with a question mark for others.
inline constexpr int kBadgeSize = 13;
std::vector<uint8_t> materialBadgePixels(int materialIndex);

// One of the bevel view's captions.
struct BevelLabel {
    std::string text;
    double x = 0.0;
    double y = 0.0;
    bool vertical = false;
    double scale = 1.0;  // the glyphs' size, shrunk with the view
};
// "HOLES", "OUTSIDE", "FRONT" and "BACK" (a lathe: "FRONT" and "BACK") placed for the view's
// worldPerPixel and the y range, their size kept readable in a narrow view.
std::vector<BevelLabel> bevelViewLabels(const RenderView& view, bool lathe, double yMin,
                                        double yMax);

class Camera;
class ObjectX;
class ObjectXStyle;
class OffscreenTarget;
class Profile;
class Scene;
class Shape2DB;
// The flattened bevel as lines at z 0 in the wire colour (halved without kBevelFullColor), x placed
// per the flags, stippled with kBevelStippled; closed contours keep their closing segment.
void drawBevelOutline(const Shape2DB& flattened, int flags, const RenderView& view);

// What the bevel view's editor holds while the user works in it; the viewer window fills it and
// the drawing reads it.
struct BevelEditState {
    ObjectXStyle* style = nullptr;  // the extrusion style shown
    double flattenTolerance = 1.0;
    int displayFlags =
        0;               // 1 anchor points, 2 material splits, 4 split dragged, 8 material dragged
    int editedSide = 2;  // 0 perimeter, 1 holes, 2 neither
    Vector2 pointer;
    Vector2 dragDirection;
    double dragFraction = 0.0;  // along the shape, of the dragged split
    int selectedShape = -1;
    int splitIndex = 0;
    int draggedMaterial = -1;
    int dropTarget = 0;  // 0 none, 1 front face, 2 back face, 3 a bevel section
    // Per side, per shape: the sorted fractions of the shape's anchor points.
    std::vector<std::vector<double>> anchorFractions[2];
    // The y range the last drawing used, for hit tests.
    double yMin = 0.0;
    double yMax = 0.0;
};

// Whether the side (0 perimeter, 1 holes) is the one being edited: side 0 with draw flag 1 set,
// side 1 with draw flag 2 set (the side's own flags as passed to the drawing).
bool bevelSideEdited(const BevelEditState& state, int side, int sideFlags);
// Whether the fraction is one of the sorted anchor fractions.
bool onAnchor(const std::vector<double>& anchors, double fraction);
// The arrow under the pointer during a split drag: 2 with no shape selected or the fraction not
// above 0; else 0 on an anchor of the selected shape, 1 elsewhere.
int draggedSplitArrowMode(const BevelEditState& state, int side);
// Where a badge carried under the pointer goes: 6.5 pixels right (side 0) or left (side 1) and
// down, 8 pixels further up with no drop target; `worldPerPixel` scales the pixels.
Vector2 carriedBadgePosition(const BevelEditState& state, int side, double worldPerPixel,
                             bool liftWithoutTarget);

// One badge with its lower left corner at `position` (x placed per the flags); state 1 highlights
// the drop target over one section of the selected shape (or a face), state 2 over the two
// sections around the dragged split.
void drawMaterialBadge(Profile& profile, const BevelEditState& state, const Vector2& position,
                       int materialIndex, int badgeState, int flags, double yMin, double yMax);
// Anchor marks, split arrows, section badges, face badges and drag feedback of one side.
void drawBevelSplits(Profile& profile, const BevelEditState& state, double pixelSize, int flags,
                     double yMin, double yMax, double faceWidth);
// The badge that follows a material carried over no bevel section.
void drawDraggedBadge(Profile& profile, const BevelEditState& state, double pixelSize, int flags,
                      double yMin, double yMax);

// The y range the view shows: 0 to 100, or for a lathe the style's perimeter profile's bevel ends
// (truncated; its bounds when it has none), widened by 25 on each side.
void bevelViewRange(const ObjectXStyle* style, bool lathe, double& yMin, double& yMax);

// The whole bevel view through the (orthographic) camera into the bound frame buffer: the
// perimeter bevel mirrored left of the face, the hole bevel right of it (a lathe: the perimeter
// again, shifted), labels, guides and the edit state's marks; the y range goes back into the
// state. 0; nothing drawn or cleared without a camera.
int drawBevelView(Scene& scene, RenderView& view, Camera* camera, ObjectX* object,
                  BevelEditState& state);
// The bevel viewer window's drawing, into an off-screen target here: the view takes the target's
// size, the view is drawn, the colour cleared when it fails; the context current before is
// current again afterwards.
int drawBevelViewInTarget(OffscreenTarget& target, Scene& scene, RenderView& view, Camera* camera,
                          ObjectX* object, BevelEditState& state);
