#include "objects/profile_classes.h"

#include "objects/builtin_profile_library.h"
#include "objects/member_class_of.h"
#include "objects/profile_i.h"
#include "objects/profile_l.h"
#include "objects/profile_m.h"
#include "objects/profile_t.h"
#include "scene/default_scene_services.h"
#include "scene/member_class_registry.h"

namespace profile_classes_detail {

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
    registry.registerClass("ProfileI", memberClassOf<ProfileI, assignWhole<ProfileI>>());
    registry.registerClass("ProfileL", memberClassOf<ProfileL, assignWhole<ProfileL>>());
    registry.registerClass("ProfileM", memberClassOf<ProfileM, assignWhole<ProfileM>>());
    registry.registerClass("ProfileT", memberClassOf<ProfileT, assignWhole<ProfileT>>());

    DefaultSceneServices& services = defaultSceneServices();
    services.setProfileLibIdx = profile_classes_detail::setProfileLibIdx;
    services.assignProfileOutline = profile_classes_detail::assignProfileOutline;
    installBuiltinProfileLibrary();
}

void registerProfileClasses() {
    registerProfileClasses(MemberClassRegistry::instance());
}
