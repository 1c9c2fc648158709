/*
 * Keeps one program-wide simulation pointer that setter and getter share; replacing it deletes
 * nothing, so ownership stays with the caller.
 */
#include "timeline/object_simulation.h"

namespace object_simulation_detail {

// Returned by reference so the setter can assign the static itself.
ObjectSimulation*& registered() {
    static ObjectSimulation* simulation = nullptr;
    return simulation;
}

}  // namespace object_simulation_detail

ObjectSimulation* objectSimulation() {
    return object_simulation_detail::registered();
}

void setObjectSimulation(ObjectSimulation* simulation) {
    object_simulation_detail::registered() = simulation;
}
