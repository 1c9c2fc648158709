/*
 * Answers the timeline's questions about the main scene: which track animates an object, what the
 * time settings are, and which tracks place cameras, precede a warp track or hold tweaks. Each
 * query looks up the main scene afresh and has a fallback result when there is none, so callers
 * need no check of their own. Time settings go through sceneGlobals(), while most track queries
 * walk the scene's list in order, skipping entries that are not an AnimTrack. TrackLookup is the
 * exception: it indexes a given scene once, for callers with many objects to look up.
 */
#include "timeline/track_manager.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "anim/anim_globals.h"
#include "anim/anim_track.h"
#include "anim/track_segment.h"
#include "core/name_table.h"
#include "scene/object.h"
#include "scene/scene_x.h"
#include "timeline/timeline_services.h"

LumiTrackManager::LumiTrackManager() = default;
LumiTrackManager::~LumiTrackManager() = default;

// The table is a function-local static, built on the first call and shared by all later callers.
NameTable& LumiTrackManager::commandTable() {
    // Nothing is registered: the manager reads and writes no keywords.
    static NameTable table(kCommandTableBuckets);
    return table;
}

// --- which track animates an object ---

LumiTrackManager::TrackLookup::TrackLookup(SceneX& scene) {
    // Builds a snapshot: tracks or members added or removed afterwards do not show up, and the
    // stored track pointers are not owned. Build a new lookup after the scene's tracks change.
    const int n = scene.animTrackCount();
    tracks.reserve(static_cast<size_t>(n));
    std::vector<Object*> members;
    for (int i = 0; i < n; ++i) {
        auto* track = dynamic_cast<AnimTrack*>(scene.animTrack(i));
        if (track == nullptr) continue;
        // A position in the tracks vector, not in the scene. If scene entry 0 is not an AnimTrack,
        // the track at scene entry 1 gets position 0 here.
        const int at = static_cast<int>(tracks.size());
        tracks.push_back(track);
        // The first track in scene order answers for an object, as the one-by-one search does.
        if (DAGNode* node = track->node()) trackOf.try_emplace(node, at);
        for (Object* member : track->collectMembers(members, -1.0, false))
            if (member != nullptr) trackOf.try_emplace(member, at);
    }
}

// Gives the same kind of answer as trackOfObject, but by one map search instead of asking each
// track. indexOut is optional and holds -1 whenever no track is found.
AnimTrack* LumiTrackManager::TrackLookup::find(Object* object, int* indexOut) const {
    if (indexOut != nullptr) *indexOut = -1;
    if (object == nullptr) return nullptr;
    // The track is looked up for the object's selection target, which may differ from the object
    // passed in, so both lookups must make this step.
    Object* target = asObject(selectionTarget(object));
    if (target == nullptr) return nullptr;
    const auto it = trackOf.find(target);
    if (it == trackOf.end()) return nullptr;
    AnimTrack* track = tracks[static_cast<size_t>(it->second)];
    // The map records just which track holds the target, so the track itself is asked for the
    // index. The frame of -1.0 matches the one used to collect the members.
    if (indexOut != nullptr) track->refersTo(target, indexOut, -1.0);
    return track;
}

// Searches in scene order and stops at the first track that refers to the target. indexOut
// receives what refersTo writes, not the track's place in the scene; trackIndexOfObject gives
// that.
AnimTrack* LumiTrackManager::trackOfObject(Object* object, int* indexOut) const {
    if (indexOut != nullptr) *indexOut = -1;
    SceneX* scene = mainScene();
    if (scene == nullptr || object == nullptr) return nullptr;
    Object* target = asObject(selectionTarget(object));
    if (target == nullptr) return nullptr;
    for (int i = 0; i < scene->animTrackCount(); ++i) {
        auto* track = dynamic_cast<AnimTrack*>(scene->animTrack(i));
        if (track != nullptr && track->refersTo(target, indexOut, -1.0)) return track;
    }
    // Set again because indexOut was handed to every track that refused the target, and a failed
    // search must report -1.
    if (indexOut != nullptr) *indexOut = -1;
    return nullptr;
}

