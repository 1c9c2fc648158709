// Animation preset files of the track manager: saving a track preset, deleting presets and
// reading a track preset back.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "anim/anim_globals.h"
#include "anim/anim_group.h"
#include "anim/anim_pose.h"
#include "anim/anim_track.h"
#include "anim/anim_transition.h"
#include "anim/text_element_groups.h"
#include "anim/track_segment.h"
#include "core/a_file_io.h"
#include "core/alert_message.h"
#include "core/command_io.h"
#include "scene/camera.h"
#include "scene/camera_x.h"
#include "scene/scene_x.h"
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
                                            const std::string& newName) {
    std::string why;
    const std::string from = animationPresetPath(presetRoot(), category, oldName, &why);
    const std::string to =
        from.empty() ? std::string() : animationPresetPath(presetRoot(), category, newName, &why);
    if (from.empty() || to.empty()) {
        alertMessage(("\r" + why).c_str());
        return -1;
    }
    std::error_code ec;
    // One rename: the target is replaced only once the preset is in its place.
    std::filesystem::rename(from, to, ec);
    if (ec) {
        alertMessage(("\rThe preset could not be renamed: " + ec.message()).c_str());
        return -1;
    }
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
    while (io.stackDepth() > depth) {
        commandErrorText[0] = 0;
        const int r = io.processNext();
        if (commandErrorText[0] != 0) alertMessage(commandErrorText);
        if (r == -3) break;
        if (r != 0) return r;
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
    const int read = readTrackPreset(file.c_str(), *track, *globals, *camera);
    if (read != 0) return applyNothing(read);
    // Every camera setting of the preset but the clip distances.
    if (mainCamera != nullptr) {
        mainCamera->copySettings(*camera);
        mainCamera->setClip(clipNear, clipFar);
    }
    placePresetSegments(*track);
    recomputeTracks(nullptr);
    row->setSelected(true);
    for (const TimelinePanel panel : {TimelinePanel::preview, TimelinePanel::output,
                                      TimelinePanel::timeline, TimelinePanel::animationControls})
        timelineUserInterface().refreshPanel(panel);
    refreshTimeline(nullptr);
    return 0;
}

int LumiTrackManager::placePresetSegments(const AnimTrack& preset) {
    LumiTrackControl* row = singleSelectedRow();
    if (row == nullptr || preset.segmentCount() == 0) return 0;
    AnimTrack& target = *row->track();
    const double current = sceneCurrentFrame();
    const int f = static_cast<int>(std::trunc(current));
    const AnimTrackSegment* firstIn = preset.segmentAt(0);
    const AnimTrackSegment* lastIn = preset.segmentAt(preset.segmentCount() - 1);
    const int offset = static_cast<int>(std::trunc(current - firstIn->startFrame()));
    const int end = lastIn->endFrame() + offset;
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
            takeUndoLevel();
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
            takeUndoLevel();
        } else {
            // Cancel, and a question that could not be asked, place nothing.
            return 0;
        }
    } else {
        takeUndoLevel();
    }

    const TrackElements elements(target, current);
    SceneX* scene = mainScene();
    bool skipped = false;
    for (const AnimTrackSegment* in : preset.segments()) {
        int first = static_cast<int>(std::trunc((in->startFrame() + offset - f) * scale + f));
        int last = static_cast<int>(std::trunc((in->endFrame() + offset - f) * scale + f));
        if (const AnimTrackSegment* taken = target.segmentCoveringFrame(first, nullptr)) {
            first = taken->startFrame() + taken->length();
            last = std::max(last, first);
        }
        const bool pose = in->isTransition() == 0;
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
                p->copyElementsFrom(*from);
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
