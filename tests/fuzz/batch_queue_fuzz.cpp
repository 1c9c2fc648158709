// Feeds arbitrary bytes to the batch render queue reader as a queue file. Whatever entries it
// keeps (all of them, or those before a damaged one) are written, read back and written again:
// the written file must read back whole and the two writes must be the same bytes.

#include <cstdint>
#include <string>

#include "core/alert_message.h"
#include "render/output/batch_queue.h"
#include "tests/fuzz/fuzz_scratch.h"

namespace batch_queue_fuzz {

void quiet(const char* /*text*/, vlWindow* /*owner*/) {}

fuzz_scratch::ScratchFile& scratch(int i) {
    static fuzz_scratch::ScratchFile files[2] = {fuzz_scratch::ScratchFile("ff_queuefuzz_in"),
                                                 fuzz_scratch::ScratchFile("ff_queuefuzz_out")};
    return files[i];
}

// The queue as its writer saves it (a safe save, so through a real folder).
std::string write(BatchRenderQueue& queue) {
    return fuzz_scratch::writeThroughFolder(
        "ff_queuefuzz", [&](const char* path) { return queue.writeQueue(path); });
}

}  // namespace batch_queue_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace batch_queue_fuzz;
    static const bool ready = [] {
        setAlertMessageHandler(quiet);
        fuzz_scratch::silenceStandardOutput();
        return true;
    }();
    (void)ready;
    if (!scratch(0).assign(data, size)) return 0;
    BatchRenderQueue queue;
    queue.readQueue(scratch(0).path());
    const std::string first = write(queue);
    if (!scratch(1).assign(first.data(), first.size())) return 0;
    BatchRenderQueue again;
    const bool readBack = again.readQueue(scratch(1).path()) == 0 && again.count() == queue.count();
    const std::string second = readBack ? write(again) : std::string();
    fuzz_scratch::requireFixpoint("batch render queue", readBack, first, second);
    return 0;
}
