/*
 * Answers a map's request for a picture by going from the map to its ImageFile, to the entry that
 * file already points to, then to a search by path, and opens the media when these find nothing.
 * Two lists own the loaded entries while files hold bare pointers to them, so an entry's
 * destructor clears its owner's pointer. A movie entry holds one frame and gives way to a new
 * entry when the media time moves. Three built-in entries live outside the lists, are made on
 * first request under builtinLock_ and stand in for missing or unknown pictures.
 */
#include "render/images/image_cache.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "materials/images/image_file.h"
#include "materials/images/image_map.h"
#include "render/images/builtin_pictures.h"
#include "render/images/raster_image.h"

namespace image_cache_detail {

// A frame this close to the wanted media time is the wanted one.
constexpr double kFrameTolerance = 0.001;

// Number 7 gives "|ExtMap7"; the leading bar is what sends a name to the external list.
std::string externalName(int number) {
    return "|ExtMap" + std::to_string(number);
}

// The entry is made as owner of the image, so it deletes the image with itself.
std::unique_ptr<ImageCacheEntry> placeholderEntry(std::unique_ptr<RasterImage> image, int number) {
    image->setFileName(externalName(number).c_str());
    return std::make_unique<ImageCacheEntry>(std::move(image), false, true);
}

}  // namespace image_cache_detail

using namespace image_cache_detail;

ImageCache::ImageCache() = default;

ImageCache::~ImageCache() {
    clearAll();
}

// The entry only borrows the picture: missingImage_ keeps it, and is declared before missing_ so
// that it outlives the entry.
ImageCacheEntry* ImageCache::missingEntry() const {
    const std::lock_guard<std::mutex> hold(builtinLock_);
    if (missingImage_ == nullptr) {
        missingImage_ = missingMediaPicture();
        // Drawn top line first; cached images keep their bottom line in row 0.
        missingImage_->flipVertical();
        // A picture without width gets no entry. As missingImage_ is then set, it is not drawn
        // again and later calls answer none too, which is why callers test for null.
        if (missingImage_->width() > 0)
            missing_ = std::make_unique<ImageCacheEntry>(missingImage_.get(), false, false);
    }
    return missing_.get();
}

ImageCacheEntry* ImageCache::imagePlaceholderEntry() const {
    const std::lock_guard<std::mutex> hold(builtinLock_);
    if (imagePlaceholder_ == nullptr)
        imagePlaceholder_ = placeholderEntry(imagePlaceholderPicture(), 54321);
    return imagePlaceholder_.get();
}

ImageCacheEntry* ImageCache::layerMapPlaceholderEntry() const {
    const std::lock_guard<std::mutex> hold(builtinLock_);
    if (layerMapPlaceholder_ == nullptr)
        layerMapPlaceholder_ = placeholderEntry(layerMapPlaceholderPicture(), 12345);
    return layerMapPlaceholder_.get();
}

// Destroys the entry handed out before, so pointers from earlier calls end here.
void ImageCache::setImagePlaceholder(std::unique_ptr<RasterImage> image) {
    const std::lock_guard<std::mutex> hold(builtinLock_);
    imagePlaceholder_.reset();
    if (image != nullptr) imagePlaceholder_ = placeholderEntry(std::move(image), 54321);
}

void ImageCache::setLayerMapPlaceholder(std::unique_ptr<RasterImage> image) {
    const std::lock_guard<std::mutex> hold(builtinLock_);
    layerMapPlaceholder_.reset();
    if (image != nullptr) layerMapPlaceholder_ = placeholderEntry(std::move(image), 12345);
}

// Exact, case-sensitive comparison in the order of adding; the first match wins.
ImageCacheEntry* ImageCache::findIn(const List& list, const char* name) {
    for (const auto& entry : list) {
        if (std::strcmp(entry->path(), name) == 0) return entry.get();
    }
    return nullptr;
}

ImageCacheEntry* ImageCache::findByName(const char* name) const {
    if (name == nullptr || name[0] == '\0') return nullptr;
    return findIn(name[0] == '|' ? external_ : entries_, name);
}

ImageCacheEntry* ImageCache::findExternal(int number, bool useDefault) const {
    ImageCacheEntry* entry = findIn(external_, externalName(number).c_str());
    if (entry == nullptr && useDefault) entry = layerMapPlaceholderEntry();
    return entry;
}

