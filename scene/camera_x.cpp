/*
 * Makes a concrete camera class available to a scene by name: plain functions for creating,
 * cloning, copying and assigning are put into one MemberClass entry and registered as "CameraX".
 * They receive SceneMember pointers and test the real type before use. All instances share one
 * command table, to which each constructor registers.
 */
#include "scene/camera_x.h"

#include "core/command_enabler.h"
#include "core/name_table.h"
#include "scene/member_class_registry.h"

namespace camera_x_detail {

SceneMember* createCamera(Scene* scene, const char* name) {
    return new CameraX(scene, name);
}

// Null when the source is null or not a CameraX; nothing is created then.
SceneMember* cloneCamera(Scene* scene, const char* newName, SceneMember* source) {
    auto* camera = dynamic_cast<CameraX*>(source);
    return camera != nullptr ? CameraX::cloneNamed(scene, newName, *camera) : nullptr;
}

SceneMember* copyCamera(Scene* scene, SceneMember* source, MergeMode mode) {
    auto* camera = dynamic_cast<CameraX*>(source);
    return camera != nullptr ? CameraX::copyFrom(scene, *camera, mode) : nullptr;
}

// Merging updates a camera in place with the camera assignment (node part and settings).
int assignCamera(SceneMember* target, SceneMember* source, MergeMode /*mode*/) {
    // Casts to Camera, not CameraX, so other camera classes qualify too. If either cast fails the
    // result is -1 and the target is unchanged.
    auto* to = dynamic_cast<Camera*>(target);
    auto* from = dynamic_cast<Camera*>(source);
    if (to == nullptr || from == nullptr) return -1;
    to->assign(*from);
    return 0;
}

}  // namespace camera_x_detail

// During the base constructor virtual calls stop at Camera, so this class's defaults and commands
// are applied here.
CameraX::CameraX(Scene* scene, const char* name) : Camera(scene, kMemberCamera, name) {
    CameraX::setDefaults();
    CameraX::registerCommands();
}

// No setDefaults here: it would overwrite the fields just copied.
CameraX::CameraX(Scene* scene, const char* newName, const CameraX& source)
    : Camera(scene, kMemberCamera, newName, source) {
    CameraX::registerCommands();
}

CameraX::CameraX(Scene* scene, const CameraX& source, MergeMode mode)
    : Camera(scene, kMemberCamera, source, mode) {
    CameraX::registerCommands();
}

CameraX* CameraX::cloneNamed(Scene* scene, const char* newName, const CameraX& source) {
    return new CameraX(scene, newName, source);
}

CameraX* CameraX::copyFrom(Scene* scene, const CameraX& source, MergeMode mode) {
    return new CameraX(scene, source, mode);
}

NameTable& CameraX::cameraTable() {
    static NameTable table(kCommandTableBuckets);
    return table;
}

// The base sets TRANSFORM, so ORBIT has to come after it.
void CameraX::setDefaults() {
    Camera::setDefaults();
    setMode(CameraMode::orbit);
}

void registerCameraXClass(MemberClassRegistry& registry) {
    MemberClass entry;
    entry.create = camera_x_detail::createCamera;
    entry.cloneNamed = camera_x_detail::cloneCamera;
    entry.copyFrom = camera_x_detail::copyCamera;
    entry.assign = camera_x_detail::assignCamera;
    registry.registerClass("CameraX", entry);
}
