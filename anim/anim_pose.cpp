/*
 * Implements one pose of an animation track: its startCenter and startBounds, its settings,
 * visibility and path action, an optional warp, and the element caches and groups held by
 * AnimTrackSegment. The constructor fills a command table that the stream reader uses to restore
 * what writeCommands emits, with nested blocks entered through readPoseBegin. Capture methods turn
 * the elements' current node transforms into start transforms and then reset the pose's settings;
 * reset methods go the other way and put nodes back to their start. Copying rebuilds the group and
 * element lists from another pose, either in full or with animation data only.
 */
#include "anim/anim_pose.h"

#include <cstring>

#include "anim/anim_group.h"
#include "anim/element_cache.h"
#include "anim/segment_factory.h"
#include "core/command_io.h"
#include "objects/object_p.h"
#include "scene/camera.h"
#include "scene/dag_node.h"
#include "scene/group.h"
#include "scene/object.h"
#include "scene/scene_x.h"
#include "text/character_objects.h"

namespace anim_pose_detail {

// Unchecked downcast: self must be an AnimPose, which holds as long as the read callbacks are
// registered only in the pose's own table.
AnimPose* poseOf(CommandEnabler* self) {
    return static_cast<AnimPose*>(self);
}

// A null member gives false, since dynamic_cast of null yields null, so callers may pass a cache's
// object without testing it first.
bool isTextNullObject(const SceneMember* member) {
    const auto* p = dynamic_cast<const ObjectP*>(member);
    if (p == nullptr) return false;
    const int type = p->primitiveType();
    return (type == kPrimitiveNull || type == kPrimitiveGroupNull) && p->nullType() == 1;
}

}  // namespace anim_pose_detail

AnimPose::AnimPose(SceneX* scene, AnimTrack* track, int32_t trackType)
    : AnimTrackSegment(scene, track, trackType) {
    // Inside this constructor body virtual calls already resolve to AnimPose, so a commandTable()
    // call made from here reaches the pose table and not a base one.
    registerCommands();
}

AnimPose::~AnimPose() = default;

void AnimPose::registerCommands() {
    // Destroys the warp object, so a new pose has none; resetSettings instead keeps the object and
    // resets its values.
    warp_.reset();
    startCenter = Vector3{0, 0, 0};
    vis.reset();
    poseSettings.reset();
    // The reset leaves None, not PoseNone.
    pathAction.actionType = kActionPoseNone;
    pathAction.reset();
    registerSegmentCommands();
    registerCommand("startCenter", readStartCenter);
    registerCommand("startBounds", readStartBounds);
    registerCommand("begin", readPoseBegin);
}

// Replaces the two values that a pose does not use for "nothing chosen": a distribute type of 0
// becomes DistributeType::None, and kActionNone becomes kActionPoseNone. Other values stay, so a
// second call changes nothing.
void AnimPose::migrateLegacyValues() {
    if (poseSettings.distributeType == 0)
        poseSettings.distributeType = static_cast<int32_t>(DistributeType::None);
    if (pathAction.actionType == kActionNone) pathAction.actionType = kActionPoseNone;
}

// One table shared by all poses, built on the first call.
NameTable& AnimPose::commandTable() {
    static NameTable table(kCommandTableBuckets);
    return table;
}

// A failing block sets the result to -1 but does not stop the writing, so the blocks after it are
// still emitted.
int AnimPose::writeCommands(CommandIO* io) {
    int result = AnimTrackSegment::writeCommands(io);
    // A warp pose keeps its centre, box, settings, action and visibility too: all are written.
    if (warp_ != nullptr && warp_->writeObject(io) != 0) result = -1;
    io->printLine("startCenter %g %g %g\n", startCenter.x, startCenter.y, startCenter.z);
    // Written as three minimums, then three maximums; readStartBounds depends on this order.
    io->printLine("startBounds %g %g %g  %g %g %g\n", startBounds.xMin, startBounds.yMin,
                  startBounds.zMin, startBounds.xMax, startBounds.yMax, startBounds.zMax);
    if (poseSettings.writeObject(io) != 0) result = -1;
    // A pose's path action "None" is its "Hold Still": written as such, so that a saved pose
    // reads back as it was shown.
    if (pathAction.actionType == kActionNone) {
        // The change is made on a copy, so saving leaves the pose's own action at kActionNone.
        AnimPathAction shown(pathAction);
        shown.actionType = kActionPoseNone;
        if (shown.writeObject(io) != 0) result = -1;
    } else if (pathAction.writeObject(io) != 0) {
        result = -1;
    }
    if (vis.writeObject(io) != 0) result = -1;
    return result;
}

