#pragma once

#include <cstdint>
#include <vector>

#include "core/command_enabler.h"
#include "core/name_handle.h"
#include "core/vector3.h"
#include "scene/camera_state.h"
#include "scene/node_transform.h"

class AnimTrackSegment;
class Camera;
class Group;
class Light;
class Object;
class SceneMember;
class SceneX;

// Grouping of an element's object (groupType) and the kinds of text elements (animateBy).
enum class ElementKind : int32_t {
    none = 0,
    block = 1,
    paragraph = 2,
    line = 3,
    word = 4,
    character = 5
};

// What one segment knows of one animated element: the node it is (by name, so renames follow),
// where it starts, the user's correction on top, how it is grouped and animated, the camera
// settings of a camera element, and two per-frame caches the segment fills.
class AnimElementCache : public CommandEnabler {
  public:
    static constexpr int32_t kFragmentsByObject = 1;
    static constexpr int32_t kFragmentsByFragment = 2;

    AnimElementCache(SceneX* scene, int animVersionMajor, int animVersionMinor);
    AnimElementCache(const AnimElementCache&) = delete;
    ~AnimElementCache() override = default;
    // A full copy into this cache's scene: version, references (re-interned by name), settings,
    // and other's frame transforms appended.
    AnimElementCache& operator=(const AnimElementCache& other);
    // The same within one scene; the frame transforms are replaced.
    void takeAnimationFrom(const AnimElementCache& other);
    // The animation settings only: no references, lists or version.
    void copyAnimationFrom(const AnimElementCache& other);
    // What a copied element list takes: flags, references (by name, into this cache's scene),
    // start transform without frames, parent, animateBy and groupType.
    void takeElementFrom(const AnimElementCache& other);
    // What a preset's element hands to an element of another scene: flags, the camera's view and
    // the tweak; the element keeps its references, start, tweak pivot, text level, grouping and
    // the camera's lens.
    void takePresetElementFrom(const AnimElementCache& other);

    int writeCommands(CommandIO* io) override;
    NameTable& commandTable() override;
    const char* className() const override { return "AnimElementCache"; }

    SceneX* scene() const { return scene_; }
    int animVersionMajor() const { return versionMajor_; }
    int animVersionMinor() const { return versionMinor_; }
    void setAnimVersion(int major, int minor) {
        versionMajor_ = major;
        versionMinor_ = minor;
    }

    // --- references ---
    void setGroup(SceneMember* node);
    void setObject(SceneMember* node);
    void setCamera(SceneMember* node);
    void setLight(SceneMember* node);
    // Records the parent; the element's own object stands for the root. Returns parentIsTextNull.
    bool setParent(SceneMember* node);
    SceneMember* parentMember() const;
    SceneMember* groupMember() const;
    Object* object() const;
    Camera* camera() const;
    Light* light() const;
    Group* group() const;
    const NameHandle& objectHandle() const { return object_; }
    const NameHandle& parentHandle() const { return parent_; }
    bool parentIsTextNull() const { return parentIsTextNull_ != 0; }
    // The local transform of the node the element stands for (object, camera, light, group),
    // else a shared identity.
    NodeTransform& nodeTransform() const;

    // --- flags and settings ---
    bool isInherited() const { return isInherited_ != 0; }
    void setInherited(bool on) { isInherited_ = on ? 1 : 0; }
    bool isAnimatedFlag() const { return isAnimated_ != 0; }
    void setAnimated(bool on) { isAnimated_ = on ? 1 : 0; }
    // This cache's isAnimated := other's; true when it changed.
    bool takeIsAnimated(const AnimElementCache& other);
    int32_t groupType() const { return groupType_; }
    void setGroupType(int32_t type) { groupType_ = type; }
    int32_t animateBy() const { return animateBy_; }
    void setAnimateBy(int32_t kind) { animateBy_ = kind; }
    int32_t animateFragmentsBy() const { return animateFragmentsBy_; }
    void setAnimateFragmentsBy(int32_t mode) { animateFragmentsBy_ = mode; }
    bool reverseArch() const { return reverseArch_ != 0; }
    void setReverseArch(bool on) { reverseArch_ = on ? 1 : 0; }
    const CameraState& cameraCache() const { return cameraCache_; }
    CameraState& cameraCache() { return cameraCache_; }
    bool tweakCameraCacheUsed() const { return tweakCameraCacheUsed_ != 0; }
    void setTweakCameraCacheUsed(bool on) { tweakCameraCacheUsed_ = on ? 1 : 0; }
    CameraState& tweakCameraCache() { return tweakCameraCache_; }
    const CameraState& tweakCameraCache() const { return tweakCameraCache_; }