ImageCacheEntry* ImageCache::append(std::unique_ptr<ImageCacheEntry> entry) {
    if (entry == nullptr) return nullptr;
    // Taken before the move empties the pointer. The address stays good while the list grows,
    // since the list holds pointers and not the entries themselves.
    ImageCacheEntry* raw = entry.get();
    (raw->path()[0] == '|' ? external_ : entries_).push_back(std::move(entry));
    return raw;
}

// Compares addresses and does not look into the entry.
bool ImageCache::listed(const List& list, const ImageMedia* entry) {
    for (const auto& e : list) {
        if (e.get() == entry) return true;
    }
    return false;
}

bool ImageCache::eraseFrom(List& list, const ImageMedia* entry) {
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->get() == entry) {
            // Out of the list before its owner hears of it.
            std::unique_ptr<ImageCacheEntry> doomed = std::move(*it);
            list.erase(it);
            doomed.reset();
            // Must leave the loop here: the erase has invalidated the iterator.
            return true;
        }
    }
    return false;
}

void ImageCache::removeEntry(ImageMedia* entry) {
    if (entry == nullptr) return;
    if (!eraseFrom(entries_, entry)) eraseFrom(external_, entry);
}

void ImageCache::removeByOwner(SceneMember* owner) {
    if (owner == nullptr) return;
    for (List* list : {&entries_, &external_}) {
        // From the back, because eraseFrom closes the gap: removing index 1 of 3 shifts only index
        // 2, already visited. The test before the decrement keeps the unsigned index from wrapping
        // on an empty list.
        for (size_t i = list->size(); i-- > 0;) {
            if ((*list)[i]->owner() == owner) eraseFrom(*list, (*list)[i].get());
        }
    }
}

void ImageCache::clearAll() {
    while (!entries_.empty())
        eraseFrom(entries_, entries_.back().get());
    while (!external_.empty())
        eraseFrom(external_, external_.back().get());
}

ImageCacheEntry* ImageCache::markMissing(SceneMember* member) {
    auto* file = dynamic_cast<ImageFile*>(member);
    if (file != nullptr) {
        // With the flag set, later lookups answer from the missing branch and do not try to open
        // the file again.
        file->setMissing(true);
        file->setCacheEntry(missingEntry());
    }
    return missingEntry();
}

ImageCacheEntry* ImageCache::lookupImage(ImageMap* map, double sceneTime, bool useDefaults) {
    ImageFile* file = map != nullptr ? map->imageFile() : nullptr;
    if (file == nullptr) return nullptr;
    if (file->missing()) {
        if (!useDefaults || missingEntry() == nullptr) return nullptr;
        file->setCacheEntry(missingEntry());
        return missingEntry();
    }
    auto* entry = static_cast<ImageCacheEntry*>(file->cacheEntry());
    const char* path = file->path().c_str();
    double mediaTime = sceneTime;
    if (entry == nullptr) {
        // External names are looked up in their list and not opened from disk.
        if (path[0] == '|') {
            entry = findIn(external_, path);
            if (entry != nullptr) {
                file->setCacheEntry(entry);
                // As owner, the file has its pointer cleared when the entry is destroyed.
                entry->setOwner(file);
                return entry;
            }
            file->setCacheEntry(nullptr);
            if (!useDefaults) return nullptr;
            file->setCacheEntry(layerMapPlaceholderEntry());
            return layerMapPlaceholderEntry();
        }
        mediaTime = map->mediaTime(sceneTime);
        // An entry loaded for another file of the same path is shared. It is not recorded in this
        // file, so finding a still this way changes nothing.
        entry = findByName(path);
    } else {
        mediaTime = map->mediaTime(sceneTime);
    }
    std::unique_ptr<plat::MovieReader> movie;
    if (entry != nullptr) {
        if (!entry->isAnimated()) return entry;
        // A frame at 2.0 s serves a request for 2.0005 s, but one for 2.002 s needs a new entry.
        if (std::fabs(entry->frameTime() - mediaTime) <= kFrameTolerance) return entry;
        // The new frame's entry goes on with the open movie: no reopening, and decoding goes on
        // from where it stood.
        if (listed(entries_, entry) && std::strcmp(entry->path(), path) == 0)
            movie = entry->takeMovie();
        // The entry's destructor clears only its owner's pointer, and this file may be using an
        // entry that another file owns.
        if (file->cacheEntry() == entry) file->setCacheEntry(nullptr);
        removeEntry(entry);
    }
    std::unique_ptr<ImageCacheEntry> fresh =
        ImageCacheEntry::fromImageFile(file, false, std::move(movie));
    // Media that could not be opened have width -1. The owner is taken off first, so the
    // destructor leaves the file alone.
    if (fresh->width() < 1) {
        fresh->setOwner(nullptr);
        fresh.reset();
        return markMissing(file);
    }
    fresh->setOwner(file);
    file->setCacheEntry(fresh.get());
    // The map's timing (start, loop, holds) needs the duration, known only now the media is open.
    if (sceneTime >= 0.0)
        mediaTime = map->mediaTimeFor(sceneTime, fresh->duration(), fresh->frameTime());
    // A negative scene time asks for any frame: loadFrame then takes the middle of the movie, 5 s
    // of a 10 s one. A still was already read on opening and is left as it is.
    fresh->loadFrame(sceneTime < 0.0 ? -1.0 : mediaTime);
    return append(std::move(fresh));
}

