/*
 * Builds three small preview scenes from a camera, lights, objects and materials. Each builder
 * holds the new scene in a unique_ptr, adds the camera, then the lights, then the rest, and
 * releases the scene to the caller as its last step. Lights are copied from the caller's scene or
 * made by a fallback passed as a function pointer. Objects are copied from the library or made by
 * the registered primitive factory, and a lookup that finds nothing skips only the steps that
 * depend on it.
 */
#include "scene/preview_scenes.h"

#include <memory>

#include "core/box3.h"
#include "core/vector3.h"
#include "scene/camera_x.h"
#include "scene/default_scene.h"
#include "scene/default_scene_services.h"
#include "scene/group.h"
#include "scene/light_x.h"
#include "scene/material_interface.h"
#include "scene/member_class_registry.h"
#include "scene/object.h"
#include "scene/primitive_factory.h"
#include "scene/scene_utils.h"
#include "scene/scene_x.h"

namespace preview_scenes_detail {

constexpr int kAmbient = 3;
constexpr int kDirectional = 1;
constexpr int kNoFalloff = 3;
constexpr int kRenderQuality = 1;
constexpr int kAbsoluteStyle = 1;

// A new light under a free name with its type, colour and intensity, and no falloff.
LightX* addLight(Scene* scene, const char* base, int type, const float color[4], double intensity) {
    char name[Scene::kNameBufferSize];
    takeFreeName(scene, base, name);
    auto* light = new LightX(scene, name);
    light->setType(type);
    light->setFalloff(kNoFalloff);
    light->setColor(color);
    light->setIntensity(intensity);
    return light;
}

// Copies every light of the source whose visibility holds up the hierarchy, in list order, under
// its own name.
void copyVisibleLights(Scene* scene, Scene* source) {
    // The registry clones by class name, so each copy has the class of its source light and not a
    // common base. The light's own name serves as the base for a free name in the target scene.
    MemberClassRegistry& registry = MemberClassRegistry::instance();
    for (int i = 0; i < source->lightCount(); ++i) {
        Light* light = source->light(i);
        if (light == nullptr || !light->isVisibleInherited()) continue;
        char name[Scene::kNameBufferSize];
        takeFreeName(scene, light->name(), name);
        registry.cloneNamed(light->className(), scene, name, light);
    }
}

// The fallback serves only a null lightSource. A source scene without a visible light adds none,
// and the fallback is not used in its place.
void addLights(Scene* scene, Scene* lightSource, void (*fallback)(Scene*)) {
    if (lightSource != nullptr)
        copyVisibleLights(scene, lightSource);
    else
        fallback(scene);
}

// The scene's material of that name, or a new one when the materials library is there.
SceneMember* materialNamed(Scene* scene, const char* base) {
    // The search comes first because taking a free name straight away would make a second material
    // beside the one already there. The result can be null, which the callers test or leave to
    // wear.
    if (SceneMember* existing = scene->findMaterial(base)) return existing;
    char name[Scene::kNameBufferSize];
    takeFreeName(scene, base, name);
    return MemberClassRegistry::instance().create("MaterialX", scene, name);
}

// A copy of the library object under the name: its class's cloneNamed.
Object* cloneLibraryObject(Scene* scene, const char* libraryName, const char* base) {
    Object* source = findLibraryObject(libraryName);
    if (source == nullptr) return nullptr;
    char name[Scene::kNameBufferSize];
    takeFreeName(scene, base, name);
    return asObject(
        MemberClassRegistry::instance().cloneNamed(source->className(), scene, name, source));
}

void wear(Object* object, SceneMember* material) {
    // Either argument may be null, since the helpers that supply them can find nothing. The link
    // goes by the material's actual name, which can differ from the base name asked for.
    if (object != nullptr && material != nullptr)
        object->setMaterialByName(0, material->name(), true);
}

// Serves the icon and the material scene. The eye and the local translation hold the same point on
// the z axis, so they must change together: eyeZ 100 puts both at (0, 0, 100), looking at the
// origin.
CameraX* addPreviewCamera(SceneX* scene, double eyeZ) {
    auto* camera = new CameraX(scene, "dflt_cam");
    camera->setTarget({0.0, 0.0, 0.0});
    camera->setEye({0.0, 0.0, eyeZ});
    camera->localTransform().setTranslate(0.0, 0.0, eyeZ);
    camera->setProjection(CameraProjection::orthographic);
    camera->setFieldOfView(50.0);
    camera->setClip(0.1, 30000.0);
    return camera;
}

// addLights calls its fallback with the scene alone, so these two plain functions fix the mode: 0
// here for the object style scene, 1 below for the material scene.
void addDefaultLightsMode0(Scene* scene) {
    addDefaultLights(scene, 0);
}

void addDefaultLightsMode1(Scene* scene) {
    addDefaultLights(scene, 1);
}

}  // namespace preview_scenes_detail

