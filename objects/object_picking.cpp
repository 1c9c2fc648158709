/*
 * Finds the object, element or part under a pixel. pickObjectAt() turns the pixel into a world ray
 * through the camera and passes it to pickNearestObject(), which picks the source of candidates
 * and puts each through the same filter and hit test. One Best record travels through all the
 * tests and holds the nearest hit so far. The remaining pick functions call pickObjectAt() and
 * reduce its answer to an object or a part.
 */
#include "objects/object_picking.h"

#include "core/matrix4.h"
#include "scene/camera.h"
#include "scene/node_transform.h"
#include "scene/object.h"
#include "scene/object_c.h"
#include "scene/scene.h"
#include "scene/scene_animation.h"

namespace object_picking_detail {

// testCandidate() casts objects of this subkind to ObjectC, so the value must stay in step with
// that type.
constexpr int kClusterSubkind = 3;

// Because t starts at 1.0 and a hit must be strictly below it, hits at 1.0 or beyond are not
// taken.
struct Best {
    double t = 1.0;
    Object* object = nullptr;
    int element = -1;
};

// An object counts as live while its own name handle still leads back to it. The check reads
// through the pointer, so the memory must still be valid.
bool isLive(Object* object) {
    return object != nullptr && object->nameHandle().target() == object;
}

// Liveness comes first because the later checks call into the object. Without a scene animation,
// that one check is skipped.
bool isPickable(Object* object) {
    if (!isLive(object)) return false;
    if (!object->isVisible(true) || !object->isRenderable()) return false;
    SceneAnimation* animation = sceneAnimation();
    if (animation != nullptr && !animation->isObjectDrawn(*object)) return false;
    return object->isDrawn();
}

void testObject(Object* object, const RenderView& view, const Vector3 ray[2], Best& best,
                Vector3* pointOut, Vector3* texCoordOut, Vector3* normalOut) {
    if (object == nullptr) return;
    // Most objects lie off the ray: their kept box turns them away before any port is pulled or
    // matrix inverted.
    const int quality = view.use2DGeometry != 0 ? kQualityPreview2D : kQualityPreview;
    if (object->segmentMissesBounds(ray, view.flatView != 0, quality)) return;
    if (object->geometryAt(kQualityPreview, nullptr) == nullptr) return;
    int element = -1;
    // Starts from the nearest distance so far, not from 1.0.
    double t = best.t;
    if (!object->hitAlongRay(ray, element, t, pointOut, texCoordOut, normalOut, view.flatView != 0,
                             view.use2DGeometry != 0)) {
        return;
    }
    // On a tie the earlier candidate stays: with 0.4 held, another 0.4 changes nothing and 0.3
    // replaces it. NaN is turned away as well.
    if (!(t < best.t)) return;
    best.t = t;
    best.object = object;
    best.element = element;
}

// A cluster is filtered as a whole and then its members are tested directly, without isPickable()
// for each one.
void testCandidate(Object* candidate, const RenderView& view, const Vector3 ray[2], Best& best,
                   Vector3* pointOut, Vector3* texCoordOut, Vector3* normalOut) {
    if (!isPickable(candidate)) return;
    if (candidate->subkind() != kClusterSubkind) {
        testObject(candidate, view, ray, best, pointOut, texCoordOut, normalOut);
        return;
    }
    const auto* cluster = static_cast<const ObjectC*>(candidate);
    for (const NameHandle& handle : cluster->memberList()) {
        Object* member = asObject(static_cast<SceneMember*>(handle.target()));
        if (member != nullptr)
            testObject(member, view, ray, best, pointOut, texCoordOut, normalOut);
    }
}

// Rebuilds a matrix from the rotation alone, so the translation and scale in m cannot shift or
// stretch a direction.
Vector3 turnedByRotationOf(const Matrix4& m, const Vector3& v) {
    const NodeTransform t = NodeTransform::fromMatrix(m, 0.0, 0.0, 0.0, "trs", "xyz");
    return Matrix4::transformPoint(t.rotationMatrix(), v);
}

}  // namespace object_picking_detail

