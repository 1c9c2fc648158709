// The headline workload: "Facetforge renders 3D text" set in DejaVu Sans Bold, every letter
// extruded with a round bevel (a quarter circle sampled in 4 steps) and meshed at Render quality.
// The figure is triangles per second of the whole build: layout, font, character objects and
// meshes. Meshing runs on the main thread (the ports are main-thread only).

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "app/controls/text_layout.h"
#include "exchange/character_objects.h"
#include "exchange/text_block_fonts.h"
#include "geometry/composite_curve2.h"
#include "geometry/curve2.h"
#include "objects/object_classes.h"
#include "objects/object_x.h"
#include "objects/object_x_style.h"
#include "objects/profile_i.h"
#include "scene/default_scene.h"
#include "scene/default_scene_services.h"
#include "scene/member_class_registry.h"
#include "scene/scene_x.h"
#include "text/character_objects.h"
#include "text/text_attr.h"
#include "text/text_block.h"
#include "text/text_classes.h"
#include "text/text_services.h"

namespace {

std::vector<InstalledFontFace>& benchFonts() {
    static std::vector<InstalledFontFace> fonts;
    return fonts;
}

void installBoldFont() {
    InstalledFontFace f;
    f.kind = 1;
    f.fullName = "DejaVu Sans Bold";
    f.faceName = "DejaVu Sans";
    f.weight = 700;
    f.filePath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    benchFonts() = {f};
    TextServices& s = textServices();
    s.installedFontCount = [] { return 1; };
    s.findInstalledFont = [](const char* name, bool* found) {
        *found = benchFonts()[0].fullName == name;
        return 0;
    };
    s.installedFont = [](int i) -> const InstalledFontFace* {
        return i == 0 ? &benchFonts()[0] : nullptr;
    };
    s.ensureFontList = [] {};
}

void start() {
    static const bool started = [] {
        registerSceneMemberClasses(MemberClassRegistry::instance());
        registerObjectClasses();
        loadBuiltinLibrary();
        registerTextClasses();
        registerCharacterObjectServices();
        installBoldFont();
        return true;
    }();
    (void)started;
}

// A quarter circle from the face outward and back, as one cubic, sampled in 4 fixed steps.
void useRoundBevel(SceneX& scene, ObjectXStyle& style) {
    Curve2 curve;
    curve.type = Curve2::Bezier;
    const double k = 0.5523 * 100.0;
    for (Vector2 p : {Vector2{0, 0}, Vector2{k * 0.1, 0}, Vector2{10, 100 - k}, Vector2{10, 100}})
        curve.appendPoint(p);
    curve.computeLength();
    CompositeCurve2 shape;
    shape.baseCurves.append(curve);
    shape.updateLinks();
    InputProfile2 outline;
    outline.shapes.append(shape);
    auto* bevel = new ProfileI(&scene, "Round Bevel");
    bevel->profilePort()->setOutline(outline);
    style.setPerimProfile("Round Bevel");
    style.setHoleProfile("Round Bevel");
}

int64_t triangles(const PackedObjDB& mesh) {
    int64_t n = 0;
    for (int i = 0; i < mesh.elementCount(); ++i) {
        const PackedElement* e = mesh.elementRecord(i);
        if (e->kind == 0 && e->count >= 3) n += e->count - 2;
    }
    return n;
}

void BM_RenderTextFirstBuild(benchmark::State& state) {
    start();
    int64_t count = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<SceneX> scene(buildDefaultScene("Untitled", true));
        auto* style = dynamic_cast<ObjectXStyle*>(scene->findObjectStyle("defaultObjXStyle"));
        useRoundBevel(*scene, *style);
        state.ResumeTiming();

        auto* block = new TextBlock(scene.get(), "TextBlock Block");
        block->setOfficialName("TextBlock");
        TextAttr attr;
        attr.Name = "DejaVu Sans Bold";
        for (char c : std::string("Facetforge renders 3D text"))
            block->insertChar(block->charCount(), static_cast<uint16_t>(c), attr, false);
        TextAttr fresh;
        TextLayout::layoutText(*block, block->lines(), block->maxWidth(), fresh);
        loadTextBlockFonts(*block);
        CharacterBuildOptions options;
        buildCharacterObjects(*block, *block, style, options);
        std::vector<ObjectX*> objects;
        collectCharObjects(*block, objects);
        count = 0;
        for (ObjectX* o : objects) {
            const PackedObjDB* mesh = o->geometryAt(kQualityRender, nullptr);
            if (mesh != nullptr) count += triangles(*mesh);
        }
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
    state.counters["triangles"] = static_cast<double>(count);
    state.counters["triangles/s"] = benchmark::Counter(
        static_cast<double>(count * state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderTextFirstBuild)->Unit(benchmark::kMillisecond);

}  // namespace
