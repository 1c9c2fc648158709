// The timeline panel's Track Commands menu and the track-level commands it carries out. Each
// command checks first, takes one undo level, lets the track manager do the work and refreshes
// the panels that show tracks.
#include "app/anim_panels/track_commands.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "anim/anim_pose.h"
#include "anim/anim_track.h"
#include "anim/anim_transition.h"
#include "anim/sim_records.h"
#include "anim/track_segment.h"
#include "app/anim_panels/timeline_panel.h"
#include "core/alert_message.h"
#include "core/matrix4.h"
#include "core/name_handle.h"
#include "core/system_utils.h"
#include "exchange/lumi_object_manager.h"
#include "project/object_scrap.h"
#include "project/panel_registry.h"
#include "scene/camera.h"
#include "scene/light_x.h"
#include "scene/object.h"
#include "scene/scene_x.h"
#include "text/character_objects.h"
#include "text/text_block.h"
#include "timeline/timeline_rows.h"
#include "timeline/timeline_services.h"
#include "timeline/track_manager.h"
#include "toolkit/controls/vl_menu.h"
#include "toolkit/controls/vl_timeline.h"
#include "toolkit/vl_event.h"

using namespace track_commands;

namespace track_commands_detail {

// Panels are looked up by number at each call and one that is not there is skipped, so callers can
// list the panels a change concerns without checking which exist.
void refreshProjectPanel(int number, PanelStep step, int argument) {
    if (ProjectPanel* p = projectPanel(number)) p->run(step, argument);
}

// Asks the manager's track list instead of the rows, so the answer does not depend on what the
// timeline shows. addCameraTrack uses it to keep a scene to one camera track.
bool anyCameraTrack(const LumiTrackManager& manager) {
    for (const AnimTrack* t : manager.sceneTracks())
        if (t != nullptr && t->trackType() == AnimTrack::kCameraTrack) return true;
    return false;
}

// The objects the selection moves: selected objects that are no track node and whose parent is
// not selected as well.
bool selectionHasMovableObject(SceneX& scene) {
    for (int i = 0; i < scene.selectionCount(); ++i) {
        auto* object = dynamic_cast<Object*>(scene.selected(i));
        if (object == nullptr) continue;
        DAGNode* parent = object->parent();
        // An object with no parent, or whose parent is the top of the tree, does not count as
        // movable.
        if (parent == nullptr || parent->parent() == nullptr) continue;
        auto* parentMember = dynamic_cast<SceneMember*>(parent);
        // A child of a selected parent is passed over, and the parent is judged on its own turn.
        // With A directly under the top of the tree and its child B both selected, B is skipped
        // for its parent and A for its place, so the answer is false.
        if (parentMember != nullptr && parentMember->isSelected()) continue;
        return true;
    }
    return false;
}

}  // namespace track_commands_detail

using namespace track_commands_detail;

