#pragma once

#include <vector>

#include "core/matrix4.h"
#include "core/vector3.h"

struct RenderView;

// Pixel sizes of the 2D view's transform frame and control panel.
inline constexpr double kFrameHandleHalfSize = 3.0;
inline constexpr double kRotationKnobSize = 15.0;
inline constexpr double kSliderKnobRadius = 5.25;
inline constexpr double kSliderLength = 150.0;
inline constexpr const char* kConvertToPathsCaption = " Convert To Paths";

// Control panel geometry of the 2D view, in world units at z = 0.06. The anchor is the top right
// corner of the edited shape's box after its matrix; the mouse handling of the 2D view picks with
// the same numbers, so drawing and picking agree.
Vector3 panelPoint(double dxPixels, double dyPixels, const RenderView& view);
// A point of slider `index` (1 to 4) at `fraction` of its bar; the caption row sits 6 pixels
// above the bar.
Vector3 sliderPoint(int index, const RenderView& view, double fraction, bool forCaption);
struct PanelBox {
    Vector3 from;
    Vector3 to;
};
// Title strip, highlight line and body, sized for the rows shown (sliders and check box).
std::vector<PanelBox> panelBoxes(const RenderView& view);
// The slider value at a point's x, clamped to 0-1.
double sliderFraction(const RenderView& view, const Vector3& point);
// Sliders 1-4 shown (value other than -1), and the rows the panel holds with the check box.
int shownSliderRows(const RenderView& view);
bool panelShown(const RenderView& view);

// What the 2D view's transform frame is made of, in world units.
struct TransformFrameMarks {
    Vector3 corners[8];  // raised by 0.05 and placed by the matrix
    Vector3 loop[4];     // corners 0, 1, 3, 2, the upper and right ones moved out a pixel
    // Handle squares: corners 0, 1, 3, 2, the bottom, right and top midpoints, the left
    // midpoint (drawn after the rotation knob).
    struct Square {
        double x0, y0, x1, y1, z;
    } handles[8];
    Vector3 knobCentre;  // the top-edge midpoint
    double knobSize = 0.0;
    double angle = 0.0;  // the matrix's rotation about z, degrees
    Vector3 crossH[2];
    Vector3 crossV[2];
};
TransformFrameMarks transformFrameMarks(const RenderView& view, const Vector3 (&corners)[8],
                                        const Vector3& pivot, const Matrix4* matrix);

// The 12 edges of a box from its corners (numbered x, then y, then z fastest first), as pairs.
std::vector<Vector3> boxEdgeLines(const Vector3 (&corners)[8]);

// The two strokes of the rotation knob in the plane turned by `angle` degrees about `centre`.
std::vector<Vector3> rotationBracketPoints(const Vector3& centre, double size, double z,
                                           double angle);
std::vector<Vector3> rotationArcPoints(const Vector3& centre, double size, double z, double angle);

// Drawing into the current context with the current matrices. `playing`: the timeline plays,
// which hides the marks unless the view shows object markers.
void drawTransformFrame(const RenderView& view, const Vector3 (&corners)[8], const Vector3& pivot,
                        const Matrix4* matrix, bool playing);
// Expands a box (x min, x max, y min, y max, z min, z max) to its corners and draws the frame.
void drawSelectionBox(const RenderView& view, const double (&box)[6], const Vector3& pivot,
                      const Matrix4* matrix, bool playing);
void drawRotationBracket(const Vector3& centre, double size, double z, double angle);
void drawRotationArc(const Vector3& centre, double size, double z, double angle);
void drawSlider(const RenderView& view, double s, const char* caption, const Vector3& captionPoint,
                const Vector3& barStart, const Vector3& barEnd, const Vector3& knobPoint);
void drawCheckBox(const RenderView& view, double s, const char* caption, const Vector3& point,
                  bool ticked);

class Object;
enum class DrawingColor : int;
// Whether and how an object is boxed. A text-block null whose block is not linked (IsLinked other
// than 2) is boxed as a text block: its hierarchy's world box, without its matrix, even when
// selected through an ancestor. A character selected through its text-block null is boxed only
// when that block is linked.
struct SelectionBoxPlan {
    bool marked = false;  // selected itself or through an ancestor: its cloth shows
    bool drawn = false;
    bool asTextBlock = false;
    DrawingColor color{};
};
SelectionBoxPlan selectionBoxPlan(Object& object, const RenderView& view);
// The selection box of one object when it or an ancestor is selected: the first selected object
// in the primary colour, the others in the secondary one, objects selected through an ancestor
// in the child colour (and then only selection owners get a box). Nothing in the 2D view, for
// objects the views do not draw, or in a final render for objects that do not render.
void drawObjectSelectionBox(Object& object, const RenderView& view, int quality, bool playing);
