#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/dialogs/lumi_dialog.h"
#include "app/dialogs/lumi_gradient_control.h"
#include "app/dialogs/lumi_gradient_undo.h"
#include "materials/shaders/gradient_unit.h"
#include "materials/shaders/shader.h"

class LumiGradientManager;
class vlButton;
class vlCheckbox;
class vlColorOpacityPicker;
class vlFill;
class vlMenu;
class vlPictureButton;

// "Gradient Editor": edits a copy of a gradient shader's unit, named "Editor Gradient": its stops
// in the stop control, its type (six boxes), its colour blending (a menu), the selected stops'
// colour or opacity (the picker), with a 176 x 142 preview that a drag pans, an Alt-drag zooms
// and a Control-drag turns. The opener copies the unit back only when the run is accepted (OK).
// Edits are recorded in the history the opener hands in, which it keeps for its shader.
class LumiGradientEditor : public LumiDialog {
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

    LumiGradientEditor(const GradientUnit& source, GradientUndoHistory& history);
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
    vlMenu* blendMenu() const { return blendMenu_.get(); }
    vlColorOpacityPicker* picker() const { return picker_.get(); }
    const vlRect& previewRect() const { return previewRect_; }
    double previewZoom() const { return zoom_; }
    double previewAngle() const { return angle_; }
    const vlPicture* previewPicture() const { return previewPicture_.get(); }

    void undo();
    void redo();

  private:
    void pushUndo();
    void setEditedGradient(bool keepType);
    void showCurrentStops();
    void refreshPreview();
    void renderPreview();
    void setType(int type);
    void showHelp();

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
};

// Runs the editor on the unit with the shader's own history; on accepted the unit holds the
// edited copy. Its stop control's current stops carry over between openings.
EditorResult runGradientEditor(GradientUnit& unit, GradientUndoHistory& history);
