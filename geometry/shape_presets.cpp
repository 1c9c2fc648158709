/*
 * Builds the outlines of the preset shapes from a width, a height and a few parameters, and
 * converts those parameters to names, slider positions and text. Slider positions go through a
 * table of linear maps into presetParams; changing them leaves the curves alone until rebuildShape
 * runs. rebuildShape picks a builder by shapeType, lets it work on a scratch shape centred on the
 * origin, then rotates and moves the curves into place. The builders clear their shape, append
 * curves and finish by updating links and lengths. Counts are clamped both when written and when
 * built, so the two agree.
 */
#include "geometry/shape_presets.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/command_io.h"
#include "core/matrix4.h"
#include "geometry/composite_curve2.h"

namespace shape_presets_detail {

// The order has to match the values of ShapePreset, since presetName and presetFromName convert
// between value and position by a plain cast.
constexpr const char* kPresetNames[] = {"CUSTOM",  "SQUARE", "RECT", "ROUND_RECT", "CIRCLE",
                                        "ELLIPSE", "POLY",   "STAR", "PLUS",       "GEAR"};
constexpr int kPresetNameCount = 10;

// One slider: the slot it drives, its label and the linear map stored = s * scale + offset.
struct SliderRow {
    // Index into presetParams. With s from 0 to 1 the stored value runs from offset to offset +
    // scale.
    int slot;
    const char* label;
    double scale;
    double offset;
};

// The sliders of a preset in slot order; count 0 for presets without parameters.
struct SliderSet {
    // Points at one of the constant tables below, so a set can be copied and returned freely.
    // count is given by hand in slidersOf and must match the table's length, and must not exceed
    // kPresetParamCount.
    const SliderRow* rows;
    int count;
};

// Half scale is enough: at 0.5 the radius asked for is half the longer side, which buildRoundRect
// cuts to half the shorter one.
constexpr SliderRow kRoundRectSliders[] = {{0, "Roundness", 0.5, 0.0}};
// A slider at 0.2 stores 0.2 * 15 + 3 = 6 sides, and 6 reads back as (6 - 3) / 15 = 0.2.
constexpr SliderRow kPolySliders[] = {{0, "Number of Sides", 15.0, 3.0}};
constexpr SliderRow kStarSliders[] = {{0, "Number of Sides", 35.0, 3.0},
                                      {1, "Valley Depth", 1.0, 0.0},
                                      {2, "Tip Roundness", 1.0, 0.0},
                                      {3, "Valley Roundness", 1.0, 0.0}};
// The negative scale turns the thickness sliders round, because the stored number is the size of
// the cut-away corners: a slider at 0.75 stores 0.25, and a thicker bar means a smaller stored
// value.
constexpr SliderRow kPlusSliders[] = {{0, "Horizontal Thickness", -1.0, 1.0},
                                      {1, "Vertical Thickness", -1.0, 1.0},
                                      {2, "Horizontal Offset", 1.0, 0.0},
                                      {3, "Vertical Offset", 1.0, 0.0}};
constexpr SliderRow kGearSliders[] = {{0, "Number of Teeth", 35.0, 2.0},
                                      {1, "Tip Width", 1.0, 0.0},
                                      {2, "Valley Width", 1.0, 0.0},
                                      {3, "Valley Depth", 1.0, 0.0},
                                      {4, "Hole Size", 1.0, 0.0}};

SliderSet slidersOf(ShapePreset preset) {
    switch (preset) {
        case ShapePreset::ROUND_RECT:
            return {kRoundRectSliders, 1};
        case ShapePreset::POLY:
            return {kPolySliders, 1};
        case ShapePreset::STAR:
            return {kStarSliders, 4};
        case ShapePreset::PLUS:
            return {kPlusSliders, 4};
        case ShapePreset::GEAR:
            return {kGearSliders, 5};
        default:
            return {nullptr, 0};
    }
}

// The point (side, radius) turned counter-clockwise by the angle in degrees, as a rotation
// matrix about z turns it, with x then scaled.
Vector2 turned(double side, double radius, double angle, double xScale) {
    // With side 0 and angle 0 this is the top of the shape, (0, radius). side moves the point
    // across the radius, which buildStar uses for its handles.
    Vector2 p = Matrix4::transformPoint2(Matrix4::fromEuler(0.0, 0.0, angle), {side, radius});
    p.x *= xScale;
    return p;
}

// Width over height, the x stretch of the round presets; a flat shape has none.
double xScaleOf(double w, double h) {
    return h != 0.0 ? w / h : 0.0;
}

CurvePoint2 anchor(const Vector2& p) {
    return CurvePoint2(p);
}

CurvePoint2 handle(const Vector2& p) {
    CurvePoint2 r(p);
    r.pType = CurvePoint2::HANDLE_FIXED;
    return r;
}

constexpr uint16_t kBothLinks = Curve2::attachedHead | Curve2::attachedTail;

// A linked piece of a closed preset outline.
Curve2 linkedCurve(int16_t type) {
    Curve2 c;
    c.type = type;
    c.flags = kBothLinks;
    return c;
}

void appendCubic(CompositeCurve2& shape, const Vector2& a, const Vector2& b, const Vector2& c,
                 const Vector2& d) {
    // Each piece carries its own copy of its end points, so the caller must start a piece exactly
    // where the one before it ended.
    Curve2 curve = linkedCurve(Curve2::Bezier);
    curve.appendPointRecord(anchor(a));
    curve.appendPointRecord(handle(b));
    curve.appendPointRecord(handle(c));
    curve.appendPointRecord(anchor(d));
    shape.baseCurves.append(curve);
}

void appendLine(CompositeCurve2& shape, const Vector2& a, const Vector2& b) {
    Curve2 curve = linkedCurve(Curve2::Linear);
    curve.appendPoint(a);
    curve.appendPoint(b);
    shape.baseCurves.append(curve);
}

// A closed polyline through the points, as one curve.
void appendClosedPolyline(CompositeCurve2& shape, const Vector2* points, int n) {
    // The closed flag does not stand in for the last point: callers repeat the first corner at the
    // end of the list.
    Curve2 curve;
    curve.type = Curve2::Linear;
    curve.flags = Curve2::closed;
    for (int i = 0; i < n; ++i)
        curve.appendPoint(points[i]);
    shape.baseCurves.append(curve);
}

// Links and cached lengths of freshly built curves.
void finishBuild(CompositeCurve2& shape) {
    // Needs the complete curve list, so builders call it after their last append.
    shape.updateLinks();
    for (Curve2& c : shape.baseCurves)
        c.computeLength();
}

}  // namespace shape_presets_detail