// Fills the menu from nothing on each call, because the two submenus list the tracks by name and
// by row. Their ids hold row numbers as of this moment, so the menu must be built again after rows
// are added, removed or reordered.
void LumiAnimTimelinePanel::buildTrackCommandsMenu() {
    if (trackMenu_ == nullptr) return;
    trackMenu_->clear();
    trackMenu_->addItem("Add Camera Track", kAddCameraTrack);
    trackMenu_->addItem("Add Light Track", kAddLightTrack);
    trackMenu_->addItem("Add Warp Track", kAddWarpTrack);
    trackMenu_->addItem("Duplicate Track", kDuplicateTrack);
    trackMenu_->addItem("Delete Track", kDeleteTrack);
    trackMenu_->addSeparator();
    trackMenu_->addItem("Reset Track", kResetTrack);
    const LumiMultiTrackControl* rows = tracks_ != nullptr ? &tracks_->rows() : nullptr;
    const int count = rows != nullptr ? rows->rowCount() : 0;
    auto submenu = [this]() {
        // Submenu choices reach the panel under the menu's own id.
        return new vlMenu(vlRect(10, 39, 140, 56), trackMenu_.get(), kMenuId, false, false, true,
                          nullptr, false);
    };
    moveSubmenu_ = submenu();
    for (int i = 0; i < count; ++i) {
        // The id carries the row number, not the place in the submenu. With rows object, warp,
        // object, the submenu shows two entries with the ids kMoveToRowBase + 0 and kMoveToRowBase
        // + 2, and trackCommand gets the row back by subtracting the base.
        const AnimTrack* t = rows->row(i) != nullptr ? rows->row(i)->track() : nullptr;
        if (t != nullptr && t->trackType() == AnimTrack::kObjectTrack)
            moveSubmenu_->addItem(t->displayName(), kMoveToRowBase + i);
    }
    moveSubmenu_->addSeparator();
    moveSubmenu_->addItem("New Object Track", kNewObjectTrack);
    trackMenu_->addSubmenu("Move Objects To Track", moveSubmenu_);
    selectSubmenu_ = submenu();
    for (int i = 0; i < count; ++i) {
        const AnimTrack* t = rows->row(i) != nullptr ? rows->row(i)->track() : nullptr;
        if (t != nullptr) selectSubmenu_->addItem(t->displayName(), kSelectRowBase + i);
    }
    selectSubmenu_->addSeparator();
    selectSubmenu_->addItem("All Tracks", kAllTracks);
    trackMenu_->addSubmenu("Select All Segments", selectSubmenu_);
    trackMenu_->addItem("Flip Selected Segments", kFlipSelectedSegments);
}

// Dispatches by the sender's id. The result is false on each path, handled or not, so a caller
// cannot learn from it whether the command was used.
bool LumiAnimTimelinePanel::handleTimelineCommand(vlEvent& event) {
    // The preset menus and TRY buttons.
    if (handlePresetIds(event)) return false;
    if (event.id == kMenuId) {
        trackCommand(event.value);
    } else if (event.id == kConvertTrack) {
        convertSelectedTrack();
    } else if (event.id == kSetWarpTarget) {
        setWarpTarget(true);
    } else if (event.id == kReverseArch) {
        reverseArchDirection();
    } else if (event.id == kAddTransition) {
        addTransition(event.value);
    } else if (event.id == kSetStartingPosition) {
        setAsStartingPosition();
    } else if (event.id == kZoomIn || event.id == kZoomOut || event.id == kZoomToFit) {
        // Shift counts when either the event or the user interface state reports it.
        zoomCommand(event.id, event.shift || timelineUserInterface().shiftDown());
    } else if (event.id == kTimeScroll) {
        scrollTime(event.kind, event.value);
    } else if (event.id == kRowScroll) {
        scrollRows(event.kind, event.value);
    } else if (event.id == kFrameRateMenu) {
        frameRateChosen();
    }
    return false;
}

// Carries out one choice from the Track Commands menu. The two row ranges have no upper end of
// their own, so they are tested before the fixed ids, and the select range before the move range:
// an id at or above kSelectRowBase never reaches the second test.
void LumiAnimTimelinePanel::trackCommand(int32_t v) {
    if (manager_ == nullptr || manager_->mainScene() == nullptr) return;
    stopPlayback();
    const int rowCount = tracks_ != nullptr ? tracks_->rows().rowCount() : 0;
    if (v >= kSelectRowBase) {
        // An id past the present rows becomes -2, which selectAllSegments turns away. It must not
        // become -1, since that stands for all tracks: with 3 rows, base + 2 selects row 2 and
        // base + 3 selects nothing.
        selectAllSegments(v - kSelectRowBase < rowCount ? v - kSelectRowBase : -2);
        return;
    }
    if (v >= kMoveToRowBase) {
        // An id from a menu built for rows that are gone moves nothing.
        if (v - kMoveToRowBase < rowCount) moveObjectsToTrack(v - kMoveToRowBase);
        return;
    }
    switch (v) {
        case kAddCameraTrack:
            addCameraTrack();
            break;
        case kAddLightTrack:
            addLightTrack();
            break;
        case kAddWarpTrack:
            addWarpTrack();
            break;
        case kNewObjectTrack:
            // Row -1 asks for a new object track. This case returns instead of breaking because
            // moveObjectsToTrack does its own refresh once it has made a change; kAllTracks below
            // returns for the same reason.
            moveObjectsToTrack(-1);
            return;
        case kDuplicateTrack:
            manager_->duplicateTrackAsOneLevel();
            break;
        case kResetTrack:
            manager_->resetTracks(nullptr);
            break;
        case kDeleteTrack:
            manager_->deleteTracks(nullptr, false, true);
            // The object list is rebuilt for the remaining tracks before the object manager is
            // told about the selection.
            refreshProjectPanel(kObjectListPanel, PanelStep::rebuildLayers, 1);
            if (LumiObjectManager* objects = objectManager()) objects->selectionChanged(false);
            break;
        case kAllTracks:
            selectAllSegments(-1);
            return;
        case kFlipSelectedSegments:
            // The manager refuses a run of mixed ends before it takes its one undo level.
            manager_->flipSelectedSegments();
            break;
        default:
            break;
    }
    // Reached by each case that breaks, including an add command that stopped at its alert, so the
    // refresh must be harmless when nothing changed.
    refreshAfterTrackEdit();
}

