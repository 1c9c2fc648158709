#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "anim/member_read_index.h"
#include "anim/sim_records.h"
#include "core/box3.h"
#include "core/matrix4.h"
#include "core/name_handle.h"
#include "core/vector3.h"
#include "scene/anim_track_interface.h"
#include "scene/merge_mode.h"
#include "scene/node_transform.h"
#include "scene/scene_member.h"

class AnimTrackSegment;
class Camera;
class DAGNode;
class Light;
class MemberClassRegistry;
class Object;
class SceneX;

// The animation of one node of the scene (member kind 12, class "AnimTrack"): an ordered list of
// pose and transition segments that cover frame spans, the track's own null node under which the
// animated objects hang, and the list of those objects. Every frame is answered by one segment;
// there are no keyframes.
class AnimTrack : public SceneMember, public AnimTrackInterface {
  public:
    static constexpr char kTrackNameSuffix[] = "_AnimTrack";
    enum TrackType : int32_t {
        kObjectTrack = 0,
        kCameraTrack = 1,
        kLightTrack = 2,
        kWarpTrack = 3
    };
    enum AnimType : int32_t { kPerTrack = 1, kPerSegment = 2 };

    AnimTrack(SceneX* scene, const char* name, int32_t trackType);
    // Under a new name with a copy of other; names re-interned in this scene.
    AnimTrack(SceneX* scene, const char* name, const AnimTrack& other);
    // Into another scene by merge mode (the name taken from other).
    AnimTrack(SceneX* scene, const AnimTrack& other, MergeMode mode);
    ~AnimTrack() override;

    // Assignment from another track, possibly of another scene; the track transform included.
    AnimTrack& copyFrom(const AnimTrack& other);

    // --- member operations ---
    int writeCommands(CommandIO* io) override;
    NameTable& commandTable() override { return trackTable(); }
    const char* className() const override { return "AnimTrack"; }
    int32_t typeId() const override { return kMemberAnimTrack; }
    // A per_segment track marks its elements' objects as well.
    void markWithDependencies() override;

    // --- record ---
    SceneX* sceneX() const { return sceneX_; }
    // The node's name when the node resolves, else the track's own name.
    const char* displayName() const;
    // The node, or none when it does not resolve.
    DAGNode* node() const;
    const NameHandle& trackNode() const { return trackNode_; }
    void setTrackNode(const NameHandle& handle);
    int32_t trackType() const { return trackType_; }
    int32_t animType() const { return animType_; }
    void setAnimType(int32_t type) { animType_ = type; }
    bool isActive() const { return active_ != 0; }
    void setActive(bool on) { active_ = on ? 1 : 0; }

    int visState() const;
    int soloState() const;
    int lockState() const;
    void setVisState(int v);
    void setSoloState(int v);
    void setLockState(int v);
    int storedVis() const { return vis_; }
    int storedSolo() const { return solo_; }
    int storedLock() const { return lock_; }

    WarpInstance* warpInstance() const { return warpInstance_.get(); }
    // Adopts the warp as the track's own and makes it write its target lines.
    void setWarpInstance(std::unique_ptr<WarpInstance> warp);
    bool usesTrackTransform() const { return useTrackTransform_ != 0; }
    const NodeTransform& trackTransform() const { return trackTransform_; }
    void setTrackTransform(const NodeTransform& t);

    // Renames the node to newName and the track to newName + "_AnimTrack"; without a node, the
    // track alone takes newName.
    void rename(const char* newName) override;
    const NameHandle* animatedNode() const override { return &trackNode_; }

    const std::vector<NameHandle>& associatedObjects() const { return associatedObjects_; }
    const std::vector<NameHandle>& cameraList() const { return cameraList_; }
    const std::vector<NameHandle>& lightList() const { return lightList_; }

    // --- segments and frame lookups ---
    int segmentCount() const { return static_cast<int>(segments_.size()); }
    // None for an index outside the list.
    AnimTrackSegment* segmentAt(int i) const;
    const std::vector<AnimTrackSegment*>& segments() const { return segments_; }
    // The first segment whose span holds the frame, or none; its index or -1.
    AnimTrackSegment* segmentCoveringFrame(int frame, int* indexOut) const;
    // The segment that answers for the frame (see the .cpp for the gap rules), skipping one.
    AnimTrackSegment* segmentAtFrame(int frame, bool fallback, int* indexOut,
                                     const AnimTrackSegment* skip) const;
    // The pose in force at the frame: a covering transition answers with the segment before it.
    AnimTrackSegment* poseAtOrBefore(int frame) const;
    int firstSegmentAnimVersion() const;
    bool firstSegmentFragmentationEnabled() const;

