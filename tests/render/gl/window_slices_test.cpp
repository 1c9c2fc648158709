#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objects/object_p.h"
#include "platform/gl/gl_drawing_window.h"
#include "render/gl/multi_pass_renderer.h"
#include "scene/light_x.h"
#include "scene/render_view.h"
#include "tests/render/gl/gl_fixture.h"
#include "tests/render/software/software_test_support.h"

using namespace software_test_support;

namespace {

// A window that takes finished pictures as they are handed to it, without a context.
class PictureWindow final : public GLDrawingWindow {
  public:
    static constexpr int kWidth = 48;
    static constexpr int kHeight = 32;
    bool drawingHidden() const override { return false; }
    void drawingSize(int* width, int* height) const override {
        *width = kWidth;
        *height = kHeight;
    }
    bool beginWindowDrawing() override { return false; }
    void endWindowDrawing(bool) override {}
    bool showPicture(const unsigned char* rgba, int width, int height) override {
        shown.assign(rgba, rgba + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
        ++shows;
        return true;
    }
    std::vector<unsigned char> shown;
    int shows = 0;
};

// Overlapping balls of several sizes, every third see-through: opaque and blended passes both
// cross the slices' borders.
void addBalls(Studio& studio, int count) {
    for (int i = 0; i < count; ++i) {
        ObjectP* ball = ObjectP::createSphere(&studio.scene, ("ball " + std::to_string(i)).c_str(),
                                              6.0 + i % 5);
        ball->localTransform().setTranslate(-40.0 + 7.0 * (i % 12), -30.0 + 9.0 * (i / 12),
                                            -2.0 * i);
        ball->updateWorldMatrix();
        if (i % 3 == 2) ball->setOpacity(0.5);
        if (i % 7 == 0) studio.scene.addToSelection(ball, false, false, false);
    }
}

}  // namespace

// However small the slices, the picture the last one shows is the one-pass picture byte for byte,
// in every drawing mode, with the marks drawn under and over the objects; a slice shows nothing
// before the last, and a budget the picture fits draws it in one. With its share for every object
// (each slice repeats the set-up over all of them), however small the budget asked, a slice draws
// that much: the slices follow the picture's triangles, not its objects times its triangles.
TEST_F(GLTest, SlicedPictureEqualsTheOnePassPicture) {
    struct Case {
        const char* what;
        int mode;
        uint8_t finalRender;
        uint8_t marks;  // grid, helpers and object markers
        int64_t trianglesPerSlice;
        int64_t trianglesPerObject;
    };
    const Case cases[] = {
        {"shaded, an object a slice", 2, 0, 0, 1, 0},
        {"shaded with marks, a few objects a slice", 2, 0, 1, 4'000, 0},
        {"final render, see-through blended", 2, 1, 0, 3'000, 0},
        {"flat", 1, 0, 1, 5'000, 0},
        {"wireframe", 0, 0, 1, 2'000, 0},
        {"a budget the picture fits", 2, 0, 1, 100'000'000, 0},
        {"a share for every object, however small the budget", 2, 0, 0, 1, 160},
    };
    Studio studio;
    addBalls(studio, 36);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RenderView view = clearedView(PictureWindow::kWidth, PictureWindow::kHeight, 0.25f);
        view.glRenderMode = c.mode;
        view.isFinalRender = c.finalRender;
        view.showGrid = view.showHelpers = view.showObjectMarkers = c.marks;
        MultiPassRenderer renderer;
        PictureWindow whole;
        RenderView wholeView = view;
        ASSERT_EQ(renderer.renderToWindow(whole, studio.scene, wholeView, true, false), 0);
        ASSERT_FALSE(whole.shown.empty());

        PictureWindow sliced;
        WindowSlices slices;
        slices.scene.trianglesPerSlice = c.trianglesPerSlice;
        slices.scene.trianglesPerObject = c.trianglesPerObject;
        int count = 0;
        do {
            RenderView sliceView = view;
            ASSERT_EQ(renderer.renderWindowSlice(sliced, studio.scene, sliceView, slices), 0);
            ++count;
            EXPECT_EQ(sliced.shows, slices.finished() ? 1 : 0) << "after slice " << count;
        } while (!slices.finished() && count < 1000);
        ASSERT_TRUE(slices.finished());
        if (c.trianglesPerSlice >= 100'000'000) {
            EXPECT_EQ(count, 1);
        } else {
            EXPECT_GT(count, 4);
        }
        // Each slice but the last stops only when its next ball would pass the share, and no
        // ball takes half of it: more than half of every slice's share is drawn.
        if (c.trianglesPerObject > 0) {
            EXPECT_LE(count, 2 * slices.scene.triangles / (c.trianglesPerObject * 36) + 1)
                << slices.scene.triangles << " triangles";
        }
        EXPECT_TRUE(sliced.shown == whole.shown) << "the sliced picture differs";
        renderer.release();
    }
}

// A restarted set of slices begins a new picture: one edited between slices shows the edit, and
// equals the one-pass picture of the edited scene.
TEST_F(GLTest, RestartedSlicesShowTheEditedScene) {
    Studio studio;
    addBalls(studio, 24);
    RenderView view = clearedView(PictureWindow::kWidth, PictureWindow::kHeight, 0.25f);
    view.glRenderMode = 2;
    MultiPassRenderer renderer;
    PictureWindow before;
    RenderView beforeView = view;
    ASSERT_EQ(renderer.renderToWindow(before, studio.scene, beforeView, true, false), 0);

    PictureWindow sliced;
    WindowSlices slices;
    slices.scene.trianglesPerSlice = 3'000;
    slices.scene.trianglesPerObject = 0;
    for (int k = 0; k < 3; ++k) {
        RenderView sliceView = view;
        ASSERT_EQ(renderer.renderWindowSlice(sliced, studio.scene, sliceView, slices), 0);
    }
    ASSERT_FALSE(slices.finished());
    // The first balls, drawn already, move away.
    for (int i = 0; i < 4; ++i) {
        studio.scene.object(i)->localTransform().setTranslate(200.0, 200.0, 0.0);
        studio.scene.object(i)->updateWorldMatrix();
    }
    slices.restart();
    int count = 0;
    while (!slices.finished() && count++ < 1000) {
        RenderView sliceView = view;
        ASSERT_EQ(renderer.renderWindowSlice(sliced, studio.scene, sliceView, slices), 0);
    }
    PictureWindow after;
    RenderView afterView = view;
    ASSERT_EQ(renderer.renderToWindow(after, studio.scene, afterView, true, false), 0);
    EXPECT_TRUE(after.shown != before.shown) << "the edit changed nothing";
    EXPECT_TRUE(sliced.shown == after.shown) << "the restarted slices kept the old picture";
    renderer.release();
}

// A picture with a shadow is drawn whole whatever the slices' budget (each slice would draw the
// whole shadow map again), and it is the one-pass picture; slices begun before the shadow's light
// was turned on begin again.
TEST_F(GLTest, AShadowedPictureIsDrawnInOneSlice) {
    Studio studio;
    addBalls(studio, 24);
    auto* sun = new LightX(&studio.scene, "sun");
    sun->setType(1);
    RenderView view = clearedView(PictureWindow::kWidth, PictureWindow::kHeight, 0.25f);
    view.glRenderMode = 2;
    view.renderShadows = 1;
    view.shadowMapSize = 64;
    MultiPassRenderer renderer;
    PictureWindow sliced;
    WindowSlices slices;
    slices.scene.trianglesPerSlice = 3'000;
    slices.scene.trianglesPerObject = 0;
    RenderView firstView = view;
    ASSERT_EQ(renderer.renderWindowSlice(sliced, studio.scene, firstView, slices), 0);
    ASSERT_FALSE(slices.finished()) << "without a shadow the picture takes several slices";

    sun->setCastsShadow(true);
    PictureWindow whole;
    RenderView wholeView = view;
    ASSERT_EQ(renderer.renderToWindow(whole, studio.scene, wholeView, true, false), 0);
    RenderView sliceView = view;
    ASSERT_EQ(renderer.renderWindowSlice(sliced, studio.scene, sliceView, slices), 0);
    EXPECT_TRUE(slices.finished()) << "the shadowed picture was left in slices";
    EXPECT_EQ(sliced.shows, 1);
    EXPECT_TRUE(sliced.shown == whole.shown) << "the shadowed picture differs";
    renderer.release();
}
