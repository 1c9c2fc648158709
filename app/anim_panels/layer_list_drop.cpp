// Dragging layer rows: where a dragged row would land, which drops are refused, what a drop
// changes in the hierarchy, the tracks and the rows, and the Control-drop group.

#include <algorithm>

#include "anim/anim_track.h"
#include "app/anim_panels/layer_list.h"
#include "core/alert_message.h"
#include "core/box3.h"
#include "core/matrix4.h"
#include "core/system_utils.h"
#include "exchange/lumi_object_manager.h"
#include "objects/object_p.h"
#include "scene/dag_node.h"
#include "scene/object.h"
#include "scene/root.h"
#include "scene/scene_x.h"
#include "scene/undo_checkpoints.h"
#include "text/character_objects.h"
#include "text/text_block.h"
#include "timeline/timeline_services.h"
#include "timeline/track_manager.h"

namespace {

// True when the node hangs directly from the Root, the test checkDrop uses to hold rows to places
// beside tracks. A null node gives false, so a row without a node is not treated as a track there.
bool underRoot(const DAGNode* n) {
    return n != nullptr && dynamic_cast<Root*>(n->parent()) != nullptr;
}

// A throwaway row is built around the member because the text null test lives in
// LumiLayer::textBlock, which reports through its pointer argument. The flag starts false, so a
// member for which textBlock writes nothing counts as no text null.
bool isTextNull(SceneMember* m) {
    bool textNull = false;
    LumiLayer probe(1);
    probe.setItem(m);
    probe.textBlock(&textNull);
    return textNull;
}

// The text block a row belongs to; for the target its own character's block wins.
TextBlock* rowTextBlock(const LumiLayer& row, bool target) {
    if (target) {
        TextBlock* block = nullptr;
        if (SceneMember* m = row.item(); m != nullptr && isTextCharacterObject(m, &block))
            return block;
    }
    // Reached for moving rows, and for a target whose member is null or no text character object.
    return row.textBlock(nullptr);
}

}  // namespace

// The switch has no default, so a DropRefusal added without its own case falls through to the
// empty string and dropRows would show an alert without text.
const char* LumiLayerList::refusalMessage(DropRefusal refusal) {
    switch (refusal) {
        case DropRefusal::TargetSelected:
            return "\rYou cannot move the selected layers to this location\rsince the destination "
                   "layer is selected.";
        case DropRefusal::TracksOnlyBesideTracks:
            return "\rYou can only move Tracks above or below other Tracks.";
        case DropRefusal::Fragments:
            return "\rYou cannot move fragments to this location.";
        case DropRefusal::ObjectsWithFragments:
            return "\rYou cannot move objects with fragments to this location.";
        case DropRefusal::IntoTextGroup:
            return "\rYou cannot move the selected layers into a text group.";
        case DropRefusal::PortionOfTextBlock:
            return "\rYou cannot move portions of a text block.\rYou must move the entire text "
                   "block.";
        case DropRefusal::Locked:
            return "\rYou cannot move locked layers.";
        case DropRefusal::InfiniteLoop:
            return "\rChanging the hierarchy in this way would create\ran infinite loop, so it is "
                   "not allowed.";
        case DropRefusal::BetweenWarpTracks:
            return "\rYou cannot move this type of track between Warp Tracks.";
        case DropRefusal::WarpTracksHere:
            return "\rYou cannot move Warp Tracks here.\r\rWarp Tracks can be moved below Object "
                   "Tracks and below other Warp Tracks.";
    }
    return "";
}

