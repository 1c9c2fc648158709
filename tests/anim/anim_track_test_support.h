#pragma once

#include <span>
#include <string>
#include <vector>

#include "anim/anim_track.h"
#include "anim/segment_factory.h"
#include "anim/track_segment.h"
#include "objects/object_p.h"
#include "scene/scene_x.h"
#include "tests/anim/track_segment_test_io.h"
#include "tests/support/started_program.h"

namespace anim_track_test {

// What the test segments did, in order ("eval P0 12.9", "recompute T1", ...).
inline std::vector<std::string>& segmentLog() {
    static std::vector<std::string> log;
    return log;
}

// A small segment kind standing in for poses and transitions: the base's lines and keywords,
// element lists for objects, and a log of evaluations and recomputes.
template <bool Transition>
class LoggingSegment : public AnimTrackSegment {
  public:
    LoggingSegment(SceneX* scene, AnimTrack* track, int32_t trackType)
        : AnimTrackSegment(scene, track, trackType) {
        registerSegmentCommands();
    }
    NameTable& commandTable() override {
        static NameTable table(kCommandTableBuckets);
        return table;
    }
    const char* className() const override { return Transition ? "AnimTransition" : "AnimPose"; }
    int isTransition() const override { return Transition ? 1 : 0; }
    void setWarp(const WarpInstance&) override {}
    void addObjectElements(const std::vector<Object*>& objects) override {
        buildObjectElements(objects);
    }
    void addCameraElements(const std::vector<Camera*>&) override {}
    void addLightElements(const std::vector<Light*>&) override {}
    WarpInstance* warp() override { return nullptr; }
    int recompute(std::span<AnimTrackSegment* const> segments, int index, int single) override {
        if (!isDirty() || length() < 1) return 0;
        (void)segments;
        segmentLog().push_back(std::string("recompute ") + (Transition ? "T" : "P") +
                               std::to_string(index) + (single != 0 ? " single" : ""));
        setDirty(false);
        return 0;
    }
    int assignFrom(int, const AnimTrackSegment&) override { return 0; }
    int copyContentsFrom(const AnimTrackSegment&) override { return 0; }
    void evaluate(double frame, bool, bool) override {
        char text[64];
        std::snprintf(text, sizeof text, "eval %d..%d %.1f", startFrame(), endFrame(), frame);
        segmentLog().push_back(text);
    }

    static AnimTrackSegment* make(SceneX* scene, AnimTrack* track, int32_t trackType) {
        return new LoggingSegment(scene, track, trackType);
    }
};

using TestPose = LoggingSegment<false>;
using TestTransition = LoggingSegment<true>;

// Registers the test kinds under the real class names while it lives, and puts back what was
// registered before. The program is started first, so that what it puts back are the real
// classes whichever test ran before (a start after it would be overwritten with nothing).
class TestKinds {
  public:
    TestKinds()
        : pose_((started_program::start(), findSegmentClass("AnimPose"))),
          transition_(findSegmentClass("AnimTransition")) {
        anim_record_test::prepareObjectClasses();
        registerSegmentClass("AnimPose", TestPose::make);
        registerSegmentClass("AnimTransition", TestTransition::make);
        segmentLog().clear();
    }
    ~TestKinds() {
        registerSegmentClass("AnimPose", pose_);
        registerSegmentClass("AnimTransition", transition_);
    }
    TestKinds(const TestKinds&) = delete;
    TestKinds& operator=(const TestKinds&) = delete;

  private:
    SegmentMaker pose_;
    SegmentMaker transition_;
};

// A track named after its node in a scene of its own; objects, track and node belong to the
// scene.
struct TrackScene {
    TestKinds kinds;
    SceneX scene;
    ObjectP* node;
    AnimTrack* track;

    explicit TrackScene(const char* nodeName = "Logo") {
        node = new ObjectP(&scene, nodeName);
        const std::string trackName = std::string(nodeName) + AnimTrack::kTrackNameSuffix;
        track = new AnimTrack(&scene, trackName.c_str(), AnimTrack::kObjectTrack);
        track->setTrackNode(node->nameHandle());
    }
    ObjectP* object(const char* name) { return new ObjectP(&scene, name); }
    // Appends a segment of the kind over first..last.
    AnimTrackSegment* add(bool transition, int first, int last) {
        AnimTrackSegment* s = transition ? track->appendTransition() : track->appendPose();
        s->setStartFrame(first);
        s->setLength(last - first + 1);
        return s;
    }
    // "10..14 15..19" for the track's spans.
    std::string spans() const {
        std::string out;
        for (const AnimTrackSegment* s : track->segments()) {
            if (!out.empty()) out += ' ';
            out += std::to_string(s->startFrame()) + ".." + std::to_string(s->endFrame());
        }
        return out;
    }
};

// Names of the track's member handles, "" for one that does not resolve.
inline std::string memberNames(const AnimTrack& track) {
    std::string out;
    for (const NameHandle& h : track.associatedObjects()) {
        if (!out.empty()) out += ',';
        out += h.target() != nullptr ? h.name() : "";
    }
    return out;
}

}  // namespace anim_track_test
