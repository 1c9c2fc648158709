// The Animation Controls panel's shared command steps (undo levels, the current segment, what
// follows an edit), the Start and End fields, the preset menus and the Parenting menus.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "anim/anim_pose.h"
#include "anim/anim_track.h"
#include "anim/anim_transition.h"
#include "anim/track_segment.h"
#include "app/anim_panels/anim_controls_panel.h"
#include "app/anim_panels/anim_controls_values.h"
#include "app/anim_panels/parent_menu_source.h"
#include "app/controls/lumi_timeline_controls.h"
#include "core/dyn_array.h"
#include "core/matrix4.h"
#include "core/matrix_routines.h"
#include "core/name_handle.h"
#include "project/lumi_scene_manager.h"
#include "project/project_prefs.h"
#include "scene/camera.h"
#include "scene/dag_node.h"
#include "scene/scene_x.h"
#include "scene/undo_checkpoints.h"
#include "timeline/animation_presets.h"
#include "timeline/timeline_rows.h"
#include "timeline/timeline_services.h"
#include "timeline/track_manager.h"
#include "toolkit/controls/vl_edit_field.h"
#include "toolkit/controls/vl_menu.h"
#include "toolkit/ui_string_source.h"
#include "toolkit/vl_event.h"

using namespace anim_controls;

namespace {

// A menu value is one of these bases plus the preset's index in the folder listing. The third name
// (index 2) is therefore 15002 to apply, 16002 to rename and 17002 to delete. onPresetMenu tells
// the actions apart by these blocks, so they must stay in ascending order and not overlap.
constexpr int32_t kApplyBase = 15000;
constexpr int32_t kRenameBase = 16000;
constexpr int32_t kDeleteBase = 17000;
// Fragmentation choices from this value up are brought down by 5000 into the blocks above, so
// 20003 applies the same preset as 15003 but without rebuilding the fragments.
constexpr int32_t kDialogApplyBase = 20000;
// A menu carries 1000 presets of each kind: the value blocks 15000, 16000 and 17000 hold no more.
constexpr int kPresetLimit = 1000;
// Values of the Parenting menus: 1 is no parent, 2 the camera, 3 to 31999 scene objects in menu
// order, and 32000 to 32999 external trackers. applyParentChoice decodes a choice by these ranges
// alone.
constexpr int32_t kNoParentId = 1;
constexpr int32_t kCameraId = 2;
constexpr int32_t kFirstObjectId = 3;
constexpr int32_t kTrackerBase = 32000;
// A tracker is stored as a parent name with its number appended: "|ExtTracker7" corresponds to
// menu value 32007, and both directions of that mapping start from this prefix.
constexpr const char* kTrackerPrefix = "|ExtTracker";
// A menu button shows a parent name shorter than 12 characters whole; a longer one as "..." and
// its last 11.
constexpr size_t kWholeNameLimit = 12;
constexpr size_t kShownTail = 11;

// Ties a preset menu to the folder below the preset root that holds its files and to the name
// proposed when saving. A new kind also needs its cases in paneOfPresetMenu and in the save and
// apply switches of onPresetMenu, whose defaults treat an unlisted id as fragmentation.
struct PresetKind {
    int32_t menuId;
    const char* category;
    const char* defaultName;
};
constexpr PresetKind kPresetKinds[] = {
    {10330, kPosePresets, "Pose Preset"},
    {10331, kPoseActionPresets, "Pose Action Preset"},
    {10332, kTransitionPresets, "Transition Preset"},
    {10333, kPathActionPresets, "Path Action Preset"},
    {10313, kFragmentationPresets, "Fragmentation Preset"},
};

// Returns null for an id outside the table, so callers test the result before using it.
const PresetKind* presetKind(int32_t menuId) {
    for (const PresetKind& k : kPresetKinds)
        if (k.menuId == menuId) return &k;
    return nullptr;
}

AnimPaneId paneOfPresetMenu(int32_t menuId) {
    switch (menuId) {
        case 10330:
        case 10331:
            return P::objectPose;
        case 10332:
        case 10333:
            return P::objectTransition;
        default:
            return P::poseFragmentation;
    }
}

// The preset files of a category folder, by name without regard to case; names that could not
// be a preset's (hidden files, the writer's temporary files among them) are left out.
std::vector<std::string> listPresetNames(const std::string& root, const char* category) {
    // The order of this list becomes the order of the menu items and their value offsets, so one
    // listing has to serve the apply, rename and delete items of a menu.
    return ::listPresetNames((std::filesystem::path(root) / category).string());
}

// The name of a preset of the folder equal to the name without regard to case, or empty.
std::string existingPresetLike(const std::string& root, const char* category,
                               const std::string& name) {
    // The result has the spelling found in the folder, not the typed one. Saving relies on that to
    // replace the existing preset, and renaming to recognise a change of letter case only.
    return presetEntryLike((std::filesystem::path(root) / category).string(), name);
}

}  // namespace

