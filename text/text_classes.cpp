#include "text/text_classes.h"

#include "objects/member_class_of.h"
#include "scene/member_class_registry.h"
#include "scene/scene_loader.h"
#include "scene/scene_services.h"
#include "text/character_objects.h"
#include "text/screen_font_measurer.h"
#include "text/text_block.h"

namespace text_classes_detail {

void assignBlock(TextBlock& to, const TextBlock& from, MergeMode /*mode*/) {
    to.copyFrom(from);
}

TextBlock* block(SceneMember* member) {
    return dynamic_cast<TextBlock*>(member);
}

const char* officialName(SceneMember* member) {
    TextBlock* b = block(member);
    return b != nullptr ? b->officialNameText() : nullptr;
}

int isLinked(SceneMember* member) {
    TextBlock* b = block(member);
    return b != nullptr ? b->isLinked() : 0;
}

bool deleteChar(SceneMember* member, int index) {
    TextBlock* b = block(member);
    return b != nullptr && b->deleteChar(index);
}

void lowerOrigIndex(SceneMember* member, int index) {
    TextBlock* b = block(member);
    TextChar* c = b != nullptr ? b->charAt(index) : nullptr;
    if (c != nullptr) --c->OrigIndex;
}

void setOfficialNameAndRename(SceneMember* member, const char* name) {
    if (TextBlock* b = block(member)) b->setOfficialNameAndRename(name);
}

}  // namespace text_classes_detail

void registerTextClasses(MemberClassRegistry& registry) {
    using namespace text_classes_detail;
    registry.registerClass("TextBlock", memberClassOf<TextBlock, assignBlock>());
    SceneServices& services = sceneServices();
    services.textBlockOfficialName = officialName;
    services.textBlockIsLinked = isLinked;
    services.textBlockDeleteChar = deleteChar;
    services.lowerTextCharOrigIndex = lowerOrigIndex;
    sceneMergeServices().setTextBlockOfficialName = setOfficialNameAndRename;
    installFontScreenMeasurer();
    registerCharacterObjectServices();
}

void registerTextClasses() {
    registerTextClasses(MemberClassRegistry::instance());
}
