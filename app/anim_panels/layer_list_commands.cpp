// The layer list's command handler: the rows' clicks, icon toggles and sweeps, keys, the holder's
// clicks and the strip's buttons; deleting, grouping, ungrouping and pruning.

#include <algorithm>
#include <cstdlib>

#include "anim/anim_track.h"
#include "app/anim_panels/layer_list.h"
#include "app/anim_panels/render_queue_row.h"
#include "core/alert_message.h"
#include "core/box3.h"
#include "core/dyn_array.h"
#include "core/matrix4.h"
#include "core/system_utils.h"
#include "exchange/lumi_object_manager.h"
#include "objects/object_p.h"
#include "objects/primitive_settings.h"
#include "project/panel_registry.h"
#include "render/output/batch_queue.h"
#include "scene/dag_node.h"
#include "scene/object.h"
#include "scene/scene_x.h"
#include "scene/undo_checkpoints.h"
#include "text/character_objects.h"
#include "text/text_block.h"
#include "timeline/timeline_services.h"
#include "timeline/track_manager.h"
#include "toolkit/vl_alert.h"
#include "toolkit/vl_event.h"

namespace {

// Shown by both groupSelected and ungroupSelected when the scene is gone or nothing in it is
// selected, before either takes an undo level.
constexpr char kNoSelection[] = "No objects are selected.\r\rSelect some objects and try again.";
constexpr char kDifferentTracks[] = "You cannot group objects on different tracks.";
constexpr char kUngroupText[] = "\rYou cannot ungroup text objects.";
// deleteSelection asks this or the render queue's question only when its value is 0; a caller
// passing another value has the deletion go ahead unasked.
constexpr char kDeleteQuestion[] = "\rWould you like to delete the current selection?";
constexpr char kDeleteQueueQuestion[] =
    "\rWould you like to delete the selected render items?\r\rThis cannot be undone.";

// A null member, or one that is not an ObjectP, fails the cast and counts as no group. ungroupRows
// asks this before it deletes an emptied parent, so a parent of another kind only loses its
// children and stays in the scene.
bool isGroupNull(const SceneMember* member) {
    auto* p = dynamic_cast<const ObjectP*>(member);
    return p != nullptr && p->primitiveType() == kPrimitiveGroupNull;
}

}  // namespace

// Reports the event as taken in every case, even when command drops its value.
bool LumiLayerList::onCommand(vlEvent& event) {
    command(event.id, event.value, event.shift, event.control, event.alt);
    return true;
}

// The common entry for events and for the list's own calls: toggleIcon and the queue's delete key
// come back through here instead of calling their handlers directly. Ids from 0 to 999999 belong
// to rows, and whatever lies outside goes to listCommand.
void LumiLayerList::command(int32_t id, int32_t value, bool shift, bool control, bool alt) {
    // Values below -1000 are dropped before they can reach sweepIcon as a row count; kChangeBegins
    // is the one exception, as rowCommand needs it for the undo level.
    if (value < -1000 && value != vlControl::kChangeBegins) return;
    if (id >= 0 && id <= 999999) {
        if (!rows_.empty()) rowCommand(id, value, shift, control, alt);
        return;
    }
    // A name still being edited is committed before a list command works on the rows. For row ids
    // rowCommand does this itself, because a beginning icon change must leave the edit alone.
    commitRenames();
    listCommand(id, value, shift, control);
}

bool LumiLayerList::anySelectedMember() const {
    SceneX* s = scene();
    return s != nullptr && s->selectionCount() > 0;
}

