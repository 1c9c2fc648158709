/*
 * Drives the multi-pass renderer with a recording pass drawer and a recording animation instead of
 * real scene drawing, so that the number, jitter, frame time and averaged colour of the passes can
 * be checked exactly. A global recorder ties the two together: the animation writes its frame, and
 * the drawer reads that frame, logs the pass and clears the target to a colour that tells which
 * kind of pass it was. The fixture resets the recorder and installs both hooks before each test.
 * Later tests count live GL objects, renew the GL contexts under a renderer that is kept, and
 * render with GL unavailable.
 */
#include "render/gl/multi_pass_renderer.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/gl/gl_context.h"
#include "platform/gl/gl_drawing_window.h"
#include "render/gl/gl_calls.h"
#include "scene/camera_x.h"
#include "scene/render_view.h"
#include "scene/scene_animation.h"
#include "scene/scene_x.h"
#include "tests/render/gl/gl_fixture.h"

namespace {

struct Pass {
    double jitterX;
    double jitterY;
    double frame;
};

// What the recording drawer saw, and the scene's frame as the time hooks keep it.
struct Recorder {
    std::vector<Pass> passes;
    double frame = 0.0;
};
// Global because the pass drawer is handed only the scene and the view, and so has nowhere else to
// leave what it saw.
Recorder recorder;

// Logs the pass before colouring it. The test for a fractional frame comes first, so a pass
// between whole frames is green whatever its jitter. Without anti-aliasing the jitter is 0 and the
// pass is blue; with two-way anti-aliasing -0.25 gives red and 0.25 blue. The 0 returned is the
// success value the renders are expected to pass on.
int recordPass(Scene&, RenderView& view) {
    recorder.passes.push_back({view.jitterX, view.jitterY, recorder.frame});
    // Red for the left column of jitters, blue for the others; green a half frame later.
    if (recorder.frame != std::floor(recorder.frame))
        glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    else if (view.jitterX < -0.2)
        glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    else
        glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    return 0;
}

// An animation that only keeps the frame it was moved to.
class RecordingAnimation final : public SceneAnimation {
  public:
    double currentFrame(Scene&) override { return recorder.frame; }
    // Setting the frame and updating the animation both store it, so the recorder follows the time
    // whichever of the two the renderer calls.
    void setCurrentFrame(Scene&, double frame) override { recorder.frame = frame; }
    void updateAnimation(Scene&, double frame) override { recorder.frame = frame; }
    bool snapshotMoved(Scene&) override { return false; }
};
RecordingAnimation recordingAnimation;

// Points at the file's own animation object, which outlives every test's renderer.
GLSceneTime recordingTime() {
    GLSceneTime t;
    t.animation = &recordingAnimation;
    return t;
}

}  // namespace

// The starting point of each test is an 8 x 4 final render without anti-aliasing, which takes a
// single pass; a test then switches on the effects it is about.
class MultiPassTest : public GLTest {
  protected:
    void SetUp() override {
        GLTest::SetUp();
        recorder = Recorder();
        renderer.setPassDrawer(recordPass);
        renderer.setSceneTime(recordingTime());
        view.viewWidth = 8;
        view.viewHeight = 4;
        view.isFinalRender = 1;
        view.antiAliasLevel = 1;
    }
    void TearDown() override {
        // Members are destroyed only after TearDown, so the renderer's GL objects are released
        // here, ahead of the base fixture's own teardown.
        renderer.release();
        GLTest::TearDown();
    }
    SceneX scene;
    RenderView view;
    MultiPassRenderer renderer;
    GLFrame frame;
};

