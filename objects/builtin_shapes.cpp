/*
 * Builds one numbered shape in a local curve and makes it the sole content of a profile's outline.
 * buildShape picks the builder by number, and where that is a method of the curve itself,
 * describePreset then records the preset and its values. makeBuiltinShape orients the outline only
 * after the new shape is in it, and stamps the port last, when every change is made.
 */
#include "objects/builtin_shapes.h"

#include <initializer_list>

#include "geometry/composite_curve2.h"
#include "geometry/shape_presets.h"
#include "objects/profile.h"

namespace builtin_shapes_detail {

// Keeps the preset description with the curves, so that the shape stays a preset the user can
// resize and reshape with its sliders.
void describePreset(CompositeCurve2& shape, ShapePreset preset, double w, double h,
                    std::initializer_list<double> params) {
    shape.shapeType = preset;
    shape.shapeWidth = w;
    shape.shapeHeight = h;
    int i = 0;
    // Values land from index 0 in list order; entries past the end of the list keep what they
    // held.
    for (double v : params)
        shape.presetParams[i++] = v;
}

void buildShape(CompositeCurve2& shape, int number, double w, double h) {
    switch (number) {
        case 1:
            buildBuiltinShape1(shape, w, h);
            break;
        case 2:
            buildBuiltinShape2(shape, w, h, 0);
            break;
        case 3:
            buildBuiltinShape2(shape, w, h, 1);
            break;
        case 4:
            shape.buildRect(w, h);
            describePreset(shape, ShapePreset::RECT, w, h, {});
            break;
        case 5:
            // Corner roundness is a percentage: 0 * 0.01.
            shape.buildRoundRect(w, h, 0.0 * 0.01);
            describePreset(shape, ShapePreset::ROUND_RECT, w, h, {0.0 * 0.01});
            break;
        case 6:
            shape.buildEllipse(w, h);
            describePreset(shape, ShapePreset::ELLIPSE, w, h, {});
            break;
        case 7:
            buildBuiltinShape7(shape, w, h);
            break;
        case 8:
            shape.buildPoly(w, h, 6);
            describePreset(shape, ShapePreset::POLY, w, h, {6});
            break;
        case 9:
            // The builder and describePreset get the same values; change both together, or the
            // recorded preset no longer matches the curves.
            shape.buildStar(w, h, 5, 0.66666667, 0.0, 0.0);
            describePreset(shape, ShapePreset::STAR, w, h, {5, 0.66666667, 0.0, 0.0});
            break;
        case 10:
            shape.buildPlus(w, h, 0.666667, 0.666667, 0.5, 0.5);
            describePreset(shape, ShapePreset::PLUS, w, h, {0.666667, 0.666667, 0.5, 0.5});
            break;
        default:
            break;  // an empty shape
    }
}

}  // namespace builtin_shapes_detail

void makeBuiltinShape(Profile* profile, int shape, int width, int height) {
    if (profile == nullptr) return;
    InputProfile2* outline = profile->outline();
    if (outline == nullptr) return;
    outline->clear();
    CompositeCurve2 built;
    builtin_shapes_detail::buildShape(built, shape, width, height);
    // For an unknown number the curve is still empty but is appended all the same, so the outline
    // gets one shape either way.
    outline->shapes.append(built);
    // Number 3, also a straight line, gets 2, as does an unknown number.
    profile->paintMode = shape == 2 ? 0 : 2;
    outline->orientBevel();
    if (profile->profilePort() != nullptr) profile->profilePort()->stamp();
}
