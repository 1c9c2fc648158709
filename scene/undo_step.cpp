#include "scene/undo_checkpoints.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/name_handle.h"
#include "scene/object.h"
#include "scene/scene_loader.h"
#include "scene/scene_member.h"
#include "scene/scene_x.h"
#include "scene/text_character_interface.h"
#include "scene/undo_history.h"
#include "scene/undo_services.h"
#include "scene/undo_slot.h"

namespace undo_step_detail {

constexpr int kPrimitiveSubkind = 1;
constexpr char kTrackSuffix[] = "_AnimTrack";

// Marks the history busy while a step runs, so that nothing the step calls can record, clear or
// apply on top of the half-applied level.
class ApplyingGuard {
  public:
    explicit ApplyingGuard(UndoHistory* history) : history_(history) {
        history_->setApplying(true);
    }
    ~ApplyingGuard() { history_->setApplying(false); }
    ApplyingGuard(const ApplyingGuard&) = delete;
    ApplyingGuard& operator=(const ApplyingGuard&) = delete;

  private:
    UndoHistory* history_;
};

// How a level was handled.
enum class Outcome {
    kRefused,  // nothing changed: no step to apply, or a level that cannot be restored
    kApplied,  // the level was applied and its inverse waits in the spare
    kUnknown,  // a kind no recorder makes: nothing applied
};

// Selects the member (its selection target) the way a recorded selection is restored; one that is
// selected already stays selected. The caller normalises the selection once when all are back:
// normalising after each member would go over the growing list once per member.
void reselect(SceneX* scene, SceneMember* member) {
    if (member != nullptr) scene->addToSelection(member, true, true, false);
}

// The lists the scene merge walks.
constexpr int kMergedLists[] = {
    SceneX::kTextBlockList, SceneX::kCameraList,    SceneX::kLightList,   SceneX::kImageFileList,
    SceneX::kImageMapList,  SceneX::kMaterialList,  SceneX::kProfileList, SceneX::kObjectStyleList,
    SceneX::kObjectList,    SceneX::kAnimTrackList,
};

// The lists whose members use the others (objects, their tracks and texts, the camera's and the
// lights' settings): what they use stays.
constexpr int kUsingLists[] = {
    SceneX::kObjectList, SceneX::kAnimTrackList, SceneX::kTextBlockList,
    SceneX::kCameraList, SceneX::kLightList,     SceneX::kGroupList,
};

// A scene-content level can be restored when every member it names before its separator is in its
// snapshot and can be created again: the undo deletes the animated nodes with their tracks before
// it restores them.
bool canRestoreContent(const UndoSlot& level) {
    if (level.snapshot == nullptr) return false;
    for (const NameHandle& name : level.names) {
        if (name.isEmpty()) break;
        if (!canMergeCreateCopy(static_cast<SceneMember*>(name.target()))) return false;
    }
    return true;
}

// A member-list level can be restored when every member of its snapshot can be created again.
bool canRestoreMembers(const UndoSlot& level) {
    if (level.snapshot == nullptr) return false;
    for (int list : kMergedLists) {
        for (SceneMember* member : level.snapshot->memberList(list)) {
            if (!canMergeCreateCopy(member)) return false;
        }
    }
    return true;
}

class StepApplier {
  public:
    StepApplier(SceneX* scene, UndoHistory* history, UndoSlot* level, bool redo)
        : scene_(scene), history_(history), level_(level), redo_(redo) {}

    // Records the level's inverse into the spare, then restores the level's state; the result code
    // of the step.
    int apply(Outcome& outcome) {
        outcome = Outcome::kRefused;
        switch (level_->kind) {
            case kUndoRename:
                return applyRename(outcome);
            case kUndoSelection:
                return applySelection(outcome);
            case kUndoSceneContent:
            case kUndoSceneContentBeforeDelete:
                return applyContent(outcome);
            case kUndoMemberList:
                return applyMemberList(outcome);
            default:
                outcome = Outcome::kUnknown;
                return -1;
        }
    }

