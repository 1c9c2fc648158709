/*
 * Finds the running program's place in memory, its path on disk and the functions of its loaded
 * libraries, by asking the dynamic linker and /proc.
 */
#include "platform/module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <vector>

namespace plat {

const void* ownModuleBase() {
    Dl_info info{};
    if (::dladdr(reinterpret_cast<const void*>(&ownModuleBase), &info) == 0) return nullptr;
    return info.dli_fbase;
}

std::string executablePath() {
    // The link's target may be longer than any fixed guess; grow until it fits.
    for (std::size_t size = 256; size <= 65536; size *= 2) {
        std::vector<char> buffer(size);
        const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), size);
        if (n < 0) return std::string();
        // readlink cuts silently and adds no terminator, so a count equal to the size may be a
        // truncated path.
        if (static_cast<std::size_t>(n) < size)
            return std::string(buffer.data(), static_cast<std::size_t>(n));
    }
    return std::string();
}

void* loadedFunction(const char* name) {
    if (name == nullptr || *name == '\0') return nullptr;
    return ::dlsym(RTLD_DEFAULT, name);
}

}  // namespace plat
