/*
 * Answers the scene utilities' questions from the current scene manager and the swatch library
 * folder.
 */
#include "project/libraries/project_scene_services.h"

#include "objects/object_x_style.h"
#include "project/libraries/swatch_library_files.h"
#include "project/lumi_scene_manager.h"

void ProjectSceneServices::resetShaderImages(SceneMember* style, int flag) {
    if (auto* objectStyle = dynamic_cast<ObjectXStyle*>(style))
        objectStyle->resetShaderImages(flag);
}

uint8_t* ProjectSceneServices::imagesDeclinedFlag() {
    LumiSceneManager* manager = sceneManager();
    // The pointer leads into the manager itself, so it must not be used once that manager is gone.
    return manager != nullptr ? &manager->imagesDeclined : nullptr;
}

uint8_t* ProjectSceneServices::suppressImageResolvingFlag() {
    LumiSceneManager* manager = sceneManager();
    return manager != nullptr ? &manager->imageResolvingSuppressed : nullptr;
}

bool ProjectSceneServices::swatchExists(int kind, const char* name) {
    static const SwatchKind* const kinds[] = {&kMaterialSwatches, &kObjectStyleSwatches,
                                              &kLightSwatches, &kLightingStyleSwatches};
    if (kind < 1 || kind > 4 || name == nullptr) return false;
    // Kinds count from 1 and the table from 0: kind 3 takes kinds[2], the light swatches.
    return swatchFileExists(kSwatchesFolder, *kinds[kind - 1], name);
}
