#pragma once

// The glyph conversion as it was first written, piece by piece into the shape's curves: the
// reference the drafted conversion must match exactly, field for field, on real fonts.

#include "geometry/composite_curve2.h"
#include "geometry/curve2.h"
#include "geometry/input_profile2.h"
#include "text/fonts/font.h"

namespace glyph_curves_reference {

namespace detail {

inline bool isOn(const GlyphPoint& p) {
    return (p.onCurve & 0xFF) == 1;
}

inline Vector2 scaled(const GlyphPoint& p, float s) {
    // Single-precision products, as the outline has always been built.
    return Vector2{static_cast<double>(static_cast<float>(p.x) * s),
                   static_cast<double>(static_cast<float>(p.y) * s)};
}

inline Vector2 midpoint(const Vector2& a, const Vector2& b) {
    return Vector2{(a.x + b.x) * 0.5, (a.y + b.y) * 0.5};
}

inline Curve2& newPiece(CompositeCurve2& shape) {
    shape.baseCurves.setCount(shape.baseCurves.count() + 1);
    Curve2& piece = shape.baseCurves[shape.baseCurves.count() - 1];
    piece.clear();
    piece.type = Curve2::Linear;
    piece.flags = Curve2::attachedHead;
    return piece;
}

// Ends the current piece and starts the next one at p; the reference to the old piece is not
// used again, since appending may move the pieces.
inline Curve2& endPieceAndStart(CompositeCurve2& shape, bool hadControl, const Vector2& p) {
    Curve2& done = shape.baseCurves[shape.baseCurves.count() - 1];
    done.flags |= Curve2::attachedTail;
    done.type = hadControl ? Curve2::Bezier : Curve2::Linear;
    Curve2& next = newPiece(shape);
    next.appendPoint(p);
    return next;
}

// Splits the last piece, a run from an on point through control points to an on point, into
// three-point Bezier pieces at the implied on points between neighbouring control points.
inline void splitQuadraticRun(CompositeCurve2& shape, bool tailOnLast) {
    const int at = shape.baseCurves.count() - 1;
    const Curve2& run = shape.baseCurves[at];
    const int m = run.points.count();
    DynArray<Vector2> expanded(m * 2, 16);
    if (m < 4) {
        for (int i = 0; i < m; ++i)
            expanded.append(run.points[i].position());
    } else {
        expanded.append(run.points[0].position());
        expanded.append(run.points[1].position());
        for (int i = 2; i <= m - 2; ++i) {
            expanded.append(midpoint(run.points[i - 1].position(), run.points[i].position()));
            expanded.append(run.points[i].position());
        }
        expanded.append(run.points[m - 1].position());
    }
    const int pieces = (expanded.count() - 1) / 2;
    if (pieces < 1) return;
    for (int k = 0; k < pieces; ++k) {
        Curve2* piece = nullptr;
        if (k == 0) {
            piece = &shape.baseCurves[at];
            piece->clearPoints();
        } else {
            piece = &newPiece(shape);
        }
        for (int i = 2 * k; i <= 2 * k + 2; ++i)
            piece->appendPoint(expanded[i]);
        piece->type = Curve2::Bezier;
        if (k + 1 < pieces || tailOnLast) piece->flags |= Curve2::attachedTail;
    }
}

inline CompositeCurve2& newShape(InputProfile2& outline) {
    outline.shapes.setCount(outline.shapes.count() + 1);
    CompositeCurve2& shape = outline.shapes[outline.shapes.count() - 1];
    shape.clear();
    return shape;
}

inline void closeLonePiece(CompositeCurve2& shape) {
    if (shape.baseCurves.count() == 1) shape.baseCurves[0].flags |= Curve2::closed;
}

}  // namespace detail

// Contour: a GlyphContour or a contour of a glyph's list.
template <typename Contour>
inline void convertCubicContour(const Contour& contour, InputProfile2& outline, float s) {
    using namespace detail;
    const int n = contour.count();
    if (n == 0) return;
    CompositeCurve2& shape = newShape(outline);
    Curve2* piece = &newPiece(shape);
    bool hadControl = false;
    Vector2 start{0.0, 0.0};
    for (int j = 0; j < n; ++j) {
        const Vector2 p = scaled(contour[j], s);
        piece->appendPoint(p);
        if (j == 0) start = p;
        if (!isOn(contour[j])) {
            hadControl = true;
        } else if (j > 0 && j < n - 1 && (!isOn(contour[j + 1]) || hadControl)) {
            piece = &endPieceAndStart(shape, hadControl, p);
            hadControl = false;
        }
    }
    if (piece->points.count() == 1) piece->appendPoint(start);
    piece->type = hadControl ? Curve2::Bezier : Curve2::Linear;
    closeLonePiece(shape);
}

template <typename Contour>
inline void convertSplineContour(const Contour& contour, InputProfile2& outline, float s,
                                 bool groupCubics) {
    using namespace detail;
    const int n = contour.count();
    if (n == 0) return;
    CompositeCurve2& shape = newShape(outline);
    // At most one piece per on point, and a few more where runs split.
    shape.baseCurves.reserve(n / 2 + 2);
    Curve2* piece = &newPiece(shape);
    Vector2 start{0.0, 0.0};
    int controlRun = 0;
    bool hadControl = false;
    bool startMoved = false;
    bool firstDropped = false;
    auto on = [&](int j) { return isOn(contour[j]); };
    for (int j = 0; j < n; ++j) {
        const Vector2 p = scaled(contour[j], s);
        piece->appendPoint(p);
        if (j == 0) {
            start = p;
            if (!on(0)) controlRun = 1;
            continue;
        }
        if (!on(j)) {
            ++controlRun;
            hadControl = true;
            if (j == 1 && controlRun >= 2) {
                // Two control points open the contour: it starts at the implied on point.
                const Vector2 mid = midpoint(piece->points[0].position(), p);
                piece->removePoint(0);
                piece->insertPoint(mid, -1);
                startMoved = true;
                controlRun = 0;
            }
            continue;
        }
        if (controlRun == 1 && j == 1) {
            piece->removePoint(0);
            firstDropped = true;
        }
        controlRun = 0;
        if (j == n - 1) continue;
        if (on(j + 1) && !hadControl) continue;
        if (groupCubics && j % 3 == 0 && on(j - 3) && !on(j - 2) && !on(j - 1)) {
            piece = &endPieceAndStart(shape, hadControl, p);
        } else if (hadControl && piece->points.count() > 3) {
            splitQuadraticRun(shape, true);
            Curve2& next = newPiece(shape);
            next.appendPoint(p);
            piece = &next;
        } else {
            piece = &endPieceAndStart(shape, hadControl, p);
        }
        hadControl = false;
    }

    if (piece->points.count() == 1) {
        piece->appendPoint(start);
    } else {
        bool grouped = false;
        if (startMoved || firstDropped) {
            const Vector2 first = shape.baseCurves[0].points[0].position();
            piece->appendPoint(first);
        } else if (!hadControl) {
            piece->type = Curve2::Linear;
            grouped = true;
        } else if (piece->points.count() <= 3) {
            piece->type = Curve2::Bezier;
            grouped = true;
        }
        if (!grouped) {
            if (groupCubics && piece->points.count() % 4 == 0 && n >= 4 && on(n - 4) &&
                !on(n - 3) && !on(n - 2) && on(n - 1)) {
                piece->type = Curve2::Bezier;
            } else {
                splitQuadraticRun(shape, false);
            }
        }
    }
    closeLonePiece(shape);
}

// The whole glyph, normalised with the lengths computed at once.
inline void glyphToCurves(FontFileType fontType, const GlyphRecord& record, InputProfile2& outline,
                          float s) {
    outline.shapes.reserve(outline.shapes.count() + record.contours.count());
    for (const auto contour : record.contours) {
        if (fontType == kFontType1) {
            convertCubicContour(contour, outline, s);
        } else if (fontType == kFontTrueType || fontType == kFontOpenType) {
            convertSplineContour(contour, outline, s, fontType == kFontOpenType);
        }
    }
    outline.normalizeCurves();
}

}  // namespace glyph_curves_reference
