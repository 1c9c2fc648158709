#include <benchmark/benchmark.h>

#include <string>

#include "geometry/composite_curve2.h"
#include "geometry/curve2.h"
#include "geometry/input_profile2.h"
#include "objects/object_classes.h"
#include "objects/object_x.h"
#include "objects/object_x_style.h"
#include "objects/profile_i.h"
#include "scene/scene_x.h"

namespace extrusion_bench {

Curve2 cubic(Vector2 a, Vector2 b, Vector2 c, Vector2 d) {
    Curve2 curve;
    curve.type = Curve2::Bezier;
    for (const Vector2& p : {a, b, c, d})
        curve.appendPoint(p);
    curve.computeLength();
    return curve;
}

Curve2 polyline(std::initializer_list<Vector2> points) {
    Curve2 curve;
    curve.type = Curve2::Linear;
    for (const Vector2& p : points)
        curve.appendPoint(p);
    curve.computeLength();
    return curve;
}

// A bevel of six rounded steps out and back: many samples per cross-section.
InputProfile2 steppedBevel() {
    CompositeCurve2 shape;
    double y = 0.0;
    for (int i = 0; i < 6; ++i) {
        const double x0 = i % 2 == 0 ? 0.0 : 8.0;
        const double x1 = i % 2 == 0 ? 8.0 : 0.0;
        shape.baseCurves.append(cubic({x0, y}, {x1, y + 2}, {x1, y + 6}, {x1, y + 8}));
        y += 8.0;
    }
    shape.baseCurves.append(polyline({{0.0, y}, {0.0, 100.0}}));
    shape.updateLinks();
    InputProfile2 outline;
    outline.shapes.append(shape);
    return outline;
}

// n letter-like outlines in rows: a rounded ring (outer circle, square hole) each.
InputProfile2 outlines(int n) {
    InputProfile2 outline;
    for (int i = 0; i < n; ++i) {
        const double x = (i % 40) * 60.0;
        const double y = (i / 40) * 60.0;
        CompositeCurve2 circle;
        circle.shapeType = ShapePreset::CIRCLE;
        circle.shapeWidth = 50;
        circle.shapeHeight = 50;
        circle.rebuildShape();
        outline.shapes.append(circle);
        outline.shapes.fromEnd(0)->updateLinks();
        CompositeCurve2& c = *outline.shapes.fromEnd(0);
        for (Curve2& curve : c.baseCurves) {
            for (int k = 0; k < curve.pointCount(); ++k) {
                CurvePoint2* p = curve.point(k);
                p->setPosition({p->x + x, p->y + y});
            }
            curve.computeLength();
        }
        CompositeCurve2 hole;
        hole.baseCurves.append(polyline(
            {{x - 8, y - 8}, {x + 8, y - 8}, {x + 8, y + 8}, {x - 8, y + 8}, {x - 8, y - 8}}));
        hole.updateLinks();
        outline.shapes.append(hole);
    }
    return outline;
}

void BM_RenderMeshOutlines(benchmark::State& state) {
    registerObjectClasses();
    SceneX scene;
    auto* bevel = new ProfileI(&scene, "bevel");
    bevel->profilePort()->setOutline(steppedBevel());
    const int n = static_cast<int>(state.range(0));
    auto* face = new ProfileI(&scene, "face");
    face->profilePort()->setOutline(outlines(n));
    auto* style = new ObjectXStyle(&scene, "style", ObjectXStyle::kAllParts);
    style->setDepth(20.0);
    style->setPerimProfile("bevel");
    style->setHoleProfile("bevel");
    auto* object = new ObjectX(&scene, "x");
    object->setFace("face");
    object->setStyle("style");
    int vertices = 0;
    for (auto _ : state) {
        object->invalidateFaces();
        const PackedObjDB* mesh = object->dynGeometry(kQualityRender, nullptr);
        vertices = mesh != nullptr ? mesh->vertexCount() : -1;
        benchmark::DoNotOptimize(vertices);
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["vertices"] = vertices;
}
BENCHMARK(BM_RenderMeshOutlines)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace extrusion_bench
