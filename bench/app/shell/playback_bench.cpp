// Playback as a user sees it: the running program on a 1920 x 1080 screen of the benchmark's own
// X server (Xvfb; OpenGL is Mesa's software rasteriser), its window filling the screen in the
// Animation workspace (the 3D Preview's four views over the timeline), the loop switch turned
// off and Play clicked with xdotool. One pass plays the 90 frames of the project at 30 frames a
// second: 3 s when playback keeps time.
//
// What is counted is what reaches the screen. Each view counts the pictures it put on the
// screen of a frame other than the one its last picture showed (a redraw of the same frame, the
// stop's showing again of the last one, are not counted), and the program's idle marks tell the
// four views' sum, the frame and whether the timeline plays. A mark comes only when the program
// is drawn and idle, so the counts are read before Play and at the first mark after it that says
// playing has stopped: the pass is over and its last picture is on the screen. The pass's wall
// time runs from the click (taken by the X server) to that mark. Counting in the views rather
// than the marks between frames: a program whose frames take longer than the timer's period
// rests between none of them, and would give no marks to count; counting frames rather than
// changed pixels: the bundled title stands still over a third of its frames.
//
// On the bundled project (its ten letters) and on a title of 40 letters made the same way
// (ffdev text-scene, animate-title and save-project, the bundled project's window layout added).

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/program_driver.h"
#include "bench/support/xdotool_pipe.h"

