#include "text/fonts/charstring_state.h"

#include <algorithm>

void CharstringState::openContour() {
    record->contours.append(GlyphContour());
    contourOpen = true;
}

void CharstringState::layOutStep(int32_t kind, int32_t fromX, int32_t fromY, bool onCurve,
                                 velloran::Font& font) {
    GlyphContour& points = contour();
    // Room doubles: a contour of a few hundred points is not copied a step of ten at a time.
    if (points.count() + 4 > points.capacity()) points.reserve(std::max(32, points.capacity() * 2));
    if (kind == kMove) {
        const GlyphPoint moved{x, y, 1};
        if (lastKind == kMove && points.count() > 0)
            points[points.count() - 1] = moved;
        else
            points.append(moved);
    } else {
        if (points.count() == 0) points.append(GlyphPoint{fromX, fromY, 1});
        if (kind == kLine) {
            points.append(GlyphPoint{fromX, fromY, 0});
            points.append(GlyphPoint{x, y, 0});
            points.append(GlyphPoint{x, y, 1});
        } else {
            points.append(GlyphPoint{x, y, onCurve ? 1u : 0u});
        }
    }
    lastKind = kind;
    if (x > font.xMax) font.xMax = x;
    if (x < font.xMin) font.xMin = x;
    if (y > font.yMax) font.yMax = y;
    if (y < font.yMin) font.yMin = y;
}
