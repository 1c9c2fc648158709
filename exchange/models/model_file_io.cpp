#include "exchange/models/model_file_io.h"

#include <cstdio>

#include "core/alert_message.h"
#include "core/read_budget.h"
#include "platform/file_handle.h"

bool readModelFileBytes(const char* path, std::vector<uint8_t>& out) {
    out.clear();
    if (path == nullptr) return false;
    plat::FileHandle file;
    if (!file.open(path, plat::FileHandle::Mode::read)) return false;
    const int64_t size = file.size();
    if (size < 0) return false;
    out.resize(static_cast<size_t>(size));
    size_t done = 0;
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