// Counts all scene entries, including those that are not an AnimTrack, so the result suits
// sceneTrackAt but may not match a position in sceneTracks().
int LumiTrackManager::trackIndexOfObject(Object* object) const {
    AnimTrack* track = trackOfObject(object);
    SceneX* scene = mainScene();
    if (track == nullptr || scene == nullptr) return -1;
    for (int i = 0; i < scene->animTrackCount(); ++i)
        if (scene->animTrack(i) == track) return i;
    return -1;
}

// An object without a track reports state 1.
int LumiTrackManager::soloStateOfObject(Object* object) const {
    const AnimTrack* track = trackOfObject(object);
    return track != nullptr ? track->soloState() : 1;
}

SceneMember* segmentParentAt(const AnimTrack& track, double frame) {
    // Cuts toward zero, so 12.9 looks at frame 12 and -0.5 at frame 0. NaN and infinities are
    // replaced by 0 first, since converting them to int is undefined.
    const int at = static_cast<int>(std::trunc(std::isfinite(frame) ? frame : 0.0));
    const AnimTrackSegment* segment = track.segmentAtFrame(at, true, nullptr, nullptr);
    if (segment == nullptr) return nullptr;
    return static_cast<SceneMember*>(segment->parentNode().target());
}

// --- main-scene time and track queries ---

AnimGlobals* LumiTrackManager::sceneGlobals() const {
    // Null both without a main scene and when its globals are of another type, so every caller has
    // to test the result.
    SceneX* scene = mainScene();
    return scene != nullptr ? dynamic_cast<AnimGlobals*>(scene->animGlobals()) : nullptr;
}

namespace {

// A scene without globals reads as the defaults of new globals and ignores changes; every
// scene made after start-up holds them.
template <typename T, typename F>
T readGlobals(const AnimGlobals* g, F f, T fallback) {
    // T is deduced from the fallback alone, and the value read is converted to it. The fallback's
    // type therefore matters: with 0 instead of 0.0, a current frame of 12.5 would come back as
    // 12.
    return g != nullptr ? f(*g) : fallback;
}

}  // namespace