// Gives the scene's first camera a track. Both refusals, a camera track that exists and a scene
// without a camera, come before the undo level, so a refused command leaves no empty step in the
// undo history.
void LumiAnimTimelinePanel::addCameraTrack() {
    SceneX* scene = manager_->mainScene();
    if (anyCameraTrack(*manager_)) {
        alertMessage(kOneCameraTrack, this);
        return;
    }
    Camera* camera = scene->cameraCount() > 0 ? scene->camera(0) : nullptr;
    if (camera == nullptr) return;
    manager_->takeUndoLevel();
    std::vector<SceneMember*> members{camera};
    manager_->newTrack("Camera Track", members, AnimTrack::kCameraTrack, true, true, true, false,
                       -1);
}

void LumiAnimTimelinePanel::addLightTrack() {
    SceneX* scene = manager_->mainScene();
    // The name is made unique inside this buffer, so it has to have the scene's full name size and
    // not just the length of "Light.1".
    char name[Scene::kNameBufferSize] = "Light.1";
    scene->makeUniqueNameInPlace(name);
    // Taken before the light is created, so that one undo covers both the light and its track.
    manager_->takeUndoLevel();
    auto* light = new LightX(scene, name);
    std::vector<SceneMember*> members{light};
    manager_->newTrack("Light Track.1", members, AnimTrack::kLightTrack, true, true, true, false,
                       -1);
}

// Adds a warp track below the active track. This needs an object track at or above that track,
// since a warp row belongs to the nearest object track over it, which is how setWarpTarget finds
// its owner.
void LumiAnimTimelinePanel::addWarpTrack() {
    const std::vector<AnimTrack*> tracks = manager_->sceneTracks();
    int owner = -1;
    int selected = -1;
    for (int i = 0; i < static_cast<int>(tracks.size()); ++i) {
        if (tracks[i] == nullptr) continue;
        // The loop stops at the first active track, so owner ends as the last object track up to
        // and including that one. An object track further down does not count.
        if (tracks[i]->trackType() == AnimTrack::kObjectTrack) owner = i;
        if (tracks[i]->isActive()) {
            selected = i;
            break;
        }
    }
    if (selected < 0 || owner < 0) {
        alertMessage(kWarpNeedsObjectTrack, this);
        return;
    }
    // With tracks object, warp, warp, object and the first one active, position moves from 0 to 2
    // and the new row lands before the second object track. With the warp at 1 active, position
    // stays 1 and the new row follows it directly.
    int position = selected;
    if (selected == owner) {
        // After the warp tracks the object track has already.
        while (position + 1 < static_cast<int>(tracks.size()) && tracks[position + 1] != nullptr &&
               tracks[position + 1]->trackType() == AnimTrack::kWarpTrack)
            ++position;
    }
    manager_->takeUndoLevel();
    // The new row goes right after row position.
    std::vector<SceneMember*> none;
    // The new warp's target comes within the same undo level.
    if (manager_->newTrack("Warp Track.1", none, AnimTrack::kWarpTrack, true, true, true, false,
                           position) != nullptr)
        setWarpTarget(false);
}

