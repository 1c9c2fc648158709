// Feeds arbitrary bytes to the preset file reader as a gradient preset. A preset that reads (it
// names itself) must write, read back into a fresh preset and write again unchanged, whatever its
// thumbnail lines held.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/alert_message.h"
#include "materials/shaders/gradient.h"
#include "project/libraries/gradient_presets.h"
#include "project/libraries/lumi_preset_style.h"
#include "project/libraries/swatch_library_files.h"
#include "startup/program_startup.h"
#include "tests/fuzz/fuzz_scratch.h"

namespace preset_fuzz {

void quiet(const char* /*text*/, vlWindow* /*owner*/) {}

std::unique_ptr<LumiPresetStyle> newPreset() {
    return std::make_unique<LumiPresetStyle>("", std::make_unique<Gradient>());
}

std::string write(LumiPresetStyle& preset) {
    return fuzz_scratch::writeThroughFolder("ff_preset_fuzz", [&preset](const char* path) {
        std::string reason;
        return saveLibraryFile(
            path, &preset, [&preset](CommandIO* io) { return preset.writeCommands(io); }, reason);
    });
}

}  // namespace preset_fuzz

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    fuzz_scratch::silenceStandardOutput();
    fuzz_scratch::useOwnHome();
    startProgram();
    setAlertMessageHandler(preset_fuzz::quiet);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace preset_fuzz;
    fuzz_scratch::ScratchFile input("ff_preset_in");
    if (!input.usable() || !input.assign(data, size)) return 0;
    std::string first;
    {
        std::unique_ptr<LumiPresetStyle> read = newPreset();
        if (readPresetFile(input.path(), *read) != 0) return 0;
        first = write(*read);
    }
    if (first.empty()) return 0;
    fuzz_scratch::ScratchFile written("ff_preset_out");
    if (!written.usable() || !written.assign(first.data(), first.size())) return 0;
    std::unique_ptr<LumiPresetStyle> again = newPreset();
    const bool readBack = readPresetFile(written.path(), *again) == 0;
    const std::string second = readBack ? write(*again) : std::string();
    fuzz_scratch::requireFixpoint("preset", readBack, first, second);
    return 0;
}
