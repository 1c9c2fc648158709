#pragma once

// What a window that shows a rendered picture answers to File > Save Picture. The render windows
// of the Output panel take it on beside their window class; the menu command finds it on the
// active window, so the shell needs nothing of the panel.
class RenderPictureSaver {
  public:
    virtual ~RenderPictureSaver() = default;
    // Asks for a file of one of the given file-dialog types (in the order offered) and saves the
    // picture there: -1 when the window holds no picture, 0 when cancelled or saved, another
    // value when the save failed.
    virtual int savePicture(int typeCount, const int* fileTypes) = 0;
};
