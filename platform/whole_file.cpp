/*
 * Has a caller fill a hidden sibling of the target, then renames it over the target, so the
 * target's name never points at a half-written file.
 */
#include "platform/whole_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace plat {

std::string partialFilePath(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    // "out/a.png" gives nameStart 4 and "out/.partial-a.png"; a bare name starts at 0.
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    return path.substr(0, nameStart) + ".partial-" + path.substr(nameStart);
}

bool replaceWithPartial(const std::string& partial, const std::string& path, std::string* why) {
    if (std::rename(partial.c_str(), path.c_str()) == 0) return true;
    // Read before unlink, which may set errno itself.
    if (why != nullptr) *why = std::strerror(errno);
    ::unlink(partial.c_str());
    return false;
}

bool writeFileWhole(const std::string& path, const std::function<bool(const std::string&)>& write,
                    std::string* why) {
    const std::string partial = partialFilePath(path);
    if (!write(partial)) {
        ::unlink(partial.c_str());
        return false;
    }
    return replaceWithPartial(partial, path, why);
}

}  // namespace plat