// Appends to out without clearing it, in the order of the top-level rows; dropRows later takes the
// rows out of the list in this same order.
void LumiLayerList::collectSelectedRows(std::vector<LumiLayer*>& out, bool descend) const {
    const SceneMember* current = currentObject();
    for (size_t i = 0; i < rows_.size(); ++i) {
        LumiLayer* r = rows_[i].get();
        r->collectSelected(out, descend, current);
        // Only a wholly selected row that is no warp track itself pulls warp tracks along. A
        // partly selected one moves just what its own collectSelected call added.
        if (!(r->isSelected() && !r->partlySelected) || r->isWarpTrack()) continue;
        // A track's warp tracks travel with it.
        for (size_t k = i + 1; k < rows_.size() && rows_[k]->isWarpTrack(); ++k) {
            LumiLayer* warp = rows_[k].get();
            // Erasing before adding puts a warp track that was already collected right behind its
            // track instead of listing it there twice. The inner loop stops at the first row that
            // is not a warp track, so the next track's warp tracks stay out.
            out.erase(std::remove(out.begin(), out.end(), warp), out.end());
            out.push_back(warp);
        }
    }
}

// Restates a drop place so that it names a row that can serve as an anchor. In TrackLayers mode it
// skips over warp tracks; otherwise dropRows calls it only when the target is itself selected, and
// so would be taken out of the list before the rows are placed. A null target on return makes
// placeRows append at the end of the list.
void LumiLayerList::adjustDropTarget(LumiLayer*& target, bool& above, bool into) const {
    if (target == nullptr) return;
    int index = -1;
    LumiLayer* parent = parentRowOf(target, &index);
    if (mode_ == TrackLayers) {
        if (!(target->trackHead && target->objectTrack) || above) return;
        // Below an object track lands after that track's warp tracks.
        int i = index + 1;
        // With an object track at 0, warp tracks at 1 and 2 and the next object track at 3, a drop
        // below row 0 stops with i at 3, and the target becomes row 2. When another object track
        // or the end follows directly, i stays at index + 1 and the target is unchanged.
        while (i < static_cast<int>(rows_.size()) && !rows_[static_cast<size_t>(i)]->objectTrack)
            ++i;
        target = rows_[static_cast<size_t>(i - 1)].get();
        above = false;
        return;
    }
    (void)into;
    if (!above) {
        if (parent != nullptr) {
            LumiLayer* last = parent->lastUnselectedChild();
            target = last != nullptr ? last : parent;
        } else {
            target = nullptr;
            // Searched from the end, so the rows land below the last top-level row that stays in
            // place. When every top-level row is selected the target stays null.
            for (auto it = rows_.rbegin(); it != rows_.rend(); ++it) {
                if (!(*it)->isSelected()) {
                    target = it->get();
                    break;
                }
            }
        }
        return;
    }
    // Above row 3 and below row 2 are the same slot, so the row before takes over as anchor with
    // above turned off. That row may be selected as well; checkDrop then refuses the drop with
    // TargetSelected.
    if (parent != nullptr) {
        target = index > 0 ? parent->child(index - 1) : parent;
        above = false;
    } else if (index > 0) {
        target = rows_[static_cast<size_t>(index - 1)].get();
        above = false;
    } else {
        target = nullptr;
    }
}

