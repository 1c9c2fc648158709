// Feeds arbitrary bytes to the swatch file reader as one of the four kinds of swatch (the first
// byte picks the kind, the rest is the file). A swatch that reads into a record with its member
// must write, read back into a fresh record and write again unchanged.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/alert_message.h"
#include "project/libraries/lumi_light_style.h"
#include "project/libraries/lumi_lighting_style.h"
#include "project/libraries/lumi_material_style.h"
#include "project/libraries/lumi_object_style.h"
#include "project/libraries/style_managers.h"
#include "project/libraries/swatch_library_files.h"
#include "project/libraries/swatch_library_loaders.h"
#include "scene/light.h"
#include "scene/scene_member.h"
#include "scene/scene_x.h"
#include "startup/program_startup.h"
#include "tests/fuzz/fuzz_scratch.h"

namespace swatch_fuzz {

void quiet(const char* /*text*/, vlWindow* /*owner*/) {}

std::unique_ptr<LumiStyle> newRecord(int kind, SceneX* scratch) {
    switch (kind) {
        case 0:
            return std::make_unique<LumiMaterialStyle>(scratch);
        case 1:
            return std::make_unique<LumiObjectStyle>(scratch);
        case 2:
            return std::make_unique<LumiLightStyle>(scratch);
        default:
            return std::make_unique<LumiLightingStyle>(scratch, nullptr);
    }
}

// A swatch read into its own scratch scene; a Name line lists the record in its bin, which the
// record leaves again, as the loaders do.
struct ReadSwatch {
    std::unique_ptr<SceneX> scene = std::make_unique<SceneX>();
    std::unique_ptr<LumiStyle> record;
    int result = -1;

    ReadSwatch(int kind, const char* path) : record(newRecord(kind, scene.get())) {
        result = readSwatchFile(path, *record);
        for (LumiStyleManager* manager :
             {static_cast<LumiStyleManager*>(styleManagers().materials),
              static_cast<LumiStyleManager*>(styleManagers().objectStyles),
              static_cast<LumiStyleManager*>(styleManagers().lights),
              static_cast<LumiStyleManager*>(styleManagers().lightingStyles)}) {
            if (std::unique_ptr<LumiStyle> listed = manager->list().release(record.get()))
                (void)listed.release();
        }
        // As the loaders do: the record shows the first member of its kind the file brought.
        SceneMember* member = nullptr;
        if (kind == 0 && scene->materialCount() > 0) member = scene->material(0);
        if (kind == 1 && scene->objectStyleCount() > 0) member = scene->objectStyle(0);
        if (kind == 2 && scene->lightCount() > 0) member = scene->light(0);
        if (member != nullptr) record->setNameHandle(member->nameHandle(), nullptr);
    }
    ~ReadSwatch() {
        // The record names a member of its scene: it goes first.
        record.reset();
        scene.reset();
    }
};

std::string write(LumiStyle& record) {
    return fuzz_scratch::writeThroughFolder("ff_swatch_fuzz", [&record](const char* path) {
        std::string reason;
        return saveLibraryFile(
            path, nullptr, [&record](CommandIO* io) { return record.writeCommands(io); }, reason);
    });
}

}  // namespace swatch_fuzz

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    fuzz_scratch::silenceStandardOutput();
    fuzz_scratch::useOwnHome();
    startProgram();
    setAlertMessageHandler(swatch_fuzz::quiet);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace swatch_fuzz;
    if (size < 1) return 0;
    const int kind = data[0] % 4;
    fuzz_scratch::ScratchFile input("ff_swatch_in");
    if (!input.usable() || !input.assign(data + 1, size - 1)) return 0;
    std::string first;
    {
        ReadSwatch read(kind, input.path());
        if (read.result != 0 || !read.record->hasMember()) return 0;
        first = write(*read.record);
    }
    if (first.empty()) return 0;
    fuzz_scratch::ScratchFile written("ff_swatch_out");
    if (!written.usable() || !written.assign(first.data(), first.size())) return 0;
    ReadSwatch again(kind, written.path());
    const bool readBack = again.result == 0 && again.record->hasMember();
    const std::string second = readBack ? write(*again.record) : std::string();
    fuzz_scratch::requireFixpoint("swatch", readBack, first, second);
    return 0;
}
