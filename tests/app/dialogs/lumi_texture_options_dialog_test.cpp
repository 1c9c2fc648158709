// "Movie Options" without a display: the start time as a timecode at the frame rate, what OK and
// Return store, and that Cancel leaves the image map alone.

#include "app/dialogs/lumi_texture_options_dialog.h"

#include <gtest/gtest.h>

#include <string>

#include "materials/images/image_map.h"
#include "toolkit/controls/vl_button.h"
#include "toolkit/controls/vl_checkbox.h"
#include "toolkit/controls/vl_edit_field.h"
#include "toolkit/vl_event.h"

namespace lumi_texture_options_dialog_test {

using D = LumiTextureOptionsDialog;

// Gives left, top, width and height as one text, so a single comparison covers the whole
// rectangle. A missing control gives "none" instead of a null access.
std::string xywh(const vlWindow* w) {
    if (w == nullptr) return "none";
    vlRect r;
    w->bounds(&r);
    return std::to_string(r.left()) + "," + std::to_string(r.top()) + "," +
           std::to_string(r.width()) + "," + std::to_string(r.height());
}

vlRect bounds() {
    return vlRect(0, 0, D::kWidth, D::kHeight);
}

TEST(TextureOptionsDialogTest, ShowsTheMapsTimingAndLaysOutItsControls) {
    ImageMap map(nullptr, "movie");
    map.setStartTime(2.5);
    map.setHoldFirstFrame(false);
    map.setHoldLastFrame(true);
    map.setLoop(false);
    // At 30 frames a second, 2.5 s is 2 s and 15 frames, hence 0:00:02:15.
    D dialog(bounds(), "Movie Options", &map, 30.0);
    EXPECT_EQ(dialog.startField()->getText(), "0:00:02:15");
    EXPECT_FALSE(dialog.checkBox(D::kHoldFirstId)->isChecked());
    EXPECT_TRUE(dialog.checkBox(D::kHoldLastId)->isChecked());
    EXPECT_FALSE(dialog.checkBox(D::kLoopId)->isChecked());
    EXPECT_EQ(xywh(dialog.startField()), "70,10,70,17");
    EXPECT_EQ(xywh(dialog.checkBox(D::kLoopId)), "10,85,150,15");
    EXPECT_EQ(xywh(dialog.button(D::kCancelId)), "38,120,62,20");
    EXPECT_EQ(xywh(dialog.button(D::kOkId)), "108,120,62,20");
    EXPECT_TRUE(dialog.tabOrder().empty());
}

// Each case checks the loop and hold-first boxes and then ends the dialog. Both flags start false
// in the map, so afterwards they equal the case's accepted value: true only if the dialog wrote
// them back.
TEST(TextureOptionsDialogTest, OkStoresTheTypedTimingAndCancelNothing) {
    struct Case {
        const char* what;
        double start;
        const char* typed;  // null: the text as shown
        int32_t command;    // 0: the Return key
        bool accepted;
        double stored;
    };
    // At 30 frames a second a bare 90 is a frame count, 90 / 30 = 3 s, and 0:01:00:15 is 60 + 15 /
    // 30 = 60.5 s. A start of 0.51 s is frame 15.3 and is shown as frame 15, so an untouched field
    // still stores 0.5.
    const Case cases[] = {
        {"frames typed, Return", 2.5, "90", 0, true, 3.0},
        {"unchanged whole frame", 0.51, nullptr, D::kOkId, true, 0.5},
        {"timecode typed", 0, "0:01:00:15", D::kOkId, true, 60.5},
        // A text longer than any timecode is read whole, not cut to a buffer.
        {"long text", 0, "                                                    0:00:04:00", D::kOkId,
         true, 4.0},
        {"Cancel", 1.0, "300", D::kCancelId, false, 1.0},
    };
    for (const Case& c : cases) {
        ImageMap map(nullptr, "movie");
        map.setStartTime(c.start);
        map.setHoldFirstFrame(false);
        map.setHoldLastFrame(false);
        map.setLoop(false);
        D dialog(bounds(), "Movie Options", &map, 30.0);
        // Null keeps the text the dialog itself produced, which tests the way from seconds to text
        // and back.
        if (c.typed != nullptr) dialog.startField()->setText(c.typed);
        dialog.checkBox(D::kLoopId)->check();
        dialog.checkBox(D::kHoldFirstId)->check();
        // Return goes in as a key event, the buttons as commands; either way the dialog must end.
        if (c.command == 0) {
            vlEvent key(&dialog, 0, 0, 0);
            key.key = 13;
            dialog.onKeyDown(key);
        } else {
            dialog.sendCommand(c.command, 0, 22);
        }
        EXPECT_TRUE(dialog.done()) << c.what;
        EXPECT_EQ(dialog.accepted(), c.accepted) << c.what;
        EXPECT_DOUBLE_EQ(map.startTime(), c.stored) << c.what;
        EXPECT_EQ(map.loop(), c.accepted) << c.what;
        EXPECT_EQ(map.holdFirstFrame(), c.accepted) << c.what;
        // This box is never touched, so its flag stays false whether or not the dialog stores
        // anything.
        EXPECT_FALSE(map.holdLastFrame()) << c.what;
    }
}

}  // namespace lumi_texture_options_dialog_test
