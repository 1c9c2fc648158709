// ffdev commands of the track manager: movies and picture series of an animated scene.
#include "tools/ffdev/timeline_commands.h"

#include <unistd.h>

#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include "anim/anim_track.h"
#include "platform/movie/movie.h"
#include "platform/whole_file.h"
#include "render/images/avi_writer.h"
#include "render/images/image_file_io.h"
#include "render/images/raster_image.h"
#include "render/output/scene_renderer.h"
#include "scene/progress.h"
#include "scene/scene_x.h"
#include "sim/flag_cloth.h"
#include "timeline/track_manager.h"
#include "tools/ffdev/output_files.h"

namespace {

// The renderer moves the scene through the track manager, as the program's frame renders do.
class TrackManagerAnimation final : public SceneAnimation {
  public:
    explicit TrackManagerAnimation(LumiTrackManager& manager) : manager_(manager) {}
    double currentFrame(Scene&) override { return manager_.sceneCurrentFrame(); }
    void setCurrentFrame(Scene&, double frame) override { manager_.setSceneCurrentFrame(frame); }
    void updateAnimation(Scene&, double frame) override {
        manager_.updateAnimation(frame, false, 0, true);
    }
    bool snapshotMoved(Scene&) override {
        manager_.snapshotCameras();
        return manager_.sceneChanged();
    }

  private:
    LumiTrackManager& manager_;
};

volatile std::sig_atomic_t gStopRequested = 0;

void requestStop(int) {
    gStopRequested = 1;
}

// The renderer reports its progress on the main thread: a frame in work stops there.
class InterruptWatcher final : public ProgressWatcher {
  public:
    void progressed(int, int) override {
        if (gStopRequested != 0) setProgressAbort(true, 0);
    }
};

// Ctrl+C asks the render to stop; the previous handler comes back when the command ends.
class StopOnInterrupt {
  public:
    StopOnInterrupt() {
        gStopRequested = 0;
        struct sigaction action = {};
        action.sa_handler = requestStop;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &previous_);
        setProgressAbort(false, 0);
    }
    ~StopOnInterrupt() {
        setProgressAbort(false, 0);
        sigaction(SIGINT, &previous_, nullptr);
    }
    StopOnInterrupt(const StopOnInterrupt&) = delete;
    StopOnInterrupt& operator=(const StopOnInterrupt&) = delete;

  private:
    struct sigaction previous_ = {};
    InterruptWatcher interrupt_;
    ProgressWatch watch_{&interrupt_};
};

bool parseInt(const char* text, int& out) {
    const char* end = text + std::strlen(text);
    const auto r = std::from_chars(text, end, out);
    return r.ec == std::errc() && r.ptr == end;
}

bool endsWith(const std::string& text, const char* suffix) {
    const size_t n = std::strlen(suffix);
    if (text.size() < n) return false;
    for (size_t i = 0; i < n; ++i) {
        if (std::tolower(static_cast<unsigned char>(text[text.size() - n + i])) != suffix[i])
            return false;
    }
    return true;
}

// Frames per second as a movie's rate / scale: whole rates exactly, others to a thousandth.
void movieRate(float fps, int& rate, int& scale) {
    if (std::fabs(fps - std::round(fps)) < 1e-4f) {
        rate = static_cast<int>(std::lround(fps));
        scale = 1;
    } else {
        rate = static_cast<int>(std::lround(static_cast<double>(fps) * 1000.0));
        scale = 1000;
    }
}

// The image writer writes under a temporary name and renames: a stopped run leaves whole files.
// why is the reason alone (the caller names the file).
bool writeStill(const RasterImage& image, const std::string& path, std::string& why) {
    if (saveImageFile(image, path.c_str(), true, &why) == 0) return true;
    if (why.compare(0, path.size() + 2, path + ": ") == 0) why.erase(0, path.size() + 2);
    return false;
}

}  // namespace

