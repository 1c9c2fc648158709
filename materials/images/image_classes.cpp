#include "materials/images/image_file.h"
#include "materials/images/image_map.h"
#include "materials/images/image_media.h"
#include "materials/images/image_services.h"
#include "scene/member_class_registry.h"
#include "scene/scene_services.h"

namespace image_classes_detail {

SceneMember* imageMapFile(SceneMember* map) {
    auto* m = dynamic_cast<ImageMap*>(map);
    return m != nullptr ? m->imageFile() : nullptr;
}

const char* imageMapFileName(SceneMember* map) {
    auto* m = dynamic_cast<ImageMap*>(map);
    return m != nullptr ? m->imageFileName() : nullptr;
}

void setImageMapFileName(SceneMember* map, const char* path) {
    if (auto* m = dynamic_cast<ImageMap*>(map)) m->setImageFileName(path);
}

void setImageMapFileByMember(SceneMember* map, const char* fileMemberName) {
    if (auto* m = dynamic_cast<ImageMap*>(map)) m->setImageFileByName(fileMemberName);
}

const char* imageFilePath(SceneMember* file) {
    auto* f = dynamic_cast<ImageFile*>(file);
    return f != nullptr ? f->path().c_str() : nullptr;
}

bool imageFileHasCacheEntry(SceneMember* file) {
    auto* f = dynamic_cast<ImageFile*>(file);
    return f != nullptr && f->cacheEntry() != nullptr;
}

void clearImageFileCacheEntry(SceneMember* file) {
    auto* f = dynamic_cast<ImageFile*>(file);
    if (f == nullptr || f->cacheEntry() == nullptr) return;
    // A reload: the cache drops the entry, so the next lookup reads the file again.
    ImageMedia* entry = f->cacheEntry();
    f->detachCacheEntry();
    if (imageServices().removeEntry != nullptr) imageServices().removeEntry(entry);
}

int resolveImageFile(SceneMember* file, ImageCache* /*cache*/, bool* missingOut, bool report) {
    auto* f = dynamic_cast<ImageFile*>(file);
    if (f == nullptr) return 0;
    return f->refreshThumbnail(nullptr, missingOut, report);
}

}  // namespace image_classes_detail

void registerImageMemberClasses() {
    MemberClassRegistry& registry = MemberClassRegistry::instance();

    MemberClass file;
    file.create = [](Scene* scene, const char* name) -> SceneMember* {
        return new ImageFile(scene, name);
    };
    file.cloneNamed = [](Scene* scene, const char* newName, SceneMember* source) -> SceneMember* {
        const auto* from = dynamic_cast<const ImageFile*>(source);
        return from != nullptr ? new ImageFile(scene, newName, *from) : nullptr;
    };
    file.copyFrom = [](Scene* scene, SceneMember* source, MergeMode mode) -> SceneMember* {
        const auto* from = dynamic_cast<const ImageFile*>(source);
        return from != nullptr ? new ImageFile(scene, *from, mode) : nullptr;
    };
    file.assign = [](SceneMember* target, SceneMember* source, MergeMode /*mode*/) {
        auto* to = dynamic_cast<ImageFile*>(target);
        const auto* from = dynamic_cast<const ImageFile*>(source);
        if (to == nullptr || from == nullptr) return -1;
        to->assign(*from);
        return 0;
    };
    registry.registerClass("ImageFile", file);

    MemberClass map;
    map.create = [](Scene* scene, const char* name) -> SceneMember* {
        return new ImageMap(scene, name);
    };
    map.cloneNamed = [](Scene* scene, const char* newName, SceneMember* source) -> SceneMember* {
        const auto* from = dynamic_cast<const ImageMap*>(source);
        return from != nullptr ? new ImageMap(scene, newName, *from) : nullptr;
    };
    map.copyFrom = [](Scene* scene, SceneMember* source, MergeMode mode) -> SceneMember* {
        const auto* from = dynamic_cast<const ImageMap*>(source);
        return from != nullptr ? new ImageMap(scene, *from, mode) : nullptr;
    };
    // Mode 0 replaces the map's settings; mode 4 merges, keeping its timing.
    map.assign = [](SceneMember* target, SceneMember* source, MergeMode mode) {
        auto* to = dynamic_cast<ImageMap*>(target);
        const auto* from = dynamic_cast<const ImageMap*>(source);
        if (to == nullptr || from == nullptr) return -1;
        if (mode == 0)
            to->assign(*from);
        else
            to->assignForMerge(*from);
        return 0;
    };
    registry.registerClass("ImageMap", map);

    using namespace image_classes_detail;
    SceneServices& services = sceneServices();
    services.imageMapFile = imageMapFile;
    services.imageMapFileName = imageMapFileName;
    services.setImageMapFileName = setImageMapFileName;
    services.setImageMapFileByMember = setImageMapFileByMember;
    services.imageFilePath = imageFilePath;
    services.imageFileHasCacheEntry = imageFileHasCacheEntry;
    services.clearImageFileCacheEntry = clearImageFileCacheEntry;
    services.resolveImageFile = resolveImageFile;
}
