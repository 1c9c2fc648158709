#include "text/fonts/glyph_to_curves.h"

#include <vector>

#include "geometry/composite_curve2.h"
#include "geometry/curve2.h"
#include "geometry/input_profile2.h"
#include "geometry/outline_joints.h"

namespace velloran {

namespace {

bool isOn(const GlyphPoint& p) {
    return (p.onCurve & 0xFF) == 1;
}

Vector2 scaled(const GlyphPoint& p, float s) {
    // Single-precision products, as the outline has always been built.
    return Vector2{static_cast<double>(static_cast<float>(p.x) * s),
                   static_cast<double>(static_cast<float>(p.y) * s)};
}

Vector2 midpoint(const Vector2& a, const Vector2& b) {
    return Vector2{(a.x + b.x) * 0.5, (a.y + b.y) * 0.5};
}

// A point as appendPoint makes it, before its position is set.
const CurvePoint2 kPlainPoint{};

// The pieces of one contour as they are found, before any Curve2 exists: the points of every
// piece in one list, each piece a start in it. The piece being built is always the last, so its
// points are the list's tail. Every point is a plain point (position only); the shape is built
// from the draft at the end with each array allocated once at its final size.
struct PieceDraft {
    int first = 0;
    int16_t type = Curve2::Linear;
    uint16_t flags = Curve2::attachedHead;
};

class ContourDraft {
  public:
    void start() {
        points_.clear();
        pieces_.clear();
        newPiece();
    }

    // A new piece: Linear, attachedHead, no points yet.
    void newPiece() { pieces_.push_back(PieceDraft{static_cast<int>(points_.size())}); }
    void append(const Vector2& p) { points_.push_back(p); }
    PieceDraft& piece() { return pieces_.back(); }
    int pieceCount() const { return static_cast<int>(pieces_.size()); }
    int pointCount() const { return static_cast<int>(points_.size()) - pieces_.back().first; }
    Vector2& point(int i) { return points_[static_cast<size_t>(pieces_.back().first + i)]; }
    void removeFirstPoint() { points_.erase(points_.begin() + pieces_.back().first); }
    // The first point of the contour's first piece.
    const Vector2& contourStart() const { return points_[0]; }

    // Ends the current piece and starts the next one at p.
    void endPieceAndStart(bool hadControl, const Vector2& p) {
        piece().flags |= Curve2::attachedTail;
        piece().type = hadControl ? Curve2::Bezier : Curve2::Linear;
        newPiece();
        append(p);
    }

    // Splits the current piece, a run from an on point through control points to an on point,
    // into three-point Bezier pieces at the implied on points between neighbouring control
    // points.
    void splitQuadraticRun(bool tailOnLast) {
        const int at = piece().first;
        const int m = pointCount();
        expanded_.clear();
        const Vector2* q = points_.data() + at;
        if (m < 4) {
            expanded_.assign(q, q + m);
        } else {
            expanded_.push_back(q[0]);
            expanded_.push_back(q[1]);
            for (int i = 2; i <= m - 2; ++i) {
                expanded_.push_back(midpoint(q[i - 1], q[i]));
                expanded_.push_back(q[i]);
            }
            expanded_.push_back(q[m - 1]);
        }
        const int pieces = (static_cast<int>(expanded_.size()) - 1) / 2;
        if (pieces < 1) return;
        points_.resize(static_cast<size_t>(at));
        for (int k = 0; k < pieces; ++k) {
            // The first piece is the run's own, keeping its flags.
            if (k > 0) newPiece();
            for (int i = 2 * k; i <= 2 * k + 2; ++i)
                append(expanded_[static_cast<size_t>(i)]);
            piece().type = Curve2::Bezier;
            if (k + 1 < pieces || tailOnLast) piece().flags |= Curve2::attachedTail;
        }
    }