// Keeps a fraction as it is; rebuildShape drops it by casting to int, so 5.9 sides are built as 5.
// Clamping before that cast matters, because casting NaN or a value too large for int is
// undefined.
double clampPresetCount(double value, int lo, int hi) {
    if (!(value >= lo)) return lo;  // also NaN
    if (value > hi) return hi;
    return value;
}

const char* CompositeCurve2::presetName(ShapePreset value) {
    const int i = static_cast<int>(value);
    // A value cast from some other integer may lie outside the table, so the range is checked
    // before indexing.
    if (i < 0 || i >= shape_presets_detail::kPresetNameCount) return "CUSTOM";
    return shape_presets_detail::kPresetNames[i];
}

ShapePreset CompositeCurve2::presetFromName(const char* word) {
    for (int i = 0; i < shape_presets_detail::kPresetNameCount; ++i) {
        // The match is exact, including case, and word must not be null. An unknown word becomes
        // CUSTOM.
        if (std::strcmp(word, shape_presets_detail::kPresetNames[i]) == 0) {
            return static_cast<ShapePreset>(i);
        }
    }
    return ShapePreset::CUSTOM;
}

int CompositeCurve2::getPresetSliders(double positions[kPresetParamCount],
                                      const char* labels[kPresetParamCount]) const {
    for (int i = 0; i < kPresetParamCount; ++i) {
        // Entries past the preset's slider count stay at -1 with a null label. setPresetSliders
        // skips entries of exactly -1, so the array can be handed straight back.
        positions[i] = -1.0;
        if (labels) labels[i] = nullptr;
    }
    const shape_presets_detail::SliderSet set = shape_presets_detail::slidersOf(shapeType);
    for (int i = 0; i < set.count; ++i) {
        const auto& row = set.rows[i];
        // Inverse of the map in setPresetSliders. Nothing is clamped here: a stored value outside
        // the slider's range gives a position outside 0..1.
        positions[i] = (presetParams[row.slot] - row.offset) / row.scale;
        if (labels) labels[i] = row.label;
    }
    return set.count;
}

