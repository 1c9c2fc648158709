#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "project/text_substitution.h"

class LumiSceneManager;
class RenderItemUnit;

// Told of every frame shown: the window title of the frame.
using QueueFrameListener = std::function<void(const std::string& title)>;

// Renders one queue entry: opens its project, renders the frame range once per text batch to
// numbered stills ("NAME_%04d", "NAME_B_%04d"), an AVI or a MOV movie, and writes a render log
// per batch when the preferences ask for it. keepRunning, when given, is read between frames; a
// cleared byte stops the run (the frame shown then is logged but not written). 0; -3 when the
// project cannot be opened or the run was stopped; -1 when a movie cannot be written; otherwise
// the first failed save's error. The manager is offline while it runs.
int renderQueueItem(LumiSceneManager& manager, const RenderItemUnit& item,
                    const volatile uint8_t* keepRunning, const QueueFrameListener& onFrame = {});

// The frames a queue entry's project renders, first to last: the work area when its render
// settings ask for it (a work end not above the work start stands for the animation's end), else
// the whole animation. Read from the head of the project file without opening the project: false
// when the file cannot be read or holds no animation settings there.
bool queuedFrameRange(const std::string& projectPath, int* first, int* last);

// The still of frame F: folder + "NAME_%04d" or "NAME_B_%04d" (no extension yet).
std::string queueStillPath(const std::string& outputPath, bool batchNames, int batch, int frame);
// The movie of a batch: outputPath (+ "_B"), then ".mov" or ".avi" unless it already ends so.
std::string queueMoviePath(const std::string& outputPath, bool batchNames, int batch,
                           const char* extension);
// A still's path with its whole frame number (however many digits) replaced by "####".
std::string hashedStillPath(const std::string& writtenPath);
// The log beside the output file: for stills the frame number replaced by "####" first; then
// the extension replaced by "log".
std::string queueLogPath(const std::string& outputFile, bool stills);
// The render log's text for the output path, the elapsed time and the frames rendered.
std::string renderLogText(const std::string& outputPath, uint32_t elapsedMs,
                          const std::vector<double>& frames, const std::vector<uint32_t>& times);
