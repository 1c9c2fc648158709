/*
 * Checks the editor's overlay geometry: the 2D grid, curve point markers, flattened outlines, the
 * bevel profile band with its captions, and corner radius circles. Most tests build a small view
 * or profile, ask for the lines or markers as plain data, and count or measure them without
 * drawing. The GLTest cases at the end render into a target and read pixels back, so they confirm
 * that the same marks reach the screen with the right brightness and dashing. Helpers near the top
 * build the views and profiles shared by these tests.
 */
#include "render/gl/editor_marks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/curve2.h"
#include "geometry/input_profile2.h"
#include "geometry/shape2_db.h"
#include "geometry/shape_presets.h"
#include "render/gl/view_labels.h"
#include "scene/render_view.h"
#include "tests/render/gl/gl_fixture.h"
#include "tests/render/software/software_test_support.h"

namespace {

// The visible rectangle is stored as xmin, xmax, ymin, ymax, not as two corners. An all-zero
// rectangle stands for a view without a flat visible area, as in the perspective case below.
RenderView gridView(double xmin, double xmax, double ymin, double ymax, double perPixel) {
    RenderView view;
    view.showGrid = 1;
    view.visibleRect[0] = xmin;
    view.visibleRect[1] = xmax;
    view.visibleRect[2] = ymin;
    view.visibleRect[3] = ymax;
    view.worldPerPixel = perPixel;
    return view;
}

// Line width tells the kinds of line apart: grid lines are 1 wide, axes, ticks and rails 2. Both
// values are exact in a float, so comparing with == is sound.
int countWidth(const std::vector<OverlayLine>& lines, float width) {
    int n = 0;
    for (const OverlayLine& l : lines)
        n += l.width == width ? 1 : 0;
    return n;
}

// One Bezier curve of the points (x, y, type, selected) in a custom shape.
InputProfile2 profileOf(const std::vector<CurvePoint2>& points, bool closed) {
    InputProfile2 profile;
    CompositeCurve2 shape;
    // Closedness is a flag bit in the shape, not a plain bool.
    shape.closed = closed ? CompositeCurve2::kClosedBit : 0;
    Curve2 curve;
    curve.type = Curve2::Bezier;
    for (const CurvePoint2& p : points)
        curve.points.append(p);
    shape.baseCurves.append(curve);
    profile.shapes.append(shape);
    return profile;
}

// Type 0 is an anchor on the curve and type 1 a handle, as the point lists below use them.
CurvePoint2 point(double x, double y, int16_t type, bool selected = false) {
    CurvePoint2 p(x, y);
    p.pType = type;
    p.selected = selected ? 1 : 0;
    return p;
}

int countKind(const std::vector<PointMarker>& markers, PointMarker::Kind kind) {
    int n = 0;
    for (const PointMarker& m : markers)
        n += m.kind == kind ? 1 : 0;
    return n;
}

}  // namespace

TEST(Grid2D, LinesAxesAndGates) {
    struct Case {
        RenderView view;
        int gridLines;
        int axes;
    };
    // Zero opacity removes the grid lines but keeps the two axes, while showGrid = 0 removes both;
    // the two gates are tested apart.
    RenderView transparent = gridView(-50, 50, -30, 30, 0.5);
    transparent.gridOpacity = 0.0;
    RenderView hidden = gridView(-50, 50, -30, 30, 0.5);
    hidden.showGrid = 0;
    const Case cases[] = {
        // x: -60 .. 60 below 60 in steps of 20 = 6 lines; y: -40 .. 40 below 40 = 4 lines.
        {gridView(-50, 50, -30, 30, 0.5), 6 + 4, 2},
        {gridView(-50, 50, -30, 30, 4.0), 0, 2},    // lines closer than five pixels: axes only
        {gridView(10, 50, 10, 30, 0.5), 4 + 3, 0},  // -20 .. 40 and -20 .. 20; origin out of sight
        {gridView(0, 0, 0, 0, 1.0), 2 + 2, 0},      // a perspective view: -20 and 0 each way
        {transparent, 0, 2},
        {hidden, 0, 0},
    };
    for (const Case& c : cases) {
        const std::vector<OverlayLine> lines = grid2DLines(c.view);
        EXPECT_EQ(countWidth(lines, 1.0f), c.gridLines) << c.view.visibleRect[0];
        EXPECT_EQ(countWidth(lines, 2.0f), c.axes) << c.view.visibleRect[0];
    }
    // With an empty rectangle the first line is still placed: at x = -20, running from y = -1 to
    // 1, and far back at z = -1000.
    const std::vector<OverlayLine> flat = grid2DLines(gridView(0, 0, 0, 0, 1.0));
    EXPECT_FLOAT_EQ(flat[0].a[0], -20.0f);
    EXPECT_FLOAT_EQ(flat[0].a[1], -1.0f);
    EXPECT_FLOAT_EQ(flat[0].b[1], 1.0f);
    EXPECT_FLOAT_EQ(flat[0].a[2], -1000.0f);
}

