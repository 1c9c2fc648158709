// The timeline panel's animation preset menus and TRY buttons: the menus listed from the preset
// folders, applying, appending, saving, renaming and deleting presets, and TRY walking a
// shuffled order of them. The track manager reads and writes the files; every change to a track
// is one undo level taken after the preset has been read whole.
#include "app/anim_panels/timeline_presets.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "anim/anim_track.h"
#include "anim/track_segment.h"
#include "app/anim_panels/timeline_panel.h"
#include "app/dialogs/lumi_prompts.h"
#include "core/alert_message.h"
#include "core/random_uniform.h"
#include "platform/clock.h"
#include "scene/scene_x.h"
#include "scene/undo_checkpoints.h"
#include "timeline/animation_presets.h"
#include "timeline/timeline_rows.h"
#include "timeline/track_manager.h"
#include "toolkit/controls/vl_button.h"
#include "toolkit/controls/vl_menu.h"
#include "toolkit/controls/vl_timeline.h"
#include "toolkit/vl_event.h"

namespace timeline_presets {

// Only 0 gives the object folder; any other number gives the camera folder.
const char* folderOfKind(int kind) {
    return kind == 0 ? kObjectAnimations : kCameraAnimations;
}

// Fits the shuffled order to a list of n presets without starting the walk again. An empty order
// is filled and shuffled, an equal count changes nothing, a longer list gets its new indexes at
// the end unshuffled, and a shorter one loses the indexes that no longer exist. After the call the
// entries are the numbers 0 to n - 1, each once.
void TryOrder::update(int n, int32_t seed) {
    n = std::max(0, n);
    const int m = count();
    if (m == 0) {
        // The drawn number is dropped: this call is there for the seed, and the draws below pass
        // 0.
        randomUniform(seed);
        for (int i = 0; i < n; ++i)
            entries_.push_back(i);
        if (n > 1) {
            // k % n visits each slot ten times, so every entry gets several chances to move.
            for (int k = 0; k < 10 * n; ++k) {
                // With n = 4 the draw is scaled by 5: 0.5 gives 2 and swaps with slot 2, while 0.9
                // gives 4, which is outside the entries and must not be used as an index.
                const int j = static_cast<int>(randomUniform(0) * static_cast<float>(n + 1));
                // A draw of n leaves the pass without a swap.
                if (j < n) std::swap(entries_[k % n], entries_[j]);
            }
        }
        position_ = 0;
        return;
    }
    if (m == n) return;
    if (m < n) {
        for (int i = m; i < n; ++i)
            entries_.push_back(i);
    } else {
        // Runs from the back so that an erase shifts only entries already examined. With the order
        // 2, 0, 3, 1, position 2 and n = 3, the 3 is erased, the order becomes 2, 0, 1 and the
        // position drops to 1.
        for (int i = m - 1; i >= 0; --i) {
            if (entries_[i] < n) continue;
            entries_.erase(entries_.begin() + i);
            if (i == position_) --position_;
        }
    }
    // Emptying the list leaves the position at -1; the next update that finds presets starts a new
    // shuffle at 0.
    if (position_ >= count()) position_ = count() - 1;
}

// The position names the entry to play next, so the one played last is at position - 1 and the one
// before it at position - 2. With five entries, position 3 goes to 1, position 1 wraps to 4, and
// position 0, reached after playing entry 4, goes to 3. With a single entry the result is held at
// 0.
void TryOrder::stepBack() {
    int p = position_ - 2;
    if (p == -1)
        p = count() - 1;
    else if (p < -1)
        p = count() - 2;
    position_ = std::max(0, p);
}

void TryOrder::advance() {
    ++position_;
    if (position_ >= count()) position_ = 0;
}

// Gives the entry without moving on; advance does that once the preset has been placed. The clamp
// turns a position of -1, which update can leave, into the first entry. Callers must test for an
// empty order first, since -1 is no preset index.
int32_t TryOrder::next() const {
    if (entries_.empty()) return -1;
    const int p = std::clamp(position_, 0, count() - 1);
    return entries_[p];
}

// The text is both the proposal shown and the result. It changes only on a confirmed, non-empty
// answer, so after false the caller still has what it passed in.
bool PresetPrompts::askText(const char* caption, const char* prompt, std::string& text) {
    std::string answer;
    if (!askTextInput(hostWindowOf(timelinePanel()), caption, prompt, -1, text, answer) ||
        answer.empty())
        return false;
    text = answer;
    return true;
}

bool PresetPrompts::askYesNo(const char* question) {
    const char* const buttons[] = {"Yes", "No"};
    // The answer is the index of the button: 0 is Yes, and everything else counts as No.
    return askTimelineQuestion(question, buttons, 2) == 0;
}

}  // namespace timeline_presets

