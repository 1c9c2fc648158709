#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/dialogs/lumi_dialog.h"
#include "toolkit/vl_picture.h"

class vlButton;
class vlTextList;

// The lines a text file shows in the viewer: the file split at CR, LF or CR LF (an empty line
// shows as one space), each longer than 70 characters broken before its last space at or before
// index 70 (the piece after starts with that space), or at 70 where there is none. A line longer
// than the reader's 10,239 bytes comes as several file lines.
std::vector<std::string> viewerLines(const std::string& fileText);
// The file's own lines, before they are broken for the viewer.
std::vector<std::string> fileLines(const std::string& fileText);

// A resizable window showing a text report (the object statistics, the layer list dump) with
// "Close" and "Save...". Keys do nothing in it; only "Close" or the close button ends it.
class LumiTextFileViewer : public LumiDialog {
  public:
    static constexpr int32_t kListId = 4;
    static constexpr int32_t kCloseId = 2;
    static constexpr int32_t kSaveId = 3;
    static constexpr int kBandPicture = 22020;

    // An unreadable or missing file shows an empty viewer.
    LumiTextFileViewer(const vlRect& bounds, vlWindow* parent, const char* title,
                       const std::string& path);
    ~LumiTextFileViewer() override;

    vlTextList* list() const { return list_.get(); }
    vlButton* closeButton() const { return closeButton_.get(); }
    vlButton* saveButton() const { return saveButton_.get(); }

    // Writes the lines shown (the file's lines broken as shown, an empty one as one space), each
    // followed by LF, to path; false when it cannot be written (nothing is said: the viewer
    // stays open).
    bool saveTo(const std::string& path) const;

    std::string className() const override { return "LumiTextFileViewer"; }
    bool onCommand(vlEvent& event) override;
    bool draw(vlEvent& event) override;
    bool onSize(vlEvent& event) override;
    bool onMouseDown(vlEvent&) override { return true; }
    bool onMouseUp(vlEvent& event) override;
    bool onMouseMove(vlEvent&) override { return true; }
    bool onKeyDown(vlEvent&) override { return true; }

  protected:
    int32_t closeCommandId() const override { return kCloseId; }

  private:
    void layOut();
    void save();

    std::unique_ptr<vlTextList> list_;
    std::unique_ptr<vlButton> closeButton_;
    std::unique_ptr<vlButton> saveButton_;
    vlPicture band_;
    std::vector<std::string> shownLines_;
};

// A report in the viewer: the text (lines broken at CR or LF) is written to a temporary file,
// shown under the title at 600 x 1000 until "Close", and the file removed. A report that cannot
// be written shows an empty viewer.
void showTextInViewer(const char* title, const std::string& text);
