#include "render/gl/editor_marks.h"

#include <gtest/gtest.h>

#include "geometry/curve2.h"
#include "geometry/input_profile2.h"
#include "geometry/shape2_db.h"
#include "scene/render_view.h"

namespace {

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
    shape.closed = closed ? CompositeCurve2::kClosedBit : 0;
    Curve2 curve;
    curve.type = Curve2::Bezier;
    for (const CurvePoint2& p : points)
        curve.points.append(p);
    shape.baseCurves.append(curve);
    profile.shapes.append(shape);
    return profile;
}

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
    const std::vector<PointMarker> m = curvePointMarkers(profile, view, false, false);
    EXPECT_EQ(countKind(m, PointMarker::anchorSquare), 3);
    EXPECT_EQ(countKind(m, PointMarker::handleLine), 3);
    EXPECT_EQ(countKind(m, PointMarker::handleDisc), 3);
    for (const PointMarker& k : m)
        EXPECT_FALSE(k.kind == PointMarker::handleDisc && k.x0 == 0.0 && k.y0 == 0.0);
    EXPECT_EQ(countKind(m, PointMarker::openStart), 0);  // closed: no end marks

    EXPECT_EQ(countKind(curvePointMarkers(profile, view, true, false), PointMarker::handleLine), 0);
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
    const Case cases[] = {{true, selected, selected[3]}, {false, plain, plain[3] * 0.25f}};
    for (const Case& c : cases) {
        const InputProfile2 profile =
            profileOf({point(0, 0, 0), point(5, 5, 1), point(10, 0, 1, c.secondSelected)}, false);
        const std::vector<PointMarker> m = curvePointMarkers(profile, view, false, false);
        const PointMarker* line = nullptr;
        for (const PointMarker& k : m) {
            if (k.kind == PointMarker::handleLine && k.x1 == 10.0) line = &k;
        }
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
    const Vector2 normals[4] = {};
    const double u[4] = {};
    outline.addFlattenedContour(Geo2Interface::kClosed, 1, 4, square, normals, u);
    outline.addFlattenedContour(1, 1, 4, square, normals, u);  // a hole: closed too
    outline.addFlattenedContour(Geo2Interface::kOpen, 2, 4, square, normals, u);
    outline.addFlattenedContour(Geo2Interface::kExcluded, 2, 4, square, normals, u);
    outline.addFlattenedContour(Geo2Interface::kClosed, 3, 1, square, normals, u);  // one point
    const std::vector<OutlineSegment> segments = flatOutlineSegments(outline);
    int perContour[5] = {};
    for (const OutlineSegment& s : segments)
        ++perContour[s.contour];
    EXPECT_EQ(perContour[0], 4);
    EXPECT_EQ(perContour[1], 4);
    EXPECT_EQ(perContour[2], 3);
    EXPECT_EQ(perContour[3], 0);
    EXPECT_EQ(perContour[4], 0);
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
        EXPECT_FLOAT_EQ(rgba[3], want[3] * c.alpha) << c.shape << c.bySelection;
    }
}
