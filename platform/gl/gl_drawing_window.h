#pragma once

#include <cstdint>

// A window with an OpenGL context of its own that the renderer draws whole frames into. The
// toolkit's OpenGL window implements it; the renderer knows no more of windows than this.
class GLDrawingWindow {
  public:
    // Hidden windows are not drawn.
    virtual bool drawingHidden() const = 0;
    // The size of the window's bounds in pixels.
    virtual void drawingSize(int* width, int* height) const = 0;
    // Makes the window's context current for one drawing; false when it has none (nothing
    // changes then).
    virtual bool beginWindowDrawing() = 0;
    // Shows what was drawn when asked and makes the context that was current before
    // beginWindowDrawing current again.
    virtual void endWindowDrawing(bool swap) = 0;
    // Shows a finished picture (RGBA rows from the bottom, width x height, alpha not shown)
    // without a context of the window's own; false when the window cannot, and the picture is
    // then drawn through its context.
    virtual bool showPicture(const unsigned char* /*rgba*/, int /*width*/, int /*height*/) {
        return false;
    }
    // The window's own pixels for a picture of width x height to be read straight into: rows
    // from the top, *stride bytes apart, each pixel the native 32-bit word 0x00RRGGBB. Null
    // when the window has none of that size; showPicture is used then.
    virtual uint8_t* pictureMemory(int /*width*/, int /*height*/, int* /*stride*/) {
        return nullptr;
    }
    // Shows the picture just written into pictureMemory; false when the window cannot.
    virtual bool showPictureMemory(int /*width*/, int /*height*/) { return false; }

  protected:
    ~GLDrawingWindow() = default;
};
