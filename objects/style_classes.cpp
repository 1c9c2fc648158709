/*
 * Fills one MemberClass record for ObjectXStyle, with its assign and create functions, and hands
 * it to the registry under that name.
 */
#include "objects/style_classes.h"

#include "objects/member_class_of.h"
#include "objects/object_x_style.h"
#include "scene/member_class_registry.h"

namespace style_classes_detail {

// A free function, since memberClassOf takes the assignment as a template argument.
void assignStyle(ObjectXStyle& to, const ObjectXStyle& from, MergeMode mode) {
    to.assignFrom(from, mode);
}

}  // namespace style_classes_detail

void registerStyleClasses(MemberClassRegistry& registry) {
    MemberClass style = memberClassOf<ObjectXStyle, style_classes_detail::assignStyle>();
    // A new style has every part.
    style.create = [](Scene* scene, const char* name) -> SceneMember* {
        return new ObjectXStyle(scene, name, ObjectXStyle::kAllParts);
    };
    registry.registerClass("ObjectXStyle", style);
}