// Splits the id into a row and a part of that row, then tests the values in a fixed order. The
// named values must all be tested before the sweep, since any other nonzero value is taken as a
// signed count of rows. Branches that return early do their own refreshing; the others share the
// refresh at the end.
void LumiLayerList::rowCommand(int32_t id, int32_t value, bool shift, bool control, bool alt) {
    // The id is index * idsPerRow + sub. If idsPerRow were 20, id 65 would be row 3, part 5. The
    // index counts in the flat order of rows, which is not the shown index used by sweepIcon and
    // clickRow.
    const int index = id / LumiLayer::idsPerRow;
    const int sub = id % LumiLayer::idsPerRow;
    LumiLayer* row = flatRowAt(index);
    if (value == vlControl::kChangeBegins) {
        // An icon is about to change: one undo level of every row's member.
        std::vector<LumiLayer*> all;
        forEachRow(all);
        DynArray<SceneMember*> members(static_cast<int>(all.size()) + 1, 10);
        for (LumiLayer* r : all) {
            // Rows without a member, such as render queue rows may be, add nothing; if none has
            // one, no undo level is taken.
            if (SceneMember* m = r->item()) members.append(m);
        }
        if (members.count() > 0) checkpointMemberList(members, false);
        return;
    }
    commitRenames();
    if (row == nullptr) return;
    if (value == kPreviousRow || value == kNextRow) {
        stepSelection(*row, value == kPreviousRow ? -1 : 1, shift);
        return;
    }
    // The render queue's own clicks are settled here and return. What falls through, such as a
    // plain click on the row itself, is handled as in the other modes.
    if (mode_ == RenderQueue) {
        if (value == kDeleteQueueItems) {
            // Value 0 makes deleteSelection ask its question first.
            command(kDeleteId, 0);
            return;
        }
        // The queue's owner knows its entries by top-level index, so the row is turned into that
        // index before the owner is called.
        const int top = topLevelIndexOf(row);
        if (sub == LumiLayer::kStatusSub && value == 0) {
            if (RenderItemUnit* item = row->renderItem()) item->toggleQueued();
            // Written straight after the change, so that the queue file has the new state before
            // the rows are laid out.
            if (queueOwner_ != nullptr) queueOwner_->writeQueue();
            layoutRows();
            markForRedraw();
            return;
        }
        if (sub == LumiLayer::kTextBatchSub && value == 0) {
            if (queueOwner_ != nullptr && row->renderItem() != nullptr)
                queueOwner_->editRenderOptions(top);
            layoutRows();
            markForRedraw();
            return;
        }
        if (sub == LumiLayer::kOutputSub || value == kEditOutput) {
            // The owner may replace the row's entry; the row itself stays.
            if (queueOwner_ != nullptr && row->renderItem() != nullptr) {
                queueOwner_->addProject(false, top);
            } else {
                // With no owner or no render item there is nothing to edit, and the click only
                // selects this row.
                deselectAll();
                row->setSelectedFlag(true);
            }
            layoutRows();
            markForRedraw();
            return;
        }
    }
    if (value == kClearSelection) {
        holderClick();
        return;
    }
    if (sub == LumiLayer::kNameSub) {
        notifyOwner(0);
        return;
    }
    if (value == kDropBeside || value == kDropInto) {
        runDrop(*row, control);
        return;
    }
    // This value comes from toggleIcon, after the clicked row has already changed. The selected
    // rows then take over its state, and the common refresh below runs once for all of them.
    if (value == kApplyToSelected) {
        // Opening or closing a row is not copied to the selected rows; it needs only the new
        // layout and its own notice to the owner.
        if (sub == LumiLayer::kTwirlSub) {
            refreshRows();
            layoutRows();
            notifyOwner(2);
            markForRedraw();
            return;
        }
        applyIconToSelected(*row, sub);
    } else if (value != 0) {
        sweepIcon(*row, sub, value);
    } else if (sub == LumiLayer::kRowSub) {
        clickRow(*row, shift, control, alt);
        // The entries keep their rows' selection in the queue file.
        if (mode_ == RenderQueue && queueOwner_ != nullptr) queueOwner_->writeQueue();
    } else {
        // toggleIcon refreshes by itself, directly or through kApplyToSelected, so going on to the
        // refresh below would do it twice.
        toggleIcon(*row, sub);
        return;
    }
    refreshRows();
    notifyOwner(0);
    layoutRows();
    markForRedraw();
}

// Shift selects a range, control flips one row, alt takes the whole tree around the row, and a
// plain click selects the row alone. In the shift, control and plain cases every selected row
// brings its subtree with it. Shift is tested first, so it wins over control and alt.
void LumiLayerList::clickRow(LumiLayer& row, bool shift, bool control, bool alt) {
    auto selectWithSubtree = [](LumiLayer& r, bool on) {
        std::vector<LumiLayer*> subtree;
        r.collectSubtree(subtree);
        for (LumiLayer* s : subtree)
            s->setSelected(on, true);
    };
    if (shift) {
        // The range starts at the first selected shown row, not at the row clicked last. With rows
        // 2 to 5 selected, a shift-click on row 3 leaves 2 to 3, and one on row 0 gives 0 to 2.
        LumiLayer* first = firstSelectedShownRow();
        if (first != nullptr) {
            // Both ends are read before deselectAll, while the old selection that gave the first
            // row is still there.
            const int a = shownIndexOf(first);
            const int b = shownIndexOf(&row);
            deselectAll();
            for (int i = std::min(a, b); i <= std::max(a, b); ++i) {
                if (LumiLayer* r = shownRowAt(i)) selectWithSubtree(*r, true);
            }
        } else {
            row.setSelectedFlag(true);
            selectWithSubtree(row, row.isSelected());
        }
        return;
    }
    if (control) {
        row.setSelectedFlag(!row.isSelected());
        // The subtree takes the state the row has now, so switching a parent off switches off its
        // children too, even those that were selected one by one.
        selectWithSubtree(row, row.isSelected());
        return;
    }
    // Without shift or control the click starts from an empty selection, in the scene as well as
    // in the rows.
    holderClick();
    if (alt) {
        LumiLayer* top = &row;
        // Climbs until a row has no parent row. An alt-click anywhere in a tree therefore selects
        // the same descendants of its topmost row.
        for (LumiLayer* p = parentRowOf(top, nullptr); p != nullptr; p = parentRowOf(top, nullptr))
            top = p;
        std::vector<LumiLayer*> below;
        top->collectDescendants(below);
        for (LumiLayer* r : below)
            r->setSelected(true, true);
        if (SceneMember* m = row.primaryMember(); m != nullptr && m->isSelected()) {
            if (SceneX* s = scene()) s->toggleSelect(m, true, true);
        }
        return;
    }
    row.setSelectedFlag(true);
    selectWithSubtree(row, true);
}

