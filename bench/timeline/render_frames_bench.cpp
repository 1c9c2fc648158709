// ffdev render-frames on the animated title: 30 frames of the letters in flight at 320 x 180 into
// an AVI, on one thread and on all of them; frames per second as items.

#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace render_frames_bench_detail {

void BM_RenderFramesOfTheAnimatedTitle(benchmark::State& state) {
    // -1: the program's own choice (the processors other programs leave idle).
    const int threads = state.range(0) > 0 ? static_cast<int>(state.range(0))
                                           : static_cast<int>(std::thread::hardware_concurrency());
    const std::string out = "/tmp/ff_render_frames_bench_" + std::to_string(getpid()) + ".avi";
    const std::string chosen =
        state.range(0) < 0 ? std::string() : "OMP_NUM_THREADS=" + std::to_string(threads) + " ";
    const std::string command =
        chosen + "'" + FF_FFDEV_PATH + "' render-frames '" + FF_EXAMPLES_DIR +
        "/anim_title.vlscene' '|CamAlt1' 320 180 30 59 '" + out + "' >/dev/null 2>&1";
    for (auto _ : state) {
        const int status = std::system(command.c_str());
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("ffdev render-frames failed");
            break;
        }
    }
    std::remove(out.c_str());
    state.SetItemsProcessed(state.iterations() * 30);
    state.counters["threads"] = state.range(0) < 0 ? 0 : threads;
}
// 0: every thread of the machine; -1: as many as ffdev itself takes.
BENCHMARK(BM_RenderFramesOfTheAnimatedTitle)
    ->Arg(1)
    ->Arg(0)
    ->Arg(-1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace render_frames_bench_detail
