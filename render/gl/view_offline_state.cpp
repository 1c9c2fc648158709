/*
 * Keeps the installed offline state, which it does not own. offlineOperationRunning asks that
 * state again on each call, so no answer is cached here.
 */
#include "render/gl/view_offline_state.h"

namespace view_offline_state_detail {

ViewOfflineState*& installed() {
    static ViewOfflineState* state = nullptr;
    return state;
}

}  // namespace view_offline_state_detail

ViewOfflineState* viewOfflineState() {
    return view_offline_state_detail::installed();
}

void setViewOfflineState(ViewOfflineState* state) {
    view_offline_state_detail::installed() = state;
}

bool offlineOperationRunning() {
    const ViewOfflineState* state = viewOfflineState();
    return state != nullptr && state->offline();
}
