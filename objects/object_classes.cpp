#include "objects/object_classes.h"

#include "objects/object_p.h"
#include "objects/object_ports.h"
#include "objects/object_x.h"
#include "objects/profile_classes.h"
#include "objects/style_classes.h"
#include "scene/member_class_registry.h"

namespace object_classes_detail {

SceneMember* createObjectP(Scene* scene, const char* name) {
    return new ObjectP(scene, name);
}

SceneMember* cloneObjectP(Scene* scene, const char* newName, SceneMember* source) {
    const auto* object = dynamic_cast<const ObjectP*>(source);
    return object != nullptr ? ObjectP::cloneNamed(scene, newName, *object) : nullptr;
}

SceneMember* copyObjectP(Scene* scene, SceneMember* source, MergeMode mode) {
    const auto* object = dynamic_cast<const ObjectP*>(source);
    return object != nullptr ? ObjectP::copyFrom(scene, *object, mode) : nullptr;
}

// Mode 0 replaces the member's settings; every other mode merges materials by name.
int assignObjectP(SceneMember* target, SceneMember* source, MergeMode mode) {
    auto* to = dynamic_cast<ObjectP*>(target);
    const auto* from = dynamic_cast<const ObjectP*>(source);
    if (to == nullptr || from == nullptr) return -1;
    if (mode == 0)
        to->assignFrom(*from);
    else
        to->mergeFrom(*from);
    return 0;
}

SceneMember* createObjectX(Scene* scene, const char* name) {
    return new ObjectX(scene, name);
}

SceneMember* cloneObjectX(Scene* scene, const char* newName, SceneMember* source) {
    const auto* object = dynamic_cast<const ObjectX*>(source);
    return object != nullptr ? ObjectX::cloneNamed(scene, newName, *object) : nullptr;
}

SceneMember* copyObjectX(Scene* scene, SceneMember* source, MergeMode mode) {
    const auto* object = dynamic_cast<const ObjectX*>(source);
    return object != nullptr ? ObjectX::copyFrom(scene, *object, mode) : nullptr;
}

// Mode 0 takes the same-named profile and style over; every other mode refers to them by name.
int assignObjectX(SceneMember* target, SceneMember* source, MergeMode mode) {
    auto* to = dynamic_cast<ObjectX*>(target);
    const auto* from = dynamic_cast<const ObjectX*>(source);
    if (to == nullptr || from == nullptr) return -1;
    if (mode == 0)
        to->assignFrom(*from);
    else
        to->mergeFrom(*from);
    return 0;
}

}  // namespace object_classes_detail

void registerObjectClasses(MemberClassRegistry& registry) {
    registerObjectPorts();
    registerProfileClasses(registry);
    registerStyleClasses(registry);
    MemberClass objectP;
    objectP.create = object_classes_detail::createObjectP;
    objectP.cloneNamed = object_classes_detail::cloneObjectP;
    objectP.copyFrom = object_classes_detail::copyObjectP;
    objectP.assign = object_classes_detail::assignObjectP;
    registry.registerClass("ObjectP", objectP);
    MemberClass objectX;
    objectX.create = object_classes_detail::createObjectX;
    objectX.cloneNamed = object_classes_detail::cloneObjectX;
    objectX.copyFrom = object_classes_detail::copyObjectX;
    objectX.assign = object_classes_detail::assignObjectX;
    registry.registerClass("ObjectX", objectX);
}

void registerObjectClasses() {
    registerObjectClasses(MemberClassRegistry::instance());
}
