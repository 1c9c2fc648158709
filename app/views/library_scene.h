#pragma once

#include "core/name_handle.h"

class Object;
class Profile;
class SceneX;

// The program's built-in content: the library scene (107 bevel profiles, the sphere, the light
// and direction icons, the default style with its sample object) and the three built-in
// pictures. Built once at start-up, outside every project, and freed at exit. The library scene
// itself is served by scene/default_scene_services.h (loadBuiltinLibrary, libraryScene,
// findLibraryObject) and scene/default_scene.h (libraryProfileCount); these complete it.

// Builds the library scene when there is none and the missing pictures: 0, or -1 when the
// library cannot be built (every lookup then answers none).
int loadBuiltinContent();
// Deletes the library scene and the pictures; safe when they do not exist.
void freeBuiltinContent();

// Deletes the library scene, if any, and keeps the given one (none: no library).
void setLibraryScene(SceneX* scene);
// Deletes the library scene and leaves none.
void deleteLibraryScene();
// The library profile at an index from 0 to count - 1, else none.
Profile* libraryProfile(int index);
// A counted reference to the name of the library profile at an index; an empty handle for a bad
// index or without a library.
NameHandle libraryProfileNameHandle(int index);
// The library object the object-style previews copy, by name; none without a library.
Object* findLibraryPreviewObject(const char* name);
