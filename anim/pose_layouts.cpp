/*
 * Turns layout settings and a list of element boxes into one placement per element: along rows,
 * around an ellipse or rectangle, or filling a disc or grid. The layout type selects a family, and
 * the family selects the routine. Lines first assign elements to rows, then place them; outlines
 * turn a running sum of extents into a fraction of the loop and find the point there. Filled
 * shapes and the order shuffle draw from a generator seeded beforehand, so the number and order of
 * draws shape the result. A second entry point places lines and outlines from bare extents, with
 * its own spacing rules.
 */
#include "anim/pose_layouts.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "anim/pose_settings.h"
#include "core/matrix4.h"
#include "core/random_uniform.h"
#include "geometry/bearings.h"

// Named rather than anonymous: the library is built in unity batches with its neighbours.
namespace pose_layouts_detail {

// Rounded factors, not exact inverses of each other. Replacing them with exact values changes
// results in the last digits and can move an element to a neighbouring arc sample.
constexpr double kLayoutRadians = 0.01745329278;
constexpr double kLayoutDegrees = 57.2957786667;
constexpr int kArcSamples = 1000;

// None covers each type without a shape here; such elements keep a default placement.
enum class LayoutFamily { None, Line, Circle, Square, FilledCircle, FilledSquare };

LayoutFamily layoutFamily(int32_t type) {
    switch (static_cast<DistributeType>(type)) {
        case DistributeType::HorizontalLine:
        case DistributeType::VerticalLine:
        case DistributeType::DepthLine:
            return LayoutFamily::Line;
        case DistributeType::CircleX:
        case DistributeType::CircleY:
        case DistributeType::CircleZ:
            return LayoutFamily::Circle;
        case DistributeType::SquareX:
        case DistributeType::SquareY:
        case DistributeType::SquareZ:
            return LayoutFamily::Square;
        case DistributeType::FilledCircleX:
        case DistributeType::FilledCircleY:
        case DistributeType::FilledCircleZ:
            return LayoutFamily::FilledCircle;
        case DistributeType::FilledSquareX:
        case DistributeType::FilledSquareY:
        case DistributeType::FilledSquareZ:
            return LayoutFamily::FilledSquare;
        default:
            return LayoutFamily::None;
    }
}

Vector3 extent(const LayoutElement& e) {
    return e.boxMax - e.boxMin;
}

// The element's vertical offset: its box bottom relative to its centre height.
double baseOffset(const LayoutElement& e) {
    return e.boxMin.y + e.centre.y;
}

// The results are full widths rather than distances from the centre: the placement code halves
// them. At most one axis shrinks, ra for positive k and rb for negative k. With size 100 and k =
// 4, ra is 100 / 1.16 = 86.2 and rb stays 100.
LayoutRadii radiiForK(double size, double k) {
    LayoutRadii r;
    r.ra = k > 0 ? size / (1 + 0.04 * k) : size;
    r.rb = k < 0 ? size / (1 - 0.04 * k) : size;
    return r;
}

// 0 when the divisor is 0, so that empty or flat layouts place at the start of their span.
double fraction(double value, double divisor) {
    return divisor != 0 ? value / divisor : 0;
}

// The addition is unsigned so that the largest seed wraps round instead of overflowing a signed
// integer. Later randomUniform(0) calls continue from this seed, so it must run before the first
// draw of a layout.
void seedShapeDraws(int32_t seed) {
    randomUniform(static_cast<int32_t>(static_cast<uint32_t>(seed) + 1u));
}

// --- lines ---

struct RowSpan {
    // The lead is the space the row's first element needs before its pivot, the trail the space
    // its last element needs after it. The index of the first element turns a list index into a
    // place within the row.
    double lead = 0;
    double trail = 0;
    double first = 0;
    int count = 0;
};

// The rows that hold an element or a trail, by row number (rows above the elements stay empty,
// and a row count far above them, such as 1e12, keeps no record for each).
using RowTable = std::map<double, RowSpan>;

// Looks up without inserting, so the table can be read from const code; a missing row reads as
// count 0 with no lead or trail. Exact lookup by a double key works because row numbers are whole.
const RowSpan& rowAt(const RowTable& table, double r) {
    static const RowSpan kEmpty;
    const auto it = table.find(r);
    return it == table.end() ? kEmpty : it->second;
}

// trunc(p1) rows, but at least one: with fewer the row found is -1, and no row holds the
// elements.
double lineRowCount(double p1) {
    // For example 3.9 gives 3 rows and 0.5 gives 1; NaN and infinity also give 1.
    const double n = std::trunc(p1);
    return std::isfinite(n) && n >= 1 ? n : 1;
}

// Keeps a reference to the settings and a view of the elements, so both must outlive the object.
// The constructor does the row assignment and place() only reads it.
class LineLayout {
  public:
    LineLayout(const LayoutSettings& s, std::span<const LayoutElement> elements)
        : s_(s), elements_(elements) {
        // The row counts and the extent sum must be ready before buildRows(), since rowOf()
        // depends on them. With 5 rows and 3 elements, filled_ is 3 while the spacing still counts
        // 5 rows.
        rows_ = lineRowCount(s.param1);
        // The elements fall into the first rows in proportion to their extents; the rows spread
        // over p2 all the same, those beyond the elements left empty.
        filled_ = std::min(rows_, std::max(static_cast<double>(elements.size()), 1.0));
        for (const LayoutElement& e : elements)
            sum_ = sum_ + extent(e);
        buildRows();
    }

