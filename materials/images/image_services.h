#pragma once

#include <string>

class ImageFile;
class ImageMap;
class ImageMedia;
class ImageThumbnail;

// What the image-file and image-map members need from the image cache of the renderer's image
// library (render/images), which fills these hooks in at start-up (installImageServices). An
// empty hook means the service is absent: maps then report no media, size 0 by 0 and failed
// samples.
struct ImageServices {
    // The cache's entry for the map at the scene time, loaded when needed; with useDefaults a
    // missing file answers the missing-media picture. None when there is no media.
    ImageMedia* (*lookupMedia)(ImageMap* map, double sceneTime, bool useDefaults) = nullptr;
    // The cache's media size for the map at the scene time: true with the size.
    bool (*mediaSize)(ImageMap* map, double sceneTime, int& width, int& height,
                      bool useDefaults) = nullptr;
    // The external medium "|ExtMap<number>"; when absent the layer-map placeholder if useDefault,
    // else none.
    ImageMedia* (*findExternal)(int number, bool useDefault) = nullptr;
    // The layer map's shared proxy picture, loaded once.
    ImageMedia* (*layerMapProxy)() = nullptr;
    // An image file is going away while the cache still holds its entry: the cache drops it.
    void (*removeEntry)(ImageMedia* entry) = nullptr;
    // Whether the file can be read as an image or movie.
    bool (*isLoadableImageFile)(const char* path) = nullptr;
    // A thumbnail of the file's picture scaled to width x height (aspect kept, centred on black):
    // true with the picture filled; false when the file cannot be read.
    bool (*makeThumbnail)(const char* path, int width, int height,
                          ImageThumbnail& picture) = nullptr;
    // The path of an image file holding the program's preview picture, written when missing;
    // empty when it cannot be written.
    std::string (*previewPictureFile)() = nullptr;
};

// The process-wide hooks; filled in at start-up, main thread only.
ImageServices& imageServices();

// The process-wide current scene time in seconds (the current frame over the frames per second),
// set by the track manager before it evaluates or renders a frame. -10.0 asks for the frame media
// show now, -2.0 for the middle of their media.
double sceneTimeSeconds();
void setSceneTimeSeconds(double seconds);

// Scene times with a meaning of their own.
inline constexpr double kTimeCurrentFrame = -10.0;
inline constexpr double kTimeMiddleOfMedia = -2.0;
