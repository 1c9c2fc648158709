// Feeds arbitrary bytes to the object-file reader (.vlo) with the real member classes. Whatever
// objects it brings into a scene are exported, imported into a fresh scene and exported again:
// the exported file must import back and the two exports must be the same bytes. The reader's
// budget keeps a short file from growing without bound.

#include <cstdint>
#include <string>

#include "core/alert_message.h"
#include "core/dyn_array.h"
#include "objects/object_classes.h"
#include "render/objectfile/object_file.h"
#include "scene/member_class_registry.h"
#include "scene/object.h"
#include "scene/root.h"
#include "scene/scene_x.h"
#include "tests/fuzz/fuzz_scratch.h"
#include "text/character_objects.h"
#include "text/text_classes.h"

namespace object_file_fuzz {

void quiet(const char* /*text*/, vlWindow* /*owner*/) {}

fuzz_scratch::ScratchFile& scratch(int i) {
    static fuzz_scratch::ScratchFile files[2] = {fuzz_scratch::ScratchFile("ff_vlofuzz_in"),
                                                 fuzz_scratch::ScratchFile("ff_vlofuzz_out")};
    return files[i];
}

// The objects as the exporter saves them (a safe save, so through a real folder).
std::string exported(SceneX& scene, DynArray<Object*>& objects) {
    return fuzz_scratch::writeThroughFolder(
        "ff_vlofuzz", [&](const char* path) { return exportObjectFile(&scene, path, objects); });
}

}  // namespace object_file_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace object_file_fuzz;
    static const bool ready = [] {
        registerSceneMemberClasses(MemberClassRegistry::instance());
        registerObjectClasses();
        registerTextClasses();
        setAlertMessageHandler(quiet);
        fuzz_scratch::silenceStandardOutput();
        return true;
    }();
    (void)ready;
    if (!scratch(0).assign(data, size)) return 0;
    SceneX scene;
    DynArray<Object*> read(0, 10);
    if (importObjectFile(&scene, scratch(0).path(), scene.root(), read) != 0) return 0;
    const std::string first = exported(scene, read);
    if (!scratch(1).assign(first.data(), first.size())) return 0;
    SceneX again;
    DynArray<Object*> readBack(0, 10);
    const bool back = importObjectFile(&again, scratch(1).path(), again.root(), readBack) == 0 &&
                      readBack.count() == read.count();
    const std::string second = back ? exported(again, readBack) : std::string();
    fuzz_scratch::requireFixpoint("object file", back, first, second);
    return 0;
}