// Returns the first reason that forbids the drop, or nullopt when it may go ahead. It changes
// nothing, so dropRows can ask before it takes an undo level or detaches a row. The order of the
// tests decides which message the user sees when several reasons apply.
std::optional<LumiLayerList::DropRefusal> LumiLayerList::checkDrop(
    const std::vector<LumiLayer*>& moving, const LumiLayer* target, bool above, bool into) const {
    if (target == nullptr) return std::nullopt;
    if (target->isSelected()) return DropRefusal::TargetSelected;
    // In the render queue a selected target is the only reason to refuse; the tests below concern
    // nodes, fragments, text and tracks.
    if (mode_ == RenderQueue) return std::nullopt;
    DAGNode* targetNode = target->node();
    for (LumiLayer* r : moving) {
        // A node directly under the Root may only go beside another such node: dropping it into a
        // row is refused even when that row is a track, and so is a place beside a node deeper in
        // the tree.
        if (underRoot(r->node()) && (into || !underRoot(targetNode)))
            return DropRefusal::TracksOnlyBesideTracks;
    }
    for (LumiLayer* r : moving) {
        auto* o = dynamic_cast<Object*>(r->item());
        if (o == nullptr) continue;
        // A fragment must keep its parent. Dropping into a row is allowed only when that row is
        // the parent, dropping beside a row only when that row shares the parent, so fragments can
        // be reordered but not moved away.
        if (o->hasFlag(ObjectFlags::isFragment)) {
            if ((into && targetNode != o->parent()) ||
                (!into && (targetNode == nullptr || targetNode->parent() != o->parent())))
                return DropRefusal::Fragments;
        }
        // An object that has fragments may change its place only within its own track, so the
        // target has to be an object on that same track. Without a track manager the tracks can't
        // be compared and the test is skipped.
        if (o->hasFlag(ObjectFlags::hasFragments) && manager_ != nullptr) {
            auto* targetObject = dynamic_cast<Object*>(target->item());
            if (targetObject == nullptr ||
                manager_->trackOfObject(o) != manager_->trackOfObject(targetObject))
                return DropRefusal::ObjectsWithFragments;
        }
    }
    TextBlock* targetBlock = rowTextBlock(*target, true);
    const bool targetIsTextNull = isTextNull(target->item());
    // Inside a text block only rows of that same block are accepted. The slot above the block's
    // text null is exempt, because it lies before the block rather than in it.
    if (targetBlock != nullptr && !(above && targetIsTextNull)) {
        for (LumiLayer* r : moving) {
            if (rowTextBlock(*r, false) != targetBlock) return DropRefusal::IntoTextGroup;
        }
    }
    for (LumiLayer* r : moving) {
        TextBlock* block = rowTextBlock(*r, false);
        // A row of the block dropped above its own text null would leave the block without it,
        // which counts as moving a portion.
        if (targetIsTextNull && block != nullptr && block == targetBlock && above)
            return DropRefusal::PortionOfTextBlock;
        // A row from a block other than the target's may move only together with that block's
        // null, looked up in the scene by the block's official name. Selecting two characters
        // alone is refused; selecting them along with the null passes. With no scene or no such
        // object the drop is refused too.
        if (block != nullptr && block != targetBlock) {
            SceneX* s = scene();
            SceneMember* blockNull =
                s != nullptr ? s->findObject(block->officialName().c_str()) : nullptr;
            const bool moved = blockNull != nullptr &&
                               std::any_of(moving.begin(), moving.end(), [blockNull](LumiLayer* m) {
                                   return m->item() == blockNull;
                               });
            if (!moved) return DropRefusal::PortionOfTextBlock;
        }
    }
    if (!above && !into && targetIsTextNull) return std::nullopt;
    for (LumiLayer* r : moving) {
        if (r->isLocked()) return DropRefusal::Locked;
    }
    for (LumiLayer* r : moving) {
        // A row that contains the target would end up beneath itself in the tree.
        if (r->contains(target)) return DropRefusal::InfiniteLoop;
    }
    // The rows before and after the drop slot among the top-level rows.
    int index = -1;
    // index starts at -1, so a target that is not found among the rows is not mistaken for a
    // top-level one.
    const bool topLevel = parentRowOf(target, &index) == nullptr && index >= 0;
    // Stays null for a nested target and for a drop above the first row; the two warp track tests
    // below are then skipped.
    const LumiLayer* before = nullptr;
    if (topLevel) {
        if (into || !above)
            before = target;
        else if (index > 0)
            before = rows_[static_cast<size_t>(index - 1)].get();
    }
    if (before != nullptr) {
        int beforeIndex = -1;
        parentRowOf(before, &beforeIndex);
        // rowAt may give null when the slot is at the end of the list, which the test for a slot
        // between warp tracks allows for.
        const LumiLayer* after = rowAt(beforeIndex + 1);
        const bool allWarp = std::all_of(moving.begin(), moving.end(), [](LumiLayer* m) {
            return m->trackHead && m->isWarpTrack();
        });
        const bool someNotWarp = std::any_of(moving.begin(), moving.end(), [](LumiLayer* m) {
            return !(m->trackHead && m->isWarpTrack());
        });
        // A run of warp tracks belongs to the track above it, so nothing else may be put in its
        // middle. With object track A followed by warp tracks W1 and W2, another object track is
        // refused between W1 and W2 but not after W2.
        if (someNotWarp && before->isWarpTrack() && after != nullptr && after->isWarpTrack())
            return DropRefusal::BetweenWarpTracks;
        if (allWarp && !before->objectOrWarpTrack) return DropRefusal::WarpTracksHere;
    }
    return std::nullopt;
}

