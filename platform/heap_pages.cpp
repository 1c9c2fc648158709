#include "platform/heap_pages.h"

#include <sys/auxv.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace plat {

namespace {

// Huge pages for the heap; the C library advises them only for growth of at least one huge page,
// so the heap also grows 32 MB ahead (address space only: untouched pages cost nothing).
constexpr const char* kHeapSettings[] = {"glibc.malloc.hugetlb=1", "glibc.malloc.top_pad=33554432"};
// Set before the restart: if the C library dropped the tunables again (a set-user-ID start does),
// the restarted process must not restart once more.
constexpr const char* kRestartedMark = "FF_HEAP_RESTARTED";

// Whether the colon-separated name=value list names `name` (as a whole name).
bool namesTunable(const std::string& list, const std::string& name) {
    for (std::size_t at = 0; at < list.size();) {
        std::size_t end = list.find(':', at);
        if (end == std::string::npos) end = list.size();
        if (end - at > name.size() && list.compare(at, name.size(), name) == 0 &&
            list[at + name.size()] == '=')
            return true;
        at = end + 1;
    }
    return false;
}

}  // namespace

std::string heapTunablesWithHugePages(const char* current) {
    const std::string given = current != nullptr ? current : "";
    std::string result = given;
    for (const char* setting : kHeapSettings) {
        const std::string text(setting);
        // The user's own value of a setting stands.
        if (namesTunable(given, text.substr(0, text.find('=')))) continue;
        result += result.empty() ? text : ":" + text;
    }
    return result == given ? std::string() : result;
}

void restartWithHugePageHeap(const char* program, char** argv) {
    if (std::getenv(kRestartedMark) != nullptr) return;
    if (getauxval(AT_SECURE) != 0) return;
    const char* before = std::getenv("GLIBC_TUNABLES");
    const bool hadTunables = before != nullptr;
    const std::string previous = hadTunables ? before : "";
    const std::string tunables = heapTunablesWithHugePages(before);
    if (tunables.empty()) return;
    if (setenv(kRestartedMark, "1", 1) == 0 && setenv("GLIBC_TUNABLES", tunables.c_str(), 1) == 0)
        execv(program, argv);
    // Not run again: carry on as started, with nothing of the attempt left in the environment.
    if (hadTunables)
        setenv("GLIBC_TUNABLES", previous.c_str(), 1);
    else
        unsetenv("GLIBC_TUNABLES");
    unsetenv(kRestartedMark);
}

void adviseHugePagesWithin(void* data, std::size_t bytes) noexcept {
#ifdef MADV_HUGEPAGE
    constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t end = (start + bytes) & ~(kHugePage - 1);
    if (data != nullptr && end > first)
        madvise(reinterpret_cast<void*>(first), static_cast<std::size_t>(end - first),
                MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

}  // namespace plat
