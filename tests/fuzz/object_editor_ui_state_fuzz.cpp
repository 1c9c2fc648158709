// Feeds arbitrary bytes to the Object Drawing panel's saved-state reader as the body of its block.
// Whatever is read must write, read back and write again unchanged; the remembered sub-tools never
// outgrow the shelf's row, fractions stay within 0 to 1, and a thumbnail is a picture of the size
// its own data give.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/panels/lumi_object_editor_panel_ui_state.h"
#include "tests/fuzz/fuzz_scratch.h"
#include "tests/fuzz/ui_state_round_trip.h"
#include "toolkit/vl_picture.h"

namespace object_editor_ui_state_fuzz {

using State = LumiObjectEditorPanelUIState;

bool read(const void* data, size_t size, State& state) {
    return ui_state_round_trip::read(data, size, state);
}

std::string write(State& state) {
    return ui_state_round_trip::write(state, "end LumiObjectEditorPanelUIState\n");
}

void check(bool ok, const char* what) {
    ui_state_round_trip::check(ok, "object editor UI state", what);
}

bool fraction(double v) {
    return v >= 0.0 && v <= 1.0;
}

}  // namespace object_editor_ui_state_fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_scratch::silenceStandardOutput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace object_editor_ui_state_fuzz;
    State state;
    read(data, size, state);
    check(state.lastSubTools.size() <= static_cast<size_t>(State::kShelfRowCount),
          "the remembered sub-tools outgrew the shelf's row");
    check(fraction(state.backgroundOpacity) && fraction(state.selectedOpacity) &&
              fraction(state.unselectedOpacity) && fraction(state.insetLeft) &&
              fraction(state.insetRight) && fraction(state.insetTop) && fraction(state.insetBottom),
          "a fraction outside 0 to 1 was kept");
    if (state.thumbnail != nullptr) {
        check(state.thumbnail->hasPixels() &&
                  int64_t{state.thumbnail->width()} * state.thumbnail->height() <=
                      vlPicture::kMaxPixels,
              "a thumbnail without pixels or beyond the size limit");
    }
    // The thumbnail's JPEG is re-encoded on every write, so the fixpoint is taken without it.
    state.thumbnail.reset();
    const std::string first = write(state);
    State again;
    const bool readBack = read(first.data(), first.size(), again);
    fuzz_scratch::requireFixpoint("object editor UI state", readBack, first,
                                  readBack ? write(again) : "");
    return 0;
}