// Changes one icon of the clicked row, then either finishes here or, when announce is set, sends
// kApplyToSelected through command so that the other selected rows follow. An icon that is absent
// or disabled ignores the click.
void LumiLayerList::toggleIcon(LumiLayer& row, int sub) {
    const LumiLayer::Icon& icon = row.icon(sub);
    if (!icon.present || !icon.enabled) return;
    // An unselected row changes alone; a click on an icon of a selected row stands for the whole
    // selection. Some of the cases below override this.
    bool announce = row.selected;
    switch (sub) {
        case LumiLayer::kTwirlSub:
            row.setOpen(!row.isOpen());
            // Set even for an unselected row, because the twirl branch of rowCommand does the
            // layout and tells the owner.
            announce = true;
            break;
        case LumiLayer::kVisibilitySub:
            row.setVisible(!row.isVisible());
            // Track layer rows never pass their visibility on to the selected rows, even when
            // selected.
            announce = row.selected && row.kind() != LumiLayer::TrackLayers;
            // Tested after setVisible, so this runs only when a selected member has just been
            // hidden.
            if (LumiObjectManager* objects = objectManager();
                objects != nullptr && !row.isVisible() && row.item() != nullptr &&
                row.item()->isSelected())
                objects->selectionChanged(false);
            break;
        case LumiLayer::kLockSub:
            row.setLocked(!row.isLocked());
            break;
        case LumiLayer::kTrackSoloSub: {
            if (row.isWarpTrack()) return;
            // Steps through three states, 0 to 1 to 2 and back to 0. State 1 sets the first flag,
            // state 2 the second and state 0 clears both, so the two are never on together.
            const int next = (row.icon(sub).state + 1) % 3;
            row.setSoloGhost(next == 1, next == 2);
            break;
        }
        case LumiLayer::kDrawingVisibilitySub:
            row.setDrawingVisible(!row.isDrawingVisible());
            break;
        case LumiLayer::kEditorSoloSub: {
            const int next = (row.icon(sub).state + 1) % 3;
            row.setEditorSoloGhost(next == 1, next == 2);
            break;
        }
        case LumiLayer::kSelectChildrenSub:
            if (LumiObjectManager* objects = objectManager()) {
                if (auto* object = dynamic_cast<Object*>(row.item()))
                    objects->selectDescendants(object, true);
            }
            announce = false;
            break;
        case LumiLayer::kLinkSub: {
            SceneMember* member = row.item();
            auto* object = dynamic_cast<Object*>(member);
            // A text block keeps its link in the block itself, other members in their node's
            // linkChildren flag. A text object that has fragments is treated like the other
            // members.
            TextBlock* block = member != nullptr ? textBlockOfObject(member) : nullptr;
            bool on = false;
            if (block != nullptr &&
                (object == nullptr || !object->hasFlag(ObjectFlags::hasFragments))) {
                // A text block's characters are selected one by one while it is unlinked.
                on = block->isLinked() == 2;
                // The block stores 1 for linked and 2 for unlinked, while the icon uses 1 and 0. A
                // block at 2 gives on = true, so it is set to 1, the icon to 1, and the
                // select-children icon is disabled.
                block->setIsLinked(on ? 1 : 2);
            } else {
                DAGNode* n = row.node();
                if (n == nullptr) return;
                on = !n->hasFlag(DAGNodeFlags::linkChildren);
                n->setFlag(DAGNodeFlags::linkChildren, on);
            }
            row.icon(sub).state = on ? 1 : 0;
            // Selecting the children one by one is offered only while the link is off.
            row.icon(LumiLayer::kSelectChildrenSub).enabled = !on;
            if (on) {
                // Selected characters or fragments give way to their block or parent again.
                if (SceneX* s = scene()) s->normalizeSelection();
                if (LumiObjectManager* objects = objectManager()) objects->selectionChanged(false);
            }
            for (int number : {kObjectControlsPanel, kPreviewPanel}) {
                if (ProjectPanel* panel = projectPanel(number)) panel->run(PanelStep::refresh, 0);
            }
            refreshRows();
            markForRedraw();
            return;
        }
        default:
            return;
    }
    if (announce) {
        // Comes back through rowCommand, which applies the icon to the selected rows and does the
        // refresh, so nothing more is done here.
        command(row.commandId() + sub, kApplyToSelected);
        return;
    }
    refreshRows();
    notifyOwner(0);
    layoutRows();
    markForRedraw();
}

