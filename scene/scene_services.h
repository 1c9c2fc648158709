#pragma once

#include "scene/merge_mode.h"

class ImageCache;
class KdTree;
class NameHandle;
class Scene;
class SceneMember;

// What the scene, its block, its selection and its marking need of image maps and files from the
// materials library. (Text blocks and their character objects answer through
// TextBlockInterface and TextCharacterInterface.) Each hook is filled in by the subsystem that
// supplies it when it starts; an empty hook (null) means the service is absent,
// and the scene then takes the safe answer given with it (none, nothing,
// false).
struct SceneServices {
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