int AnimPose::readStartCenter(CommandIO* io, CommandEnabler* self) {
    // Values go to a local array first, so a read that fails halfway leaves startCenter as it was.
    double v[3];
    for (double& d : v)
        if (io->readDouble(&d) != 0) return -1;
    anim_pose_detail::poseOf(self)->startCenter = Vector3{v[0], v[1], v[2]};
    return 0;
}

int AnimPose::readStartBounds(CommandIO* io, CommandEnabler* self) {
    double v[6];
    for (double& d : v)
        if (io->readDouble(&d) != 0) return -1;
    // The stream groups minimums and maximums, while the box is filled in min/max pairs per axis.
    // The input "0 1 2 10 11 12" thus becomes x 0 to 10, y 1 to 11, z 2 to 12.
    anim_pose_detail::poseOf(self)->startBounds = {v[0], v[3], v[1], v[4], v[2], v[5]};
    return 0;
}

int AnimPose::readPoseBegin(CommandIO* io, CommandEnabler* self) {
    AnimPose* pose = anim_pose_detail::poseOf(self);
    char blockClass[CommandIO::kTokenMax];
    if (io->readToken(blockClass, sizeof blockClass) != 0) return -1;
    // The base class gets the first look at the block. Only a result of 1 means the class name is
    // still to be matched here; anything else is final and is passed on.
    const int base = pose->openBaseBlock(io, blockClass);  // marks the pose dirty
    if (base != 1) return base;
    if (std::strcmp(blockClass, "WarpInstance") == 0) {
        // The warp is created only when the stream holds a block for it. An existing one is
        // reused, and the pose keeps ownership of what is pushed.
        if (pose->warp_ == nullptr) pose->warp_ = std::make_unique<WarpInstance>();
        io->pushObject(pose->warp_.get());
        return 0;
    }
    if (std::strcmp(blockClass, "AnimPoseSettings") == 0) {
        io->pushObject(&pose->poseSettings);
        return 0;
    }
    if (std::strcmp(blockClass, "AnimPathAction") == 0) {
        io->pushObject(&pose->pathAction);
        return 0;
    }
    if (std::strcmp(blockClass, "AnimVis") == 0) {
        io->pushObject(&pose->vis);
        return 0;
    }
    return io->failWith(CommandMessage::unknownClass, blockClass);
}

// --- element lists and warp ---

void AnimPose::setWarp(const WarpInstance& value) {
    // Assigns into an existing warp instead of replacing it, so pointers to that warp stay valid.
    if (warp_ == nullptr) warp_ = std::make_unique<WarpInstance>();
    *warp_ = value;
}

void AnimPose::addObjectElements(const std::vector<Object*>& objects) {
    buildObjectElements(objects);
}
void AnimPose::addCameraElements(const std::vector<Camera*>& cameras) {
    buildCameraElements(cameras);
}
void AnimPose::addLightElements(const std::vector<Light*>& lights) {
    buildLightElements(lights);
}

// With keep set, the pose holds on to its own style and wave settings and takes only the extents.
// If it had no warp yet, those settings are the defaults of a new WarpInstance.
void AnimPose::takeWarpSettings(const WarpInstance& trackWarp, bool keep) {
    if (warp_ == nullptr) warp_ = std::make_unique<WarpInstance>();
    if (!keep) {
        warp_->Style = trackWarp.Style;
        warp_->Axis = trackWarp.Axis;
        warp_->GlobLoc = trackWarp.GlobLoc;
        warp_->WhatToWarp = trackWarp.WhatToWarp;
        warp_->UseRippleControls = trackWarp.UseRippleControls;
        warp_->NumWaves = trackWarp.NumWaves;
        warp_->FadeWaves = trackWarp.FadeWaves;
        warp_->SpherifyCustomWidth = trackWarp.SpherifyCustomWidth;
        warp_->SpherifyCustomHeight = trackWarp.SpherifyCustomHeight;
    }
    for (int i = 0; i < 4; ++i)
        warp_->extents[i] = trackWarp.extents[i];
}