int LumiTrackManager::sceneFrameStart() const {
    return readGlobals(
        sceneGlobals(), [](const AnimGlobals& g) { return g.frameStart(); }, 0);
}
// Returns 0 whether or not there were globals to change, as the other plain setters below do.
int LumiTrackManager::setSceneFrameStart(int frame) {
    if (AnimGlobals* g = sceneGlobals()) g->setFrameStart(frame);
    return 0;
}
int LumiTrackManager::sceneFrameEnd() const {
    return readGlobals(
        sceneGlobals(), [](const AnimGlobals& g) { return g.frameEnd(); }, 300);
}
int LumiTrackManager::setSceneFrameEnd(int frame) {
    if (AnimGlobals* g = sceneGlobals()) g->setFrameEnd(frame);
    return 0;
}
double LumiTrackManager::sceneCurrentFrame() const {
    return readGlobals(
        sceneGlobals(), [](const AnimGlobals& g) { return g.currFrame(); }, 0.0);
}
int LumiTrackManager::setSceneCurrentFrame(double frame) {
    if (AnimGlobals* g = sceneGlobals()) g->setCurrFrame(frame);
    return 0;
}
int LumiTrackManager::sceneWorkFrameStart() const {
    return readGlobals(
        sceneGlobals(), [](const AnimGlobals& g) { return g.workFrameStart(); }, 0);
}
int LumiTrackManager::setSceneWorkFrameStart(int frame) {
    if (AnimGlobals* g = sceneGlobals()) g->setWorkFrameStart(frame);
    return 0;
}
int LumiTrackManager::sceneWorkFrameEnd() const {
    return readGlobals(
        sceneGlobals(), [](const AnimGlobals& g) { return g.workFrameEnd(); }, 0);
}
int LumiTrackManager::sceneWorkAreaEnd() const {
    return readGlobals(
        sceneGlobals(), [](const AnimGlobals& g) { return g.workAreaEnd(); }, 0);
}
int LumiTrackManager::setSceneWorkFrameEnd(int frame) {
    if (AnimGlobals* g = sceneGlobals()) g->setWorkFrameEnd(frame);
    return 0;
}
int LumiTrackManager::sceneVisibleFrameStart() const {
    return readGlobals(
        sceneGlobals(), [](const AnimGlobals& g) { return g.visibleFrameStart(); }, 0);
}
int LumiTrackManager::setSceneVisibleFrameStart(int frame) {
    if (AnimGlobals* g = sceneGlobals()) g->setVisibleFrameStart(frame);
    return 0;
}
int LumiTrackManager::sceneVisibleFrameEnd() const {
    return readGlobals(
        sceneGlobals(), [](const AnimGlobals& g) { return g.visibleFrameEnd(); }, 300);
}
int LumiTrackManager::setSceneVisibleFrameEnd(int frame) {
    if (AnimGlobals* g = sceneGlobals()) g->setVisibleFrameEnd(frame);
    return 0;
}
float LumiTrackManager::sceneFramesPerSecond() const {
    return readGlobals(
        sceneGlobals(), [](const AnimGlobals& g) { return g.framesPerSecond(); }, 30.0f);
}
// The test is written as !(fps > 0.0) so that NaN is refused along with zero and negative rates.
// The float check catches rates such as 1e39, finite as a double but beyond float's range. Refusal
// gives -1 even when the scene has no globals.
int LumiTrackManager::setSceneFramesPerSecond(double fps) {
    // A rate of 0 would divide every time by zero: refused where it comes in.
    if (!(fps > 0.0) || !std::isfinite(static_cast<float>(fps))) return -1;
    // Unlike the other setters, this one passes on the result the globals return.
    if (AnimGlobals* g = sceneGlobals()) return g->setFramesPerSecond(static_cast<float>(fps));
    return 0;
}
bool LumiTrackManager::sceneDisplayAsFrames() const {
    return readGlobals(
        sceneGlobals(), [](const AnimGlobals& g) { return g.displayAsFrames(); }, false);
}
int LumiTrackManager::setSceneDisplayAsFrames(bool on) {
    if (AnimGlobals* g = sceneGlobals()) g->setDisplayAsFrames(on);
    return 0;
}
int LumiTrackManager::sceneMotionBlurPasses() const {
    return readGlobals(
        sceneGlobals(), [](const AnimGlobals& g) { return g.motionBlurPasses(); }, 1);
}
int LumiTrackManager::setSceneMotionBlurPasses(int passes) {
    if (AnimGlobals* g = sceneGlobals()) g->setMotionBlurPasses(passes);
    return 0;
}
double LumiTrackManager::sceneMotionBlurShutter() const {
    return readGlobals(
        sceneGlobals(), [](const AnimGlobals& g) { return g.motionBlurShutter(); }, 180.0);
}
int LumiTrackManager::setSceneMotionBlurShutter(double degrees) {
    if (AnimGlobals* g = sceneGlobals()) g->setMotionBlurShutter(degrees);
    return 0;
}

int LumiTrackManager::formatSceneTimecode(int frame, char* out, size_t outSize, bool full) const {
    if (const AnimGlobals* g = sceneGlobals()) return g->formatTimecode(frame, out, outSize, full);
    // Leaves an empty string rather than old buffer contents; with outSize 0 there is no room even
    // for the terminator, so nothing is written.
    if (outSize > 0) out[0] = 0;
    return 0;
}
int LumiTrackManager::formatSceneTimecodeSeconds(double seconds, char* out, size_t outSize,
                                                 bool full) const {
    if (const AnimGlobals* g = sceneGlobals()) return g->formatSeconds(seconds, out, outSize, full);
    if (outSize > 0) out[0] = 0;
    return 0;
}
int LumiTrackManager::parseSceneTimecode(const char* text) const {
    const AnimGlobals* g = sceneGlobals();
    return g != nullptr ? g->parseTimecode(text) : 0;
}
double LumiTrackManager::parseSceneTimecodeSeconds(const char* text) const {
    const AnimGlobals* g = sceneGlobals();
    return g != nullptr ? g->parseTimecodeSeconds(text) : 0.0;
}

// The index counts all scene entries. Null stands for no scene, an index out of range, or an entry
// that is not an AnimTrack.
AnimTrack* LumiTrackManager::sceneTrackAt(int index) const {
    SceneX* scene = mainScene();
    if (scene == nullptr || index < 0 || index >= scene->animTrackCount()) return nullptr;
    return dynamic_cast<AnimTrack*>(scene->animTrack(index));
}

