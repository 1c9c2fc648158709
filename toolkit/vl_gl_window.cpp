#include "toolkit/vl_gl_window.h"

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
