#pragma once

#include <cstdint>

#include "core/dyn_array.h"
#include "core/name_handle.h"

class Camera;
class RasterImage;
class SceneX;

// What the ray tracer reads of the render view for one frame.
struct RayTraceSettings {
    const char* cameraName = nullptr;  // none, or a missing name: the scene's first camera
    // 1 or below: one sample per pixel centre; 2 to 5: corner samples with adaptive refinement.
    // Levels above 5 are taken as 5 (there are no patterns beyond).
    int antiAliasLevel = 1;
    int ambientOcclusion = 1;  // 1 off, 2 per vertex, 3 per sample
    int numAmbientRays = 16;
    double ambientDistance = 20.0;
    double ambientDarkness = 0.8;
    double pixelAspect = 1.0;
    bool unpremultiplyOutput = false;  // store straight colour
    // When not empty, only these objects get per-vertex occlusion (the frame's object subset).
    const DynArray<NameHandle>* viewMembers = nullptr;
};

// Counts of one frame, for tests and statistics.
struct RayTraceStats {
    int64_t primaryRays = 0;
};

// The refinement pattern of an anti-aliasing level (2 to 5; other levels are clamped into that
// range): its number of samples, and sample i's position in the pixel and weight.
int aaSampleCount(int level);
void aaSampleOffset(int level, int i, double& dx, double& dy, double& weight);

// Renders the frame into the image (already sized) by casting one primary ray per sample from the
// camera through the scene's ray tree and shading the nearest hit; pixels that no sample hits are
// not written. The caller has built the ray trees, warmed up the materials and holds the ports.
// Rows run in parallel; the result does not depend on the thread count. 0, or -1 when aborted
// (or without a camera or image).
int rayTraceFrame(RasterImage& image, SceneX& scene, const RayTraceSettings& settings,
                  RayTraceStats* stats = nullptr);
