#pragma once

// The file dialogs that carry options of their own below the standard items: locating a missing
// file (with "Skip" and "Skip All"), opening Illustrator artwork with a preview of its thumbnail,
// and importing and exporting 3D models. The option records hold what the boxes and fields show;
// the dialogs keep them in step with their controls.

#include <map>
#include <memory>
#include <string>

#include "toolkit/vl_file_dialog_window.h"
#include "toolkit/vl_file_dialogs.h"

class vlCheckbox;
class vlEditField;
class vlPicture;

// Item ids of the options panels.
namespace file_option_items {
constexpr int kOpenAsLayers = 1005;
constexpr int kUseColors = 1006;
constexpr int kDismantleGroups = 1007;
constexpr int kLayerCycle = 1008;
constexpr int kPreview = 1010;
constexpr int kAllObjects = 1011;
constexpr int kSelectedObjects = 1012;
constexpr int kVisibleObjects = 1013;
constexpr int kBestQuality = 1014;
constexpr int kDraftQuality = 1015;
constexpr int kBakeTransforms = 1016;
constexpr int kScale = 1017;
constexpr int kMoveToCenter = 1018;
constexpr int kSkipAll = 1082;
}  // namespace file_option_items

struct vlIllustratorOptions {
    bool openAsLayers = false;
    bool layerCycle = false;
    bool useColors = false;
    bool dismantleGroups = false;
    bool moveToCenter = true;
    bool optionsDisabled = false;
    bool showLayerCycle = false;
    // A click that left box `item` checked or not. A layer cycle needs layers: unticking
    // "Open as Layers" unticks the cycle, ticking the cycle ticks the layers, and each value
    // follows its box.
    void click(int item, bool checked);
};

struct vlImportOptions {
    bool moveToCenter = false;
    double scalePercent = 100;
};

struct vlExportOptions {
    int scope = 0;    // 0 all, 1 selected, 2 visible objects
    int quality = 0;  // 0 best (final), 1 draft (preview)
    bool bake = false;
    double scalePercent = 100;
    // The program's own object format (the first filter) needs no quality, bake or scale.
    static bool qualityApplies(int filterIndex) { return filterIndex != 0; }
};

// A file dialog with a panel of check boxes, radio buttons, texts and a field below its list.
class vlOptionFileDialog : public vlFileDialog {
  public:
    using vlFileDialog::vlFileDialog;
    ~vlOptionFileDialog() override;
    std::string className() const override { return "vlOptionFileDialog"; }

    vlCheckbox* box(int id) const;
    vlEditField* field(int id) const;
    // The user's click on a box or radio button of the panel, as the mouse gives it.
    void clickOption(int id);
    bool onCommand(vlEvent& event) override;

  protected:
    // Places in dialog units of the options' font, from the panel's top left.
    vlRect panelRect(int x, int y, int width, int height) const;
    vlCheckbox* addBox(int id, const char* text, int x, int y, int width, bool radio);
    void addCaption(const char* text, int x, int y, int width);
    vlEditField* addField(int id, int x, int y, int width, int height);
    // A box or field of the panel reported a change.
    virtual void optionChanged(int id) { (void)id; }
    std::map<int, std::unique_ptr<vlControl>> panel_;
    int nextCaptionId_ = -100;
};

// The Illustrator open dialog: the 128 x 128 preview of the chosen file's thumbnail and the
// import options.
class vlIllustratorFileDialog : public vlOptionFileDialog {
  public:
    vlIllustratorFileDialog(const vlIllustratorOptions& options, const std::string& folder,
                            plat::Window owner = nullptr);
    ~vlIllustratorFileDialog() override;
    std::string className() const override { return "vlIllustratorFileDialog"; }
    const vlIllustratorOptions& options() const { return options_; }
    // The picture the preview shows; null without one.
    const vlPicture* preview() const { return preview_.get(); }
    // The window that draws it.
    vlControl* previewWindow() const;

  protected:
    void optionChanged(int id) override;
    void selectionChanged(const std::string& path) override;

  private:
    void showOptions();
    vlIllustratorOptions options_;
    std::unique_ptr<vlPicture> preview_;
};

// The model export dialog: scope, quality, bake and scale, greyed for the first format.
class vlExportFileDialog : public vlOptionFileDialog {
  public:
    vlExportFileDialog(const vlExportOptions& options, int filterIndex, const char* prompt,
                       bool draftLabels, const std::string& folder);
    std::string className() const override { return "vlExportFileDialog"; }
    const vlExportOptions& options() const { return options_; }
    // OK gives a typed name the chosen format's extension first, so that the question before
    // replacing a file asks about the file that will be written.
    void press(int id) override;

  protected:
    void optionChanged(int id) override;
    void filterChanged() override;

  private:
    void showOptions();
    vlExportOptions options_;
};

// The locate-a-missing-file dialog, titled "Locate file", with the caller's prompt naming the
// file: Cancel reads "Skip"; the "Skip All" box is stored in the caller's flag whichever way the
// dialog closes. False (and the chooser emptied) on Skip.
bool locateFile(vlFileChoice& chooser, int count, const int* typeIds, const char* prompt,
                bool* skipAll);
// The Illustrator open dialog, owned by the given window or else the foreground window. The five
// values are written back on OK unless the options are disabled; the last three start as false,
// false and true.
bool chooseIllustratorFile(vlFileChoice& chooser, bool optionsDisabled, bool showLayerCycle,
                           bool* openAsLayers, bool* layerCycle, bool* useColors,
                           bool* dismantleGroups, bool* moveToCenter, vlWindow* owner = nullptr);
// The model import dialog over every model format, the last one of the given code preselected.
// The scale shows as a percentage; OK writes it and the move-to-center flag back.
bool chooseObjectImportFile(vlFileChoice& chooser, int type, double* scale, bool* moveToCenter);
// The model export dialog over the formats without "All formats", starting at "Untitled". The
// path always ends in the chosen format's extension. OK writes scope, quality, bake and scale
// back; Cancel writes nothing.
bool chooseObjectExportFile(vlFileChoice& chooser, const char* prompt, int type, int* scope,
                            int* quality, bool* bake, double* scale, bool draftLabels);
