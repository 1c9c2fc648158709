// Animation preset files of the track manager: saving a track preset, deleting presets and
// reading a track preset back.
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <unordered_map>

#include "anim/anim_globals.h"
#include "anim/anim_group.h"
#include "anim/anim_pose.h"
#include "anim/anim_track.h"
#include "anim/anim_transition.h"
#include "anim/element_cache.h"
#include "anim/sim_records.h"
#include "anim/text_element_groups.h"
#include "anim/track_segment.h"
#include "core/a_file_io.h"
#include "core/alert_message.h"
#include "core/command_io.h"
#include "core/dyn_array.h"
#include "core/gathered_notices.h"
#include "scene/camera.h"
#include "scene/camera_x.h"
#include "scene/node_transform.h"
#include "scene/object.h"
#include "scene/scene_x.h"
#include "scene/undo_checkpoints.h"
#include "scene/undo_history.h"
#include "timeline/animation_presets.h"
#include "timeline/preset_text_writer.h"
#include "timeline/timeline_rows.h"
#include "timeline/timeline_services.h"
#include "timeline/track_elements.h"
#include "timeline/track_manager.h"

namespace {

constexpr char kIncompatible[] =
    "The animation information in this file is incompatible with this version of the software.";

}  // namespace

int askTimelineQuestion(const char* text, const char* const* buttons, int count) {
    // Without anyone to ask, the last button (Cancel or No) is the answer: nothing is lost.
    return timelineUserInterface().askQuestion(text, buttons, count);
}

std::string LumiTrackManager::trackPresetText(const LumiTrackControl& row,
                                              bool selectedOnly) const {
    SceneX* scene = mainScene();
    AnimGlobals* globals = sceneGlobals();
    Camera* camera = scene != nullptr && scene->cameraCount() > 0 ? scene->camera(0) : nullptr;
    std::string text;
    // Element references are written as list positions, so the preset fits other scenes.
    if (camera != nullptr) {
        PresetTextWriter out(camera, true);
        out.printLine("animVersion \"%d.%d\"\n", 5, 0);
        char lens[64] = {};
        camera->lensType(lens, sizeof lens);
        out.printLine("lensType \"%s\"\n", lens);
        camera->writeCommands(&out);
        text += out.text + "end CameraX\n\n";
    }
    if (globals != nullptr) {
        PresetTextWriter out(globals, true);
        globals->writeCommands(&out);
        text += out.text + "end AnimGlobals\n\n";
    }
    AnimTrack* track = row.track();
    PresetTextWriter out(track, true);
    out.printLine("name %s\n", CommandIO::quoted(track->name()).c_str());
    for (int i = 0; i < row.barCount(); ++i) {
        const LumiTrackSegmentControl* bar = row.segmentControl(i);
        if (selectedOnly && !bar->isSelected()) continue;
        if (bar->segment() != nullptr) bar->segment()->writeObject(&out);
    }
    text += out.text + "end AnimTrack\n\n";
    return text;
}

int LumiTrackManager::saveAnimationPreset(const std::string& path) {
    commitSegmentLabels();
    LumiTrackControl* row = nullptr;
    int first = -1;
    int last = -1;
    for (int i = 0; timelineControl_ != nullptr && i < timelineControl_->rowCount(); ++i) {
        if (!timelineControl_->row(i)->hasSelectedSegment()) continue;
        if (first < 0) first = i;
        last = i;
    }
    if (first < 0 || first != last) {
        alertMessage("\rPlease select a single track first.");
        return -1;
    }
    row = timelineControl_->row(first);
    std::string question = "Save the entire track or just the selected segments?";
    if (row->track()->hasPoseTweaks())
        question +=
            "\rWARNING: This track contains Tweaks.\rTweaks should not be used in "
            "presets.\rIt would be best to remove the tweaks\rbefore saving the preset.";
    const char* const buttons[] = {"Track", "Selected", "Cancel"};
    const int answer = askTimelineQuestion(question.c_str(), buttons, 3);
    if (answer != 0 && answer != 1) return -1;
    if (answer == 1 && row->firstSelectedSegment() < 0) {
        alertMessage("\rThere are no selected segments.");
        return -1;
    }
    std::string why;
    if (writePresetFile(path, trackPresetText(*row, answer == 1), &why) != 0) {
        // The old preset stays as it was; the user learns why nothing was saved.
        alertMessage(("\rThe preset could not be saved: " + why).c_str());
        return -1;
    }
    timelineUserInterface().refreshPanel(TimelinePanel::animationControls);
    return 0;
}

