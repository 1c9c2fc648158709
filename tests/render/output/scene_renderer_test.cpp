#include "render/output/scene_renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <new>
#include <stdexcept>
#include <vector>

#include "objects/object_p.h"
#include "platform/gl/gl_context.h"
#include "render/gl/gl_context_family.h"
#include "render/images/raster_image.h"
#include "scene/dag_node.h"
#include "scene/progress.h"
#include "scene/scene_x.h"
#include "tests/support/swapped_service.h"

namespace {

// A stand-in animation and software frame: the picture's red channel is the frame's distance
// from frame 10 (scaled), so that every pass can be told apart.
struct FakeAnimation : SceneAnimation {
    double frame = 10.0;
    bool moves = true;
    std::vector<double> visited;
    int renders = 0;
    int abortAtProgressCall = -1;
    int progressCalls = 0;
    bool throwInFrame = false;
    float alpha = 1.0f;
    double restoredTo = -1.0;
    bool failFrame = false;
    bool reorderInFrame = false;  // the frame moves the first object to the end of the list
    // Marked hidden for the render, as the track manager marks: the others cleared.
    Object* hidden = nullptr;
    // Not shown by the tracks, though left unmarked (an object in no track under a solo).
    Object* unshown = nullptr;
    std::vector<bool> marksSeen;  // each object's mark while the frame drew

    double currentFrame(Scene&) override { return frame; }
    void updateAnimation(Scene&, double t) override {
        frame = t;
        visited.push_back(t);
    }
    bool snapshotMoved(Scene&) override { return moves; }
    void setCurrentFrame(Scene&, double t) override {
        frame = t;
        restoredTo = t;
    }
    void markHiddenForRender(Scene& scene) override {
        for (int i = 0; i < scene.objectCount(); ++i)
            scene.object(i)->DAGNode::setFlag(DAGNodeFlags::noRender, scene.object(i) == hidden);
    }
    bool isObjectShown(Scene& scene, int objectIndex) override {
        return scene.object(objectIndex) != unshown;
    }
};

FakeAnimation* fake = nullptr;

int fakeFrame(RasterImage& image, Scene& scene, const RenderView&) {
    setProgressAbort(false, 0);
    ++fake->renders;
    fake->marksSeen.clear();
    for (int i = 0; i < scene.objectCount(); ++i)
        fake->marksSeen.push_back(scene.object(i)->DAGNode::hasFlag(DAGNodeFlags::noRender));
    if (fake->reorderInFrame) {
        Object* first = scene.detachObject(scene.object(0)->name());
        scene.insertObject(first, scene.objectCount());
    }
    if (fake->throwInFrame) throw std::bad_alloc();
    if (fake->failFrame) return -1;
    const float red = static_cast<float>((fake->frame - 10.0) * 1.5);
    const float rgba[4] = {red * fake->alpha, 0.25f * fake->alpha, 0.0f, fake->alpha};
    image.fill(rgba);
    return 0;
}

// Counts the reports and raises the abort flag at the one the test asks for, as Escape would.
class CountingWatcher : public ProgressWatcher {
  public:
    void progressed(int, int) override {
        if (fake->progressCalls++ == fake->abortAtProgressCall) setProgressAbort(true, 0);
    }
};

class SceneRendererTest : public ::testing::Test {
  protected:
    SceneRendererTest() {
        fake = &state;
        renderer.setSoftwareFrame(fakeFrame);
        renderer.setAnimation(&state);
        view.viewWidth = 4;
        view.viewHeight = 4;
        view.unpremultiplyImage = 0;
        setProgressAbort(false, 0);
    }
    ~SceneRendererTest() override {
        setProgressAbort(false, 0);
        fake = nullptr;
    }

    float pixel(const RasterImage& image, int x, int y, int channel) {
        float rgba[4];
        image.getPixel(x, y, rgba);
        return rgba[channel];
    }

