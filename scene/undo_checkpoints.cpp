#include "scene/undo_checkpoints.h"

#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/name_handle.h"
#include "scene/object.h"
#include "scene/root.h"
#include "scene/scene_loader.h"
#include "scene/scene_member.h"
#include "scene/scene_x.h"
#include "scene/undo_history.h"
#include "scene/undo_services.h"
#include "scene/undo_slot.h"

namespace undo_checkpoints_detail {

// The object subkind of clusters, whose descendants a member list takes along.
constexpr int kClusterSubkind = 3;

// A pushed level needs a history with levels and no step running; the spare always exists while the
// history has levels.
bool canRecord(const UndoHistory* history, bool push) {
    if (history == nullptr || history->depth() < 1) return false;
    if (push && UndoAction::foldsNewLevel()) return false;
    return !push || !history->applying();
}

// The open action (the outermost), and whether it has its level.
struct OpenAction {
    bool open = false;
    bool hasLevel = false;
};
OpenAction& openAction() {
    static OpenAction action;
    return action;
}

std::array<UndoSideValueSource, static_cast<size_t>(UndoSideValueKind::count)>& sideValueSources() {
    static std::array<UndoSideValueSource, static_cast<size_t>(UndoSideValueKind::count)> sources{};
    return sources;
}

// The registered outside values as they stand now, into the record of a new level of the scene.
void recordSideValue(UndoSlot& record, const UndoHistory* history) {
    for (UndoSideValueSource source : sideValueSources())
        if (source != nullptr)
            if (std::unique_ptr<UndoSideValue> value = source(history))
                record.sides.push_back(std::move(value));
}

// Puts a record built by a recorder in place: a new level (push) or the spare. The snapshot and the
// names are taken over; when there is no place, both are dropped, the names first because they may
// live in the snapshot's name table.
int install(UndoHistory* history, bool push, int kind, int argument, bool keep,
            std::unique_ptr<SceneX>& snapshot, DynArray<NameHandle>& names) {
    const int index = push ? history->push() : history->depth();
    UndoSlot* record = index >= 0 ? history->slot(index) : nullptr;
    if (record == nullptr) {
        names = DynArray<NameHandle>(0, 10);
        snapshot.reset();
        return -1;
    }
    history->setSlot(index, kind, argument, snapshot.release());
    record->keep = keep;
    record->names = std::move(names);
    if (push) {
        recordSideValue(*record, history);
        history->advance();
        UndoAction::levelTaken();
    }
    return 0;
}

// After a failed recording into the spare, the spare is empty again.
void freeSpare(UndoHistory* history) {
    history->freeSlot(history->depth());
}

// A recording that ran out of memory: a pushed level clears the history, the spare is emptied
// again. Always -1, the recorders' failure result.
int failRecording(UndoHistory* history, bool push) {
    if (push) {
        history->dropLevels();
    } else {
        freeSpare(history);
    }
    return -1;
}

SceneX* sceneOf(const SceneMember* member) {
    return member != nullptr ? dynamic_cast<SceneX*>(member->scene()) : nullptr;
}

// A member copied along with an earlier one is in the snapshot already. A second copy would get a
// numbered name and come back into the live scene as a new member on undo.
bool alreadyCopied(SceneX* snapshot, const SceneMember* member) {
    SceneMember* present = snapshot->findMember(member->name());
    // The snapshot's own animation globals bear the live ones' name from the start; copying takes
    // the settings into them in place.
    if (present != nullptr && present == snapshot->animGlobals()) return false;
    return present != nullptr && std::strcmp(present->className(), member->className()) == 0;
}

}  // namespace undo_checkpoints_detail

// --- the scene's history ---

void clearUndoHistory(SceneX* scene) {
    if (scene == nullptr) return;
    if (UndoHistory* history = scene->existingUndoHistory()) history->clear();
}

void dropUndoLevels(SceneX* scene) {
    if (scene == nullptr) return;
    if (UndoHistory* history = scene->existingUndoHistory()) history->dropLevels();
}