int LumiTrackManager::deleteAnimationPreset(const std::string& category, const std::string& name,
                                            bool confirm, const std::string& path) {
    std::string target = path;
    if (target.empty()) {
        std::string why;
        target = animationPresetPath(presetRoot(), category, name, &why);
        if (target.empty()) {
            alertMessage(("\r" + why).c_str());
            return -1;
        }
    }
    if (confirm) {
        const std::string text =
            "Are you sure you want to delete the preset '" + name + "'?\r\rThis cannot be undone.";
        const char* const buttons[] = {"Yes", "No"};
        if (askTimelineQuestion(text.c_str(), buttons, 2) != 0) return 0;
    }
    std::error_code ec;
    std::filesystem::remove_all(target, ec);
    timelineUserInterface().refreshPanel(TimelinePanel::animationControls);
    return 0;
}

int LumiTrackManager::renameAnimationPreset(const std::string& category, const std::string& oldName,
                                            const std::string& newName, const std::string& path) {
    namespace fs = std::filesystem;
    std::string why;
    std::string from = path;
    if (from.empty()) from = animationPresetPath(presetRoot(), category, oldName, &why);
    if (from.empty()) {
        alertMessage(("\r" + why).c_str());
        return -1;
    }
    const std::string refusal = typedPresetNameRefusal(newName);
    if (!refusal.empty()) {
        alertMessage(refusal.c_str());
        return -1;
    }
    const fs::path source(from);
    const std::string oldFile = source.filename().string();
    if (newName == oldFile) return 0;
    const std::string folder = source.parent_path().string();
    const std::string to = (source.parent_path() / newName).string();
    // A rename never replaces another preset; only the preset itself may bear the new name
    // without regard to case (a change of letter case renames it).
    const std::string clash = presetEntryLike(folder, newName);
    std::error_code ec;
    const bool sameEntry = !clash.empty() && (clash == oldFile || fs::equivalent(from, to, ec));
    if (!clash.empty() && !sameEntry) {
        alertMessage("\rA preset with this name already exists.");
        return -1;
    }
    if (!fs::exists(source, ec)) {
        alertMessage(("\rThe preset could not be renamed: " + oldFile + " is gone.").c_str());
        return -1;
    }
    int r = ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
    int err = r != 0 ? errno : 0;
    if (r != 0 && err == EEXIST && sameEntry) {
        // A file system that ignores case sees the new name as the old one: the rename goes by
        // a name of its own.
        const std::string step = folder + "/.renaming-" + std::to_string(getpid()) + "-" + oldFile;
        r = ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, step.c_str(), RENAME_NOREPLACE);
        err = r != 0 ? errno : 0;
        if (r == 0) {
            r = ::renameat2(AT_FDCWD, step.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
            err = r != 0 ? errno : 0;
            if (r != 0) ::rename(step.c_str(), from.c_str());
        }
    }
    if (r != 0) {
        alertMessage(
            ("\rThe preset could not be renamed: " + std::string(std::strerror(err))).c_str());
        return -1;
    }
    timelineUserInterface().refreshPanel(TimelinePanel::animationControls);
    return 0;
}

int readTrackPreset(const char* path, AnimTrack& track, AnimGlobals& globals, Camera& camera) {
    AFileIO io(&camera, true);
    if (io.openRead(path) != 0) return -1;
    const int depth = io.stackDepth();
    io.pushObject(&track);
    io.pushObject(&globals);
    io.pushObject(&camera);
    char token[CommandIO::kTokenMax];
    bool compatible = io.readToken(token, sizeof token) == 0 &&
                      std::strcmp(token, "animVersion") == 0 &&
                      io.readToken(token, sizeof token) == 0;
    // Versions up to this program's own (5.0) read; newer ones are refused.
    if (compatible) compatible = std::strtod(token, nullptr) <= 5.0;
    compatible = compatible && io.readToken(token, sizeof token) == 0 &&
                 std::strcmp(token, "lensType") == 0 && io.readToken(token, sizeof token) == 0;
    if (!compatible) {
        alertMessage(kIncompatible);
        return -1;
    }
    // A damaged file tells its lines in one notice.
    GatheredNotices notices(path);
    // Input that runs out leaves the loop: a read at its end makes no progress.
    while (io.hasMore() && io.stackDepth() > depth) {
        commandErrorText[0] = 0;
        const int r = io.processNext();
        if (commandErrorText[0] != 0) alertMessage(commandErrorText);
        if (r == -3) return 0;
        if (r != 0) return r;
    }
    // A file cut short inside a block is not a preset.
    if (io.inputCutShort() || (io.stackDepth() > depth && !io.endMarkerSeen())) {
        CommandEnabler* top = io.topObject();
        setCommandError(CommandMessage::unexpectedEnd, nullptr,
                        top != nullptr ? top->className() : "", io.bytePosition());
        alertMessage(commandErrorText);
        return -1;
    }
    return 0;
}

