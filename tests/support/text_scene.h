#pragma once

// Start-up of the tests that build text blocks and their character objects in a scene.

#include "objects/object_classes.h"
#include "scene/default_scene_services.h"
#include "scene/member_class_registry.h"
#include "tests/support/started_program.h"
#include "text/character_objects.h"
#include "text/text_attr.h"
#include "text/text_block.h"
#include "text/text_classes.h"
#include "text/text_layout.h"

namespace text_scene {

// Scene, object and text classes, the built-in profile library and the character-object
// services, once per process.
inline void registerClassesOnce() {
    static const bool started = [] {
        started_program::start();
        return true;
    }();
    (void)started;
}

// The block laid out afresh to the width, as the build lays it out.
inline void layoutAfresh(TextBlock& block, int maxWidth) {
    TextLayout::layoutBlock(block, maxWidth);
}

}  // namespace text_scene