// Hands the row over to the caller together with what it owns. The top-level rows are tried first,
// then each one is asked to give up a matching descendant. Null means that the row is not in the
// list, for example because it was taken out earlier along with its parent.
std::unique_ptr<LumiLayer> LumiLayerList::detachRow(LumiLayer* row) {
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].get() == row) {
            std::unique_ptr<LumiLayer> out = std::move(rows_[i]);
            rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(i));
            return out;
        }
    }
    for (auto& r : rows_) {
        if (auto out = r->removeDescendant(row)) return out;
    }
    return nullptr;
}

// Moves the rows into the list and their objects into the matching place in the scene. The
// pointers in the caller's vector are moved from afterwards. A null target appends at top level
// and leaves the objects' parents as they are.
void LumiLayerList::placeRows(std::vector<std::unique_ptr<LumiLayer>>& rows, LumiLayer* target,
                              bool above, bool into) {
    // Pose by pose where a track animates them, all the rows' objects together (a pose is shown
    // once for them all), in the order the rows are placed.
    auto reparentAnimated = [this](auto first, auto last, DAGNode* parent) {
        if (manager_ == nullptr || parent == nullptr) return;
        std::vector<Object*> objects;
        for (auto it = first; it != last; ++it) {
            DAGNode* n = (*it)->node();
            // Objects already under the new parent are left out, so reordering among siblings does
            // not touch their animation.
            if (n == nullptr || n->parent() == parent) continue;
            if (auto* object = dynamic_cast<Object*>(n)) objects.push_back(object);
        }
        if (!objects.empty()) manager_->reparentAnimatedObjects(parent, objects);
    };
    // Then the present placement.
    auto reparentTo = [](LumiLayer& row, DAGNode* parent) {
        DAGNode* n = row.node();
        if (n == nullptr || parent == nullptr || n->parent() == parent) return;
        n->reparent(parent->nameHandle());
    };
    if (target == nullptr) {
        for (auto& r : rows)
            rows_.push_back(std::move(r));
        return;
    }
    if (into) {
        // Has to come before the loop: the loop moves the rows out of the vector, which this call
        // still reads, and gives the nodes their new parent, after which the parent test would
        // skip them.
        reparentAnimated(rows.begin(), rows.end(), target->node());
        for (auto& r : rows) {
            reparentTo(*r, target->node());
            target->addChild(std::move(r), LumiLayer::kAppend, true);
        }
        return;
    }
    int index = -1;
    LumiLayer* parent = parentRowOf(target, &index);
    DAGNode* newParent = nullptr;
    // The target's own node decides the new parent. Only a target without a node falls back on the
    // row it stands under; if that gives null as well, the rows change place but no object is
    // reparented.
    if (target->node() != nullptr)
        newParent = target->node()->parent();
    else if (parent != nullptr)
        newParent = parent->node();
    reparentAnimated(rows.rbegin(), rows.rend(), newParent);
    // Taken from last to first because each row is put right next to the target. For A and B
    // dropped below T, B goes in first and A then lands between them, giving T, A, B.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        std::unique_ptr<LumiLayer>& r = *it;
        reparentTo(*r, newParent);
        // Asked again for each row, since a row put in above the target pushes the target's index
        // up by one.
        parentRowOf(target, &index);
        const int at = above ? index : index + 1;
        if (parent != nullptr) {
            parent->addChild(std::move(r), at - 1, false);
        } else {
            // The clamp keeps the insertion point between the first row and one past the last.
            rows_.insert(rows_.begin() + std::clamp(at, 0, static_cast<int>(rows_.size())),
                         std::move(r));
        }
    }
}

