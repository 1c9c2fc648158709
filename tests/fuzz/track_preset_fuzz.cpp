// Feeds arbitrary bytes to the timeline as an animation preset file, applied over an object
// track of one pose. Whatever the bytes, the track ends as a valid sequence: the preset's
// segments when it applied, else exactly the pose it had, with no undo level left behind.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "anim/anim_track.h"
#include "anim/track_segment.h"
#include "core/alert_message.h"
#include "objects/object_p.h"
#include "scene/camera_x.h"
#include "scene/scene_x.h"
#include "scene/undo_checkpoints.h"
#include "startup/program_startup.h"
#include "tests/fuzz/fuzz_scratch.h"
#include "timeline/timeline_rows.h"
#include "timeline/timeline_services.h"
#include "timeline/track_manager.h"

namespace track_preset_fuzz {

void quiet(const char* /*text*/, vlWindow* /*owner*/) {}

// Questions get the safe answer (Cancel); nothing is drawn.
struct QuietInterface : TimelineUserInterface {
    int askQuestion(const char*, const char* const*, int) override { return -1; }
};

// The input's bytes in a file of its own under the scratch folder (the apply reads a named,
// regular file), in a folder of the run that goes with it.
const std::string& inputPath() {
    static fuzz_scratch::RunFolder folder("ff_track_preset_");
    static const std::string path = folder.usable() ? folder.at("input") : std::string();
    return path;
}

bool writeInput(const uint8_t* data, size_t size) {
    std::FILE* f = std::fopen(inputPath().c_str(), "wb");
    if (f == nullptr) return false;
    const bool written = size == 0 || std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && written;
}

[[noreturn]] void fail(const char* what, const AnimTrack* track = nullptr) {
    std::fprintf(stderr, "track_preset_fuzz: %s\n", what);
    for (const AnimTrackSegment* s :
         track != nullptr ? track->segments() : std::vector<AnimTrackSegment*>())
        if (s != nullptr)
            std::fprintf(stderr, "  %s %d-%d\n", s->isTransition() != 0 ? "T" : "P",
                         s->startFrame(), s->endFrame());
    std::abort();
}

}  // namespace track_preset_fuzz

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    fuzz_scratch::silenceStandardOutput();
    fuzz_scratch::useOwnHome();
    startProgram();
    setAlertMessageHandler(track_preset_fuzz::quiet);
    static track_preset_fuzz::QuietInterface ui;
    setTimelineUserInterface(&ui);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace track_preset_fuzz;
    if (inputPath().empty() || !writeInput(data, size)) return 0;
    SceneX scene;
    new CameraX(&scene, "cam");
    auto* node = ObjectP::createNullObject(&scene, "Ball", 0);
    auto* track = new AnimTrack(&scene, "Ball_AnimTrack", AnimTrack::kObjectTrack);
    track->setTrackNode(node->nameHandle());
    AnimTrackSegment* pose = track->appendPose();
    pose->setStartFrame(40);
    pose->setLength(11);
    setUndoDepth(&scene, 4);
    LumiTrackManager manager;
    manager.setSceneSource([&scene] { return &scene; });
    manager.setSceneFrameStart(0);
    manager.setSceneFrameEnd(300);
    LumiMultiTrackControl control;
    manager.setTimelineControl(&control);
    manager.rebuildTimeline();
    if (control.rowCount() != 1) fail("no row");
    control.row(0)->setSelected(true);

    const int result = manager.replaceTrackWithPreset("", "", inputPath());
    auto* after = dynamic_cast<AnimTrack*>(scene.animTrack(0));
    if (after == nullptr) fail("the track is gone");
    int levels = 0;
    int redo = 0;
    undoState(&scene, levels, redo);
    if (result != 0) {
        if (levels != 0) fail("a failed apply left an undo level");
        if (after->segmentCount() != 1 || after->segmentAt(0)->startFrame() != 40 ||
            after->segmentAt(0)->length() != 11)
            fail("a failed apply changed the track", after);
    } else {
        if (levels != 1) fail("an apply is not one undo level");
        // Laid out from the scene's start frame (0), in time order, none over another.
        int end = -1;
        for (const AnimTrackSegment* s : after->segments()) {
            if (s == nullptr || s->length() < 1 || s->startFrame() <= end)
                fail("the applied segments overlap or cover no frame", after);
            end = s->endFrame();
        }
    }
    manager.setTimelineControl(nullptr);
    return 0;
}