TEST_F(MultiPassTest, PassPlansOfTheEffects) {
    struct Case {
        int antiAlias;
        int blurPasses;
        double shutter;
        // A real number whose fraction is dropped: 2.7 counts as 2 and gives 2 x 2 = 4 draws,
        // where rounding up would give 3 x 3 = 9.
        double focusSamples;
        uint8_t finalRender;
        size_t draws;
    };
    const Case cases[] = {
        {1, 1, 0.5, 1.0, 1, 1},    // no effect
        {3, 1, 0.5, 1.0, 1, 9},    // 3 x 3 jitters
        {3, 1, 0.5, 1.0, 0, 1},    // an interactive view anti-aliases by multisampling
        {1, 4, 0.5, 1.0, 1, 4},    // four shutter samples
        {1, 4, 0.0, 1.0, 1, 1},    // a closed shutter blurs nothing
        {1, 1, 0.5, 2.7, 1, 4},    // 2 x 2 tilts
        {3, 4, 0.5, 2.0, 1, 144},  // 4 x 2^2 x 3^2
    };
    for (const Case& c : cases) {
        // The view is shared by the cases, so each one clears the log and writes all five
        // settings; otherwise an effect of the row before would multiply into its count.
        recorder = Recorder();
        view.antiAliasLevel = c.antiAlias;
        view.motionBlurPasses = c.blurPasses;
        view.motionBlurShutter = c.shutter;
        view.depthOfFieldSamples = c.focusSamples;
        view.isFinalRender = c.finalRender;
        ASSERT_EQ(renderer.renderToImage(frame, scene, view), 0);
        EXPECT_EQ(recorder.passes.size(), c.draws)
            << "AA " << c.antiAlias << " MB " << c.blurPasses << " DOF " << c.focusSamples;
    }
}

TEST_F(MultiPassTest, AntiAliasJittersThreeByThree) {
    view.antiAliasLevel = 3;
    ASSERT_EQ(renderer.renderToImage(frame, scene, view), 0);
    // The samples sit in the middle of the pixel's thirds, centred on its centre.
    const double steps[3] = {-1.0 / 3.0, 0.0, 1.0 / 3.0};
    ASSERT_EQ(recorder.passes.size(), 9u);
    // The jitter across changes fastest: pass j * 3 + i has step i across and step j up, so pass 6
    // (j 2, i 0) is at (-1/3, 1/3).
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            const Pass& p = recorder.passes[static_cast<size_t>(j * 3 + i)];
            EXPECT_NEAR(p.jitterX, steps[i], 1e-4);
            EXPECT_NEAR(p.jitterY, steps[j], 1e-4);
        }
    }
}