// Copies the clicked row's icon state to the other selected rows that have this icon. Only
// visibility, lock, drawing visibility and editor solo spread this way; other icons leave the
// selected rows as they are, though rowCommand still refreshes.
void LumiLayerList::applyIconToSelected(LumiLayer& row, int sub) {
    if (sub == LumiLayer::kTrackSoloSub) return;
    if (sub != LumiLayer::kVisibilitySub && sub != LumiLayer::kLockSub &&
        sub != LumiLayer::kDrawingVisibilitySub && sub != LumiLayer::kEditorSoloSub)
        return;
    DAGNode* own = row.node();
    std::vector<LumiLayer*> all;
    forEachRow(all);
    for (LumiLayer* r : all) {
        // The clicked row is the source of the state and already has it.
        if (r == &row || !r->isSelected() || !r->hasIcon(sub)) continue;
        DAGNode* n = r->node();
        // A row whose parent is selected follows its parent; the clicked row's ancestors stay.
        if (n != nullptr && n->parent() != nullptr && n->parent()->isSelected()) continue;
        if (n != nullptr && own != nullptr && n->isSelfOrAncestorOf(own)) continue;
        r->copyIconState(sub, row);
    }
}

// Carries the state of the row where the drag began over the rows passed. A positive count goes
// down the list and a negative one up: from shown row 4, a count of 3 reaches rows 5, 6 and 7, and
// -2 reaches rows 3 and 2, if all of them are on screen.
void LumiLayerList::sweepIcon(LumiLayer& row, int sub, int count) {
    const int from = shownIndexOf(&row);
    if (from < 0 || count == 0) return;
    const int step = count > 0 ? 1 : -1;
    // The count is of the rows the pointer passed on screen: the parked head rows of a single
    // track stand among the shown rows but not on screen, and are passed over.
    int left = std::abs(count);
    for (int i = from + step; left > 0; i += step) {
        LumiLayer* r = shownRowAt(i);
        // Past either end of the list there is no row, which ends a sweep longer than the rows
        // that are left.
        if (r == nullptr) break;
        if (!r->isShown()) continue;
        // Counted before the icon is looked for, so a row without this icon still uses up one of
        // the rows passed.
        --left;
        if (r->hasIcon(sub)) r->copyIconState(sub, row);
    }
}

// Moves the selection one shown row up or down for the arrow keys. Queue rows carry only their own
// flag; otherwise the object manager selects the member by name and refreshRows brings the rows
// into line with the scene.
void LumiLayerList::stepSelection(LumiLayer& row, int step, bool shift) {
    if (!shift) deselectAll();
    LumiLayer* next = shownRowAt(shownIndexOf(&row) + step);
    if (next == nullptr) return;
    if (mode_ == RenderQueue) {
        next->setSelectedFlag(true);
    } else if (LumiObjectManager* objects = objectManager(); objects != nullptr) {
        if (next->item() != nullptr) {
            objects->selectObjectByName(next->memberName().c_str(), shift);
            objects->selectionChanged(false);
        }
    } else {
        next->setSelected(true, true);
    }
    refreshRows();
    markForRedraw();
}

// Clears the selection everywhere it is kept: scene, rows and track rows. The scene and rows are
// cleared before selectionChanged, so whatever it updates finds both already empty. In the render
// queue the selection lives in the rows alone, and the scene's is left as it is.
void LumiLayerList::holderClick() {
    if (mode_ == RenderQueue) {
        deselectAll();
        return;
    }
    if (SceneX* s = scene()) s->clearSelection(true);
    deselectAll();
    if (LumiObjectManager* objects = objectManager()) objects->selectionChanged(false);
    if (manager_ != nullptr) manager_->selectTrackRows(nullptr, 0, false, false);
    timelineUserInterface().refreshPanel(TimelinePanel::timeline);
}

// Handles the ids that belong to no row. Cases that break share the layout and redraw at the end;
// those that return have done what they need, or refused.
void LumiLayerList::listCommand(int32_t id, int32_t value, bool shift, bool control) {
    (void)shift;
    LumiObjectManager* objects = objectManager();
    switch (id) {
        case kScrollBarId:
            setScrollPosition(value);
            return;
        case kCreateLatheId:
        case kCreateNullId:
            if (objects != nullptr && mode_ == ObjectList) {
                const int result =
                    id == kCreateNullId
                        ? objects->createPrimitiveObject(nullptr, true, kPrimitiveNull, control,
                                                         true)
                        : objects->createExtrudedObject(true, nullptr, true, nullptr, true, control,
                                                        true, false, 0, 0, nullptr);
                // Any result but 0 means nothing was created, so the layout is left alone.
                if (result != 0) {
                    alertMessage("\rSelect a Track Layer and try again.", this);
                    return;
                }
            }
            break;
        case kPrimitiveMenuId:
            if (objects != nullptr && mode_ == ObjectList && value >= 1 && value <= 10)
                objects->createPrimitiveObject(nullptr, true, value, control, true);
            break;
        case kDeleteId:
            deleteSelection(value);
            return;
        case kAddProjectId:
        case kAddCurrentProjectId:
            if (mode_ == RenderQueue && queueOwner_ != nullptr)
                queueOwner_->addProject(id == kAddCurrentProjectId, -1);
            // The index -1 stands for no particular row, unlike the edit in rowCommand, which
            // passes the row's top-level index.
            break;
        case kGroupId:
            groupSelected();
            return;
        case kUngroupId:
            ungroupSelected(true);
            return;
        case kHolderId:
            if (value == kDroppedBelowRows) {
                dropOnEmptyArea();
                return;
            }
            if (value == kClearSelection) holderClick();
            refreshRows();
            markForRedraw();
            if (objects != nullptr && mode_ != RenderQueue) objects->selectionChanged(false);
            return;
        default:
            break;
    }
    layoutRows();
    markForRedraw();
}

