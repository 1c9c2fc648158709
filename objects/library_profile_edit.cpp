#include "objects/library_profile_edit.h"

#include <string>

#include "objects/profile_i.h"
#include "objects/profile_l.h"
#include "scene/scene_x.h"

Profile* profileForEditing(Profile* profile) {
    auto* library = dynamic_cast<ProfileL*>(profile);
    if (library == nullptr) return profile;
    Scene* scene = library->scene();
    if (scene == nullptr) return profile;

    int position = -1;
    for (int i = 0; i < scene->profileCount(); ++i) {
        if (scene->profile(i) == library) {
            position = i;
            break;
        }
    }
    const std::string name = library->name();
    const InputProfile2 outline = library->profilePort()->outline;
    // The name must be free before the new profile takes it; the styles hold it by name, so they
    // find the new profile once it is wired.
    delete library;

    auto* stored = new ProfileI(scene, name.c_str());
    stored->profilePort()->setOutline(outline);
    if (position >= 0) {
        scene->removeMember(stored, kMemberProfile);
        scene->insertMember(stored, kMemberProfile, position - 1);
    }
    // The styles wire their ports again, so those that named the library profile read the stored
    // outline from now on.
    if (auto* sceneX = dynamic_cast<SceneX*>(scene)) {
        for (int i = 0; i < sceneX->objectStyleCount(); ++i)
            sceneX->objectStyle(i)->connectPorts();
    }
    return stored;
}