bool sceneChangedSinceSave(SceneX* scene) {
    const UndoHistory* history = scene != nullptr ? scene->existingUndoHistory() : nullptr;
    return history != nullptr &&
           (history->position() > 0 || history->redoCount() > 0 || history->changesDropped());
}

void setUndoDepth(SceneX* scene, int n) {
    if (scene == nullptr) return;
    if (UndoHistory* history = scene->undoHistory()) history->setDepth(n);
}

void undoState(SceneX* scene, int& position, int& redoCount) {
    position = 0;
    redoCount = 0;
    const UndoHistory* history = scene != nullptr ? scene->existingUndoHistory() : nullptr;
    if (history == nullptr) return;
    position = history->position();
    redoCount = history->redoCount();
}

// --- recorders ---

int checkpointMembers(UndoHistory* history, const DynArray<SceneMember*>& members, int kind,
                      int argument, bool push, bool keep) {
    using namespace undo_checkpoints_detail;
    if (!canRecord(history, push)) return -1;
    try {
        auto snapshot = std::make_unique<SceneX>();
        DynArray<NameHandle> names(0, 10);
        bool copying = true;
        for (SceneMember* member : members) {
            if (member == nullptr) {
                copying = false;
                names.append(NameHandle());
                continue;
            }
            if (copying && !alreadyCopied(snapshot.get(), member))
                mergeMember(snapshot.get(), member, keep ? 5 : 3, nullptr);
            names.append(NameHandle(snapshot->nameTable(), member->name()));
        }
        return install(history, push, kind, argument, keep, snapshot, names);
    } catch (const std::bad_alloc&) {
        return failRecording(history, push);
    }
}

int checkpointOneMember(UndoHistory* history, SceneMember* member, int kind, int argument,
                        bool push, bool keep) {
    if (member == nullptr) return -1;
    DynArray<SceneMember*> members(1, 10);
    members.append(member);
    return checkpointMembers(history, members, kind, argument, push, keep);
}

void collectSceneContent(SceneX* scene, DynArray<SceneMember*>& list) {
    if (scene == nullptr) return;
    for (int i = 0; i < scene->objectCount(); ++i)
        list.append(scene->object(i));
    for (int i = 0; i < scene->textBlockCount(); ++i)
        list.append(scene->textBlock(i));
    collectSceneTracks(scene, list, false);
    list.append(nullptr);
    for (int i = 0; i < scene->selectionCount(); ++i)
        list.append(scene->selected(i));
}

namespace undo_checkpoints_detail {

// The lists whose members a scene-content level brings back only as what its members refer to.
// A member that comes back is put in at the end of its list: the level keeps the lists' order
// so that the scene is written as it was.
constexpr int kOrderedLists[] = {
    SceneX::kCameraList,   SceneX::kLightList,     SceneX::kProfileList,     SceneX::kMaterialList,
    SceneX::kImageMapList, SceneX::kImageFileList, SceneX::kObjectStyleList,
};

// With the order, the node each object hangs below, which the snapshot's copies do not keep.
void recordListOrder(SceneX* scene, UndoSlot& level) {
    level.listOrder.clear();
    for (int list : kOrderedLists) {
        std::vector<std::string> order;
        const DynArray<SceneMember*>& members = scene->memberList(list);
        order.reserve(static_cast<size_t>(members.count()));
        for (const SceneMember* member : members)
            order.emplace_back(member->name());
        level.listOrder.emplace_back(list, std::move(order));
    }
    level.parents.clear();
    const Root* root = scene->root();
    for (int i = 0; i < scene->objectCount(); ++i) {
        const Object* object = scene->object(i);
        const DAGNode* parent = object->parent();
        if (parent != nullptr && parent != root)
            level.parents.emplace_back(object->name(), parent->name());
    }
}

// The scene's lists' order into the level a recorder has just put in place: the newest level
// (push) or the spare.
int recordListOrderOfNewLevel(UndoHistory* history, bool push, SceneX* scene) {
    UndoSlot* level = push ? history->slot(history->position() - 1) : history->spare();
    if (level == nullptr || scene == nullptr) return 0;
    try {
        recordListOrder(scene, *level);
    } catch (const std::bad_alloc&) {
        return failRecording(history, push);
    }
    return 0;
}

// The named members the content list leaves out, put before its separator (the null that ends
// the scene's own members), in the order named.
void addNamedMembers(SceneX* scene, const DynArray<NameHandle>& names,
                     DynArray<SceneMember*>& list) {
    std::unordered_set<const SceneMember*> listed;
    int separator = list.count();
    for (int i = 0; i < list.count(); ++i) {
        if (list[i] == nullptr && separator == list.count()) separator = i;
        listed.insert(list[i]);
    }
    DynArray<SceneMember*> extra(0, 4);
    for (const NameHandle& name : names) {
        if (name.isEmpty()) break;
        SceneMember* member = scene->findMember(name.name());
        if (member != nullptr && listed.insert(member).second) extra.append(member);
    }
    if (extra.count() == 0) return;
    DynArray<SceneMember*> ordered(list.count() + extra.count(), 10);
    for (int i = 0; i < separator; ++i)
        ordered.append(list[i]);
    for (SceneMember* member : extra)
        ordered.append(member);
    for (int i = separator; i < list.count(); ++i)
        ordered.append(list[i]);
    list = std::move(ordered);
}

}  // namespace undo_checkpoints_detail

