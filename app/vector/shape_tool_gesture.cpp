/*
 * Draws one preset shape into a profile's outline across a press-drag-release gesture. The working
 * shape is kept apart from the outline: the first drag appends a copy, and each drag rebuilds the
 * working shape from the press and current points and overwrites the outline's last shape with it.
 * That last position is the only link between the two, so nothing else may be appended to the
 * outline before the release.
 */
#include "app/vector/shape_tool_gesture.h"

#include "app/vector/vector_tool_rules.h"
#include "geometry/input_profile2.h"
#include "objects/profile.h"

bool ShapeToolGesture::drag(Profile& target, DynArray<CompositeCurve2*>& selectedShapes, Vector2 p0,
                            Vector2 p1, int subTool, ShapeDragModifiers modifiers) {
    InputProfile2* outline = target.outline();
    if (outline == nullptr) return false;
    if (!appended_) {
        // The edit selection starts again on the target with the new shape alone.
        target.deselectAll();
        startDrawnShape(drawn_, subTool);
        drawn_.selected = 1;
        outline->shapes.append(drawn_);
        appended_ = true;
    }
    const ShapeBox box =
        shapeDragBox(p0, p1, subTool, modifiers.shift, modifiers.alt, modifiers.control);
    drawn_.shapeX = box.x;
    drawn_.shapeY = box.y;
    drawn_.shapeWidth = box.width;
    drawn_.shapeHeight = box.height;
    drawn_.rebuildShape();
    CompositeCurve2& last = *outline->shapes.fromEnd(0);
    last.assign(drawn_);
    last.selected = 1;
    // The outline's list may have moved when the shape was appended: point at it afresh.
    selectedShapes.setCount(0);
    selectedShapes.append(&last);
    return true;
}

void ShapeToolGesture::release(Profile& target, DynArray<CompositeCurve2*>& selectedShapes,
                               DynArray<CurvePoint2*>& selectedPoints) {
    // Read before reset() clears it, because the early return below depends on it. Both selection
    // lists are emptied even when nothing was drawn.
    const bool appended = appended_;
    reset();
    InputProfile2* outline = target.outline();
    selectedShapes.setCount(0);
    selectedPoints.setCount(0);
    if (!appended || outline == nullptr || outline->shapes.isEmpty()) return;
    target.deselectAll();
    CompositeCurve2& last = *outline->shapes.fromEnd(0);
    last.selected = 1;
    selectedShapes.append(&last);
    if (becomesCustomWhenDrawn(last.shapeType)) last.makeCustom();
    target.selectShapes(&selectedPoints, true);
}