namespace playback_bench {

using program_driver::monotonicNs;
using program_driver::output;
using program_driver::processRunNs;

// The benchmark's X server is of 1920 x 1080.
program_driver::Scratch& scratch() {
    static program_driver::Scratch s("ff_playback_bench", "1920x1080x24");
    return s;
}

// The project played: the bundled one (10 letters), or a 40-letter title animated as the bundled
// one is and given its window layout. Empty on failure.
std::string projectOf(int letters) {
    const std::string bundled = std::string(FF_EXAMPLES_DIR) + "/title.vlp";
    const std::filesystem::path folder = scratch().folder;
    const std::string path = (folder / ("p" + std::to_string(letters) + ".vlp")).string();
    if (letters == 10) {
        std::filesystem::copy_file(bundled, path,
                                   std::filesystem::copy_options::overwrite_existing);
        return path;
    }
    const std::string ffdev = std::string("'") + FF_FFDEV_PATH + "' ";
    const std::string text = (folder / "text.vlscene").string();
    const std::string animated = (folder / "animated.vlscene").string();
    // 40 letters, as the bundled title is set: DejaVu Sans Bold with the medium bevel.
    const std::string made =
        output("cd '" + folder.string() + "' && " + ffdev +
               "text-scene 'DejaVu Sans Bold' 'Facetforge makes animated bevelled titles now' '" +
               text + "' 'Bevel, Medium' >/dev/null && " + ffdev + "animate-title '" + text +
               "' '" + animated + "' >/dev/null && " + ffdev + "save-project '" + animated +
               "' '|CamAlt1' '" + path + "' 640 360 0 89 >/dev/null && echo made");
    if (made != "made") return "";
    // The window layout is the program's to write; the bundled project's is appended.
    std::ifstream in(bundled, std::ios::binary);
    const std::string layout((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
    const size_t at = layout.find("\n begin LumiFrameManager\n");
    if (at == std::string::npos) return "";
    std::ofstream(path, std::ios::binary | std::ios::app) << layout.substr(at + 1);
    return path;
}

// xdotool driven through one pipe (bench/support/xdotool_pipe.h).
using xdotool_pipe::Xdotool;

// An idle mark: its stamp and what it tells.
struct Mark {
    int64_t stamp = -1;  // -1: none came
    int frame = -1;
    int pictures = -1;
    bool playing = false;
};

// The program started on a project, its window filling the screen in the Animation workspace
// with the loop switch off and the pointer on Play.
class Program {
  public:
    explicit Program(const std::string& project) : program_(project, true) {
        if (program_.pid() < 0 || markAfter(0, std::chrono::minutes(3)).stamp < 0) return;
        const std::string id = output("xdotool search --name '^Facetforge$' 2>/dev/null | head -1");
        if (id.empty()) return;
        // No window manager: the window is placed and sized as asked.
        if (!input_.run("windowmove " + id + " 0 0 windowsize " + id + " 1920 1080") || !settled())
            return;
        // The Animation workspace's button on the bar at the bottom, then the loop switch (on
        // when the timeline is made) off, then the pointer on Play.
        ready_ =
            clickAndSettle(440, 1069) && clickAndSettle(kLoopX, kButtonsY) &&
            input_.run("mousemove " + std::to_string(kPlayX) + " " + std::to_string(kButtonsY)) &&
            settled();
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool ready() const { return ready_; }

    struct Pass {
        double wallSeconds = -1;  // -1: the pass did not end
        int pictures = 0;         // the four views' pictures of new frames, added up
        int lastFrame = -1;
        double processSeconds = 0;
        double mainThreadSeconds = 0;
        double serverSeconds = 0;  // the X server's, which puts the pictures on the screen
    };

    // Play clicked, and the pass played to its end (the first mark after the click that says
    // playing stopped; a pass longer than 30 s counts as not ended).
    Pass play() {
        Pass pass;
        const Mark before = markAfter(monotonicNs(), std::chrono::minutes(1));
        if (before.stamp < 0 || before.playing) return pass;
        const pid_t pid = program_.pid();
        const int64_t processBefore = processRunNs(pid);
        const int64_t mainBefore = program_driver::threadRunNs(pid, pid);
        const int64_t serverBefore = processRunNs(scratch().server);
        const int64_t began = monotonicNs();
        if (!input_.run("click 1")) return pass;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        Mark end;
        do {
            end = markAfter(began, std::chrono::seconds(1));
        } while ((end.stamp < 0 || end.playing) && std::chrono::steady_clock::now() < until);
        if (end.stamp < 0 || end.playing) return pass;
        pass.wallSeconds = static_cast<double>(end.stamp - began) / 1e9;
        pass.pictures = end.pictures - before.pictures;
        pass.lastFrame = end.frame;
        pass.processSeconds = static_cast<double>(processRunNs(pid) - processBefore) / 1e9;
        pass.mainThreadSeconds =
            static_cast<double>(program_driver::threadRunNs(pid, pid) - mainBefore) / 1e9;
        pass.serverSeconds =
            static_cast<double>(processRunNs(scratch().server) - serverBefore) / 1e9;
        return pass;
    }

  private:
    // The timeline's transport row in the Animation workspace of a 1920 x 1080 window.
    static constexpr int kButtonsY = 712, kPlayX = 333, kLoopX = 453;

    bool settled() { return markAfter(monotonicNs(), std::chrono::minutes(1)).stamp >= 0; }
    bool clickAndSettle(int x, int y) {
        return input_.run("mousemove " + std::to_string(x) + " " + std::to_string(y) +
                          " click 1") &&
               settled();
    }

    // The first idle mark stamped after the moment (every input the X server had taken by then
    // handled and drawn), or one with stamp -1 when none came within the time.
    Mark markAfter(int64_t since, std::chrono::steady_clock::duration limit) {
        const program_driver::Mark idle = program_.idleAfter(since, limit);
        Mark mark;
        mark.stamp = idle.stamp;
        mark.frame = idle.value("frame");
        mark.pictures = idle.value("pictures");
        mark.playing = idle.value("playing") == 1;
        return mark;
    }

    program_driver::Started program_;
    bool ready_ = false;
    Xdotool input_;
};

// Each iteration is one pass, its wall time the iteration's (target 3 s). The counters:
// frames_per_s, the pictures of new frames each view showed a second (the four views' pictures
// over four, over the pass's wall time; target at least 24), frames_shown, the same pictures
// over four (of the 90 frames), and the processor time of a pass: the whole process (cpu_s,
// llvmpipe's threads included), its main thread (main_thread_cpu_s, and over the pictures shown
// main_thread_ms_a_picture) and the X server (server_cpu_s).
void BM_PlaybackPass(benchmark::State& state) {
    const int letters = static_cast<int>(state.range(0));
    if (scratch().display.empty()) {
        state.SkipWithError("Xvfb did not start (package xvfb)");
        return;
    }
    const std::string project = projectOf(letters);
    if (project.empty()) {
        state.SkipWithError("the 40-letter project could not be made (ffdev, DejaVu Sans Bold)");
        return;
    }
    Program program(project);
    if (!program.ready()) {
        state.SkipWithError("the program gave no idle mark (is it built?)");
        return;
    }
    double pictures = 0, shown = 0, process = 0, mainThread = 0, server = 0, wall = 0;
    for (auto _ : state) {
        const Program::Pass pass = program.play();
        if (pass.wallSeconds < 0) {
            state.SkipWithError("the pass did not end (the loop switch on? Play not clicked?)");
            return;
        }
        if (pass.lastFrame != 89 || pass.pictures <= 0) {
            state.SkipWithError("the pass did not play to frame 89");
            return;
        }
        state.SetIterationTime(pass.wallSeconds);
        wall += pass.wallSeconds;
        pictures += pass.pictures / 4.0;
        shown += pass.pictures;
        process += pass.processSeconds;
        mainThread += pass.mainThreadSeconds;
        server += pass.serverSeconds;
    }
    state.counters["frames_per_s"] = wall > 0 ? pictures / wall : 0.0;
    state.counters["frames_shown"] =
        benchmark::Counter(pictures, benchmark::Counter::kAvgIterations);
    state.counters["cpu_s"] = benchmark::Counter(process, benchmark::Counter::kAvgIterations);
    // Steadier than the pictures a second on a busy machine, where the rasterising threads wait
    // for processors: the program's own work for each picture it shows.
    state.counters["main_thread_ms_a_picture"] = shown > 0 ? mainThread * 1e3 / shown : 0.0;
    state.counters["main_thread_cpu_s"] =
        benchmark::Counter(mainThread, benchmark::Counter::kAvgIterations);
    state.counters["server_cpu_s"] = benchmark::Counter(server, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PlaybackPass)
    ->ArgName("letters")
    ->Arg(10)
    ->Arg(40)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The peer: a common open-source 3D suite playing a comparable scene in its own viewport, in a
// window of its own filling the same screen: the same 40-letter title in DejaVu Sans Bold as one
// object a letter (the text converted to a mesh, split at its loose parts), extruded with a
// rounded bevel, each letter scattered and turned over frames 0-29, flying home one after
// another over 30-59 and standing over 60-89; its 3D view split in four, solid shading, nothing
// selected; played at 30 frames a second dropping frames to keep time. A drawing handler of the
// 3D view notes the frame each of the four regions draws; the pass runs from Play to the frame's
// return to the start. Its batch mode draws no viewport, so it runs as a window under the same
// X server. One line "PEER wall-seconds frames-each-region... objects triangles" on its output.
const char* const kPeerScript = R"(import bpy, sys, time, random, subprocess
argv = sys.argv[sys.argv.index("--") + 1:]
text, font_path = argv[0], argv[1]
scene = bpy.context.scene
for o in list(bpy.data.objects):
    if o.type == "MESH":
        bpy.data.objects.remove(o)
curve = bpy.data.curves.new("Title", "FONT")
curve.font = bpy.data.fonts.load(font_path)
curve.body = text
curve.extrude = 0.1
curve.bevel_depth = 0.03
curve.bevel_resolution = 2
curve.resolution_u = 5
curve.align_x = "CENTER"
title = bpy.data.objects.new("Title", curve)
scene.collection.objects.link(title)
bpy.context.view_layer.objects.active = title
title.select_set(True)
bpy.ops.object.convert(target="MESH")
bpy.ops.object.mode_set(mode="EDIT")
bpy.ops.mesh.select_all(action="SELECT")
bpy.ops.mesh.remove_doubles(threshold=0.0001)
bpy.ops.mesh.separate(type="LOOSE")
bpy.ops.object.mode_set(mode="OBJECT")
letters = list(bpy.context.selected_objects)
bpy.ops.object.origin_set(type="ORIGIN_GEOMETRY")
triangles = sum(len(p.vertices) - 2 for o in letters for p in o.data.polygons)
random.seed(1)
scene.frame_start, scene.frame_end, scene.render.fps = 0, 89, 30
scene.sync_mode = "FRAME_DROP"
letters.sort(key=lambda o: o.location.x)
for i, o in enumerate(letters):
    home = o.location.copy()
    o.location = (random.uniform(-8, 8), random.uniform(-6, 6), random.uniform(-3, 3))
    o.rotation_euler = (random.uniform(0, 6), random.uniform(0, 6), 0)
    for frame in (0, 29):
        o.keyframe_insert("location", frame=frame)
        o.keyframe_insert("rotation_euler", frame=frame)
    o.location, o.rotation_euler = home, (0, 0, 0)
    for frame in (30 + (30 * (i + 1)) // len(letters), 89):
        o.keyframe_insert("location", frame=frame)
        o.keyframe_insert("rotation_euler", frame=frame)
scene.frame_set(89)
bpy.ops.object.select_all(action="DESELECT")
drawn = {}
state = {"start": None, "end": None, "last": -1}
def on_draw():
    if state["start"] is None or state["end"] is not None:
        return
    drawn.setdefault(bpy.context.region.as_pointer(), set()).add(bpy.context.scene.frame_current)
def on_frame(sc, *rest):
    if state["start"] is None or state["end"] is not None:
        return
    if sc.frame_current < state["last"]:
        state["end"] = time.perf_counter()
    state["last"] = sc.frame_current
bpy.types.SpaceView3D.draw_handler_add(on_draw, (), "WINDOW", "POST_PIXEL")
bpy.app.handlers.frame_change_post.append(on_frame)
def view():
    for window in bpy.context.window_manager.windows:
        for area in window.screen.areas:
            if area.type == "VIEW_3D":
                return window, area, [r for r in area.regions if r.type == "WINDOW"][0]
step = [0]
def driver():
    step[0] += 1
    window, area, region = view()
    if step[0] == 1:
        subprocess.run(["xdotool", "key", "Escape"])
        with bpy.context.temp_override(window=window, area=area, region=region):
            bpy.ops.screen.region_quadview()
        return 2.0
    if step[0] == 2:
        scene.frame_set(0)
        state["start"] = time.perf_counter()
        with bpy.context.temp_override(window=window, area=area, region=region):
            bpy.ops.screen.animation_play()
        return 0.5
    if state["end"] is None and time.perf_counter() - state["start"] < 60:
        return 0.2
    if state["end"] is not None:
        frames = " ".join(str(len(f)) for f in drawn.values())
        print("PEER %.6f %s %d %d" % (state["end"] - state["start"], frames, len(letters),
                                      triangles), flush=True)
    bpy.ops.wm.quit_blender()
    return None
bpy.app.timers.register(driver, first_interval=3.0)
)";

struct PeerPass {
    double wallSeconds = -1;  // -1: no report
    double framesEachRegion = 0;
    int objects = 0;
    int triangles = 0;
};

PeerPass peerPass() {
    PeerPass pass;
    const std::string script = (scratch().folder / "peer_playback.py").string();
    std::ofstream(script) << kPeerScript;
    const std::string command =
        "timeout 180 blender --factory-startup --window-geometry 0 0 1920 1080 --python '" +
        script +
        "' -- 'Facetforge makes animated bevelled titles now' "
        "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf 2>/dev/null | grep '^PEER '";
    const std::string line = output(command);
    std::vector<double> values;
    for (const char* p = line.c_str() + std::min<size_t>(line.size(), 5); *p != '\0';) {
        char* end = nullptr;
        const double v = std::strtod(p, &end);
        if (end == p) break;
        values.push_back(v);
        p = end;
    }
    // The wall time, the four regions' frames, the objects and the triangles.
    if (values.size() != 7) return pass;
    pass.wallSeconds = values[0];
    pass.framesEachRegion = (values[1] + values[2] + values[3] + values[4]) / 4.0;
    pass.objects = static_cast<int>(values[5]);
    pass.triangles = static_cast<int>(values[6]);
    return pass;
}

// The peer's pass, as BM_PlaybackPass's: its wall time the iteration's, frames_per_s and
// frames_shown the frames each of its four regions drew, and its letter objects and triangles.
void BM_PlaybackPassPeer(benchmark::State& state) {
    if (scratch().display.empty()) {
        state.SkipWithError("Xvfb did not start (package xvfb)");
        return;
    }
    double frames = 0, wall = 0;
    PeerPass last;
    for (auto _ : state) {
        last = peerPass();
        if (last.wallSeconds < 0) {
            state.SkipWithError("the peer gave no report (is it installed?)");
            return;
        }
        state.SetIterationTime(last.wallSeconds);
        wall += last.wallSeconds;
        frames += last.framesEachRegion;
    }
    state.counters["frames_per_s"] = wall > 0 ? frames / wall : 0.0;
    state.counters["frames_shown"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
    state.counters["objects"] = last.objects;
    state.counters["triangles"] = last.triangles;
}
BENCHMARK(BM_PlaybackPassPeer)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace playback_bench
