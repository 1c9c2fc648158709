#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct RenderView;

// An off-screen render target in the master context of the GL family: a frame-buffer object
// whose colour lands in a rectangle texture (pixel coordinates), with a 24-bit depth buffer, and,
// when multisample resolve is available and samples are asked for, a multisample frame buffer
// resolved into it at end(). The composition programs are made on first use.
class OffscreenTarget {
  public:
    OffscreenTarget() = default;
    ~OffscreenTarget();
    OffscreenTarget(const OffscreenTarget&) = delete;
    OffscreenTarget& operator=(const OffscreenTarget&) = delete;

    // Makes the target in the current (master) context: 8 bits per channel in fixed 8-bit RGBA,
    // 32 or more in 32-bit floating-point RGBA, any other request in 16-bit floating-point RGBA.
    // False, with nothing made, when the frame buffer is incomplete or frame-buffer objects are
    // unusable.
    bool create(int width, int height, int bitsPerChannel, bool fixed8Bit, int samples);
    void destroy();
    // False as well for a target of an older family of contexts: its names reach nothing now.
    bool valid() const;

    // Draws into the target from here to end(): viewport over the target, clearing to
    // transparent black with `clear`, window-space orthographic matrices.
    void begin(bool clear);
    void end();
    // Binds the colour texture on the active unit as a rectangle texture.
    void bindAsTexture();
    // The colour as 8-bit RGBA rows from the bottom, read in the family's shared context (which
    // is current afterwards); empty for a target not made.
    std::vector<unsigned char> readPixels();
    // The same into a buffer the caller keeps between reads; false, and the buffer emptied, for
    // a target not made.
    bool readPixels(std::vector<unsigned char>& pixels);
    // The colour as a window shows it, into memory the caller gives for a picture of width x
    // height: rows from the top, `stride` bytes apart (a multiple of 4), each pixel the native
    // 32-bit word 0x00RRGGBB. False, and nothing written, for a target not made or of another
    // size.
    bool readWindowPixels(uint8_t* data, int width, int height, int stride);

    // An ARB fragment program over rectangle textures, 0 when assembly programs are unusable:
    // texture 0 times local parameter 0.
    uint32_t scaleProgram();

    int width() const { return width_; }
    int height() const { return height_; }
    int samples() const { return samples_; }
    uint32_t colorTexture() const { return colorTexture_; }
    uint32_t framebuffer() const { return framebuffer_; }

  private:
    uint32_t framebuffer_ = 0;
    uint32_t multisampleFramebuffer_ = 0;
    uint32_t multisampleColor_ = 0;
    uint32_t depthBuffer_ = 0;
    uint32_t colorTexture_ = 0;
    uint32_t scaleProgram_ = 0;
    int width_ = 0;
    int height_ = 0;
    int bitsPerChannel_ = 8;
    int samples_ = 0;
    int generation_ = 0;
};

// The target of that size among the kept ones, the latest used first, made (8-bit, no
// multisampling) when none has it, the oldest let go beyond `most`; none when it cannot be made.
OffscreenTarget* keptTargetOfSize(std::vector<std::unique_ptr<OffscreenTarget>>& kept, int width,
                                  int height, size_t most);

// Draws a view into the target in the GL family's shared context: the view takes the target's
// size, the GL state is kept around the drawing, and a drawing that fails (a result other than
// 0) leaves the target transparent black. The drawing's result.
int drawViewInTarget(OffscreenTarget& target, RenderView& view, const std::function<int()>& draw);

// Puts 8-bit RGBA rows from the bottom into the current context's frame buffer at its lower left
// corner, unblended: how a frame drawn off screen reaches a window's context, which shares no
// objects with the family.
void drawPixelsInCurrentContext(int width, int height, const std::vector<unsigned char>& rgba);