// Row -1 selects the segments of all tracks and a row number those of one track; anything lower is
// ignored before an undo level is taken.
void LumiAnimTimelinePanel::selectAllSegments(int row) {
    if (row < -1) return;
    manager_->takeUndoLevel();
    manager_->selectRowSegments(row, true);
    refreshAfterTrackEdit();
}

// Moves the selected objects to the track of a row, or to a new object track when row is negative.
// The checks that end in an alert come before the undo level and before the selection is cleared,
// so a refusal there leaves the scene and the selection as they were.
void LumiAnimTimelinePanel::moveObjectsToTrack(int row) {
    SceneX* scene = manager_->mainScene();
    if (row < 0) {
        for (int i = 0; i < scene->selectionCount(); ++i) {
            auto* object = dynamic_cast<Object*>(scene->selected(i));
            const AnimTrack* t = object != nullptr ? manager_->trackOfObject(object) : nullptr;
            const AnimTrackSegment* first = t != nullptr ? t->segmentAt(0) : nullptr;
            // Just the first segment of each object's track is examined, and just for a move to a
            // new track; one object on a fragmented track refuses the whole move.
            if (first != nullptr && first->fragmentation().Enabled) {
                alertMessage(kFragmentedObjects, this);
                return;
            }
        }
    }
    if (!selectionHasMovableObject(*scene)) {
        alertMessage(kSelectObjectsFirst, this);
        return;
    }
    std::vector<Object*> objects;
    // The handles are collected beside the pointers because the selection is cleared during the
    // move and found again by name at the end. They keep the selection order, while the object
    // list is sorted.
    std::vector<NameHandle> handles;
    for (int i = 0; i < scene->selectionCount(); ++i) {
        auto* object = dynamic_cast<Object*>(scene->selected(i));
        if (object == nullptr || !object->hasFlag(ObjectFlags::selectionOwner)) continue;
        objects.push_back(object);
        handles.push_back(object->nameHandle());
    }
    for (Object* object : objects) {
        TextBlock* block = nullptr;
        if (!isTextCharacterObject(object, &block) || block == nullptr) continue;
        // A text character may move only together with its text: if the object with the block's
        // official name exists and is not selected, the whole command is refused. If no such
        // object is found, the character passes.
        const std::string official = block->officialName();
        Object* named = scene->findObject(official.c_str());
        if (named != nullptr && !named->isSelected()) {
            alertMessage(kIndividualTextObjects, this);
            return;
        }
    }
    manager_->takeUndoLevel();
    // Sorted before the objects are handed over, so that addObjectsToTrack receives them in
    // timeline order and not in the order they were selected.
    manager_->sortObjectsByTimeline(objects);
    scene->clearSelection(false);
    if (row >= 0 && !manager_->confirmConvertTrack(row)) return;
    if (manager_->confirmTrackRemovals(row, handles, true)) {
        // The cleanup follows the move, because the move is what can leave element groups unused
        // and tracks without objects.
        manager_->addObjectsToTrack(row, objects, nullptr, true, false);
        manager_->removeUnusedElementGroups();
        manager_->removeOrphanTracks(true);
    }
    // Runs whether or not the removals were confirmed, so declining there gives the selection
    // back. The toggle works as a select because the selection was cleared above, and a name that
    // is no longer found is skipped.
    for (const NameHandle& h : handles)
        if (Object* object = scene->findObject(h.name())) scene->toggleSelect(object, false, false);
    refreshAfterTrackEdit();
}

