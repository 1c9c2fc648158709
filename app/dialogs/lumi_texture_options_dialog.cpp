/*
 * Builds a small form over an image map's movie settings and moves the values both ways. The
 * constructor copies the map's settings into the controls, and onCommand copies them back on OK,
 * before the modal run ends. The start time passes through timeText on the way in and secondsOf on
 * the way out; both set up a short-lived clock at the dialog's frame rate, so text and seconds
 * follow the same rate. With a null map the controls keep their initial state and OK writes
 * nothing.
 */
#include "app/dialogs/lumi_texture_options_dialog.h"

#include <cmath>

#include "anim/anim_globals.h"
#include "core/system_utils.h"
#include "materials/images/image_map.h"
#include "toolkit/controls/vl_button.h"
#include "toolkit/controls/vl_caption.h"
#include "toolkit/controls/vl_checkbox.h"
#include "toolkit/controls/vl_edit_field.h"
#include "toolkit/vl_device.h"
#include "toolkit/vl_event.h"

namespace lumi_texture_options_dialog_detail {

// Takes a position and a size where vlRect takes edges: 70, 10, 70, 17 becomes left 70, top 10,
// right 140, bottom 27.
vlRect optionsRect(int x, int y, int w, int h) {
    return vlRect(x, y, x + w, y + h);
}

// The scene's timecode rules at the dialog's frame rate, without a scene.
void setRate(AnimGlobals& clock, double framesPerSecond) {
    // The rate is narrowed to float here, so one such as 29.97 reaches the clock only
    // approximately.
    clock.setFramesPerSecond(static_cast<float>(framesPerSecond));
}

}  // namespace lumi_texture_options_dialog_detail

using namespace lumi_texture_options_dialog_detail;

LumiTextureOptionsDialog::LumiTextureOptionsDialog(const vlRect& bounds, const char* title,
                                                   ImageMap* map, double framesPerSecond)
    : LumiDialog(bounds, title), map_(map), framesPerSecond_(framesPerSecond) {
    // The window is created before the controls, which take it as their parent.
    create();
    startCaption_ = std::make_unique<vlCaption>(optionsRect(10, 12, 55, 15), this, "Start Time:", 0,
                                                1, nullptr, false, 0, 0, "Arial", 11);
    // A timecode holds colons: not a digits-only field.
    start_ = std::make_unique<vlEditField>(optionsRect(70, 10, 70, 17), this, kStartId, false,
                                           false, false, false, false, false, false, false, false);
    holdFirst_ =
        std::make_unique<vlCheckbox>(optionsRect(10, 40, 150, 15), this, "Hold First Frame",
                                     kHoldFirstId, true, false, nullptr, false);
    holdLast_ = std::make_unique<vlCheckbox>(optionsRect(10, 60, 150, 15), this, "Hold Last Frame",
                                             kHoldLastId, true, false, nullptr, false);
    loop_ = std::make_unique<vlCheckbox>(optionsRect(10, 85, 150, 15), this, "Loop", kLoopId, true,
                                         false, nullptr, false);
    // The buttons hang from the right and bottom edges. At 180 x 150, Cancel spans 38 to 100 and
    // OK 108 to 170, both from 120 down to 140.
    const int w = bounds.width();
    const int h = bounds.height();
    cancelButton_ = std::make_unique<vlButton>(optionsRect(w - 142, h - 30, 62, 20), this, "Cancel",
                                               kCancelId, false, nullptr);
    okButton_ = std::make_unique<vlButton>(optionsRect(w - 72, h - 30, 62, 20), this, "OK", kOkId,
                                           false, nullptr);
    // Boxes are only ever checked here, not unchecked, so this relies on new ones starting clear.
    if (map_ != nullptr) {
        start_->setText(timeText(map_->startTime()).c_str());
        if (map_->holdFirstFrame()) holdFirst_->check();
        if (map_->holdLastFrame()) holdLast_->check();
        if (map_->loop()) loop_->check();
    }
    show();
    takeFocus(this);
    // Focused last, so that typing goes to the start time.
    takeFocus(start_.get());
}

LumiTextureOptionsDialog::~LumiTextureOptionsDialog() {
    setCursorById(-1);
}

// Null for any other id, the start field's included. The dialog keeps ownership of what it
// returns.
vlCheckbox* LumiTextureOptionsDialog::checkBox(int32_t id) const {
    switch (id) {
        case kHoldFirstId:
            return holdFirst_.get();
        case kHoldLastId:
            return holdLast_.get();
        case kLoopId:
            return loop_.get();
        default:
            return nullptr;
    }
}

vlButton* LumiTextureOptionsDialog::button(int32_t id) const {
    return id == kOkId ? okButton_.get() : id == kCancelId ? cancelButton_.get() : nullptr;
}

std::string LumiTextureOptionsDialog::timeText(double seconds) const {
    AnimGlobals clock(nullptr, "");
    setRate(clock, framesPerSecond_);
    char text[64] = {};
    clock.formatSeconds(seconds, text, sizeof text, true);
    return text;
}

double LumiTextureOptionsDialog::secondsOf(const std::string& text) const {
    AnimGlobals clock(nullptr, "");
    setRate(clock, framesPerSecond_);
    return clock.parseTimecodeSeconds(text.c_str());
}

// Commands with value 2 go to the base class first, and one it handles goes no further here.
bool LumiTextureOptionsDialog::onCommand(vlEvent& event) {
    if (event.value == 2 && vlTabbedWindow::onCommand(event)) return false;
    if (event.id == kOkId) {
        if (map_ != nullptr) {
            // The whole typed text is read, however long.
            map_->setStartTime(secondsOf(start_->getText()));
            map_->setHoldFirstFrame(holdFirst_->isChecked());
            map_->setHoldLastFrame(holdLast_->isChecked());
            map_->setLoop(loop_->isChecked());
        }
        // Ends the run only after the map is written, so the caller finds the new settings in
        // place.
        finish(true);
    } else if (event.id == kCancelId) {
        finish(false);
    }
    return false;
}

// The result is the opposite of what mapConfirmKeys returns: false when it took the key.
bool LumiTextureOptionsDialog::onKeyDown(vlEvent& event) {
    // Return acts as OK; Escape is left to the controls.
    return !mapConfirmKeys(event, kOkId, 0);
}

bool LumiTextureOptionsDialog::draw(vlEvent&) {
    vlPaintDevice device(this);
    drawBackground(device);
    return false;
}

// The dialog keeps a pointer to the map, which must therefore stay alive until the modal run
// returns.
EditorResult runMovieOptionsDialog(ImageMap& map, double framesPerSecond) {
    LumiTextureOptionsDialog dialog(
        vlRect(0, 0, LumiTextureOptionsDialog::kWidth, LumiTextureOptionsDialog::kHeight),
        "Movie Options", &map, framesPerSecond);
    return dialog.runModal() ? EditorResult::accepted : EditorResult::cancelled;
}
