/*
 * Renders a queued project from opening to log, and offers the path, range and log-text helpers
 * that work goes through. renderQueueItem opens the project in the given manager, builds its own
 * track manager over the scene, then runs one pass per text batch: apply the row, step both
 * animations to each frame, render, and write a still or a movie frame. After each pass it puts
 * the animation back at its earlier frame, closes the movie and writes the log. The frame and time
 * lists grow together, because the log pairs them by index. queuedFrameRange works alone, scanning
 * the project file as text.
 */
#include "project/render_queue.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>

#include "anim/anim_globals.h"
#include "anim/anim_track.h"
#include "core/alert_message.h"
#include "core/file_path.h"
#include "materials/material_x.h"
#include "platform/file_system.h"
#include "platform/movie/movie.h"
#include "platform/whole_file.h"
#include "project/lumi_scene_manager.h"
#include "project/project_files.h"
#include "project/project_prefs.h"
#include "project/text_batch_applier.h"
#include "render/images/avi_writer.h"
#include "render/images/raster_image.h"
#include "render/output/batch_queue.h"
#include "render/output/frame_render_driver.h"
#include "render/output/movie_compression.h"
#include "render/output/render_saving.h"
#include "render/output/scene_renderer.h"
#include "scene/camera.h"
#include "scene/light_x.h"
#include "scene/progress.h"
#include "scene/scene_x.h"
#include "sim/flag_cloth.h"
#include "timeline/track_manager.h"

