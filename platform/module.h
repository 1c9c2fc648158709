#pragma once

#include <string>

namespace plat {

// The load address of the program image that holds this code; null when it cannot be found.
const void* ownModuleBase();
// The absolute path of the running executable (/proc/self/exe); empty when it cannot be read.
std::string executablePath();

}  // namespace plat
