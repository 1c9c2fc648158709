#include "app/shell/lumi_frame_window.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <unordered_set>
#include <vector>

#include "anim/anim_track.h"
#include "anim/element_cache.h"
#include "anim/track_segment.h"
#include "app/shell/app_command_table.h"
#include "app/shell/app_parts.h"
#include "app/shell/lumi_frame_manager.h"
#include "app/shell/velloran_app.h"
#include "app/views/space_bar_hold.h"
#include "core/alert_message.h"
#include "core/dyn_array.h"
#include "core/name_handle.h"
#include "core/system_utils.h"
#include "exchange/lumi_object_manager.h"
#include "geometry/input_profile2.h"
#include "objects/object_x.h"
#include "objects/profile.h"
#include "platform/clock.h"
#include "platform/window/native_window.h"
#include "project/lumi_scene_manager.h"
#include "project/object_scrap.h"
#include "project/project_files.h"
#include "project/project_prefs.h"
#include "project/project_undo.h"
#include "scene/node_transform.h"
#include "scene/object.h"
#include "scene/root.h"
#include "scene/scene_x.h"
#include "scene/undo_checkpoints.h"
#include "timeline/timeline_rows.h"
#include "timeline/timeline_services.h"
#include "timeline/track_manager.h"
#include "toolkit/vl_alert.h"
#include "toolkit/vl_event.h"
#include "toolkit/vl_frame_tree.h"
#include "toolkit/vl_loop.h"

