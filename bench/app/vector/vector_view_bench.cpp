#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "app/vector/lumi_scene_view_vector.h"
#include "app/vector/vector_drawing_tools.h"
#include "app/views/tool_numbers.h"
#include "bench/support/counted_allocations.h"
#include "geometry/curve2.h"
#include "objects/object_x.h"
#include "objects/profile_i.h"
#include "objects/profile_t.h"
#include "project/lumi_scene_manager.h"
#include "scene/camera_x.h"
#include "scene/default_scene.h"
#include "scene/group.h"
#include "scene/scene_x.h"
#include "startup/program_startup.h"
#include "text/text_block.h"
#include "toolkit/vl_event.h"

namespace vector_view_bench {

using namespace tool_numbers;

// A closed polygon of n anchors on a circle.
CompositeCurve2 ring(double cx, double cy, double radius, int n) {
    CompositeCurve2 shape;
    Curve2 curve;
    curve.type = Curve2::Linear;
    for (int i = 0; i <= n; ++i) {
        const double a = 2.0 * M_PI * (i % n) / n;
        CurvePoint2 p;
        p.x = cx + radius * std::cos(a);
        p.y = cy + radius * std::sin(a);
        curve.points.append(p);
    }
    shape.baseCurves.append(curve);
    shape.updateLinks();
    return shape;
}

// The program's scene seen by a 400 x 400 drawing view, one unit a pixel, world (0, 0) at pixel
// (200, 200), y up.
struct DrawingScene {
    DrawingScene() {
        startProgramOrExit();
        manager.setScene(buildDefaultScene("Untitled", true));
        manager.fixUpProjectScene();
        setSceneManager(&manager);
        scene = manager.scene();
        auto* camera = new CameraX(scene, "drawCam");
        camera->setProjection(CameraProjection::orthographic);
        camera->setOrthoWidth(400.0);
        camera->setAspect(1.0);
        camera->setMode(CameraMode::lookAt);
        camera->setEye(Vector3{0.0, 0.0, 100.0});
        camera->setTarget(Vector3{0.0, 0.0, 0.0});
        camera->setClip(1.0, 1000.0);
        view = std::make_unique<LumiSceneViewVector>(vlRect(0, 0, 400, 400), nullptr, 7, "drawCam");
        view->setToolHandler(kArrow, makeVectorDrawingTool(kArrow));
    }
    ~DrawingScene() {
        view.reset();
        setSceneManager(nullptr);
    }
    DrawingScene(const DrawingScene&) = delete;
    DrawingScene& operator=(const DrawingScene&) = delete;

    ObjectX* addObject(const std::string& name, const InputProfile2& outline) {
        const std::string face = name + "-face";
        auto* profile = new ProfileI(scene, face.c_str());
        profile->profilePort()->setOutline(outline);
        auto* object = new ObjectX(scene, name.c_str());
        object->setFace(face.c_str());
        object->setStyle("defaultObjXStyle");
        return object;
    }

