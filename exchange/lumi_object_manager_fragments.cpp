// The fragmentation commands of the object manager: the options dialog, cutting objects into
// fragment objects that hang under them, and cutting them again when they or their tracks change.

#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "anim/anim_track.h"
#include "anim/sim_records.h"
#include "anim/track_segment.h"
#include "core/alert_message.h"
#include "core/box3.h"
#include "core/matrix4.h"
#include "core/name_handle.h"
#include "exchange/lumi_object_manager.h"
#include "geometry/packed_obj_db.h"
#include "objects/primitive_settings.h"
#include "project/panel_registry.h"
#include "scene/object.h"
#include "scene/progress.h"
#include "scene/root.h"
#include "scene/scene_x.h"
#include "scene/undo_checkpoints.h"
#include "sim/fragmentation.h"
#include "timeline/track_manager.h"

namespace lumi_object_manager_fragments_detail {

constexpr char kFractureDialogTitle[] = "Fragmentation Options";
constexpr int kGlobalBox = 2;
// Change mask bit of an object whose fragments are to be made again.
constexpr uint32_t kCutAgainChange = 0x40;
// Object flag: whether the object had fragments before the latest fragmentation.
constexpr uint32_t kHadFragments = 0x80;
// The progress hook is asked once per object and once every this many pieces.
constexpr size_t kPiecesPerPoll = 10;
// The custom-mesh primitive type of a fragment.
constexpr int kCustomMesh = 0;

// Asked once per object and every few pieces: the program's progress watcher (Escape) may stop
// the cutting.
bool userAborted(size_t done, size_t total) {
    return reportProgress(static_cast<int>(done), static_cast<int>(total));
}

bool isTopLevel(Object* object, SceneX* scene) {
    const DAGNode* parent = object->parent();
    return parent == nullptr || parent == scene->root();
}

// The counter the fragments of one object start from: the number after the last "." of the free
// variant of "Fragment.1".
int firstFragmentNumber(SceneX* scene) {
    const std::string first = freeMemberName(scene, "Fragment.1");
    const size_t dot = first.rfind('.');
    const int number = dot == std::string::npos ? 1 : std::atoi(first.c_str() + dot + 1);
    return number > 0 ? number : 1;
}

void updatePanel(int number) {
    if (ProjectPanel* panel = projectPanel(number)) panel->run(PanelStep::update, 0);
}

}  // namespace lumi_object_manager_fragments_detail

using namespace lumi_object_manager_fragments_detail;

int LumiObjectManager::showFractureDialog(const std::vector<Object*>& objects,
                                          FragmentationParams& params) {
    SceneX* scene = currentScene();
    if (scene == nullptr) return 1;
    std::vector<MemberRef> kept;
    for (Object* object : objects) {
        if (object != nullptr && !object->hasFlag(ObjectFlags::isFragment))
            kept.emplace_back(object);
    }
    checkpointSelection(scene);
    if (!objectCommandServices().editFragmentation(kFractureDialogTitle, params)) return 1;
    scene->clearSelection(true);
    for (const MemberRef& ref : kept) {
        if (SceneMember* member = ref.in(scene)) scene->addToSelection(member, true, true, false);
    }
    selectionChanged(false);
    return 0;
}

bool LumiObjectManager::makeFragments(const std::vector<Object*>& objects, bool rebuildAll,
                                      FragmentationParams& params, bool undoCheckpoint) {
    SceneX* scene = currentScene();
    if (scene == nullptr) return true;
    if (undoCheckpoint) checkpointSelection(scene);
    scene->clearSelection(true);

    struct Flagged {
        Object* object;
        bool hadFragments;
    };
    std::vector<Object*> toCut;
    std::vector<Object*> toFinish;
    std::vector<Flagged> toFlag;
    for (Object* object : objects) {
        if (object == nullptr) continue;
        const bool fragment = object->hasFlag(ObjectFlags::isFragment);
        const bool cuttable = !fragment && !isTopLevel(object, scene);
        if (cuttable) toCut.push_back(object);
        if (rebuildAll ? cuttable : object->hasFlag(ObjectFlags::hasFragments))
            toFinish.push_back(object);
        if (!fragment && !isNullObject(object))
            toFlag.push_back({object, object->hasFlag(ObjectFlags::hasFragments)});
        selectFragments(object);
    }
    // Fragments of the list are deleted with the old fragments: only the kept lists are used on.
    if (scene->selectionCount() > 0) deleteSelectedObjects(false, false, false);

    const bool active = params.hasActiveLevel();
    bool aborted = false;
    if (active) {
        const bool global = params.GlobLoc == kGlobalBox;
        Box3 common;
        if (global) {
            for (Object* object : toCut) {
                Box3 box;
                object->snapBounds(box, kQualityPreview);
                common.unite(box);
            }
        }
        bool complete = true;
        int objectNumber = 0;
        ProgressWatch watch;
        setProgressAbort(false, 0);
        for (Object* object : toCut) {
            if (userAborted(static_cast<size_t>(objectNumber), toCut.size())) {
                aborted = true;
                break;
            }
            ++objectNumber;
            object->setFlag(ObjectFlags::hasFragments, true);
            FragmentationRequest request;
            if (global) {
                request.box = common;
            } else {
                object->previewBounds(request.box);
            }
            request.centre = request.box.center();
            request.objectIndex = objectNumber;
            std::vector<PackedObjDB> pieces;
            if (const PackedObjDB* mesh = object->geometryAt(kQualityPreview, nullptr)) {
                if (global) params.worldToLocal = Matrix4::inverseOf(object->worldMatrix());
                complete = fragmentObject(params, *mesh, pieces, request) && complete;
            }
            scene->clearSelection(true);
            scene->addToSelection(object, true, false, false);
            object->setFragmentCount(static_cast<int>(pieces.size()));

            int counter = firstFragmentNumber(scene);
            for (size_t i = 0; i < pieces.size(); ++i) {
                if (i > 0 && i % kPiecesPerPoll == 0 &&
                    userAborted(static_cast<size_t>(objectNumber - 1), toCut.size())) {
                    aborted = true;
                    break;
                }
                std::string name = "Fragment." + std::to_string(counter);
                if (scene->findMember(name.c_str()) != nullptr) name = freeMemberName(scene, name);
                ++counter;
                Object* fragment = nullptr;
                if (createPrimitiveObject(nullptr, true, kCustomMesh, false, false, &pieces[i],
                                          object, &fragment, name.c_str()) != 0)
                    continue;
                fragment->clearChangeBits(kCutAgainChange);
                fragment->setFragmentIndex(static_cast<int>(i));
                scene->clearSelection(true);
                scene->addToSelection(fragment, true, false, false);
            }
            object->clearChangeBits(kCutAgainChange);
            if (aborted) break;
        }
        setProgressAbort(false, 0);
        if (!complete) alertMessage(kTooManyPiecesMessage);
    }

    scene->clearSelection(true);
    for (Object* object : toFinish) {
        scene->addToSelection(object, true, false, false);
        if (active) {
            selectFragments(object);
        } else {
            object->setFlag(ObjectFlags::hasFragments, false);
        }
    }
    scene->normalizeSelection();
    for (const Flagged& f : toFlag) {
        f.object->setFlag(kHadFragments, f.hadFragments);
        f.object->setFlag(ObjectFlags::hasFragments, active);
        // Fragments made again stand where their object stands in each pose of its track.
        if (f.hadFragments && active && tracks_ != nullptr)
            tracks_->syncFragmentPlacements(f.object, false);
    }
    return !aborted;
}