    // Appends a new, empty segment of that kind for this track; none when no kind of that
    // class is registered.
    AnimTrackSegment* appendSegment(const char* className);
    AnimTrackSegment* appendPose() { return appendSegment("AnimPose"); }
    AnimTrackSegment* appendTransition() { return appendSegment("AnimTransition"); }

    // --- evaluation and recompute (track_evaluation.cpp) ---
    // Places the members at the frame through the segment that answers for it.
    int evaluate(double frame, bool startOnly, bool withTweaks, bool followPass,
                 bool skipTrackTransform);
    // The objects the track animates at the frame; a negative frame takes every segment. A
    // per_track list keeps empty entries for names that do not resolve.
    std::vector<Object*>& collectMembers(std::vector<Object*>& out, double frame,
                                         bool associatedOnly) const;
    // One segment (index), or all (-1): dirty poses first, then the transitions beside them.
    int recompute(int index);
    // From the segment after index (after the first for -1), each takes its predecessor's
    // inherited groups until one reports no change. 0.
    int propagateInheritance(int index);
    bool dependsOn(const AnimTrack& other);
    bool hasPoseTweaks() const;
    // Whether a pose holds a tweak for one of the objects that the track animates.
    bool hasTweaksFor(const std::vector<Object*>& objects) const;
    // The lights of the segment at frame 0 (or of the first segment), in order.
    std::vector<Light*>& lightsAtFrameZero(std::vector<Light*>& out) const;
    // After a warp was edited: the track's warp, every pose's warp settings, the transitions.
    void recomputeAll(const WarpInstance& warp);
    bool refersTo(const Object* object, int* indexOut, double frame) const;
    int memberIndex(const Object* object, double frame) const;
    void markMembersChanged();
    // The track evaluated at the frame, then the members' mean rotation and scale placed at the
    // centre of their alignment boxes: where the timeline puts its handles.
    Matrix4 averagePlacementAt(double frame);

    // --- segment list and member editing (track_editing.cpp) ---
    // kind 0 pose, 1 transition, over frames s..e inclusive: the index of the new segment. A range
    // that starts inside a segment and runs past its end shortens it; the new segment ends before
    // the next one. -1, the track unchanged, for an end before the start and for a range that
    // starts where a segment starts and covers all of it (no frame would be left for one of the
    // two): every segment keeps at least one frame, in ascending order.
    int insertSegment(const std::vector<Object*>& objects, const std::vector<Camera*>& cameras,
                      const std::vector<Light*>& lights, int kind, int startFrame, int endFrame,
                      AnimTrackSegment** segOut, int* indexOut);
    int insertSegmentForObjects(const std::vector<Object*>& objects, int kind, int startFrame,
                                int endFrame, AnimTrackSegment** segOut, int* indexOut);
    int insertSegmentForCameras(const std::vector<Camera*>& cameras, int kind, int startFrame,
                                int endFrame, AnimTrackSegment** segOut, int* indexOut);
    int insertSegmentForLights(const std::vector<Light*>& lights, int kind, int startFrame,
                               int endFrame, AnimTrackSegment** segOut, int* indexOut);
    // index must be valid.
    void removeSegmentAt(int index);
    // Puts the segments in the given order; false, with nothing changed, unless the list holds
    // exactly the track's segments.
    bool reorderSegments(const std::vector<AnimTrackSegment*>& order);
    void setFragmentationOfAllSegments(const FragmentationParams& params);
    // Each segment drops the element groups no later segment uses.
    void removeUnusedElementGroups();

