/*
 * Opens one surfaceless EGL display for the process, creates OpenGL contexts on it and records
 * which one is current. startGLAhead() can do the slow opening on a helper thread; other callers
 * then pass through awaitGLAhead(), whose join hands them the finished, unlocked statics.
 * makeCurrent() and clearCurrent() keep the recorded pointer in step with EGL. That pointer is one
 * for the process, while EGL's own current context belongs to a thread.
 */
#include "platform/gl/gl_context.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>

namespace plat {

namespace {

struct DisplayState {
    bool tried = false;
    EGLDisplay display = EGL_NO_DISPLAY;
    std::string error;
};

// The thread startGLAhead began: it is joined once, by the first OpenGL call of another thread,
// or at the latest when the process's statics go (made after the ones the thread fills, so
// destroyed before them).
struct Ahead {
    std::once_flag joined;
    std::thread thread;
    void join() {
        // Callers arriving together wait until the join is done; later ones pass straight through.
        std::call_once(joined, [this] {
            if (thread.joinable()) thread.join();
        });
    }
    ~Ahead() { join(); }
};

std::atomic<bool> aheadStarted{false};

Ahead& ahead() {
    static Ahead value;
    return value;
}

// True only on the helper thread, where awaitGLAhead() must return at once: a thread cannot join
// itself.
thread_local bool onAheadThread = false;

DisplayState& displayState();

bool& unavailableForTesting() {
    static bool value = false;
    return value;
}

GLContext*& currentContext() {
    static GLContext* value = nullptr;
    return value;
}

std::string eglErrorText(const char* what) {
    char text[160];
    std::snprintf(text, sizeof text, "%s failed (EGL error 0x%04X)", what,
                  static_cast<unsigned>(eglGetError()));
    return text;
}

// One surfaceless Mesa display for the process, opened on first use: it needs neither a display
// server nor a GPU (llvmpipe draws when there is none).
DisplayState& displayStorage() {
    static DisplayState state;
    return state;
}

DisplayState& displayState() {
    // Must come before the state is read, since the helper thread may still be filling it.
    awaitGLAhead();
    DisplayState& state = displayStorage();
    if (state.tried) return state;
    state.tried = true;
    // Client extensions are asked for without a display. An EGL that lacks such a query returns
    // null, which must be caught before the string is built.
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (clientExtensions == nullptr ||
        std::string(clientExtensions).find("EGL_MESA_platform_surfaceless") == std::string::npos) {
        state.error = "EGL has no surfaceless platform";
        return state;
    }
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr) {
        state.error = "EGL cannot open platform displays";
        return state;
    }
    EGLDisplay display =
        getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0;
    EGLint minor = 0;
    if (display == EGL_NO_DISPLAY || eglInitialize(display, &major, &minor) != EGL_TRUE) {
        state.error = eglErrorText("eglInitialize");
        return state;
    }
    if (eglBindAPI(EGL_OPENGL_API) != EGL_TRUE) {
        state.error = eglErrorText("eglBindAPI(OpenGL)");
        // Undoes eglInitialize; state.display stays EGL_NO_DISPLAY, so the failure is seen like
        // the earlier ones.
        eglTerminate(display);
        return state;
    }
    state.display = display;
    return state;
}

}  // namespace

bool startGLAhead(std::function<void()> andThen) {
    // The exchange lets one caller through. Later calls return false, and their andThen is dropped
    // without being run.
    if (aheadStarted.exchange(true)) return false;
    // Made here, not on the thread, so that they outlive the join at the process's end.
    displayStorage();
    currentContext();
    unavailableForTesting();
    Ahead& a = ahead();
    a.thread = std::thread([work = std::move(andThen)] {
        onAheadThread = true;
        // Opens the display before the caller's work, so that work finds it ready and can itself
        // use the functions here.
        displayState();
        if (work) work();
    });
    return true;
}

void awaitGLAhead() {
    if (onAheadThread || !aheadStarted.load()) return;
    ahead().join();
}

struct GLContext::Impl {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    // Set when making the context current reports a loss, or by the testing hook, and not cleared
    // again.
    bool lost = false;
};

