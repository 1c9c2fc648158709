/*
 * Holds two registered pointers, the services and the library source, and puts null-checked free
 * functions in front of them. Callers thus get a plain answer (-1, 0, null or the default
 * services) when nothing is registered. The registered objects are only pointed to, so they must
 * outlive their registration.
 */
#include "scene/default_scene_services.h"

#include "scene/scene_x.h"

namespace default_scene_services_detail {

// Returns a reference to the pointer, so the setter can assign through it; the static inside is
// ready even for calls made during static initialisation.
DefaultSceneServices*& registeredServices() {
    static DefaultSceneServices* services = nullptr;
    return services;
}

LibrarySceneSource*& registeredLibrary() {
    static LibrarySceneSource* source = nullptr;
    return source;
}

}  // namespace default_scene_services_detail

DefaultSceneServices& defaultSceneServices() {
    // An instance of the base class itself, whose own bodies give the default answers.
    static DefaultSceneServices safeAnswers;
    DefaultSceneServices* services = default_scene_services_detail::registeredServices();
    return services != nullptr ? *services : safeAnswers;
}

DefaultSceneServices* registeredDefaultSceneServices() {
    return default_scene_services_detail::registeredServices();
}

void setDefaultSceneServices(DefaultSceneServices* services) {
    default_scene_services_detail::registeredServices() = services;
}

int LibrarySceneSource::profileCount() {
    SceneX* library = scene();
    return library != nullptr ? library->profileCount() : 0;
}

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

int libraryEntryCount() {
    LibrarySceneSource* source = librarySceneSource();
    return source != nullptr ? source->profileCount() : 0;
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
    // The null library covers both no source and a source without a scene.
    if (library == nullptr || name == nullptr) return nullptr;
    return library->findObject(name);
}