void CompositeCurve2::setPresetSliders(const double positions[kPresetParamCount]) {
    const shape_presets_detail::SliderSet set = shape_presets_detail::slidersOf(shapeType);
    for (int i = 0; i < set.count; ++i) {
        // -1 means leave this parameter as it is, so a caller can change one slider without
        // knowing the others.
        if (positions[i] == -1.0) continue;
        const auto& row = set.rows[i];
        presetParams[row.slot] = positions[i] * row.scale + row.offset;
    }
}

// Writes one line per parameter of the current preset and always returns 0; presets without a case
// write nothing. %g keeps six significant digits, so 0.123456789 comes out as 0.123457.
int CompositeCurve2::writePresetParams(CommandIO* io) {
    const double* p = presetParams;
    // Counts are written as the builders use them (and as reading would hold them), so that a
    // shape whose count was never set reads back the same.
    switch (shapeType) {
        case ShapePreset::ROUND_RECT:
            io->printLine("roundRectRoundnessPercent %g\n", p[0]);
            break;
        case ShapePreset::POLY:
            io->printLine("polyNumSides %g\n",
                          clampPresetCount(p[0], kPolySidesMin, kPolySidesMax));
            break;
        case ShapePreset::STAR:
            io->printLine("starNumSides %g\n",
                          clampPresetCount(p[0], kStarPointsMin, kStarPointsMax));
            io->printLine("starValleyPercent %g\n", p[1]);
            io->printLine("starTipRoundness %g\n", p[2]);
            io->printLine("starValleyRoundness %g\n", p[3]);
            break;
        case ShapePreset::PLUS:
            io->printLine("plusHorizThickness %g\n", p[0]);
            io->printLine("plusVertThickness %g\n", p[1]);
            io->printLine("plusHorizOffsetPercent %g\n", p[2]);
            io->printLine("plusVertOffsetPercent %g\n", p[3]);
            break;
        case ShapePreset::GEAR:
            io->printLine("gearNumSides %g\n",
                          clampPresetCount(p[0], kGearTeethMin, kGearTeethMax));
            io->printLine("gearOuterThickness %g\n", p[1]);
            io->printLine("gearInnerThickness %g\n", p[2]);
            io->printLine("gearValleyPercent %g\n", p[3]);
            break;
        default:
            break;
    }
    return 0;
}