// Entries of other types are left out, so later tracks move up and a position here need not be a
// scene index.
std::vector<AnimTrack*> LumiTrackManager::sceneTracks() const {
    std::vector<AnimTrack*> out;
    SceneX* scene = mainScene();
    if (scene == nullptr) return out;
    out.reserve(static_cast<size_t>(scene->animTrackCount()));
    for (int i = 0; i < scene->animTrackCount(); ++i)
        if (auto* track = dynamic_cast<AnimTrack*>(scene->animTrack(i))) out.push_back(track);
    return out;
}

// Looks at scene entry 0 alone; a camera track further down the list is not returned.
AnimTrack* LumiTrackManager::sceneCameraTrack() const {
    AnimTrack* first = sceneTrackAt(0);
    return first != nullptr && first->trackType() == AnimTrack::kCameraTrack ? first : nullptr;
}

bool LumiTrackManager::isSceneCameraLocked() const {
    const AnimTrack* camera = sceneCameraTrack();
    // Any lock state other than 1 counts as locked, while a scene without a leading camera track
    // counts as unlocked.
    return camera != nullptr && camera->lockState() != 1;
}

bool LumiTrackManager::tracksPlaceCamera(const Camera* camera) const {
    // While offlineCamera() holds, no camera is reported as placed by tracks, whatever the tracks
    // contain.
    if (camera == nullptr || offlineCamera()) return false;
    std::vector<Camera*> placed;
    for (const AnimTrack* track : sceneTracks()) {
        // A camera track without segments has nothing to place a camera with, so it is passed
        // over.
        if (track->trackType() != AnimTrack::kCameraTrack || track->segmentCount() == 0) continue;
        track->cameras(placed);
        if (std::find(placed.begin(), placed.end(), camera) != placed.end()) return true;
    }
    return false;
}

// With entries camera, object A, object B, warp, object C, the warp track yields B and index 2.
// indexOut is a scene index, or -1 when no object track comes first.
AnimTrack* LumiTrackManager::objectTrackBeforeWarpTrack(const AnimTrack* warpTrack,
                                                        int* indexOut) const {
    AnimTrack* last = nullptr;
    int lastIndex = -1;
    SceneX* scene = mainScene();
    const int n = scene != nullptr ? scene->animTrackCount() : 0;
    for (int i = 0; i < n; ++i) {
        auto* track = dynamic_cast<AnimTrack*>(scene->animTrack(i));
        if (track == nullptr) continue;
        // Both the pointer and the type must match to stop here. Given null or a track of another
        // type, the loop runs to the end and yields the last object track of the scene.
        if (track == warpTrack && track->trackType() == AnimTrack::kWarpTrack) break;
        if (track->trackType() == AnimTrack::kObjectTrack) {
            last = track;
            lastIndex = i;
        }
    }
    if (indexOut != nullptr) *indexOut = lastIndex;
    return last;
}

bool LumiTrackManager::anyPerSegmentTrack() const {
    for (const AnimTrack* track : sceneTracks())
        if (track->animType() == AnimTrack::kPerSegment) return true;
    return false;
}

// Returns true if at least one member was deselected. Cameras, lights or other members that
// asObject does not turn into an object are deselected too, since no track can be asked about
// them.
bool LumiTrackManager::deselectUnanimatedMembers() {
    SceneX* scene = mainScene();
    if (scene == nullptr) return false;
    const std::vector<AnimTrack*> tracks = sceneTracks();
    // Membership is tested at the current frame, not at the -1.0 the object lookups pass, so the
    // outcome can depend on where the time slider stands.
    const double frame = sceneCurrentFrame();
    bool removed = false;
    // From the last down, so a removal does not shift the members still to be tested.
    for (int i = scene->selectionCount() - 1; i >= 0; --i) {
        SceneMember* member = scene->selected(i);
        Object* object = asObject(member);
        bool animated = false;
        for (const AnimTrack* track : tracks) {
            if (object != nullptr && track->refersTo(object, nullptr, frame)) {
                animated = true;
                break;
            }
        }
        if (!animated) {
            // A toggle deselects here because the member was just read from the selection; calling
            // it twice for one member could select it again.
            scene->toggleSelect(member, false, false);
            removed = true;
        }
    }
    return removed;
}

// Stops at the first track that reports tweaks; without a main scene the track list is empty and
// the answer is false.
bool LumiTrackManager::anyTrackHasTweaksFor(const std::vector<Object*>& objects) const {
    for (const AnimTrack* track : sceneTracks())
        if (track->hasTweaksFor(objects)) return true;
    return false;
}
