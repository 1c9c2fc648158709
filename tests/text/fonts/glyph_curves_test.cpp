#include "text/fonts/glyph_to_curves.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geometry/composite_curve2.h"
#include "geometry/curve2.h"
#include "geometry/input_profile2.h"

using velloran::convertCubicContour;
using velloran::convertSplineContour;

namespace {

GlyphContour contour(std::initializer_list<GlyphPoint> points) {
    GlyphContour c;
    for (const GlyphPoint& p : points)
        c.append(p);
    return c;
}

// Each piece as "type:flags:(x,y)(x,y)..." before normalisation, in font units (s = 1).
std::vector<std::string> pieces(const InputProfile2& outline) {
    std::vector<std::string> out;
    for (const CompositeCurve2& shape : outline.shapes) {
        for (const Curve2& c : shape.baseCurves) {
            std::string text = std::to_string(c.type) + ":" + std::to_string(c.flags) + ":";
            for (const CurvePoint2& p : c.points) {
                char buffer[64];
                std::snprintf(buffer, sizeof buffer, "(%g,%g)", p.x, p.y);
                text += buffer;
            }
            out.push_back(text);
        }
    }
    return out;
}

constexpr uint32_t kOn = 1;
constexpr uint32_t kOff = 0;

}  // namespace

// Types: 0 Linear, 2 Bezier. Flags: 1 attachedHead, 2 attachedTail, 4 closed.
TEST(GlyphToCurves, TrueTypeContours) {
    struct Case {
        const char* what;
        GlyphContour points;  // as the TrueType reader stores them, closed by the first point
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"square",
         contour({{0, 0, kOn}, {0, 10, kOn}, {10, 10, kOn}, {10, 0, kOn}, {0, 0, kOn}}),
         {"0:5:(0,0)(0,10)(10,10)(10,0)(0,0)"}},
        {"on, control, control, on",
         contour({{0, 0, kOn}, {0, 10, kOff}, {10, 10, kOff}, {10, 0, kOn}, {0, 0, kOn}}),
         {"2:3:(0,0)(0,10)(5,10)", "2:3:(5,10)(10,10)(10,0)", "0:1:(10,0)(0,0)"}},
        {"two control points first",
         contour({{0, 0, kOff}, {10, 0, kOff}, {10, 10, kOn}, {0, 0, kOff}}),
         {"2:3:(5,0)(10,0)(10,10)", "2:1:(10,10)(0,0)(5,0)"}},
        {"one control point first",
         contour({{0, 0, kOff}, {10, 0, kOn}, {10, 10, kOn}, {0, 0, kOff}}),
         {"0:3:(10,0)(10,10)", "2:1:(10,10)(0,0)(10,0)"}},
        {"single point", contour({{3, 4, kOn}}), {"0:5:(3,4)(3,4)"}},
    };
    for (const Case& c : cases) {
        InputProfile2 outline;
        convertSplineContour(c.points, outline, 1.0f, false);
        EXPECT_EQ(pieces(outline), c.expected) << c.what;
    }
}

TEST(GlyphToCurves, CubicForms) {
    // A Type 1 contour: a start point, then three points per segment.
    const GlyphContour type1 = contour({{0, 0, kOn},
                                        {0, 5, kOff},
                                        {5, 10, kOff},
                                        {10, 10, kOn},
                                        {15, 10, kOff},
                                        {20, 5, kOff},
                                        {20, 0, kOn},
                                        {15, -5, kOff},
                                        {5, -5, kOff},
                                        {0, 0, kOn}});
    InputProfile2 t1;
    convertCubicContour(type1, t1, 1.0f);
    EXPECT_EQ(pieces(t1), (std::vector<std::string>{"2:3:(0,0)(0,5)(5,10)(10,10)",
                                                    "2:3:(10,10)(15,10)(20,5)(20,0)",
                                                    "2:1:(20,0)(15,-5)(5,-5)(0,0)"}));
    // The same points as CFF records group into the same cubic pieces.
    InputProfile2 cff;
    convertSplineContour(type1, cff, 1.0f, true);
    EXPECT_EQ(pieces(cff), pieces(t1));
}

TEST(GlyphToCurves, ScaleAndFontTypes) {
    GlyphRecord record;
    record.contours.append(contour({{0, 0, kOn}, {0, 2048, kOn}, {1024, 0, kOn}, {0, 0, kOn}}));
    velloran::Font font;
    font.fontType = kFontTrueType;
    InputProfile2 outline;
    velloran::glyphToCurves(font, record, outline, 1.0f / 2048.0f);
    ASSERT_EQ(outline.shapes.count(), 1);
    EXPECT_DOUBLE_EQ(outline.shapes[0].baseCurves[0].points[1].y, 1.0);
    EXPECT_DOUBLE_EQ(outline.shapes[0].baseCurves[0].points[2].x, 0.5);
    font.fontType = kFontNone;
    InputProfile2 none;
    velloran::glyphToCurves(font, record, none, 1.0f);
    EXPECT_EQ(none.shapes.count(), 0);
}