// --- shared steps ---

void LumiAnimControlPanel::takeTracksCheckpoint() {
    // Callers run this before they modify a segment, since the checkpoint has to hold the tracks
    // as they were. Without a track manager or without tracks no undo level is made.
    LumiTrackManager* m = trackManager();
    if (m == nullptr) return;
    std::vector<SceneMember*> tracks;
    m->collectTracksAndNodes(tracks, false);
    if (tracks.empty()) return;
    DynArray<SceneMember*> list(static_cast<int>(tracks.size()) + 1, 10);
    for (SceneMember* t : tracks)
        list.append(t);
    checkpointMemberList(list, false);
}

// Null means either that there is no current segment or that the current one is not a pose. row
// and index are handed to currentSegment before the type test, so a null result does not mean they
// were left untouched.
AnimPose* LumiAnimControlPanel::currentPose(LumiTrackControl** row, int* index) const {
    AnimTrackSegment* seg = nullptr;
    if (!currentSegment(row, index, &seg)) return nullptr;
    return dynamic_cast<AnimPose*>(seg);
}

// Same contract as currentPose, for a transition: a current segment of another kind also gives
// null.
AnimTransition* LumiAnimControlPanel::currentTransition(LumiTrackControl** row, int* index) const {
    AnimTrackSegment* seg = nullptr;
    if (!currentSegment(row, index, &seg)) return nullptr;
    return dynamic_cast<AnimTransition*>(seg);
}

void LumiAnimControlPanel::segmentChanged(LumiTrackControl* row, int index) {
    LumiTrackManager* m = trackManager();
    if (m != nullptr && row != nullptr) m->recomputeTrack(row->track(), index);
}

void LumiAnimControlPanel::evaluateAtCurrentFrame() {
    if (LumiTrackManager* m = trackManager()) m->updateAnimation(-1, true, 0, true);
}

void LumiAnimControlPanel::refreshPreview(int mode) {
    if (ProjectPanel* preview = projectPanel(kPreviewPanel)) preview->run(PanelStep::refresh, mode);
}

void LumiAnimControlPanel::syncTimeMarker() {
    timelineUserInterface().showFrame(-1, false);
}

// Follows the selection only while the timeline sync preference is on; otherwise the marker stays
// where the user left it.
void LumiAnimControlPanel::moveMarkerToSegment() {
    if (projectPrefs().timelineSync == 0) return;
    if (TimelineControlEdits* timeline = timelineControlEdits())
        timeline->syncFrameToSelectedSegment();
}

// The segment position is looked up first so that a call with nothing current leaves no undo level
// behind. The checkpoint then precedes the conversion, and the panel refreshes last because its
// fields may describe a track that has changed.
void LumiAnimControlPanel::convertTrack() {
    LumiTrackManager* m = trackManager();
    int rowIndex = -1;
    int bar = -1;
    if (m == nullptr || m->firstCurrentSegmentPosition(&rowIndex, &bar) == nullptr) return;
    takeTracksCheckpoint();
    m->confirmConvertTrack(rowIndex);
    refresh(0);
}

// --- Start, End and the mode boxes ---

bool LumiAnimControlPanel::onSegmentCommand(vlEvent& event) {
    // Switching between Easy and Advanced changes only the panel, so it is handled ahead of the
    // edit path and takes no undo level. The fields are reloaded for the new mode before the
    // holder lays itself out again.
    if (event.id == kEasyId || event.id == kAdvancedId) {
        const bool advanced = event.id == kAdvancedId;
        setModeBoxes(advanced);
        setAdvancedSetting(advanced);
        showSelectedSegment(-1);
        if (auto* holder = dynamic_cast<vlPanel*>(parent())) holder->layout();
        return true;
    }
    // The notice before an edit is swallowed here because applySegmentTime takes its own
    // checkpoint, and does so only once the typed frame has proved valid.
    if (event.value == kPreEdit) return true;
    return applySegmentTime(event);
}

