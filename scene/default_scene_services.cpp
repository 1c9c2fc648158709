#include "scene/default_scene_services.h"

#include "scene/scene_x.h"

DefaultSceneServices& defaultSceneServices() {
    static DefaultSceneServices services;
    return services;
}

namespace default_scene_services_detail {

LibrarySceneSource*& registeredLibrary() {
    static LibrarySceneSource* source = nullptr;
    return source;
}

}  // namespace default_scene_services_detail

LibrarySceneSource* librarySceneSource() {
    return default_scene_services_detail::registeredLibrary();
}

void setLibrarySceneSource(LibrarySceneSource* source) {
    default_scene_services_detail::registeredLibrary() = source;
}

int loadBuiltinLibrary() {
    LibrarySceneSource* source = librarySceneSource();
    return source != nullptr ? source->load() : -1;
}

SceneX* libraryScene() {
    LibrarySceneSource* source = librarySceneSource();
    return source != nullptr ? source->scene() : nullptr;
}

void releaseLibraryScene() {
    if (LibrarySceneSource* source = librarySceneSource()) source->release();
}

Object* findLibraryObject(const char* name) {
    SceneX* library = libraryScene();
    if (library == nullptr || name == nullptr) return nullptr;
    return library->findObject(name);
}
