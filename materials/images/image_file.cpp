/*
 * Keeps the path, thumbnail and found-or-missing state of one image file in the scene, and reads
 * and writes them as block commands. The reader functions at the top fill an ImageFile through its
 * public setters. refreshThumbnail checks that the file can be opened, asks the registered locator
 * about a missing one, and swaps between a real thumbnail and the placeholder. The loaded media
 * live in the image cache; file and entry point at each other, so both links are cut together when
 * the file goes or the entry is dropped.
 */
#include "materials/images/image_file.h"

#include <cstdio>
#include <cstring>

#include "core/command_io.h"
#include "core/global_settings.h"
#include "core/path_utils.h"
#include "materials/images/image_media.h"
#include "materials/images/image_services.h"
#include "materials/images/image_thumbnail.h"
#include "platform/file_handle.h"
#include "scene/dag_node.h"

namespace image_file_detail {

// The cast below relies on this reader being registered only by ImageFile::registerCommands.
int readImage(CommandIO* io, CommandEnabler* self) {
    char token[FilePath::kCapacity];
    if (io->readToken(token, sizeof token) != 0) return -1;
    // Files written on other systems carry drive and colon forms that the parse turns into ours.
    FilePath parsed;
    parsed.assignParsed(token);
    static_cast<ImageFile*>(self)->setPath(parsed.c_str());
    return 0;
}

int readThumbnailSize(CommandIO* io, CommandEnabler* self) {
    int width = 0;
    int height = 0;
    if (io->readOnOff(&width) != 0 || io->readOnOff(&height) != 0) return -1;
    auto* file = static_cast<ImageFile*>(self);
    // A size no thumbnail can have leaves the file without one; the JPEG data after it are then
    // read past.
    if (width < 1 || height < 1 || width > ImageThumbnail::kMaxSide ||
        height > ImageThumbnail::kMaxSide) {
        file->setThumbnail(nullptr, true);
        return 0;
    }
    // This overload stores the picture without asking hasPixels(), so a picture of the announced
    // size is in place when the JPEG command arrives.
    file->setThumbnail(std::make_unique<ImageThumbnail>(width, height));
    return 0;
}

// ThumbnailSize must come before the JPEG command, since it creates the picture that is filled
// here. Unreadable picture data still return 0: they cost the thumbnail, not the file member.
int readJpeg(CommandIO* io, ImageFile* file, bool binary) {
    ImageThumbnail* picture = file->thumbnail();
    if (picture == nullptr) {
        // Nothing to fill, but the data must still be read past.
        ImageThumbnail scratch;
        (void)scratch.read(io, binary);
        return 0;
    }
    // Data that cannot be read, or that decode to another size than ThumbnailSize said, leave
    // the file without a thumbnail.
    if (picture->read(io, binary) != 0) file->setThumbnail(nullptr, true);
    return 0;
}

int readJpegText(CommandIO* io, CommandEnabler* self) {
    return readJpeg(io, static_cast<ImageFile*>(self), false);
}

int readJpegBinary(CommandIO* io, CommandEnabler* self) {
    return readJpeg(io, static_cast<ImageFile*>(self), true);
}

// Only a regular file counts as found: opening a FIFO to look would wait for a writer.
bool canOpen(const char* path) {
    if (plat::checkRegularFile(path) != 0) return false;
    // Opened only to learn whether it can be read, and closed at once.
    std::FILE* f = std::fopen(path, "rb");
    if (f == nullptr) return false;
    std::fclose(f);
    return true;
}

}  // namespace image_file_detail

ImageFile::ImageFile(Scene* scene, const char* name) : SceneMember(scene, kMemberImageFile, name) {
    registerCommands();
}

// The copy starts without a cache entry: copyFrom leaves that link out, so the entry keeps
// pointing at its one owner.
ImageFile::ImageFile(Scene* scene, const char* name, const ImageFile& other)
    : SceneMember(scene, kMemberImageFile, name) {
    registerCommands();
    copyFrom(other);
}

// The mode goes to the base class alone; path, flags and thumbnail are copied alike for each mode.
ImageFile::ImageFile(Scene* scene, const ImageFile& other, MergeMode mode)
    : SceneMember(scene, kMemberImageFile, other, mode) {
    registerCommands();
    copyFrom(other);
}

ImageFile::~ImageFile() {
    if (cacheEntry_ != nullptr) {
        // Both directions of the link are cut before the removal, so the entry no longer leads
        // back to this object while it is being destroyed.
        ImageMedia* entry = cacheEntry_;
        cacheEntry_ = nullptr;
        entry->setOwner(nullptr);
        if (ImageMediaCache* cache = imageMediaCache()) cache->removeEntry(entry);
    }
}

// An entry owned by another file keeps its owner; only this file's pointer is cleared.
void ImageFile::detachCacheEntry() {
    // The cache keeps the entry under its path; it just no longer belongs to this file.
    if (cacheEntry_ != nullptr && cacheEntry_->owner() == this) cacheEntry_->setOwner(nullptr);
    cacheEntry_ = nullptr;
}

void ImageFile::dropCacheEntry() {
    // Remembered here because detachCacheEntry clears the member before the cache is told to
    // remove the entry.
    ImageMedia* entry = cacheEntry_;
    if (entry == nullptr) return;
    detachCacheEntry();
    if (ImageMediaCache* cache = imageMediaCache()) cache->removeEntry(entry);
}

void ImageFile::copyFrom(const ImageFile& other) {
    missing_ = other.missing_;
    asked_ = other.asked_;
    path_ = other.path_;
    // A deep copy, so the two files never share a picture; a source without one clears the
    // thumbnail here.
    setThumbnail(other.thumbnail_.get(), true);
}

