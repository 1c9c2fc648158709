/*
 * Teaches the scene's member registry to create, clone, copy and assign image files and image
 * maps. For both classes a MemberClass is filled with four captureless functions and then
 * registered under the class name. The functions receive plain SceneMember pointers and check the
 * real class with dynamic_cast, so a source of another class yields null, or -1 from assign, and
 * changes nothing.
 */
#include "materials/images/image_file.h"
#include "materials/images/image_map.h"
#include "materials/images/image_media.h"
#include "materials/images/image_services.h"
#include "scene/member_class_registry.h"

void registerImageMemberClasses() {
    MemberClassRegistry& registry = MemberClassRegistry::instance();

    MemberClass file;
    file.create = [](Scene* scene, const char* name) -> SceneMember* {
        return new ImageFile(scene, name);
    };
    // A clone takes the name given by the caller, while copyFrom below passes the merge mode on to
    // the constructor.
    file.cloneNamed = [](Scene* scene, const char* newName, SceneMember* source) -> SceneMember* {
        const auto* from = dynamic_cast<const ImageFile*>(source);
        return from != nullptr ? new ImageFile(scene, newName, *from) : nullptr;
    };
    file.copyFrom = [](Scene* scene, SceneMember* source, MergeMode mode) -> SceneMember* {
        const auto* from = dynamic_cast<const ImageFile*>(source);
        return from != nullptr ? new ImageFile(scene, *from, mode) : nullptr;
    };
    // The mode has no effect here: path, flags and thumbnail are replaced in full.
    file.assign = [](SceneMember* target, SceneMember* source, MergeMode /*mode*/) {
        auto* to = dynamic_cast<ImageFile*>(target);
        const auto* from = dynamic_cast<const ImageFile*>(source);
        if (to == nullptr || from == nullptr) return -1;
        to->assign(*from);
        return 0;
    };
    // Same text as ImageFile::className() returns.
    registry.registerClass("ImageFile", file);

    MemberClass map;
    map.create = [](Scene* scene, const char* name) -> SceneMember* {
        return new ImageMap(scene, name);
    };
    map.cloneNamed = [](Scene* scene, const char* newName, SceneMember* source) -> SceneMember* {
        const auto* from = dynamic_cast<const ImageMap*>(source);
        return from != nullptr ? new ImageMap(scene, newName, *from) : nullptr;
    };
    // The constructor uses the mode to choose between sharing, reusing and copying the linked
    // image file.
    map.copyFrom = [](Scene* scene, SceneMember* source, MergeMode mode) -> SceneMember* {
        const auto* from = dynamic_cast<const ImageMap*>(source);
        return from != nullptr ? new ImageMap(scene, *from, mode) : nullptr;
    };
    // Mode 0 replaces the map's settings; mode 4 merges, keeping its timing.
    map.assign = [](SceneMember* target, SceneMember* source, MergeMode mode) {
        auto* to = dynamic_cast<ImageMap*>(target);
        const auto* from = dynamic_cast<const ImageMap*>(source);
        if (to == nullptr || from == nullptr) return -1;
        // Only 0 replaces; every other mode value takes the merge path.
        if (mode == 0)
            to->assign(*from);
        else
            to->assignForMerge(*from);
        return 0;
    };
    registry.registerClass("ImageMap", map);
}
