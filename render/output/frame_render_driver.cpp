/*
 * Renders single pictures of a scene for a render window or a viewport, and holds the helpers
 * around them: time text, batch statistics, length-prefixed names and fitting a picture into a
 * rectangle. Both render functions copy the renderer's master view, let the renderer set the copy
 * up for output and render through one helper that turns a memory shortage into an empty result.
 * The current-frame path also changes the master view and the scene's time, and puts both back
 * before it returns.
 */
#include "render/output/frame_render_driver.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "core/alert_message.h"
#include "render/images/raster_image.h"
#include "render/output/scene_renderer.h"
#include "scene/camera.h"
#include "scene/progress.h"
#include "scene/scene.h"

const char* formatRenderTime(uint32_t milliseconds, char* buffer, size_t size) {
    if (buffer == nullptr || size == 0) return buffer;
    buffer[0] = '\0';
    if (milliseconds == 0) return buffer;
    const uint32_t s = milliseconds / 1000;
    const uint32_t m = s / 60;
    // 3723 seconds give m = 62 and sec = 3, and from m come h = 1 and min = 2.
    const uint32_t sec = s - 60 * m;
    const uint32_t h = m / 60;
    const uint32_t min = m % 60;
    if (h > 0) {
        std::snprintf(buffer, size, "%u hours, %u minutes, %u seconds (%u seconds)", h, min, sec,
                      s);
    } else if (min > 0) {
        std::snprintf(buffer, size, "%u minutes, %u seconds (%u seconds)", min, sec, s);
    } else if (sec < 6) {
        // Short times keep their milliseconds, padded to three digits: 5032 ms reads "5.032
        // seconds".
        std::snprintf(buffer, size, "%u.%03u seconds", sec, milliseconds % 1000);
    } else {
        std::snprintf(buffer, size, "%u seconds", sec);
    }
    return buffer;
}

std::string formatRenderTime(uint32_t milliseconds) {
    char buffer[96];
    return formatRenderTime(milliseconds, buffer, sizeof buffer);
}

RenderStatistics computeRenderStatistics(const uint32_t* times, const double* frames, int count) {
    RenderStatistics stats;
    // The guard also protects the read of element 0 and the division by count below.
    if (times == nullptr || frames == nullptr || count < 1) return stats;
    uint32_t sum = 0;  // wraps as the batch logs always did
    stats.fastestTime = stats.slowestTime = times[0];
    stats.fastestFrame = stats.slowestFrame = static_cast<int32_t>(frames[0]);
    for (int i = 0; i < count; ++i) {
        sum += times[i];
        if (times[i] < stats.fastestTime) {
            stats.fastestTime = times[i];
            stats.fastestFrame = static_cast<int32_t>(frames[i]);
        }
        if (times[i] > stats.slowestTime) {
            stats.slowestTime = times[i];
            stats.slowestFrame = static_cast<int32_t>(frames[i]);
        }
    }
    // Integer division drops the fraction: times of 10 and 15 average to 12.
    stats.averageTime = sum / static_cast<uint32_t>(count);
    return stats;
}

std::unique_ptr<uint8_t[]> makePascalString(const char* text) {
    const size_t length = text != nullptr ? std::strlen(text) : 0;
    auto out = std::make_unique<uint8_t[]>(length + 1);
    // A text of 300 characters gets the length byte 44, although all 300 characters are copied.
    out[0] = static_cast<uint8_t>(length % 256);
    if (length > 0) std::memcpy(out.get() + 1, text, length);
    return out;
}

bool placePictureInViewport(int viewportWidth, int viewportHeight, double aspect,
                            ViewportPlacement& out) {
    out = ViewportPlacement{};
    // Written as !(aspect > 0.0) so that NaN is turned away too; a test for aspect <= 0.0 would
    // let it through.
    if (viewportWidth <= 0 || viewportHeight <= 0 || !(aspect > 0.0) || !std::isfinite(aspect)) {
        return false;
    }
    const double w = viewportWidth;
    const double h = viewportHeight;
    const double viewAspect = w / h;
    // In a viewport of 800 x 600, an aspect of 2 gives 800 x 400 at y = 100, and an aspect of 1
    // gives 600 x 600 at x = 100.
    if (aspect > viewAspect) {
        out.width = viewportWidth;
        out.height = static_cast<int>(w / aspect);
        out.y = static_cast<int>((h - out.height) * 0.5);
    } else {
        out.width = static_cast<int>(aspect * h);
        out.height = viewportHeight;
        out.x = static_cast<int>((w - out.width) * 0.5);
    }
    // Truncation can bring the short side to 0: 100 x 100 with an aspect of 200 gives a height of
    // 0, which counts as nothing to render.
    return out.width > 0 && out.height > 0;
}

