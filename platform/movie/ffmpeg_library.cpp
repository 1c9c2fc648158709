/*
 * Opens FFmpeg's shared libraries and fills a table of function pointers from them. The work
 * happens once, in a function-local static, so a failure is kept with its message and not tried
 * again. loadFfmpeg must have succeeded before ffmpeg() hands out a usable table.
 */
#include "platform/movie/ffmpeg_library.h"

#include <dlfcn.h>

#include <iterator>

namespace plat::movie_detail {

namespace {

// The sonames of the versions our headers describe: another major version has other layouts.
constexpr const char* kLibraries[] = {
    "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR),
    "libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR),
    "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR),
    "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR),
};

struct Loaded {
    FfmpegLibrary table;
    bool ok = false;
    std::string message;
};

Loaded load() {
    Loaded loaded;
    void* handles[std::size(kLibraries)] = {};
    // libavutil comes first because the other three need it; one missing library ends the load
    // with ok still false.
    for (size_t i = 0; i < std::size(kLibraries); ++i) {
        // Loaded for good: FFmpeg keeps global state, and the table is used until exit.
        handles[i] = dlopen(kLibraries[i], RTLD_NOW | RTLD_LOCAL);
        if (handles[i] == nullptr) {
            const char* why = dlerror();
            loaded.message = std::string("the movie library ") + kLibraries[i] +
                             " cannot be loaded" + (why != nullptr ? std::string(": ") + why : "");
            return loaded;
        }
    }
    auto find = [&](const char* name) -> void* {
        for (void* handle : handles) {
            if (void* symbol = dlsym(handle, name)) return symbol;
        }
        loaded.message = std::string("the movie libraries lack the function ") + name;
        return nullptr;
    };
// Expands to one lookup per name in FF_MOVIE_FUNCTIONS; the return leaves load() at the first
// missing function, with the message find wrote.
#define FF_MOVIE_LOOKUP(name)                                             \
    loaded.table.name = reinterpret_cast<decltype(&::name)>(find(#name)); \
    if (loaded.table.name == nullptr) return loaded;
    FF_MOVIE_FUNCTIONS(FF_MOVIE_LOOKUP)
#undef FF_MOVIE_LOOKUP
    loaded.ok = true;
    return loaded;
}

const Loaded& loadedOnce() {
    static const Loaded loaded = load();
    return loaded;
}

}  // namespace

const FfmpegLibrary* loadFfmpeg(std::string* message) {
    const Loaded& loaded = loadedOnce();
    if (!loaded.ok) {
        if (message != nullptr) *message = loaded.message;
        return nullptr;
    }
    return &loaded.table;
}

// Checks nothing: after a failed load, pointers in this table may be null.
const FfmpegLibrary& ffmpeg() {
    return loadedOnce().table;
}

}  // namespace plat::movie_detail
