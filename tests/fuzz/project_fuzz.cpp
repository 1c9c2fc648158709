// Feeds arbitrary bytes to the project reader as a project file, or as a preference file when the
// first byte is odd ("Prefs" files go through the same reader with the preference switch set).
// Whatever reads is written, read back into a fresh manager and written again: the two writes
// must be the same bytes.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/a_file_io.h"
#include "core/alert_message.h"
#include "project/lumi_scene_manager.h"
#include "project/project_files.h"
#include "project/project_prefs.h"
#include "scene/scene_x.h"
#include "startup/program_startup.h"
#include "tests/fuzz/fuzz_scratch.h"

namespace project_fuzz {

void quiet(const char* /*text*/, vlWindow* /*owner*/) {}

fuzz_scratch::ScratchFile& scratch() {
    static fuzz_scratch::ScratchFile file("ff_projectfuzz_in");
    return file;
}

bool loaded(int result) {
    return result == 0 || result == -3;
}

// A fresh manager with its two scenes, reading preferences or a project.
std::unique_ptr<LumiSceneManager> newManager(bool prefs) {
    auto manager = std::make_unique<LumiSceneManager>();
    manager->loadingPrefs = prefs;
    return manager;
}

bool read(LumiSceneManager& manager, const std::string& text) {
    if (!scratch().assign(text.data(), text.size())) return false;
    return loaded(loadProject(manager, scratch().path(), true));
}

std::string write(LumiSceneManager& manager, bool prefs) {
    return fuzz_scratch::writeThroughFolder("ff_projectfuzz", [&](const char* path) {
        return prefs ? writePrefsFile(manager, path) : writeProjectFile(manager, path, true);
    });
}

}  // namespace project_fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_scratch::silenceStandardOutput();
    fuzz_scratch::useOwnHome();
    startProgramOrExit();
    setAlertMessageHandler(project_fuzz::quiet);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace project_fuzz;
    if (size == 0) return 0;
    const bool prefs = (data[0] & 1) != 0;
    const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
    // Each input starts from the same preferences, whatever the last one set.
    projectPrefs() = ProjectPrefs{};
    auto manager = newManager(prefs);
    if (!read(*manager, input)) return 0;
    // A project cut short before its scene block ended is none to keep: opening it gives the
    // default project instead, which this read alone does not make.
    if (!prefs && (manager->scene() == nullptr || !manager->scene()->blockRead())) return 0;
    const std::string first = write(*manager, prefs);
    if (first.empty()) return 0;
    projectPrefs() = ProjectPrefs{};
    auto again = newManager(prefs);
    const bool readBack = read(*again, first);
    const std::string second = readBack ? write(*again, prefs) : std::string();
    fuzz_scratch::requireFixpoint(prefs ? "preference file" : "project file", readBack, first,
                                  second);
    return 0;
}
