#include "core/parallel_threads.h"

#include <omp.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/processors.h"

int idleProcessorThreads(int looks) {
    const int most = std::max(1, omp_get_max_threads());
    const int processors = plat::usableProcessorCount();
    // The runnable count flickers from one moment to the next: the least of a few looks, a
    // millisecond apart, is what stays busy. Our own looking thread is not load.
    int busy = -1;
    for (int look = 0; look < std::max(1, looks); ++look) {
        if (look > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const int runnable = plat::runnableThreadCount();
        if (runnable <= 0) return most;
        busy = busy < 0 ? runnable - 1 : std::min(busy, runnable - 1);
    }
    return std::clamp(processors - busy, 1, most);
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
