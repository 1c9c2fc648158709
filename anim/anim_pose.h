#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "anim/anim_vis.h"
#include "anim/path_action.h"
#include "anim/pose_settings.h"
#include "anim/sim_records.h"
#include "anim/track_segment.h"
#include "core/box3.h"
#include "core/vector3.h"
#include "scene/node_transform.h"

// The segment kind during which the elements of a track stand at a computed placement: the
// distribution settings lay them out, a path action moves them while the pose lasts and a
// visibility change fades them. The pose keeps the centre and box of its elements as captured
// and, on warp tracks, a warp of its own.
class AnimPose : public AnimTrackSegment {
  public:
    AnimPose(SceneX* scene, AnimTrack* track, int32_t trackType = 0);
    ~AnimPose() override;

    // --- segment operations ---
    int writeCommands(CommandIO* io) override;
    NameTable& commandTable() override;
    const char* className() const override { return "AnimPose"; }
    int isTransition() const override { return 0; }
    void setWarp(const WarpInstance& warp) override;
    void addObjectElements(const std::vector<Object*>& objects) override;
    void addCameraElements(const std::vector<Camera*>& cameras) override;
    void addLightElements(const std::vector<Light*>& lights) override;
    WarpInstance* warp() override { return warp_.get(); }
    const WarpInstance* warp() const { return warp_.get(); }
    // Lays the elements out once while the pose is dirty (pose_recompute.cpp).
    int recompute(std::span<AnimTrackSegment* const> segments, int index, int single) override;
    int assignFrom(int mode, const AnimTrackSegment& other) override;
    int copyContentsFrom(const AnimTrackSegment& other) override;
    // Hand adjustments taken back as start transforms or tweaks (pose_placement.cpp).
    void storeTransforms(double frame, const std::vector<Object*>& objects,
                         const std::vector<NodeTransform>* transforms, bool asTweak) override;
    bool hasTweaks() const override;
    void captureStartsAt(double frame) override;
    void evaluate(double frame, bool startOnly, bool withTweaks) override;

    // --- pose operations ---
    // Older files store the distribution "None" as 0 and the pose action "Hold Still" as the
    // path action "None": both become the current values (done when a pose has been read).
    void migrateLegacyValues();
    // Keeps the track's warp settings (unless keep) and always its four unsaved values.
    void takeWarpSettings(const WarpInstance& trackWarp, bool keep);
    void copyElementsFrom(const AnimTrackSegment& other);
    void resetSettings();
    // Set As Starting Position, in these steps: every element back at its start transform
    // without its tweak; the pose's own settings at their defaults; its element groups centred on
    // their members again. The action record has its own reset.
    void resetElementsToStart();
    void resetPoseSettings() { poseSettings.reset(); }
    void resetGroupStates();
    void setPathAction(const AnimPathAction& action) { pathAction.assign(action); }
    void setVis(const AnimVis& value) { vis.assign(value); }
    void setPoseSettings(const AnimPoseSettings& settings) { poseSettings.assign(settings); }
    void setElementTransform(Object* object, const NodeTransform& t, bool asStart, bool markGroup,
                             bool asTweak, bool resetTweak);
    void resetElementsToBoundsCentre();
    void moveStartToTweak();
    void captureStart();
    void captureStartAndPlacement();
    // Description, flags, centre, box, settings, action, visibility, parent, fragmentation and
    // (when the other has one) the warp. The copy operations of poses use it.
    void copySettingsFrom(const AnimPose& other);
    using AnimTrackSegment::copySettingsFrom;

    // --- placement (pose_placement.cpp) ---
    // 0 before the pose, 1 at its last frame and after; 0 for a pose of length 0.
    double poseTime(double frame) const;
    void placeElement(NodeTransform& out, double frame, AnimElementCache& cache, int index,
                      bool startOnly, bool withTweaks, bool applyVisibility);

    // --- distribution (pose_recompute.cpp) ---
    void distributeElements(const std::vector<Object*>& members);
    static void centerScaleTransform(NodeTransform& out, bool flag, const double scale[3],
                                     const Vector3* centre);
    void centerRotationTransform(NodeTransform& out, bool global, const Vector3* centre) const;

    Vector3 startCenter;
    Box3 startBounds;
    AnimPoseSettings poseSettings;
    AnimPathAction pathAction;
    AnimVis vis;
    // The centre of the last distribution pass; the origin until a pass computes one.
    Vector3 poseCenter;

  protected:
    void finishRead() override { migrateLegacyValues(); }

  private:
    void registerCommands();
    void resetCaptured();
    static int readStartCenter(CommandIO* io, CommandEnabler* self);
    static int readStartBounds(CommandIO* io, CommandEnabler* self);
    static int readPoseBegin(CommandIO* io, CommandEnabler* self);

    std::unique_ptr<WarpInstance> warp_;
};

// The pivot of the objects (groupPivot of the text element groups over a list of objects). The
// pose's captures and passes use it.
Vector3 animPoseGroupPivot(const AnimTrackSegment& segment, const std::vector<Object*>& members);

// Makes "begin AnimPose" blocks of tracks readable. Main thread, at start-up.
void registerAnimPoseClass();
