#include "toolkit/vl_gl_window.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "platform/draw/canvas.h"
#include "platform/gl/egl_window_surface.h"
#include "platform/window/native_window.h"

vlGLWindow::vlGLWindow(vlWindow* parent, const vlRect& bounds, const char* name, int32_t commandId,
                       bool makeContextNow)
    : vlControl(bounds, parent, name, commandId) {
    create();
    if (makeContextNow) context();
}

vlGLWindow::~vlGLWindow() {
    releaseContext();
    vlControl::hide();
    surface_.reset();
}

plat::GLWindowSurface* vlGLWindow::context() {
    if (!surface_) {
        error_.clear();
        // The surface is made over another connection: the window must be on the server.
        plat::syncDisplay();
        surface_ = plat::GLWindowSurface::create(plat::nativeWindowId(handle()), error_);
    }
    return surface_.get();
}

void vlGLWindow::destroyContext() {
    surface_.reset();
}

void vlGLWindow::hide() {
    releaseContext();
    vlControl::hide();
}

void vlGLWindow::drawingSize(int* width, int* height) const {
    vlRect r;
    bounds(&r);
    *width = r.width();
    *height = r.height();
}

bool vlGLWindow::beginWindowDrawing() {
    // The drawing travels on another connection: the window's own requests (a child's map waits
    // in the buffer) reach the server first.
    plat::syncDisplay();
    plat::GLWindowSurface* surface = context();
    return surface != nullptr && surface->beginDrawing();
}

void vlGLWindow::endWindowDrawing(bool swap) {
    if (surface_ != nullptr) surface_->endDrawing(swap);
}

bool vlGLWindow::showPicture(const unsigned char* rgba, int width, int height) {
    plat::Window window = handle();
    // A window that is not on a screen shows nothing; the renderer then says why.
    if (window == nullptr || plat::nativeWindowId(window) == 0) return false;
    if (rgba == nullptr || width <= 0 || height <= 0) return false;
    plat::Surface* pixels = plat::windowSurface(window);
    uint8_t* data = pixels != nullptr ? pixels->data() : nullptr;
    if (data == nullptr) return false;
    pictureShown_ = false;
    // The picture's top left on the window's; what does not fit is not shown.
    const int stride = pixels->stride();
    const int rows = std::min(height, pixels->height());
    const int cols = std::min(width, pixels->width());
    for (int row = 0; row < rows; ++row) {
        // The picture's bottom row first; the window's top row first.
        const unsigned char* src = rgba + static_cast<size_t>(height - 1 - row) * width * 4;
        uint8_t* dst = data + static_cast<size_t>(row) * stride;
        for (int col = 0; col < cols; ++col) {
            // Bytes R, G, B, A to the word 0x00RRGGBB, in one load and store a pixel.
            uint32_t in;
            std::memcpy(&in, src + 4 * col, 4);
            uint32_t v;
            if constexpr (std::endian::native == std::endian::little)
                v = ((in & 0xFFu) << 16) | (in & 0xFF00u) | ((in >> 16) & 0xFFu);
            else
                v = in >> 8;
            std::memcpy(dst + 4 * col, &v, 4);
        }
    }
    if (pixels->width() == width && pixels->height() == height)
        return showPictureMemory(width, height);
    pixels->markDirty();
    if (plat::beginPaint(window) == nullptr) return false;
    plat::endPaint(window);
    return true;
}

uint8_t* vlGLWindow::pictureMemory(int width, int height, int* stride) {
    plat::Window window = handle();
    // A window that is not on a screen shows nothing; the renderer then says why.
    if (window == nullptr || plat::nativeWindowId(window) == 0) return nullptr;
    plat::Surface* pixels = plat::windowSurface(window);
    if (pixels == nullptr || pixels->width() != width || pixels->height() != height) return nullptr;
    // Being written over, the pixels hold no finished picture until it is shown.
    pictureShown_ = false;
    *stride = pixels->stride();
    return pixels->data();
}

bool vlGLWindow::showPictureMemory(int width, int height) {
    plat::Window window = handle();
    if (window == nullptr || plat::nativeWindowId(window) == 0) return false;
    plat::Surface* pixels = plat::windowSurface(window);
    if (pixels == nullptr || pixels->width() != width || pixels->height() != height) return false;
    pixels->markDirty();
    // The paint shows the pixels as they are and unmarks the window.
    if (plat::beginPaint(window) == nullptr) return false;
    plat::endPaint(window);
    pictureDrawings_ = plat::windowDrawings(window);
    pictureShown_ = true;
    return true;
}

bool vlGLWindow::showLastPicture() {
    plat::Window window = handle();
    if (!pictureShown_ || window == nullptr || plat::nativeWindowId(window) == 0) return false;
    int width = 0;
    int height = 0;
    drawingSize(&width, &height);
    // Asked first: pixels sized anew for the window lose the picture and count as a drawing.
    const plat::Surface* pixels = plat::windowSurface(window);
    if (pixels == nullptr || pixels->width() != width || pixels->height() != height) return false;
    if (plat::windowDrawings(window) != pictureDrawings_) return false;
    if (plat::beginPaint(window) == nullptr) return false;
    plat::endPaint(window);
    pictureDrawings_ = plat::windowDrawings(window);
    return true;
}
