// Each panel of the Panel menu opened as a user opens it, in the running program under an X server
// of the benchmark's own (Xvfb): the item clicked with xdotool, and the time from just before the
// click to the program's first drawn-and-idle mark after it (the preview finished), and to its
// first mark of either kind (the panel on screen and answering, a preview drawn in slices maybe
// still drawing). On the bundled project and on a project of 1,000 objects (the bundled one with
// spheres added).

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "anim/anim_track.h"
#include "bench/support/program_driver.h"
#include "bench/support/xdotool_pipe.h"
#include "project/lumi_scene_manager.h"
#include "project/project_files.h"
#include "scene/object.h"
#include "scene/primitive_factory.h"
#include "scene/scene_x.h"
#include "startup/program_startup.h"
#include "timeline/track_manager.h"

namespace panel_open_bench {

using program_driver::monotonicNs;
using program_driver::output;
using program_driver::processRunNs;
using program_driver::threadRunNs;

program_driver::Scratch& scratch() {
    static program_driver::Scratch s("ff_panel_open_bench", "1280x1024x24");
    return s;
}

// The bundled project with spheres added up to that many objects, on one track as the program
// puts new objects, its window layout and panel states those of the bundled project. Empty on
// failure.
std::string projectOf(int objects) {
    const std::string bundled = std::string(FF_EXAMPLES_DIR) + "/title.vlp";
    const std::string path = (scratch().folder / ("p" + std::to_string(objects) + ".vlp")).string();
    if (objects == 0) {
        std::filesystem::copy_file(bundled, path,
                                   std::filesystem::copy_options::overwrite_existing);
        return path;
    }
    startProgramOrExit();
    answerDialogsUnattended();
    LumiSceneManager manager;
    if (loadProject(manager, bundled.c_str(), true) < -1 || manager.scene() == nullptr) return "";
    SceneX* scene = manager.scene();
    LumiTrackManager tracks;
    tracks.setSceneSource([scene] { return scene; });
    manager.setTrackManager(&tracks);
    std::vector<SceneMember*> balls;
    for (int i = scene->objectCount(); i < objects; ++i) {
        const std::string name = "Ball " + std::to_string(i);
        balls.push_back(primitiveFactory()->createSphere(scene, name.c_str(), 5.0 + i % 7));
    }
    tracks.newTrack("Balls", balls, AnimTrack::kObjectTrack, true, false, true, true, -1);
    if (writeProjectFile(manager, path.c_str(), true) != 0) return "";
    manager.setTrackManager(nullptr);
    // The window layout is the program's to write; the bundled project's is appended.
    std::ifstream in(bundled, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t layout = text.find("\n begin LumiFrameManager\n");
    if (layout == std::string::npos) return "";
    std::ofstream(path, std::ios::binary | std::ios::app) << text.substr(layout + 1);
    return path;
}

// xdotool driven through one pipe (bench/support/xdotool_pipe.h).
using xdotool_pipe::Xdotool;

// The program started on a project, its main window found, driven with xdotool.
class Program {
  public:
    explicit Program(const std::string& project) : program_(project, false) {
        if (program_.pid() < 0 || program_.idleAfter(0, std::chrono::minutes(3)).stamp < 0) return;
        const std::string id = output("xdotool search --name '^Facetforge$' 2>/dev/null | head -1");
        if (id.empty()) return;
        const std::string where =
            output("xdotool getwindowgeometry " + id + " | sed -n 's/ *Position: //p'");
        x_ = std::atoi(where.c_str());
        y_ = std::atoi(where.c_str() + where.find(',') + 1);
        ready_ = true;
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool ready() const { return ready_; }

    struct Open {
        double wallSeconds = -1;  // -1: no idle mark came
        // To the first mark, "shown" or "idle": the panel on screen and answering input.
        double shownSeconds = -1;
        double mainThreadSeconds = 0;
        double processSeconds = 0;
        double serverSeconds = 0;  // the X server's, which puts the drawn pictures on screen
    };

    // The Panel menu's item clicked: the menu opened and the pointer on the item first, so that
    // only the click itself is timed.
    Open choosePanelItem(int item) {
        Open result;
        if (!pointAndWait(155, 9, true) || !pointAndWait(200, 31 + 20 * (item - 4001), false))
            return result;
        const pid_t pid = program_.pid();
        const int64_t mainBefore = threadRunNs(pid, pid);
        const int64_t processBefore = processRunNs(pid);
        const int64_t serverBefore = processRunNs(scratch().server);
        const int64_t began = monotonicNs();
        if (!input_.run("mousedown 1 mouseup 1")) return result;
        // The first mark of either kind: the panel on screen; the first idle one: drawn.
        const int64_t since = monotonicNs();
        const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        int64_t shown = -1, mark = -1;
        while (mark < 0 && std::chrono::steady_clock::now() < until) {
            const program_driver::Mark next =
                program_.next(since, until - std::chrono::steady_clock::now());
            if (next.stamp < 0) return result;
            if (shown < 0) shown = next.stamp;
            if (next.idle) mark = next.stamp;
        }
        if (mark < 0) return result;
        result.wallSeconds = static_cast<double>(mark - began) / 1e9;
        result.shownSeconds = static_cast<double>((shown < 0 ? mark : shown) - began) / 1e9;
        result.mainThreadSeconds = static_cast<double>(threadRunNs(pid, pid) - mainBefore) / 1e9;
        // A rasterising thread that ended meanwhile takes its time with it: never below the
        // main thread's.
        result.processSeconds = std::max(
            static_cast<double>(processRunNs(pid) - processBefore) / 1e9, result.mainThreadSeconds);
        result.serverSeconds =
            static_cast<double>(processRunNs(scratch().server) - serverBefore) / 1e9;
        return result;
    }

  private:
    bool pointAndWait(int dx, int dy, bool click) {
        const std::string move =
            "mousemove " + std::to_string(x_ + dx) + " " + std::to_string(y_ + dy);
        if (!input_.run(move + (click ? " click 1" : ""))) return false;
        return program_.idleAfter(monotonicNs(), std::chrono::minutes(1)).stamp >= 0;
    }

    program_driver::Started program_;
    int x_ = 0, y_ = 0;
    bool ready_ = false;
    Xdotool input_;
};

// The program of one project size, kept from one panel's benchmark to the next (the sizes run
// one after the other); the first open of each panel is kept for each size.
struct Run {
    int objects = -1;
    std::unique_ptr<Program> program;
};

Program* programFor(int objects) {
    static Run run;
    if (run.objects != objects) {
        run.program.reset();
        run.objects = objects;
        const std::string project = projectOf(objects);
        if (!project.empty()) run.program = std::make_unique<Program>(project);
    }
    return run.program && run.program->ready() ? run.program.get() : nullptr;
}

// The first open of each panel in its program (the one that makes what the panel keeps), by
// project size and item.
std::map<std::pair<int, int>, Program::Open>& firstOpens() {
    static std::map<std::pair<int, int>, Program::Open> opens;
    return opens;
}

// The item whose panel is brought forward before each open: a panel already in front would be
// taken away by its item.
constexpr int kOtherItem = 4004;  // "Object Controls"

// Another panel brought forward, then the measured one opened; false when an idle mark failed.
bool openAfterAnother(Program& program, int item, Program::Open& open) {
    const int other = item == kOtherItem ? kOtherItem + 1 : kOtherItem;
    if (program.choosePanelItem(other).wallSeconds < 0) return false;
    open = program.choosePanelItem(item);
    return open.wallSeconds >= 0;
}

// The panel's first open in the program gives the counters first_ms (wall, to the preview
// finished), first_shown_ms (wall, to the panel on screen and answering), first_cpu_ms (the whole
// process, llvmpipe's threads included) and first_main_thread_cpu_ms; each iteration is a later
// open, its wall time the iteration's, with shown_ms and the same processor times per open
// (cpu_ms, main_thread_cpu_ms) and the X server's (server_cpu_ms).
void BM_PanelOpens(benchmark::State& state) {
    const int objects = static_cast<int>(state.range(0));
    const int item = static_cast<int>(state.range(1));
    if (scratch().display.empty()) {
        state.SkipWithError("Xvfb did not start (package xvfb)");
        return;
    }
    Program* program = programFor(objects);
    if (program == nullptr) {
        state.SkipWithError("the program gave no idle mark (is it built?)");
        return;
    }
    const std::pair<int, int> key(objects, item);
    if (!firstOpens().count(key)) {
        Program::Open first;
        if (!openAfterAnother(*program, item, first)) {
            state.SkipWithError("no idle mark after a Panel menu item");
            return;
        }
        firstOpens()[key] = first;
    }
    double process = 0, mainThread = 0, server = 0, shown = 0;
    for (auto _ : state) {
        Program::Open open;
        if (!openAfterAnother(*program, item, open)) {
            state.SkipWithError("no idle mark after a Panel menu item");
            break;
        }
        state.SetIterationTime(open.wallSeconds);
        process += open.processSeconds;
        shown += open.shownSeconds;
        mainThread += open.mainThreadSeconds;
        server += open.serverSeconds;
    }
    const Program::Open& first = firstOpens()[key];
    state.counters["first_ms"] = first.wallSeconds * 1e3;
    state.counters["first_shown_ms"] = first.shownSeconds * 1e3;
    state.counters["shown_ms"] =
        benchmark::Counter(shown * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["first_cpu_ms"] = first.processSeconds * 1e3;
    state.counters["first_main_thread_cpu_ms"] = first.mainThreadSeconds * 1e3;
    state.counters["cpu_ms"] =
        benchmark::Counter(process * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["main_thread_cpu_ms"] =
        benchmark::Counter(mainThread * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["server_cpu_ms"] =
        benchmark::Counter(server * 1e3, benchmark::Counter::kAvgIterations);
}

// The sizes one after the other: each starts its program once.
void panelItems(benchmark::internal::Benchmark* b) {
    for (int objects : {0, 1000})
        for (int item = 4001; item <= 4016; ++item)
            b->Args({objects, item});
}
BENCHMARK(BM_PanelOpens)
    ->ArgNames({"objects", "item"})
    ->Apply(panelItems)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace panel_open_bench