void LumiAnimTimelinePanel::convertSelectedTrack() {
    if (manager_ == nullptr) return;
    // A negative row means that no fitting row is selected.
    const int row = manager_->firstSelectedRowIndex(true);
    if (row < 0) {
        alertMessage(kSelectObjectTrackFirst, this);
        return;
    }
    const char* const buttons[] = {"Yes", "Cancel"};
    // The answer is the index of the button, so 0 is "Yes" and any other result leaves the track
    // alone. No undo level is taken here, as the question warns.
    if (askTimelineQuestion(
            "\rAre you sure you want to convert this track?\rThis cannot be undone.", buttons, 2) !=
        0)
        return;
    // The row is looked up after the question has been answered, and checked again before its
    // track is used.
    LumiTrackControl* target = manager_->trackRowAt(row);
    if (target == nullptr || target->track() == nullptr) return;
    manager_->convertTracks(target->track());
    manager_->refreshTimeline(target);
    refreshProjectPanel(kAnimationControlsPanel, PanelStep::refresh, 0);
    setCurrentFrame(static_cast<int>(std::trunc(manager_->sceneCurrentFrame())), false);
}

// Works on a copy, since invert changes the matrix in place. It returns 0 on success, so a nonzero
// result selects the identity.
Matrix4 track_commands::inverseOrIdentity(const Matrix4& m) {
    // A singular target has no inverse: warping through a partly reduced one would throw the
    // objects anywhere.
    Matrix4 inverse = m;
    return inverse.invert() == 0 ? inverse : Matrix4::identity();
}

// Aims the selected warp track at the place its object track has on the current frame. It returns
// false, with nothing changed and no undo level taken, when the first row with a selected segment
// is no warp track or has no object track above it. addWarpTrack passes false for withUndo because
// its own level already covers this.
bool LumiAnimTimelinePanel::setWarpTarget(bool withUndo) {
    if (manager_ == nullptr || manager_->mainScene() == nullptr) return false;
    int index = -1;
    const LumiTrackControl* row = manager_->firstRowWithSelectedSegment(&index);
    AnimTrack* warpTrack = row != nullptr ? row->track() : nullptr;
    if (warpTrack == nullptr || warpTrack->trackType() != AnimTrack::kWarpTrack ||
        warpTrack->warpInstance() == nullptr)
        return false;
    AnimTrack* owner = nullptr;
    // Walks up from the warp row to the nearest object track, passing over other warp rows. With
    // rows object, object, warp, warp and row 3 selected, the owner is row 1.
    for (int i = index - 1; i >= 0 && owner == nullptr; --i) {
        AnimTrack* t =
            manager_->trackRowAt(i) != nullptr ? manager_->trackRowAt(i)->track() : nullptr;
        if (t != nullptr && t->trackType() == AnimTrack::kObjectTrack) owner = t;
    }
    if (owner == nullptr) return false;
    if (withUndo) manager_->takeUndoLevel();
    const double frame = manager_->sceneCurrentFrame();
    // The scene is posed at the current frame first, because the node's world matrix read below
    // must belong to that frame.
    manager_->updateAnimation(frame, true, 0, false);
    SceneX* scene = manager_->mainScene();
    Object* node = scene->findObject(owner->trackNode().name());
    // Without a node in the scene, the track's average placement on the same frame serves as the
    // target.
    const Matrix4 target = node != nullptr ? node->worldMatrix() : owner->averagePlacementAt(frame);
    // Sets the four fields together, since the inverse must always match the target matrix and the
    // frame must be the one the matrix was read at.
    auto aim = [&](WarpInstance& warp) {
        warp.hasTarget = true;
        warp.targetFrame = frame;
        warp.targetMatrix = target;
        warp.inverseTargetMatrix = inverseOrIdentity(target);
    };
    aim(*warpTrack->warpInstance());
    // The track's own warp and the warps of its segments get the same target; a segment without
    // one is skipped.
    for (AnimTrackSegment* segment : warpTrack->segments())
        if (WarpInstance* warp = segment != nullptr ? segment->warp() : nullptr) aim(*warp);
    // The tracks are recomputed with the new target before the scene is posed again, so the second
    // update shows the result.
    manager_->recomputeTracks(nullptr);
    manager_->updateAnimation(frame, true, 0, true);
    updatePanel();
    return true;
}

