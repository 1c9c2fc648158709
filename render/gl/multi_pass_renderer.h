#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/random_uniform.h"
#include "render/gl/offscreen_target.h"
#include "render/gl/scene_drawing.h"

class GLDrawingWindow;
class Scene;
class SceneAnimation;
struct RenderView;

// What the motion-blur and field passes need of the animation: it moves the scene in time, and
// without one (a still picture) the scene stays where it is.
struct GLSceneTime {
    SceneAnimation* animation = nullptr;
    double framesPerSecond = 30.0;
};

// One repeated-pass effect: each pass (i, j) changes the view or scene a little, and the passes'
// average is the effect's result. Motion blur nests outermost, then depth of field, then
// anti-aliasing, so the scene is drawn the product of their counts times.
class MultiPassGL {
  public:
    MultiPassGL(int width, int height, int nx, int ny);
    virtual ~MultiPassGL() = default;
    MultiPassGL(const MultiPassGL&) = delete;
    MultiPassGL& operator=(const MultiPassGL&) = delete;

    virtual void begin(Scene& scene, RenderView& view) = 0;
    virtual void setupPass(Scene& scene, RenderView& view, int i, int j) = 0;
    virtual void end(Scene& scene, RenderView& view) = 0;

    bool valid() const { return passTarget.valid() && sumTarget.valid(); }

    OffscreenTarget passTarget;
    OffscreenTarget sumTarget;  // 16-bit floating-point colour: the running sum
    int width = 0;
    int height = 0;
    int nx = 1;
    int ny = 1;
};

// Sub-pixel jitter: pass (i, j) is shifted by (i / nx - 0.5, j / ny - 0.5) pixels.
class AntiAliasMultiPassGL : public MultiPassGL {
  public:
    using MultiPassGL::MultiPassGL;
    void begin(Scene&, RenderView&) override {}
    void setupPass(Scene& scene, RenderView& view, int i, int j) override;
    void end(Scene& scene, RenderView& view) override;
};

// Tilts the scene's first camera by up to a quarter degree each way, from a fixed random
// sequence so that frames repeat exactly.
class DepthOfFieldMultiPassGL : public MultiPassGL {
  public:
    using MultiPassGL::MultiPassGL;
    void begin(Scene& scene, RenderView& view) override;
    void setupPass(Scene& scene, RenderView& view, int i, int j) override;
    void end(Scene& scene, RenderView& view) override;

  private:
    double savedTumble_[2] = {0.0, 0.0};
    RandomSequence random_;
    bool seeded_ = false;
};

// Samples the shutter: pass i shows frame start + offset + (i / nx) shutter.
class MotionBlurMultiPassGL : public MultiPassGL {
  public:
    MotionBlurMultiPassGL(int width, int height, int nx, const GLSceneTime* time);
    void begin(Scene& scene, RenderView& view) override;
    void setupPass(Scene& scene, RenderView& view, int i, int j) override;
    void end(Scene& scene, RenderView& view) override;
    double start() const { return start_; }

  private:
    const GLSceneTime* time_;
    double start_ = 0.0;
};

// A rendered frame read back: top row first, RGBA floats (8-bit precision) premultiplied.
struct GLFrame {
    int width = 0;
    int height = 0;
    std::vector<float> rgba;
};

// Where a composite's colour lives: a frame-buffer texture keeps its first row at the bottom, a
// pixel buffer's texture image at the top.
enum class CompositeKind { framebuffer, pixelBuffer };

// One corner of the quad that puts a w x h composite on a window: window position and
// rectangle-texture coordinates, both in pixels.
struct CompositeCorner {
    float x, y, s, t;
};

// The quad (0, h)-(w, h)-(w, 0)-(0, 0) with the composite's texture the right way up.
std::array<CompositeCorner, 4> windowCompositeQuad(CompositeKind kind, int width, int height);

// A window's picture drawn a slice of objects at a time (MultiPassRenderer::renderWindowSlice):
// where the next slice starts, and the target the slices draw into, kept from the first slice
// to the last so that no other drawing comes between them.
struct WindowSlices {
    SceneSlices scene;
    std::unique_ptr<OffscreenTarget> target;
    // The next slice begins a new picture.
    void restart() { scene.restart(); }
    bool started() const { return scene.nextDrawing > 0 && !scene.finished; }
    bool finished() const { return scene.finished; }
};