// A typed Start or End: the segment moved there after its checks, one undo level, and the field
// showing the segment's resulting frame. A text that is not a frame, or an end before the start,
// changes nothing and the field shows the segment's frame again.
bool LumiAnimControlPanel::applySegmentTime(vlEvent& event) {
    LumiTrackManager* m = trackManager();
    LumiTrackControl* row = nullptr;
    int index = -1;
    AnimTrackSegment* current = nullptr;
    if (m == nullptr || !currentSegment(&row, &index, &current)) return true;
    const bool isStart = event.id == kStartId;
    // The edit goes to the row's first selected segment, looked up through its bar, which need not
    // be the segment that currentSegment returned. The bar is needed as well, because the
    // manager's setters work on it.
    const int selected = row->firstSelectedSegment();
    LumiTrackSegmentControl* bar = row->segmentControl(selected);
    AnimTrackSegment* seg = bar != nullptr ? bar->segment() : nullptr;
    if (seg == nullptr) return true;
    int frame = 0;
    // Equality is allowed, so a segment can shrink to a single frame: for one running from 10 to
    // 40, a start of 40 is accepted and 41 is refused.
    const bool valid = readFieldFrame(event.id, &frame) &&
                       (isStart ? frame <= seg->endFrame() : frame >= seg->startFrame());
    if (!valid) {
        writeTimes(seg->startFrame(), seg->endFrame());
        return true;
    }
    takeTracksCheckpoint();
    // The End field shows the segment's last frame, while the end setter is given the frame after
    // it: typing 40 passes 41. Dropping the added one would shorten the segment by a frame on each
    // edit.
    if (isStart)
        m->setRowSegmentStart(bar, frame);
    else
        m->setRowSegmentEnd(bar, frame + 1);
    // The tracks are recomputed before the field is written, so the text comes from the segment's
    // final frame rather than from what was typed.
    m->recomputeTracks(row);
    m->refreshTimeline(row);
    if (vlEditField* f = field(P::advanced, event.id))
        f->setText(frameText(isStart ? seg->startFrame() : seg->endFrame()).c_str());
    syncTimeMarker();
    return true;
}

// --- presets ---

const char* LumiAnimControlPanel::presetCategory(int32_t menuId) {
    const PresetKind* k = presetKind(menuId);
    return k != nullptr ? k->category : nullptr;
}

const char* LumiAnimControlPanel::presetDefaultName(int32_t menuId) {
    const PresetKind* k = presetKind(menuId);
    return k != nullptr ? k->defaultName : nullptr;
}

void LumiAnimControlPanel::rebuildPresetMenus() {
    LumiTrackManager* m = trackManager();
    // Without a track manager the menus are still filled, from the general animation preset root.
    const std::string root = m != nullptr ? m->presetRoot() : animationPresetRoot();
    for (const PresetKind& kind : kPresetKinds) {
        vlMenu* presetMenu = menu(paneOfPresetMenu(kind.menuId), kind.menuId);
        if (presetMenu == nullptr) continue;
        // Read once per kind and used for three loops, which keeps index i on the same preset in
        // the apply, rename and delete items.
        const std::vector<std::string> names = listPresetNames(root, kind.category);
        presetMenu->clear();
        presetMenu->addItem(catalogueString(339) ? catalogueString(339) : "Save Preset...",
                            kSavePresetValue);
        // The two submenus are created hidden with the object pose pane as parent, whichever pane
        // the preset menu itself sits in, and are filled before being attached to it.
        auto* rename = new vlMenu(vlRect(0, 0, 0, 0), pane(P::objectPose), -1, false, false, false,
                                  nullptr, false);
        rename->hide();
        auto* remove = new vlMenu(vlRect(0, 0, 0, 0), pane(P::objectPose), -1, false, false, false,
                                  nullptr, false);
        remove->hide();
        for (size_t i = 0; i < names.size(); ++i) {
            rename->addItem(names[i].c_str(), kRenameBase + static_cast<int32_t>(i));
            remove->addItem(names[i].c_str(), kDeleteBase + static_cast<int32_t>(i));
        }
        presetMenu->addSubmenu(catalogueString(340) ? catalogueString(340) : "Rename Preset...",
                               rename);
        presetMenu->addSubmenu(catalogueString(341) ? catalogueString(341) : "Delete Preset",
                               remove);
        presetMenu->addSeparator();
        if (kind.menuId == 10330) {
            presetMenu->setTooltip("Presets for individual object Poses", false);
            presetMenu->setTooltipText(
                "Select a pose (dark blue bar in the timeline),\rthen choose a preset from the "
                "menu, or save\ryour own pose presets to use over and over.",
                false);
        }
        for (size_t i = 0; i < names.size(); ++i)
            presetMenu->addItem(names[i].c_str(), kApplyBase + static_cast<int32_t>(i));
        // Replaces the pair remembered from the previous rebuild, so the map refers to the
        // submenus just attached.
        presetSubmenus_[kind.menuId] = {rename, remove};
    }
}