    // Appends the contour as a new shape; a shape of one piece is closed. Asked for the normal
    // form, where every piece is a polyline or a Bezier piece of three or four points, the shape
    // is made in the form the outline's normalising would bring it to (quadratics raised to
    // cubics with their lengths deferred, points typed, the two handles of each joint typed
    // together, the links set), and true comes back; otherwise the pieces are appended as found
    // and the caller normalises.
    bool emit(InputProfile2& outline, bool normalForm) {
        outline.shapes.setCount(outline.shapes.count() + 1);
        CompositeCurve2& shape = outline.shapes[outline.shapes.count() - 1];
        shape.clear();
        const int count = pieceCount();
        bool direct = normalForm;
        for (int k = 0; k < count && direct; ++k) {
            const PieceDraft& d = pieces_[static_cast<size_t>(k)];
            const int m = pieceEnd(k) - d.first;
            direct = d.type != Curve2::Bezier || m == 3 || m == 4;
        }
        shape.baseCurves.reserve(count);
        shape.baseCurves.setCount(count);
        for (int k = 0; k < count; ++k) {
            const PieceDraft& d = pieces_[static_cast<size_t>(k)];
            const int m = pieceEnd(k) - d.first;
            Curve2& c = shape.baseCurves[k];
            c.type = d.type;
            c.flags = d.flags;
            if (count == 1) c.flags |= Curve2::closed;
            const Vector2* q = points_.data() + d.first;
            if (direct && d.type == Curve2::Bezier) {
                c.points.reserve(4);
                c.points.setCount(4);
                CurvePoint2* out = c.points.data();
                const bool raised = m == 3;
                Vector2 h1 = q[1];
                Vector2 h2 = q[2];
                if (raised) raiseQuadratic(q[0], q[1], q[2], h1, h2);
                setPoint(out[0], q[0], CurvePoint2::ANCHOR);
                setPoint(out[1], h1, CurvePoint2::HANDLE_BROKEN);
                setPoint(out[2], h2, CurvePoint2::HANDLE_BROKEN);
                setPoint(out[3], q[m - 1], CurvePoint2::ANCHOR);
                if (raised) c.deferLength();
                continue;
            }
            // Room for the handle that normalising adds to a three-point Bezier piece.
            c.points.reserve(d.type == Curve2::Bezier && m == 3 ? 4 : m);
            c.points.setCount(m);
            CurvePoint2* out = c.points.data();
            for (int i = 0; i < m; ++i)
                setPoint(out[i], q[i], CurvePoint2::ANCHOR);
        }
        if (!direct) return false;
        typeJointHandles(shape.baseCurves);
        shape.updateLinks();
        return true;
    }

  private:
    int pieceEnd(int k) const {
        return k + 1 < pieceCount() ? pieces_[static_cast<size_t>(k) + 1].first
                                    : static_cast<int>(points_.size());
    }

    // The whole record copied, then the position and type: no point is assembled field by field.
    static void setPoint(CurvePoint2& out, const Vector2& p, int16_t type) {
        out = kPlainPoint;
        out.x = p.x;
        out.y = p.y;
        out.pType = type;
    }

    // The handles of each joint between two Bezier pieces (cubics now), typed as normalising
    // types them: of the two visits to a joint, the later one's anchor counts, which is the next
    // piece's first anchor, or for the joint that closes the shape the last piece's last one.
    static void typeJointHandles(DynArray<Curve2>& curves) {
        const int count = curves.count();
        auto isBezier = [&](int k) { return curves[k].type == Curve2::Bezier; };
        auto at = [&](int k, int i) { return curves[k].points[i].position(); };
        auto setPair = [&](int k, int i, int other, int j, int16_t type) {
            curves[k].points[i].pType = type;
            curves[other].points[j].pType = type;
        };
        for (int k = 0; k + 1 < count; ++k) {
            if (!isBezier(k) || !isBezier(k + 1)) continue;
            setPair(k + 1, 1, k, 2, jointHandleType(at(k + 1, 1), at(k + 1, 0), at(k, 2)));
        }
        const int last = count - 1;
        if (count > 0 && isBezier(last) && isBezier(0))
            setPair(last, 2, 0, 1, jointHandleType(at(last, 2), at(last, 3), at(0, 1)));
    }

