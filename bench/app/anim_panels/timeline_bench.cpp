#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>

#include "anim/anim_track.h"
#include "anim/track_segment.h"
#include "app/anim_panels/segment_bar_painter.h"
#include "app/anim_panels/timeline_panel.h"
#include "app/anim_panels/track_area.h"
#include "objects/object_p.h"
#include "platform/clock.h"
#include "platform/draw/canvas.h"
#include "scene/scene_x.h"
#include "startup/program_startup.h"
#include "timeline/timeline_rows.h"
#include "timeline/timeline_services.h"
#include "timeline/track_manager.h"
#include "toolkit/vl_event.h"

// The timeline at the sizes the panels must stay smooth at, each through the panel's own paths:
// a row of 10,000 segments scrolled by the time scroll bar and repainted (60 steps a second need
// under 16.7 ms each, on one core); a playback tick over 500 rows of 100 bars (well under the 33 ms
// of a frame at 30 frames a second); the selection hatch crawling over 1,000 selected bars; the
// label cut of 1,000 descriptions of 255 characters measured in the label font; a row of 1,000
// segments put back in order.
namespace timeline_bench {

struct SteppedClock : plat::MonotonicClock {
    int64_t now = 1'000'000;
    int64_t nowMillis() const override { return now; }
};

SteppedClock& clock() {
    static SteppedClock* c = [] {
        auto* made = new SteppedClock();
        plat::setMonotonicClock(made);
        return made;
    }();
    return *c;
}

// A scene of `rows` object tracks of `bars` segments `length` frames long, poses and transitions
// in turn, and the timeline panel over it (1216 x 300: ten rows show).
struct Timeline {
    Timeline(int rows, int bars, int length, int visibleEnd) {
        startProgramOrExit();
        clock();
        scene = std::make_unique<SceneX>();
        manager.setSceneSource([this] { return scene.get(); });
        manager.setSceneFrameEnd(std::max(300, bars * length));
        manager.setSceneWorkFrameEnd(std::max(300, bars * length));
        manager.setSceneVisibleFrameStart(0);
        manager.setSceneVisibleFrameEnd(visibleEnd);
        for (int r = 0; r < rows; ++r) {
            const std::string name = "Row" + std::to_string(r);
            auto* node = ObjectP::createNullObject(scene.get(), name.c_str(), 0);
            auto* track =
                new AnimTrack(scene.get(), (name + "_AnimTrack").c_str(), AnimTrack::kObjectTrack);
            track->setTrackNode(node->nameHandle());
            for (int i = 0; i < bars; ++i) {
                AnimTrackSegment* s = i % 2 == 0 ? track->appendPose() : track->appendTransition();
                s->setStartFrame(i * length);
                s->setLength(length);
                s->setDescription(i % 2 == 0 ? "pose" : "transition");
            }
        }
        panel = std::make_unique<LumiAnimTimelinePanel>(vlRect(0, 0, 1216, 300), nullptr, &manager);
        panel->refreshPanel();
        surface = std::make_unique<plat::Surface>(1216, 232);
    }
    LumiTrackArea& area() { return *panel->trackArea(); }

    std::unique_ptr<SceneX> scene;
    LumiTrackManager manager;
    std::unique_ptr<LumiAnimTimelinePanel> panel;
    std::unique_ptr<plat::Surface> surface;
};

void BM_TimeScrollBarOverTenThousandSegments(benchmark::State& state) {
    static Timeline* t = new Timeline(1, 10000, 10, 300);
    plat::Canvas canvas(t->surface.get());
    for (auto _ : state) {
        // A frame later per step, back to the start at the end of the row.
        if (t->manager.sceneVisibleFrameEnd() >= 99'000)
            t->panel->scrollTime(kEventScrollTo, 0);
        else
            t->panel->scrollTime(kEventScrollLineDown, 0);
        t->area().paint(canvas);
    }
}
BENCHMARK(BM_TimeScrollBarOverTenThousandSegments)->Unit(benchmark::kMillisecond);

void BM_PlaybackTickFiveHundredRowsOfAHundredBars(benchmark::State& state) {
    static Timeline* t = new Timeline(500, 100, 3, 300);
    plat::Canvas canvas(t->surface.get());
    t->manager.setSceneCurrentFrame(0);
    t->panel->playCommand(LumiAnimTimelinePanel::kPlayStop);
    for (auto _ : state) {
        // One timer period at 30 frames a second; the tick shows the frame due and the track
        // area repaints.
        clock().now += 33;
        if (!t->panel->playbackTick()) {
            t->manager.setSceneCurrentFrame(0);
            t->panel->playCommand(LumiAnimTimelinePanel::kPlayStop);
        }
        t->area().paint(canvas);
    }
    t->panel->stopPlayback();
}
BENCHMARK(BM_PlaybackTickFiveHundredRowsOfAHundredBars)->Unit(benchmark::kMillisecond);

void BM_HatchCrawlOfAThousandSelectedBars(benchmark::State& state) {
    static Timeline* t = [] {
        auto* made = new Timeline(10, 100, 3, 300);
        made->manager.selectRowSegments(-1, false);
        return made;
    }();
    plat::Canvas canvas(t->surface.get());
    for (auto _ : state) {
        // One crawl step (it steps at most every 50 ms) and the repaint it asks for.
        clock().now += 51;
        t->area().onIdle();
        t->area().paint(canvas);
    }
}
BENCHMARK(BM_HatchCrawlOfAThousandSelectedBars)->Unit(benchmark::kMillisecond);

void BM_ShortenAThousandLabelsInTheLabelFont(benchmark::State& state) {
    plat::Surface scratch(8, 8);
    plat::Canvas canvas(&scratch);
    const plat::FontChoice& font = segmentLabelFont();
    std::string texts[10];
    for (int k = 0; k < 10; ++k)
        for (int i = 0; i < 255; ++i)
            texts[k] += static_cast<char>('a' + (i * 7 + k) % 26);
    const auto measure = [&](std::string_view t) { return canvas.textWidth(t, font); };
    for (auto _ : state)
        for (int i = 0; i < 1000; ++i)
            benchmark::DoNotOptimize(shortenLabel(texts[i % 10], 60 + i % 200, measure));
}
BENCHMARK(BM_ShortenAThousandLabelsInTheLabelFont)->Unit(benchmark::kMillisecond);

void BM_SortARowOfAThousandSegments(benchmark::State& state) {
    static Timeline* t = new Timeline(1, 1000, 10, 300);
    LumiTrackControl* row = t->area().rows().row(0);
    int turn = 0;
    for (auto _ : state) {
        // The row's frames handed out in another order each time, then the bars sorted by them.
        ++turn;
        const int n = row->barCount();
        for (int i = 0; i < n; ++i)
            row->segmentControl(i)->segment()->setStartFrame(((i * 7919 + turn) % n) * 10);
        row->sortSegmentBars();
    }
}
BENCHMARK(BM_SortARowOfAThousandSegments)->Unit(benchmark::kMicrosecond);

}  // namespace timeline_bench
