/*
 * Lets the software frame use the ray tracer without calling it directly. renderSoftwareFrame asks
 * needsSecondaryRays as one of its reasons to trace, and then has gatherRayTrees build the trees
 * before anything casts a ray. After that the frame either goes whole through renderRayTraced, or
 * is made of fragments whose shading can reach the tracer through ambientFactor.
 */
#include "render/software/software_ray_tracing.h"

#include <unordered_set>

#include "core/box3.h"
#include "core/dyn_array.h"
#include "materials/material_stack.h"
#include "materials/material_x.h"
#include "render/raytrace/ambient_occlusion.h"
#include "render/raytrace/ray_caster.h"
#include "render/raytrace/ray_traced_frame.h"
#include "render/software/software_renderer.h"
#include "scene/object.h"
#include "scene/progress.h"
#include "scene/render_view.h"
#include "scene/scene_x.h"

namespace {

// Exact comparison without a tolerance: the smallest change of an entry counts as a move and costs
// a rebuild, but a kept tree never lags behind its object.
bool sameMatrix(const Matrix4& a, const Matrix4& b) {
    for (int i = 0; i < 16; ++i) {
        if (a.m[i] != b.m[i]) return false;
    }
    return true;
}

}  // namespace

// Object trees for the listed objects (kept from earlier frames unless the object moved), then
// the scene's tree over them. Built on this thread: building reads the objects' ports.
int gatherRayTrees(Scene& scene, const std::vector<int>& objects) {
    auto* sceneX = dynamic_cast<SceneX*>(&scene);
    if (sceneX == nullptr) return 0;
    // The scene's tree stands over the object trees, so it goes before any of those is dropped
    // below.
    sceneX->deleteRayTree();
    DynArray<int> listed;
    // Every world matrix and visibility at once, top down, rather than a walk up each object's
    // parents.
    DAGNode::updateWorldMatrices(scene);
    for (int index : objects) {
        Object* object = scene.object(index);
        if (object == nullptr) continue;
        // Relies on the matrices updated above. A moved object only loses its tree here; the next
        // loop builds the new one.
        if (object->rayStructure() != nullptr &&
            !sameMatrix(object->cachedWorldMatrix(), object->rayWorldMatrix()))
            object->dropRayStructure();
        listed.append(index);
    }
    int status = 0;
    for (int k = 0; k < listed.count() && status == 0; ++k) {
        Object* object = scene.object(listed[k]);
        // The negated test also skips an opacity that is NaN.
        if (isNullObject(object) || !object->isRenderableInFrame() || !(object->opacity() > 0.0))
            continue;
        Box3 box;
        object->snapBounds(box, kQualityRender);
        if (object->rayStructure() == nullptr) object->buildRayStructure(nullptr);
        if (reportProgress(0, 0)) status = -1;
    }
    // Gets the whole list, including objects the loop passed over, and is built after an abort
    // too; status alone tells the caller of the abort.
    sceneX->buildRayTree(&listed, nullptr);
    return status;
}

int renderRayTraced(RasterImage& image, Scene& scene, const RenderView& view,
                    const SoftwareRenderOptions& options) {
    auto* sceneX = dynamic_cast<SceneX*>(&scene);
    if (sceneX == nullptr) return -1;
    RayTraceSettings settings;
    settings.cameraName = options.cameraName.c_str();
    settings.antiAliasLevel = options.antiAliasLevel;
    settings.ambientOcclusion = options.ambientOcclusion;
    settings.numAmbientRays = options.numAmbientRays;
    settings.ambientDistance = options.ambientDistance;
    settings.ambientDarkness = options.ambientDarkness;
    settings.pixelAspect = view.pixelAspect;
    settings.unpremultiplyOutput = options.unpremultiplyOutput;
    // A pointer into the view, which has to outlive the trace; without a list in use the setting
    // keeps its default.
    if (view.useObjectList != 0) settings.viewMembers = &view.objectList;
    return rayTraceFrame(image, *sceneX, settings);
}

// Has the signature of AmbientOcclusionFn, so renderFragments can store it in the ShadingContext
// and shadeSurface needs no ray tracer header.
double ambientFactor(int rayCount, double maxDistance, Object* object, const Vector3& point,
                     const Vector3& normal, int element) {
    return ambientOcclusionFactor(rayCount, maxDistance, object, point, normal, element);
}

// Whether a material that the listed objects show (front or back) casts secondary rays.
bool needsSecondaryRays(Scene& scene, const std::vector<int>& objects) {
    std::unordered_set<const void*> seen;
    for (int index : objects) {
        Object* object = scene.object(index);
        if (object == nullptr) continue;
        for (bool front : {false, true}) {
            MaterialSet& set = object->materialSet(front);
            for (int i = 0; i < set.count(); ++i) {
                const auto* stack = dynamic_cast<const MaterialStack*>(set.at(i));
                for (int k = 0; stack != nullptr && k < stack->itemCount(); ++k) {
                    const auto* m = dynamic_cast<const MaterialX*>(stack->item(k)->material());
                    // The insert comes before the question, so a material shared by several stacks
                    // is asked once, and the first yes ends the search.
                    if (m != nullptr && seen.insert(m).second && m->needsSecondaryRays())
                        return true;
                }
            }
        }
    }
    return false;
}
