#pragma once

#include <functional>
#include <memory>
#include <string>

namespace plat {

// An OpenGL context of the compatibility profile (fixed-function state, ARB programs, GLSL 1.10
// built-ins) with no drawing surface of its own: everything is drawn into frame-buffer objects.
// Contexts made with a share context form one family that shares textures, buffers, programs
// and display lists. Main thread only.
class GLContext {
  public:
    // A new context, sharing with `share` when given. None, with the reason in `error`, when EGL
    // cannot start or refuses the context; nothing is left behind then.
    static std::unique_ptr<GLContext> create(const GLContext* share, std::string& error);
    ~GLContext();
    GLContext(const GLContext&) = delete;
    GLContext& operator=(const GLContext&) = delete;

    // Makes this context current on the calling thread; false when it is lost (then nothing is
    // current).
    bool makeCurrent();
    // The driver reset or took the context away: its objects are gone and it must be made anew.
    bool isLost() const;
    // The context that is current, when it is one of ours.
    static GLContext* current();
    // Leaves no context current.
    static void clearCurrent();

  private:
    friend void loseGLContextForTesting(GLContext& context);
    GLContext() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The program's start: opens the EGL display, which loads the driver, on a thread of its own,
// then runs `andThen` there (it may make contexts current on that thread but must leave none
// current), while the caller goes on. Every OpenGL call of this layer waits for the thread first,
// so the first user takes what it made; a failure there is met as if it had happened on the
// caller's thread. Once per process: a second call does nothing and gives false.
bool startGLAhead(std::function<void()> andThen = nullptr);
// Waits for the thread startGLAhead began, once; nothing when none was begun or when called on
// that thread. A process must not end while the driver is half loaded: call it before exit.
void awaitGLAhead();

// Whether contexts can be made at all; when not, `why` (when given) says what failed.
bool glAvailable(std::string* why = nullptr);

// The address of a GL entry point by name, none when the driver lacks it. Only valid while a
// context is current.
using GLProc = void (*)();
GLProc glProcAddress(const char* name);

// Test hooks: make EGL look absent (every create fails as on a machine without it), and take a
// context away as a driver reset would.
void setGLUnavailableForTesting(bool unavailable);
void loseGLContextForTesting(GLContext& context);

}  // namespace plat