void AnimPose::copyElementsFrom(const AnimTrackSegment& other) {
    copyElementsAndGroupsFrom(other);
}

void AnimPose::resetSettings() {
    vis.reset();
    poseSettings.reset();
    if (warp_ != nullptr) warp_->reset();
}

void AnimPose::resetElementsToStart() {
    for (const auto& cache : elementCaches()) {
        if (cache == nullptr) continue;
        // Clears the tweak, then puts the node back to its start transform. The matrix cache is
        // cleared last, because the placement it was built for has just been replaced.
        cache->setTweak(NodeTransform("trs", "xyz"));
        cache->setTweakCameraCacheUsed(false);
        cache->nodeTransform() = cache->startTransform();
        cache->clearMatrixCache();
    }
    setDirty(true);
}

void AnimPose::resetGroupStates() {
    for (const auto& group : groups())
        if (group != nullptr && group->groupNode() != nullptr) group->centreNode(true);
    setDirty(true);
}

// --- captures ---

void AnimPose::setElementTransform(Object* object, const NodeTransform& t, bool asStart,
                                   bool markGroup, bool asTweak, bool resetTweak) {
    // Parents are relinked before the lookup. asTweak takes precedence over asStart, and
    // resetTweak counts only when the start is stored. With neither flag the transform is not
    // stored, though a camera element still drops its cached tweak. The group is handled even if
    // the object has no cache.
    relinkElementParents();
    AnimElementCache* cache = findElementCache(elementCaches(), object, nullptr);
    if (cache != nullptr) {
        if (cache->camera() != nullptr) cache->setTweakCameraCacheUsed(false);
        if (asTweak) {
            cache->setTweak(t);
        } else if (asStart) {
            cache->setStartTransform(t);
            if (resetTweak) cache->setTweak(NodeTransform("trs", "xyz"));
        }
    }
    if (markGroup) {
        AnimGroup* group = findGroupContaining(groups(), object, nullptr);
        if (group != nullptr) group->centreNode(true);
    }
}

void AnimPose::resetElementsToBoundsCentre() {
    for (const auto& cache : elementCaches())
        cache->nodeTransform() = NodeTransform("trs", "xyz");
    // One transform for all: a cache without object takes the centre last set.
    NodeTransform t("trs", "xyz");
    // A second pass, so that no box is measured while a later element still has its old transform.
    // The start becomes a pure translation to the middle of the box: x from 2 to 6 gives an origin
    // x of 4.
    for (const auto& cache : elementCaches()) {
        if (cache->camera() != nullptr) cache->setTweakCameraCacheUsed(false);
        Object* object = cache->object();
        if (object != nullptr) {
            Box3 box;
            object->hierarchyBoundsAt(box, 0, false, nullptr);
            t.setOrigin((box.xMin + box.xMax) * 0.5, (box.yMin + box.yMax) * 0.5,
                        (box.zMin + box.zMax) * 0.5);
        }
        cache->setStartTransform(t);
    }
}

void AnimPose::moveStartToTweak() {
    for (const auto& cache : elementCaches()) {
        if (!isTextCharacterObject(cache->object())) continue;
        // The start must be copied before the next line overwrites it with the identity. Elements
        // that are not text characters keep both transforms.
        cache->setTweak(cache->startTransform());
        cache->setStartTransform(NodeTransform("trs", "xyz"));
    }
}

// Shared last step of both captures. It runs after the new start transforms are stored, so the
// pose handed to animPoseGroupPivot already carries them. Elements without an object are left out
// of the pivot.
void AnimPose::resetCaptured() {
    std::vector<Object*> objects;
    for (const auto& cache : elementCaches())
        if (Object* object = cache->object()) objects.push_back(object);
    startCenter = animPoseGroupPivot(*this, objects);
    vis.reset();
    poseSettings.reset();
    if (warp_ != nullptr) warp_->reset();
}

