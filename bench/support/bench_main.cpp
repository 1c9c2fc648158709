// Every benchmark program starts as the product's programs do: with the heap on huge pages, so
// first-touch figures are what a user of the program sees.

#include <benchmark/benchmark.h>

#include "platform/heap_pages.h"

int main(int argc, char** argv) {
    plat::restartWithHugePageHeap("/proc/self/exe", argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
