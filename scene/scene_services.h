#pragma once

#include "scene/merge_mode.h"

class ImageCache;
class KdTree;
class NameHandle;
class Scene;
class SceneMember;

// What the scene, its block, its selection and its marking need from subsystems
// above the scene library. Each hook is filled in by the subsystem that
// supplies it when it starts; an empty hook (null) means the service is absent,
// and the scene then takes the safe answer given with it (none, nothing,
// false).
struct SceneServices {
    // --- text ---

    // isTextCharacterObject: whether the member is an extruded object whose face
    // profile is a character of a text block, and that block (absent: false).
    bool (*isTextCharacterObject)(SceneMember* member, SceneMember** blockOut) = nullptr;
    // TextBlock::officialName (absent: none).
    const char* (*textBlockOfficialName)(SceneMember* block) = nullptr;
    // The text block's IsLinked value (absent: 0).
    int (*textBlockIsLinked)(SceneMember* block) = nullptr;
    // TextChar::isBlank of a text character object's character (absent: false).
    bool (*textCharIsBlank)(SceneMember* object) = nullptr;
    // The character index of a text character object (absent: -1).
    int (*textCharIndex)(SceneMember* object) = nullptr;
    // ProfileT::setCharIndex on a text character object's face profile.
    void (*setTextCharIndex)(SceneMember* object, int index) = nullptr;
    // TextBlock::deleteChar: true when the block has no characters left (absent:
    // false).
    bool (*textBlockDeleteChar)(SceneMember* block, int index) = nullptr;
    // Lowers the OrigIndex of the block's character record at index by one.
    void (*lowerTextCharOrigIndex)(SceneMember* block, int index) = nullptr;

    // --- materials and images ---

    // ImageMap::imageFile (absent: none).
    SceneMember* (*imageMapFile)(SceneMember* map) = nullptr;
    // ImageMap::imageFileName (absent: none).
    const char* (*imageMapFileName)(SceneMember* map) = nullptr;
    // ImageMap::setImageFileName: links the map to the image file of the path.
    void (*setImageMapFileName)(SceneMember* map, const char* path) = nullptr;
    // ImageMap::setImageFileByMember.
    void (*setImageMapFileByMember)(SceneMember* map, const char* fileMemberName) = nullptr;
    // The path an image file names (absent: none).
    const char* (*imageFilePath)(SceneMember* file) = nullptr;
    // Whether the image file holds an image-cache entry, and clearing it.
    bool (*imageFileHasCacheEntry)(SceneMember* file) = nullptr;
    void (*clearImageFileCacheEntry)(SceneMember* file) = nullptr;
    // ImageFile::resolve: 0 when found (absent: 0).
    int (*resolveImageFile)(SceneMember* file, ImageCache* cache, bool* missingOut,
                            bool report) = nullptr;
};

// The process-wide hooks; filled in at start-up, main thread only.
SceneServices& sceneServices();