    LumiSceneManager manager;
    SceneX* scene = nullptr;
    std::unique_ptr<LumiSceneViewVector> view;
};

vlEvent at(int x, int y) {
    vlEvent e;
    e.point = vlPoint(x, y);
    return e;
}

// A press's hit test among n shown outlines of 8 anchors each, spread over the view.
void BM_HitTestMembers(benchmark::State& state) {
    DrawingScene drawing;
    const int n = static_cast<int>(state.range(0));
    const int side = static_cast<int>(std::ceil(std::sqrt(n)));
    for (int i = 0; i < n; ++i) {
        InputProfile2 outline;
        outline.shapes.append(
            ring(-180.0 + 360.0 * (i % side) / side, -180.0 + 360.0 * (i / side) / side, 2.0, 8));
        drawing.addObject("member" + std::to_string(i), outline);
    }
    drawing.view->rebuildProfileList();
    for (auto _ : state) {
        drawing.view->hitTest(vlPoint(201, 203));
        benchmark::DoNotOptimize(drawing.view->hit().kind);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_HitTestMembers)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

// One drag move of the whole selected outline of n anchors: the selection set from the press
// state, then the frame rebuilt.
void BM_FrameDragMove(benchmark::State& state) {
    DrawingScene drawing;
    const int n = static_cast<int>(state.range(0));
    InputProfile2 outline;
    outline.shapes.append(ring(0.0, 0.0, 150.0, n));
    ObjectX* object = drawing.addObject("big", outline);
    drawing.scene->addToSelection(object, false, false, false);
    LumiSceneViewVector& view = *drawing.view;
    view.rebuildProfileList();
    view.setVectorTool(kArrow, 43);
    CompositeCurve2& shape = object->outlineProfile()->outline()->shapes[0];
    shape.selected = 1;
    shape.selectAllPoints(nullptr, true);
    view.rebuildSelectionLists();
    view.updateSelectionFrame(true);
    view.setDragKind(kHitMove);
    view.applyTransform(Matrix4::identity(), 0.0, Vector3{0, 0, 0}, false, true);
    int step = 0;
    for (auto _ : state) {
        const double dx = (++step % 40) * 0.5;
        view.applyTransform(Matrix4::translationMatrix(dx, 0.0, 0.0), 0.0, Vector3{0, 0, 0}, false,
                            false);
        view.updateSelectionFrame(false);
        benchmark::DoNotOptimize(view.frame().boxMax.x);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_FrameDragMove)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The selected letter's first anchor of its outer ring, at world (8, 0), pixel (208, 200), dragged
// with the Arrow: a first move before the timing (it takes the undo snapshot), then one move an
// iteration, the selection frame rebuilt after each when asked. The allocations the timed moves
// made, also given per move as the counter "allocations/move".
long dragFirstAnchor(benchmark::State& state, DrawingScene& drawing, ObjectX* dragged,
                     bool rebuildFrame) {
    drawing.scene->addToSelection(dragged, false, false, false);
    LumiSceneViewVector& view = *drawing.view;
    view.rebuildProfileList();
    view.setVectorTool(kArrow, 44);
    CompositeCurve2& shape = dragged->outlineProfile()->outline()->shapes[0];
    shape.selected = 1;
    view.rebuildSelectionLists();
    vlEvent down = at(208, 200);
    view.onMouseDown(down);
    if (view.hit().point == nullptr) state.SkipWithError("the press found no anchor");
    vlEvent first = at(214, 199);
    view.onMouseMove(first);
    if (rebuildFrame) view.updateSelectionFrame(false);
    const long before = counted_allocations::count.load();
    int step = 0;
    for (auto _ : state) {
        ++step;
        vlEvent move = at(208 + 6 + step % 20, 200 - step % 7);
        view.onMouseMove(move);
        if (rebuildFrame) view.updateSelectionFrame(false);
    }
    const long made = counted_allocations::count.load() - before;
    vlEvent up = at(208, 200);
    view.onMouseUp(up);
    state.counters["allocations/move"] =
        static_cast<double>(made) / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    return made;
}

// An anchor dragged with the Arrow on one of 20 letter-sized outlines with automatic handles:
// each move recomputes the handles of that outline, and allocates nothing.
void BM_AnchorDragAutoHandles(benchmark::State& state) {
    DrawingScene drawing;
    ObjectX* dragged = nullptr;
    for (int i = 0; i < 20; ++i) {
        InputProfile2 outline;
        outline.autoHandle = 1;
        outline.shapes.append(ring(-190.0 + 19.0 * i, 0.0, 8.0, 24));
        outline.shapes.append(ring(-190.0 + 19.0 * i, 0.0, 4.0, 12));
        ObjectX* object = drawing.addObject("letter" + std::to_string(i), outline);
        if (i == 10) dragged = object;
    }
    // After the first move (which takes the undo snapshot) a move allocates nothing.
    if (dragFirstAnchor(state, drawing, dragged, false) != 0)
        state.SkipWithError("an anchor drag move allocated");
}
BENCHMARK(BM_AnchorDragAutoHandles)->Unit(benchmark::kMicrosecond);

// A text of n characters in rows of 20, each a letter-sized outline with automatic handles on
// its own character object under the text's group; an anchor of letter 10 is dragged with the
// Arrow and the selection frame is rebuilt after every move. The cost of a move should not grow
// with the length of the text.
void BM_TextAnchorDrag(benchmark::State& state) {
    DrawingScene drawing;
    const int n = static_cast<int>(state.range(0));
    auto* block = new TextBlock(drawing.scene, "words");
    auto* group = new Group(drawing.scene, "words-text");
    ObjectX* dragged = nullptr;
    for (int i = 0; i < n; ++i) {
        InputProfile2 outline;
        outline.autoHandle = 1;
        const double x = -190.0 + 19.0 * (i % 20);
        const double y = -20.0 * (i / 20);
        outline.shapes.append(ring(x, y, 8.0, 24));
        outline.shapes.append(ring(x, y, 4.0, 12));
        const std::string face = "words-" + std::to_string(i);
        auto* profile = new ProfileT(drawing.scene, face.c_str(), block, i);
        profile->setOutline(outline);
        const std::string name = "words-char" + std::to_string(i);
        auto* character = new ObjectX(drawing.scene, name.c_str());
        character->setFace(face.c_str());
        character->setStyle("defaultObjXStyle");
        character->setParentByName(group->name());
        if (i == 10) dragged = character;
    }
    dragFirstAnchor(state, drawing, dragged, true);
}
BENCHMARK(BM_TextAnchorDrag)->Arg(20)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace vector_view_bench
