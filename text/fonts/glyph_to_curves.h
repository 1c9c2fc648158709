#pragma once

#include "text/fonts/font.h"

class InputProfile2;

namespace velloran {

// Appends the record's contours to the outline, each coordinate times s (em units), one shape
// per contour, in the form the font's file type lays its points out: Type 1 cubic contours,
// TrueType quadratic splines, or OpenType splines whose on, control, control, on groups are
// cubic pieces. Any other type adds nothing. The outline is normalised afterwards in every case,
// with the lengths of the raised quadratics deferred (Curve2::deferLength) until the outline is
// copied.
void glyphToCurves(const Font& font, const GlyphRecord& record, InputProfile2& outline, float s);
// The same for a font's kept contours of one glyph, lengths deferred too: most outlines are only
// counted, copied or scaled (which computes the length first, from the points as read), so the
// arc tables are built only for the curves something measures.
void glyphToCurves(FontFileType type, const GlyphContours& contours, InputProfile2& outline,
                   float s);

// The two forms on their own.
void convertCubicContour(const GlyphContour& contour, InputProfile2& outline, float s);
void convertSplineContour(const GlyphContour& contour, InputProfile2& outline, float s,
                          bool groupCubics);

}  // namespace velloran
