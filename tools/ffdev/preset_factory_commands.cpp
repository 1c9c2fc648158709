#include "tools/ffdev/preset_factory_commands.h"

#include <cstdio>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "anim/anim_globals.h"
#include "anim/anim_pose.h"
#include "anim/anim_track.h"
#include "anim/anim_transition.h"
#include "anim/track_segment.h"
#include "exchange/character_objects.h"
#include "exchange/text_block_fonts.h"
#include "objects/object_x_style.h"
#include "scene/camera.h"
#include "scene/camera_state.h"
#include "scene/default_scene.h"
#include "scene/scene_x.h"
#include "text/text_block.h"
#include "text/text_layout.h"
#include "text/text_services.h"
#include "timeline/animation_presets.h"
#include "timeline/timeline_rows.h"
#include "timeline/track_manager.h"

namespace preset_factory_detail {

// The frames of every preset: the away pose, the flight and the title held for half a second
// ("in"), or the title, the flight and the away pose ("out").
constexpr int kFlightEnd = 44;
constexpr int kLastFrame = 59;

// How the letters stand away from the title, and how they travel between the two.
struct ObjectPreset {
    const char* name;
    bool in;  // ends on the title; otherwise starts on it
    double move;
    double direction[3];
    double scatter;     // random distance
    double scale;       // each letter's own, percent
    double turn[3];     // each letter about its centre, degrees
    LaunchType launch;  // the order of departures
    double overlap;     // percent; 100 all together
    double startEase;
    double endEase;
};

constexpr ObjectPreset kObjectPresets[] = {
    {"Fly In", true, 900, {-1, 0, 0}, 0, 100, {0, 0, 0}, LaunchType::LeftRight, 70, 0, 60},
    {"Fly Out", false, 900, {1, 0, 0}, 0, 100, {0, 0, 0}, LaunchType::RightLeft, 70, 60, 0},
    {"Drop In", true, 350, {0, 1, 0}, 0, 100, {0, 0, 0}, LaunchType::LeftRight, 60, 60, 0},
    {"Drop Out", false, 350, {0, -1, 0}, 0, 100, {0, 0, 0}, LaunchType::LeftRight, 60, 60, 0},
    {"Spin In", true, 0, {0, 0, -1}, 0, 1, {0, 360, 0}, LaunchType::LeftRight, 60, 0, 40},
    {"Spin Out", false, 0, {0, 0, -1}, 0, 1, {0, -360, 0}, LaunchType::LeftRight, 60, 40, 0},
    {"Scatter In", true, 0, {0, 0, -1}, 600, 100, {90, 180, 0}, LaunchType::Random, 80, 0, 50},
    {"Scatter Out", false, 0, {0, 0, -1}, 600, 100, {90, 180, 0}, LaunchType::Random, 80, 50, 0},
    {"Zoom In", true, 3000, {0, 0, -1}, 0, 100, {0, 0, 0}, LaunchType::InOut, 85, 0, 60},
    {"Zoom Out", false, 1200, {0, 0, 1}, 0, 100, {0, 0, 0}, LaunchType::OutIn, 85, 60, 0},
    {"Wave In", true, 150, {0, -1, 0}, 0, 100, {-90, 0, 0}, LaunchType::LeftRight, 85, 0, 30},
    {"Wave Out", false, 150, {0, 1, 0}, 0, 100, {90, 0, 0}, LaunchType::LeftRight, 85, 30, 0},
    {"Type On", true, 0, {0, 0, -1}, 0, 1, {0, 0, 0}, LaunchType::LeftRight, 0, 0, 0},
    {"Type Off", false, 0, {0, 0, -1}, 0, 1, {0, 0, 0}, LaunchType::RightLeft, 0, 0, 0},
};

// Where the camera starts, against the default framing it ends on.
struct CameraPreset {
    const char* name;
    double distance;  // times the default distance to the target
    double turn;      // degrees about the vertical through the target
    double rise;      // degrees about the horizontal through the target
};

constexpr CameraPreset kCameraPresets[] = {
    {"Push In", 3.0, 0, 0},
    {"Pull Back", 0.45, 0, 0},
    {"Swing Around", 1.0, -75, 0},
    {"Crane Down", 1.3, 0, 35},
};

// Nothing that a preset writes may come from the clock.
void fixSeeds(AnimTrack& track) {
    for (AnimTrackSegment* segment : track.segments()) {
        if (auto* t = dynamic_cast<AnimTransition*>(segment)) t->sequence.launchSeed = 2027;
        if (auto* p = dynamic_cast<AnimPose*>(segment)) {
            p->poseSettings.shuffleSeed = 2027;
            p->poseSettings.distributeSeed = 2027;
            p->poseSettings.randomizeSeed = 2027;
        }
    }
}

// A scene of the program's own making, its manager and its timeline rows, for one preset.
struct Workbench {
    std::unique_ptr<SceneX> scene{buildDefaultScene("Untitled", true)};
    LumiTrackManager manager;
    LumiMultiTrackControl control;
    Workbench() {
        manager.setSceneSource([this] { return scene.get(); });
        manager.setTimelineControl(&control);
    }
    Workbench(const Workbench&) = delete;
    Workbench& operator=(const Workbench&) = delete;
    // The preset text of the track, as "Save Preset Into" writes it.
    std::string presetText(AnimTrack& track) {
        fixSeeds(track);
        track.recompute(-1);
        manager.rebuildTimeline();
        for (int i = 0; i < control.rowCount(); ++i)
            if (control.row(i)->track() == &track)
                return manager.trackPresetText(*control.row(i), false);
        return std::string();
    }
};

constexpr char kSampleFont[] = "DejaVu Sans";
constexpr char16_t kSampleText[] = u"Title";

// The sample title's letters built as the text window builds them: on a track of their own.
AnimTrack* buildSampleTitle(Workbench& bench) {
    SceneX& scene = *bench.scene;
    auto* style = dynamic_cast<ObjectXStyle*>(scene.findObjectStyle("defaultObjXStyle"));
    auto* block = new TextBlock(&scene, "Title Block");
    block->setOfficialName("Title");
    block->setCenterTextBlock(true);
    TextAttr attr;
    attr.Name = kSampleFont;
    attr.DisplayName = kSampleFont;
    for (const char16_t c : std::u16string(kSampleText))
        block->insertChar(block->charCount(), static_cast<uint16_t>(c), attr, false);
    TextLayout::layoutBlock(*block, block->maxWidth());
    loadTextBlockFonts(*block);
    CharacterBuildOptions options;
    options.tracks = &bench.manager;
    if (style == nullptr || buildCharacterObjects(*block, *block, style, options) != 0)
        return nullptr;
    bench.manager.removeUnusedElementGroups();
    bench.manager.removeOrphanTracks(false);
    if (Object* object = scene.findObject(block->officialName(true).c_str()))
        bench.manager.addObjectToItsTrack(object, false);
    return scene.animTrackCount() == 1 ? dynamic_cast<AnimTrack*>(scene.animTrack(0)) : nullptr;
}

// The title's own pose becomes the title span; the away pose and the flight are made beside it
// and take its elements. Segment 0 is always the first in time.
bool layOutObjectPreset(AnimTrack& track, const ObjectPreset& preset) {
    AnimTrackSegment* title = track.segmentCount() == 1 ? track.segmentAt(0) : nullptr;
    if (title == nullptr) return false;
    std::vector<Object*> members;
    track.collectMembers(members, 0, false);
    title->setStartFrame(preset.in ? kFlightEnd + 1 : 0);
    title->setLength(kLastFrame - kFlightEnd);
    const int away = preset.in ? 0 : kLastFrame;
    const int flightStart = preset.in ? 1 : kLastFrame - kFlightEnd;
    const int flightEnd = preset.in ? kFlightEnd : kLastFrame - 1;
    if (track.insertSegmentForObjects(members, 0, away, away, nullptr, nullptr) < 0 ||
        track.insertSegmentForObjects(members, 1, flightStart, flightEnd, nullptr, nullptr) < 0 ||
        track.segmentCount() != 3)
        return false;
    auto* awayPose = dynamic_cast<AnimPose*>(track.segmentAt(preset.in ? 0 : 2));
    auto* flight = dynamic_cast<AnimTransition*>(track.segmentAt(1));
    if (awayPose == nullptr || flight == nullptr) return false;
    AnimPoseSettings& s = awayPose->poseSettings;
    s.moveDistance = preset.move;
    for (int k = 0; k < 3; ++k) {
        s.moveDirectionVector[k] = preset.direction[k];
        s.localScale[k] = preset.scale;
        s.localCenterRotation[k] = preset.turn[k];
    }
    s.randomizeDistance = preset.scatter;
    awayPose->setDescription(preset.in ? "away" : "gone");
    title->setDescription("title");
    flight->setDescription(preset.name);
    AnimSequenceParams& q = flight->sequence;
    q.launchType = static_cast<int32_t>(preset.launch);
    q.overlap = preset.overlap;
    q.startEase = preset.startEase;
    q.endEase = preset.endEase;
    // A turn of a whole circle is the motion itself, not a detour to be cut short.
    q.minimizeRotations = false;
    awayPose->setDirty(true);
    return true;
}

// The default camera's track: the start placement held for a frame, the move, and the default
// framing held to the end.
AnimTrack* layOutCameraPreset(Workbench& bench, const CameraPreset& preset) {
    SceneX& scene = *bench.scene;
    Camera* camera = scene.cameraCount() > 0 ? scene.camera(0) : nullptr;
    if (camera == nullptr) return nullptr;
    std::vector<SceneMember*> none;
    AnimTrack* track = bench.manager.newTrack("Camera Track", none, AnimTrack::kCameraTrack, true,
                                              true, false, false, -1);
    if (track == nullptr) return nullptr;
    const std::vector<Camera*> cameras = {camera};
    if (track->insertSegmentForCameras(cameras, 0, kFlightEnd + 1, kLastFrame, nullptr, nullptr) <
        0)
        return nullptr;
    const CameraState framing = [camera] {
        CameraState state;
        state.fromCamera(*camera);
        return state;
    }();
    // The start: the camera turned about its target and moved along its line of sight.
    camera->setDistance(camera->distance() * preset.distance);
    camera->setTumbleLeftRight(camera->tumbleLeftRight() + preset.turn);
    camera->setTumbleUpDown(camera->tumbleUpDown() + preset.rise);
    if (track->insertSegmentForCameras(cameras, 0, 0, 0, nullptr, nullptr) < 0) return nullptr;
    framing.applyToCamera(*camera);
    if (track->insertSegmentForCameras(cameras, 1, 1, kFlightEnd, nullptr, nullptr) < 0 ||
        track->segmentCount() != 3)
        return nullptr;
    // A camera's move is keyframed, as the timeline makes every transition of a camera track.
    if (auto* move = dynamic_cast<AnimTransition*>(track->segmentAt(1))) move->doAutoSmooth = true;
    track->segmentAt(0)->setDescription("start");
    track->segmentAt(1)->setDescription(preset.name);
    track->segmentAt(2)->setDescription("framing");
    return track;
}

bool writePreset(const std::filesystem::path& folder, const char* name, const std::string& text) {
    std::string why;
    const std::string path = (folder / name).string();
    if (text.empty() || writePresetFile(path, text, &why) != 0) {
        std::fprintf(stderr, "ffdev factory-presets: could not write %s%s%s\n", path.c_str(),
                     why.empty() ? "" : ": ", why.c_str());
        return false;
    }
    return true;
}

}  // namespace preset_factory_detail

