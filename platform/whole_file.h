#pragma once

#include <functional>
#include <string>

namespace plat {

// Files the program writes (pictures, movies, scenes, logs) are written under a temporary name
// beside their own and take their name only once whole: a write that fails (a full disk) or is
// stopped leaves no cut file, and an older file of that name stays as it was until it is replaced.

// The temporary name a file is written under, in the file's own folder (so the final move is a
// rename within one file system).
std::string partialFilePath(const std::string& path);

// Writes the file through write(temporary path), then moves it over path. False when write
// returned false or the move failed; the temporary file is then removed, and why (when given)
// holds the move's reason (a failed write keeps the reason write gave it).
bool writeFileWhole(const std::string& path, const std::function<bool(const std::string&)>& write,
                    std::string* why = nullptr);

// Moves a finished temporary file over path (replacing what is there); false with the system's
// reason in why, the temporary file removed.
bool replaceWithPartial(const std::string& partial, const std::string& path,
                        std::string* why = nullptr);

}  // namespace plat
