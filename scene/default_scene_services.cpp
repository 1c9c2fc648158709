#include "scene/default_scene_services.h"

#include "scene/scene_x.h"

DefaultSceneServices& defaultSceneServices() {
    static DefaultSceneServices services;
    return services;
}

int loadBuiltinLibrary() {
    auto hook = defaultSceneServices().loadBuiltinLibrary;
    return hook != nullptr ? hook() : -1;
}

SceneX* libraryScene() {
    auto hook = defaultSceneServices().libraryScene;
    return hook != nullptr ? hook() : nullptr;
}

void releaseLibraryScene() {
    auto hook = defaultSceneServices().releaseLibraryScene;
    if (hook != nullptr) hook();
}

Object* findLibraryObject(const char* name) {
    SceneX* library = libraryScene();
    if (library == nullptr || name == nullptr) return nullptr;
    return library->findObject(name);
}