namespace render_queue_detail {

// The length test comes first, since size() - n would wrap around for a text shorter than the
// suffix. Case counts: ".AVI" does not end with ".avi".
bool endsWith(const std::string& text, const char* suffix) {
    const size_t n = std::strlen(suffix);
    return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

// A steady clock keeps the result right when the system time is changed during a long render. The
// 32-bit count wraps after about 49 days.
uint32_t millisecondsSince(std::chrono::steady_clock::time_point start) {
    const auto elapsed = std::chrono::steady_clock::now() - start;
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

// Frames per second as a movie's rate / scale: whole rates exactly, others to a thousandth.
void movieRate(float fps, int& rate, int& scale) {
    // 24.00001 lies within 1e-4 of 24 and gives 24 / 1; 29.97 does not and gives 29970 / 1000.
    const double rounded = std::floor(static_cast<double>(fps) + 0.5);
    if (std::fabs(static_cast<double>(fps) - rounded) < 1e-4) {
        rate = static_cast<int>(rounded);
        scale = 1;
    } else {
        rate = static_cast<int>(std::lround(static_cast<double>(fps) * 1000.0));
        scale = 1000;
    }
}

// Where the extension's dot stands, or the end when the file name has none.
size_t extensionStart(const std::string& path) {
    // A dot before the last slash belongs to a folder: "/out.v2/shot" has no extension and gives
    // the full length, while "/out/shot.png" gives the dot's place.
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path.size();
    return dot;
}

// A null pointer means the caller offers no way to stop. The byte is volatile, so each call reads
// it again and sees a change made while a frame was rendering.
bool stopRequested(const volatile uint8_t* keepRunning) {
    return keepRunning != nullptr && *keepRunning == 0;
}

// Lights aim and materials find their pictures as after opening a project in the program.
void prepareScene(SceneX& scene) {
    // Materials of another class fail the cast and are left as they are.
    for (int i = 0; i < scene.materialCount(); ++i) {
        if (auto* material = dynamic_cast<MaterialX*>(scene.material(i)))
            material->relinkChannels();
    }
    for (int i = 0; i < scene.lightCount(); ++i) {
        if (auto* light = dynamic_cast<LightX*>(scene.light(i))) light->updateDirection();
    }
}

// The flags of the queued project look their tracks up in the queue's track manager while it
// renders; the program's comes back after.
class FlagTracksScope {
  public:
    // The old pointer is kept in the initializer, before the body overwrites it.
    explicit FlagTracksScope(LumiTrackManager* tracks) : kept_(flagEnvironment().tracks) {
        flagEnvironment().tracks = tracks;
    }
    ~FlagTracksScope() { flagEnvironment().tracks = kept_; }
    // A copy would put the kept pointer back a second time, perhaps after another scope had set
    // its own.
    FlagTracksScope(const FlagTracksScope&) = delete;
    FlagTracksScope& operator=(const FlagTracksScope&) = delete;

  private:
    LumiTrackManager* kept_;
};

// An older log of the same name is replaced. Binary mode keeps line ends as a plain LF on every
// platform. One test at the end covers both a file that did not open and a failed write.
void writeLog(const std::string& logPath, const std::string& outputPath, uint32_t elapsed,
              const std::vector<double>& frames, const std::vector<uint32_t>& times) {
    std::ofstream out(logPath, std::ios::binary | std::ios::trunc);
    if (out) out << renderLogText(outputPath, elapsed, frames, times);
    if (!out) alertMessage(("Error writing render log:\r" + outputPath).c_str());
}

}  // namespace render_queue_detail

using namespace render_queue_detail;

// Writes *first and *last only when it returns true. It reads "key value" lines and picks the same
// range renderQueueItem would take from the opened scene.
bool queuedFrameRange(const std::string& projectPath, int* first, int* last) {
    std::ifstream in(projectPath, std::ios::binary);
    if (!in) return false;
    // A new scene's settings until the file says otherwise.
    int renderWhat = 1;
    double frameStart = 0, frameEnd = 300, workStart = 0, workEnd = 0;
    bool inGlobals = false;
    bool found = false;
    // The settings stand at the head of a project: the search ends long before a big file's end.
    constexpr size_t kHeadBytes = 1 << 20;
    size_t read = 0;
    std::string line;
    while (!found && read < kHeadBytes && std::getline(in, line)) {
        // The added one stands for the line end that getline removed.
        read += line.size() + 1;
        const size_t at = line.find_first_not_of(" \t\r");
        if (at == std::string::npos) continue;
        const size_t gap = line.find(' ', at);
        // A line with a key and no value has no gap; npos as the length then takes the rest of the
        // line.
        const std::string key = line.substr(at, gap == std::string::npos ? gap : gap - at);
        std::string value = gap == std::string::npos ? std::string() : line.substr(gap + 1);
        // Quotes go before the number is parsed and the names are compared, so quoted and bare
        // values read alike.
        std::erase(value, '"');
        const double number = std::strtod(value.c_str(), nullptr);
        if (key == "begin" && value.starts_with("AnimGlobals")) inGlobals = true;
        // A scene that changed none of its animation settings writes none.
        if (key == "end") found = value.starts_with("AnimGlobals") || value.starts_with("SceneX");
        // RenderWhat counts only ahead of the animation block. Zero, a negative number or text
        // that is no number becomes 1, the work area.
        if (key == "RenderWhat" && !inGlobals) renderWhat = std::max(1, static_cast<int>(number));
        // The limit of 1e9 keeps the later conversion to int in range; a value beyond it leaves
        // the default standing.
        if (!inGlobals || !std::isfinite(number) || std::fabs(number) > 1e9) continue;
        if (key == "frameStart") frameStart = number;
        if (key == "frameEnd") frameEnd = number;
        if (key == "workFrameStart") workStart = number;
        if (key == "workFrameEnd") workEnd = number;
    }
    if (!found) return false;
    // Fractions are cut off toward zero: 12.9 becomes frame 12.
    const auto frame = [](double v) { return static_cast<int>(v); };
    if (renderWhat == 1) {
        *first = frame(workStart);
        *last = AnimGlobals::workAreaEndOf(frame(workStart), frame(workEnd), frame(frameEnd));
    } else {
        *first = frame(frameStart);
        *last = frame(frameEnd);
    }
    return true;
}

// "/out/shot" at frame 7 gives "/out/shot_0007", and with batch 2 "/out/shot_2_0007". Four digits
// are a minimum: frame 12345 keeps all five.
std::string queueStillPath(const std::string& outputPath, bool batchNames, int batch, int frame) {
    const size_t slash = outputPath.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "" : outputPath.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? outputPath : outputPath.substr(slash + 1);
    char digits[64];
    if (batchNames)
        std::snprintf(digits, sizeof digits, "_%d_%04d", batch, frame);
    else
        std::snprintf(digits, sizeof digits, "_%04d", frame);
    return folder + name + digits;
}

// The batch number goes on before the ending is checked: "clip" with batch 2 becomes "clip_2.mov",
// while "clip.mov" without batches stays unchanged.
std::string queueMoviePath(const std::string& outputPath, bool batchNames, int batch,
                           const char* extension) {
    std::string path = outputPath;
    if (batchNames) path += "_" + std::to_string(batch);
    if (!endsWith(path, extension)) path += extension;
    return path;
}

std::string hashedStillPath(const std::string& writtenPath) {
    // An empty path means no still was saved. It must stay empty, as renderQueueItem skips the log
    // on that sign.
    if (writtenPath.empty()) return writtenPath;
    const size_t dot = extensionStart(writtenPath);
    // The whole frame number, however many digits it has.
    size_t first = dot;
    // Walks back from the dot over digits only, so the underscore ends the search and a batch
    // number survives: "shot_2_0012.png" becomes "shot_2_####.png".
    while (first > 0 && writtenPath[first - 1] >= '0' && writtenPath[first - 1] <= '9')
        --first;
    return writtenPath.substr(0, first) + "####" + writtenPath.substr(dot);
}

// "shot_0012.png" as a still gives "shot_####.log"; "clip.mov" as a movie gives "clip.log".
std::string queueLogPath(const std::string& outputFile, bool stills) {
    const std::string path = stills ? hashedStillPath(outputFile) : outputFile;
    return path.substr(0, extensionStart(path)) + ".log";
}

// times must hold at least as many entries as frames, since both are read with the same index.
std::string renderLogText(const std::string& outputPath, uint32_t elapsedMs,
                          const std::vector<double>& frames, const std::vector<uint32_t>& times) {
    std::string text = "*** Output File: " + outputPath + "\n\n";
    text += "** Total Render Time: " + formatRenderTime(elapsedMs) + "\n\n";
    // A run without frames has no fastest, slowest or average, so the text ends after the total.
    if (frames.empty()) return text;
    const RenderStatistics s =
        computeRenderStatistics(times.data(), frames.data(), static_cast<int>(frames.size()));
    char line[256];
    std::snprintf(line, sizeof line, "* Fastest Frame: %d %s\n\n", s.fastestFrame,
                  formatRenderTime(s.fastestTime).c_str());
    text += line;
    std::snprintf(line, sizeof line, "* Slowest Frame: %d %s\n\n", s.slowestFrame,
                  formatRenderTime(s.slowestTime).c_str());
    text += line;
    text += "* Per Frame Average: " + formatRenderTime(s.averageTime) + "\n\n";
    for (size_t i = 0; i < frames.size(); ++i) {
        // %g prints a whole frame without decimals: 12.0 appears as 12.
        std::snprintf(line, sizeof line, "Frame %g - %s\n", frames[i],
                      formatRenderTime(times[i]).c_str());
        text += line;
    }
    return text;
}

int renderQueueItem(LumiSceneManager& manager, const RenderItemUnit& item,
                    const volatile uint8_t* keepRunning, const QueueFrameListener& onFrame) {
    // Declared first and so destroyed last: the manager stays offline until the track manager and
    // the flag scope below are gone.
    const OfflineOperation offline(&manager);
    bool opened = false;
    // The queue keeps the user's workspace as it is.
    newProject(manager, item.projectPath.c_str(), true, false, &opened, true, true);
    if (!opened || manager.scene() == nullptr) return -3;
    SceneX& scene = *manager.scene();
    prepareScene(scene);
    LumiTrackManager tracks;
    // The tracks work on this very scene object, so it must stay loaded until the function
    // returns.
    tracks.setSceneSource([&scene] { return &scene; });
    tracks.setRenderQuality(1);
    // The project's simulation switch, as reading the project set it in the program.
    if (const LumiTrackManager* program = manager.trackManager())
        tracks.setSimulationOn(program->simulationOn());
    // Declared after tracks, so it is undone first and the flag environment never points at a
    // destroyed track manager.
    const FlagTracksScope flagTracks(&tracks);
    for (AnimTrack* track : tracks.sceneTracks())
        track->recompute(-1);
    LumiSceneRenderer& renderer = manager.sceneRenderer();
    // May be null; each use below checks for it.
    SceneAnimation* animation = renderer.animation();
    const float fps = tracks.sceneGlobals() != nullptr ? tracks.sceneFramesPerSecond() : 30.0f;
    renderer.setFramesPerSecond(fps > 0.0f ? fps : 30.0f);

    const std::string outputPath = item.outputPath.c_str();
    const int type = item.outputType;
    const bool movie = type == kOutputMov || type == kOutputAvi;
    const int rows = manager.textVariableRowCount();
    // With three rows, a negative index gives batches 1, 2 and 3, and index 2 gives only batch 2.
    // Without rows the single batch 0 makes one pass with the text as it is.
    std::vector<int> batches;
    if (rows == 0)
        batches.push_back(0);
    else if (item.variableIndex < 0)
        for (int b = 1; b <= rows; ++b)
            batches.push_back(b);
    else
        batches.push_back(item.variableIndex);
    // Even a single row puts the batch number into the file names.
    const bool batchNames = rows > 0;

    int status = 0;
    bool statusSet = false;
    bool stopped = false;
    // Both animations' positions are taken before the first batch moves them, and every batch ends
    // by returning to them.
    const double remembered = animation != nullptr ? std::trunc(animation->currentFrame(scene)) : 0;
    const double currentFrame = tracks.sceneCurrentFrame();
    for (int batch : batches) {
        std::vector<double> frames;
        std::vector<uint32_t> times;
        // The clock starts before the text and the movie are set up, so the log's total can exceed
        // the sum of its frame times.
        const auto start = std::chrono::steady_clock::now();
        // Once set, stopped is never cleared, so the batches still to come render no frames.
        if (stopRequested(keepRunning)) stopped = true;
        if (batch > 0) {
            manager.textVariableBatchNumber = batch;
            // Index -1 asks textRow for the current batch, counted from one: batch 3 takes
            // rows[2].
            if (TextBatchApplier* applier = textBatchApplier())
                applier->applyTextBatch(manager, textRow(manager.textVariableRows, -1, batch));
        }
        RenderView view = renderer.renderView();
        // One whole-number size serves both the movie's settings and every frame's output view, so
        // the two agree throughout the batch.
        const int width = static_cast<int>(view.outputWidth);
        const int height = static_cast<int>(view.outputHeight);

        std::unique_ptr<plat::MovieWriter> writer;
        plat::MovieFrame movieFrame;
        std::string moviePath;
        // The movie grows under the temporary name every whole-file writer uses and replaces the
        // movie of its name only once it is closed: a failed run leaves neither a cut movie nor a
        // lost older one.
        std::string partialMovie;
        int framesInMovie = 0;
        // The writer goes before its file, since a platform may refuse to delete a file still
        // open. The captures are references, so the lambda sees the name assigned further down.
        const auto dropPartialMovie = [&writer, &partialMovie] {
            writer.reset();
            plat::removeFile(partialMovie.c_str());
        };
        if (movie) {
            moviePath =
                queueMoviePath(outputPath, batchNames, batch, type == kOutputAvi ? ".avi" : ".mov");
            partialMovie = plat::partialFilePath(moviePath);
            // A folder cannot be replaced by the finished movie, so this is found out before any
            // frame is rendered.
            if (plat::isFolder(moviePath.c_str())) {
                // Without a slash, npos + 1 wraps to 0 and the message shows the whole path.
                const size_t slash = moviePath.find_last_of('/');
                alertMessage(("\rUnable to write to:\r  " + moviePath.substr(slash + 1) +
                              "\r\rPlease try again.")
                                 .c_str());
                return -1;
            }
            std::string message;
            writer = plat::MovieWriter::create(
                partialMovie.c_str(),
                type == kOutputAvi ? plat::MovieContainer::avi : plat::MovieContainer::quickTime,
                &message);
            plat::MovieVideoSettings settings;
            settings.width = width;
            settings.height = height;
            movieRate(fps > 0.0f ? fps : 30.0f, settings.rate, settings.scale);
            // The compression chosen for the entry; an entry without one of ours is uncompressed.
            applyMovieCompression(item.outputChunk, settings);
            if (writer == nullptr || writer->beginVideo(settings) != 0) {
                dropPartialMovie();
                alertMessage(("\rUnable to write to temporary file:\r  " + partialMovie +
                              "\r\rPlease try again.")
                                 .c_str());
                return -1;
            }
        }

        // A scene without animation settings renders frame 0 alone.
        const bool workArea = view.renderWhat == 1 && tracks.sceneGlobals() != nullptr;
        const int first = tracks.sceneGlobals() == nullptr ? 0
                          : workArea                       ? tracks.sceneWorkFrameStart()
                                                           : tracks.sceneFrameStart();
        const int last = tracks.sceneGlobals() == nullptr ? 0
                         : workArea                       ? tracks.sceneWorkAreaEnd()
                                                          : tracks.sceneFrameEnd();
        std::string written;
        // The last frame is included: 10 to 20 renders eleven frames.
        for (int frame = first; frame <= last && !stopped; ++frame) {
            if (stopRequested(keepRunning)) {
                stopped = true;
                break;
            }
            // Clears an abort left from before, which the reportProgress test after rendering
            // could otherwise take for a new one.
            setProgressAbort(false, 0);
            // A fresh copy for each frame; the camera name set below does not reach the renderer's
            // own view.
            RenderView frameView = renderer.renderView();
            // The queue looks through the current camera, the scene's first, whatever camera
            // the saved render view names.
            if (Camera* camera = manager.mainCamera()) frameView.cameraName = camera->name();
            // The output view watches its progress, as Render Frame's does: Escape held stops
            // the frame being rendered, and the program's windows are served between its blocks.
            renderer.setupOutputView(frameView, width, height, frameView.pixelAspect);
            // The scene at the frame as the program sets it (cloth flags step there too), then
            // as Render Frame evaluates it.
            tracks.updateAnimation(frame, true, 0, true);
            if (animation != nullptr) animation->updateAnimation(scene, frame);
            int32_t elapsed = 0;
            std::unique_ptr<RasterImage> image = renderer.renderFrame(scene, frameView, &elapsed);
            // Recorded before the image is checked, so a frame broken off while rendering still
            // appears in the log with its time.
            frames.push_back(frame);
            times.push_back(static_cast<uint32_t>(elapsed < 0 ? 0 : elapsed));
            if (image == nullptr || reportProgress(0, 0)) {
                stopped = true;
                break;
            }
            // The title the render window would show.
            const size_t slash = outputPath.find_last_of('/');
            std::string shown =
                slash == std::string::npos ? outputPath : outputPath.substr(slash + 1);
            if (batchNames) shown += "_" + std::to_string(batch);
            shown += outputTypeSuffix(type, true, frame);
            char title[512];
            const std::string time = formatRenderTime(static_cast<uint32_t>(elapsed));
            // A lone batch shows just its number; in a full run of three rows the second reads
            // "Text Batch 2 of 3". Frames count from zero: frame 12 of the range 10 to 20 reads
            // "Frame 2 of 10".
            if (batchNames && batches.size() == 1)
                std::snprintf(title, sizeof title, "%s - Text Batch %d - Frame %d of %d - %s",
                              shown.c_str(), batch, frame - first, last - first, time.c_str());
            else if (batchNames)
                std::snprintf(title, sizeof title, "%s - Text Batch %d of %d - Frame %d of %d - %s",
                              shown.c_str(), batch, batches.back(), frame - first, last - first,
                              time.c_str());
            else
                std::snprintf(title, sizeof title, "%s - Frame %d of %d - %s", shown.c_str(),
                              frame - first, last - first, time.c_str());
            if (onFrame) onFrame(std::string(title) + " (press ESCAPE to abort)");
            // Asked again because the listener, or the long render before it, may have given time
            // for the byte to be cleared.
            if (stopRequested(keepRunning)) {
                stopped = true;
                break;
            }
            if (writer != nullptr) {
                fillMovieFrame(*image, renderer.settings().view.backgroundColor, movieFrame);
                // A failed movie frame ends the whole run, while a failed still is only noted and
                // the next frame goes on.
                if (writer->writeFrame(movieFrame) != 0) {
                    alertMessage(writer->message().c_str());
                    dropPartialMovie();
                    return -1;
                }
                ++framesInMovie;
                continue;
            }
            FilePath path;
            path.assign(queueStillPath(outputPath, batchNames, batch, frame).c_str(), false);
            image->updateTransparency();
            std::string message;
            const int saved = saveRenderedImage(path, type, *image,
                                                renderer.settings().view.backgroundColor, &message);
            // The first failure is the run's result; a later success does not hide it.
            if (saved != 0 && !statusSet) {
                status = saved;
                statusSet = true;
            }
            // Only a successful save names the log; the last one wins, and hashing its number
            // makes the name stand for the whole series.
            if (saved == 0) written = path.c_str();
        }
        tracks.updateAnimation(currentFrame, true, 0, true);
        if (animation != nullptr) animation->updateAnimation(scene, remembered);
        if (writer != nullptr && framesInMovie == 0) {
            // Stopped before its first frame: a movie without a frame plays nowhere, and the
            // older movie of the name stays as it was.
            dropPartialMovie();
            // The empty path also keeps a log from being written for this batch.
            moviePath.clear();
        }
        if (writer != nullptr) {
            // A stopped movie is closed with its index and kept, so the frames written play.
            if (writer->finish() != 0) {
                alertMessage(writer->message().c_str());
                dropPartialMovie();
                return -1;
            }
            // The file must be closed before it can be moved over the older movie.
            writer.reset();
            std::string why;
            if (!plat::replaceWithPartial(partialMovie, moviePath, &why)) {
                // The move removed the temporary movie, so the message names the reason only.
                alertMessage(
                    ("\rUnable to flatten temp file to movie file (" + why + ").").c_str());
                return -1;
            }
        }
        // Taken after the movie is closed and moved, so the total includes that work.
        const uint32_t elapsed = millisecondsSince(start);
        // A batch that wrote no file has nothing to name its log after.
        const std::string output = movie ? moviePath : hashedStillPath(written);
        // The still's number is already hashed here, hence false.
        if (projectPrefs().saveRenderLogs != 0 && !output.empty())
            writeLog(queueLogPath(output, false), output, elapsed, frames, times);
    }
    // A stop outranks a failed save: the caller gets -3 even when an earlier still could not be
    // written.
    return stopped ? -3 : status;
}
