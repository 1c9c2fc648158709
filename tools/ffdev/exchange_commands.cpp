/*
 * Converts between scene files and model files from the command line. Both commands find the
 * format by extension, then let a LumiObjectManager do the conversion on a scene it reaches
 * through a callback. Export loads a scene and writes a model; import starts from a default scene,
 * adds the model's objects and writes a scene file. Errors go to stderr and results to stdout, so
 * scripts can read the output.
 */
#include "tools/ffdev/exchange_commands.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "exchange/lumi_object_manager.h"
#include "exchange/models/model_formats.h"
#include "scene/default_scene.h"
#include "scene/object.h"
#include "scene/scene_loader.h"
#include "scene/scene_x.h"
#include "timeline/track_manager.h"
#include "tools/ffdev/output_files.h"

namespace exchange_commands_detail {

// The format named by its extension, with or without the dot, in any case.
const ModelFormat* formatNamed(const std::string& name) {
    // Both "obj" and ".obj" are looked up as ".obj". The empty test comes first and passes an
    // empty name on unchanged. The joined temporary string lives until the call returns, so its
    // c_str() stays valid.
    return modelFormatByExtension(name.empty() || name[0] == '.' ? name.c_str()
                                                                 : ("." + name).c_str());
}

// The path with its file's extension replaced by the given one.
std::string withExtension(const std::string& path, const char* extension) {
    // A dot counts as the start of an extension just when it follows the last slash: "out.d/cube"
    // with ".obj" becomes "out.d/cube.obj", while "out/cube.tmp" becomes "out/cube.obj". The new
    // extension must bring its own dot.
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    const bool hasExtension =
        dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasExtension ? path.substr(0, dot) : path) + extension;
}

}  // namespace exchange_commands_detail

using namespace exchange_commands_detail;

int exportModelCommand(int argc, char** argv, ToolSceneLoader load) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: ffdev export SCENE FORMAT OUT\n");
        return 2;
    }
    const ModelFormat* format = formatNamed(argv[1]);
    if (format == nullptr) {
        std::fprintf(stderr, "ffdev export: unknown format \"%s\"\n", argv[1]);
        return 2;
    }
    // Kept apart from failures, so that scripts can go over every format a build writes.
    if (format->writer == nullptr) {
        std::fprintf(stderr, "ffdev export: this build writes no %s files\n", format->extension);
        return 3;
    }
    SceneX scene;
    if (!load(argv[0], scene)) return 1;
    LumiObjectManager manager;
    // The callback refers to the local scene, which is declared before the manager and so outlives
    // it.
    manager.setSceneSource([&scene] { return &scene; });
    const std::string out = withExtension(argv[2], format->extension);
    const int result = manager.exportModelTo(out);
    // Tested ahead of the general nonzero check, so that a scene without objects gets its own
    // message instead of a writing failure.
    if (result == kNothingToExport) {
        std::fprintf(stderr, "ffdev export: %s holds no object to export\n", argv[0]);
        return 1;
    }
    if (result != 0) {
        const std::string why = ffdev_output::withSystemReason(out, "");
        std::fprintf(stderr, "ffdev export: writing %s failed%s%s\n", out.c_str(),
                     why.empty() ? "" : ": ", why.c_str());
        return 1;
    }
    // Prints the path really used, which differs from the OUT argument when the extension was
    // replaced.
    std::printf("%s\n", out.c_str());
    return 0;
}

int importModelCommand(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: ffdev import FILE OUT.vlscene\n");
        return 2;
    }
    const std::string in = argv[0];
    const size_t dot = in.find_last_of('.');
    // The substring keeps its dot, so "cube.obj" is looked up as ".obj". A path without a dot
    // yields null and ends with status 2 below.
    const ModelFormat* format = dot != std::string::npos ? formatNamed(in.substr(dot)) : nullptr;
    if (format == nullptr) {
        std::fprintf(stderr, "ffdev import: %s has no model file extension\n", in.c_str());
        return 2;
    }
    std::unique_ptr<SceneX> scene(buildDefaultScene("Imported", true));
    LumiObjectManager manager;
    manager.setSceneSource([&scene] { return scene.get(); });
    // The imported objects go on a track, as in the program: objects on none are left out of
    // exports and purged as orphans.
    LumiTrackManager tracks;
    // Both managers must answer with the same scene, or the tracks and the imported objects would
    // belong to different ones.
    tracks.setSceneSource([&scene] { return scene.get(); });
    manager.setTrackManager(&tracks);
    std::vector<Object*> created;
    if (manager.importModelFile(in.c_str(), format->code, &created) != 0) return 1;
    scene->setWriteAll(true);
    std::string why;
    if (writeSceneFile(argv[1], scene.get(), &why) != 0) {
        // The writer's own reason is passed along here, where export has just an empty string to
        // give.
        why = ffdev_output::withSystemReason(argv[1], why);
        std::fprintf(stderr, "ffdev import: writing %s failed%s%s\n", argv[1],
                     why.empty() ? "" : ": ", why.c_str());
        return 1;
    }
    // The count comes first, then one name a line: two imported objects print three lines.
    std::printf("%zu objects\n", created.size());
    for (Object* object : created)
        std::printf("%s\n", object->name());
    return 0;
}