bool glAvailable(std::string* why) {
    awaitGLAhead();
    // Checked before the display state, so the testing switch wins even when the display is
    // already open.
    if (unavailableForTesting()) {
        if (why != nullptr) *why = "EGL is not available";
        return false;
    }
    DisplayState& state = displayState();
    if (state.display == EGL_NO_DISPLAY) {
        if (why != nullptr) *why = state.error;
        return false;
    }
    return true;
}

std::unique_ptr<GLContext> GLContext::create(const GLContext* share, std::string& error) {
    if (!glAvailable(&error)) return nullptr;
    EGLDisplay display = displayState().display;
    EGLContext shareContext = EGL_NO_CONTEXT;
    if (share != nullptr) {
        if (share->isLost()) {
            error = "the shared OpenGL context is lost";
            return nullptr;
        }
        shareContext = share->impl_->context;
    }
    // The bound API belongs to the calling thread: the display may have been opened on another.
    if (eglBindAPI(EGL_OPENGL_API) != EGL_TRUE) {
        error = eglErrorText("eglBindAPI(OpenGL)");
        return nullptr;
    }
    const EGLint attributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                 EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
    // Surfaceless contexts need no frame-buffer configuration.
    EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, shareContext, attributes);
    if (context == EGL_NO_CONTEXT) {
        error = eglErrorText("eglCreateContext");
        return nullptr;
    }
    std::unique_ptr<GLContext> result(new GLContext());
    result->impl_ = std::make_unique<Impl>();
    result->impl_->display = display;
    result->impl_->context = context;
    return result;
}

GLContext::~GLContext() {
    // Clears the record first, or currentContext() would point at a destroyed object.
    if (currentContext() == this) clearCurrent();
    if (impl_ != nullptr && impl_->context != EGL_NO_CONTEXT)
        eglDestroyContext(impl_->display, impl_->context);
}

bool GLContext::makeCurrent() {
    awaitGLAhead();
    if (impl_->lost) {
        clearCurrent();
        return false;
    }
    // Trusts the record and skips EGL. Code that binds another context directly must call
    // clearCurrent() before relying on this, as GLWindowSurface::endDrawing() does.
    if (currentContext() == this) return true;
    if (eglMakeCurrent(impl_->display, EGL_NO_SURFACE, EGL_NO_SURFACE, impl_->context) !=
        EGL_TRUE) {
        // The code is read before clearCurrent(), whose own EGL call would replace it. Other
        // errors leave the context usable for a later try.
        if (eglGetError() == EGL_CONTEXT_LOST) impl_->lost = true;
        clearCurrent();
        return false;
    }
    currentContext() = this;
    return true;
}

// Reports the flag without asking the driver, so a reset goes unnoticed until a makeCurrent()
// fails with it.
bool GLContext::isLost() const {
    return impl_->lost;
}

GLContext* GLContext::current() {
    awaitGLAhead();
    return currentContext();
}

void GLContext::clearCurrent() {
    DisplayState& state = displayState();
    if (state.display != EGL_NO_DISPLAY)
        eglMakeCurrent(state.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    currentContext() = nullptr;
}

GLProc glProcAddress(const char* name) {
    awaitGLAhead();
    // A non-null address does not prove that the function is supported; the context's version or
    // extensions decide that.
    return reinterpret_cast<GLProc>(eglGetProcAddress(name));
}

void setGLUnavailableForTesting(bool unavailable) {
    awaitGLAhead();
    // Only glAvailable() looks at this, and through it create(); contexts that already exist go on
    // working.
    unavailableForTesting() = unavailable;
}

void loseGLContextForTesting(GLContext& context) {
    awaitGLAhead();
    // EGL defers destroying a current context, so it is released first to make the loss immediate.
    if (currentContext() == &context) GLContext::clearCurrent();
    // The driver frees the context's objects with it, as a reset does.
    eglDestroyContext(context.impl_->display, context.impl_->context);
    // Keeps the destructor from destroying the context a second time; the lost flag makes
    // makeCurrent() fail and create() refuse to share with it.
    context.impl_->context = EGL_NO_CONTEXT;
    context.impl_->lost = true;
}

}  // namespace plat