    std::vector<Vector2> points_;
    std::vector<PieceDraft> pieces_;
    std::vector<Vector2> expanded_;
};

// One draft per thread, so that its storage is reused from contour to contour.
ContourDraft& draft() {
    thread_local ContourDraft d;
    return d;
}

// True when the contour was appended in normal form (see ContourDraft::emit).
bool cubicContour(const GlyphPoint* contour, int n, InputProfile2& outline, float s,
                  bool normalForm) {
    if (n <= 0) return true;
    ContourDraft& d = draft();
    d.start();
    bool hadControl = false;
    Vector2 start{0.0, 0.0};
    for (int j = 0; j < n; ++j) {
        const Vector2 p = scaled(contour[j], s);
        d.append(p);
        if (j == 0) start = p;
        if (!isOn(contour[j])) {
            hadControl = true;
        } else if (j > 0 && j < n - 1 && (!isOn(contour[j + 1]) || hadControl)) {
            d.endPieceAndStart(hadControl, p);
            hadControl = false;
        }
    }
    if (d.pointCount() == 1) d.append(start);
    d.piece().type = hadControl ? Curve2::Bezier : Curve2::Linear;
    return d.emit(outline, normalForm);
}

bool splineContour(const GlyphPoint* contour, int n, InputProfile2& outline, float s,
                   bool groupCubics, bool normalForm) {
    if (n <= 0) return true;
    ContourDraft& d = draft();
    d.start();
    Vector2 start{0.0, 0.0};
    int controlRun = 0;
    bool hadControl = false;
    bool startMoved = false;
    bool firstDropped = false;
    auto on = [&](int j) { return isOn(contour[j]); };
    for (int j = 0; j < n; ++j) {
        const Vector2 p = scaled(contour[j], s);
        d.append(p);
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
                d.point(0) = midpoint(d.point(0), p);
                startMoved = true;
                controlRun = 0;
            }
            continue;
        }
        if (controlRun == 1 && j == 1) {
            d.removeFirstPoint();
            firstDropped = true;
        }
        controlRun = 0;
        if (j == n - 1) continue;
        if (on(j + 1) && !hadControl) continue;
        if (groupCubics && j % 3 == 0 && on(j - 3) && !on(j - 2) && !on(j - 1)) {
            d.endPieceAndStart(hadControl, p);
        } else if (hadControl && d.pointCount() > 3) {
            d.splitQuadraticRun(true);
            d.newPiece();
            d.append(p);
        } else {
            d.endPieceAndStart(hadControl, p);
        }
        hadControl = false;
    }

    if (d.pointCount() == 1) {
        d.append(start);
    } else {
        bool grouped = false;
        if (startMoved || firstDropped) {
            d.append(d.contourStart());
        } else if (!hadControl) {
            d.piece().type = Curve2::Linear;
            grouped = true;
        } else if (d.pointCount() <= 3) {
            d.piece().type = Curve2::Bezier;
            grouped = true;
        }
        if (!grouped) {
            if (groupCubics && d.pointCount() % 4 == 0 && n >= 4 && on(n - 4) && !on(n - 3) &&
                !on(n - 2) && on(n - 1)) {
                d.piece().type = Curve2::Bezier;
            } else {
                d.splitQuadraticRun(false);
            }
        }
    }
    return d.emit(outline, normalForm);
}

// The contours of one glyph in the font type's form.
template <typename ContourAt>
void contoursToCurves(FontFileType type, int contours, ContourAt contourAt, InputProfile2& outline,
                      float s, bool deferLengths) {
    // Shapes come in normal form (see ContourDraft::emit) only with the raised quadratics' lengths
    // deferred, and only an outline of them alone is normal without normalising.
    bool normalized = outline.shapes.isEmpty();
    outline.shapes.reserve(outline.shapes.count() + contours);
    if (type == kFontType1 || type == kFontTrueType || type == kFontOpenType) {
        for (int k = 0; k < contours; ++k) {
            int n = 0;
            const GlyphPoint* points = contourAt(k, n);
            if (type == kFontType1) {
                normalized &= cubicContour(points, n, outline, s, deferLengths);
            } else {
                normalized &=
                    splineContour(points, n, outline, s, type == kFontOpenType, deferLengths);
            }
        }
    }
    // Shapes in normal form would come through normalising unchanged.
    if (!normalized) outline.normalizeCurves(deferLengths);
}

}  // namespace

void convertCubicContour(const GlyphContour& contour, InputProfile2& outline, float s) {
    cubicContour(contour.data(), contour.count(), outline, s, false);
}

void convertSplineContour(const GlyphContour& contour, InputProfile2& outline, float s,
                          bool groupCubics) {
    splineContour(contour.data(), contour.count(), outline, s, groupCubics, false);
}

void glyphToCurves(const Font& font, const GlyphRecord& record, InputProfile2& outline, float s) {
    contoursToCurves(
        font.fontType, record.contours.count(),
        [&](int k, int& n) {
            n = record.contours[k].count();
            return record.contours[k].data();
        },
        outline, s, true);
}

void glyphToCurves(FontFileType type, const GlyphContours& contours, InputProfile2& outline,
                   float s) {
    contoursToCurves(
        type, contours.count(),
        [&](int k, int& n) {
            const auto contour = contours[k];
            n = contour.count();
            return contour.data();
        },
        outline, s, true);
}

}  // namespace velloran
