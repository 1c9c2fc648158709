#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace plat {

// An OpenGL context of the compatibility profile that draws into an X window through a
// double-buffered EGL window surface. The contexts of windows share textures, buffers and
// programs with one another; they live on the X display's EGL, apart from the surfaceless family
// of off-screen contexts, whose frames come to a window as pixels. Main thread only.
class GLWindowSurface {
  public:
    // A context and surface for the X window (its id); none, with the reason in `error`, when
    // there is no X display, EGL cannot draw to it or refuses the context.
    static std::unique_ptr<GLWindowSurface> create(uint64_t xWindow, std::string& error);
    ~GLWindowSurface();
    GLWindowSurface(const GLWindowSurface&) = delete;
    GLWindowSurface& operator=(const GLWindowSurface&) = delete;

    // Makes the window's context current on its surface for one drawing; false when it cannot
    // (nothing changes then).
    bool beginDrawing();
    // Shows what was drawn (when asked) and makes the off-screen context that was current before
    // beginDrawing current again, or none.
    void endDrawing(bool swap);
    // The surface's size in pixels now.
    int width() const;
    int height() const;

  private:
    GLWindowSurface() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace plat
