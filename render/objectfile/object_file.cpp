#include "render/objectfile/object_file.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/a_file.h"
#include "core/a_file_io.h"
#include "core/alert_message.h"
#include "core/command_io.h"
#include "core/gathered_notices.h"
#include "core/read_budget.h"
#include "core/system_utils.h"
#include "render/images/image_services_install.h"
#include "scene/dag_node.h"
#include "scene/object.h"
#include "scene/scene_loader.h"
#include "scene/scene_utils.h"
#include "scene/scene_x.h"
#include "text/character_objects.h"
#include "text/text_block.h"

namespace object_file_detail {

// The lists that hold members.
constexpr int kMemberLists[] = {
    SceneX::kCameraList,      SceneX::kObjectList,    SceneX::kLightList,    SceneX::kProfileList,
    SceneX::kMaterialList,    SceneX::kGroupList,     SceneX::kImageMapList, SceneX::kImageFileList,
    SceneX::kObjectStyleList, SceneX::kAnimTrackList, SceneX::kTextBlockList};

// The busy cursor of a long file operation, back to the arrow however it ends.
class BusyScope {
  public:
    BusyScope() : cursor_(true, 0, 0) {}
    ~BusyScope() { restoreArrowCursor(); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
    void step() { cursor_.step(0); }

  private:
    BusyCursor cursor_;
};

// The mark and saved flags and the write-all switch of a scene, put back when the partial write
// that borrowed them is done.
class FlagsKeeper {
  public:
    explicit FlagsKeeper(SceneX& scene) : scene_(scene), writeAll_(scene.writeAll()) {
        for (int list : kMemberLists) {
            for (SceneMember* member : scene.memberList(list))
                flags_.push_back({member, member->isMarked(), member->saved()});
        }
    }
    ~FlagsKeeper() {
        for (const Flags& f : flags_) {
            f.member->setMarked(f.marked);
            f.member->setSaved(f.saved);
        }
        scene_.setWriteAll(writeAll_);
    }
    FlagsKeeper(const FlagsKeeper&) = delete;
    FlagsKeeper& operator=(const FlagsKeeper&) = delete;

