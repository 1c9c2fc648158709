/*
 * Drawing devices that put pens, brushes, fonts and text onto a canvas belonging to a window, a
 * picture, a caller or the device itself. A window with a handle has one canvas cached in
 * hostCanvases, and its windowless descendants draw on that same canvas with the origin moved to
 * their corner. Origin and clip are therefore shared state: acquire and release, or beginPaint and
 * endPaint, must pair up so that the next user finds the host's own origin. Clips left by painted
 * children last until endHostPass. With a null dc_ the drawing calls do nothing and the text
 * measures return 0.
 */
#include "toolkit/vl_device.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "platform/window/native_window.h"
#include "toolkit/vl_picture.h"
#include "toolkit/vl_window.h"

namespace {

// The default objects of a fresh device: a black pen one pixel wide, a white brush, the plain
// interface face.
const vlGdiObject& defaultObject(vlGdiObject::Kind kind) {
    // Static, so their addresses stay valid in any device's slots, and restoreObject can recognise
    // them by address alone.
    static const vlGdiObject pen{vlGdiObject::kPen, {0, 0, 0}, 1, {}};
    static const vlGdiObject brush{vlGdiObject::kBrush, {255, 255, 255}, 1, {}};
    static const vlGdiObject font{vlGdiObject::kFont, {0, 0, 0}, 1, {"Arial", 13, false, false}};
    return kind == vlGdiObject::kPen ? pen : (kind == vlGdiObject::kBrush ? brush : font);
}

// The canvas over a host window's pixels, shared by the host's paint and by its windowless
// descendants, so that clipping set by one is seen by the next within a repaint pass.
struct HostCanvas {
    std::unique_ptr<plat::Canvas> canvas;
    // The surface and size the canvas was built for, compared on each use to notice that the
    // window's surface has changed. The surface is not owned here.
    plat::Surface* surface = nullptr;
    int width = 0;
    int height = 0;
};

// Keyed by bare window pointers that the map does not own. An entry stays until forgetWindow
// removes it.
std::unordered_map<vlWindow*, HostCanvas>& hostCanvases() {
    static std::unordered_map<vlWindow*, HostCanvas> map;
    return map;
}

plat::Rgb rgbOfBrush(const vlBrush& brush) {
    return brush.rgb();
}

// Constructing a std::string from a null pointer is undefined, so null text becomes an empty
// string here.
std::string textOf(const char* text) {
    return text ? std::string(text) : std::string();
}

// Each constructor adds its device and the destructor takes it out, so membership means the object
// still exists.
std::unordered_set<const vlDevice*>& liveDevices() {
    static std::unordered_set<const vlDevice*> set;
    return set;
}

}  // namespace

// The pointer is only looked up, never followed, so it may belong to a device that has already
// been destroyed.
bool vlDevice::isLive(const vlDevice* device) {
    return liveDevices().count(device) != 0;
}

// Gives null when the host has no live native window or no surface. The map owns the returned
// canvas, so the pointer holds only until the canvas is rebuilt or the window is forgotten.
plat::Canvas* vlDevice::hostCanvas(vlWindow* host) {
    if (!host || !host->handle() || !plat::isWindow(host->handle())) return nullptr;
    plat::Surface* surface = plat::windowSurface(host->handle());
    if (!surface) return nullptr;
    // What the window showed may now be drawn over.
    plat::noteWindowDrawing(host->handle());
    HostCanvas& hc = hostCanvases()[host];
    // The size is compared as well as the pointer, which also catches a surface resized in place.
    // A rebuilt canvas does not carry over the clip and origin set on the old one.
    if (!hc.canvas || hc.surface != surface || hc.width != surface->width() ||
        hc.height != surface->height()) {
        hc.canvas = std::make_unique<plat::Canvas>(surface);
        hc.surface = surface;
        hc.width = surface->width();
        hc.height = surface->height();
    }
    return hc.canvas.get();
}

// Drops the exclusions that painted children left on the shared canvas. Without this the next pass
// would still skip their areas.
void vlDevice::endHostPass(vlWindow* host) {
    auto& map = hostCanvases();
    auto it = map.find(host);
    if (it == map.end() || !it->second.canvas) return;
    it->second.canvas->resetClip();
    it->second.canvas->setOrigin(0, 0);
}

// Must run when a window goes away; otherwise a later window at the same address would find the
// old entry.
void vlDevice::forgetWindow(vlWindow* window) {
    hostCanvases().erase(window);
}

vlDevice::vlDevice(vlWindow* window, bool acquireNow) {
    liveDevices().insert(this);
    vlDevice::reset();
    // Set after the reset, which clears window_, and before acquire, which reads it.
    window_ = window;
    if (acquireNow) acquire();
}

