/*
 * Answers questions about processors and load straight from the Linux kernel on each call, keeping
 * no state, and turns failures into the fallback values 1 or 0.
 */
#include "platform/processors.h"

#include <sched.h>
#include <unistd.h>

#include <cstdio>

namespace plat {

int usableProcessorCount() {
    cpu_set_t set;
    CPU_ZERO(&set);
    // Affinity comes first because a process pinned to 2 of 16 processors should get 2; the online
    // count serves only when this call fails.
    if (::sched_getaffinity(0, sizeof set, &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0) return count;
    }
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<int>(online) : 1;
}

int runnableThreadCount() {
    // The fourth field of the load line is "runnable/existing" scheduling entities.
    std::FILE* file = std::fopen("/proc/loadavg", "r");
    if (file == nullptr) return 0;
    double averages[3] = {0.0, 0.0, 0.0};
    int runnable = 0;
    int existing = 0;
    const int read = std::fscanf(file, "%lf %lf %lf %d/%d", &averages[0], &averages[1],
                                 &averages[2], &runnable, &existing);
    std::fclose(file);
    return read == 5 && runnable > 0 ? runnable : 0;
}

double oneMinuteLoad() {
    std::FILE* file = std::fopen("/proc/loadavg", "r");
    if (file == nullptr) return 0.0;
    double average = 0.0;
    const int read = std::fscanf(file, "%lf", &average);
    std::fclose(file);
    return read == 1 && average > 0.0 ? average : 0.0;
}

}  // namespace plat
