// An animated scene saved as a file, read back and saved again: a pose, a transition and a second
// pose over real objects. Every save holds the same bytes, and the read-back track places its
// members where the original did.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "anim/anim_globals.h"
#include "anim/anim_pose.h"
#include "anim/anim_track.h"
#include "anim/anim_transition.h"
#include "core/command_io.h"
#include "objects/object_classes.h"
#include "objects/object_p.h"
#include "scene/member_class_registry.h"
#include "scene/scene_x.h"
#include "tests/support/scene_files.h"
#include "tests/support/started_program.h"

namespace track_scene_file_test {

class TrackSceneFile : public scene_files::WithSceneFiles<> {
  protected:
    TrackSceneFile() {
        static const bool once = [] {
            started_program::start();
            return true;
        }();
        (void)once;
    }

    // A null "Title" holding three primitives side by side, animated by the track of the node
    // "Logo": a pose over 0..29, a transition over 30..59 and a pose over 60..89. The settings
    // are those whose saved text once read back as another value: new objects' file type, a
    // pose end angle left unset.
    static void build(SceneX& scene) {
        ObjectP* node = ObjectP::createNullObject(&scene, "Logo", 0);
        ObjectP* title = ObjectP::createNullObject(&scene, "Title", 0);
        std::vector<Object*> objects = {title};
        const char* names[] = {"A", "B", "C"};
        for (int k = 0; k < 3; ++k) {
            ObjectP* o = k == 1 ? ObjectP::createCube(&scene, names[k], 20, 30, 10)
                                : ObjectP::createSphere(&scene, names[k], 12);
            o->setParentByName("Title");
            o->localTransform().setTranslate(40.0 * k - 40.0, 5.0 * k, 0);
            objects.push_back(o);
        }
        auto* track = new AnimTrack(&scene, "Logo_AnimTrack", AnimTrack::kObjectTrack);
        track->setTrackNode(node->nameHandle());
        track->setMembers(objects);
        AnimTrackSegment* first = nullptr;
        AnimTrackSegment* moving = nullptr;
        AnimTrackSegment* last = nullptr;
        ASSERT_GE(track->insertSegmentForObjects(objects, 0, 0, 29, &first, nullptr), 0);
        ASSERT_GE(track->insertSegmentForObjects(objects, 0, 60, 89, &last, nullptr), 0);
        ASSERT_GE(track->insertSegmentForObjects(objects, 1, 30, 59, &moving, nullptr), 0);
        ASSERT_EQ(track->segmentCount(), 3);
        auto* from = dynamic_cast<AnimPose*>(track->segmentAt(0));
        auto* transition = dynamic_cast<AnimTransition*>(track->segmentAt(1));
        auto* to = dynamic_cast<AnimPose*>(track->segmentAt(2));
        ASSERT_NE(from, nullptr);
        ASSERT_NE(transition, nullptr);
        ASSERT_NE(to, nullptr);
        from->poseSettings.randomizeDistance = 80;
        from->poseSettings.randomizeSeed = 4242;
        from->poseSettings.localCenterRotation[1] = 90;
        to->poseSettings.distributeType = static_cast<int32_t>(DistributeType::CircleZ);
        to->poseSettings.distributeSize = 120;
        to->poseSettings.distributeParam2 = 45;  // the end angle stays unset
        transition->sequence.launchType = static_cast<int32_t>(LaunchType::Random);
        transition->sequence.launchSeed = 977;
        transition->sequence.overlap = 50;
        from->setDirty(true);
        to->setDirty(true);
        transition->setDirty(true);
    }

    // Recomputes and evaluates every track at the frame, as opening a scene at that frame does.
    static void evaluate(SceneX& scene, double frame) {
        for (int i = 0; i < scene.animTrackCount(); ++i) {
            auto* track = dynamic_cast<AnimTrack*>(scene.animTrack(i));
            ASSERT_NE(track, nullptr);
            track->recompute(-1);
            track->evaluate(frame, false, false, false, false);
        }
    }