// Draws on a private copy of the picture, written back by the destructor. The picture must outlive
// the device and keep its size until then. A picture without pixels leaves dc_ null.
vlDevice::vlDevice(vlPicture* picture) {
    liveDevices().insert(this);
    vlDevice::reset();
    releaseOnDestroy_ = false;
    if (!picture || !picture->hasPixels()) return;
    picture_ = picture;
    ownSurface_ = std::make_unique<plat::Surface>(picture->width(), picture->height());
    uint8_t* data = ownSurface_->data();
    if (!data) return;
    const int stride = ownSurface_->stride();
    const uint8_t* src = picture->pixels();
    for (int y = 0; y < picture->height(); ++y) {
        for (int x = 0; x < picture->width(); ++x) {
            const uint8_t* p = src + (static_cast<size_t>(y) * picture->width() + x) * 4;
            // Bytes in the order red, green, blue become one word with red highest: 255, 128, 0
            // gives 0xFF8000. The fourth byte is not copied.
            const uint32_t v = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
            std::memcpy(data + static_cast<size_t>(y) * stride + 4 * x, &v, 4);
        }
    }
    ownCanvas_ = std::make_unique<plat::Canvas>(ownSurface_.get());
    dc_ = ownCanvas_.get();
}

// The canvas is borrowed: the caller keeps it alive, and the destructor neither frees nor flushes
// it.
vlDevice::vlDevice(plat::Canvas* canvas) {
    liveDevices().insert(this);
    vlDevice::reset();
    dc_ = canvas;
    releaseOnDestroy_ = false;
}

vlDevice::~vlDevice() {
    liveDevices().erase(this);
    if (picture_ && ownSurface_) {
        // The drawing goes back into the picture.
        ownCanvas_.reset();
        // May be null when the surface got no memory; the loop condition then leaves the picture
        // as it was.
        const uint8_t* data = ownSurface_->data();
        const int stride = ownSurface_->stride();
        uint8_t* dst = picture_->pixels();
        for (int y = 0; y < picture_->height() && data; ++y) {
            for (int x = 0; x < picture_->width(); ++x) {
                uint32_t v;
                std::memcpy(&v, data + static_cast<size_t>(y) * stride + 4 * x, 4);
                uint8_t* p = dst + (static_cast<size_t>(y) * picture_->width() + x) * 4;
                // Undoes the packing of the constructor. The fourth byte is not written, so the
                // picture keeps the one it had.
                p[0] = static_cast<uint8_t>(v >> 16);
                p[1] = static_cast<uint8_t>(v >> 8);
                p[2] = static_cast<uint8_t>(v);
            }
        }
    } else if (releaseOnDestroy_) {
        release();
    }
}

void vlDevice::reset() {
    window_ = nullptr;
    savedOriginX_ = savedOriginY_ = 0;
    dc_ = nullptr;
    textFont_.reset();
    textBrush_ = {0, 0, 0};
    backColor_ = {255, 255, 255};
    acquired_ = false;
    scratch_ = false;
    // The default suits window devices. Constructors whose canvas must not be released set it to
    // false after the reset.
    releaseOnDestroy_ = true;
    pen_ = &defaultObject(vlGdiObject::kPen);
    brush_ = &defaultObject(vlGdiObject::kBrush);
    font_ = &defaultObject(vlGdiObject::kFont);
}

// Selecting only changes a slot; the canvas learns of it at the next drawing call. The device
// keeps the bare pointer, so the object must outlive its selection or be replaced through
// restoreObject.
const vlGdiObject* vlDevice::selectObject(const vlGdiObject* object) {
    // A null object puts the default of the slot back (an object deselected after its
    // predecessor went).
    if (!object) return nullptr;
    // The object's own kind picks the slot, so selecting a brush leaves the pen and font alone.
    const vlGdiObject** slot = object->kind == vlGdiObject::kPen
                                   ? &pen_
                                   : (object->kind == vlGdiObject::kBrush ? &brush_ : &font_);
    const vlGdiObject* previous = *slot;
    *slot = object;
    // Meant to be handed back to restoreObject once the new object is done with.
    return previous;
}

