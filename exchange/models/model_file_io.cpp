/*
 * Reads and writes whole model files for the format code, and keeps one shared report of what the
 * last read has to tell the user. A read clears the report, stores the path and adds a refusal
 * when the file cannot be opened; damage found later while parsing adds a refusal that quotes the
 * stored path. The bytes therefore have to be read before such a refusal is built, or it names
 * just "The file". Writing leaves the report alone.
 */
#include "exchange/models/model_file_io.h"

#include <cerrno>
#include <cstdio>

#include "core/alert_message.h"
#include "core/read_budget.h"
#include "platform/file_handle.h"

namespace {

ModelReadReport& report() {
    static ModelReadReport last;
    return last;
}

}  // namespace

const ModelReadReport& lastModelReadReport() {
    return report();
}

void clearModelReadReport() {
    report() = ModelReadReport();
}

int refuseDamagedModelFile(const std::string& failureText) {
    const std::string& file = report().file;
    // For a path a.lwo and the text "at byte 12: expected a float" this gives: "a.lwo" is damaged
    // or cut short at byte 12: expected a float.
    report().refusal = (file.empty() ? std::string("The file") : "\"" + file + "\"") +
                       " is damaged or cut short " + failureText + ".";
    return -1;
}

void warnModelFileReadInPart(const std::string& text) {
    report().warning = text;
}

bool readModelFileBytes(const char* path, std::vector<uint8_t>& out) {
    out.clear();
    clearModelReadReport();
    if (path == nullptr) return false;
    report().file = path;
    // A FIFO or device could block the open or never end: refused before it is opened.
    if (const int why = plat::checkRegularFile(path); why != 0) {
        const std::string reason = why == ENODEV   ? "it is not a regular file"
                                   : why == EISDIR ? "it is a folder"
                                                   : plat::fileErrorReason(why);
        report().refusal = "\"" + std::string(path) + "\" cannot be read: " + reason + ".";
        return false;
    }
    plat::FileHandle file;
    if (!file.open(path, plat::FileHandle::Mode::read)) {
        report().refusal = "\"" + std::string(path) +
                           "\" cannot be read: " + plat::fileErrorReason(file.lastError()) + ".";
        return false;
    }
    const int64_t size = file.size();
    if (size < 0) return false;
    out.resize(static_cast<size_t>(size));
    size_t done = 0;
    // One read may deliver less than was asked for: if 60 of 100 bytes arrive, the next turn asks
    // for 40 at offset 60.
    while (done < out.size()) {
        const int64_t got = file.read(out.data() + done, out.size() - done);
        if (got < 0) {
            out.clear();
            return false;
        }
        if (got == 0) break;  // the file shrank while being read: take what is there
        done += static_cast<size_t>(got);
    }
    out.resize(done);
    file.abandon();
    return true;
}

bool writeModelFileBytes(const char* path, const void* data, size_t size) {
    if (path == nullptr) return false;
    plat::FileHandle file;
    if (!file.createSafe(path)) {
        std::printf("Cannot open '%s'.\n", path);
        return false;
    }
    // A short write counts as a failure too, so commit() is reached only with all bytes written.
    // Size 0 skips the write and commits an empty file.
    if (size > 0 && file.write(data, size) != static_cast<int64_t>(size)) {
        file.abandon();
        return false;
    }
    return file.commit();
}

int refuseOverBudget(const ReadBudget& budget) {
    alertMessage(budget.message().c_str());
    return -1;
}