void CompositeCurve2::rebuildShape() {
    const double w = shapeWidth;
    const double h = shapeHeight;
    const double* p = presetParams;
    // The builders clear the shape they work on, and buildRoundRect also sets its type, size and
    // first parameter. Running them on a scratch shape keeps this shape's own settings untouched,
    // and only the curves are taken over.
    CompositeCurve2 scratch;
    // Written as negations so that a NaN size also ends here. The result is one empty curve, not
    // an empty list.
    if (!(w > 0.0) || !(h > 0.0)) {
        scratch.baseCurves.append(Curve2());
    } else {
        switch (shapeType) {
            case ShapePreset::ROUND_RECT:
                scratch.buildRoundRect(w, h, p[0]);
                break;
            case ShapePreset::CIRCLE:
            // A circle is built from width and height like an ellipse, so it is round only when
            // the two are equal.
            case ShapePreset::ELLIPSE:
                scratch.buildEllipse(w, h);
                break;
            case ShapePreset::POLY:
                scratch.buildPoly(
                    w, h, static_cast<int>(clampPresetCount(p[0], kPolySidesMin, kPolySidesMax)));
                break;
            case ShapePreset::STAR:
                scratch.buildStar(
                    w, h, static_cast<int>(clampPresetCount(p[0], kStarPointsMin, kStarPointsMax)),
                    p[1], p[2], p[3]);
                break;
            case ShapePreset::PLUS:
                scratch.buildPlus(w, h, p[0], p[1], p[2], p[3]);
                break;
            case ShapePreset::GEAR:
                scratch.buildGear(
                    w, h, static_cast<int>(clampPresetCount(p[0], kGearTeethMin, kGearTeethMax)),
                    p[1], p[2], p[3], p[4]);
                break;
            // Presets without a case of their own, CUSTOM among them, become a plain rectangle.
            default:
                scratch.buildRect(w, h);
                break;
        }
    }
    // Rotate first, then move to the centre.
    const Matrix4 m = Matrix4::multiply(Matrix4::fromEuler(0.0, 0.0, rotAngle),
                                        Matrix4::translationMatrix(shapeX, shapeY, 0.0));
    for (Curve2& c : scratch.baseCurves) {
        c.transform(m);
        c.computeLength();
    }
    baseCurves.assign(scratch.baseCurves);
}

void CompositeCurve2::buildRect(double w, double h) {
    clear();
    // Clockwise from the lower left corner, which is repeated as the fifth point to close the
    // outline.
    const Vector2 corners[] = {
        {-w / 2, -h / 2}, {-w / 2, h / 2}, {w / 2, h / 2}, {w / 2, -h / 2}, {-w / 2, -h / 2}};
    shape_presets_detail::appendClosedPolyline(*this, corners, 5);
    shape_presets_detail::finishBuild(*this);
}

void CompositeCurve2::buildRoundRect(double w, double h, double roundness) {
    using namespace shape_presets_detail;
    const double W = std::fabs(w);
    const double H = std::fabs(h);
    // The radius is a share of the longer side but at most half the shorter one, so opposite
    // corners cannot overlap. For 100 x 40, roundness 0.1 gives r = 10, while 0.5 asks for 50 and
    // gets 20.
    const double r = std::min(std::max(W, H) * roundness, std::min(W, H) / 2);
    if (!(r > 0.0)) {
        buildRect(W, H);
    } else {
        clear();
        // Half lengths of the straight edges. For 100 x 40 with r = 10 they are 40 and 10; with r
        // = 20 they are 30 and 0, and the left and right edges drop out.
        const double hx = (W - 2 * r) / 2;
        const double hy = (H - 2 * r) / 2;
        const double q = r * kCircleHandleFactor;
        // Goes clockwise from the upper left corner. The handles lie on the tangents of the
        // corner, q beyond the arc's ends, so arcs run smoothly into the edges.
        appendCubic(*this, {-W / 2, hy}, {-W / 2, hy + q}, {-hx - q, H / 2}, {-hx, H / 2});
        // An edge of length 0 is left out; the neighbouring arcs then meet at the same point.
        if (hx > 0) appendLine(*this, {-hx, H / 2}, {hx, H / 2});
        appendCubic(*this, {hx, H / 2}, {hx + q, H / 2}, {W / 2, hy + q}, {W / 2, hy});
        if (hy > 0) appendLine(*this, {W / 2, hy}, {W / 2, -hy});
        appendCubic(*this, {W / 2, -hy}, {W / 2, -hy - q}, {hx + q, -H / 2}, {hx, -H / 2});
        if (hx > 0) appendLine(*this, {hx, -H / 2}, {-hx, -H / 2});
        appendCubic(*this, {-hx, -H / 2}, {-hx - q, -H / 2}, {-W / 2, -hy - q}, {-W / 2, -hy});
        if (hy > 0) appendLine(*this, {-W / 2, -hy}, {-W / 2, hy});
        finishBuild(*this);
    }
    // Set after the curves: a roundness of 0 is still a rounded rectangle to the sliders.
    shapeType = ShapePreset::ROUND_RECT;
    // The absolute sizes are stored, so a negative width or height does not survive the call.
    shapeWidth = W;
    shapeHeight = H;
    presetParams[0] = roundness;
}