    // --- transforms and caches ---
    const NodeTransform& startTransform() const { return startTransform_; }
    NodeTransform& startTransform() { return startTransform_; }
    // Also empties the frame transforms, which were computed from the old start. The start and
    // the tweak are held as they are written, so that what they place is placed the same once
    // the project is read again.
    void setStartTransform(const NodeTransform& t);
    const NodeTransform& tweakTransform() const { return tweakTransform_; }
    NodeTransform& tweakTransform() { return tweakTransform_; }
    void setTweak(const NodeTransform& t);
    void clearMatrixCache() { frameTransforms_.clear(); }
    void appendFrameTransform(const NodeTransform& t) { frameTransforms_.push_back(t); }
    int frameTransformCount() const { return static_cast<int>(frameTransforms_.size()); }
    const NodeTransform& firstFrameTransform() const;
    const NodeTransform* lastFrameTransform() const;

    void appendSample(const Vector3& v) { framePositions_.push_back(v); }
    const Vector3* sampleAt(int i) const;
    void clearSamples() { framePositions_.clear(); }
    const std::vector<Vector3>& sampleList() const { return framePositions_; }
    // The element's smoothable vectors (camera view values, else the light's or object's local
    // origin, translate, rotate and scale).
    void appendSamples(std::vector<Vector3>& list) const;

    NodeTransform applyTweak(const NodeTransform& t) const;
    NodeTransform removeTweak(const NodeTransform& t) const;

    // Pushes the element's settings into its object and gives the placement for a frame offset
    // (the start for index < 0 or without frame transforms; the last one past the end).
    const NodeTransform& pushToObjectAndPlacement(int index);
    bool launchesAlone(bool excludeFragments) const;
    void applyFragmentMode();
    // Points the object and parent at their counterparts when segments move to another track.
    void retarget(const SceneMember* sourceTrackNode, const SceneMember* destinationTrackNode,
                  const std::vector<SceneMember*>& oldMembers,
                  const std::vector<SceneMember*>& newMembers, SceneMember* newParent);

  private:
    void registerCacheCommands();
    void setHandle(NameHandle& handle, SceneMember* node);
    SceneMember* resolve(const NameHandle& handle) const;
    void fixOldStartOrigin();

    static int readIsAnimated(CommandIO* io, CommandEnabler* self);
    static int readIsInherited(CommandIO* io, CommandEnabler* self);
    static int readGroupType(CommandIO* io, CommandEnabler* self);
    static int readAnimateBy(CommandIO* io, CommandEnabler* self);
    static int readAnimateFragmentsBy(CommandIO* io, CommandEnabler* self);
    static int readGroup(CommandIO* io, CommandEnabler* self);
    static int readObject(CommandIO* io, CommandEnabler* self);
    static int readCamera(CommandIO* io, CommandEnabler* self);
    static int readLight(CommandIO* io, CommandEnabler* self);
    static int readParent(CommandIO* io, CommandEnabler* self);
    static int readStartTranslate(CommandIO* io, CommandEnabler* self);
    static int readStartRotate(CommandIO* io, CommandEnabler* self);
    static int readStartScale(CommandIO* io, CommandEnabler* self);
    static int readStartRotateOrder(CommandIO* io, CommandEnabler* self);
    static int readStartOrigin(CommandIO* io, CommandEnabler* self);
    static int readTweakTranslate(CommandIO* io, CommandEnabler* self);
    static int readTweakRotate(CommandIO* io, CommandEnabler* self);
    static int readTweakScale(CommandIO* io, CommandEnabler* self);
    static int readTweakOrigin(CommandIO* io, CommandEnabler* self);
    static int readCameraCache(CommandIO* io, CommandEnabler* self);
    static int readTweakCameraCacheUsed(CommandIO* io, CommandEnabler* self);
    static int readTweakCameraCache(CommandIO* io, CommandEnabler* self);
    static int readReverseArch(CommandIO* io, CommandEnabler* self);
    static int readBegin(CommandIO* io, CommandEnabler* self);
    static int readEnd(CommandIO* io, CommandEnabler* self);

    SceneX* scene_;
    uint8_t isInherited_ = 1;
    uint8_t isAnimated_ = 1;
    int versionMajor_;
    int versionMinor_;
    uint8_t parentIsTextNull_ = 0;
    NameHandle parent_;
    NameHandle group_;
    NameHandle object_;
    NameHandle camera_;
    NameHandle light_;
    NodeTransform startTransform_{"trs", "xyz"};
    std::vector<NodeTransform> frameTransforms_;
    CameraState cameraCache_;
    uint8_t tweakCameraCacheUsed_ = 0;
    CameraState tweakCameraCache_;
    int32_t groupType_ = 0;           // 1 HARD, 2 SOFT, 0 none
    int32_t animateBy_ = 0;           // ElementKind of a text element
    int32_t animateFragmentsBy_ = 2;  // 1 OBJECT, 2 FRAGMENT
    NodeTransform tweakTransform_{"trs", "xyz"};
    uint8_t reverseArch_ = 0;
    std::vector<Vector3> framePositions_;
};
