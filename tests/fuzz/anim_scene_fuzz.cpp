// Feeds arbitrary bytes to the scene file reader with the animation library's real track, pose and
// transition classes. Whatever loads has its tracks recomputed and evaluated at the first frame,
// a middle one and the last frame their segments span; the evaluated scene is then written, read
// back and written again, and the two writes must be the same bytes.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "anim/anim_track.h"
#include "anim/track_segment.h"
#include "core/alert_message.h"
#include "core/command_io.h"
#include "scene/scene_loader.h"
#include "scene/scene_x.h"
#include "tests/fuzz/fuzz_scratch.h"
#include "tests/fuzz/scene_fuzz_support.h"

namespace anim_scene_fuzz {

void quiet(const char* /*text*/, vlWindow* /*owner*/) {}

fuzz_scratch::ScratchFile& scratch(int i) {
    static fuzz_scratch::ScratchFile files[2] = {fuzz_scratch::ScratchFile("ff_animfuzz_in"),
                                                 fuzz_scratch::ScratchFile("ff_animfuzz_out")};
    return files[i];
}

std::vector<AnimTrack*> tracksOf(SceneX& scene) {
    std::vector<AnimTrack*> tracks;
    for (int i = 0; i < scene.animTrackCount(); ++i) {
        if (auto* track = dynamic_cast<AnimTrack*>(scene.animTrack(i))) tracks.push_back(track);
    }
    return tracks;
}

// Recomputes every track and places the members at frame 0, at the middle of the frames the
// segments span and at their last frame.
void evaluate(SceneX& scene) {
    const std::vector<AnimTrack*> tracks = tracksOf(scene);
    int64_t last = 0;
    for (AnimTrack* track : tracks) {
        for (const AnimTrackSegment* segment : track->segments()) {
            if (segment != nullptr) last = std::max<int64_t>(last, segment->endFrame());
        }
    }
    for (AnimTrack* track : tracks)
        track->recompute(-1);
    const double frames[] = {0.0, static_cast<double>(last / 2), static_cast<double>(last)};
    std::vector<Object*> members;
    for (double frame : frames) {
        for (AnimTrack* track : tracks) {
            track->evaluate(frame, false, false, false, false);
            members.clear();
            track->collectMembers(members, frame, false);
        }
    }
}

std::string write(SceneX& scene) {
    scene.setWriteAll(true);
    const std::string text = fuzz_scratch::writeThroughFolder(
        "ff_animfuzz", [&](const char* path) { return writeSceneFile(path, &scene); });
    scratch(1).assign(text.data(), text.size());
    return text;
}

}  // namespace anim_scene_fuzz

// The program starts before the first input: its start-up (libraries, the font list) is not an
// input's time, and on a loaded machine it alone passed the per-input time-out.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    using namespace anim_scene_fuzz;
    scene_fuzz_support::registerClasses();
    setAlertMessageHandler(quiet);
    fuzz_scratch::silenceStandardOutput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace anim_scene_fuzz;
    if (!scratch(0).assign(reinterpret_cast<const char*>(data), size)) return 0;
    SceneX scene;
    if (!scene_fuzz_support::loaded(loadSceneFile(scratch(0).path(), &scene, false))) return 0;
    evaluate(scene);
    if (!scene_fuzz_support::canReadBack(scene)) return 0;
    scene_fuzz_support::settleOneWayFields(scene);
    const std::string first = write(scene);
    auto again = std::make_unique<SceneX>();
    const bool readBack =
        scene_fuzz_support::loaded(loadSceneFile(scratch(1).path(), again.get(), false));
    if (!readBack) std::fprintf(stderr, "reading it back: %s\n", commandErrorText);
    const std::string second = readBack ? write(*again) : std::string();
    fuzz_scratch::requireFixpoint("evaluated scene file", readBack, first, second);
    return 0;
}