std::string checkFramePattern(const std::string& pattern) {
    int numbers = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') continue;
        if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
            ++i;
            continue;
        }
        size_t j = i + 1;
        if (j < pattern.size() && pattern[j] == '0') ++j;
        const size_t digits = j;
        while (j < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[j])))
            ++j;
        if (j - digits > 2 || j >= pattern.size() || pattern[j] != 'd')
            return "only %d, %4d or %04d may stand for the frame number (and %% for a %)";
        ++numbers;
        i = j;
    }
    // A name with no number may have meant a movie: say which endings make one.
    if (numbers == 0)
        return "a movie is written only to a name ending in .avi or .mov; a picture series "
               "needs the frame number in its name, such as title_%04d.png";
    if (numbers != 1) return "the name needs exactly one frame number such as %04d";
    return std::string();
}

std::string framePath(const std::string& pattern, int frame) {
    std::string out;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') {
            out += pattern[i];
            continue;
        }
        if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        // Checked: a flag, a width of at most two digits and 'd'.
        const size_t end = pattern.find('d', i);
        const std::string conversion = pattern.substr(i, end - i + 1);
        char number[128];
        std::snprintf(number, sizeof number, conversion.c_str(), frame);
        out += number;
        i = end;
    }
    return out;
}

int renderFramesCommand(int argc, char** argv, RenderSceneLoader load) {
    if (argc != 7) {
        std::fprintf(stderr,
                     "usage: ffdev render-frames SCENE CAMERA WIDTH HEIGHT FIRST LAST OUT\n"
                     "  OUT: NAME.avi or NAME.mov for one movie, else a picture name with the\n"
                     "  frame number as %%04d, e.g. title_%%04d.png\n");
        return 2;
    }
    const char* in = argv[0];
    const char* cameraName = argv[1];
    const std::string out = argv[6];
    int width = 0;
    int height = 0;
    if (!parseInt(argv[2], width) || !parseInt(argv[3], height) || width < 1 || height < 1 ||
        width > plat::kMovieMaxSide || height > plat::kMovieMaxSide) {
        std::fprintf(stderr, "ffdev: bad size \"%s\" x \"%s\": give whole numbers from 1 to %d\n",
                     argv[2], argv[3], plat::kMovieMaxSide);
        return 1;
    }
    int first = 0;
    int last = 0;
    if (!parseInt(argv[4], first) || !parseInt(argv[5], last) || last < first) {
        std::fprintf(stderr,
                     "ffdev: bad frames \"%s\" to \"%s\": give whole numbers, the first not "
                     "after the last\n",
                     argv[4], argv[5]);
        return 1;
    }
    const bool avi = endsWith(out, ".avi");
    const bool movie = avi || endsWith(out, ".mov");
    if (!movie) {
        const std::string why = checkFramePattern(out);
        if (!why.empty()) {
            std::fprintf(stderr, "ffdev: %s: %s\n", out.c_str(), why.c_str());
            return 1;
        }
    }

    const std::unique_ptr<SceneX> loaded = load(in, cameraName);
    if (loaded == nullptr) return 1;
    SceneX& scene = *loaded;
    LumiTrackManager manager;
    manager.setSceneSource([&scene] { return &scene; });
    // Flags record their forces and pre-roll through the manager of the scene they are in.
    struct FlagTracks {
        explicit FlagTracks(LumiTrackManager* m) { flagEnvironment().tracks = m; }
        ~FlagTracks() { flagEnvironment().tracks = nullptr; }
        FlagTracks(const FlagTracks&) = delete;
        FlagTracks& operator=(const FlagTracks&) = delete;
    } flagTracks(&manager);
    if (manager.sceneGlobals() == nullptr) {
        std::fprintf(stderr, "ffdev: %s holds no animation settings\n", in);
        return 1;
    }
    manager.setRenderQuality(1);
    const float fps = manager.sceneFramesPerSecond();
    if (!(fps > 0.0f) || !std::isfinite(fps)) {
        std::fprintf(stderr, "ffdev: %s has no frame rate (%g frames per second)\n", in, fps);
        return 1;
    }
    // Every track recomputes what its edits left dirty, as after opening a project.
    for (AnimTrack* track : manager.sceneTracks())
        track->recompute(-1);

    LumiSceneRenderer renderer;
    TrackManagerAnimation animation(manager);
    renderer.setAnimation(&animation);
    renderer.setFramesPerSecond(fps);
    RenderView view = renderer.renderView();
    view.cameraName = cameraName;
    view.outputWidth = width;
    view.outputHeight = height;
    renderer.setupOutputView(view, width, height, 1.0);
    view.showProgress = 0;

    std::unique_ptr<plat::MovieWriter> writer;
    plat::MovieFrame movieFrame;
    // The movie grows under a temporary name and replaces OUT only once it is closed: a failed
    // run leaves neither a damaged movie nor a lost old one.
    const std::string partialMovie = movie ? plat::partialFilePath(out) : std::string();
    if (movie) {
        std::error_code ec;
        if (std::filesystem::is_directory(out, ec)) {
            std::fprintf(stderr, "ffdev: cannot write %s: it is a folder\n", out.c_str());
            return 1;
        }
        std::string message;
        writer = plat::MovieWriter::create(
            partialMovie.c_str(), avi ? plat::MovieContainer::avi : plat::MovieContainer::quickTime,
            &message);
        plat::MovieVideoSettings settings;
        settings.width = width;
        settings.height = height;
        movieRate(fps, settings.rate, settings.scale);
        if (writer == nullptr || writer->beginVideo(settings) != 0) {
            std::fprintf(stderr, "ffdev: cannot write %s: %s\n", out.c_str(),
                         writer != nullptr ? writer->message().c_str() : message.c_str());
            writer.reset();
            std::filesystem::remove(partialMovie, ec);
            return 1;
        }
    }

    const StopOnInterrupt stopper;
    const bool terminal = isatty(STDERR_FILENO) != 0;
    const int total = last - first + 1;
    int done = 0;
    int result = 0;
    for (int frame = first; frame <= last && gStopRequested == 0; ++frame) {
        if (terminal) {
            std::fprintf(stderr, "\rframe %d (%d of %d)", frame, done + 1, total);
            std::fflush(stderr);
        }
        // Every frame is set from scratch, so a frame's pixels do not depend on the range.
        manager.updateAnimation(frame, true, 0, true);
        manager.setSceneChanged(true);
        std::unique_ptr<RasterImage> image = renderer.renderFrame(scene, view);
        if (image == nullptr) {
            if (gStopRequested != 0) break;
            std::fprintf(stderr, "%sffdev: rendering frame %d of %s failed\n", terminal ? "\n" : "",
                         frame, in);
            result = 1;
            break;
        }
        std::string why;
        if (writer != nullptr) {
            fillMovieFrame(*image, view.backgroundColor, movieFrame);
            if (writer->writeFrame(movieFrame) != 0) why = writer->message();
        } else {
            const std::string path = framePath(out, frame);
            image->updateTransparency();
            if (!writeStill(*image, path, why) && why.empty()) why = "cannot be written";
            if (!why.empty()) why = path + ": " + ffdev_output::withSystemReason(path, why);
        }
        if (!why.empty()) {
            std::fprintf(stderr, "%sffdev: %s\n", terminal ? "\n" : "", why.c_str());
            result = 1;
            break;
        }
        ++done;
    }
    if (terminal) std::fprintf(stderr, "\n");
    // A stopped movie is closed with its index, so the frames written play; a failed one is
    // dropped.
    if (writer != nullptr) {
        if (writer->finish() != 0) {
            std::fprintf(stderr, "ffdev: cannot finish %s: %s\n", out.c_str(),
                         writer->message().c_str());
            result = 1;
        }
        writer.reset();
        std::error_code ec;
        if (result == 0) {
            std::string why;
            if (!plat::replaceWithPartial(partialMovie, out, &why)) {
                std::fprintf(stderr, "ffdev: cannot write %s: %s\n", out.c_str(), why.c_str());
                result = 1;
            }
        }
        if (result != 0) {
            std::filesystem::remove(partialMovie, ec);
            std::fprintf(stderr, "ffdev: %s was not written\n", out.c_str());
        }
    }
    if (gStopRequested != 0) {
        std::fprintf(stderr, "ffdev: stopped after %d of %d frames\n", done, total);
        return 130;
    }
    if (result == 0)
        std::printf("%d frames of %d x %d at %g frames per second -> %s\n", done, width, height,
                    static_cast<double>(fps), out.c_str());
    return result;
}
