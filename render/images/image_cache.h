#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "render/images/image_cache_entry.h"

class ImageMap;
class RasterImage;
class SceneMember;

// Loads every image the scene uses once, keeps it while the scene needs it and hands it out as an
// entry (image and summed-area table); movies keep one frame, replaced when the media time moves.
// Entries are found by the file path of the map's ImageFile; names beginning with "|" live in a
// separate external list (layer maps address them by number). A file that cannot be opened is shown
// as the missing-media picture.
//
// Threads: lookups that find a loaded still change nothing, so render threads may make them once
// the media were looked up (or prepared) on the main thread; everything else is main-thread work.
class ImageCache {
  public:
    ImageCache();
    // Destroys every entry (owners are told).
    ~ImageCache();

    ImageCache(const ImageCache&) = delete;
    ImageCache& operator=(const ImageCache&) = delete;

    // The entry for the map at the scene time, loaded when needed; useDefaults answers the
    // missing-media picture for a missing file and the layer-map placeholder for an unknown
    // external name.
    ImageCacheEntry* lookupImage(ImageMap* map, double sceneTime, bool useDefaults);
    // 1 with the media size, or 0.
    int mediaSize(ImageMap* map, double sceneTime, int& width, int& height, bool useDefaults);

    // By exact path; "|..." names in the external list. None for none or "".
    ImageCacheEntry* findByName(const char* name) const;
    // "|ExtMap<number>", else the layer-map placeholder when useDefault, else none.
    ImageCacheEntry* findExternal(int number, bool useDefault) const;
    // Adds an entry to the main list (or, for a "|..." path, the external list).
    ImageCacheEntry* append(std::unique_ptr<ImageCacheEntry> entry);
    // Destroys an entry of either list; the built-in entries and foreign ones are left alone.
    void removeEntry(ImageMedia* entry);
    // Destroys every entry the member owns.
    void removeByOwner(SceneMember* owner);
    // Destroys every listed entry.
    void clearAll();
    int count() const { return static_cast<int>(entries_.size()); }
    int externalCount() const { return static_cast<int>(external_.size()); }

    // The built-in pictures are drawn when first asked for: most scenes never show one.
    ImageCacheEntry* missingEntry() const;
    ImageCacheEntry* imagePlaceholderEntry() const;
    ImageCacheEntry* layerMapPlaceholderEntry() const;
    // Replace the placeholders; none draws the built-in picture (when first asked for).
    void setImagePlaceholder(std::unique_ptr<RasterImage> image);
    void setLayerMapPlaceholder(std::unique_ptr<RasterImage> image);

  private:
    using List = std::vector<std::unique_ptr<ImageCacheEntry>>;
    static ImageCacheEntry* findIn(const List& list, const char* name);
    static bool eraseFrom(List& list, const ImageMedia* entry);
    static bool listed(const List& list, const ImageMedia* entry);
    // The missing picture for a file that could not be opened.
    ImageCacheEntry* markMissing(SceneMember* file);

    List entries_;
    List external_;
    // Render threads may ask for the missing picture: the built-ins are drawn under the lock.
    mutable std::mutex builtinLock_;
    mutable std::unique_ptr<RasterImage> missingImage_;
    mutable std::unique_ptr<ImageCacheEntry> missing_;
    mutable std::unique_ptr<ImageCacheEntry> imagePlaceholder_;
    mutable std::unique_ptr<ImageCacheEntry> layerMapPlaceholder_;
};
