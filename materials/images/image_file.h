#pragma once

#include <cstdint>
#include <memory>

#include "core/file_path.h"
#include "materials/images/image_file_locator.h"
#include "scene/image_file_interface.h"
#include "scene/merge_mode.h"
#include "scene/scene_member.h"

class ImageMedia;
class ImageThumbnail;

// An image or movie file of the scene (member kind 7): its path, a small thumbnail, whether the
// file could not be found, and the image-cache entry that holds its loaded media.
class ImageFile : public SceneMember, public ImageFileInterface {
  public:
    // Thumbnails made from files are this size.
    static constexpr int kThumbnailWidth = 37;
    static constexpr int kThumbnailHeight = 32;

    ImageFile(Scene* scene, const char* name);
    ImageFile(Scene* scene, const char* name, const ImageFile& other);
    // The copy into a scene by merge mode.
    ImageFile(Scene* scene, const ImageFile& other, MergeMode mode);
    // Drops the cache entry it holds, then the thumbnail.
    ~ImageFile() override;

    ImageFile(const ImageFile&) = delete;
    ImageFile& operator=(const ImageFile&) = delete;

    // missing, path and a copy of the other's thumbnail (none when it has none).
    void assign(const ImageFile& other);

    // --- member interface ---
    int writeCommands(CommandIO* io) override;
    NameTable& commandTable() override;
    const char* className() const override { return "ImageFile"; }
    int32_t typeId() const override { return kMemberImageFile; }
    void markWithDependencies() override { setMarked(1); }

    const FilePath& path() const { return path_; }
    void setPath(const char* text);
    bool samePath(const ImageFile& other) const;
    // A path ending in ".mov": every use gets a file of its own.
    bool isMovieFile() const;

    bool missing() const { return missing_ != 0; }
    void setMissing(bool on) { missing_ = on ? 1 : 0; }

    ImageThumbnail* thumbnail() const { return thumbnail_.get(); }
    // A picture with pixels becomes the thumbnail (a copy, or taken over when not copy, in which
    // case the caller gives up its ownership); anything else leaves none.
    void setThumbnail(const ImageThumbnail* picture, bool copy);
    void setThumbnail(std::unique_ptr<ImageThumbnail> picture);
    bool hasPlaceholderThumbnail() const;
    // Re-checks the file (see the algorithm in the source), asking the locator, when there is
    // one, where a missing file went. 0, or -3 when the locator reports that the user gave up.
    int refreshThumbnail(ImageFileLocator* locator, bool* missingOut, bool mayAsk);

    ImageMedia* cacheEntry() const { return cacheEntry_; }
    const char* pathText() const override { return path_.c_str(); }
    bool hasCacheEntry() const override { return cacheEntry_ != nullptr; }
    // A reload: the cache drops the entry, so the next lookup reads the file again.
    void dropCacheEntry() override;
    // refreshThumbnail with the program's registered locator.
    int resolveFile(bool* missingOut, bool report) override {
        return refreshThumbnail(imageFileLocator(), missingOut, report);
    }
    // The image cache sets and clears it.
    void setCacheEntry(ImageMedia* entry) { cacheEntry_ = entry; }
    // Forgets the entry (which stays in the cache without this file as its owner).
    void detachCacheEntry();

  protected:
    void registerCommands();

  private:
    void copyFrom(const ImageFile& other);
    void makeThumbnailFromFile();

    FilePath path_;
    std::unique_ptr<ImageThumbnail> thumbnail_;
    uint8_t missing_ = 0;
    // The user was asked for the missing file (and skipped it): not asked again. A file the cache
    // found missing while it was read is still looked for.
    uint8_t asked_ = 0;
    ImageMedia* cacheEntry_ = nullptr;
};

// Registers "ImageFile" and "ImageMap" with the scene's member factory and fills in the scene's
// image hooks.
void registerImageMemberClasses();