void addDirectionIconLights(Scene* scene) {
    using namespace preview_scenes_detail;
    if (scene == nullptr) return;
    const float grey[4] = {0.25f, 0.25f, 0.25f, 1.0f};
    addLight(scene, "Ambient", kAmbient, grey, 1.0);
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    LightX* light = addLight(scene, "Light 1", kDirectional, white, 0.8);
    // Turning by -90 degrees about x takes the direction -z to -y, which makes the light shine
    // down.
    light->localTransform().setRotate(-90.0, 0.0, 0.0);
}

SceneX* buildDirectionIconScene(const char* name, Scene* lightSource) {
    using namespace preview_scenes_detail;
    // Owned here until it is complete, so that an allocation failure on the way frees it.
    std::unique_ptr<SceneX> owner(SceneX::withName(name));
    SceneX* scene = owner.get();
    CameraX* camera = addPreviewCamera(scene, 100.0);
    camera->setOrthoWidth(125.0);
    addLights(scene, lightSource, addDirectionIconLights);

    PrimitiveFactory* primitives = primitiveFactory();
    Object* parent =
        primitives != nullptr ? primitives->createNullObject(scene, "parent", false) : nullptr;
    if (Object* arrow = cloneLibraryObject(scene, "directionIcon", "arrow")) {
        // Without a primitive factory there is no parent, and the arrow is left without one.
        if (parent != nullptr) arrow->setParentByName(parent->name());
        // The pivot sits 10 units above the centre of the arrow, which then points down the view.
        Box3 box;
        arrow->localBounds(box, kRenderQuality);
        const Vector3 centre = box.center();
        NodeTransform& transform = arrow->localTransform();
        // The translation is the origin negated, so both must use the same offset. A centre of (2,
        // 5, 1) gives the origin (2, 15, 1) and the translation (-2, -15, -1), which brings the
        // pivot to the point the camera looks at.
        transform.setOrigin(centre.x, centre.y + 10.0, centre.z);
        transform.setTranslate(-centre.x, -(centre.y + 10.0), -centre.z);
        transform.setRotate(-90.0, 0.0, 0.0);
    }
    // The material is made present and marked, but this builder does not assign it to the arrow.
    if (SceneMember* material = materialNamed(scene, "defaultMtl")) material->setAlwaysMark(1);
    return owner.release();
}