    void setMembers(const std::vector<Object*>& objects);
    void insertMembers(const std::vector<Object*>& objects, const Object* anchor, bool after);
    // A member line of the file: the object joins at the end unless it is a member already.
    void appendMemberRead(const Object* object);
    // The member lines are over: the read index is let go.
    void endMemberRead() { memberIndex_.drop(); }
    void putNodeFirst();
    // index must be valid.
    void removeMemberAt(int index);
    void removeObjects(const std::vector<Object*>& objects);
    // The objects leave the member list alone; the segments keep their elements.
    void removeMembers(const std::vector<Object*>& objects);
    void expandGroupMembers(DAGNode* group);
    void setCameras(const std::vector<Camera*>& cameras);
    // A camera track without a camera list (the list is never saved) takes the cameras its
    // segments' elements name, in order.
    void listCamerasOfElements();
    void setLights(const std::vector<Light*>& lights);
    void cameras(std::vector<Camera*>& out) const;
    void lights(std::vector<Light*>& out) const;
    void setElementAnimatedAt(const Object* object, double frame, bool flag);
    // The pivot (start origin) of the object's element becomes the point in the segments an
    // edit at the frame reaches.
    void setElementOrigin(const Object* object, const Vector3& point, double frame);
    // As above, the point taken in each reached segment from the members: the track set to the
    // segment's anchor frame (a pose's start, a transition's previous segment's last frame), the
    // object's origin centred on the members' world box (written to point), then each member's
    // element takes the member's present placement.
    void setElementOriginOnMembers(Object* object, Vector3& point,
                                   const std::vector<NameHandle>& members, double frame);
    // In the segments at the frame, the element at index records parent (none: the track node):
    // the last segment's result, -1 for an index outside its list.
    int setElementParentInSegments(int index, SceneMember* parent, double frame);
    int setMemberParentAt(const Object* member, SceneMember* parent, double frame);
    // The object's animate-fragments flag decides its element's mode in the segments at the
    // frame; the member list then follows the first reached segment.
    void takeFragmentModeFrom(Object* object, double frame);
    // The object's element in the segments at the frame takes the object's group type.
    void takeGroupTypeFrom(const Object* object, double frame);
    // A text block's null regroups its elements in the segments at the frame; the member list
    // then follows the first reached segment.
    void addObjectAtFrame(Object* object, double frame, bool regroup);
    // Whether the first segment has an element for the light, and its index.
    bool findLightElement(const Light* light, int* indexOut) const;
    void refreshElementsOf(Object* object);
    void matchSegmentsToFrame(double frame);
    // After a copy between scenes: oldMembers[k] of the source's scene stands for newMembers[k]
    // here; node and member names follow the mapping, and each segment takes its settings from
    // the source's segment of the same index.
    void retargetFrom(const AnimTrack& source, const std::vector<SceneMember*>& oldMembers,
                      const std::vector<SceneMember*>& newMembers);

    // The segments an edit at the frame reaches: the one at the frame for a per_segment track,
    // all for a per_track track.
    void segmentsAtFrame(double frame, std::vector<AnimTrackSegment*>& out) const;
    // The index evaluation chooses for the frame; -1 without segments.
    int evaluationIndex(int frame) const;

  private:
    static NameTable& trackTable();
    void registerTrackCommands();
    void copyTrack(const AnimTrack& other);
    void destroySegments();
    NameHandle intern(const char* name) const;
    // Appends an adopted segment; the version preset of a read block is the caller's.
    void pushSegment(AnimTrackSegment* segment) { segments_.push_back(segment); }
    friend struct AnimTrackAccess;

    SceneX* sceneX_;
    NameHandle trackNode_;
    std::vector<NameHandle> associatedObjects_;
    MemberReadIndex memberIndex_;  // while the member lines are read
    std::vector<NameHandle> cameraList_;
    std::vector<NameHandle> lightList_;
    std::unique_ptr<WarpInstance> warpInstance_;
    // Owned, in frame order.
    std::vector<AnimTrackSegment*> segments_;
    int32_t trackType_ = 0;
    uint8_t active_ = 0;
    int32_t vis_ = 0;
    int32_t solo_ = 1;
    int32_t lock_ = 1;
    uint8_t useTrackTransform_ = 0;
    NodeTransform trackTransform_{"trs", "xyz"};
    int32_t animType_ = kPerTrack;
    Box3 trackBounds_;
    NodeTransform warpPlacement_{"trs", "xyz"};
    std::vector<Matrix4> memberMatrices_;
};

// Registers "AnimTrack" with the scene's member factory, its cloning and merging, and the scene
// hook that answers a track's node.
void registerAnimTrackClass(MemberClassRegistry& registry);
// The same on the process-wide registry.
void registerAnimTrackClass();
