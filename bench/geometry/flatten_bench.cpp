#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/math_constants.h"
#include "geometry/composite_curve2.h"
#include "geometry/curve2.h"
#include "geometry/outline_flattener.h"
#include "geometry/shape2_db.h"

namespace flatten_bench {

// A closed contour of `pieces` quadratics raised to cubics around a wobbly ellipse, with every
// fifth piece straight, as in a TrueType glyph; clockwise outers and counter-clockwise holes.
CompositeCurve2 glyphContour(double cx, double cy, double rx, double ry, int pieces, bool hole) {
    CompositeCurve2 shape;
    const auto at = [&](double a, double wobble) {
        const double s = hole ? a : -a;
        return Vector2{cx + rx * wobble * std::cos(s), cy + ry * wobble * std::sin(s)};
    };
    for (int i = 0; i < pieces; ++i) {
        const double a0 = 2 * kPi * i / pieces;
        const double a1 = 2 * kPi * (i + 1) / pieces;
        const Vector2 p0 = at(a0, 1.0 + 0.08 * std::sin(3 * a0));
        const Vector2 p2 = at(a1, 1.0 + 0.08 * std::sin(3 * a1));
        Curve2 c;
        if (i % 5 == 4) {
            c.type = Curve2::Linear;
            c.appendPoint(p0);
            c.appendPoint(p2);
        } else {
            const Vector2 q = at((a0 + a1) / 2, 1.25 + 0.08 * std::sin(3 * (a0 + a1) / 2));
            c.type = Curve2::Bezier;
            c.appendPoint(p0);
            c.appendPoint(p0 + (q - p0) * (2.0 / 3.0));
            c.appendPoint(p2 + (q - p2) * (2.0 / 3.0));
            c.appendPoint(p2);
            c.point(1)->pType = CurvePoint2::HANDLE_BROKEN;
            c.point(2)->pType = CurvePoint2::HANDLE_BROKEN;
        }
        shape.baseCurves.append(c);
    }
    shape.updateLinks();
    return shape;
}

// Sixty glyphs of about 70 units a line of text: an outer contour of 24 pieces each, and a hole
// of 12 in every other one (about 1,800 curves).
DynArray<CompositeCurve2> textOutline() {
    DynArray<CompositeCurve2> shapes;
    for (int g = 0; g < 60; ++g) {
        const double cx = 60.0 * g + 30.0;
        shapes.append(glyphContour(cx, 35.0, 26.0, 35.0, 24, false));
        if (g % 2 == 0) shapes.append(glyphContour(cx, 35.0, 12.0, 18.0, 12, true));
    }
    return shapes;
}

// ---- real glyphs: DejaVu Sans, ours against FreeType's decomposition ----

constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// Sixty characters of a line of text.
constexpr const char* kText = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz01234567";
// Font units (2,048 to the em) to outline units: an em of about 100.
constexpr double kScale = 1.0 / 20.0;

// The glyph outlines in font units, copied out of the glyph slot once.
class GlyphSet {
  public:
    GlyphSet() {
        if (FT_Init_FreeType(&library_) != 0 || FT_New_Face(library_, kFontPath, 0, &face_) != 0) {
            std::fprintf(stderr, "flatten_bench: cannot open %s\n", kFontPath);
            std::abort();
        }
        for (const char* c = kText; *c != 0; ++c) {
            FT_Outline copy{};
            const FT_Outline& src = face_->glyph->outline;
            if (FT_Load_Char(face_, static_cast<FT_ULong>(*c), FT_LOAD_NO_SCALE) != 0 ||
                FT_Outline_New(library_, static_cast<FT_UInt>(src.n_points), src.n_contours,
                               &copy) != 0 ||
                FT_Outline_Copy(&src, &copy) != 0) {
                std::abort();
            }
            outlines_.push_back(copy);
        }
    }
    ~GlyphSet() {
        for (FT_Outline& o : outlines_)
            FT_Outline_Done(library_, &o);
        FT_Done_Face(face_);
        FT_Done_FreeType(library_);
    }
    GlyphSet(const GlyphSet&) = delete;
    GlyphSet& operator=(const GlyphSet&) = delete;

    std::vector<FT_Outline>& outlines() { return outlines_; }

  private:
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
    std::vector<FT_Outline> outlines_;
};

GlyphSet& glyphSet() {
    static GlyphSet set;
    return set;
}

Vector2 unitsOf(const FT_Vector* v) {
    return {static_cast<double>(v->x) * kScale, static_cast<double>(v->y) * kScale};
}

// Our outline of the text: one shape per glyph contour, straight pieces as Linear curves and
// quadratics raised to cubics.
struct ShapeBuilder {
    DynArray<CompositeCurve2> shapes;
    Vector2 pen;