    std::vector<LayoutPlacement> place() const {
        std::vector<LayoutPlacement> out(elements_.size());
        // param2 is the distance between the first and last row, centred on 0. Three rows over 100
        // give a step of 50 and a half of 50, so rows lie at -50, 0 and 50. A single row sits at
        // 0, which also avoids dividing by zero.
        const double rowStep = rows_ > 1 ? s_.param2 / (rows_ - 1) : 0;
        const double half = rows_ > 1 ? s_.param2 / 2 : 0;
        Vector3 acc;
        for (size_t i = 0; i < elements_.size(); ++i) {
            const LayoutElement& e = elements_[i];
            const Vector3 size = extent(e);
            // Repeats the calculation of buildRows() with the same running extents, so for
            // horizontal and vertical lines it finds the row the element was counted in.
            double r = rowOf(i, acc);
            if (type() == DistributeType::DepthLine)
                r = rowFor(fraction(size.x / 2 + acc.x, sum_.x));
            const RowSpan& row = rowAt(table_, r);
            // Runs from 0 at the row's first element to 1 at its last: elements 2, 3 and 4 of one
            // row get 0, 0.5 and 1. A lone element gets 0.5, the middle of the gap.
            const double t =
                row.count <= 1 ? 0.5 : (static_cast<double>(i) - row.first) / (row.count - 1);
            // The distance between the first and last pivots that puts the outer box edges on the
            // ends of the line. For size 100, lead 10 and trail 20 it is 70: pivots run from -40
            // to 30 and edges from -50 to 50. It goes negative when lead and trail exceed the
            // size, which reverses the direction.
            const double gap = s_.size - row.lead - row.trail;
            LayoutPlacement& p = out[i];
            p.placed = true;
            switch (type()) {
                case DistributeType::HorizontalLine:
                    // Row 0 is the top row, and the vertical offset makes the element stand on its
                    // row rather than be centred on it.
                    p.position = {-s_.size / 2 + row.lead + t * gap,
                                  (rows_ - 1 - r) * rowStep - half + baseOffset(e), 0};
                    break;
                case DistributeType::VerticalLine:
                    // Here rows are columns counted from the left, and each one fills from the top
                    // down.
                    p.position = {r * rowStep - half, s_.size / 2 - row.lead - t * gap, 0};
                    break;
                default:
                    // Depth runs from 0 back to -size and ignores lead and trail; rows stack in
                    // height as for horizontal lines.
                    p.position = {0, (rows_ - 1 - r) * rowStep - half + baseOffset(e),
                                  -t * s_.size};
                    break;
            }
            // Added after placement, because the row of an element depends on the extents before
            // it.
            acc = acc + size;
        }
        return out;
    }

  private:
    DistributeType type() const { return static_cast<DistributeType>(s_.type); }
    bool horizontal() const { return type() == DistributeType::HorizontalLine; }

    double rowFor(double v) const {
        // With 3 filled rows a fraction of 0.5 gives 1.5, hence row 1. Multiplying by filled_
        // instead could round differently at a boundary and move an element to another row.
        const double r = std::trunc(v / (1.0 / filled_));
        // A box that starts right of its pivot can give a fraction below 0: row 0, not -1.
        if (!(r > 0)) return 0;
        // A fraction of 1, possible when the last element has no extent, would otherwise land one
        // past the end when each row is filled.
        return std::min(r, rows_ - 1);
    }

