#include "render/gl/scene_drawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "anim/anim_globals.h"
#include "materials/material_stack.h"
#include "objects/flag_cluster.h"
#include "objects/object_p.h"
#include "objects/object_x.h"
#include "objects/object_x_style.h"
#include "objects/primitive_settings.h"
#include "objects/profile_i.h"
#include "render/gl/camera_projection.h"
#include "render/gl/glsl_program.h"
#include "render/gl/motion_paths.h"
#include "render/gl/multi_pass_renderer.h"
#include "render/gl/track_solo.h"
#include "render/gl/view_cloth.h"
#include "render/gl/view_offline_state.h"
#include "render/gl/view_simulations.h"
#include "render/images/raster_image.h"
#include "render/software/software_renderer.h"
#include "scene/object_c.h"
#include "scene/progress.h"
#include "scene/render_view.h"
#include "sim/flag_cloth.h"
#include "tests/geometry/curve_builders.h"
#include "tests/render/gl/gl_fixture.h"
#include "tests/render/software/software_test_support.h"
#include "tests/support/started_program.h"
#include "timeline/object_simulation.h"

using namespace software_test_support;

namespace {

struct LightSetup {
    int type;  // 0 point, 1 directional, 2 spot, 3 ambient
    double intensity;
};

// The studio's camera over a flat white Standard square filling the view, lit only by the
// listed lights (the studio's own ambient light switched off).
class LitSquare {
  public:
    explicit LitSquare(const std::vector<LightSetup>& lights) {
        studio.ambient->setIntensity(0.0);
        studio.ambient->setVisible(false);
        for (size_t i = 0; i < lights.size(); ++i) {
            auto* light = new LightX(&studio.scene, ("light" + std::to_string(i)).c_str());
            light->setType(lights[i].type);
            light->setIntensity(lights[i].intensity);
            // Above the square, shining down onto it.
            light->localTransform().setTranslate(0.0, 0.0, 200.0);
        }
        MaterialX* white = studio.addMaterial("white", kStyleStandard, 1.0f, 1.0f, 1.0f);
        studio.addObject("square", makeGrid(-60.0, -60.0, 60.0, 60.0, 0.0, 2, 2), white);
    }

    // The centre pixel's red of a 16 x 16 OpenGL render.
    float centreRed(GLFrame& frame) {
        const RenderView view = finalRenderView(16);
        EXPECT_EQ(renderer.renderToImage(frame, studio.scene, view), 0);
        return frame.rgba[(8 * 16 + 8) * 4];
    }

    Studio studio;
    MultiPassRenderer renderer;
};

}  // namespace

TEST(SceneLights, AmbientKeepsLightZeroAndOthersTakeOneToSeven) {
    struct Case {
        std::vector<int> types;
        std::vector<int> indices;
    };
    const Case cases[] = {
        {{3, 0, 1, 3, 2}, {-1, 1, 2, -1, 3}},
        {{1}, {1}},  // a first light that is not ambient keeps its light
        {{0, 0, 0, 0, 0, 0, 0, 0, 0}, {1, 2, 3, 4, 5, 6, 7, -1, -1}},
        {{3, 3}, {-1, -1}},
    };
    for (const Case& c : cases) {
        Studio studio;
        Scene& scene = studio.scene;
        // The studio's ambient light stands first; the case's lights follow it.
        for (size_t i = 0; i < c.types.size(); ++i) {
            auto* light = new LightX(&scene, ("l" + std::to_string(i)).c_str());
            light->setType(c.types[i]);
        }
        for (size_t i = 0; i < c.types.size(); ++i)
            EXPECT_EQ(glLightIndexOfSceneLight(scene, static_cast<int>(i) + 1), c.indices[i])
                << "light " << i;
    }
}

TEST_F(GLTest, FirstSceneLightLightsTheObject) {
    struct Case {
        std::vector<LightSetup> lights;
        bool lit;
    };
    const Case cases[] = {
        {{{1, 1.0}}, true},            // directional first: lit (it used to be taken for ambient)
        {{{0, 1.0}}, true},            // point
        {{{1, 1.0}, {0, 0.0}}, true},  // a dark second light changes nothing
        {{}, false},                   // no light at all: black
    };
    for (const Case& c : cases) {
        LitSquare square(c.lights);
        GLFrame frame;
        const float red = square.centreRed(frame);
        if (c.lit) {
            EXPECT_GT(red, 0.5f) << c.lights.size();
        } else {
            EXPECT_LT(red, 0.05f);
        }
    }
}

TEST_F(GLTest, CameraThatCannotBeInvertedDrawsNothing) {
    LitSquare square({{1, 1.0}});
    square.studio.camera->setMode(CameraMode::transform);
    square.studio.camera->localTransform().setScale(0.0, 0.0, 0.0);
    GLFrame frame;
    testing::internal::CaptureStdout();
    square.centreRed(frame);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("BAD Camera INVERT!"), std::string::npos);
    for (float v : frame.rgba)
        ASSERT_EQ(v, 0.0f);
}

TEST_F(GLTest, MissingCameraDrawsNothing) {
    SceneX scene;
    RenderView view;
    EXPECT_EQ(drawSceneForView(scene, view), -1);
}