int checkpointContentOf(SceneX* scene, int kind, bool push, const DynArray<NameHandle>* alsoNamed) {
    using namespace undo_checkpoints_detail;
    if (scene == nullptr) return -1;
    UndoHistory* history = scene->undoHistory();
    if (!canRecord(history, push)) return -1;
    DynArray<SceneMember*> list(0, 10);
    try {
        collectSceneContent(scene, list);
        if (alsoNamed != nullptr) addNamedMembers(scene, *alsoNamed, list);
    } catch (const std::bad_alloc&) {
        if (push) history->dropLevels();
        return -1;
    }
    if (checkpointMembers(history, list, kind, 1, push, false) != 0) return -1;
    return recordListOrderOfNewLevel(history, push, scene);
}

int checkpointSceneContent(SceneX* scene, bool push) {
    return checkpointContentOf(currentUndoScene(scene), kUndoSceneContent, push);
}

int checkpointSceneContentBeforeDelete(SceneX* scene, bool push) {
    return checkpointContentOf(currentUndoScene(scene), kUndoSceneContentBeforeDelete, push);
}

void selectedMemberNames(SceneX* scene, DynArray<NameHandle>& out) {
    // Reserved at once: grown step by step, every handle would be copied several times over.
    const int needed = out.count() + scene->selectionCount();
    if (needed > out.capacity()) out.reserve(needed);
    for (int i = 0; i < scene->selectionCount(); ++i) {
        if (SceneMember* member = scene->selected(i)) out.append(member->nameHandle());
    }
}

int checkpointSelection(SceneX* scene) {
    if (scene == nullptr) return -1;
    return checkpointSelectionNames(scene->undoHistory(), scene, kUndoSelection, 1, true);
}

int checkpointSelectionNames(UndoHistory* history, SceneX* scene, int kind, int argument,
                             bool push) {
    using namespace undo_checkpoints_detail;
    if (scene == nullptr || !canRecord(history, push)) return -1;
    try {
        std::unique_ptr<SceneX> none;
        DynArray<NameHandle> names(0, 10);
        selectedMemberNames(scene, names);
        return install(history, push, kind, argument, false, none, names);
    } catch (const std::bad_alloc&) {
        return failRecording(history, push);
    }
}

