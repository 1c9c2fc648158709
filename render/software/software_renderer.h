#pragma once

#include <string>
#include <vector>

#include "render/software/fragment_rasterizer.h"
#include "render/software/fragment_shading.h"

class Object;
class RasterImage;
class Scene;
struct RenderView;

// The frame settings the software renderer reads beyond the render view's.
struct SoftwareRenderOptions {
    // 3: the ray tracer; any other value: the fragment renderer.
    int renderType = 1;
    // The camera to render from; when the scene has none of that name, "dflt_cam", else the
    // scene's first camera.
    std::string cameraName;
    bool renderShadows = true;
    int shadowMapSize = 1024;  // clamped to 16..8192
    bool shadowsHaveTransparency = false;
    int ambientOcclusion = 1;  // 1 off, 2 per vertex, 3 per sample
    int numAmbientRays = 16;
    double ambientDistance = 20.0;
    double ambientDarkness = 0.8;
    int antiAliasLevel = 1;  // clamped to 1..5
    double antiAliasSoftness = 0.0;
    // Colours are stored divided by their alpha.
    bool unpremultiplyOutput = false;
    bool fitCameraToView = false;
    bool finalQuality = true;
    bool staticTime = false;
    // Worker threads: 0 for the processors other programs leave idle when the frame starts (at
    // most OpenMP's count).
    int threads = 0;
    // Where "defaultMtl" is found when the scene has none.
    Scene* libraryScene = nullptr;
};

// The options as the render view sets them: render type, camera, shadow, ambient-occlusion and
// anti-aliasing settings, static time, final quality and straight alpha; the remaining fields
// keep their defaults.
SoftwareRenderOptions softwareOptionsFromView(const RenderView& view);

// Renders one pass of the scene into the image (already sized; its size is the frame's): the
// lights' shadow maps, then the fragment lists resolved and shaded in parallel, or the ray
// tracer. A pixel that no surface covers keeps its value. 0, or -1 on failure or abort. The view
// gives the pixel aspect and, when its object list is in use, the objects to render.
int renderSoftwareFrame(RasterImage& image, Scene& scene, const RenderView& view,
                        const SoftwareRenderOptions& options);

// The threads a frame renders on: the options' count, or else the idle processors at the frame's
// start, at least one and at most OpenMP's count.
int softwareFrameThreads(const SoftwareRenderOptions& options);

// The team that resolves a frame's tiles, given its threads: no more than its tiles, and one
// thread for a frame of a swatch's size (up to 128 x 128 samples a thread).
int softwareFrameTeam(int threads, int tiles, int width, int height, int antiAliasLevel);

// The camera the options name, as above; none when the scene has no camera.
Camera* findRenderCamera(Scene& scene, const std::string& name);
