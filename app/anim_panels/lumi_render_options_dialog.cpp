/*
 * Edits the batch choice of one queue entry in place, with a checkbox for all batches and a slider
 * for a single one. The constructor sets both from variableIndex, and onCommand keeps the slider
 * disabled while the box is checked. Only OK writes to the entry, so closing by Cancel needs no
 * undo. runRenderOptionsDialog runs it modally and passes no result back.
 */
#include "app/anim_panels/lumi_render_options_dialog.h"

#include <cmath>

#include "render/output/batch_queue.h"
#include "toolkit/controls/vl_button.h"
#include "toolkit/controls/vl_checkbox.h"
#include "toolkit/controls/vl_slider.h"
#include "toolkit/vl_device.h"
#include "toolkit/vl_event.h"

LumiRenderOptionsDialog::LumiRenderOptionsDialog(const vlRect& bounds, const char* title,
                                                 RenderItemUnit& item)
    : LumiDialog(bounds, title), item_(&item) {
    create();
    const int w = bounds.width();
    const int h = bounds.height();
    const bool all = item.variableIndex == -1;
    allBatchesCheckbox_ =
        std::make_unique<vlCheckbox>(vlRect(10, 10, 153, 25), this, "Render All Text Batches",
                                     kAllBatches, true, false, nullptr, false);
    // Batches past the slider's range are shown at its end.
    double batch = all ? 1.0 : static_cast<double>(item.variableIndex);
    // The index comes from a queue entry, so it is clamped at both ends before the slider sees it:
    // 0 becomes 1, 40 becomes 25.
    if (!(batch >= 1.0)) batch = 1.0;
    if (batch > kLastBatch) batch = kLastBatch;
    batchSlider_ = std::make_unique<vlSlider>("Text Batch To Render", vlRect(10, 35, 190, 63), this,
                                              kBatchSlider, 1.0, kLastBatch, batch, 0, 1, true,
                                              false, 0.0, false, false, 0, false, false);
    if (all) {
        allBatchesCheckbox_->check();
        batchSlider_->disable();
    }
    // Both buttons hang from the bottom right corner: at 200 x 115 Cancel spans 58 to 120 and OK
    // 128 to 190, each from 85 to 105 down.
    cancelButton_ = std::make_unique<vlButton>(vlRect(w - 142, h - 30, w - 80, h - 10), this,
                                               "Cancel", kCancel, false, nullptr);
    okButton_ = std::make_unique<vlButton>(vlRect(w - 72, h - 30, w - 10, h - 10), this, "OK", kOk,
                                           false, nullptr);
}

LumiRenderOptionsDialog::~LumiRenderOptionsDialog() = default;

bool LumiRenderOptionsDialog::onCommand(vlEvent& event) {
    if (event.value == 2 && vlTabbedWindow::onCommand(event)) return false;
    switch (event.id) {
        case kOk:
            if (allBatchesCheckbox_->isChecked()) {
                item_->variableIndex = -1;
            } else {
                // The slider gives a double. The finite test comes before the cast, since
                // converting NaN or infinity to an integer is undefined; the cast then drops the
                // fraction, so 7.9 is stored as 7.
                const double value = batchSlider_->currentValue();
                item_->variableIndex = std::isfinite(value) && value >= 1.0
                                           ? static_cast<int32_t>(std::fmin(value, kLastBatch))
                                           : 1;
            }
            finish(true);
            break;
        case kCancel:
            finish(false);
            break;
        case kAllBatches:
            if (allBatchesCheckbox_->isChecked())
                batchSlider_->disable();
            else
                batchSlider_->enable();
            break;
        default:
            break;
    }
    return false;
}

void LumiRenderOptionsDialog::show() {
    LumiDialog::show();
    takeFocus(this);
}

bool LumiRenderOptionsDialog::onKeyDown(vlEvent& event) {
    // Keys that mapConfirmKeys takes as OK or Cancel end here; the rest keep the base dialog's
    // handling.
    if (mapConfirmKeys(event, kOk, kCancel)) return true;
    return LumiDialog::onKeyDown(event);
}

bool LumiRenderOptionsDialog::draw(vlEvent&) {
    vlPaintDevice device(this);
    drawBackground(device);
    return false;
}

void runRenderOptionsDialog(RenderItemUnit& item) {
    LumiRenderOptionsDialog dialog(
        vlRect(0, 0, LumiRenderOptionsDialog::kWidth, LumiRenderOptionsDialog::kHeight),
        "Project Rendering Options", item);
    dialog.runModal();
}