void CompositeCurve2::buildEllipse(double w, double h) {
    using namespace shape_presets_detail;
    clear();
    const double a = w / 2;
    const double b = h / 2;
    const double cx = a * kCircleHandleFactor;
    const double cy = b * kCircleHandleFactor;
    // Four quarter arcs, clockwise from the top. Handles lie along the axis directions at each
    // joint, so neighbouring arcs share a tangent there.
    appendCubic(*this, {0, b}, {cx, b}, {a, cy}, {a, 0});
    appendCubic(*this, {a, 0}, {a, -cy}, {cx, -b}, {0, -b});
    appendCubic(*this, {0, -b}, {-cx, -b}, {-a, -cy}, {-a, 0});
    appendCubic(*this, {-a, 0}, {-a, cy}, {-cx, b}, {0, b});
    finishBuild(*this);
}

void CompositeCurve2::buildPoly(double w, double h, int sides) {
    using namespace shape_presets_detail;
    clear();
    Curve2 curve;
    curve.type = Curve2::Linear;
    // No sides, no polygon (zero sides would divide by zero).
    if (sides > 0) {
        curve.flags = Curve2::closed;
        const double step = 360.0 / sides;
        // An even polygon gets a flat top edge.
        const double offset = sides % 2 == 0 ? step / 2 : 0.0;
        const double xScale = xScaleOf(w, h);
        for (int i = 0; i <= sides; ++i) {
            // The last pass takes the angle of corner 0 instead of a full turn, so the closing
            // point equals the first one exactly and not just up to rounding.
            const double angle = (i == sides ? 0 : i) * step + offset;
            curve.appendPoint(turned(0.0, h / 2, angle, xScale));
        }
    }
    baseCurves.append(curve);
    finishBuild(*this);
}

void CompositeCurve2::buildStar(double w, double h, int points, double valley, double tipRoundness,
                                double valleyRoundness) {
    using namespace shape_presets_detail;
    clear();
    // A star without points becomes one empty curve, so the curve list is not empty.
    if (points <= 0) {
        baseCurves.append(Curve2());
        finishBuild(*this);
        return;
    }
    // Tips and valleys alternate: even indices are tips, odd ones valleys. Five points give m = 10
    // vertices, 36 degrees apart.
    const int m = 2 * points;
    const double step = 360.0 / m;
    const double xScale = xScaleOf(w, h);
    const double tipRadius = h / 2;
    // Maps valley 0..1 to 0.98..0.08 of the tip radius, so within that range valleys reach neither
    // the tip circle nor the centre. A valley of 0.5 gives 0.53 of the tip radius.
    const double valleyRadius = (1 - (valley * 0.9 + 0.02)) * h / 2;
    const auto radiusOf = [&](int j) { return j % 2 == 0 ? tipRadius : valleyRadius; };
    // The remainder sends j = m back to angle 0, and m is even and so a tip, which makes the last
    // vertex identical to the first.
    const auto angleOf = [&](int j) { return (j % m) * step; };
    const auto vertex = [&](int j) { return turned(0.0, radiusOf(j), angleOf(j), xScale); };
    // Without any rounding a single polyline is enough; otherwise each edge becomes its own cubic.
    if (tipRoundness <= 0 && valleyRoundness <= 0) {
        Curve2 curve;
        curve.type = Curve2::Linear;
        for (int j = 0; j <= m; ++j)
            curve.appendPoint(vertex(j));
        baseCurves.append(curve);
    } else {
        // Each vertex's handles lie beside it, across the radius: a roundness of 0 is a point.
        const auto side = [&](int j) {
            // Handle length, measured before the x stretch. With h = 100 and a tip roundness of
            // 0.2, the handles lie 10 to either side of the tip.
            return (h / 2) * (j % 2 == 0 ? tipRoundness : valleyRoundness);
        };
        for (int j = 0; j < m; ++j) {
            const int k = j + 1;
            // The outline runs counter-clockwise, so the handle leaving a vertex lies on its
            // negative side and the one arriving on its positive side. Both are equally far out,
            // which keeps the curve smooth through the vertex.
            appendCubic(*this, vertex(j), turned(-side(j), radiusOf(j), angleOf(j), xScale),
                        turned(side(k), radiusOf(k), angleOf(k), xScale), vertex(k));
        }
    }
    finishBuild(*this);
}