// Deletes the selected queue entries, or the selected objects of the scene, after a question when
// value is 0. With no selected row among those shown it only beeps.
void LumiLayerList::deleteSelection(int value) {
    if (rows_.empty() || firstSelectedShownRow() == nullptr) {
        beep();
        return;
    }
    if (mode_ == RenderQueue) {
        // The dialog returns 1 for its first button, Yes; any other answer leaves everything as it
        // was.
        if (value == 0 && alertDialog(this, kDeleteQueueQuestion, "Yes", "No", nullptr, 0, "") != 1)
            return;
        if (queueOwner_ != nullptr) {
            queueOwner_->removeSelected();
            markForRedraw();
            return;
        }
        // Last to first, because removing a row moves up those behind it. With rows 1 and 3
        // selected, taking 3 first leaves index 1 valid.
        for (int i = static_cast<int>(rows_.size()) - 1; i >= 0; --i) {
            if (rows_[static_cast<size_t>(i)]->selected) removeRowAt(i);
        }
        layoutRows();
        markForRedraw();
        return;
    }
    if (value == 0 && alertDialog(this, kDeleteQuestion, "Yes", "No", nullptr, 0, "") != 1) return;
    if (LumiObjectManager* objects = objectManager())
        objects->deleteSelectedObjects(true, true, true);
    // Rows whose members have gone are dropped before refreshRows goes over those that remain.
    pruneRows();
    refreshRows();
    notifyOwner(0);
    layoutRows();
    markForRedraw();
}

// --- grouping ---

void LumiLayerList::groupSelected() {
    // Checks and questions come first, then the undo level, then the text is made ready, and only
    // then do the rows and the scene change in groupSelectedRows. A new refusal must go before the
    // checkpoint, or it would leave an undo level with nothing in it.
    SceneX* s = scene();
    if (s == nullptr || s->selectionCount() == 0) {
        alertMessage(kNoSelection, this);
        return;
    }
    if (manager_ != nullptr) {
        AnimTrack* reference = nullptr;
        bool haveReference = false;
        for (int i = 0; i < s->selectionCount(); ++i) {
            auto* object = dynamic_cast<Object*>(s->selected(i));
            AnimTrack* track = object != nullptr ? manager_->trackOfObject(object) : nullptr;
            if (!haveReference) {
                if (track == nullptr) continue;
                // The first object found on a track sets the track that the later ones must share.
                reference = track;
                haveReference = true;
            } else if (track != reference) {
                alertMessage(kDifferentTracks, this);
                return;
            }
        }
    }
    TextBlock* block = nullptr;
    // Strict here: a character whose parent is selected too is grouped along with that parent, so
    // its block needs no change.
    const bool loose = findLooseTextCharacter(true, &block);
    const int by = block != nullptr ? block->animateBy() : 0;
    // A block moving its characters by whole words, lines, paragraphs or block keeps its own
    // groups: grouping its characters means animating them one by one.
    if (loose && by >= 1 && by <= 4) {
        const std::string question =
            "\rThis will revert " + block->officialName() +
            " to Animate By Character.\r\rNo existing groups will be removed.";
        if (alertDialog(this, question.c_str(), "OK", "Cancel", nullptr, 0, "") != 1) return;
    }
    // One undo level of the scene's content, after the checks and the question: a refused
    // group takes none.
    checkpointSceneContent(s, true);
    // Done after the checkpoint, so that undoing the group also brings back the way the block was
    // animated.
    if (loose && block != nullptr) revertToCharacters(*block);
    if (LumiObjectManager* objects = objectManager(); objects != nullptr)
        objects->selectWholeTextBlocks(true);
    // The rows take the scene's selection afresh, whatever was added: a new text's rows still
    // showed its null unselected, so that the group took the letters out of their block.
    refreshRows();
    groupSelectedRows();
    refreshRows();
    layoutRows();
    notifyOwner(1);
    if (manager_ != nullptr) {
        manager_->updateAnimation(-1, true, 0, true);
        manager_->adjustAtPose(true, true, false, nullptr, nullptr, false);
    }
    // Finished as a new object is: the panels take the new group, and the selection refresh
    // adds everything below the group, as it does for a picked group and after Redo (without
    // it Redo selected more than the step had). Tracks and fragments are left as they are.
    if (LumiObjectManager* objects = objectManager(); objects != nullptr) {
        objects->finishObjectCreation(false, false);
        layoutRows();
    }
    markForRedraw();
}

