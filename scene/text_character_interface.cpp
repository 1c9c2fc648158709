/*
 * Reaches the text block and text character interfaces from a plain scene member by dynamic_cast,
 * so callers need not know the concrete classes. A null member or one of another class fails the
 * cast and gets a neutral answer: null, false, -1 or no change.
 */
#include "scene/text_character_interface.h"

#include "scene/scene_member.h"
#include "scene/text_block_interface.h"

TextBlockInterface* asTextBlock(SceneMember* member) {
    return dynamic_cast<TextBlockInterface*>(member);
}

const char* textBlockOfficialName(SceneMember* block) {
    const TextBlockInterface* text = asTextBlock(block);
    return text != nullptr ? text->officialNameText() : nullptr;
}

bool isTextCharacterMember(SceneMember* member, SceneMember** blockOut) {
    const auto* character = dynamic_cast<const TextCharacterInterface*>(member);
    SceneMember* block = nullptr;
    const bool is = character != nullptr && character->textCharacterBlock(&block);
    // Written even when the cast fails, so the caller gets null and not an old pointer.
    if (blockOut != nullptr) *blockOut = block;
    return is;
}

int memberTextCharIndex(SceneMember* member) {
    const auto* character = dynamic_cast<const TextCharacterInterface*>(member);
    return character != nullptr ? character->textCharIndex() : -1;
}

void setMemberTextCharIndex(SceneMember* member, int index) {
    if (auto* character = dynamic_cast<TextCharacterInterface*>(member))
        character->setTextCharIndex(index);
}

bool memberTextCharIsBlank(SceneMember* member) {
    SceneMember* block = nullptr;
    if (!isTextCharacterMember(member, &block)) return false;
    // A character may name no block; the null then passes through the cast and the answer is
    // false.
    const TextBlockInterface* text = asTextBlock(block);
    return text != nullptr && text->isBlankChar(memberTextCharIndex(member));
}
