#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/vl_color.h"
#include "core/vl_rect.h"
#include "platform/draw/canvas.h"
#include "toolkit/vl_draw_object.h"

class vlPicture;
class vlWindow;

// The one object through which windows and controls draw: a canvas over a window (or its host,
// for a windowless window, with the origin moved to the window's corner), over a picture, or
// over a caller's canvas. Right and bottom edges of rectangles are exclusive everywhere.
class vlDevice {
  public:
    vlDevice(vlWindow* window, bool acquireNow);
    // Draws into the picture's pixels; they are written back when the device goes.
    explicit vlDevice(vlPicture* picture);
    // Over the caller's canvas, which stays the caller's.
    explicit vlDevice(plat::Canvas* canvas);
    vlDevice(const vlDevice&) = delete;
    vlDevice& operator=(const vlDevice&) = delete;
    virtual ~vlDevice();

    virtual plat::Canvas* dc() const { return dc_; }
    virtual vlWindow* window() const { return window_; }
    virtual void moveTo(int x, int y);
    virtual void lineTo(int x, int y);
    virtual void flush() {}
    virtual void strokeRect(const vlRect& rect);
    virtual void frameRect(const vlRect& rect, const vlBrush& brush);
    virtual void fillRect(const vlRect& rect, const vlBrush& brush);
    virtual void selectionFrame(const vlRect& rect);
    virtual void hatchedFrame(const vlRect& rect, const vlBrush&, const vlBrush&);
    virtual void invertRect(const vlRect& rect);
    virtual void fillRegion(const vlRegion& region, const vlBrush& brush);
    virtual void frameRegion(const vlRegion& region, const vlBrush& brush);
    virtual void drawArc(const vlRect& rect, int ignored);
    virtual void drawText(const char* text, const vlRect& rect, int flags);
    virtual void drawTextInRect(const char* text, const vlRect& rect, int flags, bool wordWrap);
    virtual int textWidth(const char* text);
    virtual int textHeight(const char* text);
    // The height of the text as drawText lays it out in a box of that width.
    int wrappedTextHeight(const char* text, int width);
    // The text font's ascent: from a line's top to its baseline.
    int textAscent();
    virtual void drawFocusRect(const vlRect& rect);
    virtual void setTextColor(const vlColor&) {}
    virtual void setBackColor(const vlColor& color);
    virtual void windowRect(vlRect* out) const;
    virtual void acquire();
    virtual void release();
    virtual void reset();

    // The anti-aliased face of a standard interface font, or none (then text takes the
    // selected font of the plain path).
    void setTextFont(std::optional<plat::FontChoice> font) { textFont_ = std::move(font); }
    const std::optional<plat::FontChoice>& textFont() const { return textFont_; }
    void setTextBrush(plat::Rgb color) { textBrush_ = color; }
    plat::Rgb textBrush() const { return textBrush_; }
    plat::Rgb backColor() const { return backColor_; }
    // Puts an object in the slot of its kind; answers the one it replaces.
    const vlGdiObject* selectObject(const vlGdiObject* object);
    // Puts back what a drawing object replaced (its default when that object has gone).
    void restoreObject(vlGdiObject::Kind kind, const vlGdiObject* previous);
    const vlGdiObject* selectedPen() const { return pen_; }
    const vlGdiObject* selectedBrush() const { return brush_; }
    const vlGdiObject* selectedFont() const { return font_; }
    // Copies a picture's pixels with its top left at (x, y).
    void drawPicture(const vlPicture& picture, int x, int y);

    // False once the device has gone (a drawing object outliving it leaves it alone).
    static bool isLive(const vlDevice* device);
    // The end of a repaint pass of a host window: clipping left by its windowless children goes.
    static void endHostPass(vlWindow* host);
    // A window being deleted drops its drawing state.
    static void forgetWindow(vlWindow* window);
    // The canvas over a window's own pixels that its windowless descendants share.
    static plat::Canvas* hostCanvas(vlWindow* host);

  protected:
    // Moves the host canvas's origin to the windowless window's corner.
    void enterWindowless();

    vlWindow* window_ = nullptr;
    int savedOriginX_ = 0;
    int savedOriginY_ = 0;
    plat::Canvas* dc_ = nullptr;
    std::unique_ptr<plat::Surface> ownSurface_;
    std::unique_ptr<plat::Canvas> ownCanvas_;
    vlPicture* picture_ = nullptr;
    std::optional<plat::FontChoice> textFont_;
    plat::Rgb textBrush_{0, 0, 0};
    plat::Rgb backColor_{255, 255, 255};
    bool acquired_ = false;
    bool scratch_ = false;
    bool releaseOnDestroy_ = true;
    const vlGdiObject* pen_ = nullptr;
    const vlGdiObject* brush_ = nullptr;
    const vlGdiObject* font_ = nullptr;
};

// The device of one paint of a window.
class vlPaintDevice : public vlDevice {
  public:
    explicit vlPaintDevice(vlWindow* window);
    ~vlPaintDevice() override;
    void reset() override;
    void beginPaint();
    void endPaint();

  private:
    std::shared_ptr<plat::Canvas::ClipState> savedClip_;
    bool painting_ = false;
};

// Pixels of a window's client size drawn off screen and copied to another device at once.
class vlOffscreenDevice : public vlDevice {
  public:
    explicit vlOffscreenDevice(vlWindow* window);
    ~vlOffscreenDevice() override = default;
    // Nothing when the target is null.
    void copyTo(vlDevice* target);
    void copyRectTo(vlDevice* target, const vlPoint& source, const vlRect& dest);
    int width() const { return width_; }
    int height() const { return height_; }

  private:
    int width_ = 0;
    int height_ = 0;
};
