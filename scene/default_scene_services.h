#pragma once

#include <cstdint>

class ImageCache;
class Object;
class Scene;
class SceneMember;
class SceneX;

// The built-in library scene new scenes copy their bevels, styles and objects from; the
// extruded-object library builds it and the start-up unit registers it (required).
class LibrarySceneSource {
  public:
    virtual ~LibrarySceneSource() = default;

    // Builds the library scene from the program's built-in scene text: -1 when it exists already
    // or cannot be built, 0 otherwise.
    virtual int load() = 0;
    // The library scene, or none before loading and after release.
    virtual SceneX* scene() = 0;
    // Deletes the library scene and forgets it.
    virtual void release() = 0;
    // Deletes the library scene, if any, and keeps the given one in its place: true. A source
    // that cannot take a scene answers false and leaves both alone.
    virtual bool adopt(SceneX* /*scene*/) { return false; }
    // How many of the scene's profiles, from the first, are library profiles that saved scenes
    // address by position; the profiles after them belong to the library's objects. Every
    // profile of the scene unless a source says otherwise; 0 without a scene.
    virtual int profileCount();

  protected:
    LibrarySceneSource() = default;
    LibrarySceneSource(const LibrarySceneSource&) = default;
    LibrarySceneSource& operator=(const LibrarySceneSource&) = default;
};

// The registered source, or none (no library: loading answers -1, the scene is none). Main
// thread.
LibrarySceneSource* librarySceneSource();
void setLibrarySceneSource(LibrarySceneSource* source);

// What the default scene and the scene utilities ask of services the program does not have yet:
// the scene manager's state and swatch libraries, and the toolkit's input dialog as the scene
// utilities call it. The project's libraries answer it and the start-up unit registers it, with
// the toolkit's input dialog; each operation's own body is the safe answer a program without the
// service gets.
class DefaultSceneServices {
  public:
    virtual ~DefaultSceneServices() = default;

    // --- extruded objects ---

    // ObjectXStyle::resetShaderImages on the scene manager's current scene (safe answer: nothing
    // is reset).
    virtual void resetShaderImages(SceneMember* /*style*/, int /*flag*/) {}

    // --- scene manager (its current scene: CurrentSceneSource) ---

    // The scene manager's byte flags: the user declined to locate missing images, and image
    // resolving is suppressed (safe answer: none, and the scene utilities keep flags of their
    // own, both clear to start with).
    virtual uint8_t* imagesDeclinedFlag() { return nullptr; }
    virtual uint8_t* suppressImageResolvingFlag() { return nullptr; }
    // The swatch checks: 1 material, 2 object-style, 3 light, 4 lighting-style swatches; true when
    // a swatch file of that name exists in its library folder (safe answer: false).
    virtual bool swatchExists(int /*kind*/, const char* /*name*/) { return false; }

    // --- window toolkit (the start-up unit answers with the toolkit's prompt) ---

    // vlInputDialog: shows the modal one-line prompt preloaded with the buffer's text; 0 when OK
    // was pressed, the edited text (at most maxLength characters) then in the buffer, which holds
    // maxLength + 1 bytes (safe answer: cancelled, -1).
    virtual int runInputDialog(const char* /*prompt*/, char* /*buffer*/, int /*maxLength*/) {
        return -1;
    }
};

// The registered services, or the safe answers above when none is registered. Main thread.
DefaultSceneServices& defaultSceneServices();
DefaultSceneServices* registeredDefaultSceneServices();
void setDefaultSceneServices(DefaultSceneServices* services);

// The built-in library scene, through the registered source.
int loadBuiltinLibrary();
// The source's library profile count; 0 without a source.
int libraryEntryCount();
SceneX* libraryScene();
void releaseLibraryScene();
// The library scene's object of that name, or none when there is no library or no such object.
Object* findLibraryObject(const char* name);
