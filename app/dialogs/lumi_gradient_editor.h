#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/controls/lumi_swatch_control.h"
#include "app/dialogs/lumi_dialog.h"
#include "app/dialogs/lumi_gradient_control.h"
#include "app/dialogs/lumi_gradient_undo.h"
#include "core/folders.h"
#include "materials/shaders/gradient_unit.h"
#include "materials/shaders/shader.h"

class LumiGradientManager;
class LumiPresetStyle;
class vlButton;
class vlCaption;
class vlCheckbox;
class vlEditField;
class vlScrollbar;
class vlColorOpacityPicker;
class vlFill;
class vlMenu;
class vlPictureButton;

// "Gradient Editor": edits a copy of a gradient shader's unit, named "Editor Gradient": its stops
// in the stop control, its type (six boxes), its colour blending (a menu), the selected stops'
// colour or opacity (the picker), with a 176 x 142 preview that a drag pans, an Alt-drag zooms
// and a Control-drag turns. The opener copies the unit back only when the run is accepted (OK).
// Edits are recorded in the history the opener hands in, which it keeps for its shader.
//
// The lower half lists the presets of the gradient folder as 40 swatches (8 a row, scrolled by
// rows): a click selects one, a double-click loads its gradient, a drop reorders the list, the
// "Presets" menu saves, duplicates and deletes them and the name field renames the selected one.
// Every change reaches the folder at once; names the user types never become paths.
class LumiGradientEditor : public LumiDialog, public LumiSwatchPresetHost {
  public:
    static constexpr int32_t kOkId = 1;
    static constexpr int32_t kCancelId = 2;
    static constexpr int32_t kHelpId = 3;
    static constexpr int32_t kBlendMenuId = 4;
    static constexpr int32_t kFirstTypeId = 5;  // box 5 + 2t, icon 6 + 2t
    static constexpr int32_t kPickerId = 18;
    static constexpr int32_t kPickerStepId = 19;
    static constexpr int32_t kStopControlId = 20;
    // Blend menu items.
    static constexpr int32_t kBlendColor = 1;
    static constexpr int32_t kBlendColorWheel = 2;
    static constexpr int32_t kBlendRGB = 3;
    static constexpr int kPreviewWidth = 176;
    static constexpr int kPreviewHeight = 142;
    // The presets.
    static constexpr int32_t kPresetMenuId = 37;
    static constexpr int32_t kPresetNameId = 38;
    static constexpr int32_t kPresetBarId = 39;
    static constexpr int32_t kFirstSwatchId = 40;  // .. 79, row by row
    static constexpr int kSwatchColumns = 8;
    static constexpr int kSwatchRows = 5;
    static constexpr int kSwatchSide = 60;
    // "Presets" menu items.
    static constexpr int32_t kSavePreset = 1;
    static constexpr int32_t kDuplicatePreset = 2;
    static constexpr int32_t kDeletePreset = 3;
    static constexpr int32_t kClearCurrent = 4;

    // presetFolder: the folder of the libraries folder the presets live in; selectFirstPreset
    // loads the first preset's gradient; scrollRow: the preset row shown first.
    LumiGradientEditor(const GradientUnit& source, GradientUndoHistory& history,
                       const char* presetFolder = kGradientLibraryFolder,
                       bool selectFirstPreset = false, int scrollRow = 0);
    ~LumiGradientEditor() override;

    std::string className() const override { return "LumiGradientEditor"; }
    bool onCommand(vlEvent& event) override;
    bool draw(vlEvent& event) override;
    bool onDoubleClick(vlEvent& event) override;
    bool onMouseDown(vlEvent& event) override;
    bool onMouseUp(vlEvent& event) override;
    bool onMouseMove(vlEvent& event) override;
    bool onKeyDown(vlEvent& event) override;

    GradientUnit& unit() { return unit_; }
    Gradient& gradient() { return unit_.gradient(); }
    LumiGradient* gradientControl() const { return control_.get(); }
    vlCheckbox* typeBox(int type) const { return typeBoxes_[static_cast<size_t>(type)].get(); }
    vlPictureButton* typeIcon(int type) const {
        return typeIcons_[static_cast<size_t>(type)].get();
    }
    vlMenu* blendMenu() const { return blendMenu_.get(); }
    vlColorOpacityPicker* picker() const { return picker_.get(); }
    const vlRect& previewRect() const { return previewRect_; }
    double previewZoom() const { return zoom_; }
    double previewAngle() const { return angle_; }
    const vlPicture* previewPicture() const { return previewPicture_.get(); }