namespace lumi_frame_window_detail {

bool& curveWarning() {
    static bool on = true;
    return on;
}

SceneX* frameScene() {
    LumiSceneManager* scenes = sceneManager();
    return scenes != nullptr ? scenes->scene() : nullptr;
}

LumiTrackManager* frameTracks() {
    VelloranApp* app = theApp();
    return app != nullptr ? app->trackManager() : nullptr;
}

void sendKeyCommandToPanel(int number, int command, int value) {
    if (vlWindow* panel = appFrameManager().panel(number)) panel->sendCommand(command, value, 22);
}

void refreshPreview() {
    if (vlWindow* preview = appFrameManager().panel(1)) preview->refresh();
}

// Extruded objects (kind 2) whose style is not a lathe move their outline; the rest move whole.
bool movesOutline(Object& object) {
    auto* extruded = dynamic_cast<ObjectX*>(&object);
    return extruded != nullptr && object.subkind() == 2 && !extruded->isLathe() &&
           extruded->outlineProfile() != nullptr;
}

void offsetObject(Object& object, const Vector3& offset) {
    NodeTransform& transform = object.localTransform();
    const Vector3 t = transform.translate();
    if (movesOutline(object)) {
        Profile* profile = static_cast<ObjectX&>(object).outlineProfile();
        if (InputProfile2* outline = profile->outline()) {
            outline->translate(offset.x, offset.y);
            profile->updateAutoHandles();
        }
        transform.setTranslate(t.x, t.y, t.z + offset.z);
        return;
    }
    transform.setTranslate(t.x + offset.x, t.y + offset.y, t.z + offset.z);
}

// The same move applied to a cached placement of the object: the pivot stands for the outline.
void offsetPlacement(Object& object, NodeTransform& placement, const Vector3& offset) {
    const Vector3 t = placement.translate();
    if (movesOutline(object)) {
        const Vector3 o = placement.origin();
        placement.setOrigin(o.x + offset.x, o.y + offset.y, o.z);
        placement.setTranslate(t.x, t.y, t.z + offset.z);
        return;
    }
    placement.setTranslate(t.x + offset.x, t.y + offset.y, t.z + offset.z);
}

// A set copied in the timeline's set mode: "Set " and a digit, directly under the root.
bool isPastedSet(Object& object) {
    const std::string name = object.name();
    return object.isTopLevel() && name.size() > 4 && name.compare(0, 4, "Set ") == 0 &&
           std::isdigit(static_cast<unsigned char>(name[4])) != 0;
}

// The copies in the order they join their track: each one followed at once by the copies pasted
// below it, depth first, as the rows list them. Taken in the order pasted, which is the order
// they were selected in, a text's letters (selected after a flag beside their text in a group)
// joined after the flag's parts: the timeline then put the scene's objects in the track's order
// and the Object List in its rows' order, so that the saved order depended on which refreshed
// last (after Undo and Redo, the Object List).
std::vector<Object*> inTreeOrder(const std::vector<Object*>& pastedOrder) {
    const std::unordered_set<const DAGNode*> copies(pastedOrder.begin(), pastedOrder.end());
    std::unordered_set<const Object*> placed;
    std::vector<Object*> ordered;
    ordered.reserve(pastedOrder.size());
    for (Object* copy : pastedOrder) {
        // A copy pasted below another came with that one.
        if (!placed.insert(copy).second) continue;
        ordered.push_back(copy);
        DynArray<NameHandle> below(0, 10);
        copy->collectDescendants(below, false);
        for (const NameHandle& handle : below) {
            auto* part = dynamic_cast<Object*>(static_cast<SceneMember*>(handle.target()));
            if (part != nullptr && copies.count(part) != 0 && placed.insert(part).second)
                ordered.push_back(part);
        }
    }
    return ordered;
}

// The letters a single key stands for, in upper case (either case is accepted).
uint32_t upper(uint32_t key) {
    return key >= 'a' && key <= 'z' ? key - 'a' + 'A' : key;
}

// The viewer's mode and tool keys.
struct ViewerKey {
    uint32_t key;
    bool isMode;
    int value;
};
constexpr ViewerKey kViewerKeys[] = {
    {'C', true, 0},  {'O', true, 1},  {'L', true, 3},  {'T', false, 4},  {'R', false, 5},
    {'M', false, 6}, {'D', false, 8}, {'Z', false, 9}, {'S', false, 11}, {'V', false, 12},
};

// The viewer keys that reach the frame (the focus in a panel or on the frame itself) choose the
// tool of the 3D view under the pointer too: the user means the view under the hand.
void passToViewUnderPointer(plat::Window frame, uint32_t key) {
    if (frame == nullptr) return;
    int x = 0, y = 0;
    plat::cursorPosition(&x, &y);
    plat::mapPoint(nullptr, frame, &x, &y);
    vlWindow* view = vlWindow::fromHandle(plat::childWindowAt(frame, x, y));
    // Every scene view takes tool keys: the 3D Preview's and the drawing and bevel views (the
    // bevel view is a drawing view).
    if (view == nullptr || view->isHidden()) return;
    const std::string kind = view->className();
    if (kind != "LumiSceneView" && kind != "LumiSceneViewVector") return;
    vlEvent event;
    event.key = key;
    event.typed = true;
    view->onKeyDown(event);
}

}  // namespace lumi_frame_window_detail

using namespace lumi_frame_window_detail;

bool LumiFrameWindow::curvePasteWarningOn() {
    return curveWarning();
}

void LumiFrameWindow::setCurvePasteWarning(bool on) {
    curveWarning() = on;
}

LumiFrameWindow::LumiFrameWindow(const vlRect& bounds, vlWindow* parent, const char* name,
                                 bool showTopBar, bool popup, vlWorkspaceManager* manager,
                                 vlWorkspacePrompts* prompts, vlFrameTree* initialTree)
    : vlWorkspaceFrameWindow(bounds, parent, name, showTopBar, popup, manager, prompts,
                             initialTree) {
    frameManager_ = dynamic_cast<LumiFrameManager*>(manager);
    previousAlertOwner_ = defaultAlertOwner();
    setDefaultAlertOwner(drawingHandle());
}

LumiFrameWindow::~LumiFrameWindow() {
    setDefaultAlertOwner(previousAlertOwner_);
}

bool LumiFrameWindow::onCommand(vlEvent& event) {
    vlWorkspaceFrameWindow::onCommand(event);
    return true;
}

