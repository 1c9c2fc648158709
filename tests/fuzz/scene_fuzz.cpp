// Feeds arbitrary bytes to the scene loader, as a memory block through MemCmdIO (a scene block
// after its "begin SceneX") and as a scene file through AFileIO (the scene as the file's root),
// with the object library's real member classes: primitive and custom-geometry objects, profiles
// and extrusion styles. Whatever loads is written, read back and written again through the same
// carrier, and the two writes must be the same bytes; then it is merged into a second scene,
// cloned, and both are written back.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "core/a_file_io.h"
#include "core/alert_message.h"
#include "core/command_io.h"
#include "core/mem_cmd_io.h"
#include "geometry/input_profile2.h"
#include "objects/object_classes.h"
#include "objects/object_p.h"
#include "objects/object_x.h"
#include "objects/profile_i.h"
#include "objects/profile_l.h"
#include "platform/memory_block.h"
#include "scene/camera.h"
#include "scene/default_scene_services.h"
#include "scene/light.h"
#include "scene/member_class_registry.h"
#include "scene/scene_loader.h"
#include "scene/scene_x.h"
#include "startup/program_startup.h"
#include "tests/fuzz/fuzz_scratch.h"
#include "tests/fuzz/scene_fuzz_support.h"
#include "tests/scene/scene_test_members.h"
#include "text/text_block.h"
#include "text/text_classes.h"

namespace scene_fuzz {

using scene_fuzz_support::canReadBack;
using scene_fuzz_support::loaded;
using scene_fuzz_support::registerClasses;
using scene_fuzz_support::settleOneWayFields;

void quiet(const char* /*text*/, vlWindow* /*owner*/) {}

// The scene as a memory snapshot holds it: "begin SceneX" ... "end SceneX" and the end marker.
std::string writeMemory(SceneX& scene) {
    plat::MemoryBlock block;
    if (!block.allocate(256)) return std::string();
    MemCmdIO io(nullptr);
    io.attachWrite(&block, 0);
    scene.setWriteAll(true);
    scene.writeObject(&io);
    io.finishWrite();
    // The block ends with a zero byte after the text.
    std::string text(static_cast<const char*>(block.lock()), block.size() - 1);
    block.unlock();
    return text;
}

// A new scene read from the block (the stream standing after "begin SceneX"), or null.
SceneX* readMemory(const char* data, size_t size) {
    plat::MemoryBlock block;
    if (!block.allocate(size == 0 ? 1 : size)) return nullptr;
    if (size > 0) {
        std::memcpy(block.lock(), data, size);
        block.unlock();
    }
    MemCmdIO io(nullptr);
    io.attachRead(&block, 0);
    return loadScene(&io, nullptr);
}

// The scene as the scene file writer saves it, copied into the scratch file for reading back.
std::string writeFile(SceneX& scene, fuzz_scratch::ScratchFile& scratch) {
    scene.setWriteAll(true);
    const std::string text = fuzz_scratch::writeThroughFolder(
        "ff_scenefuzz", [&](const char* path) { return writeSceneFile(path, &scene); });
    scratch.assign(text.data(), text.size());
    return text;
}

fuzz_scratch::ScratchFile& scratch(int i) {
    static fuzz_scratch::ScratchFile files[3] = {fuzz_scratch::ScratchFile("ff_scenefuzz_in"),
                                                 fuzz_scratch::ScratchFile("ff_scenefuzz_out1"),
                                                 fuzz_scratch::ScratchFile("ff_scenefuzz_out2")};
    return files[i];
}

// The end marker may stop a read inside a member's block, whose end handling then never runs (an
// outline keeps a closed flag that its curve ends contradict until a later read settles it).
// Inputs holding the marker are therefore compared one write-and-read later.

// Writes the loaded scene as a memory block, reads that back and writes it again: the two writes
// must be the same bytes.
void memoryFixpoint(SceneX& scene, bool settleFirst) {
    settleOneWayFields(scene);
    // The block is read from behind its "begin SceneX" line.
    auto readBack = [](const std::string& written) {
        const size_t body = written.find('\n') + 1;
        return std::unique_ptr<SceneX>(readMemory(written.data() + body, written.size() - body));
    };
    std::string first = writeMemory(scene);
    std::unique_ptr<SceneX> again = readBack(first);
    if (settleFirst && again) {
        first = writeMemory(*again);
        again = readBack(first);
    }
    const std::string second = again ? writeMemory(*again) : std::string();
    fuzz_scratch::requireFixpoint("scene block in memory", again != nullptr, first, second);
}

// The same through scene files.
void fileFixpoint(SceneX& scene, bool settleFirst) {
    settleOneWayFields(scene);
    std::string first = writeFile(scene, scratch(1));
    auto again = std::make_unique<SceneX>();
    bool readBack = loaded(loadSceneFile(scratch(1).path(), again.get(), false));
    if (settleFirst && readBack) {
        first = writeFile(*again, scratch(1));
        again = std::make_unique<SceneX>();
        readBack = loaded(loadSceneFile(scratch(1).path(), again.get(), false));
    }
    const std::string second = readBack ? writeFile(*again, scratch(2)) : std::string();
    fuzz_scratch::requireFixpoint("scene file", readBack, first, second);
}

// Merges the loaded scene into a fresh one, renaming every clash, clones each camera and light
// under its own name, and writes both back.
void exercise(SceneX& scene, bool keep) {
    SceneX merged("merged");
    copyMembersInto(
        &merged, &scene, [](SceneMember*, SceneMember*) { return 0x14; }, nullptr, keep);
    copyMembersInto(
        &merged, &scene, [](SceneMember*, SceneMember*) { return 0x12; }, nullptr, keep);
    for (int i = 0; i < scene.cameraCount(); ++i)
        cloneMemberUnique(&merged, scene.camera(i));
    for (int i = 0; i < scene.lightCount(); ++i)
        mergeMember(&merged, scene.light(i), i % 6, "light");
    merged.connectAllPorts();
    writeMemory(scene);
    writeMemory(merged);
}

}  // namespace scene_fuzz

// The program starts before the first input: its start-up (libraries, the font list) is not an
// input's time, and on a loaded machine it alone passed the per-input time-out.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    using namespace scene_fuzz;
    registerClasses();
    setAlertMessageHandler(quiet);
    fuzz_scratch::silenceStandardOutput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace scene_fuzz;
    // Corpus files start with "begin SceneX"; the memory read starts behind it when it is there.
    size_t skip = 0;
    static const char kBegin[] = "begin SceneX\n";
    if (size >= sizeof kBegin - 1 && std::memcmp(data, kBegin, sizeof kBegin - 1) == 0)
        skip = sizeof kBegin - 1;
    const char* text = reinterpret_cast<const char*>(data) + skip;
    const size_t n = size - skip;
    const bool marker = std::string_view(text, n).find(kEndOfStream) != std::string_view::npos;
    if (SceneX* scene = readMemory(text, n)) {
        if (canReadBack(*scene)) memoryFixpoint(*scene, marker);
        exercise(*scene, size % 2 == 0);
        delete scene;
    }
    if (scratch(0).assign(text, n)) {
        SceneX scene;
        if (loaded(loadSceneFile(scratch(0).path(), &scene, size % 3 == 0))) {
            if (canReadBack(scene)) fileFixpoint(scene, marker);
            exercise(scene, size % 2 != 0);
        }
    }
    return 0;
}