SceneX* buildMaterialPreviewScene(const char* name, Scene* lightSource, bool withBackground) {
    using namespace preview_scenes_detail;
    // Owned here until it is complete, so that an allocation failure on the way frees it.
    std::unique_ptr<SceneX> owner(SceneX::withName(name));
    SceneX* scene = owner.get();
    CameraX* camera = addPreviewCamera(scene, 300.0);
    addLights(scene, lightSource, addDefaultLightsMode1);

    Object* ball = cloneLibraryObject(scene, "sphere", "ball");
    SceneMember* ballMaterial = materialNamed(scene, "ballMtl");
    wear(ball, ballMaterial);
    // Framing must stay ahead of the background block: at this point the ball is the only object
    // added, so the plane and the large sphere cannot widen the view.
    camera->frameAllObjects(0.1, false, false, true);

    if (withBackground) {
        PrimitiveFactory* primitives = primitiveFactory();
        Object* plane =
            primitives != nullptr ? primitives->createPlane(scene, "bkgd", 2.25, 2.25, 0) : nullptr;
        // The camera looks down -z, so a negative z puts the plane behind the origin.
        if (plane != nullptr) plane->localTransform().setTranslate(0.0, 0.0, -1.5);
        // The materials do not depend on the factory: without it they are still made, and wear
        // skips the missing objects.
        SceneMember* background = materialNamed(scene, "bkgdMtl");
        // The cast gives null both for a missing material and for one that lacks the interface, so
        // one test covers both.
        if (auto* m = dynamic_cast<MaterialInterface*>(background)) m->makePreviewBackground();
        wear(plane, background);

        Object* sphere =
            primitives != nullptr ? primitives->createSphere(scene, "env", 4.0) : nullptr;
        SceneMember* environment = materialNamed(scene, "envMtl");
        if (auto* m = dynamic_cast<MaterialInterface*>(environment)) {
            m->setMaterialStyle(kAbsoluteStyle);
            m->makePreviewEnvironment();
        }
        wear(sphere, environment);
    }
    return owner.release();
}

SceneX* buildObjectStylePreviewScene(const char* name, Scene* lightSource) {
    using namespace preview_scenes_detail;
    // Owned here until it is complete, so that an allocation failure on the way frees it.
    std::unique_ptr<SceneX> owner(SceneX::withName(name));
    SceneX* scene = owner.get();
    // addPreviewCamera does not fit here, because this view is in perspective from an oblique
    // point with a target off the origin. Eye and translation again hold the same point and must
    // change together.
    auto* camera = new CameraX(scene, "dflt_cam");
    camera->setTarget({2.614763, 3.730833, -3.153439});
    camera->setEye({300.0, 500.0, 500.0});
    camera->localTransform().setTranslate(300.0, 500.0, 500.0);
    camera->setMode(CameraMode::orbit);
    camera->setLensType("5");
    camera->setProjection(CameraProjection::perspective);
    camera->setAspect(0.876712328767123);
    camera->setLens(200.0);
    camera->setAperture(35.0);
    camera->setDistance(288.081814);
    camera->setTumbleLeftRight(42.121212);
    camera->setTumbleUpDown(-22.222222);
    camera->setClip(0.1, 30000.0);
    camera->setOrthoWidth(59.354035);
    addLights(scene, lightSource, addDefaultLightsMode0);

    new Group(scene, "parent");

    // A new copy of the sample object, with what it refers to (mode 2).
    if (Object* source = findLibraryObject("defaultObjXStyleObject")) {
        SceneMember* copy =
            MemberClassRegistry::instance().copyFrom(source->className(), scene, source, 2);
        // Only a copy that is an object is renamed and centred.
        if (Object* object = asObject(copy)) {
            char free[Scene::kNameBufferSize];
            // copyFrom takes no name, so the copy is named afterwards, unlike the clones, which
            // receive a free name when they are made.
            takeFreeName(scene, "oStyleObject", free);
            object->setName(free);
            Box3 box;
            object->localBounds(box, kRenderQuality);
            const Vector3 origin = box.center();
            NodeTransform& transform = object->localTransform();
            // The pivot goes to the centre of the box itself, with no offset as for the arrow: a
            // centre of (10, 20, 5) gives the translation (-10, -20, -5).
            transform.setOrigin(origin.x, origin.y, origin.z);
            transform.setTranslate(-origin.x, -origin.y, -origin.z);
        }
    }
    if (SceneMember* material = materialNamed(scene, "defaultMtl")) material->setAlwaysMark(1);
    return owner.release();
}