int checkpointMemberList(const DynArray<SceneMember*>& members, bool keep) {
    using namespace undo_checkpoints_detail;
    if (members.isEmpty()) return -1;
    SceneX* scene = sceneOf(members[0]);
    if (scene == nullptr) return -1;
    UndoHistory* history = scene->undoHistory();
    if (!canRecord(history, true)) return -1;
    DynArray<SceneMember*> list(0, 10);
    try {
        for (SceneMember* member : members) {
            if (member == nullptr) continue;
            list.append(member);
            Object* object = asObject(member);
            if (object == nullptr || object->typeId() != kMemberObject ||
                object->subkind() != kClusterSubkind)
                continue;
            // A cluster's descendants come along, each after its own descendants.
            DynArray<NameHandle> descendants(0, 10);
            object->collectDescendants(descendants, true);
            for (const NameHandle& handle : descendants) {
                auto* descendant = static_cast<SceneMember*>(handle.target());
                if (descendant == nullptr) continue;
                bool listed = false;
                for (SceneMember* present : list)
                    listed = listed || present == descendant;
                if (!listed) list.append(descendant);
            }
        }
    } catch (const std::bad_alloc&) {
        history->dropLevels();
        return -1;
    }
    if (checkpointMembers(history, list, kUndoMemberList, 1, true, keep) != 0) return -1;
    return recordListOrderOfNewLevel(history, true, scene);
}

int checkpointMember(SceneMember* member, bool keep) {
    using namespace undo_checkpoints_detail;
    SceneX* scene = sceneOf(member);
    if (scene == nullptr) return -1;
    UndoHistory* history = scene->undoHistory();
    if (checkpointOneMember(history, member, kUndoMemberList, 0, true, keep) != 0) return -1;
    return recordListOrderOfNewLevel(history, true, scene);
}

int checkpointRename(SceneX* scene, const char* oldName, const char* newName) {
    if (scene == nullptr) return -1;
    return checkpointNames(scene->undoHistory(), scene, oldName, newName, kUndoRename, 0, true);
}

int checkpointNames(UndoHistory* history, SceneX* scene, const char* name1, const char* name2,
                    int kind, int argument, bool push) {
    using namespace undo_checkpoints_detail;
    if (scene == nullptr || name1 == nullptr || name2 == nullptr || !canRecord(history, push))
        return -1;
    try {
        auto snapshot = std::make_unique<SceneX>();
        DynArray<NameHandle> names(2, 10);
        names.append(NameHandle(snapshot->nameTable(), name1));
        names.append(NameHandle(snapshot->nameTable(), name2));
        return install(history, push, kind, argument, false, snapshot, names);
    } catch (const std::bad_alloc&) {
        return failRecording(history, push);
    }
}

int checkpointFromSnapshot(bool keep, UndoHistory* history, const UndoSlot& level, SceneX* override,
                           int kind, int argument, bool push) {
    using namespace undo_checkpoints_detail;
    if (!canRecord(history, push)) return -1;
    try {
        // Built before a level is reserved: reserving may free the level read from.
        auto snapshot = std::make_unique<SceneX>();
        DynArray<NameHandle> names(0, 10);
        bool copying = true;
        for (const NameHandle& name : level.names) {
            if (name.isEmpty()) {
                copying = false;
                names.append(NameHandle());
                continue;
            }
            // Recorded the way the level itself was: each named member as it is now (the level's
            // copy when it is gone), with the members it refers to carried along once, under
            // their own names. Copying the snapshot member by member instead would carry a face
            // or a material copied already a second time, under a new name.
            auto* recorded = static_cast<SceneMember*>(name.target());
            SceneMember* member = override != nullptr ? override->findMember(name.name()) : nullptr;
            if (member == nullptr || (recorded != nullptr &&
                                      std::strcmp(member->className(), recorded->className()) != 0))
                member = recorded;
            if (copying && member != nullptr && !alreadyCopied(snapshot.get(), member))
                mergeMember(snapshot.get(), member, keep ? 5 : 3, nullptr);
            names.append(NameHandle(snapshot->nameTable(), name.name()));
        }
        if (install(history, push, kind, argument, keep, snapshot, names) != 0) return -1;
    } catch (const std::bad_alloc&) {
        if (!push) freeSpare(history);
        return -1;
    }
    // The inverse keeps the lists' order of the scene it was taken from, as the level did.
    return recordListOrderOfNewLevel(history, push, override);
}

MergeDecision replaceOldPolicy(SceneMember* /*existing*/, SceneMember* /*incoming*/) {
    return kMergeReplaceOld;
}

// --- one user action, one level ---