void CompositeCurve2::buildPlus(double w, double h, double horizontal, double vertical,
                                double horizontalOffset, double verticalOffset) {
    clear();
    // a and b are the widths of the cut-away corners as shares of w and h. Stored values 0..1 give
    // 0.01..0.49, so the bars keep between 0.98 and 0.02 of the full size and do not vanish.
    const double a = (horizontal * 0.96 + 0.02) / 2;
    const double b = (vertical * 0.96 + 0.02) / 2;
    // The offset slides a bar without changing its width. At 0 the bar touches the left or lower
    // side, at 0.5 it is centred, at 1 it touches the opposite side.
    const double dx = (horizontalOffset - 0.5) * 2 * a;
    const double dy = (verticalOffset - 0.5) * 2 * b;
    // With w = 10, a stored 0.5 and a centred offset, a is 0.25 and the upright bar runs from x1 =
    // -2.5 to x2 = 2.5.
    const double x1 = w * (dx + a) - w / 2;
    const double x2 = w * (dx + 1 - a) - w / 2;
    const double y1 = h * (dy + b) - h / 2;
    const double y2 = h * (dy + 1 - b) - h / 2;
    // Twelve corners counter-clockwise from the bottom of the upright bar, plus the first one
    // again to close.
    const Vector2 outline[] = {{x1, -h / 2}, {x2, -h / 2}, {x2, y1},    {w / 2, y1}, {w / 2, y2},
                               {x2, y2},     {x2, h / 2},  {x1, h / 2}, {x1, y2},    {-w / 2, y2},
                               {-w / 2, y1}, {x1, y1},     {x1, -h / 2}};
    shape_presets_detail::appendClosedPolyline(*this, outline, 13);
    shape_presets_detail::finishBuild(*this);
}

void CompositeCurve2::buildGear(double w, double h, int teeth, double tipWidth, double valleyWidth,
                                double valleyDepth, double holeSize) {
    using namespace shape_presets_detail;
    (void)holeSize;  // a slider setting only: the outline has no hole
    clear();
    // Unlike the star, a gear without teeth leaves no curve at all.
    if (teeth <= 0) {
        finishBuild(*this);
        return;
    }
    const double step = 360.0 / teeth;
    // t is half the angle of a tip, v half the angle of a valley. With 8 teeth the step is 45
    // degrees, and widths of 0.5 give 11.25 for both. A larger valleyWidth makes the valley
    // narrower, until it vanishes at 1.
    const double t = step / 2 * tipWidth;
    const double v = (1 - valleyWidth) * step / 2;
    const double R = h / 2;
    const double Rv = (1 - valleyDepth) * R;
    const double xScale = xScaleOf(w, h);
    const auto at = [&](double radius, double angle) { return turned(0.0, radius, angle, xScale); };
    const Vector2 firstFlankStart = at(R, t);
    // Each pass adds a tip around angle u, the flank down, the valley around e halfway to the next
    // tooth, and the flank up. In the example the first tip spans -11.25 to 11.25 and the valley
    // 11.25 to 33.75.
    for (int i = 0; i < teeth; ++i) {
        const double u = i * step;
        const double e = u + 180.0 / teeth;
        if (tipWidth > 0)
            appendCubic(*this, at(R, u - t), at(R, u - t / 3), at(R, u + t / 3), at(R, u + t));
        appendLine(*this, at(R, u + t), at(Rv, e - v));
        // At a width of 1, v is 0 and the valley shrinks to a point, so the two flanks meet
        // directly.
        if (valleyWidth < 1)
            appendCubic(*this, at(Rv, e - v), at(Rv, e - v / 3), at(Rv, e + v / 3), at(Rv, e + v));
        // Without tips the outline closes exactly on the first flank.
        const bool closing = i == teeth - 1 && tipWidth <= 0;
        // Ends where the next tooth's tip begins. For the last tooth that is the start of the
        // first tip, one full turn on.
        appendLine(*this, at(Rv, e + v), closing ? firstFlankStart : at(R, (i + 1) * step - t));
    }
    finishBuild(*this);
}

