#include "text/fonts/glyph_to_curves.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "core/matrix4.h"
#include "geometry/composite_curve2.h"
#include "geometry/curve2.h"
#include "geometry/input_profile2.h"
#include "geometry/knot_fractions.h"
#include "tests/support/freetype_codes.h"
#include "tests/text/fonts/font_test_support.h"
#include "tests/text/fonts/glyph_curves_reference.h"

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

namespace {

// Every field the conversion and the normalisation set, exactly (%a). Each curve is read through a
// copy, as a font's outlines are used, so that a deferred length shows as computed.
std::string exactText(const InputProfile2& outline) {
    std::string out;
    char buffer[160];
    for (const CompositeCurve2& shape : outline.shapes) {
        std::snprintf(buffer, sizeof buffer, "shape %u %d %d\n", shape.closed,
                      static_cast<int>(shape.shapeType), shape.baseCurves.count());
        out += buffer;
        for (const Curve2& stored : shape.baseCurves) {
            const Curve2 c(stored);
            std::snprintf(buffer, sizeof buffer, " curve %u %d %a %d:", c.flags, c.type, c.length,
                          c.arcTable.count());
            out += buffer;
            for (double d : c.arcTable) {
                std::snprintf(buffer, sizeof buffer, " %a", d);
                out += buffer;
            }
            out += "\n";
            for (const CurvePoint2& p : c.points) {
                std::snprintf(buffer, sizeof buffer, "  %a %a %d %d %d %a %a\n", p.x, p.y, p.pType,
                              p.selected, p.pCornerType, p.pCornerRadius, p.pPointTightness);
                out += buffer;
            }
        }
    }
    return out;
}

const char* const kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kNimbusOtf = "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf";
const char* const kNimbusT1 = "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1";

// The BMP codes the font maps, as FreeType lists them; empty when it cannot open the file.
using freetype_codes::codeList;
using freetype_codes::mappedCodes;

}  // namespace