    // The row of element i with the extents a of the elements before it.
    double rowOf(size_t i, const Vector3& a) const {
        const LayoutElement& e = elements_[i];
        // Horizontal lines test the pivot's position along the row of boxes, other lines the
        // middle of the element's height. Three centred elements of width 10 have pivots at 5, 15
        // and 25 of 30, so three rows take one each.
        if (horizontal()) return rowFor(fraction(a.x - e.boxMin.x, sum_.x));
        return rowFor(fraction(a.y + extent(e).y / 2, sum_.y));
    }

    // The horizontal lead and trail are measured from the pivot, which need not be the box centre;
    // vertically, half the height serves for both.
    double leadOf(const LayoutElement& e) const {
        return horizontal() ? -e.boxMin.x : extent(e).y / 2;
    }
    double trailOf(const LayoutElement& e) const {
        return horizontal() ? e.boxMax.x : extent(e).y / 2;
    }

    // Walks the elements once in list order. A row's trail is known only when a later row opens or
    // the list ends, so it is filled in afterwards.
    void buildRows() {
        Vector3 a;
        double last = 0;
        for (size_t i = 0; i < elements_.size(); ++i) {
            const double r = rowOf(i, a);
            RowSpan& row = table_[r];
            if (row.count == 0) {
                row.lead = leadOf(elements_[i]);
                // This can insert another row while the reference to the current one is in use,
                // which is fine because std::map never moves its entries. A container that
                // relocates them would break it.
                if (r > 0 && i > 0) table_[r - 1].trail = trailOf(elements_[i - 1]);
                row.first = static_cast<double>(i);
            }
            ++row.count;
            a = a + extent(elements_[i]);
            last = r;
        }
        // No later row opens after the last one, so its trail is written here. The check keeps
        // back() off an empty list.
        if (!elements_.empty()) table_[last].trail = trailOf(elements_.back());
    }

    const LayoutSettings& s_;
    std::span<const LayoutElement> elements_;
    // The row count, and the rows the elements are shared out over.
    double rows_ = 1;
    double filled_ = 1;
    Vector3 sum_;
    RowTable table_;
};

// --- circles and squares ---

struct ArcTable {
    // The cumulative chord length at 1000 angles, used to space elements by distance along the
    // ellipse instead of by angle. Equal angles would crowd them where the ellipse is narrow.
    double angle[kArcSamples];
    double length[kArcSamples];

