/*
 * Connects the materials' image interface to one process-wide ImageCache. installImageServices
 * makes the cache and registers a stateless CacheServices object, whose overrides forward to the
 * free functions here; the lookups fetch the cache through imageCache() at each call. Until
 * installation that pointer is null, and they then answer null or false. Thumbnails, the preview
 * picture and the layer map proxy bypass the shared cache.
 */
#include "render/images/image_services_install.h"

#include <algorithm>
#include <memory>

#include "core/folders.h"
#include "materials/images/image_file.h"
#include "materials/images/image_map.h"
#include "materials/images/image_services.h"
#include "materials/images/image_thumbnail.h"
#include "render/images/builtin_pictures.h"
#include "render/images/image_cache.h"
#include "render/images/image_file_io.h"
#include "render/images/raster_image.h"

namespace image_services_install_detail {

// Returned by reference because installImageServices fills the slot; it stays empty until then.
std::unique_ptr<ImageCache>& cacheSlot() {
    static std::unique_ptr<ImageCache> cache;
    return cache;
}

ImageMedia* lookupMedia(ImageMap* map, double sceneTime, bool useDefaults) {
    ImageCache* cache = imageCache();
    return cache != nullptr ? cache->lookupImage(map, sceneTime, useDefaults) : nullptr;
}

bool mediaSize(ImageMap* map, double sceneTime, int& width, int& height, bool useDefaults) {
    ImageCache* cache = imageCache();
    return cache != nullptr && cache->mediaSize(map, sceneTime, width, height, useDefaults) != 0;
}

ImageMedia* findExternal(int number, bool useDefault) {
    ImageCache* cache = imageCache();
    return cache != nullptr ? cache->findExternal(number, useDefault) : nullptr;
}

// The lambda runs on the first call only. Nothing here deletes the entry, so the pointer stays
// valid until the process ends.
ImageMedia* layerMapProxy() {
    // Loaded once for every layer map, with its summed-area table built before anyone samples.
    static ImageCacheEntry* proxy = [] {
        auto image = layerMapPlaceholderPicture();
        image->flipVertical();
        image->setFileName("ProxyLayerMap");
        // The entry takes over the picture, so the flip and the name have to come before the move.
        auto* entry = new ImageCacheEntry(std::move(image), false, false);
        return entry;
    }();
    return proxy;
}

void removeEntry(ImageMedia* entry) {
    if (ImageCache* cache = imageCache()) cache->removeEntry(entry);
}

// The picture fitted into the thumbnail with its aspect kept, centred on black, top line first.
// The file opens as the cache opens it, so a movie shows its middle frame.
bool makeThumbnail(const char* path, int width, int height, ImageThumbnail& picture) {
    if (width < 1 || height < 1) return false;
    // This entry belongs to the call alone, and must live to the end because loaded is a bare
    // pointer obtained from it.
    std::unique_ptr<ImageCacheEntry> entry = ImageCacheEntry::fromPath(path, true);
    RasterImage* loaded = entry->width() > 0 ? entry->image(true) : nullptr;
    if (loaded == nullptr || !loaded->hasStore()) return false;
    const RasterImage& image = *loaded;
    // The smaller ratio makes both sides fit: 400 x 200 into 100 x 100 takes min(0.25, 0.5),
    // giving w = 100 and h = 50.
    const double scale = std::min(static_cast<double>(width) / image.width(),
                                  static_cast<double>(height) / image.height());
    // Rounded to nearest, but at least 1 so that a thin picture keeps a line: 1000 x 2 into 100 x
    // 100 gives 0.2 + 0.5, cut to 0 and raised to 1.
    const int w = std::max(1, static_cast<int>(image.width() * scale + 0.5));
    const int h = std::max(1, static_cast<int>(image.height() * scale + 0.5));
    RasterImage fitted(w, h, RasterImage::kFloat);
    image.resampleInto(fitted);
    // From here the caller's picture is replaced, even if false is returned below; earlier
    // refusals leave it untouched.
    picture = ImageThumbnail(width, height);
    if (!picture.hasPixels()) return false;
    // Integer halves put an odd spare pixel on the right or bottom: width 100 with w = 75 leaves
    // 12 on the left and 13 on the right.
    const int x0 = (width - w) / 2;
    const int y0 = (height - h) / 2;
    float px[4];
    for (int y = 0; y < h; ++y) {
        // Row 0 of the image is its bottom line.
        const int top = y0 + (h - 1 - y);
        for (int x = 0; x < w; ++x) {
            fitted.getPixel(x, y, px);
            uint8_t* out =
                picture.pixels() + (static_cast<size_t>(top) * static_cast<size_t>(width) +
                                    static_cast<size_t>(x0 + x)) *
                                       4;
            // Straight colour times alpha is the picture laid over black, hence the opaque alpha
            // below.
            for (int c = 0; c < 3; ++c)
                out[c] = PixelStore::toByte(px[c] * px[3]);
            out[3] = 255;
        }
    }
    return true;
}

// Kept as a file in the user's application folder so that the preview's image map loads,
// thumbnails and reports like any other; a missing or removed file is written again.
std::string previewPictureFile() {
    FilePath path;
    appDataFolder(path, "PreviewImage.png");
    RasterImage existing;
    // Reading the whole picture is the test, so a file that no longer decodes is replaced too. An
    // empty string means that writing failed.
    if (loadImageFile(existing, path.c_str()) == 0) return path.c_str();
    if (saveImageFile(*previewPicture(), path.c_str(), false) != 0) return {};
    return path.c_str();
}

}  // namespace image_services_install_detail

ImageCache* imageCache() {
    return image_services_install_detail::cacheSlot().get();
}

namespace image_services_install_detail {

// The materials' view of this library's process-wide cache.
class CacheServices : public ImageMediaCache {
  public:
    // The qualified name is needed: plain lookupMedia would find this override and call itself
    // without end. The same holds for the other forwards.
    ImageMedia* lookupMedia(ImageMap* map, double sceneTime, bool useDefaults) override {
        return image_services_install_detail::lookupMedia(map, sceneTime, useDefaults);
    }
    bool mediaSize(ImageMap* map, double sceneTime, int& width, int& height,
                   bool useDefaults) override {
        return image_services_install_detail::mediaSize(map, sceneTime, width, height, useDefaults);
    }
    ImageMedia* findExternal(int number, bool useDefault) override {
        return image_services_install_detail::findExternal(number, useDefault);
    }
    ImageMedia* layerMapProxy() override { return image_services_install_detail::layerMapProxy(); }
    void removeEntry(ImageMedia* entry) override {
        image_services_install_detail::removeEntry(entry);
    }
    bool isLoadableImageFile(const char* path) override { return ::isLoadableImageFile(path); }
    bool makeThumbnail(const char* path, int width, int height, ImageThumbnail& picture) override {
        return image_services_install_detail::makeThumbnail(path, width, height, picture);
    }
    std::string previewPictureFile() override {
        return image_services_install_detail::previewPictureFile();
    }
};

}  // namespace image_services_install_detail

void installImageServices() {
    using namespace image_services_install_detail;
    registerImageMemberClasses();
    // A repeated call keeps the existing cache, so pointers obtained from it stay good.
    if (cacheSlot() == nullptr) cacheSlot() = std::make_unique<ImageCache>();
    // Static because the materials keep only the address, which must outlive this function.
    static CacheServices services;
    setImageMediaCache(&services);
}