// name is both the suggestion and the result. Cancelling or clearing the text returns false and
// leaves it unchanged.
bool LumiAnimControlPanel::askPresetName(std::string& name) {
    std::string answer = name;
    if (!prompts_->askName(answer) || answer.empty()) return false;
    name = answer;
    return true;
}

void LumiAnimControlPanel::onPosePresetMenu(vlEvent& event) {
    onPresetMenu(event, 10330);
}
void LumiAnimControlPanel::onPoseActionPresetMenu(vlEvent& event) {
    onPresetMenu(event, 10331);
}
void LumiAnimControlPanel::onTransitionPresetMenu(vlEvent& event) {
    onPresetMenu(event, 10332);
}
void LumiAnimControlPanel::onPathActionPresetMenu(vlEvent& event) {
    onPresetMenu(event, 10333);
}
void LumiAnimControlPanel::onFragmentationPresetMenu(vlEvent& event) {
    onPresetMenu(event, 10313);
}

// Common path of the five preset menus. The value decides between saving, deleting, renaming and
// applying. Operations that change the folder end by rebuilding the menus, because the item values
// are indexes into a listing that has just become stale.
void LumiAnimControlPanel::onPresetMenu(vlEvent& event, int32_t menuId) {
    LumiTrackManager* m = trackManager();
    const PresetKind* kind = presetKind(menuId);
    vlMenu* presetMenu = menu(paneOfPresetMenu(menuId), menuId);
    if (m == nullptr || kind == nullptr || presetMenu == nullptr) return;
    int32_t v = event.value;
    bool rebuildFragments = true;
    // The lowered value is also written back to the event, so the range tests below and whoever
    // reads the event afterwards see the ordinary apply value.
    if (menuId == 10313 && v >= kDialogApplyBase) {
        v -= 5000;
        event.value = v;
        rebuildFragments = false;
    }
    const std::string root = m->presetRoot();
    int rowIndex = -1;
    int barIndex = -1;
    // The row may be null here. Renaming and deleting touch only files and go ahead without it;
    // saving and applying check it before they use it.
    LumiTrackControl* row = m->firstCurrentSegmentPosition(&rowIndex, &barIndex);
    auto save = [&](const std::string& name) {
        switch (menuId) {
            case 10330:
                m->savePosePreset(row, name);
                break;
            case 10331:
                m->savePoseActionPreset(row, name);
                break;
            case 10332:
                m->saveTransitionPreset(row, name);
                break;
            case 10333:
                m->savePathActionPreset(row, name);
                break;
            default:
                m->saveFragmentationPreset(row, name);
                break;
        }
    };
    if (v == kSavePresetValue) {
        std::string name = kind->defaultName;
        if (!askPresetName(name)) return;
        // A typed name is a file name in the category folder: nothing that leaves it.
        if (!isValidPresetName(name) || name[0] == '.') {
            prompts_->notice(
                "\rA preset name cannot contain \"/\", \"\\\" or control characters, "
                "or begin with \".\".");
            return;
        }
        // Replacing keeps the spelling on disk: saving "walk" over an existing "Walk" asks first
        // and then writes "Walk", so no second preset differing only in case appears.
        const std::string existing = existingPresetLike(root, kind->category, name);
        if (!existing.empty()) {
            if (!prompts_->askYesNo("A preset with this name already exists. Replace?")) return;
            name = existing;
        }
        if (row == nullptr) return;
        save(name);
        rebuildPresetMenus();
        return;
    }
    // Accepts 15000 to 17999; other values, such as those of separators or unrelated items, do
    // nothing.
    if (v < kApplyBase || v >= kDeleteBase + kPresetLimit) return;
    std::string name;
    // The name is taken from the menu item rather than from a new folder listing, so the action
    // hits the preset the user saw even if the folder has changed since the menu was built.
    if (!presetMenu->textOfId(v, &name) || name.empty()) return;
    // The blocks are tested from the highest down, which lets each test use only its lower bound:
    // 17004 stops here, 16004 at the rename test, and 15004 falls through to applying.
    if (v >= kDeleteBase) {
        m->deleteAnimationPreset(kind->category, name, true, std::string());
        rebuildPresetMenus();
        return;
    }
    if (v >= kRenameBase) {
        std::string newName = name;
        if (!askPresetName(newName) || newName == name) return;
        if (!isValidPresetName(newName) || newName[0] == '.') {
            prompts_->notice(
                "\rA preset name cannot contain \"/\", \"\\\" or control characters, "
                "or begin with \".\".");
            return;
        }
        // A rename never replaces another preset; a change of letter case renames the preset
        // itself.
        const std::string existing = existingPresetLike(root, kind->category, newName);
        // Renaming "walk" to "Walk" finds "walk", which is the preset itself, and goes ahead.
        // Renaming it to "Run" while "run" exists finds a different preset and is refused.
        if (!existing.empty() && existing != name) {
            prompts_->notice("\rA preset with this name already exists.");
            return;
        }
        m->renameAnimationPreset(kind->category, name, newName);
        rebuildPresetMenus();
        return;
    }
    if (row == nullptr) return;
    switch (menuId) {
        case 10330:
            m->applyPosePreset(row, name);
            break;
        case 10331:
            m->applyPoseActionPreset(row, name);
            break;
        case 10332:
            m->applyTransitionPreset(row, name);
            break;
        case 10333:
            m->applyPathActionPreset(row, name);
            break;
        default:
            m->applyFragmentationPreset(row, name, rebuildFragments);
            break;
    }
    // Applying a preset rewrites values of the segment, so the panel's fields are loaded again.
    showSelectedSegment(-1);
}

