#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "render/gl/render_settings.h"
#include "scene/render_view.h"
#include "scene/scene_animation.h"

class MultiPassRenderer;
class ProgressWatcher;
class RasterImage;
class Scene;

// Renders one software pass of a frame into the image (float RGBA, premultiplied): 0, or -1
// when aborted or failed.
using SoftwareFrameFunction = int (*)(RasterImage& image, Scene& scene, const RenderView& view);

// Samples the scene's background picture for the pixel footprint (u0, v0)-(u1, v1) in 0..1 (a
// point when both corners agree) at a time in seconds: true with the colour, false when there is
// none.
using BackgroundSampler = bool (*)(void* context, Scene& scene, double u0, double v0, double u1,
                                   double v1, double seconds, float rgba[4]);

// What a render shown with progress does between pixel blocks: the start-up unit registers a
// watcher that stops the render on Escape and otherwise keeps the interface alive, passing the
// mouse input of the progress window (a Stop button) through. None: the program's watcher.
ProgressWatcher* renderProgressWatcher();
void setRenderProgressWatcher(ProgressWatcher* watcher);
// The window whose mouse input reaches it while a render runs; none takes no mouse input. The
// caller that sets one clears it again when its render ends.
void setRenderProgressWindow(void* window);
void* renderProgressWindow();

// The single entry through which final pictures are made: turns the current frame of a scene
// into a RasterImage by the software renderer or the ray tracer, repeated for motion-blur passes
// and interlaced fields and summed, then laid over the background. Keeps the project's render
// settings and the presets and set-ups built from them. Main thread only.
class LumiSceneRenderer {
  public:
    LumiSceneRenderer();
    virtual ~LumiSceneRenderer();
    LumiSceneRenderer(const LumiSceneRenderer&) = delete;
    LumiSceneRenderer& operator=(const LumiSceneRenderer&) = delete;

    // The project's render settings.
    RenderView& renderView() { return settings_.view; }
    const RenderView& renderView() const { return settings_.view; }
    RenderSettings& settings() { return settings_; }

    // A picture of the scene as the view says, owned by the caller, or none when the render was
    // aborted or failed. When OpenGL cannot start, the OpenGL road says why once and the
    // software renderer draws the frame. elapsedMs, when given, receives the wall-clock time of the
    // call. Raises std::bad_alloc when the picture cannot be allocated. The caller has set the
    // scene to its frame; the scene is left at that frame.
    std::unique_ptr<RasterImage> renderFrame(Scene& scene, const RenderView& view,
                                             int32_t* elapsedMs = nullptr);
    // The software passes into the image made by renderFrame: 0 done, -1 aborted or failed, -4
    // an exception was caught.
    int renderSoftwarePasses(RasterImage& image, Scene& scene, const RenderView& view);
    // The OpenGL road into the image made by renderFrame: 0 done, -1 when OpenGL cannot render
    // (why, when given, says what failed).
    int renderOpenGLFrame(RasterImage& image, Scene& scene, const RenderView& view,
                          std::string* why = nullptr);
    // Frees the OpenGL renderer's targets and textures; it is made again on next use.
    void releaseMultiPassRenderer();

    // Presets of the Output panel, on the project's settings.
    void setAntiAliasPreset(int index);
    int antiAliasPresetIndex() const;
    void setPixelAspectPreset(int index);
    int pixelAspectPresetIndex() const;
    // Units 0 pixels, 1 points, 2 inches, 3 millimetres: width and height converted in place
    // (each at least 1 after a conversion), and the size in pixels.
    static void convertRenderSize(int fromUnit, int toUnit, double dpi, double& width,
                                  double& height, double& pixelWidth, double& pixelHeight);

    // Render-view set-ups: each writes fixed values into a view the caller gives (usually a copy
    // of renderView()), with width x height as the picture size.
    void setupViewportView(RenderView& view, int width, int height) const;
    void setupViewportViewUndecorated(RenderView& view, int width, int height) const;
    void setupViewportHQView(RenderView& view, int width, int height, bool aids) const;
    void setupOutputView(RenderView& view, int width, int height, double pixelAspect) const;
    void setupOpaqueOutputView(RenderView& view, int width, int height) const;
    void setupProfileViewerView(RenderView& view, int width, int height) const;
    void setupLightingViewerView(RenderView& view, int width, int height) const;
    void setupThumbnailView(RenderView& view, int width, int height) const;

    // Replaceable collaborators: the software frame (the system's renderer by default), the
    // animation (the registered one by default; without one the scene stays as it is, nothing
    // is reported as moved and the current frame reads as 0) and the background picture (none
    // by default).
    void setSoftwareFrame(SoftwareFrameFunction function) { softwareFrame_ = function; }
    void setAnimation(SceneAnimation* animation) { animation_ = animation; }
    SceneAnimation* animation() const {
        return animation_ != nullptr ? animation_ : sceneAnimation();
    }
    void setBackgroundSampler(BackgroundSampler sampler, void* context) {
        background_ = sampler;
        backgroundContext_ = context;
    }
    // Frames per second for the background's media time.
    void setFramesPerSecond(double fps) { framesPerSecond_ = fps; }

  private:
    int runSoftwareFrame(RasterImage& image, Scene& scene, const RenderView& view,
                         bool& exceptionCaught);
    // The animation's current frame, 0 without one.
    double currentFrame(Scene& scene) const;
    // Moves the scene to the frame: true when something moved (false without an animation).
    bool moveTo(Scene& scene, double frame);
    // The motion-blur passes of one field from base on; false when aborted.
    bool blurPasses(RasterImage& image, Scene& scene, const RenderView& view, double base,
                    bool& exceptionCaught);
    void compositeBackground(RasterImage& image, Scene& scene, const RenderView& view);

    RenderSettings settings_;
    std::unique_ptr<MultiPassRenderer> multiPassRenderer_;
    bool openGLUnavailableTold_ = false;  // the fallback to software is said once
    SoftwareFrameFunction softwareFrame_;
    SceneAnimation* animation_ = nullptr;
    BackgroundSampler background_ = nullptr;
    void* backgroundContext_ = nullptr;
    double framesPerSecond_ = 30.0;
};

// The system's software renderer (or ray tracer) for one pass, with the frame settings taken from
// the view.
int renderSoftwareFrameOfView(RasterImage& image, Scene& scene, const RenderView& view);
