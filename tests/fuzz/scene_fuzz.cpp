// Feeds arbitrary bytes to the scene loader, as a memory block through MemCmdIO (a scene block
// after its "begin SceneX") and as a scene file through AFileIO (the scene as the file's root);
// whatever was read is merged into a second scene, cloned, and both are written back.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/a_file_io.h"
#include "core/alert_message.h"
#include "core/command_io.h"
#include "core/mem_cmd_io.h"
#include "platform/memory_block.h"
#include "scene/camera.h"
#include "scene/light.h"
#include "scene/member_class_registry.h"
#include "scene/scene_loader.h"
#include "scene/scene_x.h"
#include "tests/fuzz/fuzz_scratch.h"
#include "tests/scene/scene_test_members.h"

namespace scene_fuzz {

// Objects and flag clusters stand in for the object library's classes.
void registerClasses() {
    MemberClassRegistry& registry = MemberClassRegistry::instance();
    MemberClass objects;
    objects.create = scene_test_members::createTestObject;
    registry.registerClass("ObjectX", objects);
    registry.registerClass(kFlagClusterToken, scene_test_members::testClusterClass());
}

void quiet(const char* /*text*/, vlWindow* /*owner*/) {}

void writeBack(SceneX& scene) {
    plat::MemoryBlock block;
    if (!block.allocate(256)) return;
    MemCmdIO io(nullptr);
    io.attachWrite(&block, 0);
    scene.setWriteAll(true);
    scene.writeObject(&io);
    io.finishWrite();
}

// Merges the loaded scene into a fresh one, renaming every clash, clones each camera and light
// under its own name, and writes both back.
void exercise(SceneX& loaded, bool keep) {
    SceneX merged("merged");
    copyMembersInto(
        &merged, &loaded, [](SceneMember*, SceneMember*) { return 0x14; }, nullptr, keep);
    copyMembersInto(
        &merged, &loaded, [](SceneMember*, SceneMember*) { return 0x12; }, nullptr, keep);
    for (int i = 0; i < loaded.cameraCount(); ++i)
        cloneMemberUnique(&merged, loaded.camera(i));
    for (int i = 0; i < loaded.lightCount(); ++i)
        mergeMember(&merged, loaded.light(i), i % 6, "light");
    merged.connectAllPorts();
    writeBack(loaded);
    writeBack(merged);
}

const std::string& scratchPath() {
    static const std::string path = fuzz_scratch::newScratchFile("/tmp/ff_scenefuzz_XXXXXX");
    return path;
}

}  // namespace scene_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace scene_fuzz;
    static const bool ready = [] {
        registerClasses();
        setAlertMessageHandler(quiet);
        return true;
    }();
    (void)ready;
    // Corpus files start with "begin SceneX"; the memory read starts behind it when it is there.
    size_t skip = 0;
    static const char kBegin[] = "begin SceneX\n";
    if (size >= sizeof kBegin - 1 && std::memcmp(data, kBegin, sizeof kBegin - 1) == 0)
        skip = sizeof kBegin - 1;
    {
        plat::MemoryBlock block;
        const size_t n = size - skip;
        if (block.allocate(n == 0 ? 1 : n)) {
            if (n > 0) {
                std::memcpy(block.lock(), data + skip, n);
                block.unlock();
            }
            MemCmdIO io(nullptr);
            io.attachRead(&block, 0);
            if (SceneX* scene = loadScene(&io, nullptr)) {
                exercise(*scene, size % 2 == 0);
                delete scene;
            }
        }
    }
    {
        const std::string& path = scratchPath();
        if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
            if (size > skip) std::fwrite(data + skip, 1, size - skip, f);
            std::fclose(f);
            SceneX scene;
            const int r = loadSceneFile(path.c_str(), &scene, size % 3 == 0);
            if (r == 0 || r == -3) exercise(scene, size % 2 != 0);
        }
    }
    return 0;
}
