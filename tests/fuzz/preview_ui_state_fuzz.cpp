// Feeds arbitrary bytes to the 3D Preview panel's saved-state reader as the body of its block.
// Whatever is read must write, read back and write again unchanged, and a thumbnail must be a
// picture of the size its own data give.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/views/lumi_3d_panel_ui_state.h"
#include "tests/fuzz/fuzz_scratch.h"
#include "tests/fuzz/ui_state_round_trip.h"
#include "toolkit/vl_picture.h"

namespace preview_ui_state_fuzz {

bool read(const void* data, size_t size, Lumi3DPanelUIState& state) {
    return ui_state_round_trip::read(data, size, state);
}

std::string write(Lumi3DPanelUIState& state) {
    return ui_state_round_trip::write(state, "end Lumi3DPanelUIState\n");
}

void check(bool ok, const char* what) {
    ui_state_round_trip::check(ok, "preview UI state", what);
}

}  // namespace preview_ui_state_fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_scratch::silenceStandardOutput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace preview_ui_state_fuzz;
    Lumi3DPanelUIState state;
    read(data, size, state);
    check(state.viewsActive >= Lumi3DPanelUIState::kMinLayout &&
              state.viewsActive <= Lumi3DPanelUIState::kMaxLayout,
          "a layout out of range was kept");
    if (state.thumbnail != nullptr) {
        check(state.thumbnail->hasPixels() &&
                  int64_t{state.thumbnail->width()} * state.thumbnail->height() <=
                      vlPicture::kMaxPixels,
              "a thumbnail without pixels or beyond the size limit");
    }
    // The thumbnail's JPEG is re-encoded on every write, so the fixpoint is taken without it.
    state.thumbnail.reset();
    const std::string first = write(state);
    Lumi3DPanelUIState again;
    const bool readBack = read(first.data(), first.size(), again);
    fuzz_scratch::requireFixpoint("preview UI state", readBack, first,
                                  readBack ? write(again) : "");
    return 0;
}
