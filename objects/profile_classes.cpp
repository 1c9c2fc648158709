#include "objects/profile_classes.h"

#include "objects/profile_i.h"
#include "scene/member_class_registry.h"

namespace profile_classes_detail {

SceneMember* createProfileI(Scene* scene, const char* name) {
    return new ProfileI(scene, name);
}

SceneMember* cloneProfileI(Scene* scene, const char* newName, SceneMember* source) {
    const auto* profile = dynamic_cast<const ProfileI*>(source);
    return profile != nullptr ? ProfileI::cloneNamed(scene, newName, *profile) : nullptr;
}

SceneMember* copyProfileI(Scene* scene, SceneMember* source, MergeMode mode) {
    const auto* profile = dynamic_cast<const ProfileI*>(source);
    return profile != nullptr ? ProfileI::copyFrom(scene, *profile, mode) : nullptr;
}

int assignProfileI(SceneMember* target, SceneMember* source, MergeMode) {
    auto* to = dynamic_cast<ProfileI*>(target);
    const auto* from = dynamic_cast<const ProfileI*>(source);
    if (to == nullptr || from == nullptr) return -1;
    to->assignFrom(*from);
    return 0;
}

}  // namespace profile_classes_detail

void registerProfileClasses(MemberClassRegistry& registry) {
    MemberClass profileI;
    profileI.create = profile_classes_detail::createProfileI;
    profileI.cloneNamed = profile_classes_detail::cloneProfileI;
    profileI.copyFrom = profile_classes_detail::copyProfileI;
    profileI.assign = profile_classes_detail::assignProfileI;
    registry.registerClass("ProfileI", profileI);
}

void registerProfileClasses() {
    registerProfileClasses(MemberClassRegistry::instance());
}