    // The applied level is freed and the inverse takes its index; the freed record becomes the
    // spare.
    void finish() {
        const int at = history_->position();
        history_->freeSlot(at);
        history_->swapSlots(at, history_->depth());
        if (redo_) {
            history_->advance();
        } else {
            history_->addRedo();
        }
    }

  private:
    // The level leaves the undoable (redoable) steps.
    void consumeLevel() {
        if (redo_) {
            history_->takeRedo();
        } else {
            history_->retreat();
        }
    }

    int applyRename(Outcome& outcome) {
        if (level_->names.count() < 2) return -1;
        const std::string oldName = level_->names[0].name();
        const std::string newName = level_->names[1].name();
        SceneMember* member = scene_->findMember(newName.c_str());
        // The old name may have been taken meanwhile; the member then gets a free variant of it.
        char target[Scene::kNameBufferSize];
        std::strncpy(target, oldName.c_str(), sizeof target - 1);
        target[sizeof target - 1] = 0;
        if (member != nullptr) {
            SceneMember* holder = scene_->findMember(target);
            if (holder != nullptr && holder != member) scene_->makeUniqueNameInPlace(target);
        }
        if (checkpointNames(history_, scene_, newName.c_str(), target, level_->kind,
                            level_->argument, false) != 0)
            return -1;
        consumeLevel();
        outcome = Outcome::kApplied;
        deselectAllMembers(scene_);
        if (member == nullptr) return -1;
        const int result = member->typeId();
        Object* object = asObject(member);
        SceneMember* track = nullptr;
        if (object != nullptr && object->subkind() == kPrimitiveSubkind && object->isTopLevel())
            track = scene_->findAnimTrack((newName + kTrackSuffix).c_str());
        if (track != nullptr) {
            renameAnimatedMember(track, member, target);
        } else {
            member->setName(target);
        }
        return result;
    }

    int applySelection(Outcome& outcome) {
        if (checkpointSelectionNames(history_, scene_, kUndoSelection, 1, false) != 0) return -1;
        consumeLevel();
        outcome = Outcome::kApplied;
        deselectAllMembers(scene_);
        for (const NameHandle& name : level_->names)
            reselect(scene_, static_cast<SceneMember*>(name.target()));
        scene_->normalizeSelection();
        return kUndoResultSelection;
    }

    int applyContent(Outcome& outcome) {
        if (!canRestoreContent(*level_)) return -1;
        const int kind = level_->kind;
        const std::vector<std::string> lightsMade = lightsMadeSince();
        const int recorded = kind == kUndoSceneContent
                                 ? recordContent(kUndoSceneContent, lightsMade)
                                 : recordContent(kUndoSceneContentBeforeDelete, lightsMade);
        if (recorded != 0) return -1;
        consumeLevel();
        outcome = Outcome::kApplied;
        deselectAllMembers(scene_);
        removeUnusedHeldByLevel();
        clearSceneTracks(scene_);
        unbindWarps();
        const DynArray<NameHandle>& names = level_->names;
        int i = 0;
        std::unordered_set<std::string> kept;
        std::unordered_set<std::string> madeAgain;
        for (; i < names.count(); ++i) {
            auto* member = static_cast<SceneMember*>(names[i].target());
            if (member == nullptr) break;
            kept.insert(member->name());
            if (scene_->findMember(member->name()) == nullptr) madeAgain.insert(member->name());
            mergeMember(scene_, member, 4, nullptr);
        }
        removeMembersNotIn(kept);
        hangUnderRecordedParents(madeAgain);
        // The lights made since go as the objects made since do (a new light track's light).
        for (const std::string& name : lightsMade)
            if (SceneMember* light = scene_->findMember(name.c_str())) deleteSceneMember(light);
        removeUnusedMadeSince();
        putInRecordedOrder(names);
        putInRecordedOrder(level_->listOrder);
        // The recorded selection follows the separator: the members as they were selected.
        // Resolved again, a selected letter would bring its text's owner node along.
        for (++i; i < names.count(); ++i) {
            if (names[i].isEmpty()) continue;
            if (SceneMember* member = scene_->findMember(names[i].name()))
                scene_->addToSelection(member, true, false, false);
        }
        scene_->normalizeSelection();
        return kUndoResultContent;
    }

