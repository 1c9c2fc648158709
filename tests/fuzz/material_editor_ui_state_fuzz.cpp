// Feeds arbitrary bytes to the Material Editor's saved-state reader as the body of its block.
// Whatever is read must write, read back and write again unchanged; the open-row list never
// outgrows the ten channel rows and the material's name keeps to its length.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/panels/lumi_material_panel_ui_state.h"
#include "core/command_io.h"
#include "core/mem_cmd_io.h"
#include "platform/memory_block.h"
#include "tests/fuzz/fuzz_scratch.h"

namespace material_editor_ui_state_fuzz {

using State = LumiMaterialPanelUIState;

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
    io.writeText("end LumiMaterialPanelUIState\n");
    io.finishWrite();
    std::string text(static_cast<const char*>(block.lock()), block.size() - 1);
    block.unlock();
    return text;
}

void check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "material editor UI state fuzz: %s\n", what);
    std::abort();
}

}  // namespace material_editor_ui_state_fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_scratch::silenceStandardOutput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace material_editor_ui_state_fuzz;
    State state;
    read(data, size, state);
    check(state.channelOpen.size() <= static_cast<size_t>(State::kChannelCount),
          "the open-row list outgrew the channel rows");
    check(state.currentMaterial.size() <= State::kMaxNameLength,
          "a material name beyond its length was kept");
    const std::string first = write(state);
    State again;
    const bool readBack = read(first.data(), first.size(), again);
    fuzz_scratch::requireFixpoint("material editor UI state", readBack, first,
                                  readBack ? write(again) : "");
    return 0;
}