    ArcTable(double ra, double rb) {
        double px = 0, py = 0;
        for (int s = 0; s < kArcSamples; ++s) {
            // The divisor is kArcSamples - 1 and must change with it, so that the last sample is
            // exactly 360 degrees and the last length covers the closed loop.
            angle[s] = static_cast<double>(s) / 999 * 360;
            const double x = std::cos(angle[s] * kLayoutRadians) * 5 * ra;
            const double y = std::sin(angle[s] * kLayoutRadians) * 5 * rb;
            // The first length is forced to 0, since there is no previous point yet. Lengths never
            // decrease after that, which the binary search relies on.
            length[s] = s == 0 ? 0 : length[s - 1] + std::hypot(x - px, y - py);
            px = x;
            py = y;
        }
    }
    // The first sample whose arc length reaches target; sample 0 when none does.
    int sampleAt(double target) const {
        // The result is a sample, not an interpolated point, so angles come in steps of about 0.36
        // degrees. When the size is 0 each length is 0 and sample 0 is found.
        const double* end = length + kArcSamples;
        const double* it = std::lower_bound(length, end, target);
        return it == end ? 0 : static_cast<int>(it - length);
    }
};

double wrapOnce(double f) {
    if (f < 0)
        f += 1;
    else if (f > 1)
        f -= 1;
    return f;
}

double wrapped(double degrees) {
    return static_cast<double>(wrapDegrees(static_cast<float>(degrees)));
}

// yb: the element's vertical offset; legacyHeight >= 0 selects the older placement, which lifts
// CircleZ elements by that half height and does not stand CircleY elements on the circle.
LayoutPlacement placeOnCircle(DistributeType type, double yb, double f, const LayoutRadii& r,
                              const ArcTable& table, double size, double legacyHeight = -1) {
    // The fraction is scaled by the table's own total length, so the scale of the table's radii
    // does not matter, only their ratio.
    const int s = table.sampleAt(f * table.length[kArcSamples - 1]);
    const double theta = table.angle[s] * kLayoutRadians;
    const double cs = std::cos(theta);
    const double sn = std::sin(theta);
    // The direction of the ellipse's outward normal at that point.
    const double norm = std::sqrt((r.rb * cs) * (r.rb * cs) + (r.ra * sn) * (r.ra * sn));
    // The clamp keeps rounding from pushing the argument past 1, where acos gives NaN. A norm of
    // 0, as with size 0, falls back to angle 0.
    const double alpha =
        norm > 0
            ? std::min(std::acos(std::clamp(r.rb * cs / norm, -1.0, 1.0)) * kLayoutDegrees, 180.0)
            : 0;
    // acos covers only half a turn, so the sign of the sine picks the half: at theta 90 and 270
    // alpha is 90 both times, and phi becomes 90 and 270.
    const double phi = r.ra * sn >= 0 ? alpha : 360 - alpha;

    LayoutPlacement p;
    p.placed = true;
    if (type == DistributeType::CircleX) {
        const Vector3 q{0, r.ra / 4 * cs, r.rb / 4 * sn};
        p.position = Matrix4::transformPoint(Matrix4::fromEuler(90, 0, 0), q + q);
        p.rotation = {wrapped(phi), 0, 0};
    } else if (type == DistributeType::CircleY) {
        const Vector3 q{r.rb / 4 * sn, 0, r.ra / 4 * cs};
        p.position = q + q + Vector3{0, legacyHeight >= 0 ? 0 : yb, 0};
        p.rotation = {0, wrapped(phi), 0};
    } else {
        // The element's base sits on the circle and it stands outward.
        const Vector3 q{r.rb / 4 * sn, r.ra / 4 * cs, 0};
        // q is half the way from the centre to the circle, so adding len again reaches it. For
        // size 100 len is 25 and the lift equals yb; where the ellipse is flattened to len 20, the
        // lift shrinks to 0.8 yb.
        const double len = q.length();
        double lift = size != 0 ? 4 * len * yb / size : 0;
        if (legacyHeight >= 0) lift = legacyHeight;
        p.position = q + q.normalized() * (len + lift);
        // Negated because the path runs clockwise from the top, while positive z turns go the
        // other way.
        p.rotation = {0, 0, wrapped(-phi)};
    }
    return p;
}

LayoutPlacement placeOnSquare(DistributeType type, double base, double f, const LayoutRadii& r) {
    LayoutPlacement p;
    p.placed = true;
    const double ra = r.ra, rb = r.rb;
    const double perimeter = 2 * ra + 2 * rb;
    if (!(perimeter > 0)) return p;  // a square of size 0 collapses onto its centre
    // The shares of the loop taken by one rb side and one ra side; two of each make 1. For a true
    // square both are 0.25, so side 1 covers 0.125 to 0.375, side 2 up to 0.625 and side 3 up to
    // 0.875.
    const double fa = rb / perimeter, fb = ra / perimeter;
    const double yb = type == DistributeType::SquareZ ? base : 0;
    // The loop starts in the middle of side 0.
    int side = 0;
    if (f >= fa / 2 && f < fa / 2 + fb)
        side = 1;
    else if (f >= fa / 2 + fb && f < 1.5 * fa + fb)
        side = 2;
    else if (f >= 1.5 * fa + fb && f < 1.5 * fa + 2 * fb)
        side = 3;
    // a: the coordinate along rb, b: along ra; angle: the turn about the square's axis.
    double a = 0, b = 0, angle = 0;
    switch (side) {
        case 1:
            a = rb / 2, b = ra / 2 - (f - fa / 2) * ra / fb, angle = 90;
            break;
        case 2:
            a = rb / 2 - (f - fa / 2 - fb) * rb / fa, b = -ra / 2, angle = 180;
            break;
        case 3:
            a = -rb / 2, b = (f - 1.5 * fa - fb) * ra / fb - ra / 2, angle = 270;
            break;
        default:
            // Side 0 is split by the start of the loop. With sides of 100, f = 0.1 gives a = 40 on
            // the first half, and f = 0.95 gives 0.075 * 400 - 50 = -20 on the second.
            a = f < 0.5 ? f * rb / fa : (f - 1.5 * fa - 2 * fb) * rb / fa - rb / 2;
            b = ra / 2;
            break;
    }
    switch (type) {
        case DistributeType::SquareX:
            p.position = {0, -a, b};
            p.rotation = {angle, 0, 0};
            break;
        case DistributeType::SquareY:
            p.position = {a, 0, b};
            p.rotation = {0, angle, 0};
            break;
        default: {
            // The element's base sits on the edge and it stands outward.
            const double out[4][2] = {{0, yb}, {yb, 0}, {0, -yb}, {-yb, 0}};
            p.position = {a + out[side][0], b + out[side][1], 0};
            // Both tables are indexed by side in the order top, right, bottom, left, and must stay
            // in step so that offset and turn point the same way.
            const double turn[4] = {0, -90, 180, 90};
            p.rotation = {0, 0, turn[side]};
            break;
        }
    }
    return p;
}

// --- filled grids ---

double roundHalfDown(double x) {
    // Halves go down: 2.5 gives 2 and 2.6 gives 3, whereas std::round would give 3 for both. The
    // grid's row and column counts depend on this.
    return std::ceil(x - 0.5);
}

LayoutPlacement placeOnGrid(DistributeType type, size_t i, size_t count, const LayoutRadii& r,
                            double param2) {
    const bool circle = layoutFamily(static_cast<int32_t>(type)) == LayoutFamily::FilledCircle;
    const double n = static_cast<double>(count);
    const double aspect = r.ra > 0 && r.rb > 0 ? r.rb / r.ra : 1;
    // At least one column and one row.
    const double nA = std::max(1.0, std::min(n, roundHalfDown(std::sqrt(n / aspect) * aspect)));
    // When the rounded row count is lower than the ceiling, the leftover elements join the last
    // row. Ten elements on a square give 3 columns and 3 rows against a ceiling of 4, so the rows
    // hold 3, 3 and 4. Eleven give 4 rows both ways, and the last stays partly empty.
    const double nB = std::max(1.0, roundHalfDown(n / nA));
    const double nBc = std::ceil(n / nA);
    const auto cols = static_cast<size_t>(nA);
    double row = static_cast<double>(i / cols);
    double col = cols < 2 ? static_cast<double>(i) : static_cast<double>(i % cols);
    double rowLength = nA;
    if (row >= nB - 1 && nBc != nB) {
        // The last row takes the remainder.
        row = nB - 1;
        // Restarts the column at the first element of the last row, whose own length then sets a
        // tighter spacing.
        col = static_cast<double>(i) - (nB - 1) * nA;
        rowLength = n - (nB - 1) * nA;
    }

    double jx = 0, jy = 0;
    // A row of one element has no spacing to scale by, so it takes no offset and makes no draws.
    if (rowLength > 1) {
        if (circle) {
            const double amp = param2 / 100 / (rowLength - 1);
            // Two draws per element, x before y, even when param2 is 0. Changing their order or
            // number alters the layout a given seed produces.
            jx = (randomUniform(0) - 0.5) * amp;
            jy = (randomUniform(0) - 0.5) * amp;
        } else {
            const double a = param2 / 100;
            if (std::fabs(a) > 0 && std::fabs(a) <= 0.5) {
                // Staggered rows.
                const double cell = r.rb / (rowLength - 1);
                // Each row shifts further than the one before, reduced to less than one cell. With
                // param2 = 50 and a cell of 20, rows 0 to 3 shift by 0, 10, 0 and 10.
                jx = row * a * cell;
                // With a cell of 0 the loops below would never end.
                if (cell > 0) {
                    while (jx >= cell)
                        jx -= cell;
                    while (jx <= -cell)
                        jx += cell;
                }
            } else if (std::fabs(a) > 0.5) {
                // Rescales the part beyond one half so that random offsets grow from nothing: 0.75
                // gives 0.5 and 1 gives 1, with the sign kept.
                const double a2 = a > 0 ? 2 * a - 1 : 2 * a + 1;
                jx = a2 * r.rb / (rowLength - 1) * (randomUniform(0) - 0.5);
                jy = a2 * r.ra / (rowLength - 1) * (randomUniform(0) - 0.5);
            }
        }
    }

    LayoutPlacement p;
    p.placed = true;
    if (circle) {
        // The grid cell in [-1, 1]^2, mapped concentrically onto the disc; a single column or row
        // sits on the middle line.
        const double a = rowLength > 1 ? 2 * col / (rowLength - 1) - 1 : 0;
        const double b = nB > 1 ? 2 * row / (nB - 1) - 1 : 0;
        constexpr double quarter = 0.7853981633974483;
        double radius = 0, psi = 0;
        // At the centre both coordinates are about 0 and the ratios below would be 0 / 0, so
        // radius and angle stay 0.
        if (std::fabs(a) < 1e-5 && std::fabs(b) < 1e-5) {
        } else if (a >= -b && a >= b) {
            // The coordinate of larger magnitude becomes the radius and the ratio of the two the
            // angle within its quarter, so square rings of the grid become circles. The divisor is
            // the larger one and thus not 0.
            radius = a, psi = quarter * (b / a);
        } else if (a >= -b) {
            radius = b, psi = quarter * (2 - a / b);
        } else if (a <= b) {
            radius = -a, psi = quarter * (4 + b / a);
        } else {
            radius = -b, psi = quarter * (6 - a / b);
        }
        // Turns the disc by an eighth of a turn, which brings the grid corner a = b = 1 to the
        // top.
        psi += 0.7853981751;
        const double cx = radius * std::cos(psi);
        const double sy = radius * std::sin(psi);
        const double u = (cx / 2 + jx) * r.rb;
        const double v = (sy / 2 + jy) * r.ra;
        if (type == DistributeType::FilledCircleX)
            p.position = {0, u, -v};
        else if (type == DistributeType::FilledCircleY)
            p.position = {u, 0, -v};
        else
            p.position = {u, v, 0};
        return p;
    }

    // a: the coordinate along rb, b: along ra; the jitter applies to full grids only.
    double a = 0, b = 0, ja = 0;
    if (nB >= 2 && rowLength >= 2) {
        const double wA = r.rb / (rowLength - 1);
        const double wB = r.ra / (nB - 1);
        a = col * wA - r.rb / 2;
        // Kept apart from a because the X square negates a but not the offset.
        ja = jx;
        b = r.ra / 2 - row * wB + jy;
    } else if (nB < 2) {
        // One row: along the longer side.
        if (rowLength < 2) {
        } else if (r.ra <= r.rb) {
            // Three elements on a square reach this: 2 columns, 1.5 rounded down to 1 row, and a
            // last row of all 3.
            a = col * (r.rb / (rowLength - 1)) - r.rb / 2;
        } else {
            b = r.ra / 2 - col * (r.ra / (rowLength - 1));
        }
    } else {
        // A single column, where the element index is the row.
        b = r.ra / 2 - static_cast<double>(i) * (r.ra / (nB - 1));
    }
    if (type == DistributeType::FilledSquareX) {
        // The X square runs its rb side downward in y and, alone along ra, upward in z.
        const bool upward = nB < 2 && r.ra > r.rb;
        p.position = {0, -a + ja, upward ? -b : b};
    } else if (type == DistributeType::FilledSquareY) {
        p.position = {a + ja, 0, b};
    } else {
        p.position = {a + ja, b, 0};
    }
    return p;
}

}  // namespace pose_layouts_detail

