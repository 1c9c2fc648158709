#pragma once

#include <cstdio>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "anim/anim_globals.h"
#include "anim/anim_track.h"
#include "anim/track_segment.h"
#include "core/alert_message.h"
#include "objects/object_p.h"
#include "scene/scene_x.h"
#include "tests/anim/anim_track_test_support.h"
#include "tests/timeline/timeline_service_doubles.h"
#include "timeline/timeline_rows.h"
#include "timeline/timeline_services.h"
#include "timeline/track_manager.h"

namespace timeline_test {

using anim_track_test::segmentLog;

inline void registerClasses() {
    static const bool once = [] {
        registerAnimGlobalsClass();
        registerAnimTrackClass();
        return true;
    }();
    (void)once;
}

// A main scene with logging segments and a manager working on it. Track k's segments end on
// frame 100 + k, so the log tells the tracks apart ("eval 0..101 5.0" is track 1).
struct ManagerScene {
    // Before the scene, which takes its globals from the registered classes.
    struct Registered {
        Registered() { registerClasses(); }
    } registered;
    anim_track_test::TestKinds kinds;
    // The windows' answers, safe ones until a test scripts them; no object manager unless a test
    // brings a stand-in.
    ScriptedUserInterface ui;
    TimelineObjectEditor* keptEditor = timelineObjectEditor();
    SceneX scene;
    LumiTrackManager manager;
    std::vector<AnimTrack*> tracks;

    ManagerScene() {
        manager.setSceneSource([this] { return &scene; });
        setTimelineObjectEditor(nullptr);
        setTimelinePlaying(false);
        setOfflineCamera(false);
    }
    ~ManagerScene() {
        setTimelineObjectEditor(keptEditor);
        setTimelinePlaying(false);
        setOfflineCamera(false);
    }
    ManagerScene(const ManagerScene&) = delete;
    ManagerScene& operator=(const ManagerScene&) = delete;

    AnimGlobals& globals() { return *dynamic_cast<AnimGlobals*>(scene.animGlobals()); }
    ObjectP* object(const char* name) { return new ObjectP(&scene, name); }

    // A track with a node of the name and one pose over 0..100 + its index.
    AnimTrack* addTrack(const char* name, int type) {
        ObjectP* node = object(name);
        const std::string trackName = std::string(name) + AnimTrack::kTrackNameSuffix;
        auto* track = new AnimTrack(&scene, trackName.c_str(), type);
        track->setTrackNode(node->nameHandle());
        AnimTrackSegment* s = track->appendPose();
        s->setStartFrame(0);
        s->setLength(101 + static_cast<int>(tracks.size()));
        tracks.push_back(track);
        return track;
    }
    // The track's segments follow the node from now on.
    static void follow(AnimTrack* track, DAGNode* parent) {
        for (AnimTrackSegment* s : track->segments())
            s->setParent(&parent->nameHandle(), Matrix4::identity(), true);
    }
    // Which tracks the log shows evaluated, in order: "0 1 0".
    std::string evaluatedTracks() const {
        std::string out;
        for (const std::string& line : segmentLog()) {
            const size_t dots = line.find("..");
            if (line.rfind("eval", 0) != 0 || dots == std::string::npos) continue;
            const int end = std::stoi(line.substr(dots + 2));
            if (!out.empty()) out += ' ';
            out += std::to_string(end - 100);
        }
        return out;
    }
};

// A manager scene with a timeline control; alerts are captured.
struct TimelineScene : ManagerScene {
    LumiMultiTrackControl control;
    TimelineScene() {
        manager.setTimelineControl(&control);
        alert().clear();
        setAlertMessageHandler(captureAlert);
    }
    ~TimelineScene() { setAlertMessageHandler(nullptr); }
    static std::string& alert() {
        static std::string text;
        return text;
    }
    static void captureAlert(const char* text, vlWindow*) { alert() = text; }
    TimelineScene(const TimelineScene&) = delete;
    TimelineScene& operator=(const TimelineScene&) = delete;

    // A track of segments over the spans, "P" poses and "T" transitions ("P0-9 T10-19 P20-29").
    AnimTrack* trackOf(const char* name, const std::string& spans,
                       int type = AnimTrack::kObjectTrack) {
        AnimTrack* t = addTrack(name, type);
        t->removeSegmentAt(0);
        std::istringstream in(spans);
        std::string s;
        while (in >> s) {
            int first = 0;
            int last = 0;
            std::sscanf(s.c_str() + 1, "%d-%d", &first, &last);
            AnimTrackSegment* seg = s[0] == 'T' ? t->appendTransition() : t->appendPose();
            seg->setStartFrame(first);
            seg->setLength(last - first + 1);
        }
        return t;
    }
    void rebuild() { ASSERT_EQ(manager.rebuildTimeline(), 0); }
    void selectBars(int row, std::initializer_list<int> bars) {
        for (int b : bars)
            control.row(row)->segmentControl(b)->select(true);
    }
    static std::string spans(const AnimTrack* t) {
        std::string out;
        for (const AnimTrackSegment* s : t->segments()) {
            if (!out.empty()) out += ' ';
            out += (s->isTransition() != 0 ? "T" : "P") + std::to_string(s->startFrame()) + "-" +
                   std::to_string(s->endFrame());
        }
        return out;
    }
};

}  // namespace timeline_test