namespace {

// The preset segment's element groups name their objects by position in the object list: each
// position the main scene has gives the new segment's group of that name and type its object.
void carryPresetGroups(const AnimTrackSegment& from, AnimTrackSegment& to, SceneX& scene) {
    for (const auto& group : from.groups()) {
        if (group == nullptr) continue;
        std::vector<SceneMember*> objects;
        for (int i = 0; i < group->memberCount(); ++i) {
            const char* text = group->memberHandle(i).name();
            char* end = nullptr;
            const long position = text != nullptr ? std::strtol(text, &end, 10) : -1;
            if (end == text || *end != 0 || position < 0 || position >= scene.objectCount())
                continue;
            if (Object* object = scene.object(static_cast<int>(position)))
                objects.push_back(object);
        }
        if (!objects.empty())
            makeGroup(to, &scene, group->groupNodeHandle().name(), objects,
                      group->groupType() != 0);
    }
}

// Switches the offline camera off for an apply and back on by every road out of it.
class OfflineCameraOff {
  public:
    OfflineCameraOff() : wasOn_(offlineCamera()) { setOfflineCamera(false); }
    ~OfflineCameraOff() {
        if (wasOn_) setOfflineCamera(true);
    }
    OfflineCameraOff(const OfflineCameraOff&) = delete;
    OfflineCameraOff& operator=(const OfflineCameraOff&) = delete;

  private:
    bool wasOn_;
};

}  // namespace

LumiTrackControl* LumiTrackManager::singleSelectedRow() const {
    int first = -1;
    int last = -1;
    for (int i = 0; timelineControl_ != nullptr && i < timelineControl_->rowCount(); ++i) {
        if (!timelineControl_->row(i)->hasSelectedSegment()) continue;
        if (first < 0) first = i;
        last = i;
    }
    return first >= 0 && first == last ? timelineControl_->row(first) : nullptr;
}

int LumiTrackManager::applyAnimationPreset(const std::string& name, const std::string& category,
                                           const std::string& path) {
    return applyAnimationPresetThen(name, category, path, nullptr, nullptr);
}

