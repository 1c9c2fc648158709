#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// An RGB colour of 8-bit channels.
struct Rgb {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    bool operator==(const Rgb&) const = default;
};

// Pixels that can be drawn into and copied out: 32 bits a pixel, 0x00RRGGBB in native byte
// order, rows top first. A surface of zero width or height holds nothing and ignores drawing.
class Surface {
  public:
    Surface(int width, int height);
    ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return width_ <= 0 || height_ <= 0; }
    // The pixel at (x, y); black outside the surface.
    Rgb pixel(int x, int y) const;
    // Every pixel, rows top first; empty for an empty surface.
    std::vector<Rgb> rgbPixels() const;
    // Row stride in bytes and the pixel memory (null when empty); call flush after drawing.
    int stride() const;
    uint8_t* data();
    // After writing through data() into a surface drawn before: what was drawn from its old
    // pixels is not used again.
    void markDirty();
    // Sizes are kept; the contents are lost.
    void resize(int width, int height);
    // Writes the pixels as a PNG file; false when it cannot.
    bool writePng(const std::string& path) const;
    // Replaces the pixels by those of a PNG file (alpha dropped); false, leaving the surface as it
    // was, when the file cannot be read as a PNG.
    bool readPng(const std::string& path);
    void* nativeHandle() const { return surface_; }

  private:
    int width_ = 0;
    int height_ = 0;
    void* surface_ = nullptr;  // cairo_surface_t
};

// A face for interface text: a family as the user names it ("Arial" gives a metric-compatible
// face when the named one is not installed), a pixel height and a weight.
struct FontChoice {
    std::string family;
    int pixelHeight = 11;
    bool bold = false;
    bool italic = false;
    bool operator==(const FontChoice&) const = default;
};

// The family fontconfig resolves a requested family to ("Arial" -> "Liberation Sans").
std::string resolvedFontFamily(const std::string& family);

// Whether the face drawn for the choice has a glyph for every visible character of the UTF-8
// text: a symbol or CJK face may have none for Latin letters and would draw boxes. True when the
// face's character map cannot be read.
bool fontDrawsText(const FontChoice& choice, std::string_view text);

// The index of the face of a font file that bears the full name, as fontconfig lists the file's
// faces; 0 when none does (a single font, or a name fontconfig does not know).
int fontFaceIndex(const std::string& file, const std::string& fullName);

// Text layout flags of drawText.
constexpr int kTextCenter = 1;
constexpr int kTextVCenter = 2;
constexpr int kTextWrap = 4;

// Drawing into a surface. Coordinates are pixels of the surface moved by the origin; rectangles
// are left, top, right, bottom with right and bottom exclusive.
class Canvas {
  public:
    explicit Canvas(Surface* surface);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    Surface* surface() const { return surface_; }
    bool valid() const { return cr_ != nullptr; }

    // Where the drawing's 0,0 lies on the surface.
    void setOrigin(int x, int y);
    int originX() const { return originX_; }
    int originY() const { return originY_; }
    // Clipping in the surface's own pixels (not moved by the origin).
    void clipTo(int left, int top, int right, int bottom);
    void excludeClip(int left, int top, int right, int bottom);
    void resetClip();
    bool hasClip() const { return clipped_; }
    // The clip as a list of rectangles, so it can be put back later.
    struct ClipState;
    std::shared_ptr<ClipState> saveClip() const;
    void restoreClip(const std::shared_ptr<ClipState>& state);

    void setPen(Rgb color, int width);
    void moveTo(int x, int y);
    // A line with the pen from the current position; the end point is left out.
    void lineTo(int x, int y);
    int currentX() const { return curX_; }
    int currentY() const { return curY_; }
    void fillRect(int left, int top, int right, int bottom, Rgb color);
    // A one-pixel border just inside the rectangle.
    void frameRect(int left, int top, int right, int bottom, Rgb color);
    void invertRect(int left, int top, int right, int bottom);
    // Dotted border drawn by inverting every other pixel: drawing it twice removes it.
    void xorFocusRect(int left, int top, int right, int bottom);
    // One-pixel border of 45-degree hatching, foreground on background.
    void hatchedFrame(int left, int top, int right, int bottom, Rgb fore, Rgb back);
    // The same with the 8 x 8 hatch pattern moved by a brush origin (surface pixels), so that a
    // frame's hatching can crawl.
    void hatchedFrame(int left, int top, int right, int bottom, Rgb fore, Rgb back, int brushX,
                      int brushY);
    // Circle outline with the pen.
    void circle(int cx, int cy, int radius);
    // Polygons filled or framed by the even-odd rule.
    void fillPolygon(const int* xy, int count, Rgb color);
    void framePolygon(const int* xy, int count, Rgb color);
    // Text laid out in the rectangle, lines broken at '\n' (and at words with kTextWrap).
    void drawText(std::string_view text, const FontChoice& font, Rgb color, int left, int top,
                  int right, int bottom, int flags);
    int textWidth(std::string_view text, const FontChoice& font);
    int textHeight(std::string_view text, const FontChoice& font);
    // The height of the text as drawText lays it out wrapped at the width.
    int wrappedTextHeight(std::string_view text, const FontChoice& font, int width);
    // From the top of a line of the font to its baseline, whole pixels: rows of text in mixed
    // fonts share a baseline through it.
    int textAscent(const FontChoice& font);
    // One character of a font file at an em of pixelsPerEm pixels, its origin at (x, baseline):
    // in a collection the face of that full name (the first face when none has it); nothing when
    // the file gives no face.
    void drawFontChar(uint32_t code, const std::string& fontFile, const std::string& fullName,
                      double pixelsPerEm, Rgb color, int x, int baseline);
    // The source stretched (nearest pixel) over the rectangle, each pixel's colour combined with
    // the target's by exclusive or: white on black inverts what lies below.
    void xorStretch(Surface& source, int left, int top, int width, int height);
    // Copies a surface's pixels with their top left at (x, y).
    void copyFrom(const Surface& source, int srcX, int srcY, int x, int y, int width, int height);

  private:
    Surface* surface_;
    void* cr_ = nullptr;  // cairo_t
    int originX_ = 0;
    int originY_ = 0;
    int curX_ = 0;
    int curY_ = 0;
    Rgb pen_;
    int penWidth_ = 1;
    bool clipped_ = false;
};

}  // namespace plat