    void undo();
    void redo();

    // --- presets ---

    int presetCount() const { return static_cast<int>(presets_.size()); }
    const LumiPresetStyle& preset(int index) const { return *presets_[static_cast<size_t>(index)]; }
    int selectedPreset() const { return selectedPreset_; }
    int presetScrollRow() const;
    vlEditField* presetNameField() const { return nameField_.get(); }
    vlScrollbar* presetBar() const { return presetBar_.get(); }
    LumiSwatchControl* presetSwatch(int i) const { return swatches_[static_cast<size_t>(i)].get(); }
    const std::string& currentPresetName() const { return currentPresetName_; }
    // A double-click (target none) or a drop of one preset swatch on another.
    void presetDropped(LumiSwatchControl* dragged, LumiSwatchControl* target) override;

  private:
    void pushUndo();
    void setEditedGradient(bool keepType);
    void showCurrentStops();
    void refreshPreview();
    void renderPreview();
    void setType(int type);
    void showHelp();

    void buildPresetControls();
    void loadPresets();
    void showPresets(bool scrollToSelection, bool loadSelected);
    void refreshPresetSwatches();
    void clearPresetSelection(bool clearName);
    void selectPresetOnly(int index);
    bool presetCommand(vlEvent& event);
    void presetMenuChosen(int32_t item);
    void savePreset();
    void duplicatePreset();
    void deletePreset();
    void renamePreset();
    void writePresetIndex();
    void ensurePresetFolder() const;
    void insertPreset(int index, std::unique_ptr<LumiPresetStyle> preset);
    // The names of the list and of the folder's preset files (the names a new one must not take).
    std::vector<std::string> takenPresetNames() const;
    // A preset whose name equals name ignoring letter case, or whose file would be that of name;
    // except is left out (-1: none).
    bool presetNameClashes(const std::string& name, int except) const;

    GradientUnit unit_{"Editor Gradient"};
    GradientUndoHistory& history_;
    std::unique_ptr<LumiGradientManager> manager_;
    std::array<std::unique_ptr<vlCheckbox>, 6> typeBoxes_;
    std::array<std::unique_ptr<vlPictureButton>, 6> typeIcons_;
    std::unique_ptr<vlMenu> blendMenu_;
    std::unique_ptr<vlColorOpacityPicker> picker_;
    std::unique_ptr<vlFill> dividers_[2];
    std::unique_ptr<LumiGradient> control_;
    std::unique_ptr<vlButton> okButton_;
    std::unique_ptr<vlButton> cancelButton_;
    std::unique_ptr<vlButton> helpButton_;
    std::unique_ptr<vlPicture> previewPicture_;
    vlRect previewRect_{38, 40, 214, 182};
    double zoom_ = 100.0;
    double angle_ = 0.0;
    bool dragging_ = false;
    int pressX_ = 0;
    int pressY_ = 0;
    double pressZoom_ = 100.0;

    std::string presetFolder_;
    std::vector<std::unique_ptr<LumiPresetStyle>> presets_;
    int selectedPreset_ = -1;
    std::string currentPresetName_;
    std::unique_ptr<vlMenu> presetMenu_;
    std::unique_ptr<vlCaption> nameCaption_;
    std::unique_ptr<vlEditField> nameField_;
    std::unique_ptr<vlScrollbar> presetBar_;
    std::vector<std::unique_ptr<LumiSwatchControl>> swatches_;
};

// Runs the editor on the unit with the shader's own history; on accepted the unit holds the
// edited copy. Its stop control's current stops, its place and the preset row shown carry over
// between openings.
EditorResult runGradientEditor(GradientUnit& unit, GradientUndoHistory& history,
                               bool selectFirstPreset = false);

class ShaderGradient;
// The shader's gradient editor (the gradient editor hook): the editor on the shader's unit with
// the undo history the shader keeps for it, so that undo never brings another shader's gradient.
EditorResult editGradientShader(ShaderGradient& shader, bool selectFirstPreset);
