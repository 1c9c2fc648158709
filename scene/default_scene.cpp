/*
 * Fills new scenes in code and copies profiles from the library scene into them. buildDefaultScene
 * makes the cameras first, then the registry-made material and style, then the optional bevel, and
 * the lights last. Lights are created bare and get their look afterwards from one table, matched
 * by position in the scene's light list. Profiles are looked up by name to an index, and the
 * copying works from that index; a missing library shows up as a count of 0 or an index of -1,
 * which the later steps turn into null.
 */
#include "scene/default_scene.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "scene/camera_x.h"
#include "scene/dag_node.h"
#include "scene/default_scene_services.h"
#include "scene/extrusion_style_interface.h"
#include "scene/light_x.h"
#include "scene/member_class_registry.h"
#include "scene/profile_interface.h"
#include "scene/scene_utils.h"
#include "scene/scene_x.h"
#include "scene/standard_view.h"

namespace default_scene_detail {

// The internal cameras in creation order, with the lens preset and standard view that place them.
struct InternalCamera {
    const char* name;
    int lensPreset;
    int view;
};
// "|CamLeft" stands where "|CamRight" stands (view 1), as in every project made so far; it is
// not the mirrored view 2.
constexpr InternalCamera kInternalCameras[] = {
    {"|CamAlt1", 3, 4}, {"|CamAlt2", 3, 6},  {"|CamFront", 0, 0}, {"|CamBack", 0, 8},
    {"|CamLeft", 0, 1}, {"|CamRight", 0, 1}, {"|CamTop", 0, 3},   {"|CamBottom", 0, 9},
};

// One row of the default lighting; the colours are the 32-bit floats nearest the decimals.
struct LightingRow {
    int type;
    int falloff;
    float color[4];
    double intensity;
    // False leaves the light's transform untouched and the rotation unread, as in the ambient row.
    bool rotate;
    double rotation[3];  // x, y, z degrees
    // Only false has an effect: the light is hidden. True leaves the visibility the light already
    // has.
    bool visible;
};
constexpr int kAmbient = 3;
constexpr int kDirectional = 1;
constexpr int kNoFalloff = 3;
// The row number is the light's position in the scene. Mode 1 takes rows 0 to 2, any other mode
// all seven, of which the last three are hidden.
constexpr LightingRow kLighting[7] = {
    {kAmbient, kNoFalloff, {0.099992f, 0.099992f, 0.099992f, 1.0f}, 1.0, false, {0, 0, 0}, true},
    {kDirectional, kNoFalloff, {1.0f, 1.0f, 1.0f, 1.0f}, 1.0, true, {-38.1, -42.2, 0.0}, true},
    {kDirectional, kNoFalloff, {1.0f, 0.87f, 0.698f, 1.0f}, 0.8, true, {48.38, 94.154, 0.0}, true},
    {kDirectional, kNoFalloff, {1.0f, 0.71f, 0.63f, 1.0f}, 0.3, true, {10.588, -170.0, 0.0}, true},
    {kDirectional, kNoFalloff, {0.39215f, 0.333f, 0.25882f, 1.0f}, 0.8, true, {0, 180, 0}, false},
    {kDirectional, kNoFalloff, {0.39215f, 0.333f, 0.25882f, 1.0f}, 0.8, true, {0, 180, 0}, false},
    {kDirectional, kNoFalloff, {0.39215f, 0.333f, 0.25882f, 1.0f}, 0.8, true, {0, 180, 0}, false},
};

constexpr char kBevelMedium[] = "Bevel, Medium";

void applyRow(Light* light, const LightingRow& row) {
    if (!row.visible) light->setVisible(false);
    light->setType(row.type);
    light->setFalloff(row.falloff);
    light->setColor(row.color);
    light->setIntensity(row.intensity);
    if (row.rotate)
        light->localTransform().setRotate(row.rotation[0], row.rotation[1], row.rotation[2]);
}

CameraX* makeMainCamera(SceneX* scene) {
    auto* main = new CameraX(scene, "dflt_cam");
    main->setTarget({0.0, 0.0, 0.0});
    main->setEye({300.0, 200.0, 300.0});
    // Repeats the eye position in the node's transform; change the two together.
    main->localTransform().setTranslate(300.0, 200.0, 300.0);
    main->setProjection(CameraProjection::perspective);
    main->setFieldOfView(50.0);
    main->setClip(0.1, 30000.0);
    return main;
}

void addNamedCameras(SceneX* scene) {
    makeMainCamera(scene);

    auto* profile = new CameraX(scene, "profile_cam");
    profile->setTarget({0.0, 0.0, 0.0});
    profile->setEye({0.0, 0.0, 500.0});
    // Equals the eye's distance from the target, here 500 along z; keep it in step with setEye.
    profile->setDistance(500.0);
    profile->setTumbleLeftRight(0.0);
    profile->setTumbleUpDown(0.0);
    profile->setRoll(0.0);
    profile->setLensType("0");
    profile->setProjection(CameraProjection::orthographic);
    profile->setAperture(200.0);

    auto* lighting = new CameraX(scene, "lighting_cam");
    lighting->setTarget({0.0, 0.0, 0.0});
    lighting->setEye({0.0, 0.0, 9.0});
    lighting->setDistance(9.0);
    lighting->setTumbleLeftRight(0.0);
    lighting->setTumbleUpDown(0.0);
    lighting->setRoll(0.0);
    lighting->setLensType("4");
    lighting->setProjection(CameraProjection::perspective);
    lighting->setAperture(35.0);
    lighting->setLens(85.0);
}

}  // namespace default_scene_detail

