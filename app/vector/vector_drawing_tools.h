#pragma once

// The drawing tools of the vector view that place new outline: the Pen (tool 14), the Pencil
// (15) and the Shape tool (17), and the maker start-up registers for the view.

#include <memory>

#include "app/vector/lumi_scene_view_vector.h"
#include "app/vector/pencil_stroke.h"
#include "app/vector/shape_tool_gesture.h"

// The message of a drawing tool that finds no outline to draw into.
inline constexpr const char* kNoEditableObjectsText =
    "\rNo editable objects are selected. Please select an object and try again.";

// The Pen's questions on an outline of the other kind than the pen chosen.
inline constexpr const char* kAutoToBezierQuestion =
    "\rWould you like to convert this Auto Curve into a Bezier Curve?\r\rYour path will not "
    "change shape.";
inline constexpr const char* kBezierToAutoQuestion =
    "\rWould you like to convert this Bezier Curve into an Auto Curve?\r\rThis may change the "
    "shape of your path.";

// The outline a drawing press goes into: the first selected profile; otherwise, in the vector
// view, a new vector object (which takes its own undo snapshot) whose outline becomes selected;
// in the bevel editor the first shown profile (with both bevels side by side, left of x = -20 the
// first, right of x = 20 the second). None, with the beep and the alert, when there is none.
// *created tells that a new object was made.
Profile* drawingTarget(LumiSceneViewVector& view, bool twoBevels, bool* created);

// Shape tool: drags out a preset shape; presses on the selection frame go to the Arrow tool.
class ShapeTool : public VectorTool {
  public:
    void run(LumiSceneViewVector& view, const VectorToolCall& call) override;

  private:
    void drag(LumiSceneViewVector& view, const VectorToolCall& call);
    void release(LumiSceneViewVector& view, const VectorToolCall& call);

    ShapeToolGesture gesture_;
    bool creationRefused_ = false;
    bool dragged_ = false;
};

// Pen tool: each click of the drawing pens (45 Bezier, 49 automatic) appends an anchor to the
// selected open shape, or starts a new shape; a click on the shape's first anchor closes it.
class PenTool : public VectorTool {
  public:
    void run(LumiSceneViewVector& view, const VectorToolCall& call) override;

  private:
    void press(LumiSceneViewVector& view, const VectorToolCall& call);
    // A drawing pen pressed on an outline of the other kind asks to convert it ("Yes") or takes
    // the pen of that kind; true when it asked, which ends the press.
    bool askCurveKind(LumiSceneViewVector& view, const VectorToolCall& call);
    // The Bezier pen's drag after placing an anchor: its handles follow the pointer.
    void pullHandles(LumiSceneViewVector& view, const VectorToolCall& call);

    Profile* placedIn_ = nullptr;  // the outline that got an anchor at this press, or none
    bool converted_ = false;
};

// Pencil tool: records a freehand stroke and fits it into a new shape at the release.
class PencilTool : public VectorTool {
  public:
    // The Pencil tightness, 0..1, used while the view has no tool shelf.
    void setTightness(double t) { tightness_ = t; }
    void run(LumiSceneViewVector& view, const VectorToolCall& call) override;

  private:
    PencilStroke stroke_;
    double tightness_ = 0.5;
};

// The tool of a tool number among these, or none.
std::unique_ptr<VectorTool> makeVectorDrawingTool(int tool);