bool LumiObjectManager::rebuildFragments(std::vector<Object*> objects, bool stopAfterFirst) {
    SceneX* scene = currentScene();
    if (scene == nullptr) return false;
    if (objects.empty()) {
        for (int i = 0; i < scene->objectCount(); ++i) {
            Object* object = scene->object(i);
            if (object != nullptr && object->hasFlag(ObjectFlags::hasFragments))
                objects.push_back(object);
        }
    }
    std::vector<Object*> work;
    for (Object* object : objects) {
        if (object != nullptr && !object->hasFlag(ObjectFlags::isFragment) && !isNullObject(object))
            work.push_back(object);
    }
    if (work.empty()) return false;

    std::vector<AnimTrack*> cutTracks;
    std::unordered_set<const AnimTrack*> listed;
    // The work list is walked from its front; taken objects are marked instead of erased.
    std::unordered_set<const Object*> pending(work.begin(), work.end());
    bool anyCut = false;
    for (Object* first : work) {
        if (pending.erase(first) == 0) continue;
        AnimTrack* track = tracks_ != nullptr ? tracks_->trackOfObject(first) : nullptr;
        AnimTrackSegment* segment = track != nullptr ? track->segmentAt(0) : nullptr;
        if (segment == nullptr) continue;
        FragmentationParams& params = segment->fragmentation();
        const bool global = params.GlobLoc == kGlobalBox;
        std::vector<Object*> group{first};
        std::vector<Object*> members;
        track->collectMembers(members, -1.0, false);
        std::unordered_set<const Object*> grouped{first};
        for (Object* member : members) {
            if (member == nullptr || member->hasFlag(ObjectFlags::isFragment) ||
                isNullObject(member) || grouped.count(member) != 0)
                continue;
            if (pending.erase(member) != 0 || (params.Enabled && global)) {
                group.push_back(member);
                grouped.insert(member);
            }
        }
        const double frameBefore = tracks_->sceneCurrentFrame();
        if (params.Enabled && (stopAfterFirst || global)) {
            // The old fragments go first, with the objects placed at the cutting frame.
            tracks_->updateAnimation(params.TrackFrame, true, 0, true);
            params.Enabled = false;
            makeFragments(group, false, params, false);
            track->recompute(-1);
            params.Enabled = true;
            if (stopAfterFirst) return true;
        }
        if (!makeFragments(group, params.Enabled, params, false) && params.Enabled) {
            // No half-fragmented object stays: the track's fragmentation goes off.
            FragmentationParams off = params;
            off.Enabled = false;
            track->setFragmentationOfAllSegments(off);
            makeFragments(group, false, segment->fragmentation(), false);
        }
        if (global && segment->fragmentation().Enabled)
            tracks_->updateAnimation(frameBefore, true, 0, true);
        if (listed.insert(track).second) cutTracks.push_back(track);
        anyCut = true;
    }
    // Pieces cut again take the names and element caches of those they replace, with none of
    // their placements: every segment is worked out afresh, or a pose that places its elements
    // itself (spread, randomised) would show the new pieces back together as whole letters.
    for (AnimTrack* track : cutTracks) {
        // A cut into fewer pieces leaves the names of the pieces that are no more: they leave the
        // member list, or the track saves them as empty names that the next reading drops.
        const std::vector<NameHandle>& members = track->associatedObjects();
        for (int i = static_cast<int>(members.size()) - 1; i >= 0; --i)
            if (members[static_cast<size_t>(i)].target() == nullptr) track->removeMemberAt(i);
        for (AnimTrackSegment* segment : track->segments())
            segment->setDirty(true);
        track->recompute(-1);
    }
    scene->clearSelection(true);
    finishObjectCreation(true, true);
    updatePanel(kObjectControlsPanel);
    updatePanel(kObjectDrawingPanel);
    if (tracks_ != nullptr) tracks_->syncSelectionToTimeline();
    selectionChanged(false);
    return anyCut;
}
