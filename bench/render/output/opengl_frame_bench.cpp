// The OpenGL road (Mesa's llvmpipe through surfaceless EGL) beside the software renderer, in the
// same run: a title ("Facetforge" in DejaVu Sans Bold, "Bevel, Medium", the default scene's
// material and lights) from scene to PNG at 1920 x 1080 with 3 x 3 anti-aliasing; the 144-pass
// final render (motion blur 4, depth of field 2, anti-aliasing 3) of the same title at 640 x 360;
// an interactive viewport picture of 100 bevelled letters at 1080p in frames per second; and a
// procedural material's OpenGL textures made ready for a frame, kept (range 0) or sampled anew
// after a change (range 1).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/bold_text.h"
#include "materials/material_services.h"
#include "materials/material_stack.h"
#include "materials/material_x.h"
#include "render/gl/gl_context_family.h"
#include "render/gl/material_textures.h"
#include "render/gl/multi_pass_renderer.h"
#include "render/images/image_file_io.h"
#include "render/images/image_services_install.h"
#include "render/images/raster_image.h"
#include "render/output/scene_renderer.h"
#include "render/software/software_renderer.h"
#include "scene/camera_x.h"
#include "scene/light_x.h"
#include "scene/render_view.h"

namespace {

// Builds a lit scene of bevelled letters with a camera named "cam" that frames them. The steps
// depend on each other: services before the scene, the profile before the letters, and the
// letters' bounds before the camera.
struct LetterScene {
    explicit LetterScene(const char* text) {
        bench_text::start();
        // The static runs the registration once, though two of these scenes may be built in one
        // run.
        static const bool services = [] {
            registerMaterialClasses();
            installMaterialServices();
            installImageServices();
            return true;
        }();
        (void)services;
        scene.reset(buildDefaultScene("Untitled", true));
        auto* style = dynamic_cast<ObjectXStyle*>(scene->findObjectStyle("defaultObjXStyle"));
        style->setPerimProfile("Bevel, Medium");
        letters = bench_text::buildLetters(*scene, style, text, true);
        Box3 box;
        for (ObjectX* o : letters) {
            Box3 bounds;
            // The geometry is made first, at the same quality the bounds are then asked for, so
            // that the box fits the letters as rendered.
            o->geometryAt(kQualityRender, nullptr);
            o->worldBounds(bounds, kQualityRender);
            box.unite(bounds);
        }
        for (int i = 0; i < scene->lightCount(); ++i) {
            if (auto* light = dynamic_cast<LightX*>(scene->light(i))) light->updateDirection();
        }
        auto* camera = new CameraX(scene.get(), "cam");
        camera->setMode(CameraMode::lookAt);
        const Vector3 centre = box.center();
        // The width the picture must span: the text's own, or that of a 16:9 frame as tall as the
        // text if it is larger. A box of 160 x 18 gives max(160, 32) = 160, which puts the eye 32
        // below the centre and 208 in front of it, with the far clip at 16000.
        const double across = std::max(box.xMax - box.xMin, (box.yMax - box.yMin) * 16.0 / 9.0);
        camera->setEye(Vector3{centre.x, centre.y - 0.2 * across, centre.z + 1.3 * across});
        camera->setTarget(centre);
        camera->setAspect(16.0 / 9.0);
        camera->setClip(1.0, 100.0 * across);
    }
    std::unique_ptr<SceneX> scene;
    // Plain pointers to letters made in the scene above; this struct does not delete them.
    std::vector<ObjectX*> letters;
};

// Built on the first call and shared by several benchmarks, so one that adds to the scene has to
// take its addition out again, as BM_MaterialTexturesForAFrame does with its material.
LetterScene& title() {
    static LetterScene s("Facetforge");
    return s;
}

LetterScene& hundredLetters() {
    static LetterScene s(
        "Facetforge renders 3D text and logos: extruded, bevelled letters dressed in materials "
        "and lit, 2026");
    return s;
}

// Has the form setSoftwareFrame takes, so it can stand in for the renderer's own software frame.
// All options but the thread count still come from the view.
int oneThreadFrame(RasterImage& image, Scene& scene, const RenderView& view) {
    SoftwareRenderOptions options = softwareOptionsFromView(view);
    options.threads = 1;
    return renderSoftwareFrame(image, scene, view, options);
}

RenderView outputView(LumiSceneRenderer& renderer, int method, int width, int height) {
    RenderView view = renderer.renderView();
    view.renderType = method;
    view.cameraName = "cam";
    view.outputWidth = width;
    view.outputHeight = height;
    renderer.setupOutputView(view, width, height, 1.0);
    // Set after setupOutputView, so that the value holds whatever that call writes to the view.
    view.showProgress = 0;
    return view;
}

// Method (1 software, 2 OpenGL), threads of the software renderer (0: all).
void BM_TitleToPng(benchmark::State& state) {
    // The first call builds the letters, which is why the scene is fetched ahead of the timing
    // loop.
    LetterScene& s = title();
    LumiSceneRenderer renderer;
    if (state.range(1) == 1) renderer.setSoftwareFrame(oneThreadFrame);
    const RenderView view = outputView(renderer, static_cast<int>(state.range(0)), 1920, 1080);
    const std::string png =
        (std::filesystem::temp_directory_path() / "ff_bench_title.png").string();
    for (auto _ : state) {
        // A pass covers both the rendering and the PNG save below. A null image means there is no
        // frame to save, so the run is marked as failed and left.
        std::unique_ptr<RasterImage> image = renderer.renderFrame(*s.scene, view);
        if (image == nullptr) {
            state.SkipWithError("the frame was not rendered");
            break;
        }
        saveImageFile(*image, png.c_str(), true, nullptr);
    }
    std::filesystem::remove(png);
}
// Wall-clock time is used because processor time is by default that of the main thread and would
// miss the work of the render threads.
BENCHMARK(BM_TitleToPng)
    ->Args({1, 1})
    ->Args({1, 0})
    ->Args({2, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();

void BM_Title144Passes(benchmark::State& state) {
    LetterScene& s = title();
    LumiSceneRenderer renderer;
    RenderView view = outputView(renderer, 2, 640, 360);
    view.antiAliasLevel = 3;
    view.motionBlurPasses = 4;
    view.motionBlurShutter = 0.5;
    view.depthOfFieldSamples = 2.0;
    for (auto _ : state)
        benchmark::DoNotOptimize(renderer.renderFrame(*s.scene, view));
    // Written by hand, not measured: 4 motion blur passes x 4 for depth of field (2 x 2) x 9 for
    // anti-aliasing (3 x 3). Change it together with the settings above.
    state.counters["passes"] = 144;
}
BENCHMARK(BM_Title144Passes)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// One interactive picture as a viewport draws it: no multi-pass effects, multisampled edges.
void BM_ViewportHundredLetters(benchmark::State& state) {
    LetterScene& s = hundredLetters();
    LumiSceneRenderer renderer;
    RenderView view = outputView(renderer, 2, 1920, 1080);
    renderer.setupViewportView(view, 1920, 1080);
    // Named again after setupViewportView, so that the picture is taken through the letters'
    // camera whatever that call does to the view.
    view.cameraName = "cam";
    // The renderer and the frame live outside the loop, so later pictures can reuse what the first
    // one set up, as in a viewport that stays open.
    MultiPassRenderer gl;
    GLFrame frame;
    for (auto _ : state) {
        if (gl.renderToImage(frame, *s.scene, view) != 0) {
            state.SkipWithError("OpenGL did not render");
            break;
        }
    }
    // The library divides the value by the elapsed time: 10 pictures in half a second show as 20
    // fps.
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ViewportHundredLetters)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

void BM_MaterialTexturesForAFrame(benchmark::State& state) {
    LetterScene& s = title();
    // A context is asked for only once the extensions have loaded; without both, no texture call
    // is made.
    if (!loadGLExtensions() || makeSharedCurrent() == nullptr) {
        state.SkipWithError("OpenGL did not start");
        return;
    }
    auto* grid = new MaterialX(s.scene.get(), "benchGrid");
    grid->setPreviewGrid();
    const std::unique_ptr<MaterialStack> stack = MaterialStack::ofMaterial(grid);
    const MaterialStackItem& item = *stack->item(0);
    // Makes the textures once before the timing, so that range 0 measures finding them ready and
    // not their first making.
    prepareMaterialTextures(item, *grid, true);
    for (auto _ : state) {
        // Marks the maps as changed in each pass, so that the textures the previous pass made
        // cannot simply be kept.
        if (state.range(0) == 1) grid->markMapsChanged(true);
        prepareMaterialTextures(item, *grid, true);
    }
    // The textures are released before the material they were made from is deleted.
    releaseMaterialTextures();
    delete grid;
}
BENCHMARK(BM_MaterialTexturesForAFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
