/*
 * Holds the single program-wide pointer to the geometry service and gives its subclasses access to
 * two ray data fields of Object.
 */
#include "scene/object_geometry_services.h"

#include "scene/object.h"

namespace object_geometry_services_detail {

ObjectGeometryServices*& registered() {
    static ObjectGeometryServices* services = nullptr;
    return services;
}

}  // namespace object_geometry_services_detail

ObjectRayStructure*& ObjectGeometryServices::rayStructureOf(Object& object) {
    return object.rayStructure_;
}

DynArray<Box3>& ObjectGeometryServices::elementBoxesOf(Object& object) {
    return object.elementBoxes_;
}

ObjectGeometryServices* objectGeometryServices() {
    return object_geometry_services_detail::registered();
}

// Stores the bare pointer without taking ownership, so the service must stay alive while
// registered.
void setObjectGeometryServices(ObjectGeometryServices* services) {
    object_geometry_services_detail::registered() = services;
}