LayoutRadii layoutRadii(double size, double param1) {
    using namespace pose_layouts_detail;
    // The cube keeps the sign of param1 and makes small values almost round: 50 gives k = 0.5, 100
    // gives k = 4 and -100 gives -4.
    return radiiForK(size, 0.000004 * param1 * param1 * param1);
}

bool isShapeLayout(int32_t type) {
    using namespace pose_layouts_detail;
    return layoutFamily(type) != LayoutFamily::None;
}

std::vector<LayoutPlacement> placeShapeLayout(const LayoutSettings& settings,
                                              std::span<const LayoutElement> elements) {
    using namespace pose_layouts_detail;
    const LayoutFamily family = layoutFamily(settings.type);
    const auto type = static_cast<DistributeType>(settings.type);
    std::vector<LayoutPlacement> out(elements.size());
    if (family == LayoutFamily::None || elements.empty()) return out;
    if (family == LayoutFamily::Line) return LineLayout(settings, elements).place();

    const LayoutRadii radii = layoutRadii(settings.size, settings.param1);
    Vector3 sum;
    for (const LayoutElement& e : elements)
        sum = sum + extent(e);
    // Angles become fractions of the loop: param2 = 90 and param2b = 270 give a start of 0.25 and
    // a span of 0.5.
    const double span = (settings.param2b - settings.param2) / 360;
    const double start = settings.param2 / 360;

    if (family == LayoutFamily::Circle || family == LayoutFamily::FilledCircle) {
        // Algebraically this is the k of layoutRadii(), but it rounds differently. Simplifying it
        // could change which arc sample an element gets.
        const double p1 = settings.param1;
        // The arc-length table takes its radii from k computed in the older order of operations.
        const LayoutRadii tableRadii =
            family == LayoutFamily::Circle
                ? radiiForK(settings.size, (((p1 * 500 / 500) * p1 / 500) * p1) / 500)
                : LayoutRadii{};
        const ArcTable table(tableRadii.ra, tableRadii.rb);
        Vector3 acc;
        for (size_t i = 0; i < elements.size(); ++i) {
            const LayoutElement& e = elements[i];
            const Vector3 size = extent(e);
            // Seeding happens once, ahead of the first grid draw. The running sum starts at 0, so
            // the first pivot sits at the start angle; later ones add the box parts between
            // pivots. Four centred elements of width 10 give 0, 10, 20 and 30 of 40, so a full
            // circle closes with even steps.
            if (i == 0) {
                seedShapeDraws(settings.seed);
            } else {
                acc.x += -e.boxMin.x;
                acc.y += size.y - e.centre.y;
                acc.z += size.z / 2;
            }
            if (family == LayoutFamily::Circle) {
                const double f = type == DistributeType::CircleX
                                     ? fraction(acc.y * span, sum.y) + start
                                     : fraction(acc.x * span, sum.x) + start;
                out[i] =
                    placeOnCircle(type, baseOffset(e), wrapOnce(f), radii, table, settings.size);
            } else {
                out[i] = placeOnGrid(type, i, elements.size(), radii, settings.param2);
            }
            acc.x += e.boxMax.x;
            acc.y += e.centre.y;
            acc.z += size.z / 2;
        }
        return out;
    }

    Vector3 acc;
    for (size_t i = 0; i < elements.size(); ++i) {
        const LayoutElement& e = elements[i];
        const Vector3 size = extent(e);
        if (i == 0) {
            seedShapeDraws(settings.seed);
            acc = {-e.boxMin.x, e.centre.y, size.z / 2};
        } else {
            acc = acc + size;
        }
        if (family == LayoutFamily::Square) {
            // Measures between element centres: half the current width is taken off the running
            // sum, which for the first element starts at its pivot.
            const double f = fraction((acc.x - size.x / 2) * span, sum.x) + start;
            out[i] = placeOnSquare(type, baseOffset(e), wrapOnce(f), radii);
        } else {
            out[i] = placeOnGrid(type, i, elements.size(), radii, settings.param2);
        }
    }
    return out;
}