namespace timeline_presets_detail {

using namespace timeline_presets;

struct KindTexts {
    const char* heading;
    const char* text;
    const char* tryHeading;
    const char* tryText;
};

// Indexed by kind, 0 for objects and 1 for the camera, like the position arrays below and the
// kinds of the preset state; the order of the entries must stay the same in all of them.
constexpr KindTexts kTexts[2] = {
    {"This menu contains animation presets\rfor Objects",
     "A preset is applied to all objects on a\rsingle animation track.\r\rOnce a preset is "
     "applied the Pose and\rTransition controls can be changed to\rcustomize the animation."
     "\r\rIf you have tweaked your objects be sure\rto use the \xc3\x92Set As Starting "
     "Position\xc3\x93"
     "\rcommand from this menu before applying\ra preset.\r\rIf an Object Animation looks "
     "off-center,\rdelete the camera track and re-apply the\rObject Animation.",
     "The Object Animation TRY button",
     "Pressing this button chooses a preset at\rrandom from the list of Object Animations.\r\r"
     "Holding Option/Alt when clicking TRY will\rstep in reverse through the animations\r"
     "previously selected by the TRY button."},
    {"This menu contains animation presets for\rthe Camera",
     "It\xc3\x95s best not to mix Camera Animation\rpresets with Object Animation "
     "presets.\r\rCamera "
     "Poses are usually one frame long.\r\rYou can easily select one-frame poses by\rselecting "
     "a transition segment next to the\rtarget pose, and then using the left/right\rarrow keys "
     "on your keyboard to step the\rselection to the left or right.",
     "The Camera Animation TRY button",
     "Pressing this button chooses a preset at\rrandom from the list of Camera Animations.\r\r"
     "Holding Option/Alt when clicking TRY will\rstep in reverse through the animations\r"
     "previously selected by the TRY button."},
};

// Menus at (200, 7) and (435, 7), 160 x 25; TRY buttons at 370 and 605, 40 x 25.
constexpr int kMenuLeft[2] = {200, 435};
// A menu ends 10 before its button: 200 + 160 = 360 against 370, and 435 + 160 = 595 against 605.
// Moving one array means moving the other.
constexpr int kTryLeft[2] = {370, 605};
constexpr int kTop = 7;
constexpr int kHeight = 25;

int trackTypeOfKind(int kind) {
    return kind == 0 ? AnimTrack::kObjectTrack : AnimTrack::kCameraTrack;
}

// Accepts a null row and a row without a track, so that callers can pass on the result of a row
// lookup untested.
bool rowIs(const LumiTrackControl* row, int type) {
    return row != nullptr && row->track() != nullptr && row->track()->trackType() == type;
}

int32_t tickSeed() {
    // Keeps the low 32 bits of the clock; going through the unsigned type makes the cut explicit,
    // and the seed may come out negative.
    return static_cast<int32_t>(static_cast<uint32_t>(plat::monotonicMillis()));
}

// The entry of a listed id, or -1 when the id is outside the lists built last.
int entryOf(int32_t value, size_t count) {
    // Ids are dealt out in blocks of kBlockSize from kApplyBase, so the remainder is the entry
    // within its block: kApplyBase + 2 * kBlockSize + 7 gives 7. This needs every block to start a
    // whole number of blocks after kApplyBase.
    const int i = (value - kApplyBase) % kBlockSize;
    return i >= 0 && static_cast<size_t>(i) < count ? i : -1;
}

}  // namespace timeline_presets_detail

using namespace timeline_presets;
using namespace timeline_presets_detail;