UndoAction::UndoAction(Level level, SceneX* scene) {
    undo_checkpoints_detail::OpenAction& action = undo_checkpoints_detail::openAction();
    if (!action.open) {
        action = undo_checkpoints_detail::OpenAction{true, false};
        outermost_ = true;
    }
    // Inside an open action this is a step of it: its content is the action's level when the
    // action has none yet.
    if (level == Level::content && !action.hasLevel) checkpointSceneContent(scene, true);
    if (level == Level::contentWhenKept && !action.hasLevel) {
        // Recorded into the spare of a one-level history of its own: nothing of the scene's
        // history changes before keep().
        heldScene_ = currentUndoScene(scene);
        held_ = std::make_unique<UndoHistory>();
        held_->setDepth(1);
        DynArray<SceneMember*> list(0, 10);
        if (heldScene_ != nullptr) collectSceneContent(heldScene_, list);
        if (heldScene_ == nullptr ||
            checkpointMembers(held_.get(), list, kUndoSceneContent, 1, false, false) != 0) {
            held_.reset();
            return;
        }
        if (UndoSlot* spare = held_->spare()) {
            // The lists' order, as every content level keeps it: a style or an outline that
            // comes back with a letter (dropped meanwhile, as nothing used it) takes its place
            // again instead of the end of its list.
            try {
                undo_checkpoints_detail::recordListOrder(heldScene_, *spare);
            } catch (const std::bad_alloc&) {
                held_.reset();
                return;
            }
            // The outside value as it is before the action, like the scene.
            undo_checkpoints_detail::recordSideValue(*spare, heldScene_->undoHistory());
        }
        // The steps of the action record nothing of their own while the level is held.
        action.hasLevel = true;
    }
}

UndoAction::~UndoAction() {
    // A held level that was not kept leaves the action as it was before: without a level.
    if (held_ != nullptr) undo_checkpoints_detail::openAction().hasLevel = false;
    if (outermost_) undo_checkpoints_detail::openAction() = undo_checkpoints_detail::OpenAction{};
}

void setUndoSideValueSource(UndoSideValueKind kind, UndoSideValueSource source) {
    undo_checkpoints_detail::sideValueSources()[static_cast<size_t>(kind)] = source;
}

void UndoAction::alsoGiveBack(std::unique_ptr<UndoSideValue> value) {
    UndoSlot* spare = held_ != nullptr ? held_->spare() : nullptr;
    if (spare != nullptr && value != nullptr) spare->sides.push_back(std::move(value));
}

void UndoAction::keep() {
    if (held_ == nullptr) return;
    std::unique_ptr<UndoHistory> held = std::move(held_);
    // The action has a level once this one is in the history.
    undo_checkpoints_detail::openAction().hasLevel = false;
    UndoHistory* history = heldScene_->undoHistory();
    if (history == nullptr || history->depth() < 1 || history->applying()) return;
    UndoSlot* spare = held->spare();
    const int index = history->push();
    UndoSlot* record = index >= 0 ? history->slot(index) : nullptr;
    if (spare == nullptr || record == nullptr) return;
    // The names live in the snapshot's name table: they move with it.
    DynArray<NameHandle> names = std::move(spare->names);
    spare->names = DynArray<NameHandle>(0, 10);
    const bool keepFlag = spare->keep;
    const int kind = spare->kind;
    const int argument = spare->argument;
    std::vector<std::unique_ptr<UndoSideValue>> sides = std::move(spare->sides);
    std::vector<std::pair<int, std::vector<std::string>>> listOrder = std::move(spare->listOrder);
    std::vector<std::pair<std::string, std::string>> parents = std::move(spare->parents);
    history->setSlot(index, kind, argument, spare->releaseContent());
    record->keep = keepFlag;
    record->names = std::move(names);
    record->sides = std::move(sides);
    record->listOrder = std::move(listOrder);
    record->parents = std::move(parents);
    history->advance();
    UndoAction::levelTaken();
}

bool UndoAction::foldsNewLevel() {
    const undo_checkpoints_detail::OpenAction& action = undo_checkpoints_detail::openAction();
    return action.open && action.hasLevel;
}

void UndoAction::levelTaken() {
    undo_checkpoints_detail::OpenAction& action = undo_checkpoints_detail::openAction();
    if (action.open) action.hasLevel = true;
}
