#include "platform/thread_runtime.h"

#include <sys/stat.h>
#include <unistd.h>

namespace plat {

std::string threadRuntimeRegistrationFile(const std::string& folder) {
    return folder + "/__KMP_REGISTERED_LIB_" + std::to_string(::getpid()) + "_" +
           std::to_string(::getuid());
}

void dropEmptyThreadRuntimeRegistration(const std::string& folder) {
    const std::string file = threadRuntimeRegistrationFile(folder);
    struct stat found {};
    // No other live process has this id: an empty file under it was left by a dead one.
    if (::lstat(file.c_str(), &found) == 0 && S_ISREG(found.st_mode) && found.st_size == 0)
        ::unlink(file.c_str());
}

}  // namespace plat