// Needs presets_ to exist, unlike the methods below, which test for it. The controls are owned by
// the kind's state, and the menus have a title but no items until rebuildPresetMenus fills them.
void LumiAnimTimelinePanel::makePresetControls() {
    // Static because both buttons are given its address, which must stay valid after this method
    // returns.
    static const vlColor tryFace(0xDBDB, 0xA6A6, 0xA6A6, vlColor::kModelRGB);
    for (int kind = 0; kind < 2; ++kind) {
        PresetKindState& k = presets_->kinds[kind];
        const int32_t menuId = kind == 0 ? kObjectMenuId : kCameraMenuId;
        const int left = kMenuLeft[kind];
        k.menu = std::make_unique<vlMenu>(vlRect(left, kTop, left + 160, kTop + kHeight), this,
                                          menuId, false, false, false, nullptr, false);
        k.menu->setTitle(folderOfKind(kind), false, false);
        k.menu->setTooltip(kTexts[kind].heading, false);
        k.menu->setTooltipText(kTexts[kind].text, false);
        const int tryLeft = kTryLeft[kind];
        k.tryButton = std::make_unique<vlButton>(
            vlRect(tryLeft, kTop, tryLeft + 40, kTop + kHeight), this, "TRY",
            kind == 0 ? kObjectTryId : kCameraTryId, false, &tryFace);
        k.tryButton->setTooltip(kTexts[kind].tryHeading, false);
        k.tryButton->setTooltipText(kTexts[kind].tryText, false);
    }
}

void LumiAnimTimelinePanel::layoutPresetControls() {
    if (presets_ == nullptr) return;
    for (int kind = 0; kind < 2; ++kind) {
        PresetKindState& k = presets_->kinds[kind];
        if (k.menu != nullptr)
            k.menu->setBounds(vlRect(kMenuLeft[kind], kTop, kMenuLeft[kind] + 160, kTop + kHeight));
        if (k.tryButton != nullptr)
            k.tryButton->setBounds(
                vlRect(kTryLeft[kind], kTop, kTryLeft[kind] + 40, kTop + kHeight));
    }
}

// Only the camera's menu and button follow the lock state, and it is read from the first row,
// where the camera track stands. With no first row, or one without a track, they are enabled.
void LumiAnimTimelinePanel::enablePresetControls() {
    if (presets_ == nullptr || manager_ == nullptr) return;
    const LumiTrackControl* first = manager_->trackRowAt(0);
    const bool disabled =
        first != nullptr && first->track() != nullptr && manager_->lockStateOfRow(first) == 2;
    PresetKindState& camera = presets_->kinds[1];
    for (vlControl* c : {static_cast<vlControl*>(camera.menu.get()),
                         static_cast<vlControl*>(camera.tryButton.get())}) {
        // Controls already in the wanted state are left alone, so repeated calls cause no needless
        // change.
        if (c == nullptr || c->isDisabled() == disabled) continue;
        if (disabled)
            c->disable();
        else
            c->enable();
    }
}

