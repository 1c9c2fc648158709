// ffdev: the developers' tool. One subcommand per capability of the system, used by run.sh,
// by benchmarks and by hand; not installed with the program.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "core/a_file_io.h"
#include "core/alert_message.h"
#include "core/command_io.h"
#include "platform/version.h"
#include "scene/default_scene.h"
#include "scene/member_class_registry.h"
#include "scene/scene_loader.h"
#include "scene/scene_utils.h"
#include "scene/scene_x.h"

namespace {

int cmdVersion(int, char**) {
    const auto v = plat::programVersion();
    std::printf("Facetforge %d.%d\n", v.major, v.minor);
    return 0;
}

// Notices go to standard error; the round trip remembers that one was shown.
bool gAlertShown = false;

void alertToStandardError(const char* text, vlWindow*) {
    std::string s = text;
    for (char& c : s) {
        if (c == '\r') c = '\n';
    }
    std::fprintf(stderr, "%s\n", s.c_str());
    gAlertShown = true;
}

// Whether the file holds a "begin SceneX" block (otherwise the scene is the file's root).
bool holdsSceneBlock(const char* path) {
    AFileIO io(nullptr, false);
    if (io.openRead(path) != 0) return false;
    char token[CommandIO::kTokenMax];
    return io.readToken(token, sizeof token) == 0 && std::strcmp(token, "begin") == 0 &&
           io.readToken(token, sizeof token) == 0 && std::strcmp(token, "SceneX") == 0;
}

// Reads a scene file with the scene loader and writes it back in the same form (safe save).
int cmdSceneRoundtrip(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: ffdev scene-roundtrip IN OUT\n");
        return 2;
    }
    const char* in = argv[0];
    const char* out = argv[1];
    registerSceneMemberClasses(MemberClassRegistry::instance());
    setAlertMessageHandler(alertToStandardError);
    SceneX scene;
    const bool block = holdsSceneBlock(in);
    bool loaded = false;
    commandErrorText[0] = 0;
    if (block) {
        AFileIO io(nullptr, false);
        char token[CommandIO::kTokenMax];
        if (io.openRead(in) == 0 && io.readToken(token, sizeof token) == 0 &&
            io.readToken(token, sizeof token) == 0)
            loaded = loadScene(&io, &scene) != nullptr;
    } else {
        const int r = loadSceneFile(in, &scene, false);
        loaded = r == 0 || r == -3;
        if (r == -1 && commandErrorText[0] == 0)
            std::fprintf(stderr, "ffdev: cannot read %s\n", in);
    }
    // Warnings left by a successful load, and errors no notice showed.
    if (commandErrorText[0] != 0 && !gAlertShown) std::fprintf(stderr, "%s\n", commandErrorText);
    if (!loaded) return 1;

    scene.setWriteAll(true);
    AFileIO io(block ? nullptr : &scene, false);
    if (io.openWrite(out) != 0) {
        std::fprintf(stderr, "ffdev: cannot write %s\n", out);
        return 1;
    }
    const int written = block ? scene.writeObject(&io) : scene.writeCommands(&io);
    if (io.closeWrite() != 0 || written != 0) {
        std::fprintf(stderr, "ffdev: writing %s failed\n", out);
        return 1;
    }
    return 0;
}

// Writes the scene a new project starts from as a scene file (safe save).
int cmdDefaultScene(int argc, char** argv) {
    if (argc != 1) {
        std::fprintf(stderr, "usage: ffdev default-scene OUT\n");
        return 2;
    }
    std::unique_ptr<SceneX> scene(buildDefaultScene("Untitled", true));
    scene->setWriteAll(true);
    if (writeObjectToFile(argv[0], scene.get()) != 0) {
        std::fprintf(stderr, "ffdev: writing %s failed\n", argv[0]);
        return 1;
    }
    return 0;
}

struct Subcommand {
    const char* name;
    const char* usage;
    int (*run)(int argc, char** argv);
};

const Subcommand kSubcommands[] = {
    {"version", "version", cmdVersion},
    {"scene-roundtrip", "scene-roundtrip IN OUT", cmdSceneRoundtrip},
    {"default-scene", "default-scene OUT", cmdDefaultScene},
};

int usage() {
    std::fprintf(stderr, "usage: ffdev <subcommand> [arguments]\n");
    for (const auto& s : kSubcommands)
        std::fprintf(stderr, "  ffdev %s\n", s.usage);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    for (const auto& s : kSubcommands) {
        if (std::strcmp(argv[1], s.name) == 0) return s.run(argc - 2, argv + 2);
    }
    return usage();
}