int LumiTrackManager::applyAnimationPresetThen(const std::string& name, const std::string& category,
                                               const std::string& path,
                                               const std::function<bool()>& beforePlacing,
                                               bool* placedOut) {
    if (placedOut != nullptr) *placedOut = false;
    // The scene manager is offline for an apply and back as it was by every road out of it.
    const OfflineOperation applying(sceneOfflineSwitch());
    commitSegmentLabels();
    const OfflineCameraOff offline;
    SceneX* scene = mainScene();
    Camera* mainCamera = scene != nullptr && scene->cameraCount() > 0 ? scene->camera(0) : nullptr;
    const float clipNear = mainCamera != nullptr ? static_cast<float>(mainCamera->clipNear()) : 0;
    const float clipFar = mainCamera != nullptr ? static_cast<float>(mainCamera->clipFar()) : 0;
    // Every road that applies nothing hands the main camera to the scene manager's records.
    const auto applyNothing = [mainCamera](int result) {
        if (mainCamera != nullptr) sceneCameraRecords().storeCameraState(*mainCamera);
        return result;
    };
    LumiTrackControl* row = singleSelectedRow();
    if (row == nullptr) {
        alertMessage("\rPlease select a single track first.");
        return applyNothing(-1);
    }
    std::string file = path;
    if (file.empty()) {
        std::string why;
        file = animationPresetPath(presetRoot(), category, name, &why);
        if (file.empty()) {
            alertMessage(("\r" + why).c_str());
            return applyNothing(-1);
        }
    }
    if (!std::filesystem::is_regular_file(file)) return applyNothing(-1);
    SceneX presetScene("presetScene");
    auto* camera = new CameraX(&presetScene, "cam");
    auto* globals = dynamic_cast<AnimGlobals*>(presetScene.animGlobals());
    auto* track = new AnimTrack(&presetScene, "track", AnimTrack::kObjectTrack);
    if (globals == nullptr) return applyNothing(-1);
    // The whole preset is read before anything of the scene changes.
    const int read = readTrackPreset(file.c_str(), *track, *globals, *camera);
    if (read != 0) return applyNothing(read);
    if (beforePlacing && !beforePlacing()) return applyNothing(-1);
    row = singleSelectedRow();
    if (row == nullptr) return applyNothing(-1);
    AnimTrack* target = row->track();
    // A camera's preset sets every camera setting but the clip distances. An object preset
    // leaves the view the user framed: it carries the camera it was saved with, which would
    // throw that framing away for another project's.
    if (mainCamera != nullptr && target->trackType() == AnimTrack::kCameraTrack) {
        mainCamera->copySettings(*camera);
        mainCamera->setClip(clipNear, clipFar);
    }
    const int before = target->segmentCount();
    placePresetSegments(*track);
    // Placing refused (cancelled, or no room): the caller learns that nothing came.
    if (placedOut != nullptr)
        *placedOut = track->segmentCount() == 0 || target->segmentCount() > before;
    recomputeTracks(nullptr);
    // The rows may have been made afresh meanwhile: the row is found again by its track.
    for (int i = 0; timelineControl_ != nullptr && i < timelineControl_->rowCount(); ++i)
        if (timelineControl_->row(i)->track() == target)
            timelineControl_->row(i)->setSelected(true);
    for (const TimelinePanel panel : {TimelinePanel::preview, TimelinePanel::output,
                                      TimelinePanel::timeline, TimelinePanel::animationControls})
        timelineUserInterface().refreshPanel(panel);
    refreshTimeline(nullptr);
    return 0;
}

namespace {

// The track's fragmentation switched to the settings given (the first segment's, with Enabled
// as asked), every segment alike, and its members' fragments made again.
void setTrackFragmentation(AnimTrack& track, double frame, const FragmentationParams* settings,
                           bool enabled) {
    AnimTrackSegment* first = track.segmentAt(0);
    if (first == nullptr) return;
    std::vector<Object*> members;
    track.collectMembers(members, frame, false);
    std::erase(members, nullptr);
    FragmentationParams params = settings != nullptr ? *settings : first->fragmentation();
    params.Enabled = enabled;
    track.setFragmentationOfAllSegments(params);
    TimelineObjectEditor* editor = timelineObjectEditor();
    if (editor != nullptr && !members.empty()) editor->rebuildFragments(members);
}

}  // namespace

int LumiTrackManager::takePresetUndoLevel() {
    SceneX* scene = mainScene();
    if (scene == nullptr || scene->undoHistory() == nullptr) return -1;
    // The scene's content and its main camera: one level.
    DynArray<SceneMember*> list(0, 10);
    collectSceneContent(scene, list);
    int marker = 0;
    while (marker < list.count() && list[marker] != nullptr)
        ++marker;
    // The main camera takes the preset's settings; the time settings (the work and visible
    // ranges the apply shows the new segments in) come back with the same level.
    const auto insertAtMarker = [&list, marker](SceneMember* member) {
        list.append(nullptr);
        for (int i = list.count() - 1; i > marker; --i)
            list[i] = list[i - 1];
        list[marker] = member;
    };
    if (scene->cameraCount() > 0 && scene->camera(0) != nullptr) insertAtMarker(scene->camera(0));
    if (SceneMember* globals = scene->animGlobals()) insertAtMarker(globals);
    return checkpointMembers(scene->undoHistory(), list, kUndoSceneContent, 1, true, false);
}

int LumiTrackManager::replaceTrackWithPreset(const std::string& name, const std::string& category,
                                             const std::string& path) {
    return placePresetOnRow(name, category, path, true);
}

int LumiTrackManager::appendPresetToTrack(const std::string& name, const std::string& category,
                                          const std::string& path) {
    return placePresetOnRow(name, category, path, false);
}

