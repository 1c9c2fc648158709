#pragma once

#include <cstdint>

class SceneMember;

// One cached medium (a still image, or the current frame of a movie) as image maps and shaders
// see it. The image cache owns the media; render/images implements this interface.
//
// Threads: the const operations only read, so render threads may call them at once once the
// medium is prepared (prepare() on the main thread); prepare() and setOwner() are main-thread
// operations.
class ImageMedia {
  public:
    virtual ~ImageMedia() = default;

    // The file path the medium was opened from ("|..." for external media).
    virtual const char* path() const = 0;
    // The media size; below 1 when it could not be opened.
    virtual int width() const = 0;
    virtual int height() const = 0;
    // A movie, or media with a duration: it shows different frames at different times.
    virtual bool isAnimated() const = 0;
    virtual bool isMovie() const = 0;
    // Seconds; 0 for stills.
    virtual double duration() const = 0;
    // The media time of the frame held now.
    virtual double frameTime() const = 0;
    // A material's texture stands for its media over this many seconds; above 0 it counts as
    // animated.
    virtual void setDuration(double seconds) = 0;

    // --- the loaded image, picture's bottom line in row 0 ---

    virtual bool hasImage() const = 0;
    virtual int imageWidth() const = 0;
    virtual int imageHeight() const = 0;
    // Straight or premultiplied as loaded; coordinates outside are clamped to the edge and
    // answered with -1, -1 also without an image; 0 otherwise.
    virtual int imagePixel(int x, int y, float rgba[4]) const = 0;
    // The image's alpha flag (a 32-bit file or a movie frame) and whether a pixel has alpha below
    // 1.
    virtual bool imageHasAlpha() const = 0;
    // One channel of a colour read from the image: 0 R, 1 G, 2 B, 3 A (1 without alpha), 4 A
    // with real transparency else the luminance 0.299 R + 0.587 G + 0.114 B, 5 the same with
    // 1 - A. 0, or -1 for a channel outside 0..5.
    virtual int imageChannelValue(const float rgba[4], int channel, float& value) const = 0;

    // --- the summed-area table for box-filtered sampling ---

    virtual bool hasTable() const = 0;
    virtual int tableWidth() const = 0;
    virtual int tableHeight() const = 0;
    // The footprint average of premultiplied colour over [s0, s1] x [t0, t1] in texels, wrapping
    // around the edges. 0, or -1 without a table (rgba untouched).
    virtual int tableSampleArea(double s0, double t0, double s1, double t1,
                                float rgba[4]) const = 0;
    virtual bool tableHasAlpha() const = 0;
    // As imageChannelValue, with the flags of the image the table was built from.
    virtual int tableChannelValue(const float rgba[4], int channel, float& value) const = 0;

    // --- main thread ---

    // Makes sure the image (loading it when absent) and the summed-area table exist, so that the
    // const operations need nothing more. Building the table may free an owned image.
    virtual void prepare() = 0;
    // The OpenGL texture of the image, made and uploaded in the current context on first use and
    // kept until the frame changes; 0 when there is no image or no OpenGL. Media without OpenGL
    // answer 0.
    virtual uint32_t texture() { return 0; }
    // The ImageFile (kind 7) or material (kind 8) that holds the medium.
    virtual SceneMember* owner() const = 0;
    virtual void setOwner(SceneMember* owner) = 0;
};
