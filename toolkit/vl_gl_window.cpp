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