// The kind is passed in because previous may already be destroyed, and reading its kind would then
// touch freed memory.
void vlDevice::restoreObject(vlGdiObject::Kind kind, const vlGdiObject* previous) {
    const vlGdiObject* fallback = &defaultObject(kind);
    // An object whose item went before the one selected over it gives way to the default; it
    // is compared, never read.
    const bool usable = previous == &defaultObject(vlGdiObject::kPen) ||
                        previous == &defaultObject(vlGdiObject::kBrush) ||
                        previous == &defaultObject(vlGdiObject::kFont) ||
                        vlDrawingItem::isLiveObject(previous);
    // A null previous also ends up as the default, so the slot is never left null.
    const vlGdiObject* object = usable && previous ? previous : fallback;
    const vlGdiObject** slot =
        kind == vlGdiObject::kPen ? &pen_ : (kind == vlGdiObject::kBrush ? &brush_ : &font_);
    *slot = object;
}

// Needs a non-null dc_ that still has the host's own origin. With that origin at (0, 0) and the
// window at (40, 30), the origin becomes (40, 30), and drawing at (0, 0) lands on the window's
// corner.
void vlDevice::enterWindowless() {
    vlRect r;
    window_->boundsInHost(&r, false);
    savedOriginX_ = dc_->originX();
    savedOriginY_ = dc_->originY();
    dc_->setOrigin(savedOriginX_ + r.left(), savedOriginY_ + r.top());
}

// Finish with release before acquiring again. A second acquire on a windowless window would save
// the moved origin and shift it once more, from 40 to 80 for a window at 40.
void vlDevice::acquire() {
    acquired_ = true;
    releaseOnDestroy_ = true;
    if (window_ && window_->isWindowless()) {
        vlWindow* host = window_->hostWindow();
        // A windowless window that is its own host has no native surface to share, so it falls
        // through to the scratch canvas.
        dc_ = host == window_ ? nullptr : hostCanvas(host);
        if (dc_) {
            enterWindowless();
            return;
        }
    } else if (window_) {
        dc_ = hostCanvas(window_);
        if (dc_) return;
    }
    // The screen, or a window not made yet: a scratch canvas, so that text can be measured;
    // what is drawn there is seen nowhere.
    ownSurface_ = std::make_unique<plat::Surface>(1, 1);
    ownCanvas_ = std::make_unique<plat::Canvas>(ownSurface_.get());
    dc_ = ownCanvas_.get();
    scratch_ = true;
}

void vlDevice::release() {
    // Makes a second release harmless, and skips devices that never acquired anything.
    if (!acquired_) return;
    acquired_ = false;
    // Tested before the windowless case, because a windowless window on the scratch canvas never
    // saved an origin to put back.
    if (scratch_) {
        scratch_ = false;
        dc_ = nullptr;
        // The canvas goes before the surface it was built over.
        ownCanvas_.reset();
        ownSurface_.reset();
        return;
    }
    if (window_ && window_->isWindowless()) {
        // Only the origin is put back. Clip changes made through the device stay on the shared
        // canvas.
        if (dc_) dc_->setOrigin(savedOriginX_, savedOriginY_);
        vlWindow* host = window_->hostWindow();
        if (host && host->handle()) plat::flushWindow(host->handle());
        dc_ = nullptr;
        return;
    }
    if (window_ && window_->handle()) plat::flushWindow(window_->handle());
    dc_ = nullptr;
    ownCanvas_.reset();
    ownSurface_.reset();
}

void vlDevice::moveTo(int x, int y) {
    if (dc_) dc_->moveTo(x, y);
}

void vlDevice::lineTo(int x, int y) {
    if (!dc_) return;
    // Set for each line, since the canvas is shared and another device may have left its own pen
    // on it.
    dc_->setPen(pen_->color, pen_->width);
    dc_->lineTo(x, y);
}

// The right and bottom edges lie outside the rectangle, hence the minus one: for (0, 0) to (10, 5)
// the far corner drawn is (9, 4). The position ends at the top left.
void vlDevice::strokeRect(const vlRect& r) {
    moveTo(r.left(), r.top());
    lineTo(r.left(), r.bottom() - 1);
    lineTo(r.right() - 1, r.bottom() - 1);
    lineTo(r.right() - 1, r.top());
    lineTo(r.left(), r.top());
}

void vlDevice::frameRect(const vlRect& r, const vlBrush& brush) {
    if (dc_) dc_->frameRect(r.left(), r.top(), r.right(), r.bottom(), rgbOfBrush(brush));
}

void vlDevice::fillRect(const vlRect& r, const vlBrush& brush) {
    if (dc_) dc_->fillRect(r.left(), r.top(), r.right(), r.bottom(), rgbOfBrush(brush));
}

void vlDevice::selectionFrame(const vlRect& rect) {
    vlBrush red(65535, 0, 0);
    vlBrush white(65535, 65535, 65535);
    hatchedFrame(rect, red, white);
}