// Runs a whole drop: collect the selected rows, settle the target, ask checkDrop, then take the
// undo level, detach the rows, wrap them in a group if wanted and place them. Each early return
// comes before the undo level, which is how runDrop can tell a refused drop from one that went
// ahead.
void LumiLayerList::dropRows(LumiLayer* target, bool above, bool into, bool makeGroup) {
    if (target != nullptr && target->kind() == LumiLayer::TrackLayers) makeGroup = false;
    std::vector<LumiLayer*> moving;
    collectSelectedRows(moving, false);
    if (moving.empty()) {
        beep();
        return;
    }
    if (makeGroup && target != nullptr && target->trackHead) {
        beep();
        return;
    }
    if (target != nullptr && (mode_ == TrackLayers || target->isSelected()))
        adjustDropTarget(target, above, into);
    if (target != nullptr) {
        if (auto refusal = checkDrop(moving, target, above, into)) {
            alertMessage(refusalMessage(*refusal), this);
            return;
        }
    }
    SceneX* s = scene();
    // One undo level of objects and tracks, once the drop is known to go ahead.
    if (mode_ != RenderQueue && s != nullptr) takeUndoLevel();
    const std::string groupName = makeGroup ? uniqueMemberName("Group.") : std::string();
    std::vector<std::unique_ptr<LumiLayer>> taken;
    for (LumiLayer* r : moving) {
        // A row that is already gone from the list gives null and is skipped, so a row collected
        // twice is still placed once.
        if (auto row = detachRow(r)) taken.push_back(std::move(row));
    }
    if (makeGroup && mode_ != RenderQueue && s != nullptr) {
        std::unique_ptr<LumiLayer> groupRow = LumiLayer::create(1, s, groupName.c_str());
        auto* group = dynamic_cast<Object*>(groupRow->item());
        // The group gets the parent that the rows would have had: the target itself for a drop
        // into it, the target's parent for a drop beside it.
        DAGNode* home =
            target != nullptr ? (into ? target->node() : target->node()->parent()) : nullptr;
        if (group != nullptr && home != nullptr) group->setParentByName(home->name());
        Box3 box;
        for (auto& r : taken) {
            auto* o = dynamic_cast<Object*>(r->item());
            if (o == nullptr) continue;
            Box3 b;
            o->worldBounds(b);
            // Bounds whose minimum exceeds their maximum are empty and would distort the common
            // box, so such objects are left out.
            if (b.xMin <= b.xMax) {
                box.include({b.xMin, b.yMin, b.zMin});
                box.include({b.xMax, b.yMax, b.zMax});
            }
        }
        if (group != nullptr && box.xMin <= box.xMax) {
            // The group stands at the middle of the rows' common bounds: from -10 to 30 in x the
            // centre is 10.
            const Vector3 centre{(box.xMin + box.xMax) / 2, (box.yMin + box.yMax) / 2,
                                 (box.zMin + box.zMax) / 2};
            const Matrix4 parentWorld =
                group->parent() != nullptr ? group->parent()->worldMatrix() : Matrix4::identity();
            // The centre is in world space but the group's translation is relative to its parent,
            // so it goes through the inverse of the parent's world matrix. Under a parent moved by
            // 100 in x, a world centre of 130 becomes a local 30.
            const Vector3 local = Matrix4::transformPoint(Matrix4::inverseOf(parentWorld), centre);
            group->localTransform().setTranslate(local.x, local.y, local.z);
        }
        std::vector<Object*> grouped;
        for (auto& r : taken) {
            // Kept as a raw pointer because the move on the next line empties r, while the row
            // itself lives on inside the group.
            LumiLayer* row = r.get();
            groupRow->addChild(std::move(r), LumiLayer::kAppend, true);
            if (auto* o = dynamic_cast<Object*>(row->item())) grouped.push_back(o);
        }
        // Pose by pose, each pose shown once for all of them.
        if (manager_ != nullptr && group != nullptr && !grouped.empty())
            manager_->reparentAnimatedObjects(group, grouped);
        groupRow->setOpen(true);
        groupRow->setSelectedFlag(true);
        // The pointers left here are already empty, so clearing destroys no row. From here on the
        // group is the single row to place.
        taken.clear();
        taken.push_back(std::move(groupRow));
    }
    placeRows(taken, target, above, into);
}