TEST(CurvePointMarkers, EachDiscFollowsItsOwnHandleLine) {
    RenderView view;
    // Anchor, two handles, anchor, two handles, anchor: the first handle sits on its anchor
    // (no line, so no disc); the second pair has its lines and discs.
    const InputProfile2 profile =
        profileOf({point(0, 0, 0), point(0, 0, 1), point(10, 5, 1), point(20, 0, 0),
                   point(25, 5, 1), point(35, 5, 1), point(40, 0, 0)},
                  true);
    // Four handles give three lines and three discs, since the first handle has no length to draw.
    // A disc must be dropped together with its own line, not merely by count, which the loop below
    // checks at (0, 0).
    const std::vector<PointMarker> m = curvePointMarkers(profile, view, false, false);
    EXPECT_EQ(countKind(m, PointMarker::anchorSquare), 3);
    EXPECT_EQ(countKind(m, PointMarker::handleLine), 3);
    EXPECT_EQ(countKind(m, PointMarker::handleDisc), 3);
    for (const PointMarker& k : m)
        EXPECT_FALSE(k.kind == PointMarker::handleDisc && k.x0 == 0.0 && k.y0 == 0.0);
    EXPECT_EQ(countKind(m, PointMarker::openStart), 0);  // closed: no end marks

    // The first flag suppresses handle lines even though the profile still has handles.
    EXPECT_EQ(countKind(curvePointMarkers(profile, view, true, false), PointMarker::handleLine), 0);
    // An active corner tool suppresses these markers altogether, anchors included.
    view.cornerToolActive = 1;
    EXPECT_TRUE(curvePointMarkers(profile, view, false, false).empty());
}

TEST(CurvePointMarkers, ThreePointCurveColoursItsLinesLikeTheOthers) {
    RenderView view;
    const float* selected = view.drawingColor(DrawingColor::selectedHandleLine);
    const float* plain = view.drawingColor(DrawingColor::handleLine);
    struct Case {
        bool secondSelected;
        const float* color;
        float alpha;
    };
    // A selected handle's line keeps the full alpha of its colour; an unselected one is drawn at a
    // quarter of it.
    const Case cases[] = {{true, selected, selected[3]}, {false, plain, plain[3] * 0.25f}};
    for (const Case& c : cases) {
        // The curve has just one anchor followed by two handles, so there is no second anchor for
        // the last handle to belong to.
        const InputProfile2 profile =
            profileOf({point(0, 0, 0), point(5, 5, 1), point(10, 0, 1, c.secondSelected)}, false);
        const std::vector<PointMarker> m = curvePointMarkers(profile, view, false, false);
        const PointMarker* line = nullptr;
        for (const PointMarker& k : m) {
            // The third point is at x = 10, so this picks out the line that ends there, the one
            // whose colour depends on secondSelected.
            if (k.kind == PointMarker::handleLine && k.x1 == 10.0) line = &k;
        }
        // The checks below dereference the pointer, so the test has to stop here if no line ends
        // at the third point.
        ASSERT_NE(line, nullptr);
        EXPECT_FLOAT_EQ(line->rgba[0], c.color[0]) << c.secondSelected;
        EXPECT_FLOAT_EQ(line->rgba[3], c.alpha) << c.secondSelected;
        // An open shape outside the profile view marks its start and end.
        EXPECT_EQ(countKind(m, PointMarker::openStart), 1);
        EXPECT_EQ(countKind(m, PointMarker::openEnd), 1);
    }
}

