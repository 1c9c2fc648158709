/*
 * Offers one lasting MotionPathTracks object over a timeline that can change beneath it. Calls
 * about tracks look up the scene manager's current track manager, and a new TrackMotionPaths is
 * made when it differs from the one used before. Without a track manager they answer with zero,
 * false or an empty value, so callers need no test of their own. Hiding the paths takes another
 * way, through the timeline panel or, without one, straight to the render view's setting.
 */
#include "app/anim_panels/timeline_motion_paths.h"

#include <memory>

#include "app/anim_panels/timeline_panel.h"
#include "project/lumi_scene_manager.h"
#include "render/output/scene_renderer.h"
#include "scene/render_view.h"
#include "timeline/motion_path_tracks.h"
#include "timeline/track_manager.h"

namespace timeline_motion_paths {

// elementPath returns this by reference when there is no timeline, so it has to outlive the call;
// a local vector would leave the caller with a dangling reference.
const std::vector<Vector3> kNoPath;

// Forwards to the paths of the scene manager's track manager, made again when that manager is
// another one than before (a new program window's).
class ProgramMotionPaths : public MotionPathTracks {
  public:
    bool playing() override { return tracks() != nullptr && tracks()->playing(); }
    void soloSummary(bool& anySoloed, bool& anyGhosted) override {
        // Both results are set before the call is passed on, so the caller reads defined values
        // even when there is no track manager. segmentFrames and elementDrawn do the same.
        anySoloed = false;
        anyGhosted = false;
        if (MotionPathTracks* t = tracks()) t->soloSummary(anySoloed, anyGhosted);
    }
    int rowCount() override { return tracks() != nullptr ? tracks()->rowCount() : 0; }
    bool rowTrack(int row, int& soloState, int& visState, int& segmentCount) override {
        return tracks() != nullptr && tracks()->rowTrack(row, soloState, visState, segmentCount);
    }
    bool segmentShowsPath(int row, int segment) override {
        return tracks() != nullptr && tracks()->segmentShowsPath(row, segment);
    }
    void segmentFrames(int row, int segment, int& firstFrame, int& length) override {
        firstFrame = 0;
        length = 0;
        if (MotionPathTracks* t = tracks()) t->segmentFrames(row, segment, firstFrame, length);
    }
    int elementCount(int row, int segment) override {
        return tracks() != nullptr ? tracks()->elementCount(row, segment) : 0;
    }
    PathElementFacts elementFacts(int row, int segment, int element) override {
        return tracks() != nullptr ? tracks()->elementFacts(row, segment, element)
                                   : PathElementFacts();
    }
    void clearElementPath(int row, int segment, int element) override {
        if (MotionPathTracks* t = tracks()) t->clearElementPath(row, segment, element);
    }
    void clearSegmentPaths(int row, int segment) override {
        if (MotionPathTracks* t = tracks()) t->clearSegmentPaths(row, segment);
    }
    bool recordFrame(int row, int segment, double frame, const std::vector<uint8_t>& sample,
                     const std::vector<uint8_t>& draw, bool perGroup) override {
        return tracks() != nullptr &&
               tracks()->recordFrame(row, segment, frame, sample, draw, perGroup);
    }
    const std::vector<Vector3>& elementPath(int row, int segment, int element) override {
        return tracks() != nullptr ? tracks()->elementPath(row, segment, element) : kNoPath;
    }
    bool elementDrawn(int row, int segment, int element, bool& highlighted) override {
        highlighted = false;
        return tracks() != nullptr && tracks()->elementDrawn(row, segment, element, highlighted);
    }
    double currentFrame() override { return tracks() != nullptr ? tracks()->currentFrame() : 0; }
    void setFrame(double frame) override {
        if (MotionPathTracks* t = tracks()) t->setFrame(frame);
    }
    // The timeline's switch goes off with the paths; without a timeline, the project's setting.
    void hidePaths() override {
        if (LumiAnimTimelinePanel* panel = timelinePanel()) {
            panel->hideMotionPaths();
        } else if (LumiSceneManager* scenes = sceneManager()) {
            // A timeline panel made later finds this value in syncFromScene and puts its
            // motion-path switch up.
            scenes->sceneRenderer().renderView().displayPathType = 4;
        }
    }
    bool askToHidePaths() override { return tracks() != nullptr && tracks()->askToHidePaths(); }

  private:
    // Methods call this once to test and again to use the result; the second call returns the same
    // object as long as the scene manager has not changed its track manager in between. The result
    // should not be kept across calls, since a change of manager destroys the object it points to.
    MotionPathTracks* tracks() {
        LumiSceneManager* scenes = sceneManager();
        LumiTrackManager* manager = scenes != nullptr ? scenes->trackManager() : nullptr;
        // manager_ is only compared here and not dereferenced, so it may name a manager that no
        // longer exists. When the new manager is null, paths_ is emptied too, and the methods fall
        // back to their empty answers.
        if (manager != manager_) {
            manager_ = manager;
            paths_ = manager != nullptr ? std::make_unique<TrackMotionPaths>(*manager) : nullptr;
        }
        return paths_.get();
    }

    LumiTrackManager* manager_ = nullptr;
    std::unique_ptr<TrackMotionPaths> paths_;
};

}  // namespace timeline_motion_paths

MotionPathTracks& timelineMotionPaths() {
    // Made at the first call and kept until the program ends, so a view can hold the reference
    // while projects open and close.
    static timeline_motion_paths::ProgramMotionPaths paths;
    return paths;
}
