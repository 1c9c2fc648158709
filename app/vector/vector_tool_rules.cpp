/*
 * Turns sub-tool numbers, hit kinds, alert results and pointer travel into presets, boxes,
 * matrices and plain values. The functions keep nothing between calls; startDrawnShape alone
 * writes into an object of the caller's. A sub-tool number picks the preset there, and in
 * shapeDragBox it can force equal sides. The flags from transformOfferForHit decide which steps
 * numericTransformMatrix multiplies into its product.
 */
#include "app/vector/vector_tool_rules.h"

#include <algorithm>
#include <cmath>

#include "geometry/composite_curve2.h"

namespace vector_tool_rules_detail {

constexpr double kDegreesToRadians = 3.14159265358979323846 / 180.0;

Matrix4 translation(double x, double y) {
    return Matrix4::translationMatrix(x, y, 0.0);
}

// Points are row vectors, so the left factor acts first and m = times(m, next) adds next as the
// last step.
Matrix4 times(const Matrix4& a, const Matrix4& b) {
    return Matrix4::multiply(a, b);
}

// Zero counts as positive, so the result is never 0: a level Shift drag from (0, 0) to (4, 0)
// still puts its 4 by 4 box on one side, centred on (2, -2).
double sign(double v) {
    return v >= 0.0 ? 1.0 : -1.0;
}

}  // namespace vector_tool_rules_detail

using namespace vector_tool_rules_detail;

ShapePreset shapePresetForSubTool(int subTool) {
    switch (subTool) {
        case 56:
            return ShapePreset::RECT;
        case 57:
            return ShapePreset::ROUND_RECT;
        case 58:
            return ShapePreset::CIRCLE;
        case 59:
            return ShapePreset::ELLIPSE;
        case 60:
            return ShapePreset::POLY;
        case 61:
            return ShapePreset::STAR;
        case 62:
            return ShapePreset::PLUS;
        case 63:
            return ShapePreset::GEAR;
        // Sub-tool 55, the square, lands here along with the unknown numbers.
        default:
            return ShapePreset::SQUARE;
    }
}

void startDrawnShape(CompositeCurve2& shape, int subTool) {
    shape.clear();
    shape.shapeX = shape.shapeY = 0.0;
    shape.shapeWidth = shape.shapeHeight = 0.0;
    shape.rotAngle = 0.0;
    shape.shapeType = shapePresetForSubTool(subTool);
    double* p = shape.presetParams;
    switch (shape.shapeType) {
        case ShapePreset::ROUND_RECT:
            p[0] = 0.1;
            break;
        case ShapePreset::POLY:
            p[0] = 6;
            break;
        case ShapePreset::STAR:
            p[0] = 5;
            p[1] = 0.6666667;
            p[2] = 0.0;
            p[3] = 0.0;
            break;
        case ShapePreset::PLUS:
            p[0] = 0.6666667;
            p[1] = 0.6666667;
            p[2] = 0.5;
            p[3] = 0.5;
            break;
        case ShapePreset::GEAR:
            p[0] = 6;
            p[1] = 0.4;
            p[2] = 0.75;
            p[3] = 0.3333333;
            p[4] = 0.25;
            break;
        default:
            break;
    }
}

bool becomesCustomWhenDrawn(ShapePreset preset) {
    return preset == ShapePreset::SQUARE || preset == ShapePreset::RECT ||
           preset == ShapePreset::CIRCLE || preset == ShapePreset::ELLIPSE;
}

