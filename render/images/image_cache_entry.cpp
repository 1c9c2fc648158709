#include "render/images/image_cache_entry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>

#include "materials/images/image_file.h"
#include "materials/images/image_services.h"
#include "render/gl/gl_context_family.h"
#include "render/gl/texture_functions.h"
#include "render/images/image_file_io.h"
#include "render/images/raster_image.h"
#include "render/images/summed_area_table.h"

ImageCacheEntry::ImageCacheEntry(std::unique_ptr<RasterImage> image, bool movie, bool owns)
    : ImageCacheEntry(image.release(), movie, owns) {}

ImageCacheEntry::ImageCacheEntry(RasterImage* image, bool movie, bool owns) {
    image_ = image;
    isMovie_ = movie;
    ownsMedia_ = owns;
    frameTime_ = sceneTimeSeconds();
    if (image_ != nullptr) {
        path_ = image_->path();
        width_ = image_->width();
        height_ = image_->height();
        hasAlpha_ = image_->hasAlpha();
    }
}

std::unique_ptr<ImageCacheEntry> ImageCacheEntry::fromImageFile(ImageFile* file, bool premultiply) {
    std::unique_ptr<ImageCacheEntry> entry(new ImageCacheEntry());
    entry->premultiply_ = premultiply;
    entry->owner_ = file;
    entry->openMedia(file != nullptr ? file->path().c_str() : "");
    return entry;
}

std::unique_ptr<ImageCacheEntry> ImageCacheEntry::fromImageFile(
    ImageFile* file, bool premultiply, std::unique_ptr<plat::MovieReader> movie) {
    if (movie == nullptr) return fromImageFile(file, premultiply);
    std::unique_ptr<ImageCacheEntry> entry(new ImageCacheEntry());
    entry->premultiply_ = premultiply;
    entry->owner_ = file;
    entry->setPath(file != nullptr ? file->path().c_str() : "");
    entry->adoptMovie(std::move(movie));
    return entry;
}

std::unique_ptr<ImageCacheEntry> ImageCacheEntry::fromPath(const char* path, bool owns) {
    std::unique_ptr<ImageCacheEntry> entry(new ImageCacheEntry());
    entry->ownsMedia_ = owns;
    entry->openMedia(path);
    return entry;
}

std::unique_ptr<ImageCacheEntry> ImageCacheEntry::fromTexture(uint32_t texture, int width,
                                                              int height, bool movie, bool owns) {
    std::unique_ptr<ImageCacheEntry> entry(new ImageCacheEntry());
    entry->ownsMedia_ = owns;
    entry->isMovie_ = movie;
    entry->frameTime_ = sceneTimeSeconds();
    entry->setTexture(texture, width, height);
    return entry;
}

void ImageCacheEntry::setTexture(uint32_t name, int width, int height) {
    texture_ = name;
    textureGeneration_ = glFamilyGeneration();
    madeTexture_ = false;
    if (name == 0) return;
    width_ = width;
    height_ = height;
}

uint32_t ImageCacheEntry::texture() {
    // A texture of a context family that has since been rebuilt died with it.
    if (texture_ != 0 && textureGeneration_ != glFamilyGeneration()) texture_ = 0;
    if (texture_ != 0) return texture_;
    RasterImage* picture = image(true);
    if (picture == nullptr || picture->pixels() == nullptr) return 0;
    const uint32_t name = genImageTexture();
    if (name == 0) return 0;
    textureGeneration_ = glFamilyGeneration();
    texture_ = name;
    madeTexture_ = true;
    uploadMipmappedTexture(name, picture->width(), picture->height(), picture->format() == 0,
                           picture->pixels());
    return texture_;
}

void ImageCacheEntry::dropTexture() {
    if (ownsMedia_ || madeTexture_)
        deleteImageTexture(texture_, textureGeneration_);
    else
        texture_ = 0;
    madeTexture_ = false;
}