// Lists both menus afresh from the folders. Names, paths, category paths and submenu pointers are
// all replaced, so a caller that needs one of them afterwards must copy it first, and an index
// taken before may mean another entry.
void LumiAnimTimelinePanel::rebuildPresetMenus() {
    if (presets_ == nullptr) return;
    const std::string root = manager_ != nullptr ? manager_->presetRoot() : std::string();
    for (int kind = 0; kind < 2; ++kind) {
        PresetKindState& k = presets_->kinds[kind];
        if (k.menu == nullptr) continue;
        vlMenu& menu = *k.menu;
        const int32_t menuId = kind == 0 ? kObjectMenuId : kCameraMenuId;
        auto submenu = [&menu, menuId]() {
            // Submenu choices reach the panel under the menu's own id.
            return new vlMenu(vlRect(0, 0, 0, 0), &menu, menuId, false, false, true, nullptr,
                              false);
        };
        menu.clear();
        // The camera menu has no such submenu and does not set the pointer again; without the
        // reset it could keep one from before clear().
        k.saveInto = nullptr;
        if (kind == 0) {
            menu.addItem("Add Object Pose", kAddPoseItem);
            menu.addItem("Set As Starting Position", kSetStartItem);
            menu.addItem("Reverse Arch Direction", kReverseArchItem);
            menu.addSeparator();
            k.saveInto = submenu();
            menu.addSubmenu("Save Preset Into...", k.saveInto);
        } else {
            menu.addItem("Add Camera Pose", kAddPoseItem);
            menu.addSeparator();
            menu.addItem("Save Preset...", kSavePresetItem);
        }
        k.rename = submenu();
        menu.addSubmenu("Rename Preset...", k.rename);
        k.remove = submenu();
        menu.addSubmenu("Delete Preset", k.remove);
        k.append = submenu();
        menu.addSubmenu("Append Preset", k.append);
        menu.addSeparator();

        // The listing caps every block at 1000 entries, so that no id reaches the next block.
        PresetListing listed;
        if (manager_ != nullptr) listed = manager_->listAnimationPresets(folderOfKind(kind));
        k.names = std::move(listed.names);
        k.paths = std::move(listed.paths);
        // Names and paths are used as pairs under one index; the shorter list sets the limit, so
        // that neither is read past its end.
        const int n = static_cast<int>(std::min(k.names.size(), k.paths.size()));
        // The preset chosen last is repeated above the full list under the same id, so both items
        // do the same. It is matched by path, and one that has left the folder simply gets no
        // item.
        if (!k.lastText.empty()) {
            for (int i = 0; i < n; ++i) {
                if (k.paths[i] != k.lastPath) continue;
                menu.addItem(k.names[i].c_str(), kApplyBase + i);
                menu.addSeparator();
            }
        }
        if (kind == 0) {
            const std::string folder = root + "/" + folderOfKind(kind);
            // Entry 0 is the object folder itself and belongs to the item that makes a new
            // category. Category j is stored at j + 1 and gets the id kSaveIntoBase + 1 + j, so
            // the third category, j = 2, leads back to categoryPaths[3].
            presets_->categoryPaths.assign(1, folder);
            k.saveInto->addItem("New Preset Category...", kSaveIntoBase);
            // One less than a block, because the new category item has already taken the first id.
            const PresetListing categories = listPresetCategories(folder, kBlockSize - 1);
            for (size_t j = 0; j < categories.names.size(); ++j) {
                k.saveInto->addItem(categories.names[j].c_str(),
                                    kSaveIntoBase + 1 + static_cast<int32_t>(j));
                presets_->categoryPaths.push_back(categories.paths[j]);
            }
        }
        // One index serves all four blocks, so entryOf finds the same name and path whichever of
        // the menus the id came from.
        for (int i = 0; i < n; ++i) {
            const char* name = k.names[i].c_str();
            menu.addItem(name, kApplyBase + i);
            k.rename->addItem(name, kRenameBase + i);
            k.remove->addItem(name, kDeleteBase + i);
            k.append->addItem(name, kAppendBase + i);
        }
        // The seed matters only while the order is empty; otherwise TRY goes on from where it was
        // after every rebuild.
        k.order.update(n, tickSeed());
    }
}

// The name goes in as the proposal and comes out as the answer, and is left alone on cancel. It is
// cut to 255 bytes, not characters, so a long name in a multi-byte encoding may lose part of its
// last character.
bool LumiAnimTimelinePanel::askPresetName(std::string& name) {
    std::string text = name;
    if (!presets_->prompts->askText("Save Preset", "Enter Preset Name:", text) || text.empty())
        return false;
    name = text.substr(0, 255);
    return true;
}

bool LumiAnimTimelinePanel::askCategoryName(std::string& name) {
    std::string text = name;
    if (!presets_->prompts->askText("New Preset Category", "Enter Category Name:", text) ||
        text.empty())
        return false;
    name = text.substr(0, 255);
    return true;
}

// True means that the event belonged to the preset controls, even if nothing came of it; false
// leaves it to the caller. The Alt state matters only to the TRY buttons.
bool LumiAnimTimelinePanel::handlePresetIds(vlEvent& event) {
    switch (event.id) {
        case kObjectMenuId:
            handlePresetCommand(event, kObjectAnimations, 0);
            return true;
        case kCameraMenuId:
            handlePresetCommand(event, kCameraAnimations, 1);
            return true;
        case kObjectTryId:
            tryPreset(0, event.alt);
            return true;
        case kCameraTryId:
            tryPreset(1, event.alt);
            return true;
        default:
            return false;
    }
}