// --- parenting ---

std::string LumiAnimControlPanel::parentDisplayText(const std::string& name) {
    // "LeftForearmBone" has 15 characters and is shown as "...ForearmBone". The tail is kept
    // rather than the head, and the length test guarantees that the subtraction cannot go below
    // zero.
    if (name.size() < kWholeNameLimit) return name;
    return "..." + name.substr(name.size() - kShownTail);
}

void LumiAnimControlPanel::fillParentingMenus() {
    LumiTrackManager* m = trackManager();
    LumiTrackControl* row = nullptr;
    if (m == nullptr || !currentSegment(&row, nullptr, nullptr)) return;
    SceneX* scene = m->mainScene();
    // Both menus get the same entries and values, so applyParentChoice can decode a choice the
    // same way for either.
    for (int32_t id : {kPoseParentId, kTransitionParentId}) {
        vlMenu* parentMenu = menu(P::advanced, id);
        if (parentMenu == nullptr) continue;
        // The Object List fills both menus as its rows list the objects, trackers included.
        if (ParentMenuSource* source = parentMenuSource();
            source != nullptr && source->fillParentMenu(*parentMenu, row->track()))
            continue;
        parentMenu->clear();
        parentMenu->addItem("No Parent", kNoParentId);
        parentMenu->addSeparator();
        parentMenu->addItem("Camera", kCameraId);
        if (scene == nullptr) continue;
        // Object items count up from 3 and stay below the external trackers' ids.
        int32_t next = kFirstObjectId;
        bool separated = false;
        for (AnimTrack* track : m->sceneTracks()) {
            // The row's own track is skipped so that its object is not offered as its own parent
            // at the top level; tracks other than object tracks name nothing to attach to here.
            if (track == row->track() || track->trackType() != AnimTrack::kObjectTrack) continue;
            SceneMember* node = scene->findMember(track->trackNode().name());
            auto* dag = dynamic_cast<DAGNode*>(node);
            if (dag == nullptr) continue;
            // The separator is added with the first object found, so a scene without any does not
            // end in a stray line.
            if (!separated) {
                parentMenu->addSeparator();
                separated = true;
            }
            // Walks the hierarchy depth first with an explicit stack. Children are pushed last to
            // first so that they pop in their natural order, directly below their parent. Each
            // level indents by three spaces, six for a grandchild. showParentIn rebuilds this
            // indentation to find an item and applyParentChoice strips it, so the three must
            // agree.
            std::vector<std::pair<DAGNode*, int>> stack{{dag, 0}};
            // Stops before an object's value would reach the tracker block, where it would be read
            // as an external tracker.
            while (!stack.empty() && next < kTrackerBase) {
                auto [n, depth] = stack.back();
                stack.pop_back();
                parentMenu->addItem(
                    (std::string(3 * static_cast<size_t>(depth), ' ') + n->name()).c_str(), next++);
                for (int c = n->childCount(false) - 1; c >= 0; --c)
                    if (DAGNode* child = n->child(c)) stack.emplace_back(child, depth + 1);
            }
        }
    }
}