bool LumiFrameWindow::onDestroy(vlEvent& /*event*/) {
    // Closing and Exit saved the preferences already, with the layout in step; only a window
    // destroyed while the program runs saves them here.
    VelloranApp* app = theApp();
    if (app != nullptr && app->shuttingDown()) return false;
    if (LumiSceneManager* scenes = sceneManager()) savePrefs(*scenes);
    endModalLoop();
    return false;
}

bool LumiFrameWindow::onKeyUp(vlEvent& event) {
    // A release the server repeats while the key stays down (auto-repeat) is no release.
    if (event.key == plat::key::kSpace && !isSpaceDown()) {
        if (SpaceBarHold* hold = spaceBarHold()) hold->setSpaceHeld(0);
    }
    return false;
}

bool LumiFrameWindow::hasSelection() {
    SceneX* scene = frameScene();
    return scene != nullptr && scene->selectionCount() > 0;
}

bool LumiFrameWindow::canPaste() {
    ObjectScrap* scrap = objectScrap();
    return scrap != nullptr && (scrap->hasMembers() || !scrap->curveScrap().empty());
}

void LumiFrameWindow::toggleFrameUnderPointer() {
    plat::Window handle = drawingHandle();
    vlFrameTree* tree = currentTree();
    if (handle == nullptr || tree == nullptr || frameManager_ == nullptr) return;
    int x = 0, y = 0;
    plat::cursorPosition(&x, &y);
    plat::mapPoint(nullptr, handle, &x, &y);
    if (vlFrameTreeNode* node = tree->nodeAtPoint(vlPoint(x, y)))
        frameManager_->toggleZoomedFrame(node);
}

bool LumiFrameWindow::onKeyDown(vlEvent& event) {
    const uint32_t key = event.key;
    // The back-quote key, with or without modifiers, then goes on as any other key.
    if (key == '`') toggleFrameUnderPointer();
    // The keys that stand for commands run them through the program's command table.
    if (const AppKey* row = findAppKey(key, event.control, event.shift, event.alt)) {
        if (VelloranApp* app = theApp()) runAppKey(*app, *row);
        return false;
    }
    if (!event.control) {
        if (key != plat::key::kSpace) {
            handleSingleKey(key, event.shift, event.alt);
            return false;
        }
        // Space held moves the 3D views' cameras: its press is recorded with the timeline.
        SpaceBarHold* hold = spaceBarHold();
        if (hold != nullptr && hold->spaceHeldSince() == 0) hold->setSpaceHeld(spaceDownTick());
        return false;
    }
    if (!controlKey(key, event.shift, event.alt)) handleSingleKey(key, event.shift, event.alt);
    return false;
}

// The Control keys that are the window's own (the rest are commands of the table); false for a
// key that has none.
bool LumiFrameWindow::controlKey(uint32_t key, bool /*shift*/, bool /*alt*/) {
    if (key == 10 || key == 13) return true;
    if ((key >= '1' && key <= '9') || (key >= 1049 && key <= 1057)) {
        const int digit = static_cast<int>(key >= 1000 ? key - 1000 : key) - '0';
        sendCommand(500 + digit - 1, 0, 22);
        return true;
    }
    if (upper(key) == 'M' || key == 168) return true;
    if (key == kKeyLeft || key == kKeyUp) {
        sendKeyCommandToPanel(2, 10083, 0);
        return true;
    }
    if (key == kKeyRight || key == kKeyDown) {
        sendKeyCommandToPanel(2, 10085, 0);
        return true;
    }
    return false;
}

