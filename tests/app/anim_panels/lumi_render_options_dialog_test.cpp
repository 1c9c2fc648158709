// The render options of a queued project: all text batches or one of 1 to 25, written into the
// entry only by OK.

#include "app/anim_panels/lumi_render_options_dialog.h"

#include <gtest/gtest.h>

#include "render/output/batch_queue.h"
#include "tests/support/started_program.h"
#include "toolkit/controls/vl_button.h"
#include "toolkit/controls/vl_checkbox.h"
#include "toolkit/controls/vl_slider.h"
#include "toolkit/vl_event.h"

namespace lumi_render_options_dialog_test {

// The values enter and ok must give the same result and differ only in route: a key event with
// code 13 against the kOk command.
enum class Ending { enter, ok, cancel };

// What the user does in the dialog: the box's state afterwards (toggled when it differs), the
// slider's value, and how the dialog ends.
struct Case {
    const char* what;
    int32_t opening;
    bool openChecked;
    // Where the slider must open: the entry's value held within 1 to 25, so 40 opens at 25 and 0
    // at 1. An entry of -1, all batches, opens at 1 with the slider disabled.
    double openSlider;
    bool check;
    double slider;
    Ending ending;
    // What the entry holds afterwards: -1 if the box ended checked, otherwise the slider's value;
    // a cancel leaves the opening value.
    int32_t stored;
};

TEST(RenderOptionsDialog, OnlyOkStoresTheChoice) {
    started_program::start();
    const Case cases[] = {
        {"all kept", -1, true, 1, true, 1, Ending::ok, -1},
        {"one batch by Enter", -1, true, 1, false, 7, Ending::enter, 7},
        {"cancelled", 4, false, 4, true, 9, Ending::cancel, 4},
        {"all chosen", 4, false, 4, true, 4, Ending::ok, -1},
        // The slider offers 1 to 25 whatever the entry held.
        {"past the range", 40, false, 25, false, 25, Ending::ok, 25},
        {"below the range", 0, false, 1, false, 1, Ending::ok, 1},
    };
    for (const Case& c : cases) {
        RenderItemUnit item;
        item.variableIndex = c.opening;
        // The dialog writes into this very entry, so the entry is declared first and outlives it.
        LumiRenderOptionsDialog dialog(vlRect(0, 0, 200, 115), "Project Rendering Options", item);
        vlCheckbox& box = *dialog.allBatchesCheckbox();
        vlSlider& slider = *dialog.batchSlider();
        EXPECT_EQ(box.isChecked(), c.openChecked) << c.what;
        EXPECT_EQ(slider.isDisabled(), c.openChecked) << c.what;
        EXPECT_EQ(slider.currentValue(), c.openSlider) << c.what;
        EXPECT_EQ(slider.minimum(), 1.0) << c.what;
        EXPECT_EQ(slider.maximum(), 25.0) << c.what;

        if (box.isChecked() != c.check) {
            if (c.check)
                box.check();
            else
                box.uncheck();
            // The box is changed by call here, so the command that tells the dialog about it is
            // sent by hand; the slider's disabled state must then follow the box.
            dialog.sendCommand(LumiRenderOptionsDialog::kAllBatches, 0, kEventCommand);
        }
        EXPECT_EQ(slider.isDisabled(), c.check) << c.what;
        // The slider is set even while the box is checked: in "all chosen" it stands at 4 and the
        // entry still gets -1, so the box wins.
        slider.setCurrentValue(c.slider);
        if (c.ending == Ending::enter) {
            vlEvent key;
            key.key = 13;
            EXPECT_TRUE(dialog.onKeyDown(key)) << c.what;
        } else {
            dialog.sendCommand(c.ending == Ending::ok ? LumiRenderOptionsDialog::kOk
                                                      : LumiRenderOptionsDialog::kCancel,
                               0, kEventCommand);
        }
        EXPECT_TRUE(dialog.done()) << c.what;
        EXPECT_EQ(dialog.accepted(), c.ending != Ending::cancel) << c.what;
        EXPECT_EQ(item.variableIndex, c.stored) << c.what;
    }
}

TEST(RenderOptionsDialog, ButtonsSitInTheBottomRightCorner) {
    started_program::start();
    RenderItemUnit item;
    LumiRenderOptionsDialog dialog(vlRect(0, 0, 200, 115), "Project Rendering Options", item);
    vlRect ok;
    vlRect cancel;
    dialog.okButton()->bounds(&ok);
    dialog.cancelButton()->bounds(&cancel);
    // In the 200 by 115 dialog, Cancel spans 58 to 120 and ends at 85 + 20 = 105, 10 above the
    // bottom. OK starts at 128; at the same width of 62 it would end at 190, 10 short of the right
    // edge.
    EXPECT_EQ(cancel.left(), 58);
    EXPECT_EQ(cancel.top(), 85);
    EXPECT_EQ(cancel.width(), 62);
    EXPECT_EQ(cancel.height(), 20);
    EXPECT_EQ(ok.left(), cancel.left() + 70);
}

}  // namespace lumi_render_options_dialog_test
