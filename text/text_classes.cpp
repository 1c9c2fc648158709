/*
 * Ties the name "TextBlock" to the TextBlock type and assignBlock in a member class registry, then
 * installs the screen font measurer; one overload picks the process-wide registry.
 */
#include "text/text_classes.h"

#include "objects/member_class_of.h"
#include "scene/member_class_registry.h"
#include "text/character_objects.h"
#include "text/screen_font_measurer.h"
#include "text/text_block.h"

namespace text_classes_detail {

// The merge mode is ignored: copyFrom runs whatever the mode.
void assignBlock(TextBlock& to, const TextBlock& from, MergeMode /*mode*/) {
    to.copyFrom(from);
}

}  // namespace text_classes_detail

void registerTextClasses(MemberClassRegistry& registry) {
    using namespace text_classes_detail;
    registry.registerClass("TextBlock", memberClassOf<TextBlock, assignBlock>());
    installFontScreenMeasurer();
}

void registerTextClasses() {
    registerTextClasses(MemberClassRegistry::instance());
}