bool LumiFrameWindow::handleSingleKey(uint32_t key, bool shift, bool alt) {
    LumiTrackManager* timeline = frameTracks();
    if (alt) {
        if (timeline == nullptr) return false;
        if (key == kKeyHome) {
            // The timeline's first frame, or with Shift its work area's.
            timelineUserInterface().showFrame(
                shift ? timeline->sceneWorkFrameStart() : timeline->sceneFrameStart(), false);
            return true;
        }
        if (key == kKeyLeft || key == kKeyUp || key == kKeyRight || key == kKeyDown) {
            int rowIndex = 0;
            LumiTrackControl* row = timeline->firstRowWithSelectedSegment(&rowIndex);
            if (row == nullptr) return false;
            // The selection of segments is the tracks': one undo level for the step.
            timeline->takeUndoLevel();
            if (key == kKeyLeft || key == kKeyUp)
                timeline->selectPreviousSegment(row, shift);
            else
                timeline->selectNextSegment(row, shift);
            return true;
        }
        if (key == kKeyDelete || key == plat::key::kBackspace) {
            timeline->deleteSelectedSegments(true);
            return true;
        }
        return false;
    }
    LumiSceneManager* scenes = sceneManager();
    if (scenes == nullptr) return false;
    for (const ViewerKey& k : kViewerKeys) {
        if (upper(key) != k.key) continue;
        if (k.isMode)
            scenes->viewerMode = k.value;
        else
            scenes->viewerTool = k.value;
        passToViewUnderPointer(drawingHandle(), key);
        refreshPreview();
        return true;
    }
    return false;
}

bool LumiFrameWindow::cut() {
    SceneX* scene = frameScene();
    if (scene == nullptr || scene->selectionCount() == 0) {
        beep();
        return true;
    }
    // Only a selection the clipboard took may be deleted.
    if (copy()) {
        if (LumiObjectManager* objects = objectManager())
            objects->deleteSelectedObjects(true, true, true);
    }
    return true;
}

bool LumiFrameWindow::copy() {
    SceneX* scene = frameScene();
    ObjectScrap* scrap = objectScrap();
    if (scene == nullptr || scene->selectionCount() == 0 || scrap == nullptr) {
        beep();
        return false;
    }
    LumiTrackManager* timeline = frameTracks();
    const bool setMode = timeline != nullptr && timeline->setMode();
    std::vector<SceneMember*> members;
    bool topLevel = false;
    for (int i = 0; i < scene->selectionCount(); ++i) {
        SceneMember* member = scene->selected(i);
        members.push_back(member);
        if (auto* object = dynamic_cast<Object*>(member); object != nullptr && object->isTopLevel())
            topLevel = true;
    }
    if (topLevel && !setMode) {
        alertMessage(kCannotCopyTracks);
        return false;
    }
    scrap->copySelection(members);
    return true;
}

bool LumiFrameWindow::duplicate(int offset) {
    SceneX* scene = frameScene();
    if (scene == nullptr || scene->selectionCount() == 0) {
        beep();
        return true;
    }
    auto* first = dynamic_cast<Object*>(scene->selected(0));
    LumiTrackManager* timeline = frameTracks();
    // A set that is only copied, or a track duplicate refused (more than one track, or none that
    // may be copied), leaves the scene, and the history, as they were.
    if (first != nullptr && first->isTopLevel()) {
        if (timeline == nullptr || !timeline->setMode()) {
            if (timeline != nullptr) timeline->duplicateTrackAsOneLevel();
        } else if (ObjectScrap* scrap = objectScrap()) {
            std::vector<SceneMember*> members;
            for (int i = 0; i < scene->selectionCount(); ++i)
                members.push_back(scene->selected(i));
            scrap->copySelection(members);
            alertMessage(kCannotDuplicateSets);
        }
        return true;
    }
    if (copy()) {
        UndoAction level(UndoAction::Level::content, scene);
        paste(offset, 1);
    }
    return true;
}