// Finds the row a preset command works on: the first selected row if its type fits. Otherwise an
// object command alerts and gives null, while a camera command falls back on the first row, adding
// a camera track if none is there, and selects it. addedCamera, when given, is always set, and is
// true only if the track was made here.
LumiTrackControl* LumiAnimTimelinePanel::presetRow(int kind, bool* addedCamera) {
    if (addedCamera != nullptr) *addedCamera = false;
    if (manager_ == nullptr) return nullptr;
    const int index = manager_->firstSelectedRowIndex(true);
    LumiTrackControl* row = index >= 0 ? manager_->trackRowAt(index) : nullptr;
    if (rowIs(row, trackTypeOfKind(kind))) return row;
    if (kind == 0) {
        alertMessage(kSelectObjectTrack, this);
        return nullptr;
    }
    LumiTrackControl* first = manager_->trackRowAt(0);
    if (!rowIs(first, AnimTrack::kCameraTrack)) {
        // The track is a step of the choice: the choice's level comes first, so that the track's
        // and the preset's fold into it.
        takeChoiceLevel();
        sendCommand(kTrackMenuId, kAddCameraTrackValue, kEventCommand);
        // Read again, because the command may have put another row in first place.
        first = manager_->trackRowAt(0);
        // A scene without a camera gets no camera track: nothing to act on.
        if (!rowIs(first, AnimTrack::kCameraTrack)) return nullptr;
        if (addedCamera != nullptr) *addedCamera = true;
    }
    manager_->selectTrackRows(first, 0, false, true);
    return first;
}

// Must be called before the step it covers, so that the level holds the scene as it was. A scene
// without a camera takes no level here.
void LumiAnimTimelinePanel::takeChoiceLevel() {
    SceneX* scene = manager_->mainScene();
    if (scene != nullptr && scene->cameraCount() > 0) manager_->takePresetUndoLevel();
}

// Carries out a choice from either menu, and from TRY, which sends the same ids. Values below
// kApplyBase are the fixed commands and need a row; values from there up to kBlocksEnd name an
// entry of a list. Whatever the outcome, a cancelled question included, the segment sequence is
// repaired and the timeline refreshed at the end.
void LumiAnimTimelinePanel::handlePresetCommand(vlEvent& event, const char* folder, int kind) {
    const int32_t v = event.value;
    if (v == vlControl::kChangeBegins || presets_ == nullptr || manager_ == nullptr) return;
    if (kind != 0 && kind != 1) return;
    // The user's one choice is one undo level, whatever steps it takes (a camera track added
    // first, the starting positions set, the preset placed).
    UndoAction level(UndoAction::Level::firstRecorded, manager_->mainScene());
    stopPlayback();
    PresetKindState& k = presets_->kinds[kind];
    if (v < kApplyBase) {
        bool added = false;
        LumiTrackControl* row = presetRow(kind, &added);
        if (row != nullptr) {
            // With no segment selected the row itself is selected, so that the command sent next
            // finds a target.
            if (!row->hasSelectedSegment()) row->setSelected(true);
            if (v == kReverseArchItem) {
                sendCommand(kReverseArchItem, 0, kEventCommand);
            } else if (v == kAddPoseItem) {
                // When presetRow has just made the camera track, that already answers the request
                // for a camera pose; only a track that existed before gets a further one.
                if (!added) {
                    sendCommand(kAddPoseItem, 0, kEventCommand);
                    manager_->syncSelectionToTimeline();
                }
            } else if (v == kSetStartItem) {
                sendCommand(kSetStartItem, 0, kEventCommand);
            } else if (v == kSavePresetItem) {
                savePresetByName(kind, folder);
            }
        }
    } else if (v < kBlocksEnd) {
        // The tests below rely on the blocks lying in the order apply, rename, delete, append,
        // save into. Only the last is counted against the category paths; the others index the
        // names and paths.
        const int i = entryOf(v, v >= kSaveIntoBase ? presets_->categoryPaths.size()
                                                    : std::min(k.paths.size(), k.names.size()));
        // An id of a list built before the folders changed acts on nothing.
        if (i >= 0 && !(v >= kSaveIntoBase && kind != 0)) {
            if (v < kRenameBase) {
                // Noted before the rebuild below, which clears the menu the text is read from and
                // uses both values to repeat this preset at the top.
                k.lastText.clear();
                k.menu->textOfId(v, &k.lastText);
                k.lastPath = k.paths[i];
            }
            std::string name;
            if (v >= kSaveIntoBase) {
                rebuildPresetMenus();
                savePresetInto(i);
            } else {
                // Copies, because the rebuild replaces both lists.
                name = k.names[i];
                const std::string path = k.paths[i];
                rebuildPresetMenus();
                // The menus were listed again: the entry is looked up by its path.
                const auto at = std::find(k.paths.begin(), k.paths.end(), path);
                // If a preset listed earlier has gone from the folder, entry 4 is now entry 3. If
                // the chosen one itself has gone, the result is -1 and nothing is done.
                const int now = at == k.paths.end() ? -1 : static_cast<int>(at - k.paths.begin());
                if (now >= 0) {
                    if (v < kRenameBase)
                        applyPreset(kind, now, name, folder);
                    else if (v < kDeleteBase)
                        renamePreset(kind, now, name, folder);
                    else if (v < kAppendBase) {
                        manager_->deleteAnimationPreset(folder, name, true, path);
                        rebuildPresetMenus();
                    } else {
                        appendPreset(kind, now, name, folder);
                    }
                }
            }
        }
    }
    manager_->repairSegmentSequence();
    manager_->refreshTimeline(nullptr);
}

