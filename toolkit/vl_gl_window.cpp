#include "toolkit/vl_gl_window.h"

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
    // Kept while the size stays: a drag shows a picture of the same size at every step.
    if (!picture_ || picture_->width() != width || picture_->height() != height)
        picture_ = std::make_unique<plat::Surface>(width, height);
    uint8_t* data = picture_->data();
    if (data == nullptr) {
        picture_.reset();
        return false;
    }
    const int stride = picture_->stride();
    for (int row = 0; row < height; ++row) {
        // The picture's bottom row first; the window's top row first.
        const unsigned char* src = rgba + static_cast<size_t>(height - 1 - row) * width * 4;
        uint8_t* dst = data + static_cast<size_t>(row) * stride;
        for (int col = 0; col < width; ++col) {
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
    picture_->markDirty();
    plat::Canvas* canvas = plat::beginPaint(window);
    if (canvas == nullptr) return false;
    canvas->copyFrom(*picture_, 0, 0, 0, 0, width, height);
    plat::endPaint(window);
    return true;
}

bool vlGLWindow::showLastPicture() {
    plat::Window window = handle();
    if (!picture_ || window == nullptr || plat::nativeWindowId(window) == 0) return false;
    int width = 0;
    int height = 0;
    drawingSize(&width, &height);
    if (picture_->width() != width || picture_->height() != height) return false;
    plat::Canvas* canvas = plat::beginPaint(window);
    if (canvas == nullptr) return false;
    canvas->copyFrom(*picture_, 0, 0, 0, 0, width, height);
    plat::endPaint(window);
    return true;
}