  private:
    struct Flags {
        SceneMember* member;
        int marked;
        int saved;
    };
    SceneX& scene_;
    bool writeAll_;
    std::vector<Flags> flags_;
};

// Characters of a 3D text leave the list; every character of their blocks joins it at the end,
// in scene order. A character whose block is gone stays as it is.
void widenTextCharacters(SceneX& scene, DynArray<Object*>& objects) {
    std::vector<TextBlock*> blocks;
    for (int i = objects.count() - 1; i >= 0; --i) {
        TextBlock* block = nullptr;
        if (!isTextCharacterObject(objects[i], &block) || block == nullptr) continue;
        objects.removeAt(i);
        if (std::find(blocks.begin(), blocks.end(), block) == blocks.end()) blocks.push_back(block);
    }
    if (blocks.empty()) return;
    for (int i = 0; i < scene.objectCount(); ++i) {
        Object* object = scene.object(i);
        TextBlock* block = nullptr;
        if (isTextCharacterObject(object, &block) &&
            std::find(blocks.begin(), blocks.end(), block) != blocks.end())
            objects.append(object);
    }
}

// Marks the objects and everything they use, and lets exactly the marked members be saved.
void markForExport(SceneX& scene, const DynArray<Object*>& objects) {
    scene.clearMarks();
    for (Object* object : objects) {
        if (object == nullptr || object->scene() != &scene) continue;
        object->markWithDependencies();
        // A character's face names its text block, which the face does not mark itself.
        TextBlock* block = nullptr;
        if (isTextCharacterObject(object, &block) && block != nullptr)
            block->markWithDependencies();
    }
    for (int list : kMemberLists) {
        for (SceneMember* member : scene.memberList(list))
            member->setSaved(member->isMarked());
    }
    scene.setWriteAll(false);
}

// The node of the current scene that a new object goes under when its saved parent came with
// it (that parent's copy) or was left out of the file (the scene's node of that name); none when
// it stays under the import's parent node.
DAGNode* savedParent(SceneX& scene, SceneX& scratch, Object* saved, const char* missingParent,
                     int before) {
    DAGNode* up = saved->parent();
    if (auto* object = dynamic_cast<Object*>(up)) {
        const int index = scratch.indexOfObject(object);
        return index >= 0 ? scene.object(before + index) : nullptr;
    }
    if (missingParent == nullptr) return nullptr;
    auto* node = dynamic_cast<DAGNode*>(scene.findMember(missingParent));
    return node != nullptr && node->typeId() != kMemberRoot ? node : nullptr;
}

}  // namespace object_file_detail

int exportObjectFile(SceneX* scene, const char* path, DynArray<Object*>& objects,
                     std::string* why) {
    using namespace object_file_detail;
    BusyScope busy;
    AFileIO io(scene, false);
    if (path == nullptr || io.openWrite(path) != 0) {
        if (why != nullptr) *why = io.failureReason();
        return -1;
    }
    if (scene != nullptr && objects.count() > 0) {
        widenTextCharacters(*scene, objects);
        // The listed objects are written from the scene itself, with borrowed flags, so that
        // their parent lines name the parents they have.
        FlagsKeeper keeper(*scene);
        markForExport(*scene, objects);
        scene->writeRenderSubset(&io);
    }
    if (io.closeWrite() != 0) {
        if (why != nullptr) *why = io.failureReason();
        return -1;
    }
    return 0;
}

int importObjectFile(SceneX* scene, const char* path, DAGNode* parent, DynArray<Object*>& out) {
    using namespace object_file_detail;
    if (scene == nullptr || path == nullptr) return -1;
    BusyScope busy;
    // The file is opened before the scratch scene exists: a file that cannot be opened leaves
    // nothing behind.
    AFile file(path);
    if (file.openRead(0) != 0) return -1;
    auto scratch = std::make_unique<SceneX>("scratch");
    AFileIO io(scratch.get(), false);
    io.attachRead(&file);
    // Every member block is a record: a short file of empty blocks must not fill memory.
    ReadBudget budget;
    io.setReadBudget(&budget);

    // A damaged file tells its lines in one notice.
    GatheredNotices notices(path);
    int result = 0;
    int commands = 0;
    while (io.hasMore() && io.stackDepth() > 0 && io.objectAt(0) == scratch.get()) {
        const int r = io.processNext();
        if (++commands % 10 == 0) busy.step();
        if (commandErrorText[0] != 0) alertMessage(commandErrorText);
        if (r == -3) break;
        if (r != 0) {
            result = r;
            break;
        }
    }
    if (result == 0 && (io.stackDepth() > 1 || io.inputCutShort())) {
        // The input ended inside a member's block.
        const CommandEnabler* open = io.topObject();
        setCommandError(CommandMessage::unexpectedEnd, "", open != nullptr ? open->className() : "",
                        io.bytePosition());
        alertMessage(commandErrorText);
        result = -1;
    }
    file.close();
    if (result != 0) return result;

    // Parents named before they were read, or left out of the file: their names, before the
    // scratch scene settles its hierarchy and forgets them.
    std::vector<std::optional<std::string>> missingParents;
    for (int i = 0; i < scratch->objectCount(); ++i) {
        const char* name = scratch->pendingParentName(scratch->object(i));
        missingParents.push_back(name != nullptr ? std::optional<std::string>(name) : std::nullopt);
    }
    scratch->resolvePendingParents();
    // A parent outside the file is expected here, not a damaged file.
    commandErrorText[0] = 0;
    scratch->connectAllPorts();

    relinkSceneImages(scratch.get(), imageCache(), nullptr, true, false, false);

    const int before = scene->objectCount();
    copyMembersInto(
        scene, scratch.get(), [](SceneMember*, SceneMember*) { return kMergeRenameNew; }, nullptr,
        false);
    const int after = scene->objectCount();
    const bool complete = after - before == scratch->objectCount();
    scene->connectAllPorts();

    NameHandle parentHandle;
    if (parent != nullptr) parentHandle = parent->nameHandle();
    for (int i = before; i < after; ++i) {
        Object* object = scene->object(i);
        out.append(object);
        if (parent != nullptr) object->reparent(parentHandle);
        if (!complete) continue;
        // The saved object at the same position of the scratch scene.
        const int k = i - before;
        Object* saved = scratch->object(k);
        const auto& missing = missingParents[static_cast<size_t>(k)];
        DAGNode* up =
            savedParent(*scene, *scratch, saved, missing ? missing->c_str() : nullptr, before);
        if (up == nullptr || up == object->parent()) {
            if (up != nullptr) object->localTransform().assign(saved->localTransform());
            continue;
        }
        object->reparent(up->nameHandle());
        if (object->parent() == up) object->localTransform().assign(saved->localTransform());
    }
    for (int i = before; i < after; ++i)
        scene->object(i)->geometryAt(kQualityPreview, nullptr);
    return 0;
}
