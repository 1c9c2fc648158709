#pragma once

#include "scene/camera.h"

class MemberClassRegistry;

// The camera that scenes create and write (class token "CameraX"); it starts in ORBIT mode.
class CameraX : public Camera {
  public:
    CameraX(Scene* scene, const char* name);
    // Under a new name, and into another scene by merge mode: node, transform and every camera
    // field but the frustum planes.
    CameraX(Scene* scene, const char* newName, const CameraX& source);
    CameraX(Scene* scene, const CameraX& source, MergeMode mode);
    static CameraX* cloneNamed(Scene* scene, const char* newName, const CameraX& source);
    static CameraX* copyFrom(Scene* scene, const CameraX& source, MergeMode mode);

    CameraX& operator=(const CameraX& other) {
        assign(other);
        return *this;
    }

    NameTable& commandTable() override { return cameraTable(); }
    const char* className() const override { return "CameraX"; }
    int32_t typeId() const override { return kMemberCamera; }
    void markWithDependencies() override { setMarked(1); }
    // The camera defaults, then mode ORBIT.
    void setDefaults() override;

  private:
    static NameTable& cameraTable();
};

// Registers "CameraX" with the scene's factory, cloning and merging.
void registerCameraXClass(MemberClassRegistry& registry);
