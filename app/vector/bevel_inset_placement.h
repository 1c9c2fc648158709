#pragma once

#include "core/vl_point.h"
#include "core/vl_rect.h"

// Where the bevel editor sits inside the drawing panel's area: its edges as fractions of the
// area, which the user moves by the grip band along the inset's edge, resizes by a corner and
// maximises to the whole area and back. Pixels are the area's own, its top-left at (0, 0).
class BevelInsetPlacement {
  public:
    static constexpr int kMinSize = 50;  // pixels either way while a corner is dragged
    static constexpr int kEdgeCursor = 362;
    static constexpr int kCornerCursor = 766;
    enum Corner : int { kTopLeft = 0, kTopRight = 1, kBottomRight = 2, kBottomLeft = 3 };

    // What a point of the inset's client area hits in the grip band.
    struct GripHit {
        bool hit = false;
        bool corner = false;
        int cornerIndex = -1;
    };
    // The band is frameWidth pixels wide inside each edge, bounds included; where a vertical and
    // a horizontal band meet is a corner.
    static GripHit edgeGripHit(const vlPoint& client, int width, int height, int frameWidth);

    // The pointer over the inset with no button held: kLeaveView outside the client area, the
    // grip band's cursor (kEdgeCursor, kCornerCursor) in it, kToolCursor elsewhere.
    static constexpr int kLeaveView = -1;
    static constexpr int kToolCursor = 0;
    static int hoverCursor(const vlPoint& client, int width, int height, int frameWidth);

    // The placement, the saved one while maximised.
    double left() const { return maximised_ ? saved_[0] : place_[0]; }
    double right() const { return maximised_ ? saved_[1] : place_[1]; }
    double top() const { return maximised_ ? saved_[2] : place_[2]; }
    double bottom() const { return maximised_ ? saved_[3] : place_[3]; }
    // The placement the inset shows now.
    double shownLeft() const { return place_[0]; }
    double shownRight() const { return place_[1]; }
    double shownTop() const { return place_[2]; }
    double shownBottom() const { return place_[3]; }
    void setPlacement(double left, double right, double top, double bottom);
    bool maximised() const { return maximised_; }
    // The whole area and back to the placement before.
    void toggleMaximized();

    // The inset's rectangle in an area of that size (each side at least 1 pixel).
    vlRect boundsIn(int areaWidth, int areaHeight) const;

    // --- dragging by the grip band; pointer positions in area pixels ---
    void beginDrag(const GripHit& grip, const vlPoint& pointer, int areaWidth, int areaHeight);
    // Moves the inset (an edge) or its corner (then it is no longer maximised) with the pointer,
    // holds it inside the area against its nearest edge and takes the new placement.
    void dragTo(const vlPoint& pointer, int areaWidth, int areaHeight);
    void endDrag() { dragging_ = false; }
    bool dragging() const { return dragging_; }
    bool cornerDrag() const { return cornerDrag_; }
    int cornerIndex() const { return cornerIndex_; }

  private:
    double place_[4] = {0.65, 1.0, 0.65, 1.0};
    double saved_[4] = {0.65, 1.0, 0.65, 1.0};
    bool maximised_ = false;
    bool dragging_ = false;
    bool cornerDrag_ = false;
    int cornerIndex_ = -1;
    vlPoint pressPoint_;
    vlRect pressBounds_;
};