void LumiAnimTimelinePanel::savePresetByName(int kind, const char* folder) {
    PresetKindState& k = presets_->kinds[kind];
    std::string name = "Camera Preset";
    if (!askPresetName(name)) return;
    // The typed name becomes part of a path, so it is checked before the folder is searched or
    // anything is written.
    const std::string refusal = typedPresetNameRefusal(name);
    if (!refusal.empty()) {
        alertMessage(refusal.c_str(), this);
        return;
    }
    // A clash with an item of the menu or, without regard to case, with a file of the folder;
    // replacing a file keeps its name, so that no two presets differ in case alone.
    const std::string existing = presetEntryLike(manager_->presetRoot() + "/" + folder, name);
    if (k.menu->indexOfText(name.c_str()) >= 0 || !existing.empty()) {
        if (!presets_->prompts->askYesNo(kReplaceQuestion)) return;
        // Typing "orbit" over a file called "Orbit" saves to "Orbit". If only a menu text clashed,
        // the typed name stays.
        if (!existing.empty()) name = existing;
    }
    manager_->saveAnimationPresetAs(folder, name);
    rebuildPresetMenus();
}

// Entry 0 makes a new category folder; every other entry saves an object preset into the category
// at that index.
void LumiAnimTimelinePanel::savePresetInto(int entry) {
    // Checked again because the menus have been rebuilt since the entry was worked out, and the
    // list may be shorter now.
    if (entry < 0 || static_cast<size_t>(entry) >= presets_->categoryPaths.size()) return;
    // A copy, since rebuilding the menus refills categoryPaths.
    const std::string folder = presets_->categoryPaths[entry];
    std::string name = entry == 0 ? "New Preset Category" : "Object Preset";
    if (!(entry == 0 ? askCategoryName(name) : askPresetName(name))) return;
    const std::string refusal = typedPresetNameRefusal(name);
    if (!refusal.empty()) {
        alertMessage(refusal.c_str(), this);
        return;
    }
    if (entry == 0) {
        std::error_code ec;
        // With the error code a failure is reported in an alert instead of thrown. A category that
        // already exists is not an error, and its contents stay.
        std::filesystem::create_directories(std::filesystem::path(folder) / name, ec);
        if (ec) alertMessage(("\rThe category could not be made: " + ec.message()).c_str(), this);
        rebuildPresetMenus();
        return;
    }
    const std::string existing = presetEntryLike(folder, name);
    if (!existing.empty()) {
        if (!presets_->prompts->askYesNo(kReplaceQuestion)) return;
        name = existing;
    }
    manager_->saveAnimationPreset(folder + "/" + name);
    rebuildPresetMenus();
}

void LumiAnimTimelinePanel::renamePreset(int kind, int entry, const std::string& name,
                                         const char* folder) {
    // The path, not the name, identifies the preset from here on; it is copied because the rebuild
    // at the end replaces the list.
    const std::string path = presets_->kinds[kind].paths[entry];
    std::string newName = name;
    // A cancelled question and an unchanged name both end here, with nothing touched.
    if (!askPresetName(newName) || newName == name) return;
    const std::string refusal = typedPresetNameRefusal(newName);
    if (!refusal.empty()) {
        alertMessage(refusal.c_str(), this);
        return;
    }
    // The track manager refuses a name another preset of the folder bears: a rename never
    // replaces a preset.
    if (manager_->renameAnimationPreset(folder, name, newName, path) == 0) {
        PresetKindState& k = presets_->kinds[kind];
        // If the preset chosen last is the one renamed, the remembered path and text follow it,
        // from "Spin/Fast" to "Spin/Slow" for example. With the old path the rebuild would find no
        // match and drop it from the top of the menu.
        if (k.lastPath == path) {
            k.lastPath = (std::filesystem::path(path).parent_path() / newName).string();
            k.lastText = newName;
        }
    }
    rebuildPresetMenus();
}

