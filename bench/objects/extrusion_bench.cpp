#include <benchmark/benchmark.h>
#include <omp.h>

#include <memory>
#include <string>
#include <vector>

#include "geometry/composite_curve2.h"
#include "geometry/curve2.h"
#include "geometry/input_profile2.h"
#include "geometry/packed_obj_db.h"
#include "geometry/profile_geometry.h"
#include "objects/bevel_sampling.h"
#include "objects/bevelled_sides.h"
#include "objects/extrusion_caps.h"
#include "objects/face_outline.h"
#include "objects/object_classes.h"
#include "objects/object_x.h"
#include "objects/object_x_style.h"
#include "objects/profile.h"
#include "objects/profile_i.h"
#include "scene/scene_x.h"
#include "startup/program_startup.h"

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

// Triangles of the polygons of a mesh, as a fan of each.
int64_t triangleCount(const PackedObjDB& mesh) {
    int64_t triangles = 0;
    for (int i = 0; i < mesh.elementCount(); ++i) {
        const PackedElement* e = mesh.elementRecord(i);
        if (e->kind == 0 && e->count >= 3) triangles += e->count - 2;
    }
    return triangles;
}

// One extruded object of n outlines with the stepped bevel on every side, in a scene of its own.
struct BevelledObject {
    SceneX scene;
    ProfileI* bevel = nullptr;
    ProfileI* face = nullptr;
    ObjectX* object = nullptr;

    explicit BevelledObject(int n) {
        startProgramOrExit();
        bevel = new ProfileI(&scene, "bevel");
        bevel->profilePort()->setOutline(steppedBevel());
        face = new ProfileI(&scene, "face");
        face->profilePort()->setOutline(outlines(n));
        auto* style = new ObjectXStyle(&scene, "style", ObjectXStyle::kAllParts);
        style->setDepth(20.0);
        style->setPerimProfile("bevel");
        style->setHoleProfile("bevel");
        object = new ObjectX(&scene, "x");
        object->setFace("face");
        object->setStyle("style");
    }
};

void meshCounters(benchmark::State& state, const PackedObjDB* mesh) {
    const int64_t triangles = mesh != nullptr ? triangleCount(*mesh) : 0;
    state.counters["vertices"] = mesh != nullptr ? mesh->vertexCount() : -1;
    state.counters["triangles"] = static_cast<double>(triangles);
    state.counters["triangles/s"] = benchmark::Counter(
        static_cast<double>(triangles * state.iterations()), benchmark::Counter::kIsRate);
}

