/*
 * Gives timeline tests a small language for building tracks, driving the panel and reading the
 * outcome. A test normally calls track() for its segments, then open(), then sends commands or
 * mouse events, and reads back with spans(), undoLevels() and alert(). The clock, the alert
 * handler and the playing flag are program-wide, so SetUp installs the first two and TearDown
 * clears all three. Helpers that go through area() need an open panel.
 */
#pragma once

// A started program, a scene of its own with a track manager, and the timeline panel over them
// at 1216 pixels wide (rows of 1000 pixels), its timers on a fake clock.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>

#include "anim/anim_track.h"
#include "anim/track_segment.h"
#include "app/anim_panels/timeline_panel.h"
#include "app/anim_panels/track_area.h"
#include "core/alert_message.h"
#include "objects/object_p.h"
#include "platform/clock.h"
#include "platform/window/native_window.h"
#include "scene/scene_x.h"
#include "scene/undo_checkpoints.h"
#include "tests/support/started_program.h"
#include "timeline/timeline_rows.h"
#include "timeline/timeline_services.h"
#include "timeline/track_manager.h"
#include "toolkit/controls/vl_timeline.h"
#include "toolkit/vl_event.h"

namespace timeline_fixture {

struct FakeClock : plat::MonotonicClock {
    // Cut to 32 bits this would read 705032704, so code that narrows the time shows up in the
    // tests. Time moves only when a test changes this field; SetUp does not rewind it.
    int64_t now = 5'000'000'000;  // beyond 32 bits of milliseconds
    int64_t nowMillis() const override { return now; }
};

class TimelinePanelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        started_program::start();
        plat::setMonotonicClock(&clock);
        setAlertMessageHandler(captureAlert);
        // The text is static and outlives a test, so an alert from an earlier one must be dropped
        // here.
        alert().clear();
        scene = std::make_unique<SceneX>();
        // The scene is fetched on each call, so the manager follows when a repeated SetUp replaces
        // it. The setters below come after the scene exists for the same reason.
        manager.setSceneSource([this] { return scene.get(); });
        setUndoDepth(scene.get(), 8);
        manager.setSceneFrameStart(0);
        manager.setSceneFrameEnd(300);
        manager.setSceneWorkFrameStart(0);
        manager.setSceneWorkFrameEnd(300);
        manager.setSceneVisibleFrameStart(0);
        // On rows of 1000 pixels, 100 visible frames make 10 pixels a frame, so a bar over 0-29 is
        // about 300 pixels wide.
        manager.setSceneVisibleFrameEnd(100);
        manager.setSceneFramesPerSecond(30.0);
        manager.setSceneCurrentFrame(0);
    }
    void TearDown() override {
        // The panel goes first, while the clock and the alert handler are still installed. The
        // clock is a member of the fixture, so leaving it registered would leave a dangling
        // pointer.
        panel.reset();
        setAlertMessageHandler(nullptr);
        plat::setMonotonicClock(nullptr);
        setTimelinePlaying(false);
    }
    static std::string& alert() {
        static std::string text;
        return text;
    }
    // Keeps only the latest alert; an empty text afterwards means none was raised.
    static void captureAlert(const char* text, vlWindow*) { alert() = text; }

    // A track of segments over the spans, "P" poses and "T" transitions ("P0-9 T10-19").
    AnimTrack* track(const char* name, const std::string& spans,
                     int type = AnimTrack::kObjectTrack) {
        auto* node = ObjectP::createNullObject(scene.get(), name, 0);
        const std::string trackName = std::string(name) + AnimTrack::kTrackNameSuffix;
        auto* t = new AnimTrack(scene.get(), trackName.c_str(), type);
        t->setTrackNode(node->nameHandle());
        std::istringstream in(spans);
        std::string s;
        while (in >> s) {
            int first = 0;
            int last = 0;
            // Skips the kind letter. Both frames must be given: a missing last frame stays 0 and
            // would yield a wrong length.
            std::sscanf(s.c_str() + 1, "%d-%d", &first, &last);
            AnimTrackSegment* seg = s[0] == 'T' ? t->appendTransition() : t->appendPose();
            seg->setStartFrame(first);
            // The last frame is inclusive, so P0-29 is 30 frames long.
            seg->setLength(last - first + 1);
        }
        return t;
    }
    void open(int width = 1216) {
        panel =
            std::make_unique<LumiAnimTimelinePanel>(vlRect(0, 0, width, 300), nullptr, &manager);
        panel->refreshPanel();
    }
    LumiTrackArea& area() { return *panel->trackArea(); }
    // The reverse of track(): the same text comes back when nothing has changed, and "none" when
    // there is no track at that index.
    std::string spans(int i) const {
        const AnimTrack* t = manager.sceneTrackAt(i);
        if (t == nullptr) return "none";
        std::string out;
        for (const AnimTrackSegment* s : t->segments()) {
            if (!out.empty()) out += ' ';
            out += (s->isTransition() != 0 ? "T" : "P") + std::to_string(s->startFrame()) + "-" +
                   std::to_string(s->endFrame());
        }
        return out;
    }
    int undoLevels() const {
        int position = 0;
        int redo = 0;
        undoState(scene.get(), position, redo);
        return position;
    }
    // The middle of a bar, in the track area's coordinates.
    vlPoint middleOf(int row, int bar) {
        const vlRect r = area().barRect(row, bar);
        return vlPoint((r.left() + r.right()) / 2, (r.top() + r.bottom()) / 2);
    }
    static vlEvent mouse(vlPoint at, bool shift = false, bool alt = false, bool control = false) {
        vlEvent e;
        e.point.set(at.x(), at.y());
        e.shift = shift;
        e.alt = alt;
        e.control = control;
        return e;
    }
    // A press at one point, moves in steps to another, and the release there.
    void drag(vlPoint from, vlPoint to, bool shift = false, bool alt = false) {
        vlEvent down = mouse(from, shift, alt);
        area().onMouseDown(down);
        const int steps = 4;
        for (int k = 1; k <= steps; ++k) {
            const vlPoint p(from.x() + (to.x() - from.x()) * k / steps,
                            from.y() + (to.y() - from.y()) * k / steps);
            vlEvent move = mouse(p, shift, alt);
            area().onMouseMove(move);
        }
        vlEvent up = mouse(to, shift, alt);
        area().onMouseUp(up);
    }
    // Still sends four moves, all on the pressed point, so a click also checks that moves without
    // distance do not act as a drag.
    void click(vlPoint at, bool shift = false) { drag(at, at, shift); }
    // Dispatches the timer messages that are due.
    static void pumpTimers() {
        plat::Message m;
        while (plat::peekMessage(&m, true, plat::msg::kTimer, plat::msg::kTimer))
            plat::dispatchMessage(m);
    }
    int rulerFrame() { return area().ruler()->currentFrame(); }

    // Members are destroyed in reverse order: the panel before the manager it points to, the
    // manager before the scene, and the clock last.
    FakeClock clock;
    std::unique_ptr<SceneX> scene;
    LumiTrackManager manager;
    std::unique_ptr<LumiAnimTimelinePanel> panel;
};

}  // namespace timeline_fixture
