// The windows' answers the start-up unit registers, as the libraries' callers meet them.

#include "startup/window_services.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "anim/pose_settings.h"
#include "app/controls/lumi_timeline_controls.h"
#include "app/shell/app_parts.h"
#include "platform/clock.h"
#include "project/libraries/swatch_map_repair.h"
#include "project/panel_registry.h"
#include "tests/support/started_program.h"
#include "toolkit/vl_alert.h"
#include "toolkit/vl_window.h"

namespace window_services_test {

// A fresh seed follows the clock the playback timers run on, fake or real.
TEST(WindowServices, AFreshSeedTakesThePlaybackClock) {
    started_program::start();
    struct FixedClock : plat::MonotonicClock {
        int64_t now = 0;
        int64_t nowMillis() const override { return now; }
    } clock;
    plat::setMonotonicClock(&clock);
    for (const int64_t now : {int64_t{0}, int64_t{123456}, (int64_t{1} << 32) + 7}) {
        clock.now = now;
        EXPECT_EQ(animTickSeed(), static_cast<int32_t>(static_cast<uint32_t>(now))) << now;
    }
    plat::setMonotonicClock(nullptr);
}

// The bins' questions are the program's alert with the bins' three buttons; an alert that cannot
// be shown answers "leave it".
TEST(WindowServices, TheBinsAskWithTheProgramsAlert) {
    started_program::start();
    struct Seen {
        std::string text, first, second, third;
    } seen;
    for (const int pressed : {1, 2, 10}) {
        setModalDialogHook([&](vlModalDialog& dialog) {
            seen = {dialog.itemText(11), dialog.itemText(1), dialog.itemText(2),
                    dialog.itemText(10)};
            dialog.press(pressed);
        });
        const int answer = askSwatchQuestion("\rRepair it?", "Repair", "Delete", "Cancel");
        EXPECT_EQ(answer, pressed == 10 ? 3 : pressed);
        EXPECT_EQ(seen.text, "\rRepair it?");
        EXPECT_EQ(seen.first + "|" + seen.second + "|" + seen.third, "Repair|Delete|Cancel");
    }
    setModalDialogHook(nullptr);
}

// The value controls reach the timeline panel the frame manager holds at the time of the call;
// with none there an edit goes on alone.
TEST(WindowServices, ValueEditsReachTheTimelinePanelHeldNow) {
    started_program::start();
    struct Timeline : vlWindow, TimelineControlEdits {
        Timeline()
            : vlWindow(vlRect(0, 0, 10, 10), nullptr, "timeline", false, false, false, false, false,
                       false, false) {}
        void beginControlDrag() override { calls.push_back("begin"); }
        void syncFrameToSelectedSegment() override { calls.push_back("sync"); }
        void endControlDrag() override { calls.push_back("end"); }
        std::vector<std::string> calls;
    } timeline;
    struct Frames : AppFrameManager {
        vlWindow* held = nullptr;
        vlWindow* panel(int number) override { return number == kTimelinePanel ? held : nullptr; }
    } frames;
    setAppFrameManager(&frames);
    TimelineControlEdits* edits = timelineControlEdits();
    ASSERT_NE(edits, nullptr);
    edits->beginControlDrag();  // no panel yet
    frames.held = &timeline;
    edits->beginControlDrag();
    edits->syncFrameToSelectedSegment();
    edits->endControlDrag();
    frames.held = nullptr;
    edits->endControlDrag();
    setAppFrameManager(nullptr);
    EXPECT_EQ(timeline.calls, (std::vector<std::string>{"begin", "sync", "end"}));
}

}  // namespace window_services_test
