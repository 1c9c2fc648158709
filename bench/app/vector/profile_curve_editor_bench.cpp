#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "app/vector/profile_curve_editor.h"
#include "objects/object_x_style.h"
#include "objects/profile.h"
#include "objects/profile_i.h"
#include "objects/profile_property.h"
#include "scene/camera_x.h"
#include "scene/scene_x.h"
#include "startup/program_startup.h"
#include "tests/geometry/curve_builders.h"

namespace profile_curve_editor_bench {

// A bevel of one open zigzag shape of n points from (0, 0) up to (0, 100), split in the middle on
// both sides, in a 400 x 400 view of a camera 160 units wide around (-16.5, 50).
struct SplitScene {
    explicit SplitScene(int n) {
        startProgramOrExit();
        camera = new CameraX(&scene, "profile_cam");
        camera->setProjection(CameraProjection::orthographic);
        camera->setOrthoWidth(160.0);
        camera->setAspect(1.0);
        camera->setMode(CameraMode::lookAt);
        camera->setEye(Vector3{-16.5, 50.0, 100.0});
        camera->setTarget(Vector3{-16.5, 50.0, 0.0});
        std::vector<Vector2> points;
        for (int i = 0; i < n; ++i)
            points.push_back(Vector2{(i % 2) != 0 ? 10.0 : 8.0, 100.0 * i / (n - 1)});
        auto* bevel = new ProfileI(&scene, "zigzag");
        bevel->profilePort()->setOutline(
            curve_builders::outlineOf({curve_builders::shapeOf({curve_builders::linear(points)})}));
        profile = bevel;
        style = new ObjectXStyle(&scene, "zigzagged", ObjectXStyle::kAllParts);
        style->setPerimProfile("zigzag");
        style->setHoleProfile("zigzag");
        style->setTrackProperties(false);
        for (ProfileProperty* side : {&style->perimProperties(), &style->holeProperties()}) {
            side->addShape(0);
            ProfileProperty::splitAt(side->entryForShape(0)->intervals, 0.5);
        }
    }
    // The view pixel of a shown point.
    static double px(double x) { return (x + 96.5) * 2.5; }
    static double py(double y) { return (130.0 - y) * 2.5; }

    SceneX scene;
    CameraX* camera = nullptr;
    Profile* profile = nullptr;
    ObjectXStyle* style = nullptr;
};

// One drag step of a picked split along the hole side's edge: the cost of a step grows with the
// flattened profile's size only through the nearest-point search; the profile is never flattened
// again while the split moves (the flattening stamp is reported and stays put).
void BM_DragSplit(benchmark::State& state) {
    SplitScene s(static_cast<int>(state.range(0)));
    ProfileCurveEditor editor(s.camera, IntQuad(0, 400, 400, 0));
    editor.setObject(s.style, false);
    editor.setMode(1);
    editor.setFlagBits(ProfileCurveEditor::kSnapToPoints, false);
    editor.mouseDown(SplitScene::px(9.0), SplitScene::py(50.0), 0);
    uint64_t before = 0;
    s.profile->flattened(true, false, true, ProfileCurveEditor::kFlattenTolerance,
                         ProfileCurveEditor::kHardShadingAngle, &before);
    int step = 0;
    for (auto _ : state) {
        const double y = 40.0 + (step++ % 20);
        benchmark::DoNotOptimize(editor.mouseDrag(SplitScene::px(9.0), SplitScene::py(y)));
    }
    uint64_t after = 0;
    s.profile->flattened(true, false, true, ProfileCurveEditor::kFlattenTolerance,
                         ProfileCurveEditor::kHardShadingAngle, &after);
    state.counters["reflattened"] = after != before ? 1.0 : 0.0;
    if (after != before) state.SkipWithError("a drag step flattened the bevel again");
    editor.mouseUp();
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DragSplit)->RangeMultiplier(10)->Range(100, 10000)->Complexity(benchmark::oN);

}  // namespace profile_curve_editor_bench
