/*
 * Registers the ports and geometry, which take no registry, then enters the profile, style and
 * object classes in the given one.
 */
#include "objects/object_classes.h"

#include "objects/member_class_of.h"
#include "objects/object_geometry.h"
#include "objects/object_p.h"
#include "objects/object_ports.h"
#include "objects/object_x.h"
#include "objects/profile_classes.h"
#include "objects/style_classes.h"
#include "scene/member_class_registry.h"

void registerObjectClasses(MemberClassRegistry& registry) {
    registerObjectPorts();
    registerObjectGeometry();
    registerProfileClasses(registry);
    registerStyleClasses(registry);
    // Assigning with mode 0 replaces the target's settings; a target or source of another class
    // gives -1.
    registry.registerClass("ObjectP", memberClassOf<ObjectP, assignOrMerge<ObjectP>>());
    registry.registerClass("ObjectX", memberClassOf<ObjectX, assignOrMerge<ObjectX>>());
}

void registerObjectClasses() {
    registerObjectClasses(MemberClassRegistry::instance());
}
