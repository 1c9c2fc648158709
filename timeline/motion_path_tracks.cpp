/*
 * Gives motion path drawing a view of the scene's tracks through plain indices: a row, a segment k
 * in it and an element i in that. rowCount takes the current track list into rows_, and the row,
 * segment and element calls look things up in that list, so it has to run first and again after
 * tracks change. Lookups go through segment and element, which give null for a bad row or element
 * index, and the callers turn that null into false, zero or an empty path. The frame, the solo
 * summary and the playing state come from the manager and the timeline instead.
 */
#include "timeline/motion_path_tracks.h"

#include "anim/anim_globals.h"
#include "anim/anim_track.h"
#include "anim/element_cache.h"
#include "anim/track_segment.h"
#include "scene/camera.h"
#include "scene/object.h"
#include "scene/scene_x.h"
#include "timeline/timeline_rows.h"
#include "timeline/timeline_services.h"
#include "timeline/track_manager.h"

namespace {

// elementPath returns a reference, so its empty answer must be an object that outlives the call.
const std::vector<Vector3> kNoPath;

bool visible(const SceneMember* member) {
    // The cast of a null member gives null, so a missing member counts as not visible.
    const auto* node = dynamic_cast<const DAGNode*>(member);
    return node != nullptr && node->isVisibleInherited();
}

}  // namespace

bool TrackMotionPaths::playing() {
    return timelinePlaying();
}

void TrackMotionPaths::soloSummary(bool& anySoloed, bool& anyGhosted) {
    // Set beforehand so that the caller gets a defined value even if the manager leaves it alone.
    anyGhosted = false;
    anySoloed = manager_.anySoloedTrack(anyGhosted, nullptr);
}

int TrackMotionPaths::rowCount() {
    // The scene's tracks as they are now: the timeline's rows still name the tracks an undo has
    // just replaced until the timeline is rebuilt, and a view may draw before that.
    rows_ = manager_.sceneTracks();
    return static_cast<int>(rows_.size());
}

bool TrackMotionPaths::rowTrack(int row, int& soloState, int& visState, int& segmentCount) {
    // When this returns false, the three outputs keep whatever the caller had in them.
    if (row < 0 || row >= static_cast<int>(rows_.size()) ||
        rows_[static_cast<size_t>(row)] == nullptr)
        return false;
    const AnimTrack& track = *rows_[static_cast<size_t>(row)];
    soloState = track.soloState();
    visState = track.visState();
    segmentCount = track.segmentCount();
    return true;
}

AnimTrackSegment* TrackMotionPaths::segment(int row, int k) const {
    if (row < 0 || row >= static_cast<int>(rows_.size())) return nullptr;
    const AnimTrack* track = rows_[static_cast<size_t>(row)];
    return track != nullptr ? track->segmentAt(k) : nullptr;
}

AnimElementCache* TrackMotionPaths::element(int row, int k, int i) const {
    AnimTrackSegment* s = segment(row, k);
    if (s == nullptr || i < 0 || i >= static_cast<int>(s->elementCaches().size())) return nullptr;
    // The segment's cache list keeps ownership; the pointer is for use at once, not for keeping.
    return s->elementCaches()[static_cast<size_t>(i)].get();
}

bool TrackMotionPaths::segmentShowsPath(int row, int k) {
    // Having a segment is the only condition: neither its length nor its elements are looked at.
    return segment(row, k) != nullptr;
}

void TrackMotionPaths::segmentFrames(int row, int k, int& firstFrame, int& length) {
    const AnimTrackSegment* s = segment(row, k);
    // A missing segment reads as start 0 and length 0, so the caller has no frames to walk.
    firstFrame = s != nullptr ? s->startFrame() : 0;
    length = s != nullptr ? s->length() : 0;
}

int TrackMotionPaths::elementCount(int row, int k) {
    const AnimTrackSegment* s = segment(row, k);
    return s != nullptr ? static_cast<int>(s->elementCaches().size()) : 0;
}

PathElementFacts TrackMotionPaths::elementFacts(int row, int k, int i) {
    PathElementFacts facts;
    const AnimElementCache* cache = element(row, k, i);
    // Without a cache the facts go back as PathElementFacts sets them up.
    if (cache == nullptr) return facts;
    const SceneMember* group = cache->groupMember();
    Object* object = cache->object();
    // Presence and visibility are told apart because visible gives false both for a hidden member
    // and for none at all.
    facts.hasGroup = group != nullptr;
    facts.groupVisible = visible(group);
    facts.hasObject = object != nullptr;
    facts.objectVisible = visible(object);
    facts.hasCamera = cache->camera() != nullptr;
    facts.standsAlone = object != nullptr && object->fragmentState(false);
    facts.hasPositions = !cache->sampleList().empty();
    return facts;
}

void TrackMotionPaths::clearElementPath(int row, int k, int i) {
    // Clears one element's samples only; clearSegmentPaths works on the segment as a whole.
    if (AnimElementCache* cache = element(row, k, i)) cache->clearSamples();
}

void TrackMotionPaths::clearSegmentPaths(int row, int k) {
    if (AnimTrackSegment* s = segment(row, k)) s->resetElementMatrices();
}

bool TrackMotionPaths::recordFrame(int row, int k, double frame, const std::vector<uint8_t>& sample,
                                   const std::vector<uint8_t>& draw, bool perGroup) {
    AnimTrackSegment* s = segment(row, k);
    // False means either that there is no such segment or that the sampling itself returned false.
    return s != nullptr && s->sampleElementPositions(frame, sample, draw, perGroup);
}

const std::vector<Vector3>& TrackMotionPaths::elementPath(int row, int k, int i) {
    const AnimElementCache* cache = element(row, k, i);
    // The reference leads into the cache itself, so it must not be held after the cache may have
    // gone.
    return cache != nullptr ? cache->sampleList() : kNoPath;
}

bool TrackMotionPaths::elementDrawn(int row, int k, int i, bool& highlighted) {
    highlighted = false;
    const AnimElementCache* cache = element(row, k, i);
    if (cache == nullptr) return false;
    const Object* object = cache->object();
    // An element without an object is drawn only if it has a camera, and then never highlighted.
    if (object == nullptr) return cache->camera() != nullptr;
    // A split object drawn whole keeps the plain colours: its children are its fragments.
    highlighted = object->childCount(false) > 0 &&
                  !(object->hasFlag(ObjectFlags::hasFragments) && object->isDrawn());
    return true;
}

double TrackMotionPaths::currentFrame() {
    SceneX* scene = manager_.mainScene();
    const auto* globals =
        scene != nullptr ? dynamic_cast<const AnimGlobals*>(scene->animGlobals()) : nullptr;
    // Frame 0.0 stands in when there is no main scene or its globals are not AnimGlobals.
    return globals != nullptr ? globals->currFrame() : 0.0;
}

void TrackMotionPaths::setFrame(double frame) {
    manager_.updateAnimation(frame, true, 0, true);
}

bool TrackMotionPaths::askToHidePaths() {
    if (questionAsked_) return false;
    // Set before the question is shown, so a call that comes in while it is open returns false and
    // does not ask twice. The answer is not stored: later calls return false even after a Yes.
    questionAsked_ = true;
    static const char* const kButtons[] = {"Yes", "No"};
    // askQuestion answers with the index of the button, so 0 is "Yes"; changing the order of
    // kButtons would change the meaning of this test.
    return timelineUserInterface().askQuestion(kSlowMotionPathsQuestion, kButtons, 2) == 0;
}
