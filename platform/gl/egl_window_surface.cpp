/*
 * Gives an X window its own OpenGL context and EGL surface, and brackets each drawing so that the
 * off-screen context current before it is restored. create() goes through windowDisplay(), which
 * opens the X connection and EGL display once, then configForWindow(), and joins each new context
 * to one shared family. beginDrawing() remembers GLContext::current(), and endDrawing() swaps if
 * asked, lets go of the window's context and makes the remembered one current. The remembered
 * pointer is not owned, so that context must outlive the drawing.
 */
#include "platform/gl/egl_window_surface.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <vector>

#include "platform/gl/gl_context.h"

namespace plat {

namespace {

// eglGetError also resets the code it returns, so this has to run straight after the failing call,
// before another EGL call. A bad match in eglCreateContext reads "eglCreateContext failed (EGL
// error 0x3009)".
std::string eglFailure(const char* what) {
    char text[160];
    std::snprintf(text, sizeof text, "%s failed (EGL error 0x%04X)", what,
                  static_cast<unsigned>(eglGetError()));
    return text;
}

// One X connection and its EGL display for every window context, and the context they all
// share with, made on first use and kept for the process.
struct WindowDisplay {
    // Set before the first attempt, so a failure is kept with its text and not tried again.
    bool tried = false;
    Display* x = nullptr;
    EGLDisplay egl = EGL_NO_DISPLAY;
    // Never made current: it only holds the share group, so shared objects can outlast the windows
    // that made them.
    EGLContext family = EGL_NO_CONTEXT;
    std::string error;
};

WindowDisplay& windowDisplay() {
    static WindowDisplay d;
    if (d.tried) return d;
    d.tried = true;
    d.x = XOpenDisplay(nullptr);
    if (d.x == nullptr) {
        d.error = "no X display could be opened";
        return d;
    }
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr) {
        d.error = "EGL cannot open platform displays";
        return d;
    }
    // X window ids are valid across the server, so this separate connection can draw to windows
    // created on another one.
    EGLDisplay egl = getPlatformDisplay(EGL_PLATFORM_X11_KHR, d.x, nullptr);
    EGLint major = 0, minor = 0;
    if (egl == EGL_NO_DISPLAY || eglInitialize(egl, &major, &minor) != EGL_TRUE) {
        d.error = eglFailure("eglInitialize(X11)");
        return d;
    }
    // Stored only once initialised, so a caller need only compare it with EGL_NO_DISPLAY to catch
    // each failure above.
    d.egl = egl;
    return d;
}

const EGLint kContextAttributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                     EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};

// A double-buffered RGBA configuration with depth whose X visual is the window's own: a surface
// of another visual is refused by the server.
EGLConfig configForWindow(WindowDisplay& d, Window window, std::string& error) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(d.x, window, &attributes) == 0 || attributes.visual == nullptr) {
        error = "the X window is not there";
        return nullptr;
    }
    const VisualID visual = XVisualIDFromVisual(attributes.visual);
    // The colour and depth sizes are minimums, so EGL may also return deeper configurations.
    const EGLint wanted[] = {EGL_SURFACE_TYPE,
                             EGL_WINDOW_BIT,
                             EGL_RENDERABLE_TYPE,
                             EGL_OPENGL_BIT,
                             EGL_RED_SIZE,
                             8,
                             EGL_GREEN_SIZE,
                             8,
                             EGL_BLUE_SIZE,
                             8,
                             EGL_DEPTH_SIZE,
                             24,
                             EGL_NONE};
    EGLint count = 0;
    // The first call only counts the matches; the second fills the vector and sets count to the
    // number written.
    if (eglChooseConfig(d.egl, wanted, nullptr, 0, &count) != EGL_TRUE || count <= 0) {
        error = "EGL has no window configuration for OpenGL";
        return nullptr;
    }
    std::vector<EGLConfig> configs(static_cast<size_t>(count));
    eglChooseConfig(d.egl, wanted, configs.data(), count, &count);
    for (EGLint i = 0; i < count; ++i) {
        EGLint id = 0;
        // eglChooseConfig ignores a native visual in its attribute list, so the visual has to be
        // compared here, one configuration at a time.
        eglGetConfigAttrib(d.egl, configs[static_cast<size_t>(i)], EGL_NATIVE_VISUAL_ID, &id);
        if (static_cast<VisualID>(id) == visual) return configs[static_cast<size_t>(i)];
    }
    error = "EGL has no OpenGL configuration for the window's visual";
    return nullptr;
}

}  // namespace