void AnimPose::captureStart() {
    relinkElementParents();
    for (const auto& cache : elementCaches()) {
        cache->setStartTransform(NodeTransform(cache->nodeTransform()));
        if (Camera* camera = cache->camera()) cache->cameraCache().fromCamera(*camera);
    }
    resetCaptured();
}

void AnimPose::captureStartAndPlacement() {
    relinkElementParents();
    for (const auto& cache : elementCaches()) {
        // Text null objects start from the identity whatever their node holds; other elements
        // start from their current node transform.
        const NodeTransform t = anim_pose_detail::isTextNullObject(cache->object())
                                    ? NodeTransform("trs", "xyz")
                                    : NodeTransform(cache->nodeTransform());
        cache->setStartTransform(t);
        // Clearing comes before appending, so the start just captured is what gets added after the
        // old contents are dropped.
        cache->clearMatrixCache();
        cache->appendFrameTransform(cache->startTransform());
    }
    resetCaptured();
}

// --- copies ---

void AnimPose::copySettingsFrom(const AnimPose& other) {
    setDescription(other.description());
    setSelected(other.isSelected());
    setMarked(other.isMarked());
    startCenter = other.startCenter;
    startBounds = other.startBounds;
    poseSettings.assign(other.poseSettings);
    pathAction.assign(other.pathAction);
    vis.assign(other.vis);
    copyParentFrom(other);
    fragmentation() = other.fragmentation();
    // A source without a warp leaves this pose's warp as it is.
    if (other.warp_ != nullptr) setWarp(*other.warp_);
}

int AnimPose::copyContentsFrom(const AnimTrackSegment& other) {
    // The other segment must be an AnimPose, and a different one from this: the lists here are
    // cleared before the source's are walked.
    const auto& from = static_cast<const AnimPose&>(other);
    copySettingsFrom(from);
    // Undoes the selection that copySettingsFrom has just taken over, so the copy starts
    // unselected.
    setSelected(false);
    groups().clear();
    for (const auto& source : from.groups()) {
        groups().push_back(std::make_unique<AnimGroup>(scene(), "__grp", 0));
        *groups().back() = *source;
    }
    elementCaches().clear();
    for (const auto& source : from.elementCaches())
        addEmptyElement()->takeAnimationFrom(*source);
    setDirty(true);
    return 0;
}

int AnimPose::assignFrom(int mode, const AnimTrackSegment& other) {
    const auto& from = static_cast<const AnimPose&>(other);
    // Modes 1 to 3 take animation data only and name every group "__grp". Other modes, such as 0
    // or 4, copy each element cache whole and keep the source's group names. Unlike
    // copyContentsFrom, start frame, length and selection follow the source in every mode.
    const bool animationOnly = mode >= 1 && mode <= 3;
    setDescription(from.description());
    setDirty(from.isDirty());
    setStartFrame(from.startFrame());
    setLength(from.length());
    copySettingsFrom(from);
    groups().clear();
    for (const auto& source : from.groups()) {
        const char* name = animationOnly ? "__grp" : source->groupNodeHandle().name();
        groups().push_back(std::make_unique<AnimGroup>(scene(), name, 0));
        *groups().back() = *source;
    }
    elementCaches().clear();
    for (const auto& source : from.elementCaches()) {
        AnimElementCache* cache = addEmptyElement();
        if (animationOnly)
            cache->takeAnimationFrom(*source);
        else
            *cache = *source;
    }
    // Set last, so the pose ends up dirty even when the source was not.
    setDirty(true);
    return 0;
}

// Compares matrices, so a tweak whose parts combine to the identity counts as none. An empty
// element list gives false.
bool AnimPose::hasTweaks() const {
    for (const auto& cache : elementCaches())
        if (!cache->tweakTransform().matrix().isIdentity()) return true;
    return false;
}

// --- registration ---

namespace anim_pose_detail {

// Returns a raw pointer from new; the caller has to take ownership.
AnimTrackSegment* makePose(SceneX* scene, AnimTrack* track, int32_t trackType) {
    return new AnimPose(scene, track, trackType);
}

}  // namespace anim_pose_detail

// Ties the class name to makePose, so it has to run before a pose can be created by that name.
void registerAnimPoseClass() {
    registerSegmentClass("AnimPose", anim_pose_detail::makePose);
}