    // An object made again hangs under the root, as every new node does, and its track puts it
    // back under its node only while it has a pose to evaluate: it goes under the node it hung
    // below when the level was recorded, which may have come back with it, keeping its own
    // placement.
    void hangUnderRecordedParents(const std::unordered_set<std::string>& madeAgain) {
        for (const auto& [childName, parentName] : level_->parents) {
            if (madeAgain.count(childName) == 0) continue;
            Object* child = scene_->findObject(childName.c_str());
            auto* parent = dynamic_cast<DAGNode*>(scene_->findMember(parentName.c_str()));
            if (child == nullptr || parent == nullptr || child->parent() == parent) continue;
            const NodeTransform local = child->localTransform();
            child->setParentByName(parent->name());
            if (child->parent() == parent) child->localTransform() = local;
        }
    }

    // The warps the tracks bound to the objects go with the tracks: an object restored in place
    // would otherwise take its recorded meshing while it still carries them, and a warp forces the
    // meshing on again at once. The next evaluation binds the warps of the tracks restored.
    void unbindWarps() {
        for (int k = 0; k < scene_->objectCount(); ++k) {
            Object* object = scene_->object(k);
            if (object == nullptr || object->warpInstances().isEmpty()) continue;
            object->clearWarpInstances();
            object->commitWarpInstances();
        }
    }

    // The lights made after the level was recorded: the level's order of the light list names
    // every light there was then. None when it recorded no order.
    std::vector<std::string> lightsMadeSince() const {
        std::vector<std::string> made;
        for (const auto& [list, order] : level_->listOrder) {
            if (list != SceneX::kLightList) continue;
            const std::unordered_set<std::string> recorded(order.begin(), order.end());
            for (const SceneMember* light : scene_->memberList(SceneX::kLightList))
                if (recorded.count(light->name()) == 0) made.emplace_back(light->name());
        }
        return made;
    }

    // Objects and text blocks made after the level was recorded go: the level holds every one
    // there was then. By name, since deleting one may take others with it.
    void removeMembersNotIn(const std::unordered_set<std::string>& kept) {
        std::vector<std::string> added;
        for (int k = 0; k < scene_->objectCount(); ++k)
            if (kept.count(scene_->object(k)->name()) == 0)
                added.emplace_back(scene_->object(k)->name());
        for (int k = 0; k < scene_->textBlockCount(); ++k)
            if (kept.count(scene_->textBlock(k)->name()) == 0)
                added.emplace_back(scene_->textBlock(k)->name());
        for (const std::string& name : added)
            if (SceneMember* member = scene_->findMember(name.c_str())) deleteSceneMember(member);
    }

    // A style or an outline that nothing uses now and that the level holds was left behind by
    // the objects the action deleted (a lathe's own stay when it goes): it makes way for the
    // level's own, which the objects it restores bring back under its name. Left in place, the
    // style a lathe always copies would take that name, and the copy would come back numbered.
    // What the level's letters use is their text's: a retyped text leaves its letters' styles,
    // and its letters come back to them in place, by name (made again, they would go to the end
    // of their list, where the project is not written as it was).
    void removeUnusedHeldByLevel() {
        SceneX* snapshot = level_->snapshot;
        const std::unordered_set<std::string> letters = usedByLetters(*snapshot);
        deleteUnusedStylesAndOutlines([snapshot, &letters](const SceneMember& member) {
            const SceneMember* held = snapshot->findMember(member.name());
            return held != nullptr && std::strcmp(held->className(), member.className()) == 0 &&
                   letters.count(member.name()) == 0;
        });
    }

    // The names of the styles and outlines that the scene's letters use.
    static std::unordered_set<std::string> usedByLetters(SceneX& scene) {
        scene.clearMarks();
        for (int k = 0; k < scene.objectCount(); ++k) {
            SceneMember* object = scene.object(k);
            if (isTextCharacterMember(object, nullptr)) object->markWithDependencies();
        }
        std::unordered_set<std::string> names;
        for (int list : {SceneX::kProfileList, SceneX::kObjectStyleList})
            for (const SceneMember* member : scene.memberList(list))
                if (member->isMarked() != 0) names.insert(member->name());
        scene.clearMarks();
        return names;
    }

