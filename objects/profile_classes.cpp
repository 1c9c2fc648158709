#include "objects/profile_classes.h"

#include "objects/builtin_profile_library.h"
#include "objects/profile_i.h"
#include "objects/profile_l.h"
#include "objects/profile_m.h"
#include "scene/default_scene_services.h"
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

SceneMember* createProfileL(Scene* scene, const char* name) {
    return new ProfileL(scene, name);
}

SceneMember* cloneProfileL(Scene* scene, const char* newName, SceneMember* source) {
    const auto* profile = dynamic_cast<const ProfileL*>(source);
    return profile != nullptr ? ProfileL::cloneNamed(scene, newName, *profile) : nullptr;
}

SceneMember* copyProfileL(Scene* scene, SceneMember* source, MergeMode mode) {
    const auto* profile = dynamic_cast<const ProfileL*>(source);
    return profile != nullptr ? ProfileL::copyFrom(scene, *profile, mode) : nullptr;
}

int assignProfileL(SceneMember* target, SceneMember* source, MergeMode) {
    auto* to = dynamic_cast<ProfileL*>(target);
    const auto* from = dynamic_cast<const ProfileL*>(source);
    if (to == nullptr || from == nullptr) return -1;
    to->assignFrom(*from);
    return 0;
}

SceneMember* createProfileM(Scene* scene, const char* name) {
    return new ProfileM(scene, name);
}

SceneMember* cloneProfileM(Scene* scene, const char* newName, SceneMember* source) {
    const auto* profile = dynamic_cast<const ProfileM*>(source);
    return profile != nullptr ? ProfileM::cloneNamed(scene, newName, *profile) : nullptr;
}

SceneMember* copyProfileM(Scene* scene, SceneMember* source, MergeMode mode) {
    const auto* profile = dynamic_cast<const ProfileM*>(source);
    return profile != nullptr ? ProfileM::copyFrom(scene, *profile, mode) : nullptr;
}

int assignProfileM(SceneMember* target, SceneMember* source, MergeMode) {
    auto* to = dynamic_cast<ProfileM*>(target);
    const auto* from = dynamic_cast<const ProfileM*>(source);
    if (to == nullptr || from == nullptr) return -1;
    to->assignFrom(*from);
    return 0;
}

// The library services the default scene calls when it adds a library profile to a scene.
void setProfileLibIdx(SceneMember* profile, int index) {
    if (auto* library = dynamic_cast<ProfileL*>(profile)) library->setLibIdx(index);
}

void assignProfileOutline(SceneMember* target, SceneMember* source) {
    auto* to = dynamic_cast<Profile*>(target);
    auto* from = dynamic_cast<Profile*>(source);
    if (to == nullptr || from == nullptr || to == from) return;
    const InputProfile2* outline = from->outline();
    if (outline == nullptr || to->profilePort() == nullptr) return;
    to->profilePort()->setOutline(*outline);
}

}  // namespace profile_classes_detail

void registerProfileClasses(MemberClassRegistry& registry) {
    MemberClass profileI;
    profileI.create = profile_classes_detail::createProfileI;
    profileI.cloneNamed = profile_classes_detail::cloneProfileI;
    profileI.copyFrom = profile_classes_detail::copyProfileI;
    profileI.assign = profile_classes_detail::assignProfileI;
    registry.registerClass("ProfileI", profileI);

    MemberClass profileL;
    profileL.create = profile_classes_detail::createProfileL;
    profileL.cloneNamed = profile_classes_detail::cloneProfileL;
    profileL.copyFrom = profile_classes_detail::copyProfileL;
    profileL.assign = profile_classes_detail::assignProfileL;
    registry.registerClass("ProfileL", profileL);

    MemberClass profileM;
    profileM.create = profile_classes_detail::createProfileM;
    profileM.cloneNamed = profile_classes_detail::cloneProfileM;
    profileM.copyFrom = profile_classes_detail::copyProfileM;
    profileM.assign = profile_classes_detail::assignProfileM;
    registry.registerClass("ProfileM", profileM);

    DefaultSceneServices& services = defaultSceneServices();
    services.setProfileLibIdx = profile_classes_detail::setProfileLibIdx;
    services.assignProfileOutline = profile_classes_detail::assignProfileOutline;
    installBuiltinProfileLibrary();
}

void registerProfileClasses() {
    registerProfileClasses(MemberClassRegistry::instance());
}