struct GLWindowSurface::Impl {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    EGLSurface surface = EGL_NO_SURFACE;
    GLContext* saved = nullptr;
    bool drawing = false;
};

std::unique_ptr<GLWindowSurface> GLWindowSurface::create(uint64_t xWindow, std::string& error) {
    if (xWindow == 0) {
        error = "the window has no X window";
        return nullptr;
    }
    WindowDisplay& d = windowDisplay();
    if (d.egl == EGL_NO_DISPLAY) {
        error = d.error;
        return nullptr;
    }
    const EGLConfig config = configForWindow(d, static_cast<Window>(xWindow), error);
    if (config == nullptr) return nullptr;
    // A thread starts out bound to OpenGL ES, and eglCreateContext makes a context of whichever
    // API is bound.
    if (eglBindAPI(EGL_OPENGL_API) != EGL_TRUE) {
        error = eglFailure("eglBindAPI(OpenGL)");
        return nullptr;
    }
    if (d.family == EGL_NO_CONTEXT)
        d.family = eglCreateContext(d.egl, config, EGL_NO_CONTEXT, kContextAttributes);
    EGLContext context = eglCreateContext(d.egl, config, d.family, kContextAttributes);
    if (context == EGL_NO_CONTEXT) {
        error = eglFailure("eglCreateContext");
        return nullptr;
    }
    EGLSurface surface =
        eglCreateWindowSurface(d.egl, config, static_cast<EGLNativeWindowType>(xWindow), nullptr);
    if (surface == EGL_NO_SURFACE) {
        // The error text is built before the context is destroyed, because that call would replace
        // the error code.
        error = eglFailure("eglCreateWindowSurface");
        eglDestroyContext(d.egl, context);
        return nullptr;
    }
    std::unique_ptr<GLWindowSurface> result(new GLWindowSurface());
    result->impl_ = std::make_unique<Impl>();
    result->impl_->display = d.egl;
    result->impl_->context = context;
    result->impl_->surface = surface;
    return result;
}

GLWindowSurface::~GLWindowSurface() {
    // EGL puts off destroying a context or surface that is current, so an unfinished drawing is
    // ended first, without showing it.
    if (impl_->drawing) endDrawing(false);
    eglDestroySurface(impl_->display, impl_->surface);
    eglDestroyContext(impl_->display, impl_->context);
}

bool GLWindowSurface::beginDrawing() {
    // A second call during a drawing changes nothing, which keeps the first saved context from
    // being overwritten. One endDrawing() ends the drawing, however many times it was begun.
    if (impl_->drawing) return true;
    GLContext* saved = GLContext::current();
    eglBindAPI(EGL_OPENGL_API);
    if (eglMakeCurrent(impl_->display, impl_->surface, impl_->surface, impl_->context) != EGL_TRUE)
        return false;
    impl_->saved = saved;
    impl_->drawing = true;
    return true;
}

void GLWindowSurface::endDrawing(bool swap) {
    if (!impl_->drawing) return;
    if (swap) {
        eglSwapBuffers(impl_->display, impl_->surface);
        // The swap's pixels travel on the contexts' own X connection: waited for here, so that
        // a picture the window's connection shows next is not overdrawn by this older one.
        if (windowDisplay().x != nullptr) XSync(windowDisplay().x, False);
    }
    eglMakeCurrent(impl_->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    impl_->drawing = false;
    // The off-screen family still counts its context as current: it is made current anew.
    GLContext::clearCurrent();
    // makeCurrent() returns early when its context is already recorded as current. Without the
    // clearing above it would report success while EGL had no context bound.
    if (impl_->saved != nullptr) impl_->saved->makeCurrent();
    impl_->saved = nullptr;
}

// Asks EGL on each call, so a resized window is followed; 0 when the query fails.
int GLWindowSurface::width() const {
    EGLint w = 0;
    eglQuerySurface(impl_->display, impl_->surface, EGL_WIDTH, &w);
    return w;
}

int GLWindowSurface::height() const {
    EGLint h = 0;
    eglQuerySurface(impl_->display, impl_->surface, EGL_HEIGHT, &h);
    return h;
}

}  // namespace plat