SceneMember* addMainCamera(SceneX* scene) {
    return default_scene_detail::makeMainCamera(scene);
}

SceneX* buildDefaultScene(const char* name, bool withBevel) {
    using namespace default_scene_detail;
    // Owned here until it is complete, so that an allocation failure on the way frees it.
    std::unique_ptr<SceneX> owner(SceneX::withName(name));
    SceneX* scene = owner.get();
    addNamedCameras(scene);
    for (const InternalCamera& c : kInternalCameras) {
        auto* camera = new CameraX(scene, c.name);
        // Lens settings first, then the placement.
        setCameraLensPreset(camera, c.lensPreset);
        setCameraStandardView(camera, c.view, false, false, false, false);
    }

    // The material and style classes come from later libraries; without them the scene simply
    // lacks these members.
    const MemberClassRegistry& registry = MemberClassRegistry::instance();
    if (SceneMember* material = registry.create("MaterialX", scene, "defaultMtl"))
        material->setAlwaysMark(1);
    // Kept for the bevel step below, where the cast of a null style simply gives null.
    SceneMember* style = registry.create("ObjectXStyle", scene, "defaultObjXStyle");
    if (style != nullptr) style->setAlwaysMark(1);

    if (withBevel) {
        // Without a matching library profile the index is -1, and addLibraryProfile answers null
        // for it, so the style keeps its profiles as they were.
        SceneMember* profile = addLibraryProfile(scene, findLibraryProfileIndex(kBevelMedium));
        if (auto* extrusion = dynamic_cast<ExtrusionStyleInterface*>(style);
            profile != nullptr && extrusion != nullptr) {
            // The style refers to the profile by name, so it takes the name the scene's member
            // really has.
            extrusion->setPerimProfile(profile->name());
            extrusion->setHoleProfile(profile->name());
        }
    }

    addDefaultLights(scene, 0);
    return owner.release();
}

void addDefaultLights(Scene* scene, int mode) {
    using namespace default_scene_detail;
    if (scene == nullptr) return;
    const int count = mode == 1 ? 3 : 7;
    for (int i = 0; i < count; ++i) {
        // Ample for the longest text, "Ambient" or "Light 6": seven characters and the terminator.
        char base[24];
        if (i == 0)
            std::strcpy(base, "Ambient");
        else
            std::snprintf(base, sizeof base, "Light %d", i);
        char name[Scene::kNameBufferSize];
        takeFreeName(scene, base, name);
        new LightX(scene, name);
    }
    // Rows go to positions counted from the start of the light list, not to the names just made.
    applyDefaultLighting(scene, mode == 1 ? 1 : 0);
}

void applyDefaultLighting(Scene* scene, int mode) {
    using namespace default_scene_detail;
    if (scene == nullptr) return;
    const int rows = mode == 1 ? 3 : 7;
    const int available = scene->lightCount();
    // Stops at the shorter of table and list: with five lights and mode 0, rows 0 to 4 are
    // applied.
    for (int i = 0; i < rows && i < available; ++i) {
        if (Light* light = scene->light(i)) applyRow(light, kLighting[i]);
    }
}

int libraryProfileCount() {
    return libraryEntryCount();
}

const char* libraryProfileName(int i) {
    SceneX* library = libraryScene();
    // The limit is the library entry count, which can be smaller than the number of profiles in
    // the library scene.
    if (library == nullptr || i < 0 || i >= libraryEntryCount()) return nullptr;
    SceneMember* profile = library->profile(i);
    return profile != nullptr ? profile->name() : nullptr;
}

int findLibraryProfileIndex(const char* name) {
    const int count = libraryProfileCount();
    // One pass serves both searches: an exact match returns at once, while the first "Bevel,
    // Medium" is remembered as the fallback. If that sits at index 4 and the name is unknown or
    // null, the result is 4.
    int bevel = -1;
    for (int i = 0; i < count; ++i) {
        const char* entry = libraryProfileName(i);
        if (entry == nullptr) continue;
        if (name != nullptr && std::strcmp(entry, name) == 0) return i;
        if (bevel < 0 && std::strcmp(entry, default_scene_detail::kBevelMedium) == 0) bevel = i;
    }
    return bevel;
}

SceneMember* addLibraryProfile(Scene* scene, int index) {
    SceneX* library = libraryScene();
    if (scene == nullptr || library == nullptr || index < 0 || index >= libraryEntryCount())
        return nullptr;
    SceneMember* source = library->profile(index);
    if (source == nullptr) return nullptr;
    // A profile of the same name is reused as it stands; its library index and outline are not
    // touched.
    if (SceneMember* existing = scene->findProfile(source->name())) return existing;
    char name[Scene::kNameBufferSize];
    takeFreeName(scene, source->name(), name);
    SceneMember* profile = MemberClassRegistry::instance().create("ProfileL", scene, name);
    if (profile == nullptr) return nullptr;
    // A member without this interface is still returned, only without index and outline.
    if (auto* added = dynamic_cast<ProfileInterface*>(profile)) {
        added->setLibraryIndex(index);
        added->copyOutlineFrom(*source);
    }
    return profile;
}