// dropRows returns no result, so the undo position is compared before and after: it moves only
// when an undo level was taken. The place of the drop comes from the dropAbove and dropInto marks
// that dragOverRow left on the target.
void LumiLayerList::runDrop(LumiLayer& target, bool control) {
    const double frame = manager_ != nullptr ? manager_->sceneCurrentFrame() : 0.0;
    const int undoBefore = [this] {
        int position = 0;
        int redo = 0;
        undoState(scene(), position, redo);
        return position;
    }();
    dropRows(&target, target.dropAbove, target.dropInto, control);
    int position = 0;
    int redo = 0;
    undoState(scene(), position, redo);
    // The render queue takes no undo level, so there the position says nothing and the drop is
    // treated as a change.
    const bool changed = position != undoBefore || mode_ == RenderQueue;
    if (manager_ != nullptr) manager_->updateAnimation(frame, true, 0, true);
    // After a refused drop only the layout and the picture are renewed; the owner is not told and
    // the rows are not rebuilt.
    if (!changed) {
        layoutRows();
        markForRedraw();
        return;
    }
    if (mode_ == ObjectList && manager_ != nullptr)
        manager_->adjustAtPose(true, true, false, nullptr, nullptr, false);
    notifyOwner(1);
    if (mode_ == ObjectList && manager_ != nullptr) {
        manager_->removeUnusedElementGroups();
        manager_->removeOrphanTracks(false);
    }
    refreshRows();
    layoutRows();
    markForRedraw();
}

void LumiLayerList::dropOnEmptyArea() {
    if (manager_ != nullptr && manager_->setMode()) return;
    if (mode_ == ObjectList) timelineUserInterface().timelineCommand(10029, 10036, 22);
    refreshRows();
    markForRedraw();
    if (LumiObjectManager* objects = objectManager(); objects != nullptr && mode_ != RenderQueue)
        objects->selectionChanged(false);
}