// Replaces the contents of the row's track with the preset, then sets the visible and work ranges,
// selects the result and asks for playback. The row is kept by index and fetched again after each
// step that may rebuild the rows, since an older pointer might no longer be valid.
void LumiAnimTimelinePanel::applyPreset(int kind, int entry, const std::string& name,
                                        const char* folder) {
    PresetKindState& k = presets_->kinds[kind];
    const std::string path = k.paths[entry];
    LumiTrackControl* row = presetRow(kind, nullptr);
    if (row == nullptr) return;
    const int rowIndex = manager_->indexOfTrackRow(row);
    if (!manager_->confirmConvertTrack(rowIndex)) return;
    row = manager_->trackRowAt(rowIndex);
    if (row == nullptr || row->track() == nullptr) return;
    // The question is put only for a track with a single bar whose poses have been tweaked. The
    // undo level is taken before the starting positions change, so that undo brings the tweaks
    // back too.
    if (row->barCount() == 1 && row->track()->hasPoseTweaks() &&
        presets_->prompts->askYesNo(kStartingPositionsQuestion)) {
        takeChoiceLevel();
        sendCommand(kSetStartItem, 0, kEventCommand);
    }
    row = manager_->trackRowAt(rowIndex);
    if (row == nullptr) return;
    manager_->selectTrackRows(row, 0, false, true);
    // Read whole first, then one undo level, the track cleared and the preset placed; a preset
    // that does not apply leaves the track as it was.
    if (manager_->replaceTrackWithPreset(name, folder, path) != 0) return;
    // Reached after a successful placement only, so a preset that failed stays next in the order.
    // A choice from the menu moves the order on as well, not just TRY.
    k.order.advance();
    row = manager_->trackRowAt(rowIndex);
    manager_->setSceneVisibleFrameStart(0);
    manager_->setSceneVisibleFrameEnd(manager_->sceneFrameEnd());
    // The scene's whole range serves as the work area when the row has no bars to measure.
    int workStart = manager_->sceneFrameStart();
    int workEnd = manager_->sceneFrameEnd();
    if (row != nullptr && row->barCount() > 0) {
        const AnimTrackSegment* first = row->segmentControl(0)->segment();
        const AnimTrackSegment* last = row->segmentControl(row->barCount() - 1)->segment();
        if (first != nullptr && last != nullptr) {
            workStart = first->startFrame();
            // The end frame is inclusive: a last segment starting at 40 with a length of 10 ends
            // at 49.
            workEnd = last->startFrame() + last->length() - 1;
        }
    }
    manager_->setSceneWorkFrameStart(workStart);
    manager_->setSceneWorkFrameEnd(workEnd);
    // The ranges must all be set before this sync, and the ruler and layout come after it so that
    // they use the new values.
    manager_->syncTimelineRange(nullptr);
    if (tracks_ != nullptr) {
        tracks_->syncRuler();
        tracks_->layout();
    }
    setCurrentFrame(manager_->sceneFrameStart(), true);
    if (LumiTrackControl* again = manager_->trackRowAt(rowIndex)) {
        manager_->selectTrackRows(again, 0, false, true);
        // The preset's first segment, where the animation starts, is the one the Animation
        // Controls show: what the preset made can be changed at once, not after a search for a
        // bar to click.
        if (again->barCount() > 0)
            manager_->selectSegment(again->segmentControl(0), true, false, true);
    }
    // Playback is only requested here; playPendingWorkArea acts on the flag and clears it, once
    // the ranges and the selection are in place.
    presets_->playWorkAreaPending = true;
    onIdle();
}