void buildBuiltinShape1(CompositeCurve2& shape, double w, double h) {
    using namespace shape_presets_detail;
    shape.clear();
    Curve2 curve;
    curve.type = Curve2::Bezier;
    // A wide shape is an arch over the x axis with its control points at height h; the curve
    // itself rises to 0.75 h. A tall one runs up the y axis from 0 to h and bulges to 0.75 w at
    // the side.
    if (h <= w) {
        curve.appendPoint({-w / 2, 0});
        curve.appendPoint({-w / 6, h});
        curve.appendPoint({w / 6, h});
        curve.appendPoint({w / 2, 0});
    } else {
        curve.appendPointRecord(anchor({0, 0}));
        curve.appendPointRecord(handle({w, h / 3}));
        curve.appendPointRecord(handle({w, 2 * h / 3}));
        curve.appendPointRecord(anchor({0, h}));
    }
    shape.baseCurves.append(curve);
    finishBuild(shape);
}

void buildBuiltinShape2(CompositeCurve2& shape, double w, double h, int variant) {
    using namespace shape_presets_detail;
    shape.clear();
    // The line stands upright only when there is no width at all but some height. In the remaining
    // cases it lies along x with length w and h is ignored.
    const bool vertical = w == 0 && h > 0;
    Curve2 curve;
    // Variant 1 draws the same straight line as a cubic. Its control points are spaced evenly by
    // thirds, so equal steps of the curve parameter cover equal distances.
    if (variant == 1) {
        curve.type = Curve2::Bezier;
        if (vertical) {
            curve.appendPointRecord(anchor({0, -h / 2}));
            curve.appendPointRecord(handle({0, -h / 6}));
            curve.appendPointRecord(handle({0, h / 6}));
            curve.appendPointRecord(anchor({0, h / 2}));
        } else {
            curve.appendPoint({-w / 2, 0});
            curve.appendPoint({-w / 6, 0});
            curve.appendPoint({w / 6, 0});
            curve.appendPoint({w / 2, 0});
        }
    } else {
        curve.type = Curve2::Linear;
        if (vertical) {
            curve.appendPoint({0, -h / 2});
            curve.appendPoint({0, h / 2});
        } else {
            curve.appendPoint({-w / 2, 0});
            curve.appendPoint({w / 2, 0});
        }
    }
    shape.baseCurves.append(curve);
    finishBuild(shape);
}

void buildBuiltinShape7(CompositeCurve2& shape, double w, double h) {
    shape.clear();
    // Clockwise from the top corner, with that corner repeated to close the outline.
    const Vector2 triangle[] = {{0, h / 2}, {w / 2, -h / 2}, {-w / 2, -h / 2}, {0, h / 2}};
    shape_presets_detail::appendClosedPolyline(shape, triangle, 4);
    shape_presets_detail::finishBuild(shape);
}