ImageCacheEntry::~ImageCacheEntry() {
    if (owner_ != nullptr && owner_->name()[0] != '\0') {
        if (owner_->typeId() == kMemberImageFile) {
            auto* file = dynamic_cast<ImageFile*>(owner_);
            if (file != nullptr && file->cacheEntry() == this) file->setCacheEntry(nullptr);
        }
    }
    if (ownsMedia_) delete image_;
    dropTexture();
}

void ImageCacheEntry::openMedia(const char* path) {
    setPath(path);
    if (path == nullptr || path[0] == '\0') return;
    // A file the image loader reads is a still, even when it could also play as a movie.
    auto image = std::make_unique<RasterImage>();
    if (image->load(path, premultiply_, &openMessage_) == 0) {
        width_ = image->width();
        height_ = image->height();
        hasAlpha_ = image->hasAlpha();
        image_ = image.release();
        ownsMedia_ = true;
        return;
    }
    if (openMessage_.find(kOverPixelBudget) != std::string::npos) {
        // Refused for its size: the movie layer would only decode the same claim.
        width_ = -1;
        height_ = -1;
        return;
    }
    std::string movieMessage;
    std::unique_ptr<plat::MovieReader> movie = plat::MovieReader::open(path, &movieMessage);
    if (movie == nullptr) {
        // Neither: both reasons, or only the movie's when the loader left movies to it.
        if (openMessage_.find("movie") != std::string::npos)
            openMessage_ = movieMessage;
        else
            openMessage_ += "; " + movieMessage;
        width_ = -1;
        height_ = -1;
        return;
    }
    openMessage_.clear();
    adoptMovie(std::move(movie));
}

void ImageCacheEntry::adoptMovie(std::unique_ptr<plat::MovieReader> movie) {
    movie_ = std::move(movie);
    width_ = movie_->width();
    height_ = movie_->height();
    // Movie frames always carry alpha (opaque where the video has none).
    hasAlpha_ = true;
    timeScale_ = movie_->timeScale();
    duration_ = movie_->duration();
    ownsMedia_ = true;
}

bool ImageCacheEntry::hasImage() const {
    return image_ != nullptr && image_->hasStore();
}

int ImageCacheEntry::imageWidth() const {
    return image_ != nullptr ? image_->width() : -1;
}

int ImageCacheEntry::imageHeight() const {
    return image_ != nullptr ? image_->height() : -1;
}

int ImageCacheEntry::imagePixel(int x, int y, float rgba[4]) const {
    return image_ != nullptr ? image_->getPixel(x, y, rgba) : -1;
}

bool ImageCacheEntry::imageHasAlpha() const {
    return image_ != nullptr ? image_->hasAlpha() : hasAlpha_;
}

int ImageCacheEntry::imageChannelValue(const float rgba[4], int channel, float& value) const {
    if (image_ == nullptr) return -1;
    return image_->channelValue(rgba, channel, value);
}

int ImageCacheEntry::tableWidth() const {
    return table_ != nullptr ? table_->width() : 0;
}

int ImageCacheEntry::tableHeight() const {
    return table_ != nullptr ? table_->height() : 0;
}

int ImageCacheEntry::tableSampleArea(double s0, double t0, double s1, double t1,
                                     float rgba[4]) const {
    return table_ != nullptr ? table_->sampleArea(s0, t0, s1, t1, rgba) : -1;
}

bool ImageCacheEntry::tableHasAlpha() const {
    return table_ != nullptr && table_->hasAlpha();
}

int ImageCacheEntry::tableChannelValue(const float rgba[4], int channel, float& value) const {
    return table_ != nullptr ? table_->channelValue(rgba, channel, value) : -1;
}

void ImageCacheEntry::prepare() {
    if (table_ == nullptr) {
        image(true);
        summedAreaTable();
    }
}

RasterImage* ImageCacheEntry::image(bool load) {
    if (image_ == nullptr && load) loadFrame(-2.0);
    return image_;
}