    // Styles and outlines made after the level was recorded go when nothing uses them any more,
    // as the objects made since go: left behind, they would take the names their objects' own
    // copies need on redo, which would come back numbered. A level that recorded no order of
    // these lists tells nothing of what was made since.
    void removeUnusedMadeSince() {
        std::unordered_set<std::string> recorded;
        bool known = false;
        for (const auto& [list, order] : level_->listOrder) {
            if (list != SceneX::kProfileList && list != SceneX::kObjectStyleList) continue;
            known = true;
            recorded.insert(order.begin(), order.end());
        }
        if (!known) return;
        deleteUnusedStylesAndOutlines(
            [&recorded](const SceneMember& member) { return recorded.count(member.name()) == 0; });
    }

    // Deletes the styles and outlines that nothing in the scene uses and that `goes` picks. A
    // letter's outline is its text's, which has ways of its own to drop it.
    template <typename Goes>
    void deleteUnusedStylesAndOutlines(const Goes& goes) {
        constexpr int kStylesAndOutlines[] = {SceneX::kProfileList, SceneX::kObjectStyleList};
        scene_->clearMarks();
        scene_->markInternalMembers();
        for (int list : kUsingLists)
            scene_->markAll(scene_->memberList(list));
        for (int list : kMergedLists) {
            const bool candidate =
                std::find(std::begin(kStylesAndOutlines), std::end(kStylesAndOutlines), list) !=
                std::end(kStylesAndOutlines);
            for (SceneMember* member : scene_->memberList(list)) {
                if (member->isMarked() != 0) continue;
                const bool going =
                    candidate && std::strcmp(member->className(), "ProfileT") != 0 && goes(*member);
                if (!going) member->markWithDependencies();
            }
        }
        for (int list : kStylesAndOutlines)
            scene_->deleteUnmarked(scene_->memberList(list));
        scene_->clearMarks();
    }

    // A member the action deleted comes back at the end of its list: the lists take the order
    // they had when the level was recorded, so that the scene is written as it was.
    void putInRecordedOrder(const DynArray<NameHandle>& names) {
        std::unordered_map<std::string, int> at;
        for (int i = 0; i < names.count() && !names[i].isEmpty(); ++i)
            at.emplace(names[i].name(), i);
        for (int list : {SceneX::kObjectList, SceneX::kTextBlockList, SceneX::kAnimTrackList}) {
            DynArray<SceneMember*>& members = scene_->memberList(list);
            std::vector<SceneMember*> sorted;
            for (int i = 0; i < members.count(); ++i)
                sorted.push_back(members[i]);
            // Members the level does not name keep their order after those it names.
            const auto place = [&at](SceneMember* m) {
                const auto found = at.find(m->name());
                return found != at.end() ? found->second : static_cast<int>(at.size());
            };
            std::stable_sort(
                sorted.begin(), sorted.end(),
                [&place](SceneMember* a, SceneMember* b) { return place(a) < place(b); });
            for (int i = 0; i < members.count(); ++i)
                members[i] = sorted[static_cast<size_t>(i)];
        }
    }

    // The lists whose members came back as what others refer to take the order they had when the
    // level was recorded; members made since stay after the others, in their order.
    void putInRecordedOrder(const std::vector<std::pair<int, std::vector<std::string>>>& lists) {
        for (const auto& [list, order] : lists) {
            std::unordered_map<std::string, size_t> at;
            for (size_t i = 0; i < order.size(); ++i)
                at.emplace(order[i], i);
            DynArray<SceneMember*>& members = scene_->memberList(list);
            std::vector<SceneMember*> sorted(members.begin(), members.end());
            const auto place = [&at](SceneMember* m) {
                const auto found = at.find(m->name());
                return found != at.end() ? found->second : at.size();
            };
            std::stable_sort(
                sorted.begin(), sorted.end(),
                [&place](SceneMember* a, SceneMember* b) { return place(a) < place(b); });
            for (int i = 0; i < members.count(); ++i)
                members[i] = sorted[static_cast<size_t>(i)];
        }
    }

