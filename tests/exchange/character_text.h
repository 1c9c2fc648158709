#pragma once

// A text block of the scene set in DejaVu Sans, laid out afresh, with its character objects built
// in the scene's default extrusion style: where the object manager's text tests start.

#include <functional>
#include <string>

#include "exchange/character_objects.h"
#include "exchange/text_block_fonts.h"
#include "objects/object_x_style.h"
#include "scene/scene_x.h"
#include "tests/support/text_scene.h"
#include "text/text_attr.h"
#include "text/text_block.h"

namespace text_scene {

// `prepare` sets the block's own switches before its characters go in.
inline TextBlock* makeCharacterText(SceneX& scene, const std::u16string& text,
                                    const CharacterBuildOptions& options = {},
                                    const char* memberName = "T Block",
                                    const char* officialName = "T",
                                    const std::function<void(TextBlock&)>& prepare = {}) {
    auto* block = new TextBlock(&scene, memberName);
    block->setOfficialName(officialName);
    if (prepare) prepare(*block);
    TextAttr attr;
    attr.Name = "DejaVu Sans";
    for (char16_t c : text)
        block->insertChar(block->charCount(), static_cast<uint16_t>(c), attr, false);
    layoutAfresh(*block, block->maxWidth());
    loadTextBlockFonts(*block);
    auto* style = dynamic_cast<ObjectXStyle*>(scene.findObjectStyle("defaultObjXStyle"));
    buildCharacterObjects(*block, *block, style, options);
    return block;
}

}  // namespace text_scene
