#pragma once

#include <string>

namespace plat {

// The OpenMP runtime registers each process in a shared-memory file named after the process's id
// and user, and reads a file it finds under that name as a neighbour's registration. A process
// killed between creating the file and sizing it leaves it empty; once the id comes round again
// (ids wrap at a few tens of thousands), the runtime of the process given it faults on reading the
// empty file at its first parallel loop. Removes this process's registration file when it is
// empty, so that the runtime makes a new one; a sized file (a live registration, or one the
// runtime itself finds stale) is left to the runtime. Call before the first parallel loop.
// folder: where the runtime keeps the files (the shared-memory file system).
void dropEmptyThreadRuntimeRegistration(const std::string& folder = "/dev/shm");

// The file that names this process's registration in folder.
std::string threadRuntimeRegistrationFile(const std::string& folder);

}  // namespace plat
