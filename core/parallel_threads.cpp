#include "core/parallel_threads.h"

#include <omp.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/processors.h"

int idleThreadsFrom(int processors, int runnable, double oneMinuteLoad, int ours, int most) {
    most = std::max(1, most);
    if (runnable <= 0 && oneMinuteLoad <= 0.0) return most;
    // Our own asking thread is not load; nor is what our own threads may have added to the
    // average.
    const int now = std::max(0, runnable - 1);
    const int lately = static_cast<int>(std::max(0.0, oneMinuteLoad - std::max(0, ours)));
    return std::clamp(processors - std::max(now, lately), 1, most);
}

int idleProcessorThreads(int looks) {
    const int most = std::max(1, omp_get_max_threads());
    // The runnable count flickers from one moment to the next: the least of a few looks, a
    // millisecond apart, is what stays busy.
    int runnable = 0;
    for (int look = 0; look < std::max(1, looks); ++look) {
        if (look > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const int seen = plat::runnableThreadCount();
        if (seen <= 0) break;
        runnable = runnable == 0 ? seen : std::min(runnable, seen);
    }
    return idleThreadsFrom(plat::usableProcessorCount(), runnable, plat::oneMinuteLoad(), most,
                           most);
}

int fitThreadsToIdleProcessors() {
    const char* chosen = std::getenv("OMP_NUM_THREADS");
    if (chosen != nullptr && *chosen != '\0') return std::max(1, omp_get_max_threads());
    const int threads = idleProcessorThreads();
    omp_set_num_threads(threads);
    return threads;
}

int threadsForItems(int items) {
    if (items <= 1) return 1;
    const char* chosen = std::getenv("OMP_NUM_THREADS");
    const bool usersCount = chosen != nullptr && *chosen != '\0';
    const int threads = usersCount ? std::max(1, omp_get_max_threads()) : idleProcessorThreads(1);
    return std::min(threads, items);
}