namespace frame_render_driver_detail {

// The picture, or none with a message when the machine has not the memory for it: running out
// fails this render, never the program, and the caller then puts the scene back as it was.
std::unique_ptr<RasterImage> renderFrameOrReport(LumiSceneRenderer& renderer, Scene& scene,
                                                 const RenderView& view, int32_t* elapsedMs) {
    // Only std::bad_alloc is turned into an empty picture; other exceptions pass on to the caller.
    try {
        return renderer.renderFrame(scene, view, elapsedMs);
    } catch (const std::bad_alloc&) {
        alertMessage("There was not enough memory to render the frame.");
        return nullptr;
    }
}

}  // namespace frame_render_driver_detail

FrameRenderResult renderCurrentFrame(LumiSceneRenderer& renderer, Scene& scene,
                                     const char* titleBase, int windowNumber) {
    FrameRenderResult result;
    // A reference to the renderer's own settings, so a change made through it outlasts this call
    // unless it is undone.
    RenderView& master = renderer.renderView();
    SceneAnimation* animation = renderer.animation();
    const double savedFrame = animation != nullptr ? animation->currentFrame(scene) : 0.0;
    const uint8_t savedFinal = master.isFinalRender;
    master.isFinalRender = 1;
    setProgressAbort(false, 0);
    // The whole frame the scene is at; the exact (perhaps fractional) frame comes back after.
    if (animation != nullptr) animation->updateAnimation(scene, std::trunc(savedFrame));

    RenderView view = master;
    view.cameraName = scene.cameraCount() > 0 ? scene.camera(0)->name() : "";
    renderer.setupOutputView(view, static_cast<int>(master.outputWidth),
                             static_cast<int>(master.outputHeight), master.pixelAspect);
    result.image =
        frame_render_driver_detail::renderFrameOrReport(renderer, scene, view, &result.elapsedMs);
    // A stop that arrives after the picture is finished still discards it.
    if (result.image != nullptr && reportProgress(0, 0)) result.image.reset();
    // Both restores come before the return for a missing picture, so an aborted frame also leaves
    // the scene's time and the master view as they were.
    master.isFinalRender = savedFinal;
    if (animation != nullptr) animation->updateAnimation(scene, savedFrame);
    if (result.image == nullptr) return result;

    // A negative time would become a huge number in the unsigned conversion, so it counts as 0,
    // which formats as empty text.
    const uint32_t elapsed = result.elapsedMs > 0 ? static_cast<uint32_t>(result.elapsedMs) : 0;
    char title[512];
    // The base is cut at 255 characters, so the number and the time after it still fit into the
    // 512 bytes.
    std::snprintf(title, sizeof title, "%.255s - Render %d - %s",
                  titleBase != nullptr ? titleBase : "", windowNumber,
                  formatRenderTime(elapsed).c_str());
    result.title = title;
    // A picture over background media is shown over transparent black.
    if (view.useBackgroundMedia == 0) {
        std::memcpy(result.backgroundColor, master.backgroundColor, sizeof result.backgroundColor);
    }
    return result;
}

FrameRenderResult renderViewportFrame(LumiSceneRenderer& renderer, Scene& scene,
                                      const char* cameraName, int viewportWidth,
                                      int viewportHeight) {
    FrameRenderResult result;
    // A viewport without area has no aspect to fit: nothing is rendered.
    if (viewportWidth <= 0 || viewportHeight <= 0) return result;
    const RenderView& master = renderer.renderView();
    double aspect = static_cast<double>(viewportWidth) / viewportHeight;
    Camera* renderCamera = scene.cameraCount() > 0 ? scene.camera(0) : nullptr;
    // Only the scene's first camera takes the output frame's aspect; any other fills the viewport.
    // An output of 720 x 480 with a pixel aspect of 0.9 gives 648 / 480 = 1.35.
    if (renderCamera != nullptr && cameraName != nullptr &&
        std::strcmp(renderCamera->name(), cameraName) == 0 && master.outputHeight > 0.0) {
        aspect = master.outputWidth * master.pixelAspect / master.outputHeight;
    }
    if (!placePictureInViewport(viewportWidth, viewportHeight, aspect, result.placement)) {
        return result;
    }
    RenderView view = master;
    view.cameraName = cameraName != nullptr ? cameraName : "";
    renderer.setupOpaqueOutputView(view, result.placement.width, result.placement.height);
    result.image =
        frame_render_driver_detail::renderFrameOrReport(renderer, scene, view, &result.elapsedMs);
    return result;
}