// With sub-tool 56 and no keys, a drag from (10, 10) to (14, 4) gives dx 4, dy 6 and a 4 by 6 box
// centred on (12, 7). Alt makes it 8 by 12 about (10, 10); Control added to Alt moves that centre
// to (14, 4).
ShapeBox shapeDragBox(Vector2 p0, Vector2 p1, int subTool, bool shift, bool alt, bool control) {
    const double dx = p1.x - p0.x;
    const double dy = p0.y - p1.y;
    ShapeBox box;
    box.width = std::fabs(dx);
    box.height = std::fabs(dy);
    // The horizontal travel sets both sides; dy then only tells whether the box lies above or
    // below p0.
    if (shift) box.height = box.width;
    if (alt) {
        box.width *= 2.0;
        box.height *= 2.0;
    }
    if (subTool == kSquareShapeSubTool || subTool == kCircleShapeSubTool) box.height = box.width;
    if (alt && !control) {
        box.x = p0.x;
        box.y = p0.y;
    } else {
        box.x = p0.x + sign(dx) * box.width / 2.0;
        box.y = p0.y - sign(dy) * box.height / 2.0;
    }
    return box;
}

TransformOffer transformOfferForHit(int hitKind) {
    if (hitKind >= 1 && hitKind <= 8) return {false, false, true};
    switch (hitKind) {
        case 9:
            return {true, true, true};
        case 10:
            return {true, false, false};
        case 11:
            return {false, true, false};
        default:
            return {};
    }
}

Matrix4 rotationAboutZ(double degrees) {
    const double a = degrees * kDegreesToRadians;
    const double c = std::cos(a), s = std::sin(a);
    Matrix4 r = Matrix4::identity();
    r.m[0] = c;
    r.m[1] = s;
    r.m[4] = -s;
    r.m[5] = c;
    return r;
}

Matrix4 numericTransformMatrix(Vector2 pivot, const NumericTransformValues& values,
                               const TransformOffer& offer, double frameRotation) {
    Matrix4 m = translation(-pivot.x, -pivot.y);
    double turned = 0.0;  // the z rotation m holds so far
    if (offer.rotate) {
        m = times(m, rotationAboutZ(-values.rotation));
        turned = -values.rotation;
    }
    // Without a rotation this just undoes the first translation, so it needs no condition.
    m = times(m, translation(pivot.x, pivot.y));
    if (offer.scale) {
        // A frame at 30 degrees with a rotation value of 10 has its axes at 20 by now: the product
        // turns them onto x and y, scales, and turns back.
        const double axes = turned + frameRotation;
        m = times(m, translation(-pivot.x, -pivot.y));
        m = times(m, rotationAboutZ(-axes));
        m = times(m, Matrix4::scaling(values.sx, values.sy, 1.0));
        m = times(m, rotationAboutZ(axes));
        m = times(m, translation(pivot.x, pivot.y));
    }
    if (offer.move) m = times(m, translation(values.tx, values.ty));
    return m;
}

JoinAnswer joinAnswer(int alertResult, bool threeButtons) {
    if (threeButtons) {
        if (alertResult == 1) return JoinAnswer::Smooth;
        if (alertResult == 2) return JoinAnswer::Corner;
        return JoinAnswer::Decline;
    }
    return alertResult == 1 ? JoinAnswer::Corner : JoinAnswer::Decline;
}

double snappedRotation(double degrees, bool shift) {
    // Halves round away from zero: 22.5 gives 45 and -22.5 gives -45.
    return shift ? 45.0 * std::round(degrees / 45.0) : degrees;
}

double tightnessAfterDrag(double start, double dx, double dy) {
    // The second component of the pixel drag turned by -45 degrees.
    const double c = std::cos(-45.0 * kDegreesToRadians), s = std::sin(-45.0 * kDegreesToRadians);
    // This equals about 0.707 * (dy - dx), so dx = 100 from a start of 0.5 gives about 1.21.
    const double along = dx * s + dy * c;
    double t = std::clamp(start - 0.01 * along, 0.0, 2.0);
    if (t < 0.05) t = 0.0;
    return t;
}

double cornerRadiusFromDrag(double d, double unitsPerPixel) {
    // At 0.1 units per pixel, 0.4 gives 0 while 0.5 is kept, so the radius jumps from 0 to 5
    // pixels' worth.
    return d < 5.0 * unitsPerPixel ? 0.0 : d;
}
