#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "project/render_picture_saver.h"
#include "toolkit/vl_window.h"

class RasterImage;
class vlPicture;
class vlScrollbar;

// The document window that shows one finished rendering: the picture as rendered (with its
// alpha) and a display copy flattened onto the background colour it was rendered over. It draws
// its own frame: a title bar to move it by and a close box. A picture larger than the window
// scrolls; File > Save Picture writes it; closing it stops any render that runs.
class LumiRenderWindow : public vlWindow, public RenderPictureSaver {
  public:
    static constexpr int32_t kHorizontalBarId = 0;
    static constexpr int32_t kVerticalBarId = 1;
    static constexpr int kBarThickness = 15;
    // The progress code of a render stopped because a render window closed.
    static constexpr int kClosedAbortCode = -10000;

    // bounds give the window's size; the window takes the image.
    LumiRenderWindow(const vlRect& bounds, const char* title, std::unique_ptr<RasterImage> image,
                     const float backgroundColor[4]);
    ~LumiRenderWindow() override;
    LumiRenderWindow(const LumiRenderWindow&) = delete;
    LumiRenderWindow& operator=(const LumiRenderWindow&) = delete;

    std::string className() const override { return "LumiRenderWindow"; }
    void minimumSize(vlPoint* out) const override;
    void maximumSize(vlPoint* out) const override;
    bool draw(vlEvent& event) override;
    bool onSize(vlEvent& event) override;
    bool onCommand(vlEvent& event) override;
    bool onMouseWheel(double dx, float dy) override;
    bool onMouseDown(vlEvent& event) override;
    bool onMouseMove(vlEvent& event) override;
    bool onMouseUp(vlEvent& event) override;
    bool onCloseRequest() override;
    // The part of the window inside its frame, where the picture and the scroll bars lie.
    vlRect contentRect() const;
    bool closeBoxPressed() const { return closePressed_; }
    // Whether a point of the window lies on its close box.
    bool closeBoxAt(int x, int y) const;

    // Replaces the picture (none clears it); with makeDisplayCopy the shown copy is made again.
    void setImage(std::unique_ptr<RasterImage> image, bool makeDisplayCopy);
    const RasterImage* image() const { return image_.get(); }
    const RasterImage* displayImage() const { return displayImage_.get(); }
    // The window grows to the picture plus 50 pixels, no further than the document area.
    void placeInDocumentArea();

    // File > Save Picture: asks for a file of one of the types (in the order offered) and
    // writes the picture; the window then carries the file's name. -1 without a picture, 0
    // when saved or cancelled, otherwise the writer's failure.
    int savePicture(int typeCount, const int* fileTypes) override;
    // The same with the chosen file given (what the dialog answers): the writer's result.
    int savePictureAs(const std::string& path, int fileType);

    int scrollX() const;
    int scrollY() const;
    vlScrollbar* horizontalBar() const { return horizontalBar_.get(); }
    vlScrollbar* verticalBar() const { return verticalBar_.get(); }

  private:
    void placeBars();

    float backgroundColor_[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    std::unique_ptr<RasterImage> image_;
    std::unique_ptr<vlScrollbar> horizontalBar_;
    std::unique_ptr<vlScrollbar> verticalBar_;
    std::unique_ptr<RasterImage> displayImage_;
    // The display copy as the screen takes it, made once per picture.
    std::unique_ptr<vlPicture> shown_;
    // The close box held down, and a title-bar drag: where the pointer took the window.
    bool closePressed_ = false;
    bool dragging_ = false;
    vlPoint dragStart_;
    // Where the last release came, until the next press: the document window's procedure posts
    // each release back as a press, which is no press of the user's.
    bool releaseEchoDue_ = false;
    vlPoint releasedAt_;
};

// The save dialog's filter index, shared by every render window while the program runs.
int& renderWindowFilterIndex();
