#include "render/output/batch_queue.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iterator>
#include <limits>
#include <mutex>
#include <string>

#include "core/a_file_io.h"
#include "core/alert_message.h"
#include "core/command_io.h"
#include "core/dyn_string.h"
#include "core/folders.h"
#include "core/gathered_notices.h"
#include "platform/movie/movie.h"

namespace batch_queue_detail {

struct OutputTypeEntry {
    int32_t code;
    const char* name;
    const char* suffix;  // a pattern with %04d for the image types
};

constexpr OutputTypeEntry kOutputTypes[] = {
    {kOutputMov, "MOV", ".mov"},      {kOutputAvi, "AVI", ".avi"},
    {kOutputPsd, "PSD", "_%04d.psd"}, {kOutputTga, "TGA", "_%04d.tga"},
    {kOutputJpg, "JPG", "_%04d.jpg"}, {kOutputBmp, "BMP", "_%04d.bmp"},
    {kOutputPng, "PNG", "_%04d.png"}, {kOutputJp2, "JP2", "_%04d.jp2"},
    {kOutputTif, "TIF", "_%04d.tif"},
};

constexpr const char* kStatusNames[] = {"NotRendered",   "NotQueued",       "RenderedOK",
                                        "RenderedError", "RenderedPartial", "Rendering"};

const OutputTypeEntry* outputTypeEntry(int32_t code) {
    for (const OutputTypeEntry& entry : kOutputTypes) {
        if (entry.code == code) return &entry;
    }
    return nullptr;
}

bool movieOutput = false;
// The platform is asked on the first question only: probing loads the movie libraries, a cost
// every program start would pay whether or not it ever offers movie output.
bool movieOutputKnown = false;
std::mutex movieOutputLock;

// Movie settings blocks are read in pieces of this size when the carrier cannot tell how many
// bytes remain, so that a count from the file never sizes an allocation by itself.
constexpr int kChunkReadStep = 1 << 16;

// A byte count: decimal digits only, within 32 bits. The sign and any trailing text are refused.
bool parseCount(const std::string& token, int32_t& out) {
    if (token.empty()) return false;
    for (char c : token) {
        if (c < '0' || c > '9') return false;
    }
    const char* end = token.data() + token.size();
    const auto [ptr, ec] = std::from_chars(token.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// A quoted path token: refused when it does not fit a path (it would name another file) or
// holds a zero byte.
int readPath(CommandIO* io, FilePath& path) {
    std::string token;
    if (io->readTokenText(token) != 0) return -1;
    if (token.size() > static_cast<size_t>(FilePath::kMaxLength)) return -1;
    if (std::memchr(token.data(), 0, token.size()) != nullptr) return -1;
    path.assignNormalized(token.c_str());
    return 0;
}

int readSelected(CommandIO* io, CommandEnabler* self) {
    int value = 0;
    // An unreadable number keeps the field as it was.
    if (io->readOnOff(&value) == 0) static_cast<RenderItemUnit*>(self)->selected = value != 0;
    return 0;
}

int readRenderStatus(CommandIO* io, CommandEnabler* self) {
    auto* unit = static_cast<RenderItemUnit*>(self);
    char word[CommandIO::kTokenMax];
    if (io->readToken(word, sizeof word) != 0) return -1;
    unit->renderStatus = renderStatusFromName(word);
    // A finished status stands for the last outcome as well, unless a later line says otherwise.
    if (unit->renderStatus >= kRenderedOK && unit->renderStatus <= kRenderedPartial)
        unit->completedRenderStatus = unit->renderStatus;
    return 0;
}

int readCompletedRenderStatus(CommandIO* io, CommandEnabler* self) {
    char word[CommandIO::kTokenMax];
    if (io->readToken(word, sizeof word) != 0) return -1;
    static_cast<RenderItemUnit*>(self)->completedRenderStatus = renderStatusFromName(word);
    return 0;
}

int readProjectPath(CommandIO* io, CommandEnabler* self) {
    return readPath(io, static_cast<RenderItemUnit*>(self)->projectPath);
}

int readOutputPath(CommandIO* io, CommandEnabler* self) {
    return readPath(io, static_cast<RenderItemUnit*>(self)->outputPath);
}

int readOutputType(CommandIO* io, CommandEnabler* self) {
    char word[CommandIO::kTokenMax];
    if (io->readToken(word, sizeof word) != 0) return -1;
    static_cast<RenderItemUnit*>(self)->outputType = outputTypeFromName(word);
    return 0;
}

// "OutputChunk n" and then exactly n raw bytes, starting right after the character that ends
// the count.
int readOutputChunk(CommandIO* io, CommandEnabler* self) {
    auto* unit = static_cast<RenderItemUnit*>(self);
    unit->outputChunk.clear();
    std::string token;
    int32_t count = 0;
    if (io->readTokenText(token) != 0 || !parseCount(token, count)) return -1;
    if (count == 0) return 0;
    const int64_t remaining = io->bytesRemaining();
    if (remaining >= 0) {
        if (count > remaining) return -1;
        unit->outputChunk.resize(static_cast<size_t>(count));
        if (io->readBytes(unit->outputChunk.data(), count) != 0) {
            unit->outputChunk.clear();
            return -1;
        }
        return 0;
    }
    int32_t done = 0;
    while (done < count) {
        const int32_t step = count - done < kChunkReadStep ? count - done : kChunkReadStep;
        unit->outputChunk.resize(static_cast<size_t>(done) + static_cast<size_t>(step));
        if (io->readBytes(unit->outputChunk.data() + done, step) != 0) {
            unit->outputChunk.clear();
            return -1;
        }
        done += step;
    }
    return 0;
}

int readVariableIndex(CommandIO* io, CommandEnabler* self) {
    int value = 0;
    // An unreadable number keeps the field as it was.
    if (io->readOnOff(&value) == 0) static_cast<RenderItemUnit*>(self)->variableIndex = value;
    return 0;
}

NameTable& unitTable() {
    static NameTable table(kCommandTableBuckets);
    return table;
}

NameTable& queueTable() {
    static NameTable table(kCommandTableBuckets);
    return table;
}

}  // namespace batch_queue_detail

// The entry's "end": the block must close the same class; the entry then leaves the stack and
// joins the queue below it.
int readRenderItemEnd(CommandIO* io, CommandEnabler* self) {
    char word[64];
    if (io->readToken(word, sizeof word) != 0) return -1;
    if (std::strcmp(word, self->className()) != 0) return -1;
    io->popObject();
    auto* queue = dynamic_cast<BatchRenderQueue*>(io->topObject());
    if (queue != nullptr && queue->reading_.get() == self)
        queue->addItem(std::move(queue->reading_));
    return 0;
}

const char* outputTypeSuffix(int32_t type, bool forFile, int32_t frame) {
    using namespace batch_queue_detail;
    const OutputTypeEntry* entry = outputTypeEntry(type);
    if (!forFile) return entry != nullptr ? entry->name : "MOV";
    if (entry == nullptr) return ".mov";
    if (std::strstr(entry->suffix, "%04d") == nullptr) return entry->suffix;
    static char buffer[32];
    if (frame < 0) {
        // The pattern with four zeros in place of the number.
        std::snprintf(buffer, sizeof buffer, entry->suffix, 0);
    } else {
        std::snprintf(buffer, sizeof buffer, entry->suffix, frame);
    }
    return buffer;
}

int32_t outputTypeFromName(const char* name) {
    if (name == nullptr) return kOutputMov;
    for (const auto& entry : batch_queue_detail::kOutputTypes) {
        if (std::strcmp(entry.name, name) == 0) return entry.code;
    }
    return kOutputMov;
}

const char* renderStatusName(int32_t status) {
    using batch_queue_detail::kStatusNames;
    if (status < 0 || status >= static_cast<int32_t>(std::size(kStatusNames)))
        return kStatusNames[0];
    return kStatusNames[status];
}

int32_t renderStatusFromName(const char* name) {
    using batch_queue_detail::kStatusNames;
    if (name == nullptr) return kRenderNotRendered;
    for (size_t i = 0; i < std::size(kStatusNames); ++i) {
        if (std::strcmp(kStatusNames[i], name) == 0) return static_cast<int32_t>(i);
    }
    return kRenderNotRendered;
}

bool movieOutputAvailable() {
    using namespace batch_queue_detail;
    const std::lock_guard<std::mutex> hold(movieOutputLock);
    if (!movieOutputKnown) {
        movieOutput = plat::movieOutputAvailable();
        movieOutputKnown = true;
    }
    return movieOutput;
}

void setMovieOutputAvailable(bool available) {
    using namespace batch_queue_detail;
    const std::lock_guard<std::mutex> hold(movieOutputLock);
    movieOutputKnown = true;
    movieOutput = available;
}

RenderItemUnit::RenderItemUnit() {
    using namespace batch_queue_detail;
    outputType = movieOutputAvailable() ? kOutputMov : kOutputPng;
    registerCommand("Selected", readSelected);
    registerCommand("RenderStatus", readRenderStatus);
    registerCommand("CompletedRenderStatus", readCompletedRenderStatus);
    registerCommand("ProjectPath", readProjectPath);
    registerCommand("OutputPath", readOutputPath);
    registerCommand("OutputType", readOutputType);
    registerCommand("OutputChunk", readOutputChunk);
    registerCommand("VariableIndex", readVariableIndex);
    registerCommand("end", readRenderItemEnd);
}

NameTable& RenderItemUnit::commandTable() {
    return batch_queue_detail::unitTable();
}

int RenderItemUnit::writeCommands(CommandIO* io) {
    if (outputChunk.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) return -1;
    const auto chunkSize = static_cast<int>(outputChunk.size());
    io->printLine("Selected %d\n", selected ? 1 : 0);
    io->printLine("RenderStatus %s\n", renderStatusName(renderStatus));
    io->printLine("CompletedRenderStatus %s\n", renderStatusName(completedRenderStatus));
    io->writeText("ProjectPath " + CommandIO::quoted(projectPath.c_str()) + "\n");
    io->writeText("OutputPath " + CommandIO::quoted(outputPath.c_str()) + "\n");
    io->printLine("OutputType %s\n", outputTypeSuffix(outputType, false, 0));
    io->printLine("OutputChunk %d\n", chunkSize);
    // The settings go out raw, unindented, right behind the count's line end.
    if (chunkSize > 0) io->writeBytes(outputChunk.data(), chunkSize);
    io->printLine("\n");
    io->printLine("VariableIndex %d\n", variableIndex);
    return io->writeFailed() ? -1 : 0;
}

void RenderItemUnit::toggleQueued() {
    renderStatus = renderStatus == kRenderNotRendered ? completedRenderStatus : kRenderNotRendered;
}

BatchRenderQueue::BatchRenderQueue() {
    registerCommand("begin", beginEntry);
}

BatchRenderQueue::~BatchRenderQueue() = default;

NameTable& BatchRenderQueue::commandTable() {
    return batch_queue_detail::queueTable();
}

int BatchRenderQueue::writeCommands(CommandIO* io) {
    return io->writeFailed() ? -1 : 0;
}

void BatchRenderQueue::addItem(std::unique_ptr<RenderItemUnit> item) {
    if (item) items_.push_back(std::move(item));
}

void BatchRenderQueue::clear() {
    items_.clear();
    reading_.reset();
}

int BatchRenderQueue::beginEntry(CommandIO* io, CommandEnabler* self) {
    auto* queue = static_cast<BatchRenderQueue*>(self);
    char word[CommandIO::kTokenMax];
    if (io->readToken(word, sizeof word) != 0) return -1;
    if (std::strcmp(word, "RenderItemUnit") != 0) return -1;
    queue->reading_ = std::make_unique<RenderItemUnit>();
    io->pushObject(queue->reading_.get());
    return 0;
}

int BatchRenderQueue::readQueue(const char* path) {
    clear();
    AFileIO io(this, false);
    if (io.openRead(path) != 0) return -1;
    // A damaged file tells its lines in one notice.
    GatheredNotices notices(path);
    int result = 0;
    while (io.hasMore() && io.stackDepth() > 0 && io.objectAt(0) == this) {
        const int r = io.processNext();
        if (commandErrorText[0] != 0) alertMessage(commandErrorText);
        if (r == -3) break;
        if (r != 0) {
            result = r;
            break;
        }
    }
    if (result == 0 && reading_) {
        // The input ended inside an entry's block: the entry is incomplete.
        setCommandError(CommandMessage::unexpectedEnd, "", "RenderItemUnit", io.bytePosition());
        alertMessage(commandErrorText);
        result = -1;
    }
    reading_.reset();
    return result;
}

int BatchRenderQueue::writeQueue(const char* path) {
    int result = -1;
    try {
        AFileIO io(this, false);
        result = io.openWrite(path);
        if (result == 0) {
            for (const auto& item : items_)
                item->writeObject(&io);
            result = io.closeWrite();
        }
    } catch (const std::exception&) {
        // A writer that threw (memory ran out) is a failed save: the stream dropped the
        // unfinished file, the old queue stays, and the render goes on without it.
        result = -1;
    }
    if (result != 0) {
        std::string text = "\rUnable to open '";
        text += path != nullptr ? path : "";
        text += "' file for writing.\r\rSettings may not be saved properly.";
        alertMessage(text.c_str());
    }
    return result;
}

FilePath& batchQueuePath(FilePath& out, const char* productName) {
    DynString name;
    versionedItemName(name, productName, kBatchQueueItem);
    return appDataFolder(out, name.c_str());
}
