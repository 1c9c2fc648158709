#pragma once

#include <cstdint>

class ImageCache;
class Object;
class Scene;
class SceneMember;
class SceneX;

// What the default scene, the preview scenes and the scene utilities need from the libraries
// above the scene: the built-in library scene of the application shell, the profile, extrusion
// style and primitive operations of the extruded-object library, the material operations, the
// scene manager's state and swatch libraries, the toolkit's input dialog and the raster images of
// the renderer. Each hook is filled in by its library at start-up; an empty hook (null) means the
// service is absent and the caller takes the safe answer given with it.
struct DefaultSceneServices {
    // --- application shell: the built-in library scene ---

    // Builds the library scene from the program's built-in scene text: -1 when it exists already
    // or cannot be built, 0 otherwise (absent: -1).
    int (*loadBuiltinLibrary)() = nullptr;
    // The library scene, or none (absent: none).
    SceneX* (*libraryScene)() = nullptr;
    // Deletes the library scene and forgets it (absent: nothing).
    void (*releaseLibraryScene)() = nullptr;

    // --- extruded objects ---

    // ObjectXStyle::resetShaderImages on the scene manager's current scene (optional until the
    // scene manager exists: nothing is reset).
    void (*resetShaderImages)(SceneMember* style, int flag) = nullptr;

    // --- scene manager ---

    // The current scene (absent: none).
    SceneX* (*currentScene)() = nullptr;
    // The scene manager's byte flags: the user declined to locate missing images, and image
    // resolving is suppressed (absent: flags of this library's own, both clear to start with).
    uint8_t* (*imagesDeclinedFlag)() = nullptr;
    uint8_t* (*suppressImageResolvingFlag)() = nullptr;
    // The swatch checks: 1 material, 2 object-style, 3 light, 4 lighting-style swatches; true when
    // a swatch file of that name exists in its library folder (absent: false).
    bool (*swatchExists)(int kind, const char* name) = nullptr;

    // --- window toolkit ---

    // vlInputDialog: shows the modal one-line prompt preloaded with the buffer's text; 0 when OK
    // was pressed, the edited text (at most maxLength characters) then in the buffer, which holds
    // maxLength + 1 bytes (absent: cancelled, -1).
    int (*runInputDialog)(const char* prompt, char* buffer, int maxLength) = nullptr;
};

// The process-wide hooks; filled in at start-up, main thread only.
DefaultSceneServices& defaultSceneServices();

// The built-in library scene, through the hooks.
int loadBuiltinLibrary();
SceneX* libraryScene();
void releaseLibraryScene();
// The library scene's object of that name, or none when there is no library or no such object.
Object* findLibraryObject(const char* name);
