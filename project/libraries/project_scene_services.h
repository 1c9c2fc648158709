#pragma once

#include "scene/default_scene_services.h"

// What the scene utilities ask of the project: the scene manager's image-relinking flags, the
// swatch libraries' files, and the object styles' image reset. The input dialog stays the
// default here; the start-up unit adds the toolkit's.
class ProjectSceneServices : public DefaultSceneServices {
  public:
    // The style's stacks mark their materials' maps (none for a member that is not a style).
    void resetShaderImages(SceneMember* style, int flag) override;
    // The current scene manager's flags, or none without one (the scene utilities then keep
    // their own).
    uint8_t* imagesDeclinedFlag() override;
    uint8_t* suppressImageResolvingFlag() override;
    // Whether the swatch file of that name is in the kind's library folder (1 material,
    // 2 object-style, 3 light, 4 lighting-style swatches); false for any other kind.
    bool swatchExists(int kind, const char* name) override;
};