TEST_F(MultiPassTest, MotionBlurSamplesTheShutterAndReturns) {
    // A start other than 0 shows that the samples are offsets from the current frame and that the
    // scene returns to it.
    recorder.frame = 10.0;
    view.motionBlurPasses = 4;
    view.motionBlurShutter = 0.5;
    ASSERT_EQ(renderer.renderToImage(frame, scene, view), 0);
    // Sample k lies at k * shutter / passes, here steps of 0.5 / 4 = 0.125. The shutter's end at
    // 0.5 is not itself a sample.
    const double offsets[4] = {0.0, 0.125, 0.25, 0.375};
    ASSERT_EQ(recorder.passes.size(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(recorder.passes[static_cast<size_t>(i)].frame, 10.0 + offsets[i]);
    EXPECT_DOUBLE_EQ(recorder.frame, 10.0);
}

TEST_F(MultiPassTest, PassesAreAveraged) {
    view.antiAliasLevel = 2;  // jitters -0.25 (red) and 0.25 (blue) across
    ASSERT_EQ(renderer.renderToImage(frame, scene, view), 0);
    ASSERT_EQ(frame.rgba.size(), 8u * 4u * 4u);
    // Two of the four passes are red and two are blue, so each pixel averages to (0.5, 0, 0.5)
    // with full alpha. Half lies between the 8-bit steps 127 and 128, hence the wider tolerance
    // for red and blue.
    for (size_t p = 0; p < frame.rgba.size(); p += 4) {
        EXPECT_NEAR(frame.rgba[p], 0.5f, 1.5f / 255.0f);
        EXPECT_NEAR(frame.rgba[p + 1], 0.0f, 1.0f / 255.0f);
        EXPECT_NEAR(frame.rgba[p + 2], 0.5f, 1.5f / 255.0f);
        EXPECT_NEAR(frame.rgba[p + 3], 1.0f, 1.0f / 255.0f);
    }
}

TEST_F(MultiPassTest, FieldsInterleaveRowsOfTwoRenders) {
    struct Case {
        int fields;
        size_t draws;
        int greenFromBottom;  // first row (from the bottom) taken from the later field; -1 none
    };
    // Value 4 renders one whole picture. Values 5 and 6 render twice and differ in which rows the
    // later field fills: rows 1 and 3 from the bottom for 5, rows 0 and 2 for 6.
    const Case cases[] = {{4, 1, -1}, {5, 2, 1}, {6, 2, 0}};
    for (const Case& c : cases) {
        recorder = Recorder();
        view.renderFields = c.fields;
        ASSERT_EQ(renderer.renderToImage(frame, scene, view), 0);
        EXPECT_EQ(recorder.passes.size(), c.draws);
        for (int fromBottom = 0; fromBottom < 4; ++fromBottom) {
            // The image's rows run from the top, so a row counted from the bottom is turned round.
            // Row 1 from the bottom is image row 2, and the green of its first pixel is at 2 * 8 *
            // 4 + 1 = 65.
            const float green = frame.rgba[static_cast<size_t>(3 - fromBottom) * 8 * 4 + 1];
            // The later field is drawn at a half frame, which the pass drawer paints green; the
            // other rows are blue and have no green.
            const bool later = c.greenFromBottom >= 0 && fromBottom % 2 == c.greenFromBottom;
            EXPECT_FLOAT_EQ(green, later ? 1.0f : 0.0f) << c.fields << " row " << fromBottom;
        }
        // The later field moved the scene on by half a frame, so this checks that it was moved
        // back.
        EXPECT_DOUBLE_EQ(recorder.frame, 0.0);
    }
}

TEST_F(MultiPassTest, HundredRendersLeaveNoObjectBehind) {
    // Taken before the first render, when the renderer has not yet made any targets.
    const int before = glLiveObjectCount();
    view.antiAliasLevel = 2;
    view.motionBlurPasses = 2;
    for (int k = 0; k < 100; ++k) {
        // Sizes and counts change now and then, so targets are rebuilt as well as kept.
        view.viewWidth = 8 + (k / 25) * 2;
        // The width goes through 8, 10, 12 and 14, a new one every 25 renders, while the number of
        // tilts changes with each render.
        view.depthOfFieldSamples = k % 2 == 0 ? 1.0 : 2.0;
        ASSERT_EQ(renderer.renderToImage(frame, scene, view), 0);
    }
    // The renderer keeps its targets between renders, so the count can only return to its start
    // after the release.
    renderer.release();
    EXPECT_EQ(glLiveObjectCount(), before);
}

TEST_F(MultiPassTest, SameFrameTwiceGivesTheSameBytes) {
    view.antiAliasLevel = 3;
    view.depthOfFieldSamples = 2.0;
    ASSERT_EQ(renderer.renderToImage(frame, scene, view), 0);
    GLFrame again;
    ASSERT_EQ(renderer.renderToImage(again, scene, view), 0);
    // Each picture sums 2 x 2 x 3 x 3 = 36 passes. The floats are compared exactly, so anything
    // left over from the first picture's accumulation would show in the second.
    EXPECT_EQ(frame.rgba, again.rgba);
}

namespace {

// A window without a screen: its own context (outside the family, as a real window's is) draws
// into a frame buffer that endWindowDrawing reads back.
class SurfacelessWindow final : public GLDrawingWindow {
  public:
    static constexpr int kSize = 8;
    SurfacelessWindow() {
        std::string error;
        context_ = plat::GLContext::create(nullptr, error);
        EXPECT_NE(context_, nullptr) << error;
        // A constructor cannot use the ASSERT macros, so it leaves by hand; beginWindowDrawing()
        // then returns false for the missing context.
        if (context_ == nullptr) return;
        GLContextScope scope;
        context_->makeCurrent();
        glGenRenderbuffers(1, &color_);
        glBindRenderbuffer(GL_RENDERBUFFER, color_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kSize, kSize);
        glGenFramebuffers(1, &framebuffer_);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    }
    bool drawingHidden() const override { return false; }
    void drawingSize(int* width, int* height) const override { *width = *height = kSize; }
    bool beginWindowDrawing() override {
        // Remembered before the window's context is made current, as afterwards current() would
        // name the window's own.
        saved_ = plat::GLContext::current();
        if (context_ == nullptr || !context_->makeCurrent()) return false;
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        return true;
    }
    // Reads the picture while the window's context is still current, then hands back the context
    // that was current before, or clears it if there was none or it can no longer be made current.
    void endWindowDrawing(bool) override {
        shown.assign(size_t(kSize) * kSize * 4, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, shown.data());
        if (saved_ == nullptr || !saved_->makeCurrent()) plat::GLContext::clearCurrent();
    }
    std::vector<unsigned char> shown;  // RGBA rows from the bottom

  private:
    std::unique_ptr<plat::GLContext> context_;
    plat::GLContext* saved_ = nullptr;
    GLuint framebuffer_ = 0;
    GLuint color_ = 0;
};

// Fills the new family's first names with green targets, so that a renderer still holding the
// old family's names would draw into (or read from) someone else's objects.
std::vector<std::unique_ptr<OffscreenTarget>> squatNewFamily() {
    // The caller has to keep the returned targets alive while it tests: once deleted, their names
    // would be free for the renderer's new objects.
    std::vector<std::unique_ptr<OffscreenTarget>> targets;
    GLContextScope scope;
    EXPECT_NE(makeSharedCurrent(), nullptr);
    for (int k = 0; k < 6; ++k) {
        targets.push_back(std::make_unique<OffscreenTarget>());
        EXPECT_TRUE(
            targets.back()->create(SurfacelessWindow::kSize, SurfacelessWindow::kSize, 8, true, 0));
        targets.back()->begin(false);
        glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        targets.back()->end();
    }
    return targets;
}

}  // namespace

// A renderer kept across a new family of contexts (torn down, or lost to a driver reset) draws
// the same picture as before, not black or another target's pixels, and frees nothing twice.
TEST_F(MultiPassTest, RendererSurvivesANewContextFamily) {
    // The three ways a picture can leave the renderer: into an image, or into a window with the
    // last argument of renderToWindow() false (windowPass) or true (windowFrame).
    enum class Road { image, windowPass, windowFrame };
    enum class Renewal { destroyed, lost };
    struct Case {
        Road road;
        Renewal renewal;
        int antiAlias;
    };
    const Case cases[] = {
        {Road::image, Renewal::destroyed, 1},       {Road::image, Renewal::lost, 2},
        {Road::windowPass, Renewal::destroyed, 1},  {Road::windowPass, Renewal::lost, 1},
        {Road::windowFrame, Renewal::destroyed, 2}, {Road::windowFrame, Renewal::lost, 1},
    };
    // One window serves all the cases. Its context is outside the family, so it keeps its frame
    // buffer while the family is renewed.
    SurfacelessWindow window;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "road " << int(c.road) << " renewal " << int(c.renewal)
                                        << " AA " << c.antiAlias);
        view.viewWidth = view.viewHeight = SurfacelessWindow::kSize;
        view.antiAliasLevel = c.antiAlias;
        // Both jitters of two-way anti-aliasing average to purple; one pass is blue.
        const float red = c.antiAlias == 2 ? 0.5f : 0.0f;
        const float blue = c.antiAlias == 2 ? 0.5f : 1.0f;
        // The picture's middle pixel as floats 0..1.
        auto draw = [&](std::array<float, 4>& rgba) {
            // The lambda uses ASSERT macros and so has to return void; the colour goes out through
            // the reference, and callers wrap the call to stop on a fatal failure.
            if (c.road == Road::image) {
                ASSERT_EQ(renderer.renderToImage(frame, scene, view), 0);
                const size_t at = (size_t(4) * SurfacelessWindow::kSize + 4) * 4;
                for (size_t k = 0; k < 4; ++k)
                    rgba[k] = frame.rgba[at + k];
            } else {
                ASSERT_EQ(renderer.renderToWindow(window, scene, view, false,
                                                  c.road == Road::windowFrame),
                          0);
                // Byte 144, the pixel at column 4 of row 4. The window's rows start at the bottom
                // and the image's at the top, but the picture is one even colour, so it makes no
                // difference.
                const size_t at = (size_t(4) * SurfacelessWindow::kSize + 4) * 4;
                for (size_t k = 0; k < 4; ++k)
                    rgba[k] = window.shown[at + k] / 255.0f;
            }
        };
        std::array<float, 4> before{};
        ASSERT_NO_FATAL_FAILURE(draw(before));
        // Checked before the renewal too, since comparing two equally wrong pictures afterwards
        // would prove nothing.
        EXPECT_NEAR(before[0], red, 2.0f / 255.0f);
        EXPECT_NEAR(before[2], blue, 2.0f / 255.0f);

        // The renderer is deliberately not released first: it has to notice by itself that the
        // names it holds belong to a family that is gone.
        if (c.renewal == Renewal::destroyed) {
            destroyGLContexts();
        } else {
            plat::loseGLContextForTesting(*makeSharedCurrent());
        }
        ASSERT_TRUE(loadGLExtensions());
        const std::vector<std::unique_ptr<OffscreenTarget>> squatters = squatNewFamily();
        // Counted with the new targets already made, so that after the renderer's release the
        // number must be the same: higher means a leak, lower means that objects of the new family
        // were freed with old names.
        const int live = glLiveObjectCount();

        std::array<float, 4> after{};
        ASSERT_NO_FATAL_FAILURE(draw(after));
        for (size_t k = 0; k < 4; ++k)
            EXPECT_NEAR(after[k], before[k], 2.0f / 255.0f) << "channel " << k;
        // The renderer paints blue or purple, neither of which has green, so a target that is
        // still pure green was not touched.
        for (const auto& squatter : squatters) {
            const std::vector<unsigned char> bytes = squatter->readPixels();
            ASSERT_FALSE(bytes.empty());
            EXPECT_EQ(bytes[1], 255) << "a new target was drawn over";
            EXPECT_EQ(bytes[2], 0) << "a new target was drawn over";
        }
        renderer.release();
        EXPECT_EQ(glLiveObjectCount(), live);
        // Leaves a current context of the family for the next case and for the fixture's teardown.
        ASSERT_NE(makeSharedCurrent(), nullptr);
    }
}

TEST(MultiPassUnavailable, RenderSaysWhyAndLeavesTheFrame) {
    // Contexts left by earlier tests are dropped first, so that the render has to ask for a new
    // one and meets the switch set below.
    destroyGLContexts();
    plat::setGLUnavailableForTesting(true);
    MultiPassRenderer renderer;
    SceneX scene;
    RenderView view;
    GLFrame frame;
    // A mark in the caller's frame: if it is still 3 afterwards, the failed render did not write
    // the width.
    frame.width = 3;
    std::string why;
    EXPECT_EQ(renderer.renderToImage(frame, scene, view, &why), -1);
    EXPECT_EQ(why, "EGL is not available");
    EXPECT_EQ(frame.width, 3);
    // The switch outlasts this test, so it is set back for those that follow. The checks above are
    // EXPECTs, which do not return early, so a failed one still reaches this line.
    plat::setGLUnavailableForTesting(false);
}
