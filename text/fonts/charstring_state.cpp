/*
 * Builds a glyph's outline step by step: openContour must come first, since layOutStep adds to the
 * record's last contour.
 */
#include "text/fonts/charstring_state.h"

void CharstringState::openContour() {
    record->contours.openContour();
    contourOpen = true;
}

void CharstringState::layOutStep(int32_t kind, int32_t fromX, int32_t fromY, bool onCurve,
                                 velloran::Font& font) {
    GlyphContours& contours = record->contours;
    const int count = contour().count();
    if (kind == kMove) {
        const GlyphPoint moved{x, y, 1};
        // A contour just opened has no point to replace, even after a move.
        if (lastKind == kMove && count > 0)
            contour()[count - 1] = moved;
        else
            contours.appendPoint(moved);
    } else {
        if (count == 0) contours.appendPoint(GlyphPoint{fromX, fromY, 1});
        if (kind == kLine) {
            // In an empty contour, (0, 0) to (10, 0) gives four points: on (0, 0), off (0, 0), off
            // (10, 0), on (10, 0).
            contours.appendPoint(GlyphPoint{fromX, fromY, 0});
            contours.appendPoint(GlyphPoint{x, y, 0});
            contours.appendPoint(GlyphPoint{x, y, 1});
        } else {
            contours.appendPoint(GlyphPoint{x, y, onCurve ? 1u : 0u});
        }
    }
    lastKind = kind;
    // Control points and replaced moves count too, so the box can exceed the drawn outline.
    if (x > font.xMax) font.xMax = x;
    if (x < font.xMin) font.xMin = x;
    if (y > font.yMax) font.yMax = y;
    if (y < font.yMin) font.yMin = y;
}