void LumiAnimControlPanel::showParentIn(vlMenu* parentMenu, const AnimTrackSegment& seg) {
    if (parentMenu == nullptr) return;
    parentMenu->show();
    LumiTrackManager* m = trackManager();
    SceneX* scene = m != nullptr ? m->mainScene() : nullptr;
    const NameHandle& handle = seg.parentNode();
    // An empty handle and a handle without a name both become the empty string, which ends at "No
    // Parent" below.
    const std::string name = handle.isEmpty() || handle.name() == nullptr ? "" : handle.name();
    SceneMember* member =
        scene != nullptr && !name.empty() ? scene->findMember(name.c_str()) : nullptr;
    if (member != nullptr) {
        // The project's main camera counts only when this track manager is the scene manager's
        // own; for another one the scene's first camera stands in. applyParentChoice picks the
        // camera by the same rule, so a choice of "Camera" is shown as "Camera" again.
        Camera* mainCamera = sceneManager() != nullptr && m == sceneManager()->trackManager()
                                 ? sceneManager()->mainCamera()
                                 : (scene->cameraCount() > 0 ? scene->camera(0) : nullptr);
        if (member == mainCamera) {
            parentMenu->selectId(kCameraId);
            parentMenu->setTitle("Camera", true, true);
            return;
        }
        // Item texts carry their indentation and the node's depth is not known here, so depths 0
        // to 9 are tried in turn, up to 27 spaces. The title shows the bare name, shortened if
        // needed.
        for (int level = 0; level < 10; ++level) {
            const std::string text = std::string(3 * static_cast<size_t>(level), ' ') + name;
            if (parentMenu->selectText(text.c_str(), false, false) >= 0) {
                parentMenu->setTitle(parentDisplayText(name).c_str(), true, true);
                return;
            }
        }
        return;
    }
    // Reached only when no scene member has this name.
    if (name.rfind(kTrackerPrefix, 0) == 0) {
        // The tracker number is bounded: digits only, at most four of them.
        const std::string digits = name.substr(std::strlen(kTrackerPrefix));
        const bool valid =
            !digits.empty() && digits.size() <= 4 &&
            std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
        // The digit and length tests come first because std::stoi throws on text without a number
        // or on one too large for an int.
        const int n = valid ? std::stoi(digits) : -1;
        // Keeps the id inside the tracker block: "|ExtTracker12" selects 32012 and is titled
        // "External 12", while 1000 or above falls through to "No Parent".
        if (n >= 0 && n < 1000) {
            parentMenu->selectId(kTrackerBase + n);
            parentMenu->setTitle(("External " + std::to_string(n)).c_str(), true, true);
            return;
        }
    }
    // Covers an empty name, a name no longer found in the scene and a tracker name that fails the
    // checks.
    parentMenu->selectId(kNoParentId);
    parentMenu->setTitle("No Parent", true, true);
}

