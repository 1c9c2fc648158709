#pragma once

#include <memory>

#include "platform/draw/canvas.h"
#include "toolkit/controls/vl_color_control.h"
#include "toolkit/controls/vl_color_opacity_picker.h"
#include "toolkit/vl_alert.h"

// The modal colour dialog the swatches open: the colour picker, without opacity, with OK (1) and
// Cancel (2); Enter accepts and Escape cancels.
class vlColorDialog : public vlModalDialog {
  public:
    static constexpr int kPickerId = 20;
    // The picker's arrows ask the dialog under this id to step a channel.
    static constexpr int kStepId = 21;

    vlColorDialog(vlWindow* owner, plat::Rgb initial);
    ~vlColorDialog() override;

    vlColorOpacityPicker* picker() const { return picker_.get(); }
    // The picker's colour in 8 bits a channel.
    plat::Rgb chosen() const;

    std::string className() const override { return "vlColorDialog"; }
    bool onCommand(vlEvent& event) override;

  private:
    std::unique_ptr<vlColorOpacityPicker> picker_;
};

// Runs the dialog from `initial`; true with `chosen` when the user accepts. The custom colours
// are kept for the run by the caller; this dialog shows none. Without a display (and no test
// hook) it answers as cancelled.
bool runColorDialog(vlWindow* owner, plat::Rgb initial, std::array<uint32_t, 16>& customColors,
                    plat::Rgb* chosen);

// The program's colour chooser: this dialog.
class ToolkitColorDialog : public ColorChooser {
  public:
    bool chooseColor(vlWindow* owner, plat::Rgb initial, std::array<uint32_t, 16>& customColors,
                     plat::Rgb* chosen) override {
        return runColorDialog(owner, initial, customColors, chosen);
    }
};