// Carries the order of the rows over to the scene in two passes: first the tracks are put in the
// order of the top-level rows, then the objects are put on the track whose head they stand under.
// Rows and tracks are matched by name, so a row without a name or without a matching track moves
// nothing.
void LumiLayerList::applyRowOrder() {
    if (manager_ == nullptr) return;
    // The tracks follow the order of the top-level rows that name them.
    for (size_t i = 0; i < rows_.size(); ++i) {
        const std::string name = rows_[i]->memberName();
        if (name.empty()) continue;
        // Read again for each row, because moving a track in an earlier round changed the order of
        // those after it.
        std::vector<AnimTrack*> tracks = manager_->sceneTracks();
        for (size_t r = 0; r < tracks.size(); ++r) {
            if (tracks[r]->displayName() != name) continue;
            // A track already at its row's index stays where it is, and so does one whose row lies
            // beyond the number of tracks.
            if (r != i && i < tracks.size()) {
                if (SceneX* s = scene()) {
                    AnimTrack* track = tracks[r];
                    const int32_t type = track->typeField();
                    s->removeMember(track, type);
                    s->insertMember(track, type, static_cast<int>(i) - 1);
                }
            }
            break;
        }
    }
    // Each object joins the track whose head row it stands under, after the object of the row
    // before it there; rows before the first head name no track and are left.
    const std::vector<AnimTrack*> tracks = manager_->sceneTracks();
    for (const auto& head : rows_) {
        if (!head->trackHead) continue;
        int trackIndex = -1;
        for (size_t t = 0; t < tracks.size(); ++t) {
            if (tracks[t]->displayName() == head->memberName()) trackIndex = static_cast<int>(t);
        }
        if (trackIndex < 0 ||
            tracks[static_cast<size_t>(trackIndex)]->trackType() != AnimTrack::kObjectTrack)
            continue;
        std::vector<LumiLayer*> below;
        head->collectDescendants(below);
        // The object after which the next one is added; null for the first object under a head.
        Object* previous = nullptr;
        for (LumiLayer* r : below) {
            auto* o = dynamic_cast<Object*>(r->item());
            if (o == nullptr) continue;
            // An object already on the track is not added again, but it still becomes the anchor
            // for the next one.
            if (manager_->trackIndexOfObject(o) != trackIndex)
                manager_->addObjectsToTrack(trackIndex, {o}, previous, true, true);
            previous = o;
        }
    }
    // Done once at the end, after the moves of both passes.
    manager_->recomputeTracks(nullptr);
}

// Decides from the pointer's place in the target row what a drop there would mean, and writes it
// into the target's three marks, which paintRow draws and runDrop reads. x and y are relative to
// the target row. False means that the target takes no drop from this source.
bool LumiLayerList::dragOverRow(const LumiLayer& source, LumiLayer& target, int x, int y) {
    if (!source.dropEnabled || !target.dropEnabled) return false;
    auto lockedMember = [](const LumiLayer& r) {
        DAGNode* n = dynamic_cast<DAGNode*>(r.primaryMember());
        return n != nullptr && n->isLocked(true);
    };
    if (lockedMember(source) || lockedMember(target)) return false;
    const int h = LumiLayer::kRowHeight;
    // Over the icons and the indent left of the name there is no drop place, so a mark set earlier
    // is taken away.
    if (x < target.nameLeft()) {
        target.dropMarkShown = target.dropAbove = target.dropInto = false;
        return false;
    }
    if (source.trackHead) {
        // A track can only be dropped by another track, and beside a warp track only by a warp
        // track.
        if (!target.trackHead || (target.isWarpTrack() && !source.isWarpTrack())) return false;
        target.dropMarkShown = true;
        // A track goes only above or below another, so the row is simply split at half its height.
        target.dropAbove = y <= h / 2;
        target.dropInto = false;
        if (source.objectTrack && !target.objectTrack && target.dropAbove) {
            target.dropMarkShown = target.dropAbove = target.dropInto = false;
            return false;
        }
    } else if (target.trackHead) {
        target.dropMarkShown = true;
        target.dropAbove = false;
        // A row that is no track has no place beside a head: the whole head row means into the
        // track.
        target.dropInto = true;
        if (source.objectTrack && !target.objectTrack) {
            target.dropMarkShown = target.dropAbove = target.dropInto = false;
            return false;
        }
    } else {
        target.dropMarkShown = true;
        // The row is cut in three: y up to 5 means above, y from h - 5 on means below, and what
        // lies between means into. Below has no flag of its own; it is a shown mark with both
        // other flags false.
        target.dropAbove = y <= 5;
        target.dropInto = y > 5 && y < h - 5;
    }
    // Queue items don't nest. With dropInto off, the middle of the row counts as below.
    if (target.kind() == LumiLayer::RenderQueue) target.dropInto = false;
    return true;
}