    FakeAnimation state;
    LumiSceneRenderer renderer;
    SceneX scene;
    RenderView view;
};

TEST_F(SceneRendererTest, OnePassWithoutMotionBlur) {
    struct Case {
        int passes;
        double shutter;
    };
    const Case cases[] = {{1, 0.5}, {4, 0.0}, {0, 0.5}};
    for (const Case& c : cases) {
        state = FakeAnimation{};
        view.motionBlurPasses = c.passes;
        view.motionBlurShutter = c.shutter;
        auto image = renderer.renderFrame(scene, view);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(state.renders, 1) << c.passes << " " << c.shutter;
        EXPECT_TRUE(state.visited.empty());
        EXPECT_EQ(image->width(), 4);
    }
}

TEST_F(SceneRendererTest, MotionBlurAveragesTheSampledTimes) {
    view.motionBlurPasses = 3;
    view.motionBlurShutter = 0.5;
    auto image = renderer.renderFrame(scene, view);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(state.visited.size(), 2u);
    EXPECT_DOUBLE_EQ(state.visited[0], 10.0 + 0.5 / 3);
    EXPECT_DOUBLE_EQ(state.visited[1], 10.0 + 1.0 / 3);
    EXPECT_EQ(state.renders, 3);
    // Reds 0, 0.25 and 0.5: their mean.
    EXPECT_NEAR(pixel(*image, 1, 2, 0), 0.25f, 1e-6);
    EXPECT_NEAR(pixel(*image, 1, 2, 1), 0.25f, 1e-6);
    EXPECT_EQ(state.restoredTo, 10.0);

    // A static scene renders once and sums the same picture.
    state = FakeAnimation{};
    state.moves = false;
    auto still = renderer.renderFrame(scene, view);
    ASSERT_NE(still, nullptr);
    EXPECT_EQ(state.renders, 1);
    EXPECT_NEAR(pixel(*still, 0, 0, 0), 0.0f, 1e-6);

    // Over-bright passes clamp at 1.
    state = FakeAnimation{};
    state.frame = 11.0;
    auto bright = renderer.renderFrame(scene, view);
    ASSERT_NE(bright, nullptr);
    EXPECT_EQ(pixel(*bright, 0, 0, 0), 1.0f);
}

TEST_F(SceneRendererTest, FieldsInterleaveTwoTimes) {
    struct Case {
        int fields;
        bool firstFieldOnOddRows;
    };
    const Case cases[] = {{5, false}, {6, true}};
    for (const Case& c : cases) {
        state = FakeAnimation{};
        view.renderFields = c.fields;
        auto image = renderer.renderFrame(scene, view);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(state.renders, 2);
        ASSERT_EQ(state.visited.size(), 1u);
        EXPECT_EQ(state.visited[0], 10.5);
        for (int row = 0; row < 4; ++row) {
            const bool firstField = (row % 2 == 1) == c.firstFieldOnOddRows;
            EXPECT_NEAR(pixel(*image, 2, row, 0), firstField ? 0.0f : 0.75f, 1e-6)
                << "fields " << c.fields << " row " << row;
        }
        EXPECT_EQ(state.restoredTo, 10.0);
    }
}

// The caller's watch stops the render whether or not the view shows its progress: the render
// never puts a watcher of its own in the caller's place.
TEST_F(SceneRendererTest, EscapeDuringASecondPassGivesNoPicture) {
    for (const int showProgress : {0, 1}) {
        SCOPED_TRACE(showProgress);
        CountingWatcher counting;
        ProgressWatch watch(&counting);
        setProgressAbort(false, 0);
        state.progressCalls = 0;
        view.showProgress = static_cast<uint8_t>(showProgress);
        view.motionBlurPasses = 3;
        view.motionBlurShutter = 0.5;
        // Progress calls: after the first frame, after pass 0, then pass 1.
        state.abortAtProgressCall = 2;
        int32_t elapsed = -1;
        auto image = renderer.renderFrame(scene, view, &elapsed);
        EXPECT_EQ(image, nullptr);
        EXPECT_GE(elapsed, 0);
        EXPECT_EQ(state.restoredTo, 10.0);
        EXPECT_EQ(state.frame, 10.0);
    }
}

// Without a watch of its caller's, a view that shows its progress is watched by the render
// watcher the program registers, or by the program's watcher when there is none (Escape stops
// it); one that does not show its progress runs to its end.
TEST_F(SceneRendererTest, AViewShowingProgressIsWatchedByTheProgramsWatcher) {
    CountingWatcher program;
    CountingWatcher render;
    const ff_test::SwappedService<ProgressWatcher> keptProgram(progressWatcher, setProgressWatcher,
                                                               &program);
    view.motionBlurPasses = 3;
    view.motionBlurShutter = 0.5;
    for (ProgressWatcher* renderWatcher :
         {static_cast<ProgressWatcher*>(nullptr), static_cast<ProgressWatcher*>(&render)}) {
        const ff_test::SwappedService<ProgressWatcher> keptRender(
            renderProgressWatcher, setRenderProgressWatcher, renderWatcher);
        for (const int showProgress : {0, 1}) {
            SCOPED_TRACE(std::to_string(showProgress) + (renderWatcher ? " render" : " program"));
            setProgressAbort(false, 0);
            state.progressCalls = 0;
            state.abortAtProgressCall = 2;
            view.showProgress = static_cast<uint8_t>(showProgress);
            auto image = renderer.renderFrame(scene, view);
            EXPECT_EQ(image == nullptr, showProgress == 1);
            EXPECT_EQ(state.progressCalls > 0, showProgress == 1);
            EXPECT_FALSE(progressWatched());
        }
    }
}

TEST_F(SceneRendererTest, AnExceptionInTheFrameIsAnAllocationFailure) {
    state.throwInFrame = true;
    EXPECT_THROW(renderer.renderFrame(scene, view), std::bad_alloc);
    state.throwInFrame = false;
    view.viewWidth = -5;
    EXPECT_THROW(renderer.renderFrame(scene, view), std::bad_alloc);
}

// The animation's hidden-for-render marks hold while the frame draws, and so does a mark on
// what the animation does not show although it left it unmarked; every object's mark is back as
// it was once the render ends, however it ends, and also when the frame changed the order of the
// object list: a render leaves the scene as it was.
TEST_F(SceneRendererTest, HiddenForRenderMarksLastAsLongAsTheFrame) {
    Object* kept = ObjectP::createNullObject(&scene, "kept", 0);
    Object* soloedOut = ObjectP::createNullObject(&scene, "soloedOut", 0);
    Object* plain = ObjectP::createNullObject(&scene, "plain", 0);
    Object* inNoTrack = ObjectP::createNullObject(&scene, "inNoTrack", 0);
    // A mark the scene already had, which the animation clears for the frame.
    kept->DAGNode::setFlag(DAGNodeFlags::noRender, true);
    struct Case {
        const char* ending;
        bool fail, throws, reorders;
    };
    const Case cases[] = {{"done", false, false, false},
                          {"failed", true, false, false},
                          {"thrown", false, true, false},
                          {"reordered", false, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ending);
        state = FakeAnimation{};
        state.hidden = soloedOut;
        state.unshown = inNoTrack;
        state.failFrame = c.fail;
        state.throwInFrame = c.throws;
        state.reorderInFrame = c.reorders;
        if (c.throws) {
            EXPECT_THROW(renderer.renderFrame(scene, view), std::bad_alloc);
        } else {
            EXPECT_EQ(renderer.renderFrame(scene, view) == nullptr, c.fail);
        }
        EXPECT_EQ(state.marksSeen, (std::vector<bool>{false, true, false, true}));
        EXPECT_TRUE(kept->DAGNode::hasFlag(DAGNodeFlags::noRender));
        EXPECT_FALSE(soloedOut->DAGNode::hasFlag(DAGNodeFlags::noRender));
        EXPECT_FALSE(plain->DAGNode::hasFlag(DAGNodeFlags::noRender));
        EXPECT_FALSE(inNoTrack->DAGNode::hasFlag(DAGNodeFlags::noRender));
    }
}

TEST_F(SceneRendererTest, BackgroundAndAlpha) {
    struct Case {
        const char* name;
        uint8_t opaque;
        uint8_t straight;
        float expected[4];
    };
    // A half-covered red pixel: (0.5, 0, 0, 0.5) premultiplied, green 0.125.
    const Case cases[] = {
        {"kept premultiplied", 0, 0, {0.5f, 0.125f, 0.0f, 0.5f}},
        {"made straight", 0, 1, {1.0f, 0.25f, 0.0f, 0.5f}},
        {"over the background", 1, 1, {0.95f, 0.575f, 0.45f, 1.0f}},
    };
    for (const Case& c : cases) {
        state = FakeAnimation{};
        state.frame = 10.0 + 2.0 / 3.0;  // red 1
        state.alpha = 0.5f;
        view.flattenOntoBackground = c.opaque;
        view.unpremultiplyImage = c.straight;
        auto image = renderer.renderFrame(scene, view);
        ASSERT_NE(image, nullptr);
        for (int ch = 0; ch < 4; ++ch) {
            EXPECT_NEAR(pixel(*image, 3, 3, ch), c.expected[ch], 1e-6) << c.name << " " << ch;
        }
    }
}

TEST_F(SceneRendererTest, DepthPlaneAndTheOpenGLRoad) {
    view.auxiliaryValues = 1;
    auto image = renderer.renderFrame(scene, view);
    ASSERT_NE(image, nullptr);
    EXPECT_NE(image->auxValues(), nullptr);

    // The OpenGL road draws without the software frame (a scene without a camera: nothing).
    state = FakeAnimation{};
    view.renderType = 2;
    image = renderer.renderFrame(scene, view);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(state.renders, 0);
    EXPECT_EQ(pixel(*image, 1, 1, 3), 0.0f);
}

TEST_F(SceneRendererTest, WithoutOpenGLTheSoftwareRendererDrawsAndSaysWhyOnce) {
    destroyGLContexts();
    plat::setGLUnavailableForTesting(true);
    view.renderType = 2;
    for (int k = 0; k < 2; ++k) {
        state = FakeAnimation{};
        testing::internal::CaptureStderr();
        auto image = renderer.renderFrame(scene, view);
        const std::string told = testing::internal::GetCapturedStderr();
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(state.renders, 1);
        EXPECT_EQ(told.find("The OpenGL renderer is not available (EGL is not available)") !=
                      std::string::npos,
                  k == 0)
            << told;
    }
    plat::setGLUnavailableForTesting(false);
}

TEST(SceneRendererPresetsTest, RenderSizesConvertBetweenUnits) {
    struct Case {
        int from, to;
        double dpi, w, h;
        double outW, outH, pixelW, pixelH;
    };
    const Case cases[] = {
        {0, 2, 72, 100, 50, 100.0 / 72, 1.0, 100, 50},  // height raised to 1
        {0, 0, 72, 100, 50, 100, 50, 100, 50},
        {2, 0, 300, 2, 1, 600, 300, 600, 300},
        {2, 1, 300, 2, 1, 144, 72, 600, 300},
        {3, 2, 254, 25.4, 50.8, 1, 2, 254, 508},
        {1, 3, 72, 72, 36, 25.4, 12.7, 72, 36},
        {7, 0, 72, 3, 4, 3, 4, 3, 4},  // an unknown unit converts nothing
    };
    for (const Case& c : cases) {
        double w = c.w;
        double h = c.h;
        double pw = 0;
        double ph = 0;
        LumiSceneRenderer::convertRenderSize(c.from, c.to, c.dpi, w, h, pw, ph);
        EXPECT_NEAR(w, c.outW, 1e-9) << c.from << "->" << c.to;
        EXPECT_NEAR(h, c.outH, 1e-9) << c.from << "->" << c.to;
        EXPECT_NEAR(pw, c.pixelW, 1e-9) << c.from << "->" << c.to;
        EXPECT_NEAR(ph, c.pixelH, 1e-9) << c.from << "->" << c.to;
    }
}

TEST(SceneRendererPresetsTest, SetUpsWriteTheirFixedValues) {
    LumiSceneRenderer renderer;
    renderer.renderView().renderShadows = 1;
    renderer.renderView().shadowMapSize = 256;
    renderer.setAntiAliasPreset(13);
    EXPECT_EQ(renderer.antiAliasPresetIndex(), 13);
    renderer.setPixelAspectPreset(9);
    EXPECT_EQ(renderer.renderView().pixelAspect, 1.0);

    RenderView thumb;
    thumb.antiAliasLevel = 5;
    thumb.flattenOntoBackground = 1;
    renderer.setupThumbnailView(thumb, 64, 48);
    EXPECT_EQ(thumb.renderType, 1);
    EXPECT_EQ(thumb.viewWidth, 64);
    EXPECT_EQ(thumb.outputHeight, 48);
    EXPECT_EQ(thumb.antiAliasLevel, 3);
    EXPECT_EQ(thumb.flattenOntoBackground, 0);
    EXPECT_EQ(thumb.staticTime, 1);
    EXPECT_EQ(thumb.isFinalRender, 1);

    RenderView viewport;
    renderer.setupViewportView(viewport, 320, 240);
    EXPECT_EQ(viewport.renderType, 2);
    EXPECT_EQ(viewport.antiAliasLevel, 1);
    EXPECT_EQ(viewport.renderShadows, 1);
    EXPECT_EQ(viewport.shadowMapSize, 256);
    EXPECT_EQ(viewport.showLights, 1);

    RenderView opaque = renderer.renderView();
    opaque.pixelAspect = 2.0;
    renderer.setupOpaqueOutputView(opaque, 200, 100);
    EXPECT_EQ(opaque.pixelAspect, 1.0);
    EXPECT_EQ(opaque.outputWidth, 200);
    EXPECT_EQ(opaque.viewHeight, 100);
    EXPECT_EQ(opaque.flattenOntoBackground, 1);
    EXPECT_EQ(opaque.showProgress, 1);
    EXPECT_EQ(opaque.isFinalRender, 1);

    RenderView lighting;
    renderer.setupLightingViewerView(lighting, 10, 10);
    EXPECT_EQ(lighting.backgroundColor[3], 0.0f);
    EXPECT_EQ(lighting.glRenderMode, 0);
}

}  // namespace