    static ShapeBuilder& of(void* user) { return *static_cast<ShapeBuilder*>(user); }
    CompositeCurve2& shape() { return *shapes.fromEnd(0); }
    static int moveTo(const FT_Vector* to, void* user) {
        ShapeBuilder& b = of(user);
        if (b.shapes.count() > 0) b.shape().updateLinks();
        b.shapes.append(CompositeCurve2());
        b.pen = unitsOf(to);
        return 0;
    }
    static int lineTo(const FT_Vector* to, void* user) {
        ShapeBuilder& b = of(user);
        Curve2 c;
        c.type = Curve2::Linear;
        c.appendPoint(b.pen);
        b.pen = unitsOf(to);
        c.appendPoint(b.pen);
        c.computeLength();
        b.shape().baseCurves.append(c);
        return 0;
    }
    static int conicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
        ShapeBuilder& b = of(user);
        const Vector2 q = unitsOf(control);
        const Vector2 end = unitsOf(to);
        Curve2 c;
        c.type = Curve2::Bezier;
        c.appendPoint(b.pen);
        c.appendPoint(b.pen + (q - b.pen) * (2.0 / 3.0));
        c.appendPoint(end + (q - end) * (2.0 / 3.0));
        c.appendPoint(end);
        c.point(1)->pType = CurvePoint2::HANDLE_BROKEN;
        c.point(2)->pType = CurvePoint2::HANDLE_BROKEN;
        c.computeLength();
        b.shape().baseCurves.append(c);
        b.pen = end;
        return 0;
    }
    static int cubicTo(const FT_Vector*, const FT_Vector*, const FT_Vector*, void*) {
        return 1;  // not in a TrueType font
    }
};

DynArray<CompositeCurve2> dejaVuOutline() {
    ShapeBuilder builder;
    FT_Outline_Funcs funcs{};
    funcs.move_to = &ShapeBuilder::moveTo;
    funcs.line_to = &ShapeBuilder::lineTo;
    funcs.conic_to = &ShapeBuilder::conicTo;
    funcs.cubic_to = &ShapeBuilder::cubicTo;
    for (FT_Outline& o : glyphSet().outlines())
        FT_Outline_Decompose(&o, &funcs, &builder);
    if (builder.shapes.count() > 0) builder.shape().updateLinks();
    return std::move(builder.shapes);
}

// The peer: FreeType's decomposition with a plain recursive subdivision of every conic and cubic
// until its control points lie within the tolerance of the chord's bound.
struct PeerFlattener {
    std::vector<Vector2> points;
    std::vector<int> contourStarts;
    Vector2 pen;
    double tolerance = 1.0;

    static PeerFlattener& of(void* user) { return *static_cast<PeerFlattener*>(user); }

    void conic(const Vector2& a, const Vector2& b, const Vector2& c, int depth) {
        // The curve strays from its chord by at most a quarter of |a - 2b + c|.
        const Vector2 d = a - b * 2.0 + c;
        if (depth >= 16 || Vector2::dot(d, d) <= 16.0 * tolerance * tolerance) {
            points.push_back(c);
            return;
        }
        const Vector2 ab = (a + b) * 0.5, bc = (b + c) * 0.5, m = (ab + bc) * 0.5;
        conic(a, ab, m, depth + 1);
        conic(m, bc, c, depth + 1);
    }
    void cubic(const Vector2& a, const Vector2& b, const Vector2& c, const Vector2& d, int depth) {
        // ... and a cubic by at most three quarters of the larger second difference.
        const Vector2 d1 = a - b * 2.0 + c, d2 = b - c * 2.0 + d;
        const double e = std::max(Vector2::dot(d1, d1), Vector2::dot(d2, d2));
        if (depth >= 16 || e * 9.0 <= 16.0 * tolerance * tolerance) {
            points.push_back(d);
            return;
        }
        const Vector2 ab = (a + b) * 0.5, bc = (b + c) * 0.5, cd = (c + d) * 0.5;
        const Vector2 abc = (ab + bc) * 0.5, bcd = (bc + cd) * 0.5, m = (abc + bcd) * 0.5;
        cubic(a, ab, abc, m, depth + 1);
        cubic(m, bcd, cd, d, depth + 1);
    }
    static int moveTo(const FT_Vector* to, void* user) {
        PeerFlattener& f = of(user);
        f.pen = unitsOf(to);
        f.contourStarts.push_back(static_cast<int>(f.points.size()));
        f.points.push_back(f.pen);
        return 0;
    }
    static int lineTo(const FT_Vector* to, void* user) {
        PeerFlattener& f = of(user);
        f.pen = unitsOf(to);
        f.points.push_back(f.pen);
        return 0;
    }
    static int conicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
        PeerFlattener& f = of(user);
        const Vector2 end = unitsOf(to);
        f.conic(f.pen, unitsOf(control), end, 0);
        f.pen = end;
        return 0;
    }
    static int cubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
        PeerFlattener& f = of(user);
        const Vector2 end = unitsOf(to);
        f.cubic(f.pen, unitsOf(c1), unitsOf(c2), end, 0);
        f.pen = end;
        return 0;
    }
};

