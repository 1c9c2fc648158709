// ffdev: the developers' tool. One subcommand per capability of the system, used by run.sh,
// by benchmarks and by hand; not installed with the program.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "core/a_file_io.h"
#include "core/alert_message.h"
#include "core/command_io.h"
#include "core/numbered_name.h"
#include "objects/object_classes.h"
#include "objects/profile.h"
#include "platform/version.h"
#include "scene/default_scene.h"
#include "scene/default_scene_services.h"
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

// Every library's classes and the built-in profile library, as at the start of the program: the
// default style and library profiles exist only when their classes and the library do.
void startLikeTheProgram() {
    static const bool started = [] {
        registerSceneMemberClasses(MemberClassRegistry::instance());
        registerObjectClasses();
        loadBuiltinLibrary();
        return true;
    }();
    (void)started;
}

// Reads a scene file with the scene loader: a file holding a "begin SceneX" block, or one whose
// root is the scene. Reports what went wrong on standard error; true when the scene was read.
bool loadSceneForTool(const char* in, SceneX& scene, bool& block) {
    startLikeTheProgram();
    setAlertMessageHandler(alertToStandardError);
    block = holdsSceneBlock(in);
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
    return loaded;
}

void reportWriteFailure(const char* path, const std::string& why) {
    if (why.empty()) {
        std::fprintf(stderr, "ffdev: writing %s failed\n", path);
    } else {
        std::fprintf(stderr, "ffdev: writing %s failed: %s\n", path, why.c_str());
    }
}

// Reads a scene file with the scene loader and writes it back in the same form (safe save).
int cmdSceneRoundtrip(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: ffdev scene-roundtrip IN OUT\n");
        return 2;
    }
    const char* in = argv[0];
    const char* out = argv[1];
    SceneX scene;
    bool block = false;
    if (!loadSceneForTool(in, scene, block)) return 1;

    scene.setWriteAll(true);
    // A scene block, or the scene as the file's root closed by its "end" line.
    int written = -1;
    std::string why;
    if (block) {
        AFileIO io(nullptr, false);
        if (io.openWrite(out) == 0) {
            written = scene.writeObject(&io);
            if (io.closeWrite() != 0) written = -1;
        }
        if (written != 0) why = io.failureReason();
    } else {
        written = writeSceneFile(out, &scene, &why);
    }
    if (written != 0) {
        reportWriteFailure(out, why);
        return 1;
    }
    return 0;
}

// A double as its shortest round-trip text, whatever the locale.
std::string numberText(double v) {
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, r.ptr);
}

// Flattens a profile of a scene file at a tolerance and prints its contours: per contour a line
// "contour N points P closed 0|1 length L", then one "x y" line per point.
int cmdFlatten(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: ffdev flatten IN PROFILE TOLERANCE\n");
        return 2;
    }
    const char* in = argv[0];
    const char* name = argv[1];
    const char* toleranceText = argv[2];
    double tolerance = 0.0;
    const char* end = toleranceText + std::strlen(toleranceText);
    const auto parsed = std::from_chars(toleranceText, end, tolerance);
    if (parsed.ec != std::errc() || parsed.ptr != end || !std::isfinite(tolerance) ||
        tolerance <= 0.0) {
        std::fprintf(stderr, "ffdev: bad tolerance \"%s\": give a positive number\n",
                     toleranceText);
        return 1;
    }
    SceneX scene;
    bool block = false;
    if (!loadSceneForTool(in, scene, block)) return 1;
    auto* profile = dynamic_cast<Profile*>(scene.findProfile(name));
    if (profile == nullptr) {
        std::fprintf(stderr, "ffdev: no profile named \"%s\" in %s\n", name, in);
        return 1;
    }
    // Point modification on, mirror and upward orientation off, the default shading angle.
    const ProfileGeometry* geometry = profile->flattened(true, false, false, tolerance, 30.0);
    if (geometry == nullptr) {
        std::fprintf(stderr, "ffdev: profile \"%s\" could not be flattened\n", name);
        return 1;
    }
    std::string out = numberedName("contours ", geometry->numContours()) + "\n";
    for (int i = 0; i < geometry->numContours(); ++i) {
        const ContourRecord* c = geometry->contour(i);
        out += numberedName("contour ", i + 1) + " points " +
               std::to_string(c->pointIndices.count()) + " closed " +
               (c->type == Geo2Interface::kClosed ? "1" : "0") + " length " +
               numberText(c->length) + "\n";
        for (int32_t k : c->pointIndices) {
            const Vector2* p = geometry->point(k);
            out += numberText(p->x) + " " + numberText(p->y) + "\n";
        }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

// Writes the scene a new project starts from as a scene file (safe save).
int cmdDefaultScene(int argc, char** argv) {
    if (argc != 1) {
        std::fprintf(stderr, "usage: ffdev default-scene OUT\n");
        return 2;
    }
    startLikeTheProgram();
    std::unique_ptr<SceneX> scene(buildDefaultScene("Untitled", true));
    scene->setWriteAll(true);
    std::string why;
    if (writeSceneFile(argv[0], scene.get(), &why) != 0) {
        reportWriteFailure(argv[0], why);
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
    {"flatten", "flatten IN PROFILE TOLERANCE", cmdFlatten},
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
