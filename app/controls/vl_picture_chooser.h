#pragma once

#include <memory>
#include <string>

#include "toolkit/vl_drag_ctl.h"

class vlPicture;

// Loads an image file as a picture of the size (aspect kept, centred on black); null when the file
// cannot be read.
std::unique_ptr<vlPicture> loadPictureFile(const std::string& path, int width, int height);

// The file dialog behind the picture chooser: the prompt line is the prompt and the current
// file's name; image files (and movies) are offered only with `offerImages`, else no dialog shows
// and the answer is empty. OK answers the chosen path with forward slashes and replaces a
// thumbnail passed in by the chosen image at its size; Cancel answers the current path.
std::string selectImageFile(const char* prompt, bool offerImages, const std::string& currentPath,
                            std::unique_ptr<vlPicture>* thumbnail);
// The same dialog for a caller that tells a choice from a cancel: true with the chosen path.
bool chooseImageFile(const char* prompt, const std::string& currentPath, std::string& chosen);

// Shows an image file as a thumbnail: a click chooses another (Shift-click clears it), and a
// chooser dragged onto another gives it its image. The parent hears 9000 with the chooser's id.
class vlPictureChooser : public vlDragCtl {
  public:
    static constexpr int32_t kDragKind = 7;
    static constexpr int32_t kChosenId = 9000;

    vlPictureChooser(const vlRect& bounds, vlWindow* parent, int32_t commandId, bool offerImages,
                     const char* prompt);
    ~vlPictureChooser() override;

    // Ignored when selecting with no picture.
    virtual void setSelected(bool on);
    virtual bool isSelected() const { return selected_; }
    virtual vlPicture* picture() const { return picture_.get(); }
    // A path of no characters clears the picture; null keeps what is shown unless a picture is
    // given. A path beginning with "|" is an internal image.
    virtual void loadImage(const std::string* path, const vlPicture* picture);
    virtual const std::string* path() const { return hasPath_ ? &path_ : nullptr; }
    virtual bool isLocked() const { return locked_; }
    virtual void setLocked(bool on) { locked_ = on; }

    const vlPicture* placeholder() const { return placeholder_.get(); }

    std::string className() const override { return "vlPictureChooser"; }
    bool draw(vlEvent& event) override;
    bool onMouseUp(vlEvent& event) override;
    bool onDoubleClick(vlEvent&) override { return true; }
    bool dragEnter(vlDragCtl* source, vlEvent& event) override;
    bool dragLeave(vlDragCtl* source, vlEvent& event) override;
    bool drop(vlDragCtl* source, vlEvent& event) override;
    bool canDrag() override { return picture_ != nullptr; }
    void* dragPayload() override { return this; }

  private:
    void dropPath();
    void notifyChosen();

    bool offerImages_ = false;
    std::string path_;
    bool hasPath_ = false;
    std::unique_ptr<vlPicture> picture_;
    std::unique_ptr<vlPicture> placeholder_;
    bool selected_ = false;
    bool locked_ = false;
    std::string prompt_;
};