// Finds the first selected text character that is not covered by a selection above it, and hands
// back its block. Strict lets a selected parent cover it; otherwise parent and grandparent must
// both be selected. With only the parent selected, the character is loose for ungrouping but not
// for grouping. blockOut is written only when the result is true.
bool LumiLayerList::findLooseTextCharacter(bool strict, TextBlock** blockOut) const {
    SceneX* s = scene();
    if (s == nullptr) return false;
    for (int i = 0; i < s->selectionCount(); ++i) {
        auto* node = dynamic_cast<DAGNode*>(s->selected(i));
        TextBlock* block = nullptr;
        if (node == nullptr || !isTextCharacterObject(node, &block)) continue;
        const DAGNode* parent = node->parent();
        const DAGNode* above = parent != nullptr ? parent->parent() : nullptr;
        const bool parentSelected = parent != nullptr && parent->isSelected();
        if (parentSelected && above != nullptr && above->isSelected()) continue;
        if (strict && parentSelected) continue;
        if (blockOut != nullptr) *blockOut = block;
        return true;
    }
    return false;
}

void LumiLayerList::revertToCharacters(TextBlock& block) {
    // 5 is animation by single characters. It must be set before the text null is added to its
    // track again, as that is when the segments take the new level.
    block.setAnimateBy(5);
    SceneX* s = scene();
    Object* textNull = s != nullptr ? s->findObject(block.officialName(true).c_str()) : nullptr;
    // Its segments take the level and give up the word, line or paragraph groups.
    if (manager_ != nullptr && textNull != nullptr) manager_->addObjectToItsTrack(textNull, true);
}

// Builds the group null, places it on the track, in space and in the scene's order, then moves
// objects and rows under it. The scene and the row tree are changed separately and must end up
// with the same hierarchy. It takes no undo level; the caller has done so.
void LumiLayerList::groupSelectedRows() {
    SceneX* s = scene();
    if (s == nullptr || s->selectionCount() == 0) {
        beep();
        return;
    }
    std::vector<LumiLayer*> moving;
    // Track head rows are left out next, since they stand for a track and cannot be put in a
    // group.
    collectSelectedRows(moving, false);
    moving.erase(
        std::remove_if(moving.begin(), moving.end(), [](LumiLayer* r) { return r->trackHead; }),
        moving.end());
    if (moving.empty()) {
        beep();
        return;
    }
    int firstIndex = -1;
    // The new group goes under the parent of the first moving row, at that row's place, and the
    // other rows join it there even if they came from other parents. The index must be read now,
    // while the row is still attached.
    LumiLayer* parentRow = parentRowOf(moving.front(), &firstIndex);
    if (parentRow == nullptr || parentRow->node() == nullptr) {
        beep();
        return;
    }
    std::vector<Object*> objects;
    for (LumiLayer* r : moving) {
        if (auto* o = dynamic_cast<Object*>(r->item())) {
            objects.push_back(o);
        }
        r->setSelectedFlag(false);
    }
    deselectAll();
    DAGNode* p = parentRow->node();

    const std::string name = uniqueMemberName("Group.");
    // A group null of the plain kind: the text-block kind would take the group for a text's.
    ObjectP* group = ObjectP::createNullObject(s, name.c_str(), 0);
    group->setPrimitiveType(kPrimitiveGroupNull);
    group->setParentByName(p->name());
    // The group joins the track of what it holds just before the first member it holds, under
    // the same parent, where the rows and the scene's order have it: the timeline orders the
    // scene by the track, Redo by the rows, and the two agree only so. (Put first under the
    // track's own null, the group stood before the track's other members and what it held after
    // them, until Redo brought the two together.)
    if (manager_ != nullptr && !objects.empty()) {
        const int trackIndex = manager_->trackIndexOfObject(objects.front());
        if (trackIndex >= 0 && manager_->sceneTrackAt(trackIndex) != nullptr)
            manager_->addObjectsToTrack(trackIndex, {group}, objects.front(), false, true);
    }
    // The group's pivot stands at the centre of what it holds, the members keeping their place.
    Box3 box;
    for (Object* o : objects) {
        Box3 b;
        o->worldBounds(b);
        // Objects without any extent report a minimum above their maximum and are left out of the
        // box. If no object has an extent, the group keeps the position it was created with.
        if (b.xMin <= b.xMax) {
            box.include({b.xMin, b.yMin, b.zMin});
            box.include({b.xMax, b.yMax, b.zMax});
        }
    }
    if (box.xMin <= box.xMax) {
        const Vector3 centre{(box.xMin + box.xMax) / 2, (box.yMin + box.yMax) / 2,
                             (box.zMin + box.zMax) / 2};
        // The centre is in world space but the translation is relative to the parent. Bounds from
        // x 2 to x 6 give a centre of 4; under a parent moved by 1 along x, the group's local x
        // becomes 3.
        const Vector3 local = Matrix4::transformPoint(Matrix4::inverseOf(p->worldMatrix()), centre);
        group->localTransform().setTranslate(local.x, local.y, local.z);
    }
    // The group stands just before what it holds in the scene's order, the one the Object
    // List's rows give when they are rebuilt (after Undo and Redo too).
    if (!objects.empty() && s->indexOfObject(objects.front()) >= 0) {
        // Taken out first, so that the index worked out on the next line is that of the list
        // without the group.
        s->removeMember(group, kMemberObject);
        s->insertObject(group, s->indexOfObject(objects.front()) - 1);
    }
    // The group's world placement is brought up to date before anything is hung under it.
    (void)group->worldMatrix();
    auto groupRow = std::make_unique<LumiLayer>(mode_ == TrackLayers ? 2 : 1);
    groupRow->setItem(group);
    groupRow->setOpen(true);
    std::vector<std::unique_ptr<LumiLayer>> taken;
    for (LumiLayer* r : moving)
        taken.push_back(detachRow(r));
    // Kept because the next statement gives the row's ownership to the parent row.
    LumiLayer* groupRowPtr = groupRow.get();
    parentRow->addChild(std::move(groupRow), firstIndex - 1, false);
    // The present placement (world placement kept), then pose by pose, so that the poses hold
    // the new hierarchy and evaluating the track keeps it.
    s->clearSelection(true);
    for (Object* o : objects)
        s->addToSelection(o, true, false, false);
    for (Object* o : objects) {
        (void)o->worldMatrix();
        o->reparent(group->nameHandle());
    }
    // Each pose shown and adjusted once for all of them.
    if (manager_ != nullptr) manager_->reparentAnimatedObjects(group, objects);
    for (auto& r : taken) {
        if (r == nullptr) continue;
        r->setSelectedFlag(true);
        // Appended in the order they were collected, so the members keep their order inside the
        // group.
        groupRowPtr->addChild(std::move(r), LumiLayer::kAppend, false);
    }
    groupRowPtr->setSelectedFlag(true);
    // The group and its objects end up selected together in the scene, matching the flags just set
    // on their rows.
    s->clearSelection(true);
    s->addToSelection(group, true, false, false);
    for (Object* o : objects)
        s->addToSelection(o, true, false, false);
}