// Places the preset behind the track's last segment by moving the current frame there for the time
// of the call. The conversion question comes first, and the row is fetched again after it.
void LumiAnimTimelinePanel::appendPreset(int kind, int entry, const std::string& name,
                                         const char* folder) {
    const std::string path = presets_->kinds[kind].paths[entry];
    LumiTrackControl* row = presetRow(kind, nullptr);
    if (row == nullptr) return;
    const int rowIndex = manager_->indexOfTrackRow(row);
    if (!manager_->confirmConvertTrack(rowIndex)) return;
    row = manager_->trackRowAt(rowIndex);
    if (row == nullptr) return;
    // Whole frames only: 12.7 is remembered as 12, and that is the frame restored.
    const int remembered = static_cast<int>(std::trunc(manager_->sceneCurrentFrame()));
    int frame = manager_->sceneFrameStart();
    if (row->barCount() > 0) {
        const AnimTrackSegment* last = row->segmentControl(row->barCount() - 1)->segment();
        // The first free frame, without the - 1 used for a work area: start 40 and length 10 give
        // 50. An empty row starts at the scene's first frame.
        if (last != nullptr) frame = last->startFrame() + last->length();
    }
    setCurrentFrame(frame, false);
    manager_->selectTrackRows(row, 0, false, true);
    manager_->appendPresetToTrack(name, folder, path);
    // Put back whether or not the preset could be appended.
    setCurrentFrame(remembered, false);
}

// Settles which row is meant, then sends the next entry of the shuffled order as if it had been
// chosen from the menu. Placing the preset moves the order on, so nothing is advanced here.
void LumiAnimTimelinePanel::tryPreset(int kind, bool alt) {
    if (presets_ == nullptr || manager_ == nullptr) return;
    // The camera track TRY adds and the preset it applies: one level.
    UndoAction level(UndoAction::Level::firstRecorded, manager_->mainScene());
    stopPlayback();
    PresetKindState& k = presets_->kinds[kind];
    const LumiMultiTrackControl* control = manager_->timelineControl();
    const int rows = control != nullptr ? control->rowCount() : 0;
    if (kind == 0) {
        LumiTrackControl* row = nullptr;
        // With a single object track, alone or below the camera's, there is no doubt which one is
        // meant, so it is selected for the user. Any other set of rows needs a selection.
        if (rows == 1 && rowIs(manager_->trackRowAt(0), AnimTrack::kObjectTrack)) {
            row = manager_->trackRowAt(0);
        } else if (rows == 2 && rowIs(manager_->trackRowAt(0), AnimTrack::kCameraTrack) &&
                   rowIs(manager_->trackRowAt(1), AnimTrack::kObjectTrack)) {
            row = manager_->trackRowAt(1);
        }
        if (row != nullptr) {
            manager_->selectTrackRows(row, 0, false, true);
        } else {
            const int index = manager_->firstSelectedRowIndex(true);
            row = index >= 0 ? manager_->trackRowAt(index) : nullptr;
            if (row == nullptr) {
                alertMessage(kSelectObjectTrack, this);
                return;
            }
        }
        // The order is as long as the list of presets, so an empty one means that none were found.
        // It must be caught before next() is used, as its -1 would give an id just below the apply
        // block.
        if (k.order.empty()) {
            alertMessage(kNoAnimationPresets, this);
            return;
        }
        if (!rowIs(row, AnimTrack::kObjectTrack)) {
            alertMessage(kSelectObjectTrackAgain, this);
            return;
        }
    } else {
        if (k.order.empty()) {
            alertMessage(kNoCameraPresets, this);
            return;
        }
        // The camera row is always the first: made when missing, then selected alone.
        if (!rowIs(manager_->trackRowAt(0), AnimTrack::kCameraTrack)) {
            takeChoiceLevel();
            sendCommand(kTrackMenuId, kAddCameraTrackValue, kEventCommand);
        }
        LumiTrackControl* first = manager_->trackRowAt(0);
        if (!rowIs(first, AnimTrack::kCameraTrack)) return;
        manager_->selectTrackRows(first, 0, false, true);
    }
    // Say presets have been played from slots 0, 1 and 2, so the position is 3. Alt moves it to 1,
    // slot 1 is played and the position becomes 2; the next Alt plays slot 0.
    if (alt) k.order.stepBack();
    sendCommand(kind == 0 ? kObjectMenuId : kCameraMenuId, kApplyBase + k.order.next(),
                kEventCommand);
}

void LumiAnimTimelinePanel::playPendingWorkArea() {
    if (presets_ == nullptr || !presets_->playWorkAreaPending) return;
    // Cleared before the command is sent, so that a call arriving while it runs finds nothing
    // pending and does not start playback twice.
    presets_->playWorkAreaPending = false;
    sendCommand(kPlayWorkAreaId, 0, kEventCommand);
}
