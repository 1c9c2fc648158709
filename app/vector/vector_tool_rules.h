#pragma once

// The arithmetic of the vector view's drawing tools, apart from any view: the Shape tool's box,
// the presets it draws, the numeric transform, the join and close question's answer, the
// Pencil's stroke thinning and the drags that turn pointer travel into a value.

#include "core/matrix4.h"
#include "core/vector2.h"
#include "geometry/shape_presets.h"

class CompositeCurve2;

// --- Shape tool ---

// Sub-tools of the Shape tool (tool 17).
inline constexpr int kSquareShapeSubTool = 55;
inline constexpr int kCircleShapeSubTool = 58;

// The preset a Shape sub-tool draws; numbers outside 56..63 draw squares.
ShapePreset shapePresetForSubTool(int subTool);

// Resets `shape` to the sub-tool's preset at the origin, size 0, no rotation, with the preset's
// starting parameters; parameters the preset does not start are left as they were.
void startDrawnShape(CompositeCurve2& shape, int subTool);

// Rectangles, squares, circles and ellipses become plain outlines once drawn; the other presets
// keep their parameter handles.
bool becomesCustomWhenDrawn(ShapePreset preset);

struct ShapeBox {
    double width = 0.0;
    double height = 0.0;
    double x = 0.0;  // centre
    double y = 0.0;
};

// The box a Shape drag from world point p0 to p1 (y up) gives: p0 is a corner and the shape lies
// towards the pointer; Shift makes it square, Alt doubles it about p0 as its centre, and Alt with
// Control keeps the doubled box on the corner.
ShapeBox shapeDragBox(Vector2 p0, Vector2 p1, int subTool, bool shift, bool alt, bool control);

// --- numeric transform by double-click ---

// What the Transform dialog offers for a hit kind of the selection frame.
struct TransformOffer {
    bool move = false;
    bool rotate = false;
    bool scale = false;
    bool any() const { return move || rotate || scale; }
};

// Scale handles (1..8) scale only, inside the frame (9) all three, the pivot (10) moves only, the
// rotation handle (11) rotates only; any other kind offers nothing and no dialog opens.
TransformOffer transformOfferForHit(int hitKind);

struct NumericTransformValues {
    double tx = 0.0;
    double ty = 0.0;
    double rotation = 0.0;  // degrees about z
    double sx = 1.0;
    double sy = 1.0;
};

// The transform of the accepted dialog values (points are row vectors, p' = p * M): the
// rotation about the pivot, then the scale along the frame's own axes as the rotation turned
// them (frameRotation is the frame's z rotation in degrees), about the pivot, then the move.
// Parts the offer leaves out are not applied.
Matrix4 numericTransformMatrix(Vector2 pivot, const NumericTransformValues& values,
                               const TransformOffer& offer, double frameRotation);

// The z rotation (degrees) Rz(angle) of the row-vector convention this file uses.
Matrix4 rotationAboutZ(double degrees);

// --- the close or join question ---

enum class JoinAnswer { Decline, Smooth, Corner };

// The alert's answer: with three buttons 1 joins smooth, 2 joins as a corner, 3 declines; with
// two buttons 1 joins as a corner and 2 declines. Anything else declines, above all -1 (another
// alert was open and the user saw no question).
JoinAnswer joinAnswer(int alertResult, bool threeButtons);

// --- drags ---

// A rotation in degrees, rounded to the nearest multiple of 45 while Shift is down.
double snappedRotation(double degrees, bool shift);

// The tightness after a drag of (dx, dy) pixels from a press at `start`: the drag turned by -45
// degrees, 100 pixels along its second axis make 1.0; limited to 0..2 and 0 below 0.05.
double tightnessAfterDrag(double start, double dx, double dy);

// A corner radius dragged out to distance d (world units): shorter than 5 pixels gives 0.
double cornerRadiusFromDrag(double d, double unitsPerPixel);
