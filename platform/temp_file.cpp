#include "platform/temp_file.h"

#include <stdlib.h>
#include <unistd.h>

#include <vector>

#include "platform/file_system.h"

namespace plat {

std::string temporaryFolder() {
    const char* env = ::getenv("TMPDIR");
    std::string folder = env != nullptr && env[0] != '\0' && isFolder(env) ? env : "/tmp";
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

bool createUniqueFile(const std::string& folder, const std::string& prefix, std::string& path) {
    path.clear();
    std::string name = folder.empty() ? temporaryFolder() : folder;
    if (name.back() != '/') name += '/';
    name += prefix;
    name += "XXXXXX";
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back('\0');
    // mkstemp makes the name and the file in one step, so no other process can take the name
    // between the two.
    const int fd = ::mkstemp(buffer.data());
    if (fd < 0) return false;
    ::close(fd);
    path = buffer.data();
    return true;
}

}  // namespace plat
