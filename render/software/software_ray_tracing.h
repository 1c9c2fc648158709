#pragma once

#include <vector>

#include "render/software/software_renderer.h"

class Object;
class RasterImage;
class Scene;
struct Vector3;
struct RenderView;

// Connects the software frame to the ray tracer: ray trees for the frame's objects, ray-traced
// frames (render type 3), ambient occlusion and the secondary-ray question of the materials.

// Builds the object and scene ray trees over the listed objects (positions in the scene's object
// list), keeping an object's tree from earlier frames unless it moved; 0, or -1 when aborted.
int gatherRayTrees(Scene& scene, const std::vector<int>& objects);
// Renders the frame by primary rays through the options' camera; 0, or -1.
int renderRayTraced(RasterImage& image, Scene& scene, const RenderView& view,
                    const SoftwareRenderOptions& options);
// The ray tracer's ambient-occlusion factor at a point (1 = unoccluded).
double ambientFactor(int rayCount, double maxDistance, Object* object, const Vector3& point,
                     const Vector3& normal, int element);
// Whether any material of the listed objects casts secondary rays.
bool needsSecondaryRays(Scene& scene, const std::vector<int>& objects);