// Every glyph of a TrueType, an OpenType (CFF) and a Type 1 font, converted from the same records
// by the drafted conversion and by the piece-by-piece one, then normalised.
TEST(GlyphToCurves, WholeFontsMatchThePieceByPieceConversion) {
    struct Case {
        const char* path;
        FontFileType type;
    };
    const Case cases[] = {
        {kDejaVuSans, kFontTrueType}, {kNimbusOtf, kFontOpenType}, {kNimbusT1, kFontType1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ASSERT_TRUE(font_test::exists(c.path))
            << c.path << " is missing: tools/deps.sh installs the package that holds it";
        DynArray<uint32_t> list = codeList(mappedCodes(c.path));
        const velloran::Font font = font_test::readRecords(
            c.path, c.type == kFontType1 ? nullptr : &list, c.type, "under test");
        ASSERT_GT(font.glyphRecords.count(), 100);
        const float s = 1.0f / static_cast<float>(font.unitsPerEm);
        int quadratics = 0;
        for (const GlyphRecord& record : font.glyphRecords) {
            InputProfile2 drafted;
            velloran::glyphToCurves(font, record, drafted, s);
            InputProfile2 reference;
            glyph_curves_reference::glyphToCurves(font.fontType, record, reference, s);
            ASSERT_EQ(exactText(drafted), exactText(reference)) << "code " << record.code;
            for (const CompositeCurve2& shape : drafted.shapes) {
                for (const Curve2& curve : shape.baseCurves)
                    quadratics += curve.lengthDeferred() ? 1 : 0;
            }
        }
        // Only the TrueType font has quadratics to raise, whose lengths wait for a copy.
        if (c.type == kFontTrueType) {
            EXPECT_GT(quadratics, 1000);
        } else {
            EXPECT_EQ(quadratics, 0);
        }
    }
}

// Small glyphs whose contours the conversion brings straight into normal form (a lone Bezier
// piece whose handles are partners of each other, joints between Bezier pieces and lines, smooth
// and broken joints, the joint that closes the shape), and glyphs with a piece it leaves to the
// outline's normalising (a two-point Bezier piece, a five-point one), alone or beside normal
// ones, and contours of unusual shape (control points only, one point, two, on points repeated,
// a start off the curve, an end away from the start): the same outline, field for field, as the
// piece-by-piece conversion normalised.
TEST(GlyphToCurves, SmallGlyphsMatchThePieceByPieceConversion) {
    struct Case {
        const char* what;
        FontFileType type;
        std::vector<GlyphContour> contours;
    };
    const GlyphContour loneQuadratic = contour({{0, 0, kOff}, {10, 0, kOff}, {10, 10, kOn}});
    // Smooth at every on point, the start included, and broken at the implied ones.
    const GlyphContour smoothRing = contour({{0, 0, kOn},
                                             {10, 0, kOff},
                                             {20, 0, kOn},
                                             {30, 0, kOff},
                                             {30, 10, kOn},
                                             {30, 20, kOff},
                                             {-10, 20, kOff},
                                             {-10, 0, kOff},
                                             {0, 0, kOn}});
    const GlyphContour linesAndCurves = contour(
        {{0, 0, kOn}, {10, 0, kOn}, {20, 5, kOff}, {10, 10, kOn}, {0, 10, kOn}, {0, 0, kOn}});
    // Ends on a control point: its last piece is a two-point Bezier piece.
    const GlyphContour twoPointBezier = contour({{0, 0, kOn}, {10, 0, kOn}, {10, 10, kOff}});
    const GlyphContour cubicRing = contour({{0, 0, kOn},
                                            {0, 5, kOff},
                                            {5, 10, kOff},
                                            {10, 10, kOn},
                                            {15, 10, kOff},
                                            {20, 5, kOff},
                                            {20, 0, kOn},
                                            {15, -5, kOff},
                                            {5, -5, kOff},
                                            {0, 0, kOn}});
    // Three control points in a row: a five-point Bezier piece.
    const GlyphContour longCubic = contour(
        {{0, 0, kOn}, {0, 5, kOff}, {5, 10, kOff}, {8, 12, kOff}, {10, 10, kOn}, {0, 0, kOn}});
    const GlyphContour allControls =
        contour({{0, 0, kOff}, {10, 0, kOff}, {10, 10, kOff}, {0, 10, kOff}, {0, 0, kOff}});
    const GlyphContour singlePoint = contour({{3, 4, kOn}});
    const GlyphContour twoPoints = contour({{0, 0, kOn}, {10, 0, kOn}});
    // Repeated on points: polylines with a zero-length segment, and a curve between two of them.
    const GlyphContour coincidingOnPoints = contour({{0, 0, kOn},
                                                     {10, 0, kOn},
                                                     {10, 0, kOn},
                                                     {15, 5, kOff},
                                                     {10, 10, kOn},
                                                     {10, 10, kOn},
                                                     {0, 0, kOn}});
    // Two on points between two controls, and two more after the last: polylines of two points
    // each, the fewest between pieces that do not meet. The second piece leaves in the direction
    // the first arrives from, so that only the line between keeps their handles corners.
    const GlyphContour twoPointGaps = contour({{0, 0, kOn},
                                               {10, 0, kOff},
                                               {20, 0, kOn},
                                               {30, 0, kOn},
                                               {40, 0, kOff},
                                               {40, 10, kOn},
                                               {0, 0, kOn}});
    const GlyphContour startsOffCurve =
        contour({{0, 5, kOff}, {0, 10, kOn}, {10, 10, kOn}, {10, 0, kOff}, {0, 0, kOn}});
    // Opens with two control points: built from the point implied between them, with lines and
    // a run of controls before the copy of its first point closes it.
    const GlyphContour opensWithTwoControls = contour({{0, 5, kOff},
                                                       {0, 10, kOff},
                                                       {10, 10, kOn},
                                                       {20, 10, kOn},
                                                       {30, 10, kOn},
                                                       {30, 0, kOff},
                                                       {10, 0, kOff},
                                                       {0, 5, kOff}});
    // The same opening where the implied point makes the contour a word of points and one more:
    // the closing point's bit in a word of its own.
    GlyphContour opensWithTwoControlsWordLong;
    for (int i = 0; i < 63; ++i)
        opensWithTwoControlsWordLong.append(
            GlyphPoint{i * 4, (i * i) % 83, i < 2 || i % 6 == 3 || i > 60 ? kOff : kOn});
    opensWithTwoControlsWordLong.append(opensWithTwoControlsWordLong[0]);
    // Ends on the curve but not at its start: the shape stays open.
    const GlyphContour endsAway =
        contour({{0, 0, kOn}, {10, 0, kOff}, {20, 0, kOff}, {20, 10, kOn}, {5, 10, kOn}});
    // Lines only, and one curve ending where the contour started.
    const GlyphContour square =
        contour({{0, 0, kOn}, {10, 0, kOn}, {10, 10, kOn}, {0, 10, kOn}, {0, 0, kOn}});
    const GlyphContour curveBack = contour({{0, 0, kOn}, {10, 10, kOff}, {0, 0, kOn}});
    // Past 64 points, with runs of lines and of controls across every 64th point.
    GlyphContour longRing;
    for (int i = 0; i < 150; ++i) {
        const bool on = i % 7 < 3 || i == 63 || i == 64 || i == 127;
        longRing.append(GlyphPoint{i * 3, (i * i) % 97, i == 0 || on ? kOn : kOff});
    }
    longRing.append(longRing[0]);
    // Exactly two words of points, its last run of lines reaching the last point.
    GlyphContour twoWordRing;
    for (int i = 0; i < 127; ++i)
        twoWordRing.append(GlyphPoint{i * 5, (i * i) % 89, i < 110 && i % 5 == 2 ? kOff : kOn});
    twoWordRing.append(twoWordRing[0]);
    const Case cases[] = {
        {"all control points", kFontTrueType, {allControls}},
        {"single point", kFontTrueType, {singlePoint}},
        {"two points", kFontTrueType, {twoPoints}},
        {"coinciding on points", kFontTrueType, {coincidingOnPoints}},
        {"starts off the curve", kFontTrueType, {startsOffCurve}},
        {"opens with two control points", kFontTrueType, {square, opensWithTwoControls}},
        {"opens with two control points, a word of points long",
         kFontTrueType,
         {opensWithTwoControlsWordLong, opensWithTwoControls}},
        {"ends away from its start", kFontTrueType, {endsAway}},
        {"lines only and a curve back to the start", kFontTrueType, {square, curveBack}},
        {"lone quadratic", kFontTrueType, {loneQuadratic}},
        {"smooth and broken joints", kFontTrueType, {smoothRing}},
        {"lines and curves", kFontTrueType, {linesAndCurves}},
        {"two on points between two curves", kFontTrueType, {twoPointGaps}},
        {"two-point Bezier piece", kFontTrueType, {twoPointBezier}},
        {"normal beside a two-point piece", kFontTrueType, {smoothRing, twoPointBezier}},
        {"cubic ring", kFontType1, {cubicRing}},
        {"CFF cubic ring", kFontOpenType, {cubicRing}},
        {"five-point Bezier piece", kFontType1, {cubicRing, longCubic}},
        {"a contour past 64 points after others",
         kFontTrueType,
         {linesAndCurves, smoothRing, longRing, square}},
        {"lines to the last point of two words of points", kFontTrueType, {twoWordRing}},
    };
    // A usual scale; one so large that the joints of each contour are tested rather than known
    // to join; and one that takes some coordinates past the largest float, whose ends join
    // nothing.
    const float scales[] = {0.5f, 1e30f, 1e37f};
    for (const Case& c : cases) {
        for (const float s : scales) {
            SCOPED_TRACE(testing::Message() << c.what << " at scale " << s);
            GlyphRecord record;
            for (const GlyphContour& k : c.contours)
                record.contours.append(k);
            InputProfile2 drafted;
            velloran::glyphToCurves(c.type, record.contours, drafted, s);
            InputProfile2 reference;
            glyph_curves_reference::glyphToCurves(c.type, record, reference, s);
            EXPECT_EQ(exactText(drafted), exactText(reference));
            // A font keeps such glyphs packed narrow, each contour's bits from wherever the one
            // before ended, and builds them from that form.
            GlyphContours packed = record.contours;
            packed.pack();
            EXPECT_TRUE(packed.isNarrow());
            InputProfile2 fromPacked;
            velloran::glyphToCurves(c.type, packed, fromPacked, s);
            EXPECT_EQ(exactText(fromPacked), exactText(reference));
        }
    }
}

// A contour that starts off the curve is closed by a copy of its first kept point. On a thread
// whose scratch is fresh, a contour of 65 points fills the scratch's first room exactly when that
// copy is added, so that the room grows then: the copy must be of the point, not of the room it
// left behind. Built so, alone or after another contour, as a font's outline and piece by piece,
// it gives what a thread whose scratch has room to spare gives.
TEST(GlyphToCurves, AContourStartingOffTheCurveClosesAtItsStartWhenTheScratchGrows) {
    GlyphContour ring;
    ring.append(GlyphPoint{0, 5, kOff});
    for (int i = 1; i < 65; ++i)
        ring.append(GlyphPoint{i * 3, (i * i) % 37, kOn});
    const GlyphContour square =
        contour({{0, 0, kOn}, {10, 0, kOn}, {10, 10, kOn}, {0, 10, kOn}, {0, 0, kOn}});
    GlyphContour large;
    for (int i = 0; i < 300; ++i)
        large.append(GlyphPoint{i, i % 11, i % 3 == 1 ? kOff : kOn});
    for (const std::vector<GlyphContour>& contours :
         {std::vector<GlyphContour>{ring}, std::vector<GlyphContour>{square, ring}}) {
        GlyphRecord record;
        for (const GlyphContour& k : contours)
            record.contours.append(k);
        std::string roomy;
        std::string built;
        std::string pieceByPiece;
        std::thread([&] {
            InputProfile2 first;
            convertSplineContour(large, first, 0.5f, false);
            InputProfile2 outline;
            glyph_curves_reference::glyphToCurves(kFontTrueType, record, outline, 0.5f);
            roomy = exactText(outline);
        }).join();
        std::thread([&] {
            InputProfile2 outline;
            velloran::glyphToCurves(kFontTrueType, record.contours, outline, 0.5f);
            built = exactText(outline);
        }).join();
        std::thread([&] {
            InputProfile2 outline;
            glyph_curves_reference::glyphToCurves(kFontTrueType, record, outline, 0.5f);
            pieceByPiece = exactText(outline);
        }).join();
        EXPECT_EQ(built, roomy) << contours.size() << " contours";
        EXPECT_EQ(pieceByPiece, roomy) << contours.size() << " contours";
    }
}

// A font keeps its scaled glyphs' points in one list and builds an outline from them each time
// one is asked for. The slots of whole fonts (every fourth of DejaVu Sans), asked of the font and,
// in reverse order, of a copy of it, equal the outline converted from the glyph record that filled
// the slot (the last record of a code, as Type 1 files may define a glyph twice).
TEST(GlyphToCurves, OutlinesBuiltOnRequestMatchTheRecords) {
    struct Case {
        const char* path;
        FontFileType type;
        int stride;
    };
    const Case cases[] = {{kDejaVuSans, kFontTrueType, 4},
                          {kNimbusOtf, kFontOpenType, 1},
                          {kNimbusT1, kFontType1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ASSERT_TRUE(font_test::exists(c.path))
            << c.path << " is missing: tools/deps.sh installs the package that holds it";
        const std::vector<uint16_t> mapped = mappedCodes(c.path);
        DynArray<uint32_t> recordList = codeList(mapped);
        DynArray<uint32_t> fontList = codeList(mapped);
        DynArray<uint32_t>* const noList = nullptr;
        const velloran::Font records = font_test::readRecords(
            c.path, c.type == kFontType1 ? noList : &recordList, c.type, "under test");
        const velloran::Font font(false, c.type, "under test", c.path,
                                  c.type == kFontType1 ? noList : &fontList);
        const velloran::Font copy(font);
        ASSERT_EQ(font.status, 0);
        ASSERT_EQ(font.slotCount(), records.slotCount());
        const float s = 1.0f / static_cast<float>(records.unitsPerEm);
        std::vector<const GlyphRecord*> filledBy(static_cast<size_t>(font.slotCount()), nullptr);
        for (const GlyphRecord& record : records.glyphRecords) {
            const int slot = records.slotOf(record.code);
            if (slot >= 0) filledBy[static_cast<size_t>(slot)] = &record;
        }
        int built = 0;
        for (int slot = 0; slot < font.slotCount(); slot += c.stride) {
            SCOPED_TRACE(slot);
            const GlyphRecord* record = filledBy[static_cast<size_t>(slot)];
            InputProfile2 outline;
            if (record != nullptr) velloran::glyphToCurves(records, *record, outline, s);
            const std::string want = exactText(outline);
            ASSERT_EQ(exactText(font.slotOutline(slot)), want);
            EXPECT_EQ(font.advances[slot],
                      record != nullptr ? static_cast<float>(record->advance) * s : 0.0f);
            const int mirrored = font.slotCount() - 1 - slot;
            if (mirrored % c.stride == 0) {
                const GlyphRecord* other = filledBy[static_cast<size_t>(mirrored)];
                InputProfile2 otherOutline;
                if (other != nullptr) velloran::glyphToCurves(records, *other, otherOutline, s);
                ASSERT_EQ(exactText(copy.slotOutline(mirrored)), exactText(otherOutline))
                    << "copy, slot " << mirrored;
            }
            built += want.empty() ? 0 : 1;
        }
        EXPECT_GT(built, 150);
        EXPECT_EQ(exactText(font.slotOutline(-1)), "");
        EXPECT_EQ(exactText(font.slotOutline(font.slotCount())), "");
    }
}

namespace {

// What the character build and the path tools read of an outline, in the order they read it: each
// shape's knot fractions, two points along it, then every curve's length as it stands.
std::string measured(InputProfile2& outline) {
    std::string out;
    char buffer[96];
    for (CompositeCurve2& shape : outline.shapes) {
        DynArray<double> knots;
        knotFractions(shape, knots);
        for (double k : knots) {
            std::snprintf(buffer, sizeof buffer, " %a", k);
            out += buffer;
        }
        for (const double t : {0.3, 0.7}) {
            Vector2 normal;
            const Vector2 p = shape.pointAtFraction(false, t, &normal);
            std::snprintf(buffer, sizeof buffer, "\n %a %a %a %a", p.x, p.y, normal.x, normal.y);
            out += buffer;
        }
        for (const Curve2& c : shape.baseCurves) {
            std::snprintf(buffer, sizeof buffer, "\n  %a", c.length);
            out += buffer;
        }
        out += "\n";
    }
    return out;
}

}  // namespace

// A font hands out its TrueType outlines with the raised quadratics' lengths not yet computed.
// Read as they are, and after the character build's scale, move and turn, they measure exactly as
// a copy whose lengths were all computed when the outline was made.
TEST(GlyphToCurves, OutlinesWithDeferredLengthsMeasureAsComputedOnes) {
    ASSERT_TRUE(font_test::exists(kDejaVuSans))
        << kDejaVuSans << " is missing: tools/deps.sh installs the package that holds it";
    DynArray<uint32_t> list = codeList(mappedCodes(kDejaVuSans));
    const velloran::Font font(false, kFontTrueType, "under test", kDejaVuSans, &list);
    ASSERT_EQ(font.status, 0);
    int deferred = 0;
    for (int slot = 0; slot < font.slotCount(); slot += 7) {
        SCOPED_TRACE(slot);
        InputProfile2 handed = font.slotOutline(slot);
        for (const CompositeCurve2& shape : handed.shapes) {
            for (const Curve2& c : shape.baseCurves)
                deferred += c.lengthDeferred() ? 1 : 0;
        }
        InputProfile2 computed(handed);
        InputProfile2 edited = font.slotOutline(slot);
        InputProfile2 editedComputed(edited);
        ASSERT_EQ(measured(handed), measured(computed));
        for (InputProfile2* o : {&edited, &editedComputed}) {
            o->scale(0.37, 0.41);
            o->translate(2.5, -3.0);
            o->transform(Matrix4::fromEuler(0.0, 0.0, 20.0), false, false);
        }
        ASSERT_EQ(measured(edited), measured(editedComputed));
    }
    EXPECT_GT(deferred, 1000);
}

// Scaling again starts from nothing: a slot that the new records do not fill has no outline, and
// when two records fill one slot the later one wins.
TEST(GlyphToCurves, ScalingAgainReplacesEveryOutline) {
    auto record = [](uint32_t code, std::initializer_list<GlyphPoint> points) {
        GlyphRecord r;
        r.code = code;
        r.advance = 500;
        r.contours.append(contour(points));
        return r;
    };
    const GlyphRecord square =
        record(65, {{0, 0, kOn}, {100, 0, kOn}, {100, 100, kOn}, {0, 100, kOn}, {0, 0, kOn}});
    const GlyphRecord triangle =
        record(65, {{0, 0, kOn}, {100, 0, kOn}, {50, 80, kOn}, {0, 0, kOn}});
    const GlyphRecord curve = record(66, {{0, 0, kOn}, {50, 90, kOff}, {100, 0, kOn}, {0, 0, kOn}});

    velloran::Font font;
    font.fontType = kFontTrueType;
    font.unitsPerEm = 1000;
    auto converted = [&](const GlyphRecord& r) {
        InputProfile2 outline;
        velloran::glyphToCurves(font, r, outline, 1.0f / 1000.0f);
        return exactText(outline);
    };
    font.glyphRecords.append(square);
    font.glyphRecords.append(curve);
    font.glyphRecords.append(triangle);
    ASSERT_EQ(font.scaleGlyphs(), 0);
    EXPECT_EQ(exactText(font.glyphOutline(65)), converted(triangle));

    // Neither 65 (asked for) nor 66 survives a scaling that fills other slots.
    GlyphRecord other = square;
    for (const uint32_t code : {67u, 68u, 69u}) {
        other.code = code;
        font.glyphRecords.append(other);
    }
    ASSERT_EQ(font.scaleGlyphs(), 0);
    EXPECT_EQ(exactText(font.glyphOutline(65)), "");
    EXPECT_EQ(exactText(font.glyphOutline(66)), "");
    EXPECT_EQ(exactText(font.glyphOutline(68)), converted(square));

    font.glyphRecords.append(curve);
    ASSERT_EQ(font.scaleGlyphs(), 0);
    EXPECT_EQ(exactText(font.glyphOutline(65)), "");
    EXPECT_EQ(exactText(font.glyphOutline(66)), converted(curve));
    EXPECT_FLOAT_EQ(font.advanceWidth(66), 0.5f);
}

namespace {

// A piece of a glyph contour in em units: a line (ends p[0] and p[3]) or a cubic.
struct Segment {
    bool cubic = false;
    Vector2 p[4];
};
using Contour = std::vector<Segment>;

void addLine(Contour& contour, const Vector2& a, const Vector2& b) {
    if (a == b) return;  // closing lines of no length are left implicit by FreeType
    contour.push_back(Segment{false, {a, a, b, b}});
}

// The contours FT_Outline_Decompose walks, each conic written as the cubic of the same curve.
struct Decomposition {
    std::vector<Contour> contours;
    Vector2 pen;
    double scale = 1.0;

    Vector2 at(const FT_Vector* v) const {
        return {static_cast<double>(v->x) * scale, static_cast<double>(v->y) * scale};
    }
    static Decomposition& of(void* user) { return *static_cast<Decomposition*>(user); }
    static int moveTo(const FT_Vector* to, void* user) {
        Decomposition& d = of(user);
        d.contours.emplace_back();
        d.pen = d.at(to);
        return 0;
    }
    static int lineTo(const FT_Vector* to, void* user) {
        Decomposition& d = of(user);
        addLine(d.contours.back(), d.pen, d.at(to));
        d.pen = d.at(to);
        return 0;
    }
    static int conicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
        Decomposition& d = of(user);
        const Vector2 c = d.at(control);
        const Vector2 e = d.at(to);
        d.contours.back().push_back(Segment{
            true, {d.pen, d.pen + (c - d.pen) * (2.0 / 3.0), e + (c - e) * (2.0 / 3.0), e}});
        d.pen = e;
        return 0;
    }
    static int cubicTo(const FT_Vector*, const FT_Vector*, const FT_Vector*, void*) {
        return 1;  // not in a TrueType font
    }
};

// Our outline as the same segments: the lines of each Linear piece, each Bezier piece a cubic.
std::vector<Contour> segmentsOf(const InputProfile2& outline) {
    std::vector<Contour> out;
    for (const CompositeCurve2& shape : outline.shapes) {
        Contour contour;
        for (const Curve2& c : shape.baseCurves) {
            if (c.type == Curve2::Linear) {
                for (int i = 1; i < c.pointCount(); ++i)
                    addLine(contour, c.points[i - 1].position(), c.points[i].position());
            } else if (c.type == Curve2::Bezier && c.pointCount() == 4) {
                contour.push_back(Segment{true,
                                          {c.points[0].position(), c.points[1].position(),
                                           c.points[2].position(), c.points[3].position()}});
            } else {
                ADD_FAILURE() << "a piece of type " << c.type << " with " << c.pointCount()
                              << " points";
            }
        }
        out.push_back(contour);
    }
    return out;
}

bool near(const Segment& a, const Segment& b, double tolerance) {
    if (a.cubic != b.cubic) return false;
    for (int i = 0; i < 4; ++i) {
        if (std::fabs(a.p[i].x - b.p[i].x) > tolerance ||
            std::fabs(a.p[i].y - b.p[i].y) > tolerance)
            return false;
    }
    return true;
}

// Same segments in the same order and direction; a contour may start at another of its segments
// (FreeType starts a contour that opens on a control point at its last point).
::testing::AssertionResult sameContour(const Contour& ours, const Contour& theirs,
                                       double tolerance) {
    if (ours.size() != theirs.size())
        return ::testing::AssertionFailure()
               << ours.size() << " segments against FreeType's " << theirs.size();
    const size_t n = ours.size();
    if (n == 0) return ::testing::AssertionSuccess();  // a lone point on both sides
    for (size_t shift = 0; shift < n; ++shift) {
        bool all = true;
        for (size_t k = 0; k < n && all; ++k)
            all = near(ours[(k + shift) % n], theirs[k], tolerance);
        if (all) return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "no rotation of the " << n << " segments matches";
}

}  // namespace

// A few hundred glyphs of DejaVu Sans, outlines as the font builds them (copied out, as the text
// builder copies them) against FreeType's decomposition of the unscaled glyphs: the same lines,
// and each conic the cubic of the same curve. FreeType halves the sum of two control points in
// integer font units, so implied on points may differ by half a unit.
TEST(GlyphToCurves, DejaVuSansMatchesFreeType) {
    ASSERT_TRUE(font_test::exists(kDejaVuSans))
        << kDejaVuSans << " is missing: tools/deps.sh installs the package that holds it";
    const std::vector<uint16_t> all = mappedCodes(kDejaVuSans);
    std::vector<uint16_t> codes;
    for (size_t i = 0; i < all.size(); i += 15)
        codes.push_back(all[i]);
    ASSERT_GE(codes.size(), 300u);
    DynArray<uint32_t> list = codeList(codes);
    const velloran::Font font(false, kFontTrueType, "DejaVu Sans", kDejaVuSans, &list);
    ASSERT_EQ(font.status, 0);

    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(library, kDejaVuSans, 0, &face), 0);
    const double em = 1.0 / face->units_per_EM;
    const double tolerance = 0.51 * em;
    FT_Outline_Funcs funcs{};
    funcs.move_to = &Decomposition::moveTo;
    funcs.line_to = &Decomposition::lineTo;
    funcs.conic_to = &Decomposition::conicTo;
    funcs.cubic_to = &Decomposition::cubicTo;
    int compared = 0;
    int curved = 0;
    for (uint16_t code : codes) {
        SCOPED_TRACE(code);
        ASSERT_EQ(FT_Load_Char(face, code, FT_LOAD_NO_SCALE), 0);
        Decomposition theirs;
        theirs.scale = em;
        ASSERT_EQ(FT_Outline_Decompose(&face->glyph->outline, &funcs, &theirs), 0);
        const InputProfile2 outline(font.glyphOutline(code));
        const std::vector<Contour> ours = segmentsOf(outline);
        ASSERT_EQ(ours.size(), theirs.contours.size());
        for (size_t k = 0; k < ours.size(); ++k) {
            EXPECT_TRUE(sameContour(ours[k], theirs.contours[k], tolerance)) << "contour " << k;
            for (const Segment& segment : ours[k])
                curved += segment.cubic ? 1 : 0;
        }
        ++compared;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    EXPECT_GE(compared, 300);
    EXPECT_GT(curved, 1000);
}
