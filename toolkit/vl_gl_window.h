#pragma once

#include <memory>
#include <string>

#include "platform/gl/gl_drawing_window.h"
#include "toolkit/vl_control.h"

namespace plat {
class GLWindowSurface;
class Surface;
}  // namespace plat

// A control with a window of its own and an OpenGL context that draws into it: the scene views
// and viewers draw through the renderer, which makes the context current for one drawing, draws
// and shows it. The context is made on request or on first use and kept until the window goes.
class vlGLWindow : public vlControl, public GLDrawingWindow {
  public:
    vlGLWindow(vlWindow* parent, const vlRect& bounds, const char* name, int32_t commandId,
               bool makeContextNow);
    ~vlGLWindow() override;
    std::string className() const override { return "vlGLWindow"; }

    // The window's context with its surface, made when there is none; null when it cannot be
    // made (contextError says why), and the renderer then draws nothing here.
    plat::GLWindowSurface* context();
    bool hasContext() const { return surface_ != nullptr; }
    const std::string& contextError() const { return error_; }
    void destroyContext();
    // Nothing to give back on this platform.
    void releaseContext() {}
    void hide() override;
    // The picture comes from OpenGL; the toolkit paints nothing over it.
    bool draw(vlEvent&) override { return false; }

    // What the renderer draws through: the window's visibility and size, and its context made
    // current (made first when there is none) for one drawing.
    bool drawingHidden() const override { return isHidden(); }
    void drawingSize(int* width, int* height) const override;
    bool beginWindowDrawing() override;
    void endWindowDrawing(bool swap) override;
    // Through the window's own pixels: a window context and its surface cost more to make and
    // to draw a picture through (a shader compiled for each context) than the copy.
    bool showPicture(const unsigned char* rgba, int width, int height) override;
    // The window's own pixels are the picture's memory: the picture is read back into them and
    // kept there, with no copy of its own.
    uint8_t* pictureMemory(int width, int height, int* stride) override;
    bool showPictureMemory(int width, int height) override;
    // Shows the last picture again without converting it: false when there is none of the
    // window's present size, or something else has drawn into the window since.
    bool showLastPicture();

  private:
    std::unique_ptr<plat::GLWindowSurface> surface_;
    std::string error_;
    // The window's drawings count (plat::windowDrawings) right after the last picture was put
    // on its pixels, which still hold it while the count stays; pictureShown_ false: none shown.
    uint64_t pictureDrawings_ = 0;
    bool pictureShown_ = false;
};