    int applyMemberList(Outcome& outcome) {
        if (!canRestoreMembers(*level_)) return -1;
        // The inverse keeps the level's keep flag in both directions, so that undo, redo, undo
        // copies the same members each time.
        const bool keep = level_->keep;
        if (checkpointFromSnapshot(keep, history_, *level_, scene_, level_->kind, level_->argument,
                                   false) != 0)
            return -1;
        consumeLevel();
        outcome = Outcome::kApplied;
        copyMembersInto(scene_, level_->snapshot, replaceOldPolicy, nullptr, keep);
        // A style or a material dropped meanwhile (nothing used it) comes back at the end of its
        // list: the lists take the order they had when the level was recorded.
        putInRecordedOrder(level_->listOrder);
        if (level_->names.isEmpty()) return -1;
        SceneMember* first = scene_->findMember(level_->names[0].name());
        return first != nullptr ? first->typeId() : -1;
    }

    // The scene's current content into the spare, with the other members the level holds (the
    // camera and the animation settings an applied preset's level records) and the lights made
    // since it, which the step takes away: redo gives back every member that undo restored or
    // took away.
    int recordContent(int kind, const std::vector<std::string>& lightsMade) {
        if (lightsMade.empty()) return checkpointContentOf(scene_, kind, false, &level_->names);
        DynArray<NameHandle> named(level_->names.count() + static_cast<int>(lightsMade.size()), 10);
        for (const NameHandle& name : level_->names) {
            if (name.isEmpty()) break;
            named.append(name);
        }
        for (const std::string& light : lightsMade)
            if (SceneMember* member = scene_->findMember(light.c_str()))
                named.append(member->nameHandle());
        return checkpointContentOf(scene_, kind, false, &named);
    }

    SceneX* scene_;
    UndoHistory* history_;
    UndoSlot* level_;
    bool redo_;
};

int applyStep(SceneX* scene, bool redo) {
    if (scene == nullptr) return -1;
    UndoHistory* history = scene->undoHistory();
    if (history == nullptr || history->applying()) return -1;
    ApplyingGuard guard(history);
    if (!redo) stopTimelinePlayback();
    if (redo ? history->redoCount() < 1 : history->position() < 1) return -1;
    DynArray<NameHandle> remembered(0, 10);
    selectedMemberNames(scene, remembered);
    const int index = redo ? history->position() : history->position() - 1;
    UndoSlot* level = history->slot(index);
    if (level == nullptr) return -1;
    const int kind = level->kind;
    StepApplier applier(scene, history, level, redo);
    Outcome outcome = Outcome::kRefused;
    int result = -1;
    try {
        result = applier.apply(outcome);
    } catch (const std::bad_alloc&) {
        // Whatever was restored stays; the inverse takes the level's place so redo can go back.
        if (outcome == Outcome::kApplied) applier.finish();
        throw;
    }
    if (outcome == Outcome::kRefused) return -1;
    if (outcome == Outcome::kApplied) {
        // The values outside the scene follow the members; their inverses go with the members'.
        if (UndoSlot* inverse = history->spare()) {
            for (std::unique_ptr<UndoSideValue>& side : level->sides) {
                if (std::unique_ptr<UndoSideValue> replaced = side->restore())
                    inverse->sides.push_back(std::move(replaced));
            }
        }
        applier.finish();
    }
    if (kind == kUndoRename || outcome == Outcome::kUnknown) {
        deselectAllMembers(scene);
        for (const NameHandle& name : remembered) {
            if (auto* member = static_cast<SceneMember*>(name.target()))
                scene->addToSelection(member, true, true, true);
        }
    }
    return result;
}

}  // namespace undo_step_detail

int undoStep(SceneX* scene, DynArray<SceneMember*>& /*list*/) {
    return undo_step_detail::applyStep(scene, false);
}

int redoStep(SceneX* scene, DynArray<SceneMember*>& /*list*/) {
    return undo_step_detail::applyStep(scene, true);
}
