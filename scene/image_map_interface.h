#pragma once

#include <cstring>

class SceneMember;

// The image maps that show a background: the scene's own, and each view's, named after its camera
// with the suffix.
inline constexpr char kSceneBackgroundMapName[] = "defaultBGImageMap";
inline constexpr char kViewBackgroundMapSuffix[] = "_BKGDIMG";
inline bool isBackgroundMapName(const char* name) {
    if (std::strcmp(name, kSceneBackgroundMapName) == 0) return true;
    const size_t n = std::strlen(name);
    const size_t k = sizeof kViewBackgroundMapSuffix - 1;
    return n >= k && std::strcmp(name + n - k, kViewBackgroundMapSuffix) == 0;
}

// What the scene asks of an image map, which the materials library builds (ImageMap): the image
// file it links to, by member or by path.
class ImageMapInterface {
  public:
    virtual ~ImageMapInterface() = default;

    // The linked image file member, or none.
    virtual SceneMember* imageFileMember() const = 0;
    // The linked file's path, or none.
    virtual const char* imageFileName() const = 0;
    // Links to the scene's image file of that path, creating one when none has it.
    virtual void setImageFileName(const char* path) = 0;
    // Links by member name; none or "" unlinks.
    virtual void setImageFileByName(const char* memberName) = 0;

  protected:
    ImageMapInterface() = default;
    ImageMapInterface(const ImageMapInterface&) = default;
    ImageMapInterface& operator=(const ImageMapInterface&) = default;
};
