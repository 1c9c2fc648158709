#pragma once

#include <string>

namespace plat {

// The load address of the program image that holds this code; null when it cannot be found.
const void* ownModuleBase();
// The absolute path of the running executable (/proc/self/exe); empty when it cannot be read.
std::string executablePath();
// The address of a function of a library the program has loaded (one the libraries it links
// bring along), found by its exported name; null when no loaded library exports it.
void* loadedFunction(const char* name);

}  // namespace plat
