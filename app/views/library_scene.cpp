#include "app/views/library_scene.h"

#include "objects/profile_l.h"
#include "scene/default_scene_pictures.h"
#include "scene/default_scene_services.h"
#include "scene/scene_x.h"

int loadBuiltinContent() {
    return createBuiltinPictures();
}

void freeBuiltinContent() {
    releaseBuiltinPictures();
}

void setLibraryScene(SceneX* scene) {
    LibrarySceneSource* source = librarySceneSource();
    if (source != nullptr && source->adopt(scene)) return;
    // Without a source that keeps scenes the given one has no owner: it goes, and so does the
    // current one, as the caller asked.
    releaseLibraryScene();
    delete scene;
}

void deleteLibraryScene() {
    releaseLibraryScene();
}

Profile* libraryProfile(int index) {
    return ProfileL::libraryEntry(index);
}

NameHandle libraryProfileNameHandle(int index) {
    Profile* profile = libraryProfile(index);
    return profile != nullptr ? profile->nameHandle() : NameHandle();
}

Object* findLibraryPreviewObject(const char* name) {
    return findLibraryObject(name);
}
