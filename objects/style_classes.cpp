#include "objects/style_classes.h"

#include "objects/object_x_style.h"
#include "scene/member_class_registry.h"

namespace style_classes_detail {

SceneMember* createStyle(Scene* scene, const char* name) {
    return new ObjectXStyle(scene, name, ObjectXStyle::kAllParts);
}

SceneMember* cloneStyle(Scene* scene, const char* newName, SceneMember* source) {
    const auto* style = dynamic_cast<const ObjectXStyle*>(source);
    return style != nullptr ? ObjectXStyle::cloneNamed(scene, newName, *style) : nullptr;
}

SceneMember* copyStyle(Scene* scene, SceneMember* source, MergeMode mode) {
    const auto* style = dynamic_cast<const ObjectXStyle*>(source);
    return style != nullptr ? ObjectXStyle::copyFrom(scene, *style, mode) : nullptr;
}

int assignStyle(SceneMember* target, SceneMember* source, MergeMode mode) {
    auto* to = dynamic_cast<ObjectXStyle*>(target);
    const auto* from = dynamic_cast<const ObjectXStyle*>(source);
    if (to == nullptr || from == nullptr) return -1;
    to->assignFrom(*from, mode);
    return 0;
}

}  // namespace style_classes_detail

void registerStyleClasses(MemberClassRegistry& registry) {
    MemberClass style;
    style.create = style_classes_detail::createStyle;
    style.cloneNamed = style_classes_detail::cloneStyle;
    style.copyFrom = style_classes_detail::copyStyle;
    style.assign = style_classes_detail::assignStyle;
    registry.registerClass("ObjectXStyle", style);
}