TEST(FlatOutline, ClosedContoursKeepTheirLastSegmentOpenOnesStayOpen) {
    Shape2DB outline;
    const Vector2 square[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    // Normals and curve parameters are zero because the segments are checked by position alone.
    const Vector2 normals[4] = {};
    const double u[4] = {};
    outline.addFlattenedContour(Geo2Interface::kClosed, 1, 4, square, normals, u);
    outline.addFlattenedContour(1, 1, 4, square, normals, u);  // a hole: closed too
    outline.addFlattenedContour(Geo2Interface::kOpen, 2, 4, square, normals, u);
    outline.addFlattenedContour(Geo2Interface::kExcluded, 2, 4, square, normals, u);
    outline.addFlattenedContour(Geo2Interface::kClosed, 3, 1, square, normals, u);  // one point
    const std::vector<OutlineSegment> segments = flatOutlineSegments(outline);
    // Indexed by the order in which contours were added, 0 to 4, and not by the second argument
    // passed above, which repeats.
    int perContour[5] = {};
    for (const OutlineSegment& s : segments)
        ++perContour[s.contour];
    // Four points make four segments when closed and three when open. An excluded contour and a
    // single point make none, yet both still take up a contour number.
    EXPECT_EQ(perContour[0], 4);
    EXPECT_EQ(perContour[1], 4);
    EXPECT_EQ(perContour[2], 3);
    EXPECT_EQ(perContour[3], 0);
    EXPECT_EQ(perContour[4], 0);
    // Segments come out contour by contour, so index 3 is the last of the first square: from (0,
    // 10) back to its start at (0, 0).
    const OutlineSegment& closing = segments[3];
    EXPECT_EQ(closing.contour, 0);
    EXPECT_DOUBLE_EQ(closing.x0, 0.0);
    EXPECT_DOUBLE_EQ(closing.y0, 10.0);
    EXPECT_DOUBLE_EQ(closing.x1, 0.0);
    EXPECT_DOUBLE_EQ(closing.y1, 0.0);
}

TEST(FlatOutline, ColoursBySelectionAndPreset) {
    RenderView view;
    InputProfile2 profile;
    profile.shapes.setCount(2);
    profile.shapes[0].shapeType = ShapePreset::CUSTOM;
    profile.shapes[0].selected = 1;
    profile.shapes[1].shapeType = ShapePreset::CUSTOM;
    profile.shapes[1].selected = 0;
    struct Case {
        int shape;
        bool bySelection, primary, highlight;
        DrawingColor color;
        float alpha;
    };
    // Shape numbers count from 1, so 1 is the selected shapes[0] and 2 the unselected shapes[1].
    // Selected shapes ignore the opacity of 0.5 passed in, and a highlight changes only a selected
    // shape. A number past the end falls back to the unselected look instead of indexing the
    // array.
    const Case cases[] = {
        {1, false, true, false, DrawingColor::outline, 0.5f},
        {1, true, true, false, DrawingColor::selectedOutline, 1.0f},
        {1, true, false, false, DrawingColor::selectedOtherOutline, 1.0f},
        {1, true, true, true, DrawingColor::highlightOutline, 1.0f},
        {2, true, true, true, DrawingColor::outline, 0.5f},
        {9, true, true, false, DrawingColor::outline, 0.5f},  // no such shape: unselected
    };
    for (const Case& c : cases) {
        float rgba[4];
        flatOutlineColor(&profile, c.shape, view, 0.5, c.bySelection, c.primary, c.highlight, rgba);
        const float* want = view.drawingColor(c.color);
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(rgba[i], want[i]) << c.shape << c.bySelection << c.primary;
        // The expected alpha is the colour's own alpha times the factor, so the test holds for any
        // configured colour.
        EXPECT_FLOAT_EQ(rgba[3], want[3] * c.alpha) << c.shape << c.bySelection;
    }
}

namespace {

RenderView bandView(bool vertical, double xmin, double xmax, double ymin, double ymax,
                    double perPixel) {
    RenderView view = gridView(xmin, xmax, ymin, ymax, perPixel);
    // The band replaces the plain grid when a bevel is edited in the profile view, so both flags
    // are set.
    view.isProfileView = 1;
    view.editingBevel = 1;
    view.profileBandVertical = vertical ? 1 : 0;
    return view;
}

// Whether a line passes through the open band across its width (|x| < 20 or |y| < 20).
bool crossesBand(const OverlayLine& l, bool vertical) {
    // A vertical band runs along y and has its width along x, hence coordinate 0; a horizontal one
    // is the other way round.
    const int across = vertical ? 0 : 1;
    const float lo = std::min(l.a[across], l.b[across]);
    const float hi = std::max(l.a[across], l.b[across]);
    // Both comparisons are strict, so a line that ends on or lies along the edge at -20 or 20 does
    // not count as crossing. A piece from -50 to -20 passes, one from -50 to -19 would not.
    return hi > -20.0f && lo < 20.0f;
}

}  // namespace

TEST(ProfileBand, GridLeavesTheBandClearAndKeepsTicksAndRails) {
    struct Case {
        RenderView view;
        int gridLines;
    };
    RenderView transparent = bandView(true, -50, 50, -10, 110, 0.5);
    transparent.gridOpacity = 0.0;
    // In the first case x = 0 is the one column inside the band, which leaves -60, -40, -20, 20
    // and 40. Each of the seven rows is cut by the band into a left and a right piece, giving 5 +
    // 14 = 19.
    const Case cases[] = {
        // x at -60 .. 40: five outside the band; y at -20 .. 100: seven rows in two pieces each.
        {bandView(true, -50, 50, -10, 110, 0.5), 5 + 7 * 2},
        // x at -20 .. 100: six along the band in two pieces; y at -60 .. 40: three off the band.
        {bandView(false, -10, 110, -50, 50, 0.5), 6 * 2 + 3},
        {bandView(true, -50, 50, -10, 110, 4.0), 0},  // closer than five pixels
        {transparent, 0},
    };
    for (const Case& c : cases) {
        const bool vertical = c.view.profileBandVertical != 0;
        const std::vector<OverlayLine> lines = profileBandLines(c.view);
        EXPECT_EQ(countWidth(lines, 1.0f), c.gridLines) << vertical << c.view.worldPerPixel;
        // This must stop the test on failure, because the last four lines are indexed below. They
        // are expected even where the grid itself is gone.
        ASSERT_EQ(countWidth(lines, 2.0f), 4) << vertical;  // two ticks, two rails
        for (const OverlayLine& l : lines) {
            if (l.width != 1.0f) continue;
            EXPECT_FALSE(crossesBand(l, vertical)) << l.a[0] << "," << l.a[1];
            EXPECT_FLOAT_EQ(l.a[2], -1000.0f);
            EXPECT_FLOAT_EQ(l.rgba[3], static_cast<float>(c.view.gridOpacity));
        }
        // Ticks and rails are appended after the grid: first the ticks at 0 and 100, then the two
        // rails.
        const OverlayLine* wide = &lines[lines.size() - 4];
        const float from = vertical ? wide[0].a[0] : wide[0].a[1];
        const float at = vertical ? wide[1].a[1] : wide[1].a[0];
        EXPECT_FLOAT_EQ(from, -18.0f);  // the ticks span -18 .. 18 at 0 and 100
        EXPECT_FLOAT_EQ(at, 100.0f);
        // Ticks stay opaque whatever the grid's opacity is, while rails fade along with the grid.
        EXPECT_FLOAT_EQ(wide[0].rgba[3], 1.0f);
        EXPECT_FLOAT_EQ(wide[2].rgba[3], static_cast<float>(c.view.gridOpacity));  // rails
        EXPECT_FLOAT_EQ(std::fabs(vertical ? wide[2].a[0] : wide[2].a[1]), 20.0f);
        EXPECT_FLOAT_EQ(vertical ? wide[3].b[1] : wide[3].b[0], 100.0f);
        // The rails lie one unit in front of the grid at -1000, which keeps them from sharing its
        // depth.
        EXPECT_FLOAT_EQ(wide[3].a[2], -999.0f);
    }
}

TEST(ProfileBand, LabelsSitAroundTheBandAndShrinkWithIt) {
    int table[256] = {};
    for (int& w : table)
        w = 9;
    // The glyph widths are shared state outside the test. Fixing them makes the caption widths,
    // and so the centred positions, independent of any loaded font; the call at the end clears
    // them again.
    setGlyphWidths(table);
    struct Case {
        bool vertical;
        double perPixel;
        BandLabel want[4];
    };
    // The band is 40 units wide. At 0.5 units per pixel that is 80 pixels and captions keep scale
    // 1; at 1.0 it is 40, under the limit of 75, so they shrink to 40 / 75 = 0.533.
    const double k = (40.0 / 1.0) / 75.0;  // a band 40 pixels wide
    // FRONT is centred on the vertical band: half of 53 pixels at 0.5 units each is 13.25, so it
    // starts at x = -13.25. BACK likewise starts at -42 / 2 x 0.5 = -10.5.
    const Case cases[] = {
        // u = 8 units; "FRONT" is 53 pixels wide, "BACK" 42.
        {true,
         0.5,
         {{"OUTSIDE", -20.0, 64.4, true, 1.0},
          {"HOLES", 11.2, 58.0, true, 1.0},
          {"FRONT", -13.25, -0.8, false, 1.0},
          {"BACK", -10.5, 91.2, false, 1.0}}},
        // u = 16 units, every offset scaled by k.
        {true,
         1.0,
         {{"OUTSIDE", -20.0, 50.0 + 28.8 * k, true, k},
          {"HOLES", 20.0 - 17.6 * k, 50.0 + 16.0 * k, true, k},
          {"FRONT", -26.5 * k, -1.6 * k, false, k},
          {"BACK", -21.0 * k, 100.0 - 17.6 * k, false, k}}},
        {false,
         0.5,
         {{"OUTSIDE", 18.0, 28.8, false, 1.0},
          {"HOLES", 26.0, -20.8, false, 1.0},
          {"FRONT", 0.8, 8.0, true, 1.0},
          {"BACK", 91.2, 4.8, true, 1.0}}},
    };
    for (const Case& c : cases) {
        // The visible rectangle stays the same for both orientations, because the expected
        // positions follow the band and the pixel size.
        const RenderView view = bandView(c.vertical, -50, 50, -10, 110, c.perPixel);
        const std::vector<BandLabel> labels = profileBandLabels(view);
        ASSERT_EQ(labels.size(), 4u);
        for (size_t i = 0; i < 4; ++i) {
            const BandLabel& got = labels[i];
            const BandLabel& want = c.want[i];
            EXPECT_STREQ(got.text, want.text);
            EXPECT_NEAR(got.x, want.x, 1e-9) << want.text << c.vertical << c.perPixel;
            EXPECT_NEAR(got.y, want.y, 1e-9) << want.text << c.vertical << c.perPixel;
            EXPECT_EQ(got.vertical, want.vertical) << want.text;
            EXPECT_DOUBLE_EQ(got.scale, want.scale) << want.text;
        }
    }
    setGlyphWidths({});
}

TEST(CornerRadii, SquaresAndCirclesDashedUnlessTheToolApplies) {
    RenderView view;
    view.worldPerPixel = 1.0;
    view.cornerToolType = CurvePoint2::ROUND;
    CurvePoint2 round = point(0, 0, CurvePoint2::ANCHOR, true);
    round.pCornerType = CurvePoint2::ROUND;
    round.pCornerRadius = 5.0;
    CurvePoint2 bevel = point(30, 0, CurvePoint2::ANCHOR);
    bevel.pCornerType = CurvePoint2::BEVEL;
    bevel.pCornerRadius = 2.0;
    // Anchor, handle, handle, anchor: the handles carry no corner.
    const InputProfile2 profile = profileOf({round, point(10, 5, 1), point(20, 5, 1), bevel}, true);
    struct Case {
        bool tool;
        bool dashed[2];
        float alphaFactor;
    };
    // A circle is solid only if the tool applies and the corner has the tool's type: with the tool
    // on ROUND, the round corner is solid and the bevel dashed. Without the tool both are dashed
    // and drawn at half alpha.
    const Case cases[] = {{true, {false, true}, 1.0f}, {false, {true, true}, 0.5f}};
    for (const Case& c : cases) {
        const std::vector<PointMarker> m = cornerRadiusMarkers(profile, view, c.tool);
        // Each anchor gives a square followed by its circle, so indexes 0 and 1 belong to the
        // round corner, 2 and 3 to the bevel. The two handles add nothing.
        ASSERT_EQ(m.size(), 4u) << c.tool;
        EXPECT_EQ(m[0].kind, PointMarker::anchorSquare);
        EXPECT_EQ(m[1].kind, PointMarker::cornerCircle);
        // For a circle marker x0 is the centre and x1 holds the radius, not a second point.
        EXPECT_DOUBLE_EQ(m[1].x1, 5.0);
        EXPECT_DOUBLE_EQ(m[3].x0, 30.0);
        EXPECT_DOUBLE_EQ(m[3].x1, 2.0);
        EXPECT_EQ(m[1].dashed, c.dashed[0]) << c.tool;
        EXPECT_EQ(m[3].dashed, c.dashed[1]) << c.tool;
        const float* selected = view.drawingColor(DrawingColor::selectedAnchor);
        const float* plain = view.drawingColor(DrawingColor::anchor);
        EXPECT_FLOAT_EQ(m[0].rgba[0], selected[0]);
        EXPECT_FLOAT_EQ(m[0].rgba[3], selected[3] * c.alphaFactor);
        EXPECT_FLOAT_EQ(m[2].rgba[0], plain[0]);
    }
    // A preset shape has no editable points.
    InputProfile2 preset = profile;
    preset.shapes[0].shapeType = ShapePreset::CIRCLE;
    EXPECT_TRUE(cornerRadiusMarkers(preset, view, false).empty());
}

TEST(CircleOutline, ThirtyFourPointsFromAngleZeroAndNothingWithoutRadius) {
    EXPECT_TRUE(circleOutlinePoints(1, 2, 0.0f).empty());
    EXPECT_TRUE(circleOutlinePoints(1, 2, -3.0f).empty());
    // The 32 steps are 11.25 degrees each. Index i holds step k = i - 1, so index 0 is an extra
    // starting point at angle zero, and 34 points cover steps 0 to 32.
    const std::vector<Point2D> p = circleOutlinePoints(1, 2, 4.0f);
    ASSERT_EQ(p.size(), 34u);
    EXPECT_DOUBLE_EQ(p[0].x, 5.0);
    EXPECT_DOUBLE_EQ(p[0].y, 2.0);
    EXPECT_NEAR(p[9].x, 1.0, 1e-12);  // k = 8: a quarter turn
    EXPECT_NEAR(p[9].y, 6.0, 1e-12);
    EXPECT_NEAR(p[33].x, 5.0, 1e-12);  // k = 32 closes the turn
    EXPECT_NEAR(p[33].y, 2.0, 1e-12);
}

namespace {

// The grey level of the darkest pixel within one pixel of (x, y) of an RGBA picture.
int darkest(const std::vector<unsigned char>& bytes, int width, int x, int y) {
    // Searching a 3 x 3 block allows for a line being rasterised one pixel to the side. Only the
    // red byte is read, which is enough for grey marks. The position must be at least one pixel
    // inside the picture, as nothing is clamped.
    int least = 255;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            least = std::min<int>(least, bytes[4 * static_cast<size_t>((y + dy) * width + x + dx)]);
    return least;
}

int countBelow(const std::vector<unsigned char>& bytes, int level) {
    // Steps over whole RGBA pixels and compares their red byte.
    int n = 0;
    for (size_t i = 0; i < bytes.size(); i += 4)
        n += bytes[i] < level ? 1 : 0;
    return n;
}

}  // namespace

TEST_F(GLTest, BevelBandIsDrawnInTheProfileView) {
    software_test_support::Studio studio;
    // 100 units over 200 pixels, x from -50 and y from -5: world (x, y) is pixel
    // (2 (x + 50), 2 (y + 5)).
    studio.camera->setEye(Vector3{0.0, 45.0, 100.0});
    studio.camera->setTarget(Vector3{0.0, 45.0, 0.0});
    // The camera stands at z = 100, so the grid is 1100 units away and needs a far plane beyond
    // that to be drawn.
    studio.camera->setClip(1.0, 2000.0);  // the grid lies at z = -1000
    // Rows count upwards from the bottom, as in GL: world (-40, 40) becomes pixel (20, 90).
    const auto at = [](double x, double y) {
        return std::pair<int, int>{static_cast<int>(2.0 * (x + 50.0)),
                                   static_cast<int>(2.0 * (y + 5.0))};
    };
    struct Case {
        bool editingBevel;
        double x, y;
        int least, most;  // bounds of the darkest grey level there
    };
    // The points sit on known marks: (-40, 40) is a grid crossing, (20, 30) is on the rail and
    // (17, 0) just inside the tick's end at 18. At (0, 40) two plain grid lines would cross, so
    // the same point tells the band from the ordinary grid. A background of 0.9 is 230 of 255, or
    // 222 if shifted to 0.87, both within 215 to 235.
    const Case cases[] = {
        {true, -40.0, 40.0, 120, 190},  // grid crossing beside the band, translucent
        {true, 0.0, 40.0, 215, 235},    // inside the band: clear
        {true, 20.0, 30.0, 140, 200},   // a rail: grid line and translucent rail
        {true, 17.0, 0.0, 115, 140},    // the front tick, opaque axis grey
        {false, 0.0, 40.0, 0, 60},      // the plain grid runs through, in its opaque colour
    };
    for (const Case& c : cases) {
        RenderView view = clearedView(200, 200, 0.9f);
        view.showGrid = 1;
        view.isProfileView = 1;
        view.editingBevel = c.editingBevel ? 1 : 0;
        std::vector<unsigned char> bytes;
        ASSERT_EQ(drawIntoTarget(studio.scene, view, &bytes), 0);
        const auto [px, py] = at(c.x, c.y);
        const int level = darkest(bytes, 200, px, py);
        EXPECT_GE(level, c.least) << c.editingBevel << " at " << c.x << "," << c.y;
        EXPECT_LE(level, c.most) << c.editingBevel << " at " << c.x << "," << c.y;
        // The captions are the band's only dark grey on the light background.
        if (c.editingBevel) {
            EXPECT_GT(countBelow(bytes, 90), 0) << c.x << "," << c.y;
        }
    }
}

TEST_F(GLTest, CornerCirclesAreSolidOnlyForTheToolsCornerType) {
    CurvePoint2 corner(32.0, 32.0);
    corner.pCornerType = CurvePoint2::ROUND;
    corner.pCornerRadius = 20.0;
    InputProfile2 profile;
    CompositeCurve2 shape;
    Curve2 curve;
    curve.type = Curve2::Linear;
    curve.points.append(corner);
    shape.baseCurves.append(curve);
    profile.shapes.append(shape);
    struct Case {
        bool tool;
        int toolType;
    };
    // One solid case and two separate reasons for dashes: the tool is set to another corner type,
    // or it does not apply at all.
    const Case cases[] = {{true, CurvePoint2::ROUND}, {true, CurvePoint2::BEVEL}, {false, -1}};
    int lit[3] = {};
    for (size_t i = 0; i < 3; ++i) {
        RenderView view;
        view.worldPerPixel = 1.0;
        view.cornerToolType = cases[i].toolType;
        OffscreenTarget target;
        ASSERT_TRUE(target.create(64, 64, 8, true, 0));
        target.begin(true);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // One unit per pixel, matching worldPerPixel = 1, so the radius of 20 is 20 pixels around
        // the centre (32, 32).
        glOrtho(0.0, 64.0, 0.0, 64.0, -1.0, 1.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        drawCornerRadii(view, &profile, cases[i].tool);
        // Dashing and translucency switch on stipple and blending; left enabled, they would alter
        // whatever is drawn next.
        EXPECT_EQ(glIsEnabled(GL_LINE_STIPPLE), GL_FALSE) << i;
        EXPECT_EQ(glIsEnabled(GL_BLEND), GL_FALSE) << i;
        std::vector<unsigned char> bytes(64 * 64 * 4);
        // The pixels have to be read while the target is still bound, before end().
        glReadPixels(0, 0, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
        target.end();
        // Pixels lit on the circle, away from the anchor square in the middle.
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                if (std::abs(x - 32) + std::abs(y - 32) > 10)
                    lit[i] += bytes[4 * static_cast<size_t>(y * 64 + x)] > 0 ? 1 : 0;
    }
    // A solid circle of radius 20 lights about 125 pixels; a dash of one in four about a quarter.
    EXPECT_GT(lit[0], 100);
    // The lower bound shows that a dashed circle is drawn at all. The upper one, half the solid
    // count, leaves room around the expected quarter of about 31 pixels for differences in
    // rasterising.
    EXPECT_GT(lit[1], 10);
    EXPECT_LT(lit[1], lit[0] / 2);
    EXPECT_GT(lit[2], 10);
    EXPECT_LT(lit[2], lit[0] / 2);
}
