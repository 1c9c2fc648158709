#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/dialogs/lumi_dialog.h"

class RenderItemUnit;
class vlButton;
class vlCheckbox;
class vlSlider;

// "Project Rendering Options": whether the batch renderer renders every text batch of a queued
// project or one chosen batch (1 to 25). OK writes the choice into the queue entry's
// variableIndex (-1 for all batches); Cancel leaves the entry as it was. The caller refreshes
// the queue either way.
class LumiRenderOptionsDialog : public LumiDialog {
  public:
    enum CommandId : int32_t {
        kOk = 1,
        kCancel = 2,
        kAllBatches = 3,
        kBatchSlider = 4,
    };
    static constexpr int kWidth = 200;
    static constexpr int kHeight = 115;
    static constexpr double kLastBatch = 25.0;

    // bounds give the client size; the entry is not owned and must outlive the dialog.
    LumiRenderOptionsDialog(const vlRect& bounds, const char* title, RenderItemUnit& item);
    ~LumiRenderOptionsDialog() override;
    LumiRenderOptionsDialog(const LumiRenderOptionsDialog&) = delete;
    LumiRenderOptionsDialog& operator=(const LumiRenderOptionsDialog&) = delete;

    std::string className() const override { return "LumiRenderOptionsDialog"; }
    bool onCommand(vlEvent& event) override;
    bool onKeyDown(vlEvent& event) override;
    // Shown with the keyboard focus, so that Enter answers it at once.
    void show() override;
    bool draw(vlEvent& event) override;

    vlCheckbox* allBatchesCheckbox() const { return allBatchesCheckbox_.get(); }
    vlSlider* batchSlider() const { return batchSlider_.get(); }
    vlButton* okButton() const { return okButton_.get(); }
    vlButton* cancelButton() const { return cancelButton_.get(); }

  private:
    RenderItemUnit* item_;
    std::unique_ptr<vlButton> okButton_;
    std::unique_ptr<vlButton> cancelButton_;
    std::unique_ptr<vlCheckbox> allBatchesCheckbox_;
    std::unique_ptr<vlSlider> batchSlider_;
};

// Runs the dialog on the entry, titled "Project Rendering Options", 200 x 115 pixels.
void runRenderOptionsDialog(RenderItemUnit& item);
