/*
 * The inset's placement is held as fractions of the drawing area and turned into pixels only when
 * asked for, so it keeps its share of the area when the panel is resized. A drag runs beginDrag,
 * dragTo, endDrag: beginDrag stores the pointer and the pixel rectangle, and each dragTo works
 * from that stored state, not from the previous step, so rounding does not add up over a long
 * drag. The hit tests are static and take points in the inset's own client pixels, while dragging
 * takes area pixels.
 */
#include "app/vector/bevel_inset_placement.h"

#include <algorithm>
#include <cmath>

namespace bevel_inset_placement_detail {

// Keeps the divisions in dragTo away from zero when the panel has no width or height yet.
int atLeastOne(int n) {
    return std::max(n, 1);
}

int pixel(double fraction, int size) {
    return static_cast<int>(std::lround(fraction * size));
}

}  // namespace bevel_inset_placement_detail

using namespace bevel_inset_placement_detail;

BevelInsetPlacement::GripHit BevelInsetPlacement::edgeGripHit(const vlPoint& client, int width,
                                                              int height, int frameWidth) {
    const bool leftBand = client.x() >= 0 && client.x() <= frameWidth;
    const bool rightBand = client.x() >= width - frameWidth && client.x() <= width;
    const bool topBand = client.y() >= 0 && client.y() <= frameWidth;
    const bool bottomBand = client.y() >= height - frameWidth && client.y() <= height;
    const bool inside =
        client.x() >= 0 && client.x() <= width && client.y() >= 0 && client.y() <= height;
    GripHit grip;
    // Each band tests one axis only, so a point far above the inset can still match leftBand; the
    // inside test rejects it.
    if (!inside || !(leftBand || rightBand || topBand || bottomBand)) return grip;
    grip.hit = true;
    // A small inset lies in several corners at once: the last that matches wins.
    const struct {
        bool matches;
        int index;
    } corners[] = {{topBand && leftBand, kTopLeft},
                   {topBand && rightBand, kTopRight},
                   {bottomBand && leftBand, kBottomLeft},
                   {bottomBand && rightBand, kBottomRight}};
    // No break, so later entries override: on an 8 by 8 inset with a frame of 10 the point (4, 4)
    // matches all four and ends as bottom right.
    for (const auto& c : corners) {
        if (!c.matches) continue;
        grip.corner = true;
        grip.cornerIndex = c.index;
    }
    return grip;
}

int BevelInsetPlacement::hoverCursor(const vlPoint& client, int width, int height, int frameWidth) {
    // Tested here as well because edgeGripHit gives the same empty hit for a point outside and for
    // one in the middle.
    if (client.x() < 0 || client.x() > width || client.y() < 0 || client.y() > height)
        return kLeaveView;
    const GripHit grip = edgeGripHit(client, width, height, frameWidth);
    if (!grip.hit) return kToolCursor;
    return grip.corner ? kCornerCursor : kEdgeCursor;
}

void BevelInsetPlacement::setPlacement(double left, double right, double top, double bottom) {
    place_[0] = left;
    place_[1] = right;
    place_[2] = top;
    place_[3] = bottom;
}

void BevelInsetPlacement::toggleMaximized() {
    if (maximised_) {
        std::copy(saved_, saved_ + 4, place_);
        maximised_ = false;
        return;
    }
    // Saved before setPlacement overwrites place_. A corner drag clears maximised_ without
    // restoring, and the next maximise then saves the dragged placement here.
    std::copy(place_, place_ + 4, saved_);
    setPlacement(0.0, 1.0, 0.0, 1.0);
    maximised_ = true;
}

// With the default placement an area of 400 by 300 gives left 260, top 195, right 400 and bottom
// 300.
vlRect BevelInsetPlacement::boundsIn(int areaWidth, int areaHeight) const {
    const int w = atLeastOne(areaWidth);
    const int h = atLeastOne(areaHeight);
    return vlRect(pixel(place_[0], w), pixel(place_[2], h), pixel(place_[1], w),
                  pixel(place_[3], h));
}

void BevelInsetPlacement::beginDrag(const GripHit& grip, const vlPoint& pointer, int areaWidth,
                                    int areaHeight) {
    dragging_ = true;
    cornerDrag_ = grip.corner;
    cornerIndex_ = grip.cornerIndex;
    pressPoint_ = pointer;
    pressBounds_ = boundsIn(areaWidth, areaHeight);
}

void BevelInsetPlacement::dragTo(const vlPoint& pointer, int areaWidth, int areaHeight) {
    if (!dragging_) return;
    const int w = atLeastOne(areaWidth);
    const int h = atLeastOne(areaHeight);
    const int dx = pointer.x() - pressPoint_.x();
    const int dy = pointer.y() - pressPoint_.y();
    vlRect r = pressBounds_;
    if (!cornerDrag_) {
        r.offset(dx, dy);
    } else {
        // The corner follows the pointer inside the area, the opposite corner stays, and the
        // inset never gets smaller than kMinSize either way.
        maximised_ = false;
        const bool leftSide = cornerIndex_ == kTopLeft || cornerIndex_ == kBottomLeft;
        const bool topSide = cornerIndex_ == kTopLeft || cornerIndex_ == kTopRight;
        if (leftSide) {
            // With the right edge at 400 the left one stops at 350. The inner max keeps the upper
            // bound from falling below 0, since std::clamp needs ordered bounds.
            r.setLeft(std::clamp(pressBounds_.left() + dx, 0, std::max(0, r.right() - kMinSize)));
        } else {
            r.setRight(std::clamp(pressBounds_.right() + dx, std::min(w, r.left() + kMinSize), w));
        }
        if (topSide) {
            r.setTop(std::clamp(pressBounds_.top() + dy, 0, std::max(0, r.bottom() - kMinSize)));
        } else {
            r.setBottom(std::clamp(pressBounds_.bottom() + dy, std::min(h, r.top() + kMinSize), h));
        }
    }
    r.snapToNearestEdge(vlRect(0, 0, w, h));
    // Divided by the same sizes that boundsIn multiplies by, so an unchanged area gives the same
    // pixels back.
    setPlacement(static_cast<double>(r.left()) / w, static_cast<double>(r.right()) / w,
                 static_cast<double>(r.top()) / h, static_cast<double>(r.bottom()) / h);
}