// The brushes are not read: the frame is white and red whatever is passed, and backColor_ stays
// red afterwards, even without a canvas.
void vlDevice::hatchedFrame(const vlRect& r, const vlBrush&, const vlBrush&) {
    backColor_ = {255, 0, 0};
    if (dc_)
        dc_->hatchedFrame(r.left(), r.top(), r.right(), r.bottom(), {255, 255, 255}, backColor_);
}

void vlDevice::invertRect(const vlRect& r) {
    if (dc_) dc_->invertRect(r.left(), r.top(), r.right(), r.bottom());
}

void vlDevice::fillRegion(const vlRegion& region, const vlBrush& brush) {
    if (dc_) dc_->fillPolygon(region.points(), region.count(), rgbOfBrush(brush));
}

void vlDevice::frameRegion(const vlRegion& region, const vlBrush& brush) {
    if (dc_) dc_->framePolygon(region.points(), region.count(), rgbOfBrush(brush));
}

// Draws the whole circle and does not read the second argument. The radius comes from the width
// alone: (10, 0) to (30, 20) gives centre (20, 10) and radius 10, and the position is left at (30,
// 10).
void vlDevice::drawArc(const vlRect& r, int) {
    if (!dc_) return;
    const int cx = (r.left() + r.right()) / 2;
    const int cy = (r.top() + r.bottom()) / 2;
    const int radius = r.width() / 2;
    dc_->setPen(pen_->color, pen_->width);
    dc_->circle(cx, cy, radius);
    dc_->moveTo(cx + radius, cy);
}

void vlDevice::drawText(const char* text, const vlRect& rect, int flags) {
    drawTextInRect(text, rect, flags, true);
}

// Bit 1 of the flags centres across and bit 2 centres vertically. Once textFont_ is set, bit 2 and
// wordWrap have no effect.
void vlDevice::drawTextInRect(const char* text, const vlRect& r, int flags, bool wordWrap) {
    if (!dc_) return;
    const std::string s = textOf(text);
    if (textFont_) {
        // The anti-aliased path: centred or near, always wrapped at the box, in the brush colour.
        dc_->drawText(s, *textFont_, textBrush_, r.left(), r.top(), r.right(), r.bottom(),
                      ((flags & 1) ? plat::kTextCenter : 0) | plat::kTextWrap);
        return;
    }
    int f = 0;
    if (flags & 1) f |= plat::kTextCenter;
    if (flags & 2) f |= plat::kTextVCenter;
    if (wordWrap) f |= plat::kTextWrap;
    // This path writes in black whatever pen or brush is selected; textBrush_ counts only together
    // with textFont_.
    dc_->drawText(s, font_->font, {0, 0, 0}, r.left(), r.top(), r.right(), r.bottom(), f);
}

int vlDevice::textWidth(const char* text) {
    if (!dc_) return 0;
    return dc_->textWidth(textOf(text), textFont_ ? *textFont_ : font_->font);
}

int vlDevice::textHeight(const char* text) {
    if (!dc_) return 0;
    return dc_->textHeight(textOf(text), font_->font);
}

int vlDevice::wrappedTextHeight(const char* text, int width) {
    if (!dc_) return 0;
    return dc_->wrappedTextHeight(textOf(text), textFont_ ? *textFont_ : font_->font, width);
}

int vlDevice::textAscent() {
    if (!dc_) return 0;
    return dc_->textAscent(textFont_ ? *textFont_ : font_->font);
}

void vlDevice::drawFocusRect(const vlRect& r) {
    if (dc_) dc_->xorFocusRect(r.left(), r.top(), r.right(), r.bottom());
}

void vlDevice::setBackColor(const vlColor& color) {
    backColor_ = rgbOf(color);
}

// Without a window the rectangle is left untouched, so callers should pass one that already holds
// a sensible value.
void vlDevice::windowRect(vlRect* out) const {
    if (window_) window_->clientRect(out);
}

// Converts the whole picture into a temporary surface on each call. The fourth byte is dropped, so
// the picture's transparency has no influence on the result.
void vlDevice::drawPicture(const vlPicture& picture, int x, int y) {
    if (!dc_ || !picture.hasPixels()) return;
    plat::Surface surface(picture.width(), picture.height());
    uint8_t* data = surface.data();
    if (!data) return;
    const int stride = surface.stride();
    const uint8_t* src = picture.pixels();
    for (int row = 0; row < picture.height(); ++row) {
        for (int col = 0; col < picture.width(); ++col) {
            const uint8_t* p = src + (static_cast<size_t>(row) * picture.width() + col) * 4;
            const uint32_t v = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
            std::memcpy(data + static_cast<size_t>(row) * stride + 4 * col, &v, 4);
        }
    }
    dc_->copyFrom(surface, 0, 0, x, y, picture.width(), picture.height());
}