void LumiFrameWindow::pasteCurves(Object* target, const std::vector<CompositeCurve2>& shapes,
                                  bool offset) {
    if (shapes.empty()) return;
    auto* extruded = dynamic_cast<ObjectX*>(target);
    Profile* profile = extruded != nullptr ? extruded->outlineProfile() : nullptr;
    InputProfile2* outline = profile != nullptr ? profile->outline() : nullptr;
    if (outline == nullptr) return;
    Vector3 shift = projectPrefs().duplicationOffset;
    if (offset && shift.x == 0.0 && shift.y == 0.0) {
        if (curveWarning()) {
            const int answer =
                alertDialog(nullptr, kCurvePasteQuestion, "Paste", "Don't Paste", nullptr, 0, "");
            if (answer != 1) return;
            curveWarning() = false;
        }
        // A curve exactly over its source confuses the joins: a small offset instead.
        shift.x = 1.0;
        shift.y = -1.0;
    }
    for (int i = 0; i < outline->shapes.count(); ++i)
        outline->shapes[i].selected = 0;
    for (const CompositeCurve2& source : shapes) {
        CompositeCurve2 curve = source;
        curve.mirror = 0;
        if (offset) curve.translate(shift.x, shift.y);
        curve.chainCurves();
        curve.updateLinks();
        curve.selected = 1;
        curve.selectAllPoints(nullptr, true);
        outline->shapes.append(curve);
    }
    for (int i = 0; i < outline->shapes.count(); ++i)
        outline->shapes[i].updateLinks();
    profile->updateAutoHandles();
}

