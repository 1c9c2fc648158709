// ffdev commands of the scene manager: projects and the batch render queue.
#include "tools/ffdev/project_commands.h"

#include <unistd.h>

#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <system_error>

#include "anim/anim_globals.h"
#include "platform/movie/movie.h"
#include "project/lumi_scene_manager.h"
#include "project/project_files.h"
#include "project/render_queue.h"
#include "project/text_substitution.h"
#include "render/output/batch_queue.h"
#include "render/output/scene_renderer.h"
#include "scene/camera.h"
#include "scene/scene_x.h"
#include "startup/program_startup.h"
#include "timeline/track_manager.h"

namespace {

volatile uint8_t gKeepRunning = 1;

void requestStop(int) {
    gKeepRunning = 0;
}

bool parseInt(const char* text, int& out) {
    const char* end = text + std::strlen(text);
    auto [ptr, ec] = std::from_chars(text, end, out);
    return ec == std::errc() && ptr == end;
}

// Why the path cannot be read as a file (a folder, nothing there), or empty when it is a file.
std::string whyNotAFile(const char* path) {
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    if (!std::filesystem::exists(status)) return "no such file";
    if (std::filesystem::is_directory(status)) return "it is a folder";
    if (!std::filesystem::is_regular_file(status)) return "it is not a regular file";
    return std::string();
}

}  // namespace

int saveProjectCommand(int argc, char** argv, RenderSceneLoader load) {
    if (argc != 7 && argc != 8) {
        std::fprintf(stderr,
                     "usage: ffdev save-project SCENE CAMERA OUT WIDTH HEIGHT FIRST LAST [ROWS]\n");
        return 2;
    }
    int width = 0, height = 0, first = 0, last = 0;
    // The size the queue can render: a larger one would only fail when the queue runs.
    if (!parseInt(argv[3], width) || !parseInt(argv[4], height) || width < 1 || height < 1 ||
        width > plat::kMovieMaxSide || height > plat::kMovieMaxSide) {
        std::fprintf(stderr, "ffdev: give a size from 1 x 1 to %d x %d\n", plat::kMovieMaxSide,
                     plat::kMovieMaxSide);
        return 1;
    }
    if (!parseInt(argv[5], first) || !parseInt(argv[6], last) || first < 0 || last < first) {
        std::fprintf(stderr,
                     "ffdev: bad frames \"%s\" to \"%s\": give whole numbers from 0, the first "
                     "not after the last\n",
                     argv[5], argv[6]);
        return 1;
    }
    if (argc == 8) {
        const std::string why = whyNotAFile(argv[7]);
        if (!why.empty()) {
            std::fprintf(stderr, "ffdev: cannot read %s: %s\n", argv[7], why.c_str());
            return 1;
        }
    }
    std::unique_ptr<SceneX> scene = load(argv[0], argv[1]);
    if (scene == nullptr) return 1;
    // The queue looks through a project's first camera: the one named goes first.
    if (Camera* camera = scene->findCamera(argv[1])) {
        scene->removeMember(camera, kMemberCamera);
        scene->insertMember(camera, kMemberCamera, -1);
    }
    LumiSceneManager manager;
    manager.setScene(scene.release());
    manager.setLightBinScene(new SceneX(kLightBinSceneName));
    // The text dialog's placement is the program's text manager's.
    manager.setTextManager(&programTextManager());
    manager.fixUpProjectScene();
    SceneX& current = *manager.scene();
    LumiTrackManager tracks;
    tracks.setSceneSource([&current] { return &current; });
    // The project's timeline lines are written only when a track manager is attached.
    manager.setTrackManager(&tracks);
    if (tracks.sceneGlobals() == nullptr) {
        std::fprintf(stderr, "ffdev: %s holds no animation settings\n", argv[0]);
        return 1;
    }
    // A work range that ends where it starts means "to the last frame": a single frame is kept
    // as a scene that ends there.
    AnimGlobals* globals = tracks.sceneGlobals();
    if (first == last) {
        globals->setFrameEnd(last);
        if (globals->visibleFrameEnd() > last) globals->setVisibleFrameEnd(last);
    }
    tracks.setSceneWorkFrameStart(first);
    tracks.setSceneWorkFrameEnd(last);
    RenderView& view = manager.sceneRenderer().renderView();
    view.outputWidth = width;
    view.outputHeight = height;
    view.renderWhat = 1;
    view.cameraName = argv[1];
    if (argc == 8) {
        manager.textVariableFile = argv[7];
        manager.textVariableRows = readTextSubstitutionFile(argv[7]);
        if (manager.textVariableRows.empty()) {
            std::fprintf(stderr, "ffdev: %s holds no text rows\n", argv[7]);
            return 1;
        }
    }
    if (writeProjectFile(manager, argv[2], true) != 0) return 1;
    std::printf("%s: frames %d to %d at %d x %d, %d text rows\n", argv[2], first, last, width,
                height, manager.textVariableRowCount());
    return 0;
}

int renderQueueCommand(int argc, char** argv) {
    if (argc != 1) {
        std::fprintf(stderr, "usage: ffdev render-queue QUEUE\n");
        return 2;
    }
    const std::string why = whyNotAFile(argv[0]);
    if (!why.empty()) {
        std::fprintf(stderr, "ffdev: cannot read %s: %s\n", argv[0], why.c_str());
        return 1;
    }
    BatchRenderQueue queue;
    if (queue.readQueue(argv[0]) != 0 || queue.count() == 0) {
        std::fprintf(stderr, "ffdev: %s holds no queue entries\n", argv[0]);
        return 1;
    }
    gKeepRunning = 1;
    auto oldHandler = std::signal(SIGINT, requestStop);
    const bool terminal = isatty(STDERR_FILENO) != 0;
    int failures = 0;
    LumiSceneManager manager;
    manager.setTextManager(&programTextManager());
    setSceneManager(&manager);
    for (int i = 0; i < queue.count() && gKeepRunning != 0; ++i) {
        RenderItemUnit& item = *queue.item(i);
        std::fprintf(stderr, "entry %d of %d: %s\n", i + 1, queue.count(),
                     item.projectPath.c_str());
        // An entry that fails, even for want of memory, is marked failed and the next one
        // renders.
        int result = -1;
        try {
            result =
                renderQueueItem(manager, item, &gKeepRunning, [terminal](const std::string& title) {
                    std::fprintf(stderr, terminal ? "\r%s" : "%s\n", title.c_str());
                    std::fflush(stderr);
                });
        } catch (const std::bad_alloc&) {
            std::fprintf(stderr, "%sffdev: entry %d: there was not enough memory to render it\n",
                         terminal ? "\n" : "", i + 1);
            result = -1;
        }
        if (terminal) std::fprintf(stderr, "\n");
        // Stopped only when the user stopped it: a project that cannot be opened, or a frame
        // that could not be rendered, is a failure.
        const bool stopped = result == -3 && gKeepRunning == 0;
        item.completedRenderStatus = stopped       ? kRenderedPartial
                                     : result == 0 ? kRenderedOK
                                                   : kRenderedError;
        item.renderStatus = kRenderNotQueued;
        if (result != 0) {
            ++failures;
            std::fprintf(stderr, "ffdev: entry %d ended with %d\n", i + 1, result);
        }
    }
    setSceneManager(nullptr);
    std::signal(SIGINT, oldHandler);
    // The entries' states go back into the queue file; failing to write them is a failure too.
    if (queue.writeQueue(argv[0]) != 0) ++failures;
    return failures == 0 ? 0 : 1;
}