int LumiTrackManager::placePresetOnRow(const std::string& name, const std::string& category,
                                       const std::string& path, bool replace) {
    LumiTrackControl* row = singleSelectedRow();
    if (row == nullptr || row->track() == nullptr) {
        alertMessage("\rPlease select a single track first.");
        return -1;
    }
    AnimTrack& target = *row->track();
    // Rebuilding fragments has the panels rebuild the rows: a row is found again by its track.
    const auto rowOfTarget = [this, &target]() -> LumiTrackControl* {
        for (int i = 0; timelineControl_ != nullptr && i < timelineControl_->rowCount(); ++i)
            if (timelineControl_->row(i)->track() == &target) return timelineControl_->row(i);
        return nullptr;
    };
    bool levelTaken = false;
    FragmentationParams kept;
    bool keptEnabled = false;
    // Runs once the preset has been read whole: a file that does not read changes nothing.
    const auto prepare = [&]() {
        // Inside a choice that took its level already (a camera track added for the preset)
        // the level is that one: a failed apply gives back what the whole choice changed.
        levelTaken = takePresetUndoLevel() == 0 || UndoAction::foldsNewLevel();
        if (const AnimTrackSegment* first = target.segmentAt(0)) {
            kept = first->fragmentation();
            keptEnabled = kept.Enabled;
        }
        // The objects are whole while the preset's segments are laid out.
        setTrackFragmentation(target, sceneCurrentFrame(), nullptr, false);
        LumiTrackControl* now = rowOfTarget();
        if (now == nullptr) return false;
        now->setSelected(true);
        if (replace) {
            now->deleteSegmentsInRange(0, 1000000);
            setSceneCurrentFrame(sceneFrameStart());
        }
        placeUnderCallersLevel_ = levelTaken;
        return true;
    };
    bool placed = false;
    int result = applyAnimationPresetThen(name, category, path, prepare, &placed);
    placeUnderCallersLevel_ = false;
    if (result == 0 && !placed) result = -1;
    if (result != 0) {
        if (levelTaken) {
            // The track comes back as it was: the level taken for the apply is undone, and the
            // step that undo leaves to redo goes too, since redoing it would give back the track
            // as the failed apply had left it (its fragments removed, a replaced track emptied).
            DynArray<SceneMember*> list(4, 4);
            SceneX* scene = mainScene();
            undoStep(scene, list);
            if (scene != nullptr && scene->undoHistory() != nullptr)
                scene->undoHistory()->dropRedo();
            rebuildTimeline();
        }
        return result;
    }
    AnimTrackSegment* first = target.segmentAt(0);
    // An append keeps the track's own fragmentation when the preset left it switched off.
    if (!replace && keptEnabled && first != nullptr && !first->fragmentation().Enabled)
        setTrackFragmentation(target, sceneCurrentFrame(), &kept, true);
    if (first != nullptr)
        setTrackFragmentation(target, sceneCurrentFrame(), nullptr, first->fragmentation().Enabled);
    if (replace)
        if (LumiTrackControl* now = rowOfTarget()) now->selectSegmentBar(nullptr, false, false);
    return 0;
}

