#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class LumiSceneRenderer;
class RasterImage;
class Scene;

// The render time as the render windows and logs show it: empty for 0 ms, "5.432 seconds" below
// 6 s, "12 seconds", "1 minutes, 5 seconds (65 seconds)", "1 hours, 2 minutes, 3 seconds (3723
// seconds)". Written into buffer (size bytes, at least 64 hold any) and returned.
const char* formatRenderTime(uint32_t milliseconds, char* buffer, size_t size);
std::string formatRenderTime(uint32_t milliseconds);

// Fastest, slowest and average of a run of frames; ties keep the earliest frame. The caller
// gives at least one frame.
struct RenderStatistics {
    uint32_t fastestTime = 0;
    int32_t fastestFrame = 0;
    uint32_t slowestTime = 0;
    int32_t slowestFrame = 0;
    uint32_t averageTime = 0;
};
RenderStatistics computeRenderStatistics(const uint32_t* times, const double* frames, int count);

// The text as a length-prefixed name: byte 0 the length modulo 256, then the characters, no
// terminator.
std::unique_ptr<uint8_t[]> makePascalString(const char* text);

// Where a picture of the aspect sits inside a viewport of W x H pixels: the whole width or the
// whole height, centred in the other direction. False, with nothing placed, for a viewport
// without area or an aspect that is not positive: there is nothing to render into.
struct ViewportPlacement {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};
bool placePictureInViewport(int viewportWidth, int viewportHeight, double aspect,
                            ViewportPlacement& out);

// A picture rendered by the driver, with what the render window would show it with.
struct FrameRenderResult {
    std::unique_ptr<RasterImage> image;
    int32_t elapsedMs = 0;
    std::string title;  // "<base> - Render <n> - <time>"
    float backgroundColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    ViewportPlacement placement;  // view mode: where the picture lies in the viewport
};

// Renders the current frame of the scene the way "Render Frame" does, without a window: the
// project's settings at the project's output size through the scene's current camera (its first
// camera), final quality. windowNumber is the number the new render window would carry. None
// when aborted.
FrameRenderResult renderCurrentFrame(LumiSceneRenderer& renderer, Scene& scene,
                                     const char* titleBase, int windowNumber);

// Renders a viewport's camera the way "Render Test" does: at the viewport's size, fitted to the
// output frame's aspect when the camera is the render camera, opaque. A viewport without area is
// skipped (no image).
FrameRenderResult renderViewportFrame(LumiSceneRenderer& renderer, Scene& scene,
                                      const char* cameraName, int viewportWidth,
                                      int viewportHeight);
