/*
 * Holds one process-wide pointer to the simulations, null until set; setting another replaces it
 * without deleting the old one.
 */
#include "render/gl/view_simulations.h"

namespace view_simulations_detail {

ViewSimulations*& installed() {
    static ViewSimulations* simulations = nullptr;
    return simulations;
}

}  // namespace view_simulations_detail

ViewSimulations* viewSimulations() {
    return view_simulations_detail::installed();
}

void setViewSimulations(ViewSimulations* simulations) {
    view_simulations_detail::installed() = simulations;
}
