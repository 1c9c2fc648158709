// Feeds arbitrary bytes to the Object List panel's saved-state reader as the body of its block.
// Whatever is read must write, read back and write again unchanged; the preview keeps its least
// height, there are never more than the eight view sets, and every set keeps one flag word per
// member, within the flags a set may hold.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/panels/lumi_object_list_view_sets.h"
#include "core/command_io.h"
#include "core/mem_cmd_io.h"
#include "platform/memory_block.h"
#include "tests/fuzz/fuzz_scratch.h"

namespace object_list_ui_state_fuzz {

using State = LumiObjectListPanelUIState;

bool read(const void* data, size_t size, State& state) {
    plat::MemoryBlock block;
    if (!block.allocate(size == 0 ? 1 : size)) return false;
    if (size > 0) {
        std::memcpy(block.lock(), data, size);
        block.unlock();
    }
    MemCmdIO io(&state);
    io.attachRead(&block, 0);
    const int r = io.loadObject(&state);
    return r == 0 || r == -3;
}

std::string write(State& state) {
    plat::MemoryBlock block;
    if (!block.allocate(256)) return std::string();
    MemCmdIO io(&state);
    io.attachWrite(&block, 0);
    state.writeCommands(&io);
    io.writeText("end LumiObjectListPanelUIState\n");
    io.finishWrite();
    std::string text(static_cast<const char*>(block.lock()), block.size() - 1);
    block.unlock();
    return text;
}

void check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "object list UI state fuzz: %s\n", what);
    std::abort();
}

bool setIsSound(const LumiViewSetFlat& set) {
    if (set.items.size() != set.flags.size()) return false;
    for (int flags : set.flags) {
        if ((static_cast<uint32_t>(flags) & ~kViewSetFlagMask) != 0) return false;
    }
    return true;
}

}  // namespace object_list_ui_state_fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_scratch::silenceStandardOutput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace object_list_ui_state_fuzz;
    State state;
    read(data, size, state);
    check(state.previewHeight >= 20, "a preview lower than the panel allows was kept");
    check(state.viewSets.size() <= static_cast<size_t>(kViewSetCount),
          "more view sets than the eight");
    for (const auto& set : state.viewSets)
        check(set != nullptr && setIsSound(*set), "a view set's members and flags disagree");
    const std::string first = write(state);
    State again;
    const bool readBack = read(first.data(), first.size(), again);
    fuzz_scratch::requireFixpoint("object list UI state", readBack, first,
                                  readBack ? write(again) : "");
    return 0;
}