// Draws final-quality OpenGL frames: passes into floating-point off-screen targets, summed by
// additive blending and divided on the GPU, composited and read back once. Targets and effects
// are kept between frames of the same size and counts. Main thread only.
class MultiPassRenderer {
  public:
    // Draws one pass of the scene into the bound frame buffer; 0 when drawn.
    using PassDrawer = int (*)(Scene& scene, RenderView& view);

    MultiPassRenderer();
    ~MultiPassRenderer();
    MultiPassRenderer(const MultiPassRenderer&) = delete;
    MultiPassRenderer& operator=(const MultiPassRenderer&) = delete;

    void setSceneTime(const GLSceneTime& time) { time_ = time; }
    // The scene drawing by default; tests count passes through their own.
    void setPassDrawer(PassDrawer drawer) { drawPass_ = drawer; }

    // Renders the frame into `frame`: 0, or -1 when OpenGL is unavailable (`why` says why) or
    // the targets could not be made; the frame is left untouched then.
    int renderToImage(GLFrame& frame, Scene& scene, const RenderView& view,
                      std::string* why = nullptr);
    // Draws the scene into the window at the size of its bounds (written to the view's width and
    // height) and shows it: one pass, or with `highQuality` the whole multi-pass frame. Nothing
    // for a hidden window (0). -1 when OpenGL is unavailable, the window has no context or no
    // pixels, or the targets could not be made (`why` says which). The context current before
    // is current again afterwards.
    int renderToWindow(GLDrawingWindow& window, Scene& scene, RenderView& view, bool backBuffer,
                       bool highQuality, std::string* why = nullptr);
    // Draws the next slice of the window's one-pass picture into the slices' own target and,
    // when that slice is the last, shows the picture as renderToWindow would have. 0 when drawn
    // (slices.finished() tells whether the picture is shown), else as renderToWindow; restarted
    // slices begin a new picture, and slices whose target was lost begin again by themselves.
    int renderWindowSlice(GLDrawingWindow& window, Scene& scene, RenderView& view,
                          WindowSlices& slices, std::string* why = nullptr);
    // Frees the renderer's own targets, effects and textures; the context family stays, and so
    // do the material textures every renderer and view shares (releaseGLResources frees those).
    void release();

    // The effects of the last frame in nesting order, for tests.
    const std::vector<MultiPassGL*>& effects() const { return effects_; }

  private:
    bool render(Scene& scene, RenderView& view);
    int renderPass(Scene& scene, RenderView& view, OffscreenTarget* target, bool clear = true);
    void accumulatePasses(size_t level, Scene& scene, RenderView& view, OffscreenTarget& out);
    bool readComposite(GLFrame& frame);
    // The picture of one pass or of the whole frame at the view's size, drawn and handed to
    // `read` in the target that holds it; false when it could not be drawn or read.
    bool renderWindowPicture(Scene& scene, RenderView& view, bool highQuality,
                             const std::function<bool(OffscreenTarget&)>& read, std::string* why);
    // The depth texture and its frame buffer at the view's shadow-map size; false (and the
    // message on standard output) when the frame buffer is incomplete.
    bool prepareShadowTarget(int size);
    void releaseShadowTarget();
    // Forgets what was made in an older family of contexts: its names now belong to nothing, or
    // to someone else's objects in the new family.
    void leaveOldFamily();

    std::unique_ptr<OffscreenTarget> mainTarget_;
    std::unique_ptr<OffscreenTarget> composeTarget_;
    // The single pass of a window drawn without the multi-pass frame, one target per window
    // size, the latest used first: the viewports of a split layout differ by a pixel or two, and
    // one shared target was made anew for each of them at every step of a drag.
    std::vector<std::unique_ptr<OffscreenTarget>> windowPassTargets_;
    OffscreenTarget* windowPassTarget(int width, int height);
    // The last picture read back for a window, its memory used again by the next.
    std::vector<unsigned char> windowPixels_;
    std::unique_ptr<AntiAliasMultiPassGL> antiAlias_;
    std::unique_ptr<DepthOfFieldMultiPassGL> depthOfField_;
    std::unique_ptr<MotionBlurMultiPassGL> motionBlur_;
    std::vector<MultiPassGL*> effects_;
    uint32_t shadowTexture_ = 0;
    uint32_t shadowFramebuffer_ = 0;
    int shadowTextureSize_ = 0;
    int shadowGeneration_ = 0;
    int generation_ = 0;  // the family the targets and effects were made in
    GLSceneTime time_;
    PassDrawer drawPass_;
    // The slices renderWindowSlice draws, while it does.
    WindowSlices* slices_ = nullptr;
};
