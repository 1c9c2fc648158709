// Feeds arbitrary bytes to the Material Editor's saved-state reader as the body of its block.
// Whatever is read must write, read back and write again unchanged; the open-row list never
// outgrows the ten channel rows and the material's name keeps to its length.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/panels/lumi_material_panel_ui_state.h"
#include "tests/fuzz/fuzz_scratch.h"
#include "tests/fuzz/ui_state_round_trip.h"

namespace material_editor_ui_state_fuzz {

using State = LumiMaterialPanelUIState;

bool read(const void* data, size_t size, State& state) {
    return ui_state_round_trip::read(data, size, state);
}

std::string write(State& state) {
    return ui_state_round_trip::write(state, "end LumiMaterialPanelUIState\n");
}

void check(bool ok, const char* what) {
    ui_state_round_trip::check(ok, "material editor UI state", what);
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
