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
#include "tests/fuzz/fuzz_scratch.h"
#include "tests/fuzz/ui_state_round_trip.h"

namespace object_list_ui_state_fuzz {

using State = LumiObjectListPanelUIState;

bool read(const void* data, size_t size, State& state) {
    return ui_state_round_trip::read(data, size, state);
}

std::string write(State& state) {
    return ui_state_round_trip::write(state, "end LumiObjectListPanelUIState\n");
}

void check(bool ok, const char* what) {
    ui_state_round_trip::check(ok, "object list UI state", what);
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
