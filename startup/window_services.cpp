#include "startup/window_services.h"

#include "anim/pose_settings.h"
#include "app/controls/lumi_timeline_controls.h"
#include "app/shell/app_parts.h"
#include "platform/clock.h"
#include "platform/draw/canvas.h"
#include "platform/window/native_window.h"
#include "project/libraries/swatch_map_repair.h"
#include "project/object_scrap.h"
#include "project/panel_registry.h"
#include "toolkit/controls/vl_picture_button.h"
#include "toolkit/vl_alert.h"
#include "toolkit/vl_window.h"

namespace window_services_detail {

// A fresh seed takes the clock the playback timers run on, so that a test's fake clock reaches
// it too.
class PlaybackClockTicks : public AnimTickSource {
  public:
    int64_t tickMillis() const override { return plat::monotonicMillis(); }
};

// The bins ask with the program's alert: 1, 2 or 3, or kAlertCancel while another alert is open,
// which every caller takes as "leave it".
class AlertSwatchQuestions : public SwatchQuestions {
  public:
    int ask(const char* text, const char* first, const char* second, const char* third) override {
        return alertDialog(nullptr, text, first, second, third, 0, "");
    }
};

// The dropper reads the pixel as the X server shows it.
class ScreenCapturePixels : public ScreenPixelReader {
  public:
    bool readPixel(int x, int y, plat::Rgb* out) const override {
        plat::Surface pixel(0, 0);
        if (!plat::captureScreen(x, y, 1, 1, &pixel) || pixel.empty()) return false;
        *out = pixel.pixel(0, 0);
        return true;
    }
};

// The value controls reach the Animation Timeline panel the frame manager holds now, looked up
// at every call: without the panel an edit goes on without it.
class TimelinePanelEdits : public TimelineControlEdits {
  public:
    void beginControlDrag() override {
        if (TimelineControlEdits* timeline = panel()) timeline->beginControlDrag();
    }
    void syncFrameToSelectedSegment() override {
        if (TimelineControlEdits* timeline = panel()) timeline->syncFrameToSelectedSegment();
    }
    void endControlDrag() override {
        if (TimelineControlEdits* timeline = panel()) timeline->endControlDrag();
    }

  private:
    TimelineControlEdits* panel() const {
        auto* timeline =
            dynamic_cast<TimelineControlEdits*>(appFrameManager().panel(kTimelinePanel));
        // The panel may have registered itself: never call back into this forwarder.
        return timeline != this ? timeline : nullptr;
    }
};

}  // namespace window_services_detail

void registerWindowServices() {
    using namespace window_services_detail;
    static PlaybackClockTicks ticks;
    setAnimTickSource(&ticks);
    // The program's one object clipboard, which the application, the frame window's Cut, Copy and
    // Paste, the vector views, the Material Editor and the timeline's segment copies share. It
    // lives as long as the process, past every window that refers to it.
    static ObjectScrap* const scrap = new ObjectScrap();
    setObjectScrap(scrap);
    static AlertSwatchQuestions questions;
    setSwatchQuestions(&questions);
    static ScreenCapturePixels pixels;
    setScreenPixelReader(&pixels);
    static TimelinePanelEdits timeline;
    setTimelineControlEdits(&timeline);
}
