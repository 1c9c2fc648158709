/*
 * Binds four type-name strings to the class descriptors that memberClassOf builds, then installs
 * the built-in profile library. The overload without arguments runs the same steps on the registry
 * returned by MemberClassRegistry::instance().
 */
#include "objects/profile_classes.h"

#include "objects/builtin_profile_library.h"
#include "objects/member_class_of.h"
#include "objects/profile_i.h"
#include "objects/profile_l.h"
#include "objects/profile_m.h"
#include "objects/profile_t.h"
#include "scene/member_class_registry.h"

void registerProfileClasses(MemberClassRegistry& registry) {
    registry.registerClass("ProfileI", memberClassOf<ProfileI, assignWhole<ProfileI>>());
    registry.registerClass("ProfileL", memberClassOf<ProfileL, assignWhole<ProfileL>>());
    registry.registerClass("ProfileM", memberClassOf<ProfileM, assignWhole<ProfileM>>());
    registry.registerClass("ProfileT", memberClassOf<ProfileT, assignWhole<ProfileT>>());
    installBuiltinProfileLibrary();
}

void registerProfileClasses() {
    registerProfileClasses(MemberClassRegistry::instance());
}