int factoryPresetsCommand(int argc, char** argv) {
    using namespace preset_factory_detail;
    if (argc != 1) {
        std::fprintf(stderr, "usage: ffdev factory-presets OUT\n");
        return 2;
    }
    bool found = false;
    installedFontIndex(kSampleFont, &found);
    if (!found) {
        std::fprintf(stderr, "ffdev factory-presets: the font \"%s\" is not installed\n",
                     kSampleFont);
        return 1;
    }
    const std::filesystem::path root = std::filesystem::path(argv[0]) / "Animator Presets";
    const std::filesystem::path objects = root / kObjectAnimations;
    const std::filesystem::path cameras = root / kCameraAnimations;
    // What the presets were made of before: a preset taken out of the list is gone.
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    for (const ObjectPreset& preset : kObjectPresets) {
        Workbench bench;
        AnimTrack* track = buildSampleTitle(bench);
        if (track == nullptr || !layOutObjectPreset(*track, preset)) {
            std::fprintf(stderr, "ffdev factory-presets: \"%s\" could not be laid out\n",
                         preset.name);
            return 1;
        }
        if (!writePreset(objects, preset.name, bench.presetText(*track))) return 1;
    }
    for (const CameraPreset& preset : kCameraPresets) {
        Workbench bench;
        AnimTrack* track = layOutCameraPreset(bench, preset);
        if (track == nullptr) {
            std::fprintf(stderr, "ffdev factory-presets: \"%s\" could not be laid out\n",
                         preset.name);
            return 1;
        }
        if (!writePreset(cameras, preset.name, bench.presetText(*track))) return 1;
    }
    std::printf("%zu object and %zu camera presets written to %s\n", std::size(kObjectPresets),
                std::size(kCameraPresets), root.string().c_str());
    return 0;
}