// A positive shuffleType is a block length, so 3 over 7 positions shuffles 0-2, 3-5 and 6
// separately. A negative one treats the list as a single block, and 0 returns before touching the
// generator.
void shuffleLayoutOrder(std::span<int> positions, int32_t shuffleType, int32_t seed) {
    using namespace pose_layouts_detail;
    if (shuffleType == 0) return;
    seedShapeDraws(seed);
    int64_t j = 0;  // place in the current block
    for (size_t k = 0; k < positions.size(); ++k) {
        if (shuffleType > 0 && j == shuffleType) {
            j = 0;  // the next block opens here
        } else if (j > 0) {
            // Picks the place itself or one of the j places before it in the block; a draw of 0.5
            // at j = 2 gives 1. The draw must stay below 1, or k - d would leave the block.
            const auto d = static_cast<size_t>(randomUniform(0) * static_cast<double>(j + 1));
            if (d != 0) std::swap(positions[k], positions[k - d]);
        }
        ++j;
    }
}

// Works from extents alone, taking the pivot as the box centre, and does not read param2b, so
// outlines cover the full loop. Filled and unknown types return default placements.
std::vector<LayoutPlacement> placeShapeLayoutLegacy(const LayoutSettings& settings,
                                                    std::span<const Vector3> extents) {
    using namespace pose_layouts_detail;
    const LayoutFamily family = layoutFamily(settings.type);
    auto type = static_cast<DistributeType>(settings.type);
    std::vector<LayoutPlacement> out(extents.size());
    if (extents.empty()) return out;
    Vector3 sum;
    for (const Vector3& w : extents)
        sum = sum + w;
    const double start = settings.param2 / 360;

    if (family == LayoutFamily::Line) {
        if (type == DistributeType::DepthLine) type = DistributeType::VerticalLine;
        const bool horizontal = type == DistributeType::HorizontalLine;
        // The elements are shared out over all the rows here.
        const double rows = lineRowCount(settings.param1);
        auto along = [&](const Vector3& v) { return horizontal ? v.x : v.y; };
        auto rowOf = [&](const Vector3& w, const Vector3& a) {
            // Two equal elements over 5 rows have middles at 0.25 and 0.75 and land in rows 1 and
            // 3, while LineLayout puts them in rows 0 and 1.
            const double r = std::trunc(fraction(along(w) / 2 + along(a), along(sum)) * rows);
            if (!(r > 0)) return 0.0;
            return std::min(r, rows - 1);
        };
        RowTable table;
        Vector3 a;
        for (size_t i = 0; i < extents.size(); ++i) {
            RowSpan& row = table[rowOf(extents[i], a)];
            if (row.count == 0) {
                row.lead = along(extents[i]) / 2;
                row.first = static_cast<double>(i);
            }
            // Overwritten by each element of the row, so the last one's half extent remains.
            row.trail = along(extents[i]) / 2;
            ++row.count;
            a = a + extents[i];
        }
        const double rowStep = rows > 1 ? settings.param2 / (rows - 1) : 0;
        const double half = rows > 1 ? settings.param2 / 2 : 0;
        Vector3 acc;
        for (size_t i = 0; i < extents.size(); ++i) {
            const Vector3& w = extents[i];
            const double r = rowOf(w, acc);
            const RowSpan& row = rowAt(table, r);
            const double t =
                row.count <= 1 ? 0.5 : (static_cast<double>(i) - row.first) / (row.count - 1);
            // Held at 0, so elements too large for the line share one position instead of running
            // backwards.
            const double gap = std::max(0.0, settings.size - row.lead - row.trail);
            out[i].placed = true;
            if (horizontal)
                out[i].position = {-settings.size / 2 + row.lead + t * gap,
                                   (rows - 1 - r) * rowStep - half + w.y / 2, 0};
            else
                out[i].position = {r * rowStep - half, settings.size / 2 - row.lead - t * gap, 0};
            acc = acc + w;
        }
        return out;
    }

    if (family != LayoutFamily::Circle && family != LayoutFamily::Square) return out;
    const double p1 = settings.param1;
    const LayoutRadii radii = radiiForK(settings.size, (((p1 * 500 / 500) * p1 / 500) * p1) / 500);
    const bool turned = type == DistributeType::CircleX || type == DistributeType::SquareX;
    Vector3 acc;
    if (family == LayoutFamily::Circle) {
        const ArcTable table(radii.ra, radii.rb);
        for (size_t i = 0; i < extents.size(); ++i) {
            const Vector3& w = extents[i];
            // Half an extent before and half after placement makes the sum a distance between
            // centres, with the first at 0.
            if (i > 0) acc = acc + w * 0.5;
            const double f = type == DistributeType::CircleX ? fraction(acc.y, sum.y) + start
                                                             : fraction(acc.x, sum.x) + start;
            // CircleX is turned inside the circle placement already.
            out[i] = placeOnCircle(type, 0, wrapOnce(f), radii, table, settings.size, w.y / 2);
            acc = acc + w * 0.5;
        }
        return out;
    }
    for (size_t i = 0; i < extents.size(); ++i) {
        const Vector3& w = extents[i];
        acc = i == 0 ? acc + w * 0.5 : acc + w;
        const double f = fraction(acc.x - w.x / 2, sum.x) + start;
        out[i] = placeOnSquare(type, w.y / 2, wrapOnce(f), radii);
        // placeOnSquare() does not include this quarter turn about x, so it is applied here, to
        // the position alone.
        if (turned)
            out[i].position =
                Matrix4::transformPoint(Matrix4::fromEuler(90, 0, 0), out[i].position);
    }
    return out;
}
