#pragma once

#include <string>

class ImageFile;
class ImageMap;
class ImageMedia;
class ImageThumbnail;

// What the image-file and image-map members need from the image cache of the renderer's image
// library (render/images), which builds it; the start-up unit registers it (required).
class ImageMediaCache {
  public:
    virtual ~ImageMediaCache() = default;

    // The cache's entry for the map at the scene time, loaded when needed; with useDefaults a
    // missing file answers the missing-media picture. None when there is no media.
    virtual ImageMedia* lookupMedia(ImageMap* map, double sceneTime, bool useDefaults) = 0;
    // The cache's media size for the map at the scene time: true with the size.
    virtual bool mediaSize(ImageMap* map, double sceneTime, int& width, int& height,
                           bool useDefaults) = 0;
    // The external medium "|ExtMap<number>"; when absent the layer-map placeholder if useDefault,
    // else none.
    virtual ImageMedia* findExternal(int number, bool useDefault) = 0;
    // The layer map's shared proxy picture, loaded once.
    virtual ImageMedia* layerMapProxy() = 0;
    // An image file is going away while the cache still holds its entry: the cache drops it.
    virtual void removeEntry(ImageMedia* entry) = 0;
    // Whether the file can be read as an image or movie.
    virtual bool isLoadableImageFile(const char* path) = 0;
    // A thumbnail of the file's picture scaled to width x height (aspect kept, centred on black):
    // true with the picture filled; false when the file cannot be read.
    virtual bool makeThumbnail(const char* path, int width, int height,
                               ImageThumbnail& picture) = 0;
    // The path of an image file holding the program's preview picture, written when missing;
    // empty when it cannot be written.
    virtual std::string previewPictureFile() = 0;

  protected:
    ImageMediaCache() = default;
    ImageMediaCache(const ImageMediaCache&) = default;
    ImageMediaCache& operator=(const ImageMediaCache&) = default;
};

// The notice for a chosen file the image loader cannot read (damaged, of no image type, or a
// picture larger than the image size limit).
inline constexpr char kUnreadableImageMessage[] =
    "\rUnable to open this image.\r\rPlease select another image.";

// The registered cache, or none: maps then report no media, size 0 by 0 and failed samples, and
// files get no thumbnails. Main thread.
ImageMediaCache* imageMediaCache();
void setImageMediaCache(ImageMediaCache* cache);

// The process-wide current scene time in seconds (the current frame over the frames per second),
// set by the track manager before it evaluates or renders a frame. -10.0 asks for the frame media
// show now, -2.0 for the middle of their media.
double sceneTimeSeconds();
void setSceneTimeSeconds(double seconds);

// Scene times with a meaning of their own.
inline constexpr double kTimeCurrentFrame = -10.0;
inline constexpr double kTimeMiddleOfMedia = -2.0;
