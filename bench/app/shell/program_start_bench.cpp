// The program as a user starts it on the bundled project, under the X server of DISPLAY (Xvfb
// serves): from its start to its first drawn-and-idle mark, the splash included.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace program_start_bench {

// The CPU time one thread of a process has used so far, in seconds; -1 when it cannot be read.
double threadCpuSeconds(pid_t pid, pid_t thread) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(thread) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    long ticks = 0;
    // After the name: state is field 3, utime 14 and stime 15.
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i >= 14) ticks += std::strtol(field.c_str(), nullptr, 10);
    }
    return static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

struct Start {
    double wallSeconds = -1;  // -1: no idle mark came
    double cpuSeconds = 0;    // every thread of the process
    double mainThreadSeconds = 0;
};

// Starts the program on the project with the home folder, waits for its first idle mark (two
// minutes at most) and stops it. With a screenshot path the program starts as a screenshot run,
// which leaves the splash out.
Start startOnce(const std::string& project, const std::string& home,
                const std::string& screenshot = std::string()) {
    Start result;
    int marks[2];
    if (pipe(marks) != 0) return result;
    const auto began = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) return result;
    if (pid == 0) {
        close(marks[0]);
        setenv("FACETFORGE_IDLE_FD", std::to_string(marks[1]).c_str(), 1);
        setenv("FACETFORGE_HOME", home.c_str(), 1);
        // This benchmark runs with its heap restarted on huge pages; the program must start as a
        // user's does and make that choice itself.
        unsetenv("GLIBC_TUNABLES");
        unsetenv("FF_HEAP_RESTARTED");
        const int quiet = open("/dev/null", O_WRONLY);
        if (quiet >= 0) {
            dup2(quiet, 1);
            dup2(quiet, 2);
        }
        if (screenshot.empty())
            execl(FF_FACETFORGE_PATH, FF_FACETFORGE_PATH, project.c_str(),
                  static_cast<char*>(nullptr));
        else
            execl(FF_FACETFORGE_PATH, FF_FACETFORGE_PATH, "--screenshot", screenshot.c_str(),
                  project.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(marks[1]);
    std::string seen;
    const auto until = began + std::chrono::minutes(2);
    while (seen.find('\n') == std::string::npos && std::chrono::steady_clock::now() < until) {
        pollfd ready{marks[0], POLLIN, 0};
        if (poll(&ready, 1, 200) <= 0) continue;
        char buf[256];
        const ssize_t n = read(marks[0], buf, sizeof buf);
        if (n <= 0) break;
        seen.append(buf, static_cast<size_t>(n));
    }
    if (seen.find('\n') != std::string::npos) {
        result.wallSeconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        result.mainThreadSeconds = threadCpuSeconds(pid, pid);
    }
    kill(pid, SIGKILL);
    rusage usage{};
    int status = 0;
    wait4(pid, &status, 0, &usage);
    close(marks[0]);
    result.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                        static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return result;
}

// Wall time from the start to the first idle mark, with the splash or without it (whose wait of
// one to two seconds is by design). The counters give the CPU time of the whole process
// (llvmpipe's threads included) and of its main thread. A first start (which fills an empty home
// with the delivered libraries) is made before the measured ones.
void startToFirstIdle(benchmark::State& state, bool splash) {
    if (std::getenv("DISPLAY") == nullptr) {
        state.SkipWithError("no X display: set DISPLAY (Xvfb serves)");
        return;
    }
    char pattern[] = "/tmp/ff_program_start_bench_XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        state.SkipWithError("no scratch folder");
        return;
    }
    const std::filesystem::path scratch = pattern;
    const std::string project = (scratch / "title.vlp").string();
    const std::string home = (scratch / "home").string();
    // Never written: the program is stopped at its first idle mark.
    const std::string screenshot = splash ? std::string() : (scratch / "shot.png").string();
    std::filesystem::copy_file(std::string(FF_EXAMPLES_DIR) + "/title.vlp", project);
    std::filesystem::create_directories(home);
    if (startOnce(project, home, screenshot).wallSeconds < 0) {
        state.SkipWithError("the program gave no idle mark (is it built, is DISPLAY served?)");
        std::filesystem::remove_all(scratch);
        return;
    }
    double cpu = 0;
    double mainThread = 0;
    for (auto _ : state) {
        const Start s = startOnce(project, home, screenshot);
        if (s.wallSeconds < 0) {
            state.SkipWithError("the program gave no idle mark");
            break;
        }
        state.SetIterationTime(s.wallSeconds);
        cpu += s.cpuSeconds;
        mainThread += s.mainThreadSeconds;
    }
    state.counters["cpu_s"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
    state.counters["main_thread_cpu_s"] =
        benchmark::Counter(mainThread, benchmark::Counter::kAvgIterations);
    std::filesystem::remove_all(scratch);
}

// The splash included: the project read, the panels made and the frame window drawn after it.
void BM_ProgramStartToFirstIdle(benchmark::State& state) {
    startToFirstIdle(state, true);
}
BENCHMARK(BM_ProgramStartToFirstIdle)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The same start without the splash: what the program's own work costs.
void BM_ProgramStartToFirstIdleWithoutSplash(benchmark::State& state) {
    startToFirstIdle(state, false);
}
BENCHMARK(BM_ProgramStartToFirstIdleWithoutSplash)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace program_start_bench
