#pragma once

#include <memory>
#include <string>

#include "core/file_path.h"
#include "materials/images/image_media.h"
#include "platform/movie/movie.h"

class ImageFile;
class RasterImage;
class SummedAreaTable;

// One medium of the image cache: a still image read through the image loader, or a movie of
// which it keeps exactly one decoded frame, with the summed-area table made from it on demand; it
// knows the member that owns it and tells that member when it goes. A file the image loader can
// read is a still, whatever else could read it; any other file is tried as a movie; a file that
// is neither counts as missing, with openMessage() saying why.
class ImageCacheEntry : public ImageMedia {
  public:
    // An entry over a given image (taken over when owns; else left to its maker).
    ImageCacheEntry(std::unique_ptr<RasterImage> image, bool movie, bool owns);
    ImageCacheEntry(RasterImage* image, bool movie, bool owns);
    // Opens the file's path, owned by the file, owning its media.
    static std::unique_ptr<ImageCacheEntry> fromImageFile(ImageFile* file, bool premultiply);
    // Opens a path.
    static std::unique_ptr<ImageCacheEntry> fromPath(const char* path, bool owns);
    // An entry over a texture made elsewhere (in the current context family), freed with the
    // entry when owned.
    static std::unique_ptr<ImageCacheEntry> fromTexture(uint32_t texture, int width, int height,
                                                        bool movie, bool owns);
    // As fromImageFile for a movie already open for the file (the reader of the entry this one
    // replaces, which keeps its place in the stream); with no reader, fromImageFile.
    static std::unique_ptr<ImageCacheEntry> fromImageFile(ImageFile* file, bool premultiply,
                                                          std::unique_ptr<plat::MovieReader> movie);
    // Tells its owner, then frees what it owns.
    ~ImageCacheEntry() override;

    ImageCacheEntry(const ImageCacheEntry&) = delete;
    ImageCacheEntry& operator=(const ImageCacheEntry&) = delete;

    // --- ImageMedia ---
    const char* path() const override { return path_.c_str(); }
    int width() const override { return width_; }
    int height() const override { return height_; }
    bool isAnimated() const override { return isMovie_ || duration_ > 0.0; }
    bool isMovie() const override { return isMovie_; }
    double duration() const override { return duration_; }
    void setDuration(double seconds) override { duration_ = seconds; }
    double frameTime() const override { return frameTime_; }
    bool hasImage() const override;
    int imageWidth() const override;
    int imageHeight() const override;
    int imagePixel(int x, int y, float rgba[4]) const override;
    bool imageHasAlpha() const override;
    int imageChannelValue(const float rgba[4], int channel, float& value) const override;
    bool hasTable() const override { return table_ != nullptr; }
    int tableWidth() const override;
    int tableHeight() const override;
    int tableSampleArea(double s0, double t0, double s1, double t1, float rgba[4]) const override;
    bool tableHasAlpha() const override;
    int tableChannelValue(const float rgba[4], int channel, float& value) const override;
    void prepare() override;
    // Made from the image (loading it when absent) on first use; an entry made from a texture
    // answers that one.
    uint32_t texture() override;
    SceneMember* owner() const override { return owner_; }
    void setOwner(SceneMember* owner) override { owner_ = owner; }

    // --- the cache's side ---

    // The image, loading the frame at half the duration first when asked and absent.
    RasterImage* image(bool load);
    // The table, built on first use; an owned image is freed once it exists. A failed build
    // leaves no table and the size 0 by 0.
    SummedAreaTable* summedAreaTable();
    // Makes the frame for the media time current (a negative time: the middle, unless a movie
    // holds a frame already). 0, or -1 when the medium has no size; a movie frame that cannot be
    // read leaves no image.
    int loadFrame(double time);
    void setPath(const char* path) { path_.assignNormalized(path != nullptr ? path : ""); }
    bool premultiply() const { return premultiply_; }
    // Movie time units per second (0 for stills).
    int timeScale() const { return timeScale_; }
    bool hasMovie() const { return movie_ != nullptr; }
    // Hands the open movie over (to the entry that replaces this one).
    std::unique_ptr<plat::MovieReader> takeMovie() { return std::move(movie_); }
    // Why the medium could not be opened ("" when it was).
    const std::string& openMessage() const { return openMessage_; }

    // Sets the texture name and, for a name other than 0, the size.
    void setTexture(uint32_t name, int width, int height);
    bool hasTexture() const { return texture_ != 0; }

  private:
    ImageCacheEntry() = default;
    void openMedia(const char* path);
    void adoptMovie(std::unique_ptr<plat::MovieReader> movie);
    void dropFrame();
    void dropTexture();
    int readMovieFrame(double time);

    FilePath path_;
    int width_ = 0;
    int height_ = 0;
    bool hasAlpha_ = false;
    bool premultiply_ = false;
    int timeScale_ = 0;
    double duration_ = 0.0;
    std::unique_ptr<plat::MovieReader> movie_;
    bool ownsMedia_ = true;
    RasterImage* image_ = nullptr;
    std::unique_ptr<SummedAreaTable> table_;
    double frameTime_ = -10000.0;
    bool isMovie_ = false;
    SceneMember* owner_ = nullptr;
    std::string openMessage_;
    uint32_t texture_ = 0;
    int textureGeneration_ = 0;
    bool madeTexture_ = false;  // by texture(), and so freed by the entry
};