// Opens the media if needed but loads no movie frame. On 0, width and height are left untouched.
int ImageCache::mediaSize(ImageMap* map, double sceneTime, int& width, int& height,
                          bool useDefaults) {
    ImageFile* file = map != nullptr ? map->imageFile() : nullptr;
    if (file == nullptr) return 0;
    auto* entry = static_cast<ImageCacheEntry*>(file->cacheEntry());
    if (file->missing()) {
        if (!useDefaults || missingEntry() == nullptr) return 0;
        file->setCacheEntry(missingEntry());
        entry = missingEntry();
    }
    const char* path = file->path().c_str();
    if (entry == nullptr && path[0] == '|') {
        entry = findIn(external_, path);
        if (entry == nullptr) entry = layerMapPlaceholderEntry();
        if (entry == nullptr) return 0;
        width = entry->width();
        height = entry->height();
        return 1;
    }
    const double mediaTime = map->mediaTime(sceneTime);
    if (entry == nullptr) {
        entry = findByName(path);
        if (entry == nullptr) {
            std::unique_ptr<ImageCacheEntry> fresh = ImageCacheEntry::fromImageFile(file, false);
            if (fresh->width() < 1) {
                fresh->setOwner(nullptr);
                fresh.reset();
                entry = markMissing(file);
                if (!useDefaults || entry == nullptr) return 0;
            } else {
                fresh->setOwner(file);
                file->setCacheEntry(fresh.get());
                entry = append(std::move(fresh));
            }
            width = entry->width();
            height = entry->height();
            return 1;
        }
    } else if (entry->isAnimated() && std::fabs(entry->frameTime() - mediaTime) > kFrameTolerance) {
        // Another frame of the same movie has the same size, so the entry need not be replaced
        // here.
        width = entry->width();
        height = entry->height();
        return 1;
    }
    SceneMember* owner = entry->owner();
    bool builtin = false;
    {
        // Held just for the comparison; missingEntry and the placeholder calls take this same
        // non-recursive lock.
        const std::lock_guard<std::mutex> hold(builtinLock_);
        builtin = entry == missing_.get() || entry == imagePlaceholder_.get() ||
                  entry == layerMapPlaceholder_.get();
    }
    // Ownership passes to the file that asked last. If A loaded a picture and B has the same path,
    // A's pointer is cleared and B becomes owner; A finds the entry by name at its next lookup.
    // Built-in entries are shared and get no owner.
    if (!builtin && owner != file) {
        bool move = true;
        if (owner != nullptr) {
            if (owner->typeId() == kMemberImageFile) {
                if (auto* old = dynamic_cast<ImageFile*>(owner)) old->setCacheEntry(nullptr);
            } else {
                std::fprintf(stderr,
                             "\rBug in Image Cache when changing Media ownership!\r\rPlease "
                             "alert customer service by e-mail.\n");
                // An owner that is not an image file keeps the entry; the size is still answered.
                move = false;
            }
        }
        if (move) {
            entry->setOwner(file);
            file->setCacheEntry(entry);
        }
    }
    width = entry->width();
    height = entry->height();
    return 1;
}