    // "name: world matrix" of every object, one line each.
    static std::string placements(SceneX& scene) {
        std::string out;
        for (int i = 0; i < scene.objectCount(); ++i) {
            Object* o = scene.object(i);
            out += o->name();
            const Matrix4 m = o->worldMatrix();
            for (double v : m.m) {
                char text[32];
                std::snprintf(text, sizeof text, " %.17g", v);
                out += text;
            }
            out += '\n';
        }
        return out;
    }
};

// "" when the texts are equal, else the first line where they differ.
std::string firstDifference(const std::string& a, const std::string& b) {
    if (a == b) return "";
    size_t start = 0;
    int line = 1;
    while (true) {
        const size_t endA = a.find('\n', start);
        const size_t endB = b.find('\n', start);
        const std::string la = a.substr(start, endA == std::string::npos ? endA : endA - start);
        const std::string lb = b.substr(start, endB == std::string::npos ? endB : endB - start);
        if (la != lb || endA == std::string::npos || endB == std::string::npos)
            return "line " + std::to_string(line) + ":\n  " + la + "\n  " + lb;
        start = endA + 1;
        ++line;
    }
}

TEST_F(TrackSceneFile, SaveReloadSaveIsByteIdentical) {
    const double kFrames[] = {0, 45, 75};
    for (double frame : kFrames) {
        SCOPED_TRACE(frame);
        SceneX scene;
        build(scene);
        evaluate(scene, frame);
        std::string saved = readAll(write(scene, "first.vlscene"));
        ASSERT_NE(saved.find("begin AnimTransition"), std::string::npos);
        const std::string placed = placements(scene);
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            SceneX again;
            const std::string in = path("in.vlscene");
            {
                std::FILE* f = std::fopen(in.c_str(), "wb");
                ASSERT_NE(f, nullptr);
                std::fwrite(saved.data(), 1, saved.size(), f);
                std::fclose(f);
            }
            const int loaded = loadSceneFile(in.c_str(), &again, false);
            ASSERT_TRUE(loaded == 0 || loaded == -3) << loaded;
            ASSERT_EQ(again.animTrackCount(), 1);
            evaluate(again, frame);
            EXPECT_EQ(firstDifference(placements(again), placed), "");
            const std::string next = readAll(write(again, "next.vlscene"));
            EXPECT_EQ(firstDifference(next, saved), "");
            saved = next;
        }
    }
}

// The end marker may stop a read inside a segment's block, whose end never comes: the segment
// keeps the frames read so far (its first frame alone before its end line), and the scene saved
// from it reopens and saves the same bytes.
TEST_F(TrackSceneFile, AReadStoppedInsideASegmentSavesAFileThatReopens) {
    struct Case {
        const char* after;  // the marker follows the first line starting with this
        int segments;
        int lastLength;
    };
    const Case cases[] = {
        {"  begin AnimPose", 1, 1},    {"   frameStart", 1, 1},          {"   frameEnd", 1, 30},
        {"    startTranslate", 1, 30}, {"  begin AnimTransition", 2, 1},
    };
    SceneX scene;
    build(scene);
    evaluate(scene, 0);
    const std::string saved = readAll(write(scene, "whole.vlscene"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.after);
        const size_t line = saved.find(std::string("\n") + c.after);
        ASSERT_NE(line, std::string::npos);
        std::string cut = saved.substr(0, saved.find('\n', line + 1) + 1) + "**EndOfStream**\n";
        std::string previous;
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            const std::string in = path("cut.vlscene");
            {
                std::FILE* f = std::fopen(in.c_str(), "wb");
                ASSERT_NE(f, nullptr);
                std::fwrite(cut.data(), 1, cut.size(), f);
                std::fclose(f);
            }
            SceneX again;
            const int loaded = loadSceneFile(in.c_str(), &again, false);
            ASSERT_TRUE(loaded == 0 || loaded == -3) << loaded << " " << commandErrorText;
            ASSERT_EQ(again.animTrackCount(), 1);
            auto* track = dynamic_cast<AnimTrack*>(again.animTrack(0));
            ASSERT_NE(track, nullptr);
            ASSERT_EQ(track->segmentCount(), c.segments);
            EXPECT_EQ(track->segmentAt(c.segments - 1)->length(), c.lastLength);
            cut = readAll(write(again, "next.vlscene"));
            if (round == 1) {
                EXPECT_EQ(firstDifference(cut, previous), "");
            }
            previous = cut;
        }
    }
}

}  // namespace track_scene_file_test
