// Feeds arbitrary bytes to the scene loader, as a memory block through MemCmdIO (a scene block
// after its "begin SceneX") and as a scene file through AFileIO (the scene as the file's root);
// whatever was read is merged into a second scene, cloned, and both are written back.

#include <stdlib.h>
#include <unistd.h>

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
#include "scene/object_c.h"
#include "scene/scene_loader.h"
#include "scene/scene_x.h"
#include "tests/scene/scene_test_members.h"

namespace scene_fuzz {

using scene_test_members::TestObject;

// The flag cluster as the simulation library supplies it: "begin MaterialStack n" and "end".
class FuzzCluster : public ObjectC {
  public:
    FuzzCluster(Scene* scene, const char* name) : ObjectC(scene, name) { setUp(); }
    FuzzCluster(Scene* scene, const char* newName, const FuzzCluster& source)
        : ObjectC(scene, newName, source) {
        setUp();
    }
    FuzzCluster(Scene* scene, const FuzzCluster& source, MergeMode mode)
        : ObjectC(scene, source, mode) {
        setUp();
    }
    NameTable& commandTable() override {
        static NameTable table(kCommandTableBuckets);
        return table;
    }
    const char* className() const override { return kFlagClusterToken; }
    void* gradients(int /*quality*/) override { return nullptr; }
    int mapPartIndexOfChild(Object* /*child*/, int part) override { return part; }

  private:
    void setUp() {
        registerCommands();
        registerCommand("begin", readBegin);
        registerCommand("end", readBlockEnd);
    }
    static int readBegin(CommandIO* io, CommandEnabler* self) {
        char token[64];
        int index = -1;
        if (io->readToken(token, sizeof token) != 0 || std::strcmp(token, "MaterialStack") != 0)
            return -1;
        if (io->readOnOff(&index) != 0 || index < 0 || index > kMaxPartIndex) return -1;
        MaterialSet& set = static_cast<FuzzCluster*>(self)->materialSet(true);
        while (set.count() <= index)
            set.append(newMaterialStack());
        set.set(index, newMaterialStack());
        io->pushObject(set.at(index));
        return 0;
    }
};

// Objects and flag clusters stand in for the object library's classes.
void registerClasses() {
    MemberClassRegistry& registry = MemberClassRegistry::instance();
    MemberClass objects;
    objects.create = [](Scene* scene, const char* name) -> SceneMember* {
        return new TestObject(scene, name);
    };
    registry.registerClass("ObjectX", objects);
    MemberClass clusters;
    clusters.create = [](Scene* scene, const char* name) -> SceneMember* {
        return new FuzzCluster(scene, name);
    };
    clusters.cloneNamed = [](Scene* scene, const char* newName,
                             SceneMember* source) -> SceneMember* {
        auto* from = dynamic_cast<FuzzCluster*>(source);
        return from != nullptr ? new FuzzCluster(scene, newName, *from) : nullptr;
    };
    clusters.copyFrom = [](Scene* scene, SceneMember* source, MergeMode mode) -> SceneMember* {
        auto* from = dynamic_cast<FuzzCluster*>(source);
        return from != nullptr ? new FuzzCluster(scene, *from, mode) : nullptr;
    };
    clusters.assign = [](SceneMember* target, SceneMember* source, MergeMode /*mode*/) {
        auto* to = dynamic_cast<ObjectC*>(target);
        auto* from = dynamic_cast<ObjectC*>(source);
        if (to == nullptr || from == nullptr) return -1;
        to->assignClusterShared(*from);
        return 0;
    };
    registry.registerClass(kFlagClusterToken, clusters);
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
    static const std::string path = [] {
        char templ[] = "/tmp/ff_scenefuzz_XXXXXX";
        int fd = mkstemp(templ);
        if (fd >= 0) close(fd);
        return std::string(templ);
    }();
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