void LumiLayerList::ungroupSelected(bool withUndo) {
    SceneX* s = scene();
    if (s == nullptr || s->selectionCount() == 0) {
        alertMessage(kNoSelection, this);
        return;
    }
    // Not strict, so a character is refused unless both its parent and grandparent are selected
    // with it. This comes before the checkpoint, so a refusal takes no undo level.
    if (findLooseTextCharacter(false, nullptr)) {
        alertMessage(kUngroupText, this);
        return;
    }
    if (withUndo) checkpointSceneContent(s, true);
    ungroupRows();
    refreshRows();
    layoutRows();
    notifyOwner(1);
    if (LumiObjectManager* objects = objectManager()) objects->selectionChanged(false);
    markForRedraw();
}

// A selected row with children gives them up to its own parent; one without children leaves its
// parent for the grandparent. Each move is made in the rows and in the scene, the poses are then
// adjusted once for all, and emptied group nulls are deleted last.
void LumiLayerList::ungroupRows() {
    std::vector<LumiLayer*> rows;
    collectSelectedRows(rows, true);
    // Loops over a copy, because removeDescendantsFrom takes entries out of rows. Afterwards no
    // row in the list lies below another, so nothing is moved up twice.
    for (LumiLayer* r : std::vector<LumiLayer*>(rows))
        r->removeDescendantsFrom(rows);
    // By name: deleting the emptied groups may take members with them.
    std::vector<NameHandle> reselect;
    for (LumiLayer* r : rows) {
        std::vector<LumiLayer*> below;
        r->collectDescendants(below);
        for (LumiLayer* b : below) {
            if (SceneMember* m = b->item()) reselect.push_back(m->nameHandle());
        }
    }
    // Pose by pose where a track animates the node, then its present placement.
    auto moveUnder = [this](DAGNode* n, DAGNode* parent) {
        if (n == nullptr || parent == nullptr) return;
        // The manager moves the object first; the plain reparent after it runs only if the node is
        // still not under the wanted parent, which also covers nodes without a track.
        if (auto* o = dynamic_cast<Object*>(n); o != nullptr && manager_ != nullptr)
            manager_->reparentAnimatedObject(parent, o);
        if (n->parent() != parent) n->reparent(parent->nameHandle());
    };
    std::vector<Object*> adjusted;
    std::vector<LumiLayer*> marked;
    bool skippedHead = false;
    // The parent and index are looked up afresh for each row, since earlier moves may have changed
    // them.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        LumiLayer* row = *it;
        if (row->trackHead) {
            skippedHead = true;
            continue;
        }
        int index = -1;
        LumiLayer* p = parentRowOf(row, &index);
        if (row->childCount() > 0) {
            if (auto* o = dynamic_cast<Object*>(row->item()); o != nullptr && o->isSelected())
                adjusted.push_back(o);
            // Last to first, as each child taken out shortens the list while the lower indexes
            // stay valid.
            for (int c = row->childCount() - 1; c >= 0; --c) {
                LumiLayer* child = row->child(c);
                if (auto* o = dynamic_cast<Object*>(child->item())) adjusted.push_back(o);
                std::unique_ptr<LumiLayer> taken = row->removeDescendant(child);
                if (p != nullptr) {
                    int at = -1;
                    p->parentOf(row, &at);
                    p->addChild(std::move(taken), at, false);
                    moveUnder(child->node(), p->node());
                } else {
                    int at = 0;
                    parentRowOf(row, &at);
                    // Each child goes right behind the row it came from. Taken last to first,
                    // children A and B of G end as G, A, B.
                    rows_.insert(rows_.begin() + at + 1, std::move(taken));
                }
            }
            // All its children are gone by now, so a group null has nothing left to hold and is
            // marked for deletion.
            if (isGroupNull(row->primaryMember())) marked.push_back(row);
            continue;
        }
        // A row at the top level, or directly under a track head, has no group to leave.
        if (p == nullptr || p->trackHead) continue;
        int parentIndex = -1;
        LumiLayer* q = parentRowOf(p, &parentIndex);
        if (q == nullptr) continue;
        if (auto* o = dynamic_cast<Object*>(row->item())) adjusted.push_back(o);
        std::unique_ptr<LumiLayer> taken = p->removeDescendant(row);
        q->addChild(std::move(taken), parentIndex, false);
        moveUnder(row->node(), q->node());
        // Checked after every leaf, so the group is marked only once its last child has left; one
        // that keeps other children remains.
        if (p->childCount() == 0 && isGroupNull(p->primaryMember())) marked.push_back(p);
    }
    if (manager_ != nullptr && !adjusted.empty())
        manager_->adjustAtPose(false, true, false, &adjusted, nullptr, false);
    if (!marked.empty()) {
        std::sort(marked.begin(), marked.end(),
                  [this](LumiLayer* a, LumiLayer* b) { return flatIndexOf(a) < flatIndexOf(b); });
        SceneX* s = scene();
        std::vector<SceneMember*> groups;
        for (LumiLayer* r : marked) {
            // The members are gathered before refreshRows, so that the deletion below does not
            // rely on row pointers.
            if (SceneMember* m = r->primaryMember()) groups.push_back(m);
        }
        refreshRows();
        notifyOwner(1);
        if (s != nullptr) {
            // Deletion works on the scene's selection, so it must hold the emptied groups and
            // nothing else at that point. The former members are selected again afterwards.
            s->clearSelection(true);
            for (SceneMember* m : groups)
                s->addToSelection(m, true, false, false);
            // The emptied groups go without a question and without an undo level of their own.
            if (LumiObjectManager* objects = objectManager())
                objects->deleteSelectedObjects(true, false, false);
            s->clearSelection(true);
            for (const NameHandle& h : reselect) {
                // A handle whose member went with its group has no target and is passed over.
                if (auto* m = static_cast<SceneMember*>(h.target()))
                    s->addToSelection(m, true, false, false);
            }
        }
        pruneRows();
    }
    // Sounded once at the end, however many track heads were in the selection; the other rows have
    // still been ungrouped.
    if (skippedHead) beep();
}

// Drops rows that have neither a member nor children, and deletes from the scene the members that
// pruning reports as emptied. Returns true only when there were such members; removing rows alone
// gives false. The scene's selection is replaced in that case, so a caller who needs it must
// restore it.
bool LumiLayerList::pruneRows() {
    std::vector<SceneMember*> emptied;
    bool changed = false;
    // Last to first, so that removeRowAt does not shift the rows still to be visited.
    for (int i = static_cast<int>(rows_.size()) - 1; i >= 0; --i) {
        LumiLayer* r = rows_[static_cast<size_t>(i)].get();
        if (!changed) changed = r->pruneGoneRows(emptied);
        if (r->item() == nullptr && r->childCount() == 0) {
            removeRowAt(i);
            changed = true;
        }
    }
    if (emptied.empty()) return false;
    refreshRows();
    notifyOwner(1);
    if (SceneX* s = scene()) {
        s->clearSelection(true);
        for (SceneMember* m : emptied)
            s->addToSelection(m, true, false, false);
        if (LumiObjectManager* objects = objectManager())
            objects->deleteSelectedObjects(true, false, false);
    }
    return true;
}
