#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/command_enabler.h"
#include "core/file_path.h"

class CommandIO;

// The batch render queue: the projects the user wants rendered one after the other, each into
// its own movie or image sequence, kept from one run of the program to the next in the queue
// file "Batch Render List" of the per-user application-data folder.

// Status codes of a queue entry; the names are the keyword values.
enum RenderStatus : int32_t {
    kRenderNotRendered = 0,  // waiting in the queue
    kRenderNotQueued = 1,    // taken out of the queue, never rendered
    kRenderedOK = 2,         // the last render finished
    kRenderedError = 3,      // the last render failed
    kRenderedPartial = 4,    // stopped by the user; also the completed status while rendering
    kRenderRendering = 5,    // being rendered now
};

// Output types: the file-type ids of the shared file-type table (6 and 12 are none).
enum RenderOutputType : int32_t {
    kOutputMov = 3,
    kOutputAvi = 4,
    kOutputPsd = 5,
    kOutputTga = 7,
    kOutputJpg = 8,
    kOutputBmp = 9,
    kOutputPng = 10,
    kOutputJp2 = 11,
    kOutputTif = 13,
};

// The queue file's item name, from which versionedItemName forms the file name.
inline constexpr char kBatchQueueItem[] = "Batch Render List";

// forFile false: the type's name ("MOV" for an unknown code). forFile true: ".mov" or ".avi"
// for the movie types, the image type's "_%04d.<ext>" pattern formatted with the frame (four
// zeros for a negative frame), ".mov" for an unknown code. A formatted result lives in one
// shared buffer that the next call overwrites; the caller copies it.
const char* outputTypeSuffix(int32_t type, bool forFile, int32_t frame);
// The code of an output type name (exact, case-sensitive); 3 (MOV) for any other text.
int32_t outputTypeFromName(const char* name);
// The status table both ways: "NotRendered" for an unknown code, 0 for an unknown name.
const char* renderStatusName(int32_t status);
int32_t renderStatusFromName(const char* name);

// Whether movie output is offered; new entries default to MOV when it is, else to PNG. The
// platform is asked on the first question unless an answer was set.
bool movieOutputAvailable();
void setMovieOutputAvailable(bool available);

// One entry of the queue.
class RenderItemUnit : public CommandEnabler {
  public:
    RenderItemUnit();
    ~RenderItemUnit() override = default;
    // Copies every field; the target gets its own copy of the movie settings.
    RenderItemUnit(const RenderItemUnit&) = default;
    RenderItemUnit& operator=(const RenderItemUnit&) = default;

    int writeCommands(CommandIO* io) override;
    NameTable& commandTable() override;
    const char* className() const override { return "RenderItemUnit"; }

    // Mirrors the selection of the entry's row.
    bool selected = false;
    // 0 when the entry is rendered by the next run; the outcome of the last run is kept in
    // completedRenderStatus.
    int32_t renderStatus = kRenderNotRendered;
    int32_t completedRenderStatus = kRenderNotQueued;
    // The project to render.
    FilePath projectPath;
    // The output file without its extension: the renderer appends outputTypeSuffix.
    FilePath outputPath;
    int32_t outputType = kOutputPng;
    // The movie compression settings chosen for a movie entry, opaque here; empty for none.
    std::vector<uint8_t> outputChunk;
    // -1 renders every text batch of the project's substitution file, n the n-th (from 1).
    int32_t variableIndex = 1;

    // The status switch of the entry's row: out of the queue showing the last outcome, or back
    // into it.
    void toggleQueued();
};

// The queue: the entries in row order, and the queue file. Reading makes this object the
// stream's root, whose "begin RenderItemUnit" creates an entry and whose entry's "end" hands it
// over.
class BatchRenderQueue : public CommandEnabler {
  public:
    BatchRenderQueue();
    ~BatchRenderQueue() override;
    BatchRenderQueue(const BatchRenderQueue&) = delete;
    BatchRenderQueue& operator=(const BatchRenderQueue&) = delete;

    // Writes nothing of its own: the queue file holds only the entries' blocks.
    int writeCommands(CommandIO* io) override;
    NameTable& commandTable() override;
    const char* className() const override { return "BatchRenderQueue"; }

    int count() const { return static_cast<int>(items_.size()); }
    RenderItemUnit* item(int i) const { return items_[static_cast<size_t>(i)].get(); }
    // Takes ownership and appends the entry as the last row.
    void addItem(std::unique_ptr<RenderItemUnit> item);
    void clear();

    // Replaces the entries with those of the file: 0 when it was read to its end. A file that
    // cannot be opened leaves the queue empty and gives -1 without a message. Otherwise the
    // failing result, the entries read before the failure kept; every error text the reader
    // leaves is shown as an alert.
    int readQueue(const char* path);
    // Writes every entry, first row first, as a safe save: 0, or -1 after the alert "Unable to
    // open ..." when the file cannot be written (an old file then stays as it was).
    int writeQueue(const char* path);

  private:
    static int beginEntry(CommandIO* io, CommandEnabler* self);
    friend int readRenderItemEnd(CommandIO* io, CommandEnabler* self);

    std::vector<std::unique_ptr<RenderItemUnit>> items_;
    // The entry whose block is being read, owned here until its "end" line.
    std::unique_ptr<RenderItemUnit> reading_;
};

// The queue file's path: the application-data folder's "<maker> <product> <major> Batch Render
// List".
FilePath& batchQueuePath(FilePath& out, const char* productName);