// Reverses the arch of the selected transition for the selected objects. It needs both: exactly
// the transition behind the selected bar, and at least one object in the scene's selection.
void LumiAnimTimelinePanel::reverseArchDirection() {
    if (manager_ == nullptr || manager_->mainScene() == nullptr) return;
    SceneX* scene = manager_->mainScene();
    int row = -1;
    int bar = -1;
    LumiTrackSegmentControl* selected = manager_->selectedSegmentBar(&row, &bar);
    auto* transition =
        selected != nullptr ? dynamic_cast<AnimTransition*>(selected->segment()) : nullptr;
    std::vector<Object*> objects;
    for (int i = 0; i < scene->selectionCount(); ++i)
        if (auto* object = dynamic_cast<Object*>(scene->selected(i))) objects.push_back(object);
    // Flipping twice is a no-op: the check flips, and the undo level goes in before the flip.
    bool applies = false;
    // A false result means the transition has nothing to flip for these objects and leads to the
    // alert. After a true one the second call restores the old state, so the undo level below
    // records the arch as it was before the command.
    if (transition != nullptr && !objects.empty() && transition->toggleReverseArch(objects)) {
        transition->toggleReverseArch(objects);
        applies = true;
    }
    if (!applies) {
        alertMessage(
            "\rPlease select a Transition and some objects associated with that Transition.", this);
        return;
    }
    manager_->takeUndoLevel();
    transition->toggleReverseArch(objects);
    // Marked before recomputeTracks, which is then run for the row of this transition alone.
    transition->setDirty(true);
    manager_->selectSegment(selected, true, false, true);
    manager_->recomputeTracks(manager_->trackRowAt(row));
    setCurrentFrame(tracks_ != nullptr ? tracks_->ruler()->currentFrame() : -1, true);
    refreshProjectPanel(kPreviewPanel, PanelStep::refresh, 1);
}

// The common ending of the track commands. The tracks are recomputed first and the current frame
// set again, so the panels refreshed after that read the new state. The object list is rebuilt
// before it is refreshed, as its layers may stand for tracks that have changed.
void LumiAnimTimelinePanel::refreshAfterTrackEdit() {
    if (manager_ == nullptr) return;
    manager_->recomputeTracks(nullptr);
    setCurrentFrame(static_cast<int>(std::trunc(manager_->sceneCurrentFrame())), false);
    refreshPanel();
    refreshProjectPanel(kObjectListPanel, PanelStep::rebuildLayers, 1);
    refreshProjectPanel(kObjectListPanel, PanelStep::refresh, 0);
    refreshProjectPanel(kPreviewPanel, PanelStep::refresh, 0);
    refreshProjectPanel(kObjectControlsPanel, PanelStep::refresh, 0);
    refreshProjectPanel(kAnimationControlsPanel, PanelStep::refresh, 0);
}

// --- the segment scrap ---

SegmentScrap::~SegmentScrap() {
    // The object scrap holds plain pointers to the copies owned here, so they have to be withdrawn
    // before copies_ is destroyed.
    forgetCopiesInObjectScrap();
}

// Clears the object scrap's segment list only if it still holds exactly these copies, in the same
// order. A list of another length or with one different pointer was filled by someone else since
// and is left alone.
void SegmentScrap::forgetCopiesInObjectScrap() {
    ObjectScrap* scrap = objectScrap();
    if (scrap == nullptr || scrap->segments.size() != copies_.size()) return;
    for (size_t i = 0; i < copies_.size(); ++i)
        if (scrap->segments[i] != copies_[i].get()) return;
    scrap->segments.clear();
}