// One Bezier curve of `pieces` cubic arcs round a circle of radius 100, closed.
Curve2 circleCurve(int pieces) {
    constexpr double r = 100.0;
    const double k = 4.0 / 3.0 * std::tan(kPi / (2.0 * pieces)) * r;
    Curve2 c;
    c.type = Curve2::Bezier;
    c.appendPoint({r, 0});
    for (int i = 0; i < pieces; ++i) {
        const double a0 = 2 * kPi * i / pieces;
        const double a1 = 2 * kPi * (i + 1) / pieces;
        const Vector2 p0{r * std::cos(a0), r * std::sin(a0)};
        const Vector2 p1 =
            i + 1 == pieces ? Vector2{r, 0} : Vector2{r * std::cos(a1), r * std::sin(a1)};
        c.appendPoint(p0 + Vector2{-std::sin(a0), std::cos(a0)} * k);
        c.appendPoint(p1 - Vector2{-std::sin(a1), std::cos(a1)} * k);
        c.appendPoint(p1);
    }
    c.setFlags(Curve2::closed, 1);
    return c;
}

}  // namespace flatten_bench

// Argument: tolerance in hundredths of an outline unit.
static void BM_FlattenTextOutline(benchmark::State& state) {
    DynArray<CompositeCurve2> shapes = flatten_bench::textOutline();
    const double tolerance = static_cast<double>(state.range(0)) / 100.0;
    Shape2DB store;
    for (auto _ : state) {
        store.clear();
        flattenOutline(shapes, false, false, true, false, tolerance, 30.0, &store);
        benchmark::DoNotOptimize(store.numPoints());
    }
    state.counters["points"] = store.numPoints();
    state.counters["contours"] = store.numContours();
}
BENCHMARK(BM_FlattenTextOutline)->Arg(10)->Arg(20)->Arg(150);

// Fixed steps as a port asks for them, 20 per curve.
static void BM_FlattenTextOutlineFixed(benchmark::State& state) {
    DynArray<CompositeCurve2> shapes = flatten_bench::textOutline();
    Shape2DB store;
    for (auto _ : state) {
        store.clear();
        flattenOutlineFixed(shapes, false, false, true, false, static_cast<int>(state.range(0)),
                            30.0, false, &store);
        benchmark::DoNotOptimize(store.numPoints());
    }
    state.counters["points"] = store.numPoints();
}
BENCHMARK(BM_FlattenTextOutlineFixed)->Arg(20);

// Sixty DejaVu Sans glyphs, about 100 units to the em, into a contour store. Argument: tolerance
// in hundredths of an outline unit.
static void BM_FlattenDejaVuText(benchmark::State& state) {
    DynArray<CompositeCurve2> shapes = flatten_bench::dejaVuOutline();
    const double tolerance = static_cast<double>(state.range(0)) / 100.0;
    Shape2DB store;
    for (auto _ : state) {
        store.clear();
        flattenOutline(shapes, false, false, true, false, tolerance, 30.0, &store);
        benchmark::DoNotOptimize(store.numPoints());
    }
    int curves = 0;
    for (const CompositeCurve2& s : shapes)
        curves += s.baseCurves.count();
    state.counters["points"] = store.numPoints();
    state.counters["contours"] = store.numContours();
    state.counters["curves"] = curves;
}
BENCHMARK(BM_FlattenDejaVuText)->Arg(10)->Arg(20)->Arg(150);

// The peer on the same glyphs and tolerances: FT_Outline_Decompose with a plain recursive
// subdivision of its conics and cubics.
static void BM_FlattenDejaVuTextFreeType(benchmark::State& state) {
    std::vector<FT_Outline>& outlines = flatten_bench::glyphSet().outlines();
    flatten_bench::PeerFlattener peer;
    peer.tolerance = static_cast<double>(state.range(0)) / 100.0;
    FT_Outline_Funcs funcs{};
    funcs.move_to = &flatten_bench::PeerFlattener::moveTo;
    funcs.line_to = &flatten_bench::PeerFlattener::lineTo;
    funcs.conic_to = &flatten_bench::PeerFlattener::conicTo;
    funcs.cubic_to = &flatten_bench::PeerFlattener::cubicTo;
    for (auto _ : state) {
        peer.points.clear();
        peer.contourStarts.clear();
        for (FT_Outline& o : outlines)
            FT_Outline_Decompose(&o, &funcs, &peer);
        benchmark::DoNotOptimize(peer.points.data());
    }
    state.counters["points"] = static_cast<double>(peer.points.size());
    state.counters["contours"] = static_cast<double>(peer.contourStarts.size());
}
BENCHMARK(BM_FlattenDejaVuTextFreeType)->Arg(10)->Arg(20)->Arg(150);

// One Bezier curve of many cubic pieces round a circle. Arguments: pieces, tolerance in
// hundredths.
static void BM_FlattenLongBezier(benchmark::State& state) {
    const Curve2 curve = flatten_bench::circleCurve(static_cast<int>(state.range(0)));
    const double tolerance = static_cast<double>(state.range(1)) / 100.0;
    DynArray<Vector2> points, normals;
    for (auto _ : state) {
        flattenBezier(curve, tolerance, points, normals);
        benchmark::DoNotOptimize(points.data());
    }
    state.counters["points"] = points.count();
}
BENCHMARK(BM_FlattenLongBezier)
    ->Args({800, 20})
    ->Args({800, 200})
    ->Args({2500, 20})
    ->Args({2500, 200})
    ->Unit(benchmark::kMillisecond);