bool LumiFrameWindow::paste(int32_t offset, int32_t newLayer) {
    SceneX* scene = frameScene();
    ObjectScrap* scrap = objectScrap();
    if (scene == nullptr || scrap == nullptr) return true;
    checkpointSelection(scene);
    const int objectCountBefore = scene->objectCount();
    LumiTrackManager* timeline = frameTracks();

    // Where the paste goes: the row of what is selected, and that track's node.
    Object* anchor = nullptr;
    int row = -1;
    DAGNode* destinationSet = nullptr;
    if (timeline != nullptr) {
        LumiTrackControl* control = timeline->trackOfSelectedObject(&row, &anchor, false, true);
        if (control == nullptr) row = -1;
        if (control != nullptr && control->track() != nullptr)
            destinationSet = control->track()->node();
    }

    // The curve target: the first selected extruded object whose parent is not selected.
    Object* curveTarget = nullptr;
    for (int i = 0; i < scene->selectionCount() && curveTarget == nullptr; ++i) {
        auto* object = dynamic_cast<Object*>(scene->selected(i));
        if (object == nullptr || object->subkind() != 2) continue;
        auto* parent = dynamic_cast<SceneMember*>(object->parent());
        if (parent == nullptr || !scene->isSelected(parent)) curveTarget = object;
    }
    const bool selectedCurveTarget = curveTarget != nullptr;

    std::vector<Object*> pasted;
    scrap->paste(pasted, scene, offset != 0);
    std::vector<Object*> sources;
    scrap->objects(sources);
    const bool pastedAll = !pasted.empty() && pasted.size() == sources.size();
    const std::vector<CompositeCurve2> curves = scrap->curveScrap();
    std::vector<std::string> pastedNames;
    for (Object* object : pasted)
        pastedNames.emplace_back(object->name());
    const std::unordered_set<const DAGNode*> pastedNodes(pasted.begin(), pasted.end());
    const auto underPasted = [&pastedNodes](const Object& object) {
        return pastedNodes.count(object.parent()) != 0;
    };

    // Sets copied in set mode come apart: their contents join the set's parent where they are.
    std::vector<Object*> sets;
    for (Object* object : pasted) {
        if (!isPastedSet(*object)) continue;
        sets.push_back(object);
        std::vector<DAGNode*> children;
        for (int i = 0; i < object->childCount(false); ++i)
            children.push_back(object->child(i));
        for (DAGNode* child : children)
            child->reparent(object->parentName());
    }
    if (pasted.empty() && curves.empty()) return true;
    LumiObjectManager* objects = objectManager();
    if (!curves.empty() && (newLayer != 0 || curveTarget == nullptr) && objects != nullptr) {
        ObjectX* made = nullptr;
        objects->createExtrudedObject(false, scene, true, nullptr, false, true, false, false, 0.0,
                                      0.0, &made);
        curveTarget = made;
    }
    if (!pasted.empty() && curves.empty()) {
        curveTarget = nullptr;
        scene->clearSelection(false);
    }

    if (curveTarget != nullptr) pasteCurves(curveTarget, curves, offset != 0);
    const Vector3 shift = projectPrefs().duplicationOffset;
    bool needsNewLayer = false;
    std::vector<Object*> kept;
    std::vector<DAGNode*> destinations;
    for (size_t n = pasted.size(); n-- > 0;) {
        Object* object = pasted[n];
        if (curveTarget != nullptr && object->subkind() == 2) {
            // Objects pasted over a drawing give it their outlines instead.
            auto* extruded = dynamic_cast<ObjectX*>(object);
            Profile* profile = extruded != nullptr ? extruded->outlineProfile() : nullptr;
            if (InputProfile2* outline = profile != nullptr ? profile->outline() : nullptr) {
                std::vector<CompositeCurve2> shapes;
                for (int i = 0; i < outline->shapes.count(); ++i)
                    shapes.push_back(outline->shapes[i]);
                pasteCurves(curveTarget, shapes, offset != 0);
            }
            continue;
        }
        // A member pasted with its group moves with the group.
        if (offset != 0 && !underPasted(*object)) offsetObject(*object, shift);
        DAGNode* destination = nullptr;
        if (anchor != nullptr && !anchor->isTopLevel() && object->isTopLevel() &&
            anchor->parent() != nullptr) {
            object->reparent(anchor->parentName());
            destination = object->parent();
        } else {
            destination = object->isTopLevel() ? destinationSet : object->parent();
        }
        const bool isSet = std::find(sets.begin(), sets.end(), object) != sets.end();
        if (isSet && anchor != nullptr) {
            // The set's placement goes to the object it is pasted onto; the set itself goes.
            anchor->localTransform() = object->localTransform();
            deleteSceneMember(object);
            if (timeline != nullptr)
                timeline->adjustAtPose(true, true, false, nullptr, nullptr, true);
            continue;
        }
        if (!selectedCurveTarget)
            object->setHardShadingAngle(projectPrefs().hardShadingAngle, true);
        if (timeline == nullptr || row < 0) needsNewLayer = true;
        kept.push_back(object);
        destinations.push_back(destination);
    }
    if (timeline != nullptr && row >= 0) {
        // First to last in the rows' order, each after the one before: a pasted group joins the
        // track before the members pasted with it, which then keep it as their parent (a text's
        // letters their group) instead of falling to the track's node while the group is still
        // at the root.
        // Without a selected object the first goes in first: taken last, a text's letters
        // joined before their group and hung under the first of them.
        // A copy joins with the parts it built of its own (a flag's cloth, pole and cap), right
        // after it, as a new flag joins with its parts: the next copy goes in after them, not
        // between the parts of the member that follows (insertion after a member steps over its
        // descendants).
        // The parts of a copy pasted inside another (a flag in a group) join with that copy
        // alone: joined with the outer one too, they were taken out of the track and put back
        // when their own copy joined, and came back where a stale world place put them.
        const std::unordered_set<const DAGNode*> keptNodes(kept.begin(), kept.end());
        const auto ownPart = [&keptNodes](const Object& part, const Object& copy) {
            for (const DAGNode* up = part.parent(); up != nullptr && up != &copy; up = up->parent())
                if (keptNodes.count(up) != 0) return false;
            return true;
        };
        Object* after = anchor;
        for (Object* copy : inTreeOrder(std::vector<Object*>(kept.rbegin(), kept.rend()))) {
            std::vector<Object*> joining{copy};
            DynArray<NameHandle> below(0, 10);
            copy->collectDescendants(below, false);
            for (int i = 0; i < below.count(); ++i) {
                auto* part = dynamic_cast<Object*>(static_cast<SceneMember*>(below[i].target()));
                if (part != nullptr && keptNodes.count(part) == 0 && ownPart(*part, *copy))
                    joining.push_back(part);
            }
            timeline->addObjectsToTrack(row, joining, after, true, true);
            after = copy;
        }
    }

    if (needsNewLayer && timeline != nullptr && !kept.empty()) {
        timeline->ensureObjectTrack(objectCountBefore, 0, false);
        const std::vector<AnimTrack*> tracks = timeline->sceneTracks();
        AnimTrack* last = tracks.empty() ? nullptr : tracks.back();
        destinationSet = last != nullptr ? last->node() : nullptr;
        for (size_t i = 0; i < kept.size(); ++i)
            if (kept[i]->isTopLevel() && destinations[i] == nullptr)
                destinations[i] = destinationSet;
    }
    // Each object of a layer under its destination parent (the root without one), in place.
    for (size_t i = 0; i < kept.size() && timeline != nullptr; ++i) {
        if (timeline->trackRowOfObject(kept[i], nullptr) == nullptr) continue;
        DAGNode* destination = destinations[i];
        if (destination == nullptr) destination = scene->root();
        if (destination != nullptr && kept[i]->parent() != destination &&
            !kept[i]->isSelfOrAncestorOf(destination))
            kept[i]->reparent(static_cast<SceneMember*>(destination)->nameHandle());
    }

    std::vector<std::string> names;
    for (auto it = kept.rbegin(); it != kept.rend(); ++it)
        names.emplace_back((*it)->name());
    if (objects != nullptr) {
        objects->linkTextBlocks(true);
        objects->deselectAll();
        // Every copy is selected, in the order pasted: the next drag, style or delete takes them
        // all, as it would have taken what was copied.
        for (const std::string& name : names)
            objects->addObjectToSelectionByName(name.c_str());
        if (names.empty() && curveTarget != nullptr)
            objects->selectObjectByName(curveTarget->name(), false);
        // The set that took the paste is selected only when nothing pasted is: beside the copies
        // it would lead the next drag, cut or delete, which would take the originals along.
        if (destinationSet != nullptr && names.empty() && curveTarget == nullptr)
            objects->selectObjectByName(static_cast<SceneMember*>(destinationSet)->name(), false);
        objects->finishObjectCreation(true, true);
    }

    if (pastedAll && timeline != nullptr) {
        // Animated sources hand their placement in the current segment on to their copies. A
        // source cut away (its copy may have taken its free name) hands on the placements the
        // clipboard took when it was copied: in each segment when the copy is back in the same
        // track, else in the current one.
        const auto place = [&](Object& copy, AnimElementCache& to, NodeTransform placement) {
            if (offset != 0 && !underPasted(copy)) offsetPlacement(copy, placement, shift);
            to.setStartTransform(placement);
        };
        for (size_t i = 0; i < sources.size() && i < pastedNames.size(); ++i) {
            Object* source = scene->findObject(sources[i]->name());
            Object* copy = scene->findObject(pastedNames[i].c_str());
            if (copy == nullptr) continue;
            AnimElementCache* to = timeline->elementCacheOfObject(copy);
            if (to == nullptr) continue;
            if (source != nullptr && source != copy) {
                if (AnimElementCache* from = timeline->elementCacheOfObject(source))
                    place(*copy, *to, from->startTransform());
                continue;
            }
            const ObjectScrap::TrackPlacement* copied = scrap->copiedPlacement(sources[i]->name());
            if (copied == nullptr) continue;
            AnimTrack* track = timeline->trackOfObject(copy);
            if (track != nullptr && copied->track == track->name() &&
                copied->bySegment.size() == track->segments().size()) {
                for (size_t k = 0; k < copied->bySegment.size(); ++k) {
                    AnimElementCache* cache = AnimTrackSegment::findElementCache(
                        track->segments()[k]->elementCaches(), copy, nullptr);
                    if (cache != nullptr && copied->bySegment[k])
                        place(*copy, *cache, *copied->bySegment[k]);
                }
            } else if (copied->current) {
                place(*copy, *to, *copied->current);
            }
        }
        timeline->recomputeTracks(nullptr);
    }
    if (objects != nullptr) objects->selectionChanged(false);
    if (vlWindow* drawing = appFrameManager().panel(14)) drawing->refresh();
    return true;
}