// Replaces the scrap with copies of the selected segments. With no bar selected it returns false
// and the earlier copies stay, so a later paste can still use them.
bool SegmentScrap::copySelected(LumiTrackManager& manager) {
    std::vector<LumiTrackSegmentControl*> bars;
    manager.collectSelectedSegmentBars(bars);
    if (bars.empty()) return false;
    std::vector<std::unique_ptr<AnimTrackSegment>> copies;
    // Runs parallel to copies: entry i is the track type that copy i came from. It is kept
    // separately because the copies are created without a track, and pasting compares it.
    std::vector<int> kinds;
    for (const LumiTrackSegmentControl* bar : bars) {
        const AnimTrackSegment* source = bar->segment();
        if (source == nullptr) continue;
        const AnimTrack* track = source->track();
        // The copy gets the class that matches the source, because pasteOntoSelected casts on the
        // strength of isTransition without a further check.
        if (source->isTransition() != 0) {
            auto copy = std::make_unique<AnimTransition>(source->scene(), nullptr, 0);
            copy->copyFromTransition(static_cast<const AnimTransition&>(*source));
            copies.push_back(std::move(copy));
        } else {
            auto copy = std::make_unique<AnimPose>(source->scene(), nullptr, 0);
            copy->assignFrom(0, *source);
            copies.push_back(std::move(copy));
        }
        kinds.push_back(track != nullptr ? track->trackType() : source->trackType());
    }
    // Has to come before the assignment below, which destroys the old copies: until then their
    // pointers can still be compared with those in the object scrap and withdrawn.
    forgetCopiesInObjectScrap();
    copies_ = std::move(copies);
    kinds_ = std::move(kinds);
    if (ObjectScrap* scrap = objectScrap()) {
        scrap->segments.clear();
        for (const auto& c : copies_)
            scrap->segments.push_back(c.get());
    }
    return true;
}

bool SegmentScrap::canPaste() const {
    return !copies_.empty();
}

// Pastes copy i onto selected bar i, pairing them by order. It returns true once there are copies
// and selected bars, even if no pair matched; the alert tells the user about a mismatch.
bool SegmentScrap::pasteOntoSelected(LumiTrackManager& manager) {
    if (!canPaste()) return false;
    std::vector<LumiTrackSegmentControl*> bars;
    manager.collectSelectedSegmentBars(bars);
    if (bars.empty()) {
        beep();
        return false;
    }
    // The pairs that match, up to the first that does not.
    const size_t n = std::min(bars.size(), copies_.size());
    size_t matching = 0;
    // Stops at the first pair that differs and does not look for later ones. If pairs 0 and 1
    // match, 2 does not and 3 would, matching is 2 and just the first two bars are changed.
    for (; matching < n; ++matching) {
        AnimTrackSegment* target = bars[matching]->segment();
        const AnimTrackSegment& source = *copies_[matching];
        const AnimTrack* track = target != nullptr ? target->track() : nullptr;
        const int targetKind = track != nullptr ? track->trackType() : -1;
        // The null test must stay first, since the last comparison reads the target.
        if (target == nullptr || targetKind != kinds_[matching] ||
            target->isTransition() != source.isTransition())
            break;
        if (source.isTransition() == 0) {
            // Two poses match only if both carry a warp or neither does, so warp settings do not
            // land on a plain segment or the other way round.
            const bool sourceWarp = static_cast<const AnimPose&>(source).warp() != nullptr;
            const bool targetWarp = static_cast<const AnimPose*>(target)->warp() != nullptr;
            if (sourceWarp != targetWarp) break;
        }
    }
    // Nothing matched means nothing will change, so no undo level is taken.
    if (matching > 0) {
        manager.takeUndoLevel();
        for (size_t i = 0; i < matching; ++i) {
            AnimTrackSegment* target = bars[i]->segment();
            // Read before the settings are copied, so that whatever the copy overwrites can be put
            // back afterwards.
            const int start = target->startFrame();
            const int length = target->length();
            const bool selected = target->isSelected();
            if (target->isTransition() != 0)
                static_cast<AnimTransition*>(target)->copyTransitionSettings(
                    static_cast<const AnimTransition&>(*copies_[i]));
            else
                static_cast<AnimPose*>(target)->copySettingsFrom(
                    static_cast<const AnimPose&>(*copies_[i]));
            // Settings only: the timing and the selection stay the target's.
            target->setStartFrame(start);
            target->setLength(length);
            target->setSelected(selected);
            target->setDirty(true);
        }
    }
    // Also shown when each pair matched but the counts differ: 2 copies on 3 selected bars change
    // two bars and then raise the alert.
    if (matching < bars.size() || matching < copies_.size()) alertMessage(kScrapMismatch);
    manager.recomputeTracks(nullptr);
    if (LumiObjectManager* objects = objectManager()) objects->selectionChanged(false);
    return true;
}
