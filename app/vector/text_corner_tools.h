#pragma once

// The Text tool (18) and the Corner tool (16) of the vector view.

#include "app/vector/lumi_scene_view_vector.h"
#include "core/dyn_array.h"
#include "geometry/composite_curve2.h"
#include "geometry/curve_point2.h"

inline constexpr const char* kTextNoObjectText =
    "\rNo editable objects are selected. Select an object and try again.";
inline constexpr const char* kTextTooManyObjectsText =
    "\rToo many objects are selected. Select a single object and try again.";
inline constexpr const char* kCornerConvertQuestion =
    "\rBefore you can use the Corner Tool on a parametric shape you must first convert it to "
    "outlines. Would you like to do this now?";

// The outlines of text the user types for the Text tool's TextOutline sub-tool (the text dialog
// lives above this library; start-up registers it). Without one no text is placed.
class TextOutlineSource {
  public:
    virtual ~TextOutlineSource() = default;
    // Asks for the text and appends its outline shapes, placed at (x, y); false when cancelled.
    virtual bool textOutlines(double x, double y, DynArray<CompositeCurve2>& out) = 0;

  protected:
    TextOutlineSource() = default;
    TextOutlineSource(const TextOutlineSource&) = default;
    TextOutlineSource& operator=(const TextOutlineSource&) = default;
};
TextOutlineSource* textOutlineSource();
void setTextOutlineSource(TextOutlineSource* source);

// The view calls the Text tool at the release only (it handles the press and drag itself).
class TextTool : public VectorTool {
  public:
    void run(LumiSceneViewVector& view, const VectorToolCall& call) override;
};

// Gives anchors a bevel or round corner and drags its radius; a click applies the last radius.
class CornerTool : public VectorTool {
  public:
    void run(LumiSceneViewVector& view, const VectorToolCall& call) override;
    double lastCornerRadius() const { return lastRadius_; }

  private:
    void press(LumiSceneViewVector& view, const VectorToolCall& call);
    void release(LumiSceneViewVector& view, const VectorToolCall& call);

    bool started_ = false;  // the press found an anchor or a ring to work on
    bool grabbed_ = false;
    Vector2 start_{0.0, 0.0};
    double lastRadius_ = 0.0;
};
