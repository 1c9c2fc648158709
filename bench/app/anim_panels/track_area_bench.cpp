/*
 * Times the layout and paint of the track area after a scroll step, and the cutting of labels too
 * long for their bar. The scene, track manager, panel and drawing surface are built once, on the
 * first call of setup(), outside the timed loop. A scroll step only moves the manager's visible
 * frame range; layout() has to come before paint(), so that the bars drawn belong to the new
 * range.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "anim/anim_track.h"
#include "anim/track_segment.h"
#include "app/anim_panels/segment_bar_painter.h"
#include "app/anim_panels/timeline_panel.h"
#include "app/anim_panels/track_area.h"
#include "objects/object_p.h"
#include "platform/draw/canvas.h"
#include "scene/scene_x.h"
#include "startup/program_startup.h"
#include "timeline/track_manager.h"

// The timeline's paint when a row holds 10,000 segments: only the bars in view are laid out and
// drawn, so a scroll step costs the same whatever the track's length (60 steps a second need
// under 16 ms each). The label cut of long descriptions by halving.
namespace track_area_bench {

struct Setup {
    Setup() {
        startProgramOrExit();
        scene = std::make_unique<SceneX>();
        // The callback holds this Setup's address, so the object must stay where it was built.
        manager.setSceneSource([this] { return scene.get(); });
        manager.setSceneFrameEnd(200000);
        manager.setSceneVisibleFrameStart(0);
        manager.setSceneVisibleFrameEnd(300);
        auto* node = ObjectP::createNullObject(scene.get(), "Long", 0);
        auto* track = new AnimTrack(scene.get(), "Long_AnimTrack", AnimTrack::kObjectTrack);
        track->setTrackNode(node->nameHandle());
        // Segments lie end to end: the last one starts at frame 99,990 and ends at 100,000, inside
        // the scene's 200,000 frames.
        for (int i = 0; i < 10000; ++i) {
            AnimTrackSegment* s = i % 2 == 0 ? track->appendPose() : track->appendTransition();
            s->setStartFrame(i * 10);
            s->setLength(10);
            s->setDescription(i % 2 == 0 ? "pose" : "transition");
        }
        panel = std::make_unique<LumiAnimTimelinePanel>(vlRect(0, 0, 1216, 300), nullptr, &manager);
        panel->refreshPanel();
        surface = std::make_unique<plat::Surface>(1216, 232);
    }
    std::unique_ptr<SceneX> scene;
    LumiTrackManager manager;
    std::unique_ptr<LumiAnimTimelinePanel> panel;
    std::unique_ptr<plat::Surface> surface;
};

Setup& setup() {
    static Setup* s = new Setup();
    return *s;
}

void BM_ScrollTenThousandSegments(benchmark::State& state) {
    Setup& s = setup();
    plat::Canvas canvas(s.surface.get());
    int first = 0;
    for (auto _ : state) {
        // Wraps from 98,950 to 0, so the range ends at frame 99,250 at most and stays filled with
        // bars, about 30 at 10 frames each.
        first = (first + 50) % 99000;
        s.manager.setSceneVisibleFrameStart(first);
        s.manager.setSceneVisibleFrameEnd(first + 300);
        s.panel->trackArea()->layout();
        s.panel->trackArea()->paint(canvas);
    }
}
BENCHMARK(BM_ScrollTenThousandSegments)->Unit(benchmark::kMillisecond);

void BM_ShortenLongLabels(benchmark::State& state) {
    const std::string text(255, 'w');
    // A fixed 7 per character keeps font measuring out of the time: the text is 1,785 wide, and
    // limits of 100 to 149 hold 14 to 21 characters.
    const auto measure = [](std::string_view t) { return static_cast<int>(t.size()) * 7; };
    for (auto _ : state)
        for (int i = 0; i < 1000; ++i)
            benchmark::DoNotOptimize(shortenLabel(text, 100 + i % 50, measure));
}
BENCHMARK(BM_ShortenLongLabels)->Unit(benchmark::kMillisecond);

}  // namespace track_area_bench
