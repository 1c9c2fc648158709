#pragma once

#include <cstdint>
#include <vector>

#include "core/matrix4.h"
#include "core/vector3.h"
#include "render/software/fragment_rasterizer.h"
#include "render/software/triangle_interpolant.h"

class MaterialStack;
class Object;
class Scene;
class SceneMember;

// Ambient occlusion at a point: the ray tracer's, when it is installed (1 = unoccluded).
using AmbientOcclusionFn = double (*)(int rayCount, double maxDistance, Object* object,
                                      const Vector3& point, const Vector3& normal, int element);

// What every fragment of a frame (or of a shadow map) is shaded with; read-only during the
// parallel resolve.
struct ShadingContext {
    Scene* scene = nullptr;
    // Where "defaultMtl" is looked up when the scene has none.
    Scene* libraryScene = nullptr;
    Vector3 eye;
    Matrix4 cameraWorld = Matrix4::identity();
    bool staticTime = false;
    int ambientOcclusion = 1;  // 1 off, 2 per vertex, 3 per sample
    int numAmbientRays = 16;
    double ambientDistance = 20.0;
    double ambientDarkness = 0.8;
    AmbientOcclusionFn ambientFactor = nullptr;
    // The material polygons without a stack show ("defaultMtl", or none for mid grey).
    const SceneMember* defaultMaterial = nullptr;
};

// The shading data of one tile's triangles, private to the thread that resolves the tile. The
// interpolants are made when a triangle is first shaded: most triangles of a dense mesh are
// hidden and never are.
class TileShading {
  public:
    void prepare(const FragmentRasterizer& rasterizer, const RasterTile& tile);
    const TriangleInterpolant& interpolant(int k) const;

    std::vector<const MaterialStack*> stacks;
    std::vector<int32_t> needs;

  private:
    const FragmentRasterizer* rasterizer_ = nullptr;
    const RasterTile* tile_ = nullptr;
    mutable std::vector<TriangleInterpolant> interpolants_;
    mutable std::vector<uint8_t> ready_;
};

// The coverage-weighted colour of a node and the nodes beside it (premultiplied RGBA), with what
// lies behind transparent surfaces composited under them. mask receives the coverage-weighted
// Matte mask. In a shadow pass only colour and transparency are evaluated and firstId (when
// given and still negative) receives the id of the first surface with an alpha above 0.
struct FragmentShader {
    const FragmentRasterizer* rasterizer = nullptr;
    const RasterTile* tile = nullptr;
    const TileShading* shading = nullptr;
    const ShadingContext* context = nullptr;
    bool shadowPass = false;

    void shade(float out[4], const std::vector<CoverageNode>& nodes, int root, double& mask,
               int* firstId, std::vector<Object*>* exclusion, int level) const;

  private:
    void shadeSurface(float out[4], const CoverageNode& node, int index, bool fill, double& mask,
                      int* firstId, std::vector<Object*>& exclusion, bool useExclusion) const;
};

// Shades every material the stacks name once on this thread, with records that ask for what
// the material needs, so that every cache shading fills on first use exists before the worker
// threads start.
void warmUpMaterials(const std::vector<RasterObject>& objects, const SceneMember* defaultMaterial);

// The scene's "defaultMtl", else the library scene's, else none.
const SceneMember* findDefaultMaterial(Scene* scene, Scene* libraryScene);