// The whole chain through the ports of a new object, one thread (the ports are main-thread
// only): every array is fresh memory, as when a scene is opened.
void BM_RenderMeshFirstBuild(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::unique_ptr<BevelledObject> x;
    const PackedObjDB* mesh = nullptr;
    for (auto _ : state) {
        state.PauseTiming();
        x.reset();
        x = std::make_unique<BevelledObject>(n);
        state.ResumeTiming();
        mesh = x->object->dynGeometry(kQualityRender, nullptr);
        benchmark::DoNotOptimize(mesh);
    }
    state.SetItemsProcessed(state.iterations() * n);
    meshCounters(state, mesh);
}
BENCHMARK(BM_RenderMeshFirstBuild)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// The same chain again after the face changed: the ports rebuild into the storage they keep.
void BM_RenderMeshRebuild(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    BevelledObject x(n);
    const PackedObjDB* mesh = x.object->dynGeometry(kQualityRender, nullptr);
    for (auto _ : state) {
        x.object->invalidateFaces();
        mesh = x.object->dynGeometry(kQualityRender, nullptr);
        benchmark::DoNotOptimize(mesh);
    }
    state.SetItemsProcessed(state.iterations() * n);
    meshCounters(state, mesh);
}
BENCHMARK(BM_RenderMeshRebuild)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// Face loops, caps, bevel sampling and bevelled sides of range(0) outlines in all, spread over 16
// independent objects and called directly (no ports) so that the objects are meshed on all
// threads at once; range(1) threads (0: all). Every mesh starts empty, as a first build does, but
// after the warm-up the allocator hands back memory the last round freed: these figures are the
// meshing itself, BM_RenderMeshFirstBuild adds the cost of fresh memory. The flattened outlines
// come from one build through the ports.
void BM_MeshThreads(benchmark::State& state) {
    const int total = static_cast<int>(state.range(0));
    const int threads =
        state.range(1) > 0 ? static_cast<int>(state.range(1)) : omp_get_max_threads();
    constexpr int kObjects = 16;
    std::vector<std::unique_ptr<BevelledObject>> objects;
    std::vector<const ProfileGeometry*> faces;
    std::vector<const ProfileGeometry*> bevels;
    for (int k = 0; k < kObjects; ++k) {
        const int n = total / kObjects + (k < total % kObjects ? 1 : 0);
        objects.push_back(std::make_unique<BevelledObject>(n));
        BevelledObject& x = *objects.back();
        Profile::FlattenedProfileSettings request;
        request.tolerance = 0.5;
        request.shadingAngle = 40.0;
        faces.push_back(static_cast<const ProfileGeometry*>(
            x.face->findPort("RenderFlattenedProfile")->evaluate(&request)));
        request.orientUpward = true;
        bevels.push_back(static_cast<const ProfileGeometry*>(
            x.bevel->findPort("RenderFlattenedProfile")->evaluate(&request)));
        if (faces.back() == nullptr || bevels.back() == nullptr) {
            state.SkipWithError("an outline could not be flattened");
            return;
        }
    }
    std::vector<PackedObjDB> meshes(kObjects);
    std::vector<int> failures(kObjects, 0);
    int64_t triangles = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (PackedObjDB& mesh : meshes)
            mesh = PackedObjDB();
        state.ResumeTiming();
#pragma omp parallel for num_threads(threads) schedule(dynamic, 1)
        for (int k = 0; k < kObjects; ++k) {
            PolyShape2 face;
            buildFaceLoops(faces[static_cast<size_t>(k)], FaceLoopRequest{}, face);
            PackedObjDB& mesh = meshes[static_cast<size_t>(k)];
            CapRequest capRequest;
            capRequest.caps = 3;
            capRequest.hasDepth = true;
            capRequest.depth = 20.0;
            PolyShape2 capFace;
            prepareCapFace(face, capRequest, capFace);
            buildCapMesh(capRequest, capFace, capFace, mesh);
            BevelSamplingRequest sampling;
            sampling.depth = 20.0;
            DynArray<BevelCrossSection> sections;
            const ProfileGeometry* bevel = bevels[static_cast<size_t>(k)];
            for (int i = 0; i < bevel->numContours(); ++i) {
                BevelCrossSection& section = sections[sections.append(BevelCrossSection())];
                if (sampleBevelCrossSection(bevel, i, nullptr, sampling, section) != 0)
                    ++failures[static_cast<size_t>(k)];
            }
            SideRequest sides;
            sides.depth = 20.0;
            buildBevelledSides(sides, face, sections, sections, mesh);
        }
        state.PauseTiming();
        triangles = 0;
        for (const PackedObjDB& mesh : meshes)
            triangles += triangleCount(mesh);
        state.ResumeTiming();
    }
    for (int f : failures) {
        if (f != 0) state.SkipWithError("a bevel shape could not be sampled");
    }
    state.counters["threads"] = threads;
    state.counters["triangles"] = static_cast<double>(triangles);
    state.counters["triangles/s"] = benchmark::Counter(
        static_cast<double>(triangles * state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MeshThreads)
    ->Args({100, 1})
    ->Args({100, 0})
    ->Args({1000, 1})
    ->Args({1000, 0})
    ->MinWarmUpTime(1.0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace extrusion_bench