SummedAreaTable* ImageCacheEntry::summedAreaTable() {
    if (table_ != nullptr || image_ == nullptr) return table_.get();
    try {
        table_ = std::make_unique<SummedAreaTable>(*image_);
        width_ = table_->width();
        height_ = table_->height();
    } catch (const std::bad_alloc&) {
        table_.reset();
        width_ = 0;
        height_ = 0;
        return nullptr;
    }
    // The table holds all sampling needs; an owned image's memory is not kept twice.
    if (ownsMedia_) {
        delete image_;
        image_ = nullptr;
    }
    return table_.get();
}

void ImageCacheEntry::dropFrame() {
    dropTexture();
    if (table_ != nullptr)
        table_.reset();
    else if (ownsMedia_)
        delete image_;
    image_ = nullptr;
}

int ImageCacheEntry::loadFrame(double time) {
    // Any frame will do (the image asked for without a time): a movie keeps the frame it holds,
    // also when that frame gave way to its table.
    if (time < 0.0 && movie_ != nullptr && (image_ != nullptr || table_ != nullptr)) return 0;
    if (time < 0.0) time = duration_ * 0.5;
    // An entry made from a texture has no frames of its own to read.
    if (image_ == nullptr && time >= 0.0 && texture_ != 0 && movie_ == nullptr) {
        frameTime_ = time;
        return 0;
    }
    frameTime_ = time;
    const bool still = movie_ == nullptr && !isMovie_ && !(duration_ > 0.0);
    // A loaded still, or a still whose image gave way to its table, has nothing to do.
    if (still && (image_ != nullptr || table_ != nullptr)) return 0;
    if (width_ < 1 || height_ < 1) return -1;
    if (still) {
        // The still's image was never loaded (or was dropped): read it again.
        auto image = std::make_unique<RasterImage>();
        if (image->load(path_.c_str(), premultiply_, &openMessage_) != 0) return -1;
        image_ = image.release();
        ownsMedia_ = true;
        return 0;
    }
    dropFrame();
    // An entry marked as a movie without an open movie has no frames to show.
    if (movie_ == nullptr) return 0;
    return readMovieFrame(time);
}

int ImageCacheEntry::readMovieFrame(double time) {
    // The movie's clock counts whole time units: the time is truncated to one.
    double seconds = time;
    if (timeScale_ > 0) seconds = std::trunc(time * timeScale_) / timeScale_;
    plat::MovieFrame frame;
    // A frame that cannot be read leaves the entry without image; the size stays.
    if (movie_->frameAt(seconds, frame) != 0 || frame.width != width_ || frame.height != height_)
        return 0;
    auto image = std::make_unique<RasterImage>();
    image->allocateUnfilled(width_, height_);
    image->setPath(path_.c_str());
    image->setHasAlpha(hasAlpha_);
    image->setRowOrder(RasterImage::RowOrder::bottomLineFirst);
    // b / 255 in double precision, once per byte value.
    static const auto levels = [] {
        std::array<float, 256> table{};
        for (size_t b = 0; b < table.size(); ++b)
            table[b] = static_cast<float>(static_cast<double>(b) * (1.0 / 255.0));
        return table;
    }();
    auto* out = reinterpret_cast<float*>(image->pixels());
    uint8_t lowestAlpha = 255;
    for (int r = 0; r < height_; ++r) {
        // The movie's top line first; cached images keep the bottom line in row 0.
        const uint8_t* in = frame.row(r);
        float* row = out + static_cast<size_t>(height_ - 1 - r) * static_cast<size_t>(width_) * 4;
        for (int x = 0; x < width_; ++x, in += 4, row += 4) {
            row[0] = levels[in[0]];
            row[1] = levels[in[1]];
            row[2] = levels[in[2]];
            row[3] = levels[in[3]];
            lowestAlpha = std::min(lowestAlpha, in[3]);
        }
    }
    const bool transparent = lowestAlpha < 255;
    image->setHasTransparentPixels(transparent);
    if (premultiply_) image->premultiplyAll();
    image_ = image.release();
    ownsMedia_ = true;
    return 0;
}