void ImageFile::assign(const ImageFile& other) {
    if (&other != this) copyFrom(other);
}

void ImageFile::registerCommands() {
    SceneMember::registerCommands();
    registerCommand("image", image_file_detail::readImage);
    registerCommand("ThumbnailSize", image_file_detail::readThumbnailSize);
    registerCommand("JPEGThumbnail", image_file_detail::readJpegText);
    registerCommand("JPEGBinaryThumbnail", image_file_detail::readJpegBinary);
    registerCommand("end", readBlockEnd);
}

// One table serves all ImageFile objects and is built on the first call.
NameTable& ImageFile::commandTable() {
    static NameTable table(kCommandTableBuckets);
    return table;
}

int ImageFile::writeCommands(CommandIO* io) {
    const int r = SceneMember::writeCommands(io);
    if (r != 0) return r;
    if (io->printLine("image %s\n", CommandIO::quoted(path_.c_str()).c_str()) != 0) return -1;
    // A thumbnail without pixels is not written, so the file then reads back without one.
    if (thumbnail_ != nullptr && thumbnail_->hasPixels())
        return thumbnail_->write(io, gAsciiSaveMode);
    return 0;
}

void ImageFile::setPath(const char* text) {
    // Null counts as the empty path.
    path_.assignNormalized(text != nullptr ? text : "");
}

// Compares the stored text exactly: two spellings of one file that differ after normalizing count
// as different paths.
bool ImageFile::samePath(const ImageFile& other) const {
    return std::strcmp(path_.c_str(), other.path_.c_str()) == 0;
}

bool ImageFile::isMovieFile() const {
    return isMovFile(path_.c_str());
}

void ImageFile::setThumbnail(const ImageThumbnail* picture, bool copy) {
    if (picture == nullptr || !picture->hasPixels()) {
        // A picture handed over without pixels is still the caller's to give up.
        if (!copy && picture != nullptr && picture != thumbnail_.get()) delete picture;
        // If the picture passed in is the one already held, this reset frees it, which is why the
        // delete above leaves it out.
        thumbnail_.reset();
        return;
    }
    // Resetting the pointer to the picture it already holds would delete that picture and keep a
    // dangling pointer.
    if (picture == thumbnail_.get()) return;
    if (copy)
        thumbnail_ = std::make_unique<ImageThumbnail>(*picture);
    else
        thumbnail_.reset(const_cast<ImageThumbnail*>(picture));
}

void ImageFile::setThumbnail(std::unique_ptr<ImageThumbnail> picture) {
    thumbnail_ = std::move(picture);
}

bool ImageFile::hasPlaceholderThumbnail() const {
    return thumbnail_ != nullptr && thumbnail_->isPlaceholder();
}

// The picture is built aside and stored only on success; without a cache, or when the cache cannot
// make it, the file ends up with no thumbnail.
void ImageFile::makeThumbnailFromFile() {
    auto picture = std::make_unique<ImageThumbnail>(kThumbnailWidth, kThumbnailHeight);
    ImageMediaCache* cache = imageMediaCache();
    if (cache != nullptr &&
        cache->makeThumbnail(path_.c_str(), kThumbnailWidth, kThumbnailHeight, *picture))
        thumbnail_ = std::move(picture);
    else
        thumbnail_.reset();
}

namespace image_file_detail {

// Returns a reference to the pointer so that setter and getter share one variable. It is null
// until set, and the locator is not owned or deleted here.
ImageFileLocator*& registeredLocator() {
    static ImageFileLocator* locator = nullptr;
    return locator;
}

}  // namespace image_file_detail

void setImageFileLocator(ImageFileLocator* locator) {
    image_file_detail::registeredLocator() = locator;
}

ImageFileLocator* imageFileLocator() {
    return image_file_detail::registeredLocator();
}

int ImageFile::refreshThumbnail(ImageFileLocator* locator, bool* missingOut, bool mayAsk) {
    // Being missing is not enough to stop here: the locator must also have been called with
    // mayAsk. Paths starting with '|' are not checked at all.
    if ((missing_ != 0 && asked_ != 0) || path_.c_str()[0] == '|') return 0;
    if (!image_file_detail::canOpen(path_.c_str())) {
        // Stays true even if the locator then finds the file, and is never set to false here, so
        // the caller must start it at false.
        if (missingOut != nullptr) *missingOut = true;
        // Emptied before the locator runs, so that afterwards a picture can only be one the
        // locator supplied.
        thumbnail_.reset();
        int r = -1;
        if (locator != nullptr) {
            // A copy, because the locator may rewrite path_ through its reference while still
            // reading the original text.
            const std::string original = path_.c_str();
            r = locator->locate(original.c_str(), path_, thumbnail_, mayAsk);
            // Set whatever the answer was; together with missing_ it makes later calls return at
            // the top.
            if (mayAsk) asked_ = 1;
            if (r == 0) {
                if (thumbnail_ == nullptr || thumbnail_->width() < 1) makeThumbnailFromFile();
                // The entry was loaded for the old path, so it must not serve the new one.
                detachCacheEntry();
                missing_ = 0;
                return 0;
            }
        }
        // The placeholder also works as a mark: once the file can be opened again, the test
        // further down sees it and makes a real thumbnail.
        thumbnail_ = std::make_unique<ImageThumbnail>(ImageThumbnail::placeholder());
        missing_ = 1;
        // An unlocated file is no error for the caller; only the user's giving up (-3) is passed
        // on.
        return r == -3 ? -3 : 0;
    }
    // A real thumbnail is kept, and a file with none does not get one here.
    if (!hasPlaceholderThumbnail()) return 0;
    detachCacheEntry();
    missing_ = 0;
    makeThumbnailFromFile();
    return 0;
}