void LumiAnimControlPanel::applyParentChoice(vlEvent& event, bool fromPoseMenu) {
    LumiTrackManager* m = trackManager();
    if (event.value == kPreEdit) {
        takeTracksCheckpoint();
        return;
    }
    LumiTrackControl* row = nullptr;
    int index = -1;
    AnimTrackSegment* current = nullptr;
    if (m == nullptr || !currentSegment(&row, &index, &current) || row->track() == nullptr) return;
    SceneX* scene = m->mainScene();
    if (scene == nullptr) return;
    // The choice is read from the menu that sent it, whatever its id.
    vlMenu* parentMenu = menu(P::advanced, fromPoseMenu ? kPoseParentId : kTransitionParentId);
    const int32_t value = event.value;
    std::string newName;
    // Turns the menu value into a node name. An empty name stands for no parent from here on, and
    // it is also what remains when the scene has no camera.
    if (value == kCameraId) {
        Camera* camera = sceneManager() != nullptr && m == sceneManager()->trackManager()
                             ? sceneManager()->mainCamera()
                             : (scene->cameraCount() > 0 ? scene->camera(0) : nullptr);
        if (camera != nullptr) newName = camera->name();
    } else if (value >= kTrackerBase && value < kTrackerBase + 1000) {
        newName = kTrackerPrefix + std::to_string(value - kTrackerBase);
    } else if (value >= kFirstObjectId && value < kTrackerBase) {
        std::string text;
        if (parentMenu == nullptr || !parentMenu->textOfId(value, &text)) return;
        // Removes the indentation that fillParentingMenus put before the name; with it the lookup
        // in the scene would fail.
        newName = skipLeadingSpaces(text.c_str());
    } else if (value != kNoParentId) {
        return;
    }
    // One choice is one undo level: the menu sends no notice before it.
    takeTracksCheckpoint();
    // Read before the evaluations at other frames below, so the pose branch can return to the
    // frame the user was on.
    const double remembered = m->sceneCurrentFrame();
    const bool shift = event.shift;
    const std::vector<AnimTrackSegment*>& segments = row->track()->segments();
    // A plain choice covers the whole track; with Shift it covers only the selected range, and
    // setParent is told which case it is through its last argument.
    int first = 0;
    int last = static_cast<int>(segments.size()) - 1;
    if (shift) {
        first = row->firstSelectedSegment();
        last = row->lastSelectedSegment();
        if (first < 0 || last < first) return;
    }
    last = std::min(last, static_cast<int>(segments.size()) - 1);
    // Also catches a track without segments, where last is -1 and indexing would be out of bounds.
    if (first < 0 || first > last) return;
    // Correction between where the previous segment's parent stands and the parent matrix that
    // segment stored. If that parent stands at x = 5 and the stored matrix says 7, k is a shift of
    // 2; a new parent at x = 10 then gives 12. It stays the identity for the first segment or when
    // the previous one has no usable parent.
    Matrix4 k = Matrix4::identity();
    AnimTrackSegment* firstSeg = segments[static_cast<size_t>(first)];
    if (first > 0) {
        const AnimTrackSegment* previous = segments[static_cast<size_t>(first - 1)];
        const char* previousName =
            previous->parentNode().isEmpty() ? nullptr : previous->parentNode().name();
        if (auto* node = previousName != nullptr
                             ? dynamic_cast<DAGNode*>(scene->findMember(previousName))
                             : nullptr) {
            // The scene is evaluated at the previous segment's last frame before the world matrix
            // is read, so the matrix belongs to the moment the two segments meet.
            m->updateAnimation(previous->endFrame(), true, 0, true);
            const Matrix4 world = node->worldMatrix();
            // A collapsed parent has no inverse: no correction rather than a wild one.
            if (std::abs(determinant(world)) > 1e-12)
                k = Matrix4::multiply(Matrix4::inverseOf(world), previous->parentMatrix());
        }
    }
    // Must follow the reading above and precede the one below: the new parent's world matrix has
    // to be that of the first changed segment's start.
    m->updateAnimation(firstSeg->startFrame(), true, 0, true);
    NameHandle handle;
    if (!newName.empty()) handle = NameHandle(scene->nameTable(), newName.c_str());
    // Remains the identity for no parent and for names without a scene node, such as external
    // trackers.
    Matrix4 matrix = Matrix4::identity();
    if (auto* node =
            !newName.empty() ? dynamic_cast<DAGNode*>(scene->findMember(newName.c_str())) : nullptr)
        matrix = Matrix4::multiply(node->worldMatrix(), k);
    // The segments share one matrix, taken at the start of the first; it is not worked out again
    // for later ones. Each is recomputed right after its parent changes.
    for (int i = first; i <= last; ++i) {
        segments[static_cast<size_t>(i)]->setParent(&handle, matrix, !shift);
        m->recomputeTrack(row->track(), i);
    }
    // The fields are loaded from the first changed segment, through the loader that matches the
    // menu used.
    if (fromPoseMenu) {
        loadPoseValues(firstSeg);
        m->updateAnimation(remembered, true, 0, true);
    } else {
        loadTransitionValues(row, firstSeg);
        m->updateAnimation(m->sceneCurrentFrame(), true, 0, true);
    }
    refreshPreview(0);
}