bool pickObjectAt(const RenderView& view, Camera* camera, int width, int height, int x, int y,
                  Object** objectOut, int* elementOut, bool fitAspect,
                  const DynArray<Object*>* list) {
    // Reset before any early return, so a failed pick leaves null and -1 behind.
    if (objectOut != nullptr) *objectOut = nullptr;
    if (elementOut != nullptr) *elementOut = -1;
    // The pixel grid needs two pixels each way: the coordinates divide by width - 1 and
    // height - 1.
    if (camera == nullptr || width < 2 || height < 2) return false;
    // Dividing by width - 1 puts the last pixel exactly on 1: with a width of 101, x = 50 gives
    // 0.5 and x = 100 gives 1.
    double u = static_cast<double>(x) / static_cast<double>(width - 1);
    double v = static_cast<double>(y) / static_cast<double>(height - 1);

    const int w = static_cast<int>(view.outputWidth);
    const int h = static_cast<int>(view.outputHeight);
    double s = view.pixelAspect;
    const bool viewHasArea = w > 0 && h > 0;
    const double savedAspect = camera->aspect();
    const bool fitted = fitAspect && viewHasArea;
    // The camera is changed only for the time it takes to build the ray. Its aspect then equals
    // the output's, so the correction below has nothing to do.
    if (fitted) {
        camera->setAspect(static_cast<double>(w) / static_cast<double>(h));
        s = 1.0;
    }
    if (view.flatView == 0 && viewHasArea) {
        const double a = s * static_cast<double>(w) / static_cast<double>(h);
        const double cameraAspect = camera->aspect();
        // When the camera is wider than the output, both coordinates are stretched about the
        // middle. With aspects 2 and 1, r is 2, so 0.75 becomes 1.0 and 0.5 stays.
        if (a > 0.0 && cameraAspect > a) {
            const double r = cameraAspect / a;
            u = 0.5 - (0.5 - u) * r;
            v = 0.5 - (0.5 - v) * r;
        }
    }
    Vector3 ray[2];
    camera->worldRayAt(u, v, ray[0], ray[1]);
    // Has to follow worldRayAt(), which needs the fitted aspect, and puts the camera back before
    // any object is tested.
    if (fitted) camera->setAspect(savedAspect);
    return pickNearestObject(view, camera->scene(), ray, objectOut, elementOut, nullptr, nullptr,
                             nullptr, list);
}

// The first source present wins: the caller's list, then the view's own list, then the whole
// scene. An empty list still counts as present and gives a miss.
bool pickNearestObject(const RenderView& view, Scene* scene, const Vector3 ray[2],
                       Object** objectOut, int* elementOut, Vector3* pointOut, Vector3* texCoordOut,
                       Vector3* normalOut, const DynArray<Object*>* list) {
    using namespace object_picking_detail;
    Best best;
    if (list != nullptr) {
        for (Object* candidate : *list)
            testCandidate(candidate, view, ray, best, pointOut, texCoordOut, normalOut);
    } else if (view.useObjectList != 0) {
        for (const NameHandle& handle : view.objectList) {
            Object* candidate = asObject(static_cast<SceneMember*>(handle.target()));
            testCandidate(candidate, view, ray, best, pointOut, texCoordOut, normalOut);
        }
    } else if (scene != nullptr) {
        const int count = scene->objectCount();
        for (int i = 0; i < count; ++i)
            testCandidate(scene->object(i), view, ray, best, pointOut, texCoordOut, normalOut);
    }
    if (objectOut != nullptr) *objectOut = best.object;
    if (elementOut != nullptr) *elementOut = best.element;
    return best.object != nullptr;
}

// For a cluster this returns the member that was hit, not the cluster, because testObject()
// records the object it tested.
Object* pickMemberAt(const RenderView& view, Camera* camera, int width, int height, int x, int y,
                     bool fitAspect, const DynArray<Object*>* list) {
    Object* object = nullptr;
    int element = -1;
    if (!pickObjectAt(view, camera, width, height, x, y, &object, &element, fitAspect, list)) {
        return nullptr;
    }
    return object;
}

// Returns -1 on a miss. The part is always looked up for the front side; pickFacingPartAt() tells
// the sides apart.
int pickPartAt(const RenderView& view, Camera* camera, int width, int height, int x, int y,
               const DynArray<Object*>* list) {
    Object* object = nullptr;
    int element = -1;
    if (!pickObjectAt(view, camera, width, height, x, y, &object, &element, false, list)) {
        return -1;
    }
    return object->elementPart(element, true, kQualityPreview);
}

int pickFacingPartAt(const RenderView& view, Camera* camera, int width, int height, int x, int y,
                     Object** objectOut, const DynArray<Object*>* list, bool* frontOut) {
    using object_picking_detail::turnedByRotationOf;
    Object* object = nullptr;
    int element = -1;
    const bool hit =
        pickObjectAt(view, camera, width, height, x, y, &object, &element, false, list);
    // Written before the miss check, so the caller gets null on a miss, whereas frontOut is then
    // left untouched.
    if (objectOut != nullptr) *objectOut = object;
    if (!hit) return -1;
    if (frontOut != nullptr) *frontOut = true;
    // Without a back material, the front part is the answer whichever way the element faces.
    if (!object->hasFlag(ObjectFlags::backMaterial)) {
        return object->elementPart(element, true, kQualityPreview);
    }
    const Vector3 normal =
        turnedByRotationOf(object->worldMatrix(), object->elementNormal(element, kQualityPreview))
            .normalized();
    const Vector3 viewing = turnedByRotationOf(camera->worldMatrix(), {0.0, 0.0, -1.0});
    // An unturned camera looks along (0, 0, -1). A normal of (0, 0, 1) gives -1 and is front; (0,
    // 0, -1) gives 1 and is back. An edge-on element gives 0 and counts as back.
    if (Vector3::dot(normal, viewing) < 0.0) {
        return object->elementPart(element, true, kQualityPreview);
    }
    if (frontOut != nullptr) *frontOut = false;
    return object->elementPart(element, false, kQualityPreview);
}