TEST_F(GLTest, OrthographicViewNotesItsScaleAndVisibleRectangle) {
    Studio studio;  // orthographic, 100 units across, centred on the origin
    RenderView view = clearedView(64, 32, 0.0f);
    EXPECT_EQ(drawIntoTarget(studio.scene, view), 0);
    EXPECT_DOUBLE_EQ(view.worldPerPixel, 50.0 / 32.0);
    const double expected[4] = {-50.0, 50.0, -25.0, 25.0};
    for (int i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(view.visibleRect[i], expected[i]) << i;

    studio.camera->setProjection(CameraProjection::perspective);
    EXPECT_EQ(drawIntoTarget(studio.scene, view), 0);
    EXPECT_EQ(view.worldPerPixel, 0.0);
    EXPECT_EQ(view.visibleRect[1], 0.0);
}

TEST_F(GLTest, ObjectsOutsideTheFrustumAreCulled) {
    Studio studio;  // shows the square [-50, 50]^2 from above
    struct Case {
        double x;  // where a 10-unit square stands
        bool culled;
    };
    const Case cases[] = {
        {0.0, false},   // in view
        {52.0, false},  // partly in view
        {350.0, true},  // beside the view
    };
    int n = 0;
    for (const Case& c : cases) {
        Object* object = studio.addObject(("o" + std::to_string(n++)).c_str(),
                                          makeGrid(-5.0, -5.0, 5.0, 5.0, 0.0, 1, 1), nullptr);
        object->localTransform().setTranslate(c.x, 0.0, 0.0);
        RenderView view;
        view.viewWidth = view.viewHeight = 64;
        view.cameraName = "cam";
        computeCameraProjection(view, *studio.camera);
        EXPECT_EQ(isCulled(*studio.camera, *object, view, kQualityPreview), c.culled) << c.x;
    }
}

TEST_F(GLTest, SameSceneTwiceGivesTheSameBytes) {
    LitSquare square({{1, 1.0}, {0, 0.5}});
    RenderView view = finalRenderView(32);
    view.antiAliasLevel = 2;
    view.depthOfFieldSamples = 2.0;
    GLFrame first;
    GLFrame second;
    ASSERT_EQ(square.renderer.renderToImage(first, square.studio.scene, view), 0);
    ASSERT_EQ(square.renderer.renderToImage(second, square.studio.scene, view), 0);
    EXPECT_EQ(first.rgba, second.rgba);
}

namespace {

struct PassCase {
    const char* what;
    int style;
    double transparency;  // of the material
    double opacity;       // of the object
    bool finalRender;
    bool depth, opaque, transparent;
};

}  // namespace

TEST(ScenePasses, ObjectsGoToThePassesTheirMaterialsNeed) {
    const PassCase cases[] = {
        {"standard", kStyleStandard, 0.0, 1.0, true, false, true, false},
        // Lines show what lies behind them: a line style counts as see-through.
        {"hidden line", kStyleHiddenLine, 0.0, 1.0, false, true, true, true},
        {"matte, final", kStyleMatte, 0.0, 1.0, true, true, true, false},
        {"matte, editor", kStyleMatte, 0.0, 1.0, false, false, true, false},
        {"see-through material", kStyleStandard, 0.4, 1.0, true, false, true, true},
        {"see-through object", kStyleStandard, 0.0, 0.5, true, false, true, true},
        {"object opacity in an editor", kStyleStandard, 0.0, 0.5, false, false, true, false},
        {"see-through matte", kStyleMatte, 0.4, 1.0, true, true, true, false},
        {"shadow catcher", kStyleShadowCatcher, 0.0, 1.0, true, false, true, true},
    };
    for (const PassCase& c : cases) {
        Studio studio;
        MaterialX* m = studio.addMaterial("m", c.style, 1.0f, 1.0f, 1.0f);
        m->setTransparency(c.transparency);
        Object* o = studio.addObject("o", makeGrid(-5.0, -5.0, 5.0, 5.0, 0.0, 1, 1), m);
        o->setOpacity(c.opacity);
        RenderView view;
        view.isFinalRender = c.finalRender ? 1 : 0;
        const ObjectPasses passes = sortObjectsIntoPasses({o}, view, kQualityRender);
        EXPECT_EQ(!passes.depth.empty(), c.depth) << c.what;
        EXPECT_EQ(!passes.opaque.empty(), c.opaque) << c.what;
        EXPECT_EQ(!passes.transparent.empty(), c.transparent) << c.what;
        // The drawing reuses the styles the sorting found: the material's own style among them.
        ASSERT_EQ(passes.styles.size(), 1u) << c.what;
        EXPECT_NE(passes.styles[0] & (1u << c.style), 0u) << c.what;
    }
}

TEST(ScenePasses, StacksThatBlendInPartGoToTheBlendedPass) {
    // An opaque material whose stack item blends at half its amount, or at its full amount.
    for (const double amount : {0.5, 1.0}) {
        Studio studio;
        MaterialX* m = studio.addMaterial("m", kStyleStandard, 1.0f, 1.0f, 1.0f);
        ObjectP* o = studio.addObject("o", makeGrid(-5.0, -5.0, 5.0, 5.0, 0.0, 1, 1), m);
        dynamic_cast<MaterialStack*>(o->materialStackSet(true).at(0))->item(0)->blendingAmount =
            amount;
        RenderView view;
        view.isFinalRender = 1;
        const ObjectPasses passes = sortObjectsIntoPasses({o}, view, kQualityRender);
        EXPECT_EQ(!passes.transparent.empty(), amount < 1.0) << amount;
        EXPECT_FALSE(passes.opaque.empty()) << amount;
    }
}

TEST(ScenePasses, OpaqueNearestFirstTransparentFarthestFirst) {
    Studio studio;
    MaterialX* glass = studio.addMaterial("glass", kStyleStandard, 1.0f, 1.0f, 1.0f);
    glass->setTransparency(0.5);
    std::vector<Object*> objects;
    for (const double z : {-50.0, 40.0, 0.0}) {
        Object* o = studio.addObject(("o" + std::to_string(objects.size())).c_str(),
                                     makeGrid(-5.0, -5.0, 5.0, 5.0, z, 1, 1), glass);
        objects.push_back(o);
    }
    RenderView view;
    view.isFinalRender = 1;
    view.eyePosition = Vector3{0.0, 0.0, 100.0};
    ObjectPasses passes = sortObjectsIntoPasses(objects, view, kQualityRender);
    EXPECT_EQ(passes.opaque, (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(passes.transparent, (std::vector<int>{0, 2, 1}));
    // The shadow depth pass (the camera's aspect kept) draws everything in its depth pass only.
    view.keepCameraAspect = 1;
    passes = sortObjectsIntoPasses(objects, view, kQualityRender);
    EXPECT_EQ(passes.depth, (std::vector<int>{1, 2, 0}));
    EXPECT_TRUE(passes.opaque.empty());
    // A 2D view keeps the list's order.
    view.keepCameraAspect = 0;
    view.is2DView = 1;
    passes = sortObjectsIntoPasses(objects, view, kQualityRender);
    EXPECT_EQ(passes.opaque, (std::vector<int>{0, 1, 2}));
}

TEST_F(GLTest, DepthPrePassFillsHiddenLinesAndMattesCutThrough) {
    struct Case {
        const char* what;
        int style;
        bool fillMaterial;
        float red, green, blue;  // the centre pixel
    };
    // A red square at the back and the case's square over it; the background is black.
    const Case cases[] = {
        {"hidden line with a fill colour", kStyleHiddenLine, true, 0.0f, 0.0f, 1.0f},
        {"hidden line without", kStyleHiddenLine, false, 0.0f, 0.0f, 0.0f},
        {"matte in a final render", kStyleMatte, false, 0.0f, 0.0f, 0.0f},
        {"standard", kStyleAbsolute, false, 1.0f, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        Studio studio;
        MaterialX* red = studio.addMaterial("red", kStyleAbsolute, 1.0f, 0.0f, 0.0f);
        studio.addObject("back", makeGrid(-60.0, -60.0, 60.0, 60.0, -10.0, 1, 1), red);
        MaterialX* front = studio.addMaterial("frontMtl", c.style, 1.0f, 1.0f, 1.0f);
        const float blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        front->setHiddenFillColor(blue);
        front->setUseHiddenFillMaterial(c.fillMaterial);
        studio.addObject("front", makeGrid(-60.0, -60.0, 60.0, 60.0, 10.0, 1, 1), front);
        RenderView view = finalRenderView(16);
        GLFrame frame;
        ASSERT_EQ(renderFinalFrame(studio.scene, view, frame), 0);
        // Off the square's diagonal, where its two triangles' edges (the lines) do not pass.
        const float* p = frame.rgba.data() + (6 * 16 + 12) * 4;
        EXPECT_NEAR(p[0], c.red, 0.02f) << c.what;
        EXPECT_NEAR(p[1], c.green, 0.02f) << c.what;
        EXPECT_NEAR(p[2], c.blue, 0.02f) << c.what;
    }
}

namespace {

// One item of a part's stack: its material's colour, transparency and whether it is active.
struct LayerItem {
    float r, g, b;
    double transparency;
    bool active;
};

// Upright strips side by side across the view, strip k drawn with part k's stack of the given
// items; the centre row's pixel of each strip in a 32 x 32 final render over black.
std::vector<std::array<float, 3>> renderStrips(const std::vector<std::vector<LayerItem>>& parts) {
    Studio studio;
    PackedObjDB mesh;
    const auto n = static_cast<int>(parts.size());
    const float width = 100.0f / static_cast<float>(n);
    for (int k = 0; k < n; ++k) {
        const float x0 = -50.0f + width * static_cast<float>(k);
        const float x1 = x0 + width;
        const int base = mesh.vertexCount();
        const float corners[4][2] = {{x0, -60.0f}, {x1, -60.0f}, {x1, 60.0f}, {x0, 60.0f}};
        for (const auto& p : corners)
            mesh.addPackedVertex(p[0], p[1], 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
        const int first[3] = {base, base + 1, base + 2};
        const int second[3] = {base, base + 2, base + 3};
        mesh.appendPolygon(3, first, k, k, 0);
        mesh.appendPolygon(3, second, k, k, 0);
    }
    mesh.setFlags(PackedObjDB::kHasTexCoords | PackedObjDB::kHasNormals);
    ObjectP* strips = ObjectP::fromPackedGeometry(&studio.scene, "strips", mesh);
    int made = 0;
    for (const std::vector<LayerItem>& items : parts) {
        auto stack = std::make_unique<MaterialStack>();
        for (const LayerItem& i : items) {
            const std::string name = "m" + std::to_string(made++);
            MaterialX* m = studio.addMaterial(name.c_str(), kStyleAbsolute, i.r, i.g, i.b);
            m->setTransparency(i.transparency);
            // A flat colour needs no more than the smallest texture.
            m->setShaderTextureSize(8, 8);
            MaterialStackItem& item = stack->appendItem();
            item.setMaterial(m->nameHandle());
            item.mappingStyle = kMappingUV;
            item.active = i.active;
        }
        strips->materialStackSet(true).append(std::move(stack));
    }
    RenderView view = finalRenderView(32);
    GLFrame frame;
    EXPECT_EQ(renderFinalFrame(studio.scene, view, frame), 0);
    std::vector<std::array<float, 3>> out(parts.size());
    for (int k = 0; k < n; ++k) {
        const auto column =
            static_cast<int>((static_cast<float>(k) + 0.5f) * width * 32.0f / 100.0f);
        for (int ch = 0; ch < 3; ++ch)
            out[static_cast<size_t>(k)][static_cast<size_t>(ch)] =
                frame.rgba[static_cast<size_t>((16 * 32 + column) * 4 + ch)];
    }
    return out;
}

}  // namespace

TEST_F(GLTest, StackItemsAreDrawnInLayersOverTheOnesBelow) {
    const LayerItem red{1.0f, 0.0f, 0.0f, 0.0, true};
    const LayerItem green{0.0f, 1.0f, 0.0f, 0.0, true};
    const LayerItem blue{0.0f, 0.0f, 1.0f, 0.0, true};
    const LayerItem idleGreen{0.0f, 1.0f, 0.0f, 0.0, false};
    const LayerItem halfBlue{0.0f, 0.0f, 1.0f, 0.5, true};
    struct Case {
        const char* what;
        std::vector<LayerItem> items;  // one part's stack, drawn as one strip
        float expected[3];
    };
    // One object of six parts: its three layers draw the third only where a stack holds three.
    const Case cases[] = {
        {"one item", {red}, {1, 0, 0}},
        {"three items", {red, green, blue}, {0, 0, 1}},
        {"two items", {blue, green}, {0, 1, 0}},
        {"an inactive item leaves the one below", {red, idleGreen}, {1, 0, 0}},
        {"an inactive middle item", {blue, idleGreen, red}, {1, 0, 0}},
        {"one item again", {green}, {0, 1, 0}},
    };
    std::vector<std::vector<LayerItem>> parts;
    for (const Case& c : cases)
        parts.push_back(c.items);
    const auto got = renderStrips(parts);
    for (size_t k = 0; k < std::size(cases); ++k)
        for (size_t ch = 0; ch < 3; ++ch)
            EXPECT_NEAR(got[k][ch], cases[k].expected[ch], 0.02f)
                << cases[k].what << " channel " << ch;
    // A see-through item goes over the layer below in the blended pass as it goes over the
    // background: the share it takes alone over black (strip 2) is its share over red (strip 0).
    const auto blended = renderStrips({{red, halfBlue}, {green}, {halfBlue}});
    const float share = blended[2][2];
    EXPECT_GT(share, 0.1f);
    EXPECT_LT(share, 0.9f);
    EXPECT_NEAR(blended[0][0], 1.0f - share, 0.02f);
    EXPECT_NEAR(blended[0][2], share, 0.02f);
    EXPECT_NEAR(blended[1][1], 1.0f, 0.02f);
}

TEST(SceneItems, UnlitColoursByStyle) {
    struct Case {
        const char* what;
        int style;
        bool textured;  // a colour texture or the Cartoon ramp gives the colour
        float expected[4];
    };
    // A colour (0.8, 0.4, 0.2) of alpha 0.5, at opacity 0.6 on an object of visibility 0.5.
    const float colour[4] = {0.8f, 0.4f, 0.2f, 0.5f};
    const Case cases[] = {
        {"matte", kStyleMatte, false, {1.0f, 1.0f, 1.0f, 1.0f}},
        {"shadow catcher", kStyleShadowCatcher, false, {0.0f, 0.0f, 0.0f, 1.0f}},
        {"wireframe", kStyleWireframe, false, {0.8f, 0.4f, 0.2f, 0.3f}},
        {"hidden line", kStyleHiddenLine, false, {0.8f, 0.4f, 0.2f, 0.3f}},
        {"standard", kStyleStandard, false, {0.4f, 0.2f, 0.1f, 0.5f}},
        {"absolute", kStyleAbsolute, false, {0.4f, 0.2f, 0.1f, 0.5f}},
        // The texture's alpha carries the opacity, the ramp's does not.
        {"absolute under its colour texture", kStyleAbsolute, true, {0.5f, 0.5f, 0.5f, 0.5f}},
        {"cartoon under its ramp", kStyleCartoon, true, {0.5f, 0.5f, 0.5f, 0.3f}},
        {"matte, textured or not", kStyleMatte, true, {1.0f, 1.0f, 1.0f, 1.0f}},
        {"wireframe keeps its colour", kStyleWireframe, true, {0.8f, 0.4f, 0.2f, 0.3f}},
    };
    for (const Case& c : cases) {
        float out[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
        unlitItemColor(c.style, colour, 0.6, 0.5, c.textured, out);
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(out[k], c.expected[k], 1e-6f) << c.what << " " << k;
    }
}

TEST_F(GLTest, UnlitMaterialsShowTheirColourTexture) {
    // A grid-textured Absolute plate: drawn unlit (without the program) it shows the same grid
    // as the program draws, and at half opacity the same grid at half strength.
    struct Case {
        const char* what;
        double transparency;
    };
    const Case cases[] = {{"opaque", 0.0}, {"half see-through", 0.5}};
    GLSLSettings& settings = glslSettings();
    const GLSLSettings saved = settings;
    for (const Case& c : cases) {
        std::vector<float> pictures[2];
        for (int shaders = 0; shaders < 2; ++shaders) {
            settings.finalShaders = shaders == 1;
            Studio studio;
            MaterialX* grid = studio.addMaterial("grid", kStyleAbsolute, 1.0f, 1.0f, 1.0f);
            grid->setPreviewGrid();
            grid->setTransparency(c.transparency);
            grid->setShaderTextureSize(64, 64);
            studio.addObject("plate", makeGrid(-60.0, -60.0, 60.0, 60.0, 0.0, 4, 4), grid);
            RenderView view = finalRenderView(32);
            GLFrame frame;
            ASSERT_EQ(renderFinalFrame(studio.scene, view, frame), 0);
            pictures[shaders] = frame.rgba;
        }
        int close = 0;
        float lowest = 1.0f;
        float highest = 0.0f;
        for (size_t i = 0; i < pictures[0].size(); i += 4) {
            close += std::fabs(pictures[0][i] - pictures[1][i]) <= 8.0f / 255.0f ? 1 : 0;
            lowest = std::min(lowest, pictures[0][i]);
            highest = std::max(highest, pictures[0][i]);
        }
        EXPECT_GT(highest - lowest, 0.1f) << c.what << ": the grid shows";
        EXPECT_GE(close, 32 * 32 * 95 / 100) << c.what;
    }
    settings = saved;
}

TEST_F(GLTest, SeeThroughMaterialsMatchTheSoftwareRenderer) {
    // An orange plate filling the view over transparent black: both OpenGL roads (fixed-function
    // and program) give the software renderer's pixel, so the transparency counts once.
    const double transparencies[] = {0.25, 0.5, 0.75};
    GLSLSettings& settings = glslSettings();
    const GLSLSettings saved = settings;
    for (const double transparency : transparencies) {
        Studio studio;
        MaterialX* orange = studio.addMaterial("orange", kStyleAbsolute, 1.0f, 0.5f, 0.25f);
        orange->setTransparency(transparency);
        orange->setShaderTextureSize(8, 8);
        studio.addObject("plate", makeGrid(-60.0, -60.0, 60.0, 60.0, 0.0, 2, 2), orange);
        RenderView view = finalRenderView(16);

        RasterImage image(16, 16, RasterImage::kFloat);
        SoftwareRenderOptions options;
        options.cameraName = "cam";
        options.threads = 1;
        ASSERT_EQ(renderSoftwareFrame(image, studio.scene, view, options), 0);
        float expected[4];
        image.getPixel(8, 8, expected);
        EXPECT_NEAR(expected[3], 1.0 - transparency, 1e-3) << transparency;

        for (int shaders = 0; shaders < 2; ++shaders) {
            settings.finalShaders = shaders == 1;
            GLFrame frame;
            ASSERT_EQ(renderFinalFrame(studio.scene, view, frame), 0);
            const float* got = &frame.rgba[(8 * 16 + 8) * 4];
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR(got[k], expected[k], 2.0 / 255.0)
                    << "transparency " << transparency << (shaders == 1 ? " program" : " fixed")
                    << " component " << k;
        }
    }
    settings = saved;
}

TEST_F(GLTest, AntiAliasedEdgesCoverWhatTheSoftwareRendererCovers) {
    // A white plate whose edges cut pixels off their centres, anti-aliased three by three: both
    // renderers sample each pixel on the same grid centred in it, so every edge pixel keeps the
    // same share. A grid leaning to one corner moves every edge by a sixth of a pixel.
    Studio studio;
    MaterialX* white = studio.addMaterial("white", kStyleAbsolute, 1.0f, 1.0f, 1.0f);
    // 6.25 units a pixel: the edges fall 0.3 (left), 0.6 (right), 0.1 (bottom) and 0.9 (top)
    // into their pixels.
    studio.addObject("plate", makeGrid(-35.625, -24.375, 28.75, 43.125, 0.0, 1, 1), white);
    RenderView view = finalRenderView(16);
    view.antiAliasLevel = 3;
    RasterImage image(16, 16, RasterImage::kFloat);
    SoftwareRenderOptions options;
    options.cameraName = "cam";
    options.threads = 1;
    options.antiAliasLevel = 3;
    ASSERT_EQ(renderSoftwareFrame(image, studio.scene, view, options), 0);
    GLFrame frame;
    ASSERT_EQ(renderFinalFrame(studio.scene, view, frame), 0);
    int partial = 0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            float expected[4];
            // Both pictures keep the top line in row 0.
            image.getPixel(x, y, expected);
            const float got = frame.rgba[static_cast<size_t>(y * 16 + x) * 4 + 3];
            partial += expected[3] > 0.05f && expected[3] < 0.95f ? 1 : 0;
            EXPECT_NEAR(got, expected[3], 2.0 / 255.0) << "pixel " << x << ", " << y;
        }
    }
    EXPECT_GE(partial, 16);
}

TEST_F(GLTest, AveragedPassesKeepAnOpaqueColourWhole) {
    // An opaque orange plate filling the view, through the program, at every anti-aliasing
    // level: the average of the passes is the one pass's colour, level for level, and whole.
    GLSLSettings& settings = glslSettings();
    const GLSLSettings saved = settings;
    settings.finalShaders = true;
    for (const int level : {1, 2, 3, 4, 5}) {
        Studio studio;
        MaterialX* orange = studio.addMaterial("orange", kStyleAbsolute, 1.0f, 0.5f, 0.25f);
        studio.addObject("plate", makeGrid(-60.0, -60.0, 60.0, 60.0, 0.0, 1, 1), orange);
        RenderView view = finalRenderView(16);
        view.antiAliasLevel = level;
        GLFrame frame;
        ASSERT_EQ(renderFinalFrame(studio.scene, view, frame), 0);
        const float* p = &frame.rgba[(8 * 16 + 8) * 4];
        const int expected[4] = {255, 128, 64, 255};
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(std::lround(p[k] * 255.0f), expected[k])
                << "anti-aliasing " << level << ", component " << k;
    }
    settings = saved;
}

TEST_F(GLTest, UnlitMatteAndShadowCatcherCoverWhatLiesBehind) {
    struct Case {
        const char* what;
        int style;
        bool shaders;
        float red, green, blue;  // the centre pixel
    };
    // A red square at the back, the case's green square over it, in an editor view.
    const Case cases[] = {
        {"matte", kStyleMatte, true, 1.0f, 1.0f, 1.0f},
        {"shadow catcher without the program", kStyleShadowCatcher, false, 0.0f, 0.0f, 0.0f},
    };
    GLSLSettings& settings = glslSettings();
    const GLSLSettings saved = settings;
    for (const Case& c : cases) {
        settings.draftShaders = c.shaders;
        Studio studio;
        MaterialX* red = studio.addMaterial("red", kStyleAbsolute, 1.0f, 0.0f, 0.0f);
        studio.addObject("back", makeGrid(-60.0, -60.0, 60.0, 60.0, -10.0, 1, 1), red);
        MaterialX* front = studio.addMaterial("frontMtl", c.style, 0.0f, 1.0f, 0.0f);
        studio.addObject("front", makeGrid(-60.0, -60.0, 60.0, 60.0, 10.0, 1, 1), front);
        RenderView view = finalRenderView(16);
        view.isFinalRender = 0;
        GLFrame frame;
        ASSERT_EQ(renderFinalFrame(studio.scene, view, frame), 0);
        const float* p = frame.rgba.data() + (6 * 16 + 12) * 4;
        EXPECT_NEAR(p[0], c.red, 0.02f) << c.what;
        EXPECT_NEAR(p[1], c.green, 0.02f) << c.what;
        EXPECT_NEAR(p[2], c.blue, 0.02f) << c.what;
    }
    settings = saved;
}

TEST_F(GLTest, TwoDimensionalViewDrawsSurfacesUnlitAtTheirGhostOpacity) {
    // A dim red Standard square over the whole of a white 2D view: drawn unlit in its plain
    // colour whatever the lights, through the screen door of the ghost opacity of its selection
    // state, blended at that opacity. The other state's opacity is set apart to tell them apart.
    struct Case {
        const char* what;
        bool selected;
        double ghostSelected;
        double ghostUnselected;
        int covered;  // of the 32 x 32 pixels: the stipple of the ghost opacity
    };
    const Case cases[] = {
        {"unselected at 0", false, 1.0, 0.0, 0},
        {"selected at 0", true, 0.0, 1.0, 0},
        {"unselected at the default 0.25", false, 0.5, 0.25, 128},
        {"unselected at 0.5", false, 1.0, 0.5, 256},
        {"selected at 0.5", true, 0.5, 1.0, 256},
        {"unselected at 1", false, 0.0, 1.0, 1024},
        {"selected at 1", true, 1.0, 0.0, 1024},
    };
    for (const Case& c : cases) {
        Studio studio;
        MaterialX* red = studio.addMaterial("red", kStyleStandard, 0.5f, 0.0f, 0.0f);
        Object* square =
            studio.addObject("square", makeGrid(-500.0, -500.0, 500.0, 500.0, 0.0, 1, 1), red);
        if (c.selected) studio.scene.select(square, false);
        RenderView view = clearedView(32, 32, 1.0f);
        view.is2DView = 1;
        view.glRenderMode = 1;
        view.ghostOpacitySelected = c.ghostSelected;
        view.ghostOpacity = c.ghostUnselected;
        std::vector<unsigned char> pixels;
        ASSERT_EQ(drawIntoTarget(studio.scene, view, &pixels), 0) << c.what;
        const double v = c.selected ? c.ghostSelected : c.ghostUnselected;
        // The plain colour over white at the ghost opacity.
        const double plainRed = 255.0 * (0.5 * v + (1.0 - v));
        const double rest = 255.0 * (1.0 - v);
        int covered = 0;
        for (size_t i = 0; i < pixels.size(); i += 4) {
            const unsigned char* p = &pixels[i];
            if (p[0] == 255 && p[1] == 255 && p[2] == 255) continue;
            ++covered;
            EXPECT_NEAR(p[0], plainRed, 2.0) << c.what;
            EXPECT_NEAR(p[1], rest, 2.0) << c.what;
            EXPECT_NEAR(p[2], rest, 2.0) << c.what;
        }
        EXPECT_EQ(covered, c.covered) << c.what;
    }
}

TEST_F(GLTest, FixedFunctionLightingGivesTheMaterialsHighlight) {
    // Without the program a dark square lit head-on shows its specular brightness as a highlight;
    // a dull one stays dark.
    GLSLSettings& settings = glslSettings();
    const GLSLSettings saved = settings;
    settings.finalShaders = false;
    float red[2] = {0.0f, 0.0f};
    for (int shiny = 0; shiny < 2; ++shiny) {
        LitSquare square({{1, 1.0}});
        auto* m = dynamic_cast<MaterialX*>(square.studio.scene.findMaterial("white"));
        ASSERT_NE(m, nullptr);
        const float dark[4] = {0.1f, 0.1f, 0.1f, 1.0f};
        m->setColor(dark);
        m->setSpecular(300.0, shiny != 0 ? 0.8 : 0.0);
        GLFrame frame;
        red[shiny] = square.centreRed(frame);
    }
    settings = saved;
    EXPECT_LT(red[0], 0.2f);
    EXPECT_GT(red[1], red[0] + 0.5f);
}

TEST_F(GLTest, ProgramHighlightFollowsTheSoftwareRenderers) {
    // A dark shiny square seen head-on under a point light at an angle: the program's highlight
    // is the software renderer's, whatever the angle and sharpness. A highlight taken about the
    // mirrored light instead of the half-way vector falls off otherwise away from the peak. A
    // spot, pointing straight down, takes its highlight along its axis wherever it stands.
    struct Case {
        int type;        // 0 point, 2 spot
        double degrees;  // of the light from the square's normal, seen from its centre
        double sharpness;
    };
    const Case cases[] = {{0, 0.0, 8.0},   {0, 40.0, 8.0}, {0, 60.0, 8.0},
                          {0, 60.0, 80.0}, {0, 90.0, 8.0}, {2, 45.0, 8.0}};
    GLSLSettings& settings = glslSettings();
    const GLSLSettings saved = settings;
    settings.finalShaders = true;
    for (const Case& c : cases) {
        Studio studio;
        studio.ambient->setIntensity(0.0);
        studio.ambient->setVisible(false);
        auto* light = new LightX(&studio.scene, "light");
        light->setType(c.type);
        light->setIntensity(1.0);
        // Wide enough that the square's centre lies inside the spot's inner cone.
        light->setAngles(0, 80.0, 85.0);
        const double a = c.degrees * std::acos(-1.0) / 180.0;
        light->localTransform().setTranslate(0.0, 200.0 * std::sin(a), 200.0 * std::cos(a));
        MaterialX* dark = studio.addMaterial("dark", kStyleStandard, 0.1f, 0.1f, 0.1f);
        dark->setSpecular(c.sharpness, 1.0);
        studio.addObject("square", makeGrid(-60.0, -60.0, 60.0, 60.0, 0.0, 2, 2), dark);
        const RenderView view = finalRenderView(16);
        RasterImage image(16, 16, RasterImage::kFloat);
        SoftwareRenderOptions options;
        options.cameraName = "cam";
        options.threads = 1;
        ASSERT_EQ(renderSoftwareFrame(image, studio.scene, view, options), 0);
        float expected[4];
        image.getPixel(8, 8, expected);
        GLFrame frame;
        ASSERT_EQ(renderFinalFrame(studio.scene, view, frame), 0);
        const float* got = &frame.rgba[(8 * 16 + 8) * 4];
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(got[k], expected[k], 3.0 / 255.0)
                << "type " << c.type << " at " << c.degrees << " degrees, sharpness " << c.sharpness
                << ", component " << k;
    }
    settings = saved;
}

TEST(SceneItems, ScreenDoorPatternsByOpacity) {
    struct Case {
        double opacity;
        std::vector<uint32_t> words;  // the repeating rows
    };
    std::vector<uint32_t> clear(32, 0u);
    clear[0] = 0x80000000u;
    clear[8] = 0x00800000u;
    clear[16] = 0x00008000u;
    clear[24] = 0x00000080u;
    const Case cases[] = {
        {0.0, clear},
        {0.1, {0x88888888u, 0, 0, 0}},
        {0.25, {0, 0x22222222u, 0, 0x88888888u}},
        {0.6, {0x55555555u, 0, 0xAAAAAAAAu, 0}},
        {0.75, {0xAAAAAAAAu, 0x55555555u}},
        {0.99, {0xAAAAAAAAu, 0x55555555u}},
    };
    for (const Case& c : cases) {
        const std::array<uint8_t, 128> rows = screenDoorStipple(c.opacity);
        for (int r = 0; r < 32; ++r) {
            const uint32_t word = (uint32_t{rows[r * 4]} << 24) |
                                  (uint32_t{rows[r * 4 + 1]} << 16) |
                                  (uint32_t{rows[r * 4 + 2]} << 8) | rows[r * 4 + 3];
            EXPECT_EQ(word, c.words[static_cast<size_t>(r) % c.words.size()])
                << c.opacity << " row " << r;
        }
    }
}

namespace {

// How many pixels of the frame are lit: red above 0.3.
int litPixels(const GLFrame& frame) {
    int lit = 0;
    for (size_t i = 0; i < frame.rgba.size(); i += 4)
        lit += frame.rgba[i] > 0.3f ? 1 : 0;
    return lit;
}

}  // namespace

TEST_F(GLTest, SeeThroughObjectsShowThroughAScreenDoorInEditorViewsOnly) {
    // A white square at opacity 0.6 over black: an editor view lights one pixel in four; a final
    // render blends every pixel; a view that asks for no screen door draws them all.
    struct Case {
        const char* what;
        bool finalRender;
        bool noScreenDoor;
        int lit;  // of the 16 x 16 pixels
    };
    const Case cases[] = {
        {"editor", false, false, 64},
        {"final", true, false, 256},
        {"no screen door", false, true, 256},
    };
    for (const Case& c : cases) {
        Studio studio;
        MaterialX* white = studio.addMaterial("white", kStyleAbsolute, 1.0f, 1.0f, 1.0f);
        Object* square =
            studio.addObject("square", makeGrid(-60.0, -60.0, 60.0, 60.0, 0.0, 1, 1), white);
        square->setOpacity(0.6);
        RenderView view = finalRenderView(16);
        view.isFinalRender = c.finalRender ? 1 : 0;
        view.noScreenDoor = c.noScreenDoor ? 1 : 0;
        GLFrame frame;
        ASSERT_EQ(renderFinalFrame(studio.scene, view, frame), 0);
        EXPECT_EQ(litPixels(frame), c.lit) << c.what;
    }
}

namespace {

// A timeline whose every track is in the states the test gives.
class FixedSolo : public TrackSoloStates {
  public:
    TrackSoloReading read(Scene& /*scene*/, const std::vector<Object*>& objects) override {
        TrackSoloReading r;
        r.anySoloed = anySoloed;
        r.soloState.assign(objects.size(), static_cast<int8_t>(state));
        r.drawnNow.assign(objects.size(), drawn ? 1 : 0);
        return r;
    }
    bool anySoloed = false;
    int state = 1;
    bool drawn = true;
};

}  // namespace

TEST_F(GLTest, SoloedOffObjectsShowThroughDiagonalLines) {
    // A white square over black; the diagonal stipple lights one pixel in four.
    struct Case {
        const char* what;
        bool anySoloed;
        int state;  // the square's track: 0 on, 1 off, 2 ghost
        bool drawn;
        bool finalRender;
        bool memberLists;  // the view lists an object aside and the square as soloed off
        int lit;           // of the 16 x 16 pixels
    };
    const Case cases[] = {
        {"solo in force, own track off", true, 1, true, false, false, 64},
        {"solo in force, own track soloed", true, 0, true, false, false, 256},
        {"solo in force, own track ghosted", true, 2, true, false, false, 256},
        {"no solo", false, 1, true, false, false, 256},
        {"final render", true, 1, true, true, false, 256},
        {"hidden by the timeline", false, 1, false, false, false, 0},
        {"solo-off member of the view", false, 0, true, true, true, 64},
    };
    // The start-up installs the timeline's reader: start first, then stand in for it.
    started_program::start();
    TrackSoloStates* installed = trackSoloStates();
    FixedSolo solo;
    setTrackSoloStates(&solo);
    for (const Case& c : cases) {
        solo.anySoloed = c.anySoloed;
        solo.state = c.state;
        solo.drawn = c.drawn;
        Studio studio;
        MaterialX* white = studio.addMaterial("white", kStyleAbsolute, 1.0f, 1.0f, 1.0f);
        Object* square =
            studio.addObject("square", makeGrid(-60.0, -60.0, 60.0, 60.0, 0.0, 1, 1), white);
        Object* aside =
            studio.addObject("aside", makeGrid(900.0, 900.0, 960.0, 960.0, 0.0, 1, 1), white);
        RenderView view = finalRenderView(16);
        view.isFinalRender = c.finalRender ? 1 : 0;
        if (c.memberLists) {
            view.useObjectList = 1;
            view.objectList.append(aside->nameHandle());
            view.soloOffMembers.append(square->nameHandle());
        }
        GLFrame frame;
        ASSERT_EQ(renderFinalFrame(studio.scene, view, frame), 0);
        EXPECT_EQ(litPixels(frame), c.lit) << c.what;
        view.clearReferences();
    }
    setTrackSoloStates(installed);
}

TEST_F(GLTest, HiddenObjectsShowOnlyWhereTheViewAsksForThem) {
    // A white square listed as the view's member (so the timeline's test does not take it out
    // first), hidden itself or under a hidden parent.
    struct Case {
        const char* what;
        bool hidden;
        bool parentHidden;
        bool drawHidden;
        int lit;  // of the 16 x 16 pixels
    };
    const Case cases[] = {
        {"shown", false, false, false, 256},
        {"hidden", true, false, false, 0},
        {"under a hidden parent", false, true, false, 0},
        {"hidden, the view draws hidden objects", true, false, true, 256},
    };
    for (const Case& c : cases) {
        Studio studio;
        MaterialX* white = studio.addMaterial("white", kStyleAbsolute, 1.0f, 1.0f, 1.0f);
        ObjectP* parent =
            studio.addObject("parent", makeGrid(900.0, 900.0, 960.0, 960.0, 0.0, 1, 1), white);
        ObjectP* square =
            studio.addObject("square", makeGrid(-60.0, -60.0, 60.0, 60.0, 0.0, 1, 1), white);
        square->reparent(parent->nameHandle());
        square->setVisible(!c.hidden);
        parent->setVisible(!c.parentHidden);
        RenderView view = finalRenderView(16);
        view.drawHiddenObjects = c.drawHidden ? 1 : 0;
        view.useObjectList = 1;
        view.objectList.append(square->nameHandle());
        GLFrame frame;
        ASSERT_EQ(renderFinalFrame(studio.scene, view, frame), 0);
        EXPECT_EQ(litPixels(frame), c.lit) << c.what;
        view.clearReferences();
    }
}

TEST_F(GLTest, WireframeModeDrawsPolygonEdgesInTheWireColour) {
    // A square of two triangles, inside the view, drawn in the wireframe mode over black: its
    // edges and diagonal show in the wire colour, its inside stays black. Selected in a view that
    // shows object markers, the wires take three quarters of the primary selection colour. A 2D
    // view draws no wires.
    struct Case {
        const char* what;
        bool selected;
        bool markers;
        bool twoD;
        DrawingColor colour;
        float scale;
        int least;  // wire pixels at least
    };
    // Four sides and the diagonal of a square 16 pixels across, not its 256 inside; where the
    // selection box covers the sides, the diagonal.
    const Case cases[] = {
        {"plain", false, false, false, DrawingColor::wire, 1.0f, 40},
        {"selected without markers", true, false, false, DrawingColor::wire, 1.0f, 40},
        {"selected with markers", true, true, false, DrawingColor::primarySelection, 0.75f, 12},
        {"2D view", false, false, true, DrawingColor::wire, 0.0f, 0},
    };
    for (const Case& c : cases) {
        Studio studio;
        MaterialX* red = studio.addMaterial("red", kStyleAbsolute, 1.0f, 0.0f, 0.0f);
        Object* square =
            studio.addObject("square", makeGrid(-25.0, -25.0, 25.0, 25.0, 0.0, 1, 1), red);
        if (c.selected) studio.scene.select(square, false);
        RenderView view = clearedView(32, 32, 0.0f);
        view.glRenderMode = 0;
        view.showObjectMarkers = c.markers ? 1 : 0;
        view.is2DView = c.twoD ? 1 : 0;
        // Wires in green, to stand out from the black background.
        const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
        std::copy(green, green + 4, view.drawingColors[static_cast<int>(DrawingColor::wire)]);
        std::vector<unsigned char> pixels;
        ASSERT_EQ(drawIntoTarget(studio.scene, view, &pixels), 0);
        const float* expected = view.drawingColor(c.colour);
        int wires = 0;
        int others = 0;
        for (size_t i = 0; i < pixels.size(); i += 4) {
            if (pixels[i] == 0 && pixels[i + 1] == 0 && pixels[i + 2] == 0) continue;
            bool match = true;
            for (int k = 0; k < 3; ++k)
                match &= std::abs(pixels[i + k] - expected[k] * c.scale * 255.0f) <= 2.0f;
            (match ? wires : others) += 1;
        }
        // Where markers show, the selection box is drawn too, in the full selection colour.
        if (!c.markers) {
            EXPECT_EQ(others, 0) << c.what;
        }
        if (c.twoD) {
            EXPECT_EQ(wires, 0) << c.what;
        } else {
            EXPECT_GE(wires, c.least) << c.what;
            EXPECT_LE(wires, 100) << c.what;
        }
    }
}

TEST_F(GLTest, SelectionBoxesFrameTheCollectedObjectsUnderWhatIsDrawn) {
    // A selected red square inside the view, boxed in green: boxes frame the collected objects
    // only, and go in before the objects, so that a see-through plate in front shows them.
    enum Setup { kPlain, kOtherMemberListed, kObjectsOff, kUnderGlass };
    struct Case {
        const char* what;
        Setup setup;
        bool boxed;
    };
    const Case cases[] = {
        {"drawn and selected", kPlain, true},
        {"left out of the view's members", kOtherMemberListed, false},
        {"objects not drawn", kObjectsOff, false},
        {"under a see-through plate", kUnderGlass, true},
    };
    for (const Case& c : cases) {
        Studio studio;
        MaterialX* red = studio.addMaterial("red", kStyleAbsolute, 1.0f, 0.0f, 0.0f);
        Object* square =
            studio.addObject("square", makeGrid(-20.0, -20.0, 20.0, 20.0, 0.0, 1, 1), red);
        studio.scene.select(square, false);
        Object* other = nullptr;
        if (c.setup == kOtherMemberListed || c.setup == kUnderGlass) {
            MaterialX* glass = studio.addMaterial("glass", kStyleAbsolute, 0.0f, 0.0f, 1.0f);
            glass->setTransparency(0.5);
            // Over the whole view, or in a corner clear of the box.
            const double from = c.setup == kUnderGlass ? -50.0 : 30.0;
            other = studio.addObject("plate", makeGrid(from, from, 50.0, 50.0, 10.0, 1, 1), glass);
        }
        // A final drawing: the blended pass (rather than an editor view's screen door) shows
        // the plate.
        RenderView view = finalRenderView(32);
        view.showHelpers = 1;
        const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
        std::copy(green, green + 4,
                  view.drawingColors[static_cast<int>(DrawingColor::primarySelection)]);
        if (c.setup == kOtherMemberListed) {
            view.useObjectList = 1;
            view.objectList.append(other->nameHandle());
        }
        if (c.setup == kObjectsOff) view.drawObjects = 0;
        GLFrame frame;
        ASSERT_EQ(renderFinalFrame(studio.scene, view, frame), 0);
        int boxPixels = 0;
        for (size_t i = 0; i < frame.rgba.size(); i += 4)
            boxPixels += frame.rgba[i] < 0.15f && frame.rgba[i + 1] > 0.4f ? 1 : 0;
        if (c.boxed) {
            EXPECT_GE(boxPixels, 40) << c.what;
        } else {
            EXPECT_EQ(boxPixels, 0) << c.what;
        }
    }
}

TEST(PivotMarkers, WhichPivotsAViewMarks) {
    // A null "group" holding a square, a top-level null, a top-level square and a
    // text-block-free child square, in several selections and view switches.
    struct Case {
        const char* what;
        std::vector<const char*> selected;
        bool nullMarkers, pivots, allPivots, finalRender, playing;
        const char* pivotObject;
        std::vector<std::string> marks;  // name:l(arge)/s(mall):scale:thick
    };
    const Case cases[] = {
        {"selected null with a child",
         {"group"},
         true,
         false,
         true,
         false,
         false,
         "",
         {"group:l:1:1"}},
        {"a top-level null needs all pivots", {"group"}, true, false, false, false, false, "", {}},
        {"lone top-level null: no marker", {"lone"}, true, false, true, false, false, "", {}},
        {"null markers off", {"group"}, false, false, false, false, false, "", {}},
        {"pivots of selected objects",
         {"child", "square"},
         false,
         true,
         false,
         false,
         false,
         "",
         {"child:s:1:1"}},
        {"all pivots take the top-level primitive",
         {"square"},
         false,
         true,
         true,
         false,
         false,
         "",
         {"square:s:1:1"}},
        {"a child under a selected parent",
         {"group", "child"},
         false,
         true,
         true,
         false,
         false,
         "",
         {"group:s:1:1"}},
        {"the view's pivot object",
         {},
         false,
         false,
         false,
         false,
         false,
         "square",
         {"square:s:5:0"}},
        {"the pivot object selected is thick",
         {"square"},
         false,
         false,
         false,
         false,
         false,
         "square",
         {"square:s:5:1"}},
        {"no pivot object in a final render", {}, false, false, false, true, false, "square", {}},
        {"nothing while playing", {"group"}, true, true, false, false, true, "square", {}},
    };
    for (const Case& c : cases) {
        Studio studio;
        auto* group = new ObjectP(&studio.scene, "group");
        group->setPrimitiveType(kPrimitiveNull);
        auto* lone = new ObjectP(&studio.scene, "lone");
        lone->setPrimitiveType(kPrimitiveNull);
        Object* child =
            studio.addObject("child", makeGrid(-5.0, -5.0, 5.0, 5.0, 0.0, 1, 1), nullptr);
        child->setParentByName("group");
        studio.addObject("square", makeGrid(-5.0, -5.0, 5.0, 5.0, 0.0, 1, 1), nullptr);
        for (const char* name : c.selected)
            studio.scene.addToSelection(studio.scene.findObject(name), false, false, false);
        RenderView view;
        view.showHelpers = 1;
        view.showNullMarkers = c.nullMarkers ? 1 : 0;
        view.showPivots = c.pivots ? 1 : 0;
        view.showAllPivots = c.allPivots ? 1 : 0;
        view.isFinalRender = c.finalRender ? 1 : 0;
        view.pivotObjectName = c.pivotObject;
        std::vector<Object*> all;
        for (int i = 0; i < studio.scene.objectCount(); ++i)
            all.push_back(studio.scene.object(i));
        std::vector<std::string> marks;
        for (const PivotMarkerPlan& m : pivotMarkers(studio.scene, all, view, c.playing))
            marks.push_back(std::string(m.object->name()) + (m.large ? ":l:" : ":s:") +
                            std::to_string(static_cast<int>(m.scale)) + ":" +
                            (m.thick ? "1" : "0"));
        EXPECT_EQ(marks, c.marks) << c.what;
    }
}

namespace {

// A black block 20 units deep (deep enough for a pivot cross of full size) around its pivot.
PackedObjDB makeBlock() {
    PackedObjDB db = makeGrid(-8.0, -8.0, 8.0, 8.0, 10.0, 1, 1);
    const int base = db.vertexCount();
    const float corners[4][2] = {{-8.0f, -8.0f}, {8.0f, -8.0f}, {8.0f, 8.0f}, {-8.0f, 8.0f}};
    for (const auto& p : corners)
        db.addPackedVertex(p[0], p[1], -10.0f, 0.0f, 0.0f, 0.0f, 0.0f, -1.0f);
    const int first[3] = {base, base + 2, base + 1};
    const int second[3] = {base, base + 3, base + 2};
    db.appendPolygon(3, first, 0, 0, 0);
    db.appendPolygon(3, second, 0, 0, 0);
    return db;
}

// Timeline tracks that only say whether the animation plays; no rows.
class PlayingTracks : public MotionPathTracks {
  public:
    bool playing() override { return true; }
    void soloSummary(bool& anySoloed, bool& anyGhosted) override { anySoloed = anyGhosted = false; }
    int rowCount() override { return 0; }
    bool rowTrack(int, int&, int&, int&) override { return false; }
    bool segmentShowsPath(int, int) override { return false; }
    void segmentFrames(int, int, int& firstFrame, int& length) override { firstFrame = length = 0; }
    int elementCount(int, int) override { return 0; }
    PathElementFacts elementFacts(int, int, int) override { return {}; }
    void clearElementPath(int, int, int) override {}
    void clearSegmentPaths(int, int) override {}
    bool recordFrame(int, int, double, const std::vector<uint8_t>&, const std::vector<uint8_t>&,
                     bool) override {
        return false;
    }
    const std::vector<Vector3>& elementPath(int, int, int) override { return noPath_; }
    bool elementDrawn(int, int, int, bool&) override { return false; }
    double currentFrame() override { return 0.0; }
    void setFrame(double) override {}
    void hidePaths() override {}
    bool askToHidePaths() override { return false; }

  private:
    std::vector<Vector3> noPath_;
};

}  // namespace

TEST_F(GLTest, PivotCrossesMarkOnlyTheCollectedObjects) {
    // Two selected blocks, "left" and "right", in a view that shows the pivots of selected
    // objects in magenta: a block the view leaves out carries no cross.
    enum Setup { kAll, kLeftListed, kRightSoloOff, kRightHidden, kPlaying };
    struct Case {
        const char* what;
        Setup setup;
        bool left, right;  // which pivots are marked
    };
    const Case cases[] = {
        {"every object", kAll, true, true},
        {"only the left one listed", kLeftListed, true, false},
        {"the right one among the solo-off members", kRightSoloOff, true, true},
        {"the right one hidden", kRightHidden, true, false},
        {"while the timeline plays", kPlaying, false, false},
    };
    for (const Case& c : cases) {
        Studio studio;
        MaterialX* black = studio.addMaterial("black", kStyleAbsolute, 0.0f, 0.0f, 0.0f);
        Object* left = studio.addObject("left", makeBlock(), black);
        left->localTransform().setTranslate(-25.0, 0.0, 0.0);
        Object* right = studio.addObject("right", makeBlock(), black);
        right->localTransform().setTranslate(25.0, 0.0, 0.0);
        studio.scene.addToSelection(left, false, false, false);
        studio.scene.addToSelection(right, false, false, false);
        RenderView view = finalRenderView(64);
        view.showHelpers = 1;
        view.showPivots = 1;
        view.showAllPivots = 1;  // top-level blocks are marked too
        const float magenta[4] = {1.0f, 0.0f, 1.0f, 1.0f};
        std::copy(magenta, magenta + 4,
                  view.drawingColors[static_cast<int>(DrawingColor::particle)]);
        if (c.setup == kLeftListed || c.setup == kRightSoloOff) {
            view.useObjectList = 1;
            view.objectList.append(left->nameHandle());
        }
        if (c.setup == kRightSoloOff) view.soloOffMembers.append(right->nameHandle());
        if (c.setup == kRightHidden) right->setVisible(false);
        PlayingTracks playing;
        MotionPathTracks* installed = motionPathTracks();
        if (c.setup == kPlaying) setMotionPathTracks(&playing);
        GLFrame frame;
        const int drawn = renderFinalFrame(studio.scene, view, frame);
        setMotionPathTracks(installed);
        ASSERT_EQ(drawn, 0);
        int crossPixels[2] = {0, 0};  // left and right halves
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                const float* p = frame.rgba.data() + (static_cast<size_t>(y) * 64 + x) * 4;
                if (p[0] > 0.5f && p[1] < 0.2f && p[2] > 0.5f) ++crossPixels[x < 32 ? 0 : 1];
            }
        }
        EXPECT_EQ(crossPixels[0] > 0, c.left) << c.what << ": " << crossPixels[0];
        EXPECT_EQ(crossPixels[1] > 0, c.right) << c.what << ": " << crossPixels[1];
    }
}

TEST_F(GLTest, TwoDimensionalViewOutlinesExtrudedObjects) {
    // A 40-unit square face extruded flat, seen in the 2D view on white: its outline is drawn
    // in the outline colour (black) over the object's edge, twice as wide when selected.
    int edge[2] = {0, 0};
    for (int selected = 0; selected < 2; ++selected) {
        Studio studio;
        auto* face = new ProfileI(&studio.scene, "square");
        face->profilePort()->setOutline(
            curve_builders::outlineOf({curve_builders::square(-20, -20, 40)}));
        auto* flat = new ObjectXStyle(&studio.scene, "flat", ObjectXStyle::kAllParts);
        flat->setDepth(10.0);
        auto* letter = new ObjectX(&studio.scene, "letter");
        letter->setFace("square");
        letter->setStyle("flat");
        letter->pushPortSettings();
        if (selected != 0) studio.scene.select(letter, false);
        RenderView view = clearedView(64, 64, 1.0f);
        view.is2DView = 1;
        view.glRenderMode = 1;
        std::vector<unsigned char> pixels;
        ASSERT_EQ(drawIntoTarget(studio.scene, view, &pixels), 0);
        // The square spans x -20..20 of the 100-unit view: its left edge in pixel 19 of the
        // middle row, between white and the grey object.
        for (int x = 14; x <= 24; ++x)
            edge[selected] += pixels[(32 * 64 + x) * 4 + 1] < 100 ? 1 : 0;
    }
    EXPECT_EQ(edge[0], 1);
    EXPECT_EQ(edge[1], 2);
}

namespace {

// A cluster of no kind of its own: its members are objects of the scene.
class PlainCluster : public ObjectC {
  public:
    using ObjectC::ObjectC;
    void* gradients(int /*quality*/) override { return nullptr; }
    int mapPartIndexOfChild(Object* /*child*/, int part) override { return part; }
};

}  // namespace

TEST_F(GLTest, ClusterMembersAreDrawnOnceWhetherTheViewListsThemOrNot) {
    // A half see-through white plate over transparent black: drawn twice it would cover more.
    // The plate belongs to one or two clusters; the view lists some of them or draws everything.
    struct Case {
        const char* what;
        int clusters;                     // clusters holding the plate
        std::vector<const char*> listed;  // the view's members; none: every object
    };
    const Case cases[] = {
        {"every object", 1, {}},
        {"the cluster listed alone", 1, {"cluster0"}},
        {"the cluster and the plate listed", 1, {"cluster0", "plate"}},
        {"the plate listed before its cluster", 1, {"plate", "cluster0"}},
        {"two clusters share the plate", 2, {"cluster0", "cluster1"}},
        {"two clusters, every object", 2, {}},
    };
    auto render = [](int clusters, const std::vector<const char*>& listed) {
        Studio studio;
        MaterialX* white = studio.addMaterial("white", kStyleAbsolute, 1.0f, 1.0f, 1.0f);
        white->setTransparency(0.5);
        white->setShaderTextureSize(8, 8);
        studio.addObject("plate", makeGrid(-60.0, -60.0, 60.0, 60.0, 0.0, 2, 2), white);
        for (int k = 0; k < clusters; ++k)
            (new PlainCluster(&studio.scene, ("cluster" + std::to_string(k)).c_str()))
                ->addMember("plate");
        RenderView view = finalRenderView(16);
        view.useObjectList = listed.empty() ? 0 : 1;
        for (const char* name : listed)
            view.objectList.append(studio.scene.findObject(name)->nameHandle());
        GLFrame frame;
        EXPECT_EQ(renderFinalFrame(studio.scene, view, frame), 0);
        view.clearReferences();
        return std::vector<float>(frame.rgba.begin(), frame.rgba.begin() + 4);
    };
    const std::vector<float> once = render(0, {});
    ASSERT_GT(once[3], 0.3f);
    ASSERT_LT(once[3], 0.7f);
    for (const Case& c : cases) {
        const std::vector<float> got = render(c.clusters, c.listed);
        for (size_t k = 0; k < 4; ++k)
            EXPECT_NEAR(got[k], once[k], 1.0 / 255.0) << c.what << " component " << k;
    }
}

namespace {

// A flag on a small cloth, quick to simulate.
FlagCluster* smallFlag(Scene& scene) {
    auto* flag = new FlagCluster(&scene, "Flag.1");
    FlagUnit& unit = simFlagClothOf(*flag)->coupling.unit;
    unit.Nu = 6;
    unit.Nv = 5;
    unit.PreRollFrames = 12;
    return flag;
}

std::vector<Vector3> flagPlane(Scene& scene, FlagCluster& flag) {
    auto* plane = dynamic_cast<ObjectP*>(scene.findObject(flag.memberName("Flag").c_str()));
    PackedObjDB* mesh = plane != nullptr ? plane->dynGeometry(kQualityPreview, nullptr) : nullptr;
    std::vector<Vector3> points;
    for (int i = 0; mesh != nullptr && i < mesh->vertexCount(); ++i)
        points.push_back(mesh->vertex(i));
    return points;
}

double largestGap(const std::vector<Vector3>& a, const std::vector<Vector3>& b) {
    if (a.size() != b.size() || a.empty()) return 1e30;
    double gap = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
        gap = std::max(gap, (a[i] - b[i]).length());
    return gap;
}

}  // namespace

TEST_F(GLTest, FlagWhoseClothIsRedoneIsDrawnAtTheScenesFrame) {
    // A flag drawn in an editor view, and a twin brought by hand where the drawing should bring
    // it: a flag whose cloth is to be redone is drawn at the scene's current frame; a frame change
    // alone leaves it to the timeline.
    started_program::start();  // before the scenes, which take their animation settings from it
    Studio studio;
    auto* globals = dynamic_cast<AnimGlobals*>(studio.scene.animGlobals());
    ASSERT_NE(globals, nullptr);
    SceneX twinScene;
    FlagCluster* flag = smallFlag(studio.scene);
    FlagCluster* twin = smallFlag(twinScene);
    ASSERT_EQ(twin->rebuild(kQualityPreview), 0);
    const std::vector<Vector3> placed = flagPlane(twinScene, *twin);
    ASSERT_FALSE(placed.empty());
    ObjectSimulation* simulation = objectSimulation();
    ASSERT_NE(simulation, nullptr);

    struct Step {
        double frame;
        bool redone;  // the flag's cloth is to be redone
        bool moves;   // the twin's cloth moves at this step
    };
    const Step steps[] = {
        {0.0, true, true}, {20.0, false, false}, {20.0, true, true}, {7.5, true, true}};
    std::vector<Vector3> before = placed;
    for (const Step& step : steps) {
        globals->setCurrFrame(step.frame);
        if (step.redone) {
            flag->addDirtyBits(FlagCluster::kResimulateCloth);
            twin->addDirtyBits(FlagCluster::kResimulateCloth);
            ASSERT_EQ(twin->rebuild(kQualityPreview), 0);
            simulation->simulateToFrame(*twin, step.frame, true);
            ASSERT_EQ(twin->rebuild(kQualityPreview), 0);
        }
        const std::vector<Vector3> expected = flagPlane(twinScene, *twin);
        EXPECT_EQ(largestGap(expected, before) > 1e-3, step.moves) << step.frame;
        before = expected;
        RenderView view = clearedView(32, 32, 0.0f);
        ASSERT_EQ(drawIntoTarget(studio.scene, view), 0);
        EXPECT_LT(largestGap(flagPlane(studio.scene, *flag), expected), 1e-9)
            << "frame " << step.frame << (step.redone ? ", redone" : "");
    }

    // Without the service the redone cloth is drawn as its redo leaves it, at no frame.
    ViewSimulations* installed = viewSimulations();
    setViewSimulations(nullptr);
    globals->setCurrFrame(30.0);
    flag->addDirtyBits(FlagCluster::kResimulateCloth);
    twin->addDirtyBits(FlagCluster::kResimulateCloth);
    ASSERT_EQ(twin->rebuild(kQualityPreview), 0);
    RenderView view = clearedView(32, 32, 0.0f);
    const int drawn = drawIntoTarget(studio.scene, view);
    setViewSimulations(installed);
    ASSERT_EQ(drawn, 0);
    EXPECT_LT(largestGap(flagPlane(studio.scene, *flag), flagPlane(twinScene, *twin)), 1e-9);
}

TEST_F(GLTest, AFlagThatMakesItsPlaneAnewIsDrawnWithTheNewPlane) {
    // A flag read from a file makes its plane anew at its first rebuild (the plane's mesh type is
    // not saved), and the drawing is what asks for it: the drawing goes on with the new plane,
    // whether the view lists the objects or draws every one, and shows what the next one does.
    struct Case {
        const char* what;
        bool listed;  // the view lists the scene's objects
    };
    const Case cases[] = {{"every object", false}, {"the objects listed", true}};
    for (const Case& c : cases) {
        Studio studio;
        FlagCluster* flag = smallFlag(studio.scene);
        ASSERT_EQ(flag->rebuild(kQualityPreview), 0);
        auto* plane =
            dynamic_cast<ObjectP*>(studio.scene.findObject(flag->memberName("Flag").c_str()));
        ASSERT_NE(plane, nullptr);
        const uint64_t first = plane->serial();
        plane->setMeshType(plane->meshType() + 1);
        flag->addDirtyBits(FlagCluster::kPolesCapsChanged);
        RenderView view = clearedView(32, 32, 0.0f);
        view.useObjectList = c.listed ? 1 : 0;
        for (int i = 0; c.listed && i < studio.scene.objectCount(); ++i)
            view.objectList.append(studio.scene.object(i)->nameHandle());
        std::vector<unsigned char> drawn;
        ASSERT_EQ(drawIntoTarget(studio.scene, view, &drawn), 0) << c.what;
        const Object* made = studio.scene.findObject(flag->memberName("Flag").c_str());
        ASSERT_NE(made, nullptr) << c.what;
        EXPECT_NE(made->serial(), first) << c.what << ": the plane was kept";
        EXPECT_GT(std::count_if(drawn.begin(), drawn.end(), [](unsigned char b) { return b != 0; }),
                  0)
            << c.what << ": nothing drawn";
        std::vector<unsigned char> again;
        ASSERT_EQ(drawIntoTarget(studio.scene, view, &again), 0) << c.what;
        EXPECT_EQ(drawn, again) << c.what;
        view.clearReferences();
    }
}

TEST_F(GLTest, ViewsReadAFlagsClothThroughTheInstalledReader) {
    started_program::start();
    Studio studio;
    FlagCluster* flag = smallFlag(studio.scene);
    ObjectP* plain = studio.addObject("plain", makeGrid(-5.0, -5.0, 5.0, 5.0, 0.0, 1, 1), nullptr);
    ASSERT_EQ(flag->rebuild(kQualityPreview), 0);
    const ViewCloth* reader = viewCloth();
    ASSERT_NE(reader, nullptr);
    ClothReading cloth;
    EXPECT_FALSE(reader->readCloth(*plain, cloth));
    ASSERT_TRUE(reader->readCloth(*flag, cloth));
    const vlFlag& model = *simFlagClothOf(*flag)->coupling.cloth;
    ASSERT_EQ(cloth.positions.size(), model.particles.size());
    ASSERT_EQ(cloth.pinned.size(), cloth.positions.size());
    EXPECT_EQ(cloth.springEnds.size(), 2 * model.springs.size());
    // Each particle where the flag plane shows it, not where the cloth, ScaleX times the flag's
    // size, is simulated.
    const std::vector<Vector3> plane = flagPlane(studio.scene, *flag);
    ASSERT_EQ(plane.size(), cloth.positions.size());
    const Matrix4 world = studio.scene.findObject(flag->memberName("Flag").c_str())->worldMatrix();
    int pinned = 0;
    for (size_t i = 0; i < cloth.positions.size(); ++i) {
        EXPECT_LT((cloth.positions[i] - Matrix4::transformPoint(world, plane[i])).length(), 1e-4)
            << i;
        pinned += cloth.pinned[i];
    }
    EXPECT_GT(pinned, 0);  // the pole edge holds
    EXPECT_LT(pinned, static_cast<int>(cloth.positions.size()));

    // Pinned particles show blue while the cloth's release switch is off, in the particle colour
    // once it is on; free particles always show the particle colour.
    const RenderView view;
    const float* free = view.drawingColor(DrawingColor::particle);
    vlFlag& held = *simFlagClothOf(*flag)->coupling.cloth;
    for (const uint8_t release : {uint8_t{0}, uint8_t{1}}) {
        held.release = release;
        ASSERT_TRUE(reader->readCloth(*flag, cloth));
        EXPECT_EQ(cloth.released, release != 0);
        const ClothMarks marks = clothMarks(view, cloth);
        ASSERT_EQ(marks.points.size(), cloth.pinned.size());
        for (size_t i = 0; i < marks.points.size(); ++i) {
            const bool blue = cloth.pinned[i] != 0 && release == 0;
            const float want[3] = {blue ? 0.0f : free[0], blue ? 0.0f : free[1],
                                   blue ? 1.0f : free[2]};
            for (int k = 0; k < 3; ++k)
                EXPECT_FLOAT_EQ(marks.points[i].rgba[k], want[k])
                    << "particle " << i << ", release " << int{release};
        }
    }
    held.release = 0;
}

TEST_F(GLTest, SeeThroughObjectDrawsItsFarSurfacesFirstInTheirOwnMaterials) {
    // One object of two half see-through plates over transparent black: the near one red (part
    // 0, first in the mesh), the far one blue (part 1). Blended far first, the near red goes over
    // the blue: colour 0.5 red + 0.5 x (0.5 blue), alpha 0.5 + 0.5 x 0.5.
    Studio studio;
    PackedObjDB mesh;
    const double depths[2] = {10.0, -10.0};
    for (int part = 0; part < 2; ++part) {
        const auto z = static_cast<float>(depths[part]);
        const int base = mesh.vertexCount();
        const float corners[4][2] = {
            {-60.0f, -60.0f}, {60.0f, -60.0f}, {60.0f, 60.0f}, {-60.0f, 60.0f}};
        for (const auto& p : corners)
            mesh.addPackedVertex(p[0], p[1], z, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
        const int first[3] = {base, base + 1, base + 2};
        const int second[3] = {base, base + 2, base + 3};
        mesh.appendPolygon(3, first, part, part, 0);
        mesh.appendPolygon(3, second, part, part, 0);
    }
    mesh.setFlags(PackedObjDB::kHasTexCoords | PackedObjDB::kHasNormals);
    ObjectP* plates = ObjectP::fromPackedGeometry(&studio.scene, "plates", mesh);
    const float colours[2][3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    for (int part = 0; part < 2; ++part) {
        MaterialX* m = studio.addMaterial(part == 0 ? "red" : "blue", kStyleAbsolute,
                                          colours[part][0], colours[part][1], colours[part][2]);
        m->setTransparency(0.5);
        m->setShaderTextureSize(8, 8);
        plates->materialStackSet(true).append(MaterialStack::ofMaterial(m));
    }
    GLSLSettings& settings = glslSettings();
    const GLSLSettings saved = settings;
    const float expected[4] = {0.5f, 0.0f, 0.25f, 0.75f};
    for (int shaders = 0; shaders < 2; ++shaders) {
        settings.finalShaders = shaders == 1;
        RenderView view = finalRenderView(16);
        GLFrame frame;
        ASSERT_EQ(renderFinalFrame(studio.scene, view, frame), 0);
        const float* got = &frame.rgba[(8 * 16 + 8) * 4];
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(got[k], expected[k], 0.02f)
                << (shaders == 1 ? "program" : "fixed") << " component " << k;
    }
    settings = saved;
}

TEST_F(GLTest, ProfileViewDrawsTheEditedOutlinesInPlaceOfShadedObjects) {
    // The 40-unit square face of a flat letter and a 60-unit square bevel, on white, in the
    // 100-unit view: the face's left edge falls in pixel column 19, the bevel's in 12 or 13.
    struct Case {
        const char* what;
        bool selected;
        uint8_t editingBevel, bevelActive;
        bool faceEdge;
        int bevelDarkAtLeast, bevelDarkAtMost;
    };
    const Case cases[] = {
        {"selected, face only", true, 0, 0, true, 0, 0},
        {"not selected: nothing", false, 1, 1, false, 0, 0},
        {"active bevel, solid", true, 1, 1, true, 30, 80},
        {"inactive bevel, dashed", true, 1, 0, true, 10, 26},
    };
    for (const Case& c : cases) {
        Studio studio;
        auto* face = new ProfileI(&studio.scene, "square");
        face->profilePort()->setOutline(
            curve_builders::outlineOf({curve_builders::square(-20, -20, 40)}));
        auto* bevel = new ProfileI(&studio.scene, "bevel");
        bevel->profilePort()->setOutline(
            curve_builders::outlineOf({curve_builders::square(-30, -30, 60)}));
        auto* flat = new ObjectXStyle(&studio.scene, "flat", ObjectXStyle::kAllParts);
        flat->setDepth(10.0);
        auto* letter = new ObjectX(&studio.scene, "letter");
        letter->setFace("square");
        letter->setStyle("flat");
        letter->pushPortSettings();
        if (c.selected) studio.scene.select(letter, false);
        RenderView view = clearedView(64, 64, 1.0f);
        view.glRenderMode = 1;
        view.isProfileView = 1;
        view.editingOutline = 1;
        view.editedOutline = face;
        view.editingBevel = c.editingBevel;
        view.bevelIsActive = c.bevelActive;
        view.editedBevel = bevel;
        std::vector<unsigned char> pixels;
        ASSERT_EQ(drawIntoTarget(studio.scene, view, &pixels), 0);
        const auto green = [&](int x, int y) { return pixels[(y * 64 + x) * 4 + 1]; };
        int faceDark = 0;
        for (int x = 17; x <= 21; ++x)
            faceDark += green(x, 32) < 100 ? 1 : 0;
        EXPECT_EQ(faceDark > 0, c.faceEdge) << c.what;
        EXPECT_GT(green(32, 32), 240) << c.what;  // no shaded object inside
        int bevelDark = 0;
        for (int y = 14; y < 50; ++y)
            for (int x = 11; x <= 14; ++x)
                bevelDark += green(x, y) < 100 ? 1 : 0;
        EXPECT_GE(bevelDark, c.bevelDarkAtLeast) << c.what;
        EXPECT_LE(bevelDark, c.bevelDarkAtMost) << c.what;
    }
}

TEST_F(GLTest, ProfileViewBuildsNoMeshOfWhatItDoesNotOutline) {
    // A 2D view asks a primitive for its Render mesh, the finest; the bevel-profile view shades
    // nothing and outlines only extruded objects, so it leaves the primitive's mesh unbuilt.
    for (const int profile : {0, 1}) {
        Studio studio;
        auto* ball = new ObjectP(&studio.scene, "ball");
        ball->setPrimitiveType(kPrimitiveSphere);
        RenderView view = clearedView(32, 32, 1.0f);
        view.is2DView = 1;
        view.isProfileView = static_cast<uint8_t>(profile);
        ASSERT_EQ(drawIntoTarget(studio.scene, view), 0);
        EXPECT_EQ(ball->findPort("RenderPrimitive")->isUpToDate(), profile == 0)
            << "profile view " << profile;
    }
}

namespace {

// Counts the reports of a drawing and raises the abort flag at the one numbered `stopAt`.
struct ProgressCount : ProgressWatcher {
    int calls = 0;
    int stopAt = 0;
    void progressed(int /*done*/, int /*total*/) override {
        if (++calls == stopAt) setProgressAbort(true, 0);
    }
};

}  // namespace

TEST_F(GLTest, DrawingWithProgressStopsAtTheObjectWhoseReportAborts) {
    Studio studio;
    MaterialX* red = studio.addMaterial("red", kStyleStandard, 1.0f, 0.0f, 0.0f);
    for (int i = 0; i < 3; ++i)
        studio.addObject(("o" + std::to_string(i)).c_str(),
                         makeGrid(-40.0 + 30.0 * i, -5.0, -20.0 + 30.0 * i, 5.0, 0.0, 1, 1), red);
    const auto draw = [&](bool withProgress, int stopAt, int* result) {
        ProgressCount count;
        count.stopAt = stopAt;
        setProgressAbort(false, 0);
        std::optional<ProgressWatch> watch(std::in_place, &count);
        RenderView view = clearedView(32, 32, 0.0f);
        OffscreenTarget target;
        EXPECT_TRUE(target.create(32, 32, 8, true, 0));
        target.begin(true);
        GLint depthBefore = 0;
        GLint depthAfter = 0;
        glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &depthBefore);
        *result = drawScene(studio.scene, view, withProgress);
        glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &depthAfter);
        target.end();
        watch.reset();
        setProgressAbort(false, 0);
        EXPECT_EQ(depthAfter, depthBefore) << stopAt;
        return count.calls;
    };
    int result = 1;
    EXPECT_EQ(draw(false, 1, &result), 0);  // no progress asked: no reports
    EXPECT_EQ(result, 0);
    const int all = draw(true, 0, &result);
    EXPECT_EQ(result, 0);
    EXPECT_GE(all, 6);  // each object in the settings step and in its pass
    for (const int stopAt : {1, 4, all}) {
        EXPECT_EQ(draw(true, stopAt, &result), stopAt);
        EXPECT_EQ(result, -2) << stopAt;
    }
}

namespace {

class FixedOfflineState : public ViewOfflineState {
  public:
    bool offline() const override { return on; }
    bool on = false;
};

}  // namespace

TEST_F(GLTest, OfflineFrameIsDrawnOnlyWhileTheProgramIsOffline) {
    // The left bar of the offline frame tints the grey clear colour towards red; editor views and
    // views asking for the frame show it, and only while the installed state says offline.
    Studio studio;
    FixedOfflineState state;
    ViewOfflineState* installed = viewOfflineState();
    struct Case {
        bool editor;
        bool asked;  // showOfflineFrame
        bool installed;
        bool offline;
        bool tinted;
    };
    const Case cases[] = {
        {true, false, true, true, true},   {false, true, true, true, true},
        {true, true, true, true, true},    {false, false, true, true, false},
        {true, false, true, false, false}, {false, true, true, false, false},
        {true, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "editor " << c.editor << ", asked " << c.asked << ", installed "
                     << c.installed << ", offline " << c.offline);
        state.on = c.offline;
        setViewOfflineState(c.installed ? &state : nullptr);
        RenderView view = clearedView(64, 64, 0.5f);
        view.isEditorView = c.editor ? 1 : 0;
        view.showOfflineFrame = c.asked ? 1 : 0;
        std::vector<unsigned char> bytes;
        const int drawn = drawIntoTarget(studio.scene, view, &bytes);
        setViewOfflineState(installed);
        ASSERT_EQ(drawn, 0);
        // Middle of the left bar: 0.5 grey, or 0.1 red over it.
        const unsigned char* p = &bytes[(32 * 64 + 5) * 4];
        EXPECT_NEAR(p[0], c.tinted ? 140 : 128, 2);
        EXPECT_NEAR(p[1], c.tinted ? 115 : 128, 2);
        // The middle of the view is never touched.
        EXPECT_NEAR(bytes[(32 * 64 + 32) * 4], 128, 1);
    }
}
