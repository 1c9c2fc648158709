#pragma once

// What the scene fuzz targets share: the program started with a small profile library, and the
// fields whose saved text reads back as another value settled before a write is compared.

#include <cstdio>

#include "geometry/input_profile2.h"
#include "objects/object_p.h"
#include "objects/object_x.h"
#include "objects/profile_i.h"
#include "objects/profile_l.h"
#include "scene/default_scene_services.h"
#include "scene/member_class_registry.h"
#include "scene/scene_x.h"
#include "startup/program_startup.h"
#include "tests/fuzz/fuzz_scratch.h"
#include "tests/scene/scene_test_members.h"
#include "text/text_block.h"

namespace scene_fuzz_support {

inline void registerClasses() {
    fuzz_scratch::useOwnHome();
    startProgramOrExit();
    // A small library of profiles for the "load" lines of library profiles.
    static SceneX* library = [] {
        auto* scene = new SceneX("library");
        const char* names[] = {"Basic, Flat Sides", "Bevel, Small Front", "Bevel, Small"};
        for (const char* name : names) {
            auto* entry = new ProfileI(scene, name);
            entry->profilePort()->setOutline(InputProfile2::defaultSquareFrame());
        }
        return scene;
    }();
    static scene_test_members::ScopedLibrary served(library);
    // The cloth library (sim/) does not register the flag object's cluster class yet; the test
    // cluster stands in for it so that cluster blocks still reach the cluster base.
    MemberClassRegistry::instance().registerClass(kFlagClusterToken,
                                                  scene_test_members::testClusterClass());
}

inline bool loaded(int result) {
    return result == 0 || result == -3;
}

// Gives every field whose saved text reads back as another value that value, by applying to it
// what reading its own line does, so that the first write already holds what a read makes of it:
// an object's file type, whose name "Unknown" (and any unlisted name) reads as the own format, and
// an extruded object's style, which reading replaces by "defaultObjXStyle" when it names nothing.
inline void settleOneWayFields(SceneX& scene) {
    for (int i = 0; i < scene.objectCount(); ++i) {
        if (auto* object = dynamic_cast<ObjectP*>(scene.object(i))) {
            char name[64];
            object->fileTypeName(name, sizeof name);
            object->setFileTypeName(name);
        }
        if (auto* object = dynamic_cast<ObjectX*>(scene.object(i))) {
            if (object->style() == nullptr) object->setStyle(object->styleName().name());
        }
    }
    // A text block whose links name nothing saves no link line, and reading such a block gives
    // it a new editor partner.
    for (int i = 0; i < scene.textBlockCount(); ++i) {
        auto* block = dynamic_cast<TextBlock*>(scene.textBlock(i));
        if (block != nullptr && block->editorTextBlock() == nullptr &&
            block->objectTextBlock() == nullptr)
            block->ensureEditorBlock(nullptr);
    }
}

// A library profile keeps only its position and a "load" line, which fails for a position that
// names no library entry: such a scene reads, but its written text cannot read back.
inline bool canReadBack(SceneX& scene) {
    for (int i = 0; i < scene.profileCount(); ++i) {
        const auto* library = dynamic_cast<const ProfileL*>(scene.profile(i));
        if (library != nullptr && ProfileL::libraryEntry(library->libIdx()) == nullptr)
            return false;
    }
    return true;
}

}  // namespace scene_fuzz_support