// ---- vlPaintDevice ----

vlPaintDevice::vlPaintDevice(vlWindow* window) : vlDevice(window, false) {
    // The base was told not to acquire, so dc_ is still null here and beginPaint alone decides
    // which canvas is used.
    beginPaint();
}

vlPaintDevice::~vlPaintDevice() {
    if (painting_) endPaint();
    // endPaint has already handed the canvas back, so the base destructor must not release it
    // again.
    releaseOnDestroy_ = false;
}

void vlPaintDevice::reset() {
    vlDevice::reset();
    savedClip_.reset();
}

void vlPaintDevice::beginPaint() {
    if (!window_) return;
    // Set before the canvas is looked up, so endPaint still runs when none was found.
    painting_ = true;
    if (window_->isWindowless()) {
        vlWindow* host = window_->hostWindow();
        dc_ = host == window_ ? nullptr : hostCanvas(host);
        if (!dc_) return;
        // Narrowed to the window's own rectangle, the clip as it was kept to put back.
        savedClip_ = dc_->saveClip();
        vlRect r;
        window_->boundsInHost(&r, false);
        const int ox = dc_->originX(), oy = dc_->originY();
        // Done before enterWindowless moves the origin. For a window at (40, 30) sized 100 by 20
        // in a host at origin (0, 0), the clip is (40, 30) to (140, 50); after the move, the
        // offset would be counted twice.
        dc_->clipTo(ox + r.left(), oy + r.top(), ox + r.right(), oy + r.bottom());
        enterWindowless();
        return;
    }
    dc_ = hostCanvas(window_);
}

void vlPaintDevice::endPaint() {
    if (!painting_) return;
    painting_ = false;
    if (!window_) return;
    if (window_->isWindowless()) {
        if (dc_) {
            // The origin goes back first, because the exclusion below is worked out from the
            // host's origin.
            dc_->setOrigin(savedOriginX_, savedOriginY_);
            dc_->restoreClip(savedClip_);
            // What the host paints later in this pass must not cover the window just painted.
            vlRect r;
            window_->boundsInHost(&r, false);
            const int ox = dc_->originX(), oy = dc_->originY();
            // Comes after restoreClip, which would otherwise wipe it out. It stays on the shared
            // canvas until endHostPass.
            dc_->excludeClip(ox + r.left(), oy + r.top(), ox + r.right(), oy + r.bottom());
            vlWindow* host = window_->hostWindow();
            if (host && host->handle()) plat::flushWindow(host->handle());
        }
        savedClip_.reset();
        dc_ = nullptr;
        return;
    }
    // The canvas itself stays cached in hostCanvases for the next paint.
    if (window_->handle()) plat::endPaint(window_->handle());
    dc_ = nullptr;
}

// ---- vlOffscreenDevice ----

vlOffscreenDevice::vlOffscreenDevice(vlWindow* window) : vlDevice(window, false) {
    vlRect r;
    if (window) window->clientRect(&r);
    // A null window leaves the rectangle as constructed, and a negative width or height is raised
    // to 0 before the surface is made.
    width_ = std::max(0, r.width());
    height_ = std::max(0, r.height());
    ownSurface_ = std::make_unique<plat::Surface>(width_, height_);
    ownCanvas_ = std::make_unique<plat::Canvas>(ownSurface_.get());
    // With an unusable canvas dc_ stays null, so drawing into this device quietly does nothing.
    if (ownCanvas_->valid()) dc_ = ownCanvas_.get();
    releaseOnDestroy_ = false;
}

// The position and size come from the target's window, not from this surface, so the two are
// expected to share the same client area.
void vlOffscreenDevice::copyTo(vlDevice* target) {
    if (!target || !target->dc() || !ownSurface_ || ownSurface_->empty()) return;
    vlRect r;
    target->windowRect(&r);
    target->dc()->copyFrom(*ownSurface_, 0, 0, r.left(), r.top(), r.width(), r.height());
}

// The source point is in this surface and dest in the target's coordinates; the copied size is
// that of dest.
void vlOffscreenDevice::copyRectTo(vlDevice* target, const vlPoint& source, const vlRect& dest) {
    if (!target || !target->dc() || !ownSurface_ || ownSurface_->empty()) return;
    target->dc()->copyFrom(*ownSurface_, source.x(), source.y(), dest.left(), dest.top(),
                           dest.width(), dest.height());
}