int LumiTrackManager::placePresetSegments(const AnimTrack& preset) {
    LumiTrackControl* row = singleSelectedRow();
    if (row == nullptr || preset.segmentCount() == 0) return 0;
    AnimTrack& target = *row->track();
    const double current = sceneCurrentFrame();
    const int f = static_cast<int>(std::trunc(current));
    // A file may list its segments out of time order: they are laid out by their start, from
    // the earliest, so that none lands before the current frame.
    std::vector<const AnimTrackSegment*> incoming;
    for (const AnimTrackSegment* in : preset.segments())
        if (in != nullptr) incoming.push_back(in);
    if (incoming.empty()) return 0;
    std::stable_sort(incoming.begin(), incoming.end(),
                     [](const AnimTrackSegment* a, const AnimTrackSegment* b) {
                         return a->startFrame() < b->startFrame();
                     });
    int lastEnd = incoming.front()->endFrame();
    for (const AnimTrackSegment* in : incoming)
        lastEnd = std::max(lastEnd, in->endFrame());
    const int offset = static_cast<int>(std::trunc(current - incoming.front()->startFrame()));
    const int end = lastEnd + offset;
    double scale = 1.0;

    const AnimTrackSegment* covering = target.segmentCoveringFrame(f, nullptr);
    const AnimTrackSegment* next = nullptr;
    for (const AnimTrackSegment* s : target.segments()) {
        if (s->startFrame() > f) {
            next = s;
            break;
        }
    }
    if (covering != nullptr || (next != nullptr && next->startFrame() <= end)) {
        const char* const buttons[] = {"Clear", "Scale", "Cancel"};
        const int answer = askTimelineQuestion(
            "\rThe selected animation preset will overlap existing animation segments.\r\rWould "
            "you like to clear the existing segments\ror scale the incoming animation to fit in "
            "the open space?",
            buttons, 3);
        if (answer == 0) {
            if (!placeUnderCallersLevel_) takeUndoLevel();
            // The objects go back to the track's first pose before its segments go.
            applyPoseAtFrame(row, 0, 0);
            while (row->barCount() > 0)
                row->deleteSegmentBarAt(row->barCount() - 1);
        } else if (answer == 1) {
            const AnimTrackSegment* wall = covering != nullptr ? covering : next;
            const int room = wall->startFrame() - f - 1;
            if (room < preset.segmentCount()) {
                alertMessage("\rSorry. Not enough space to scale all incoming segments.");
                return 0;
            }
            scale = end == f ? 1.0 : static_cast<double>(room) / (end - f);
            if (!placeUnderCallersLevel_) takeUndoLevel();
        } else {
            // Cancel, and a question that could not be asked, place nothing.
            return 0;
        }
    } else if (!placeUnderCallersLevel_) {
        takeUndoLevel();
    }

    const TrackElements elements(target, current);
    SceneX* scene = mainScene();
    bool skipped = false;
    for (const AnimTrackSegment* in : incoming) {
        int first = static_cast<int>(std::trunc((in->startFrame() + offset - f) * scale + f));
        int last = static_cast<int>(std::trunc((in->endFrame() + offset - f) * scale + f));
        if (const AnimTrackSegment* taken = target.segmentCoveringFrame(first, nullptr)) {
            first = taken->startFrame() + taken->length();
            last = std::max(last, first);
        }
        const bool pose = in->isTransition() == 0;
        // The elements' place at rest, as the pose in force before the new one holds it: a new
        // pose takes the place the animation reached there, which after an "out" preset is
        // where it sent the letters, and the preset's moves are meant from the title's place.
        std::unordered_map<const Object*, NodeTransform> rest;
        if (pose)
            if (const AnimTrackSegment* before = target.poseAtOrBefore(first - 1))
                for (const auto& cache : before->elementCaches())
                    if (cache->object() != nullptr)
                        rest.emplace(cache->object(), cache->startTransform());
        AnimTrackSegment* made = nullptr;
        if (target.insertSegment(elements.objects, elements.cameras, elements.lights, pose ? 0 : 1,
                                 first, last, &made, nullptr) < 0 ||
            target.segmentCoveringFrame(first, nullptr) == nullptr) {
            alertMessage("\rSome segments were skipped due to lack of space after scaling.");
            skipped = true;
            continue;
        }
        made = target.segmentCoveringFrame(first, nullptr);
        const int start = made->startFrame();
        const int length = made->length();
        if (auto* p = dynamic_cast<AnimPose*>(made)) {
            if (const auto* from = dynamic_cast<const AnimPose*>(in)) {
                p->copySettingsFrom(*from);
                // The preset's elements are another scene's: the pose keeps its own objects
                // and takes their animation data.
                p->takePresetElementsFrom(*from);
                for (const auto& cache : p->elementCaches()) {
                    const auto place = rest.find(cache->object());
                    if (place != rest.end()) cache->setStartTransform(place->second);
                }
            }
        } else if (auto* t = dynamic_cast<AnimTransition*>(made)) {
            if (const auto* from = dynamic_cast<const AnimTransition*>(in))
                t->copyTransitionSettings(*from);
        }
        made->setStartFrame(start);
        made->setLength(length);
        if (!skipped && scene != nullptr) carryPresetGroups(*in, *made, *scene);
        made->setDirty(true);
    }
    clearTimelineSelection(nullptr);
    row->rebuildBars();
    row->sortSegmentBars();
    target.recompute(-1);
    return 0;
}
