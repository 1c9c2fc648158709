/*
 * Keeps what a pose stores about one element: which scene member it is, its parent, its start
 * placement, a tweak on top of it, camera values and per-frame transforms. Members are held as
 * name handles and looked up when asked for, so a lookup can give null. writeCommands prints
 * keyword lines and the static handlers read them back into the same fields. Placements are held
 * to the digits the writer prints, so that a save and a reload agree. Line order matters on
 * reading: the object and the start translate must be known before the parent check or the
 * old-origin correction can use them.
 */
#include "anim/element_cache.h"

#include <cmath>
#include <cstring>

#include "core/command_io.h"
#include "objects/object_p.h"
#include "objects/object_x.h"
#include "objects/object_x_style.h"
#include "objects/primitive_settings.h"
#include "scene/camera.h"
#include "scene/group.h"
#include "scene/light.h"
#include "scene/object.h"
#include "scene/root.h"
#include "scene/scene_x.h"
#include "text/character_objects.h"
#include "text/text_block.h"

namespace element_cache_detail {

// The null object of a text block: a plain or group null with the text-null mark.
bool isTextNull(const Object* object) {
    // The cast of a null pointer gives null, so callers may pass the result of a failed lookup and
    // get false.
    const auto* p = dynamic_cast<const ObjectP*>(object);
    if (p == nullptr) return false;
    const int type = p->primitiveType();
    return (type == kPrimitiveNull || type == kPrimitiveGroupNull) && p->nullType() == 1;
}

// "false" is 0, any other word 1.
int readTrueFalse(CommandIO* io, uint8_t* target) {
    // The target is written after a successful read, so a failed one leaves the flag alone.
    char word[CommandIO::kTokenMax];
    if (io->readToken(word, sizeof word) != 0) return -1;
    *target = std::strcmp(word, "false") == 0 ? 0 : 1;
    return 0;
}

// Turns any nonzero value into 1, so the stored byte is 0 or 1 whatever number the line held.
int readFlag(CommandIO* io, uint8_t* target) {
    int value = 0;
    if (io->readOnOff(&value) != 0) return -1;
    *target = value != 0 ? 1 : 0;
    return 0;
}

int readVector(CommandIO* io, Vector3& out) {
    // Starts from the current components and assigns them together at the end; a line that breaks
    // off after two numbers changes nothing in out.
    double v[3] = {out.x, out.y, out.z};
    if (io->readVector3(v) != 0) return -1;
    out = Vector3{v[0], v[1], v[2]};
    return 0;
}

// Eye, target, distance, the two tumble angles and roll.
int readCameraValues(CommandIO* io, CameraState& state) {
    // The ten numbers go through locals, so a line that fails part way leaves the state whole.
    // Other parts of CameraState, such as the lens, are not touched here.
    Vector3 eye = state.eye;
    Vector3 target = state.target;
    double values[4] = {state.distance, state.tumbleLeftRight, state.tumbleUpDown, state.roll};
    if (readVector(io, eye) != 0 || readVector(io, target) != 0) return -1;
    for (double& v : values)
        if (io->readDouble(&v) != 0) return -1;
    state.eye = eye;
    state.target = target;
    state.distance = values[0];
    state.tumbleLeftRight = values[1];
    state.tumbleUpDown = values[2];
    state.roll = values[3];
    return 0;
}

// The order of the numbers must stay that of readCameraValues, which tells them apart by position
// alone.
void writeCameraValues(CommandIO* io, const char* keyword, const CameraState& s) {
    io->printLine("%s  %g %g %g  %g %g %g  %g %g %g %g\n", keyword, s.eye.x, s.eye.y, s.eye.z,
                  s.target.x, s.target.y, s.target.z, s.distance, s.tumbleLeftRight, s.tumbleUpDown,
                  s.roll);
}

using Setter = void (NodeTransform::*)(double, double, double);

// Held as the writer gives it back, as every start and tweak is: a file written with more
// digits places its elements once as it will place them after the next save.
int readTransformPart(CommandIO* io, NodeTransform& t, Vector3 current, Setter set) {
    // current arrives by value holding the present part, and set must be the setter for that same
    // part. One function can thus serve translate, rotate, scale and origin. A component given as
    // 1.23456789 is held as 1.23457.
    if (readVector(io, current) != 0) return -1;
    (t.*set)(CommandIO::asWrittenShort(current.x), CommandIO::asWrittenShort(current.y),
             CommandIO::asWrittenShort(current.z));
    return 0;
}

// animateBy_ is the index here plus one, with 0 for no setting: LINE is at index 2 and is stored
// as 3. Changing the order would change what stored numbers mean.
const char* const kAnimateByNames[] = {"BLOCK", "PARAGRAPH", "LINE", "WORD", "CHARACTER"};

// The components as the writer's "%g" gives them back.
void holdAsWritten(NodeTransform& t) {
    const auto written = [](const Vector3& v) {
        return Vector3{CommandIO::asWrittenShort(v.x), CommandIO::asWrittenShort(v.y),
                       CommandIO::asWrittenShort(v.z)};
    };
    // The four parts are fetched before the first one is set, so no setter can influence a value
    // still to be rounded. The rotate order is left as it is.
    const Vector3 o = written(t.origin()), tr = written(t.translate()), r = written(t.rotate()),
                  s = written(t.scale());
    t.setOrigin(o.x, o.y, o.z);
    t.setTranslate(tr.x, tr.y, tr.z);
    t.setRotate(r.x, r.y, r.z);
    t.setScale(s.x, s.y, s.z);
}

// One object is shared by the caches that have no node, so treat the result as read-only: a change
// made through it would show up for the others as well.
NodeTransform& sharedIdentity() {
    static NodeTransform identity("trs", "xyz");
    return identity;
}

}  // namespace element_cache_detail

AnimElementCache::AnimElementCache(SceneX* scene, int animVersionMajor, int animVersionMinor)
    : scene_(scene), versionMajor_(animVersionMajor), versionMinor_(animVersionMinor) {
    // Reserving adds no entries: the list is still empty, and firstFrameTransform answers with the
    // start transform.
    frameTransforms_.reserve(10);
    registerCacheCommands();
}

NameTable& AnimElementCache::commandTable() {
    static NameTable table(kCommandTableBuckets);
    return table;
}

// These keywords must match the ones writeCommands prints. "begin" and "end" are extra: the first
// refuses nested blocks, the second closes this one.
void AnimElementCache::registerCacheCommands() {
    registerCommand("isAnimated", readIsAnimated);
    registerCommand("isInherited", readIsInherited);
    registerCommand("groupType", readGroupType);
    registerCommand("animateBy", readAnimateBy);
    registerCommand("animateFragmentsBy", readAnimateFragmentsBy);
    registerCommand("group", readGroup);
    registerCommand("object", readObject);
    registerCommand("camera", readCamera);
    registerCommand("light", readLight);
    registerCommand("parent", readParent);
    registerCommand("startTranslate", readStartTranslate);
    registerCommand("startRotate", readStartRotate);
    registerCommand("startScale", readStartScale);
    registerCommand("startRotateOrder", readStartRotateOrder);
    registerCommand("startOrigin", readStartOrigin);
    registerCommand("tweakTranslate", readTweakTranslate);
    registerCommand("tweakRotate", readTweakRotate);
    registerCommand("tweakScale", readTweakScale);
    registerCommand("tweakOrigin", readTweakOrigin);
    registerCommand("cameraCache", readCameraCache);
    registerCommand("tweakCameraCacheUsed", readTweakCameraCacheUsed);
    registerCommand("tweakCameraCache", readTweakCameraCache);
    registerCommand("reverseArch", readReverseArch);
    registerCommand("begin", readBegin);
    registerCommand("end", readEnd);
}

// --- copies ---

AnimElementCache& AnimElementCache::operator=(const AnimElementCache& other) {
    if (this == &other) return *this;
    versionMajor_ = other.versionMajor_;
    versionMinor_ = other.versionMinor_;
    NameTable* table = scene_->nameTable();
    // The other cache may belong to another scene, so its names are entered in this scene's table
    // instead of copying handles bound to the other one. An empty handle stays empty rather than
    // becoming a handle to an empty name.
    const auto reintern = [table](const NameHandle& h) {
        return h.isEmpty() ? NameHandle() : NameHandle(table, h.name());
    };
    parent_ = reintern(other.parent_);
    group_ = reintern(other.group_);
    object_ = reintern(other.object_);
    camera_ = reintern(other.camera_);
    light_ = reintern(other.light_);
    parentIsTextNull_ = other.parentIsTextNull_;
    copyAnimationFrom(other);
    frameTransforms_.insert(frameTransforms_.end(), other.frameTransforms_.begin(),
                            other.frameTransforms_.end());
    return *this;
}

// Copies the handles as they are, without entering the names in this scene's table as operator=
// does, so it suits caches of the same scene. The version numbers stay this cache's own.
void AnimElementCache::takeAnimationFrom(const AnimElementCache& other) {
    if (this == &other) return;
    parent_ = other.parent_;
    group_ = other.group_;
    object_ = other.object_;
    camera_ = other.camera_;
    light_ = other.light_;
    parentIsTextNull_ = other.parentIsTextNull_;
    copyAnimationFrom(other);
    frameTransforms_ = other.frameTransforms_;
}

// The part shared by operator= and takeAnimationFrom. References and frame transforms are left to
// those two, which treat them differently.
void AnimElementCache::copyAnimationFrom(const AnimElementCache& other) {
    isInherited_ = other.isInherited_;
    isAnimated_ = other.isAnimated_;
    cameraCache_ = other.cameraCache_;
    tweakCameraCacheUsed_ = other.tweakCameraCacheUsed_;
    tweakCameraCache_ = other.tweakCameraCache_;
    reverseArch_ = other.reverseArch_;
    groupType_ = other.groupType_;
    animateBy_ = other.animateBy_;
    animateFragmentsBy_ = other.animateFragmentsBy_;
    startTransform_ = other.startTransform_;
    tweakTransform_ = other.tweakTransform_;
}

// Takes the look of a preset but keeps what ties this element to its scene: its references, start
// transform, group type and animate-by setting stay.
void AnimElementCache::takePresetElementFrom(const AnimElementCache& other) {
    if (this == &other) return;
    isInherited_ = other.isInherited_;
    isAnimated_ = other.isAnimated_;
    // Only the view part: a preset file carries no lens part, and the camera keeps its own mode
    // and lens.
    cameraCache_.assign(other.cameraCache_);
    tweakCameraCacheUsed_ = other.tweakCameraCacheUsed_;
    tweakCameraCache_.assign(other.tweakCameraCache_);
    reverseArch_ = other.reverseArch_;
    // Saved before the assignment overwrites it. With an own pivot of (0, 5, 0) and a preset tweak
    // that moves by (1, 0, 0) about (9, 9, 9), the result moves by (1, 0, 0) and keeps (0, 5, 0).
    const Vector3 pivot = tweakTransform_.origin();
    tweakTransform_ = other.tweakTransform_;
    tweakTransform_.setOrigin(pivot.x, pivot.y, pivot.z);
}

// Takes the identity and start placement of an element, with the names entered in this scene's
// table. The tweak, the camera values, reverseArch and the fragment setting are not taken.
void AnimElementCache::takeElementFrom(const AnimElementCache& other) {
    NameTable* table = scene_->nameTable();
    const auto reintern = [table](const NameHandle& h) {
        return h.isEmpty() ? NameHandle() : NameHandle(table, h.name());
    };
    isInherited_ = other.isInherited_;
    isAnimated_ = other.isAnimated_;
    object_ = reintern(other.object_);
    group_ = reintern(other.group_);
    camera_ = reintern(other.camera_);
    light_ = reintern(other.light_);
    parent_ = reintern(other.parent_);
    parentIsTextNull_ = other.parentIsTextNull_;
    // Goes through the setter, which also rounds the values and drops the frame transforms of the
    // former start.
    setStartTransform(other.startTransform_);
    animateBy_ = other.animateBy_;
    groupType_ = other.groupType_;
}

// --- references ---

void AnimElementCache::setHandle(NameHandle& handle, SceneMember* node) {
    // A null node clears the reference. Otherwise the handle is made in the name table of the
    // node's own scene.
    if (node == nullptr)
        handle.release();
    else
        handle = NameHandle(node->scene()->nameTable(), node->name());
}

// The static_cast relies on the handles kept here naming scene members. The kind is not checked at
// this point; the typed getters do that and give null when the member is of another kind.
SceneMember* AnimElementCache::resolve(const NameHandle& handle) const {
    if (handle.isEmpty()) return nullptr;
    return static_cast<SceneMember*>(handle.target());
}

void AnimElementCache::setGroup(SceneMember* node) {
    setHandle(group_, node);
}
void AnimElementCache::setObject(SceneMember* node) {
    setHandle(object_, node);
}
void AnimElementCache::setCamera(SceneMember* node) {
    setHandle(camera_, node);
}
void AnimElementCache::setLight(SceneMember* node) {
    setHandle(light_, node);
}

bool AnimElementCache::setParent(SceneMember* node) {
    // Cleared first, so that the early returns below leave no mark from the former parent.
    parentIsTextNull_ = 0;
    Object* own = object();
    // Needs the element's own object to be set already; without one the comparison with node is
    // skipped.
    if (own != nullptr && node == own) {
        // An element is never its own parent.
        setHandle(parent_, scene_->root());
        return false;
    }
    if (node == nullptr) {
        parent_.release();
        return false;
    }
    // The return value tells the caller whether the new parent is a text null, the same fact that
    // parentIsTextNull_ keeps.
    setHandle(parent_, node);
    if (element_cache_detail::isTextNull(dynamic_cast<Object*>(node))) parentIsTextNull_ = 1;
    return parentIsTextNull_ != 0;
}

SceneMember* AnimElementCache::parentMember() const {
    return resolve(parent_);
}
SceneMember* AnimElementCache::groupMember() const {
    return resolve(group_);
}
Object* AnimElementCache::object() const {
    // By the member's kind rather than a cast: evaluation asks this several times per element.
    return asObject(resolve(object_));
}
Camera* AnimElementCache::camera() const {
    return dynamic_cast<Camera*>(resolve(camera_));
}
Light* AnimElementCache::light() const {
    return dynamic_cast<Light*>(resolve(light_));
}
Group* AnimElementCache::group() const {
    return dynamic_cast<Group*>(resolve(group_));
}

// Takes the first node that resolves, in the order object, camera, light, group. The result is the
// node's live transform, so writing to it moves the node in the scene.
NodeTransform& AnimElementCache::nodeTransform() const {
    DAGNode* node = object();
    if (node == nullptr) node = camera();
    if (node == nullptr) node = light();
    if (node == nullptr) node = group();
    return node != nullptr ? node->localTransform() : element_cache_detail::sharedIdentity();
}

bool AnimElementCache::takeIsAnimated(const AnimElementCache& other) {
    // Compared before the assignment, which would otherwise make the two equal.
    const bool changed = isAnimated_ != other.isAnimated_;
    isAnimated_ = other.isAnimated_;
    return changed;
}

// --- transforms and caches ---

void AnimElementCache::setStartTransform(const NodeTransform& t) {
    startTransform_ = t;
    element_cache_detail::holdAsWritten(startTransform_);
    // firstFrameTransform prefers the list to the start transform, so a list kept here would go on
    // giving the former placement.
    frameTransforms_.clear();
}

// Rounds like setStartTransform but leaves the frame transforms in place.
void AnimElementCache::setTweak(const NodeTransform& t) {
    tweakTransform_ = t;
    element_cache_detail::holdAsWritten(tweakTransform_);
}

const NodeTransform& AnimElementCache::firstFrameTransform() const {
    return frameTransforms_.empty() ? startTransform_ : frameTransforms_.front();
}

// Gives null where firstFrameTransform falls back to the start, so a caller can tell that there
// are no frames. The pointer holds until the list next changes.
const NodeTransform* AnimElementCache::lastFrameTransform() const {
    return frameTransforms_.empty() ? nullptr : &frameTransforms_.back();
}

const Vector3* AnimElementCache::sampleAt(int i) const {
    // The sign is tested before the cast to size_t, which would turn -1 into a huge index.
    if (i < 0 || i >= static_cast<int>(framePositions_.size())) return nullptr;
    return &framePositions_[static_cast<size_t>(i)];
}

// The number of entries depends on the node: six for a camera, four for a light or an object, none
// otherwise. Readers of the list must follow the same layout.
void AnimElementCache::appendSamples(std::vector<Vector3>& list) const {
    Camera* cam = camera();
    if (cam != nullptr) {
        list.push_back(cam->eye());
        list.push_back(cam->target());
        // Single numbers travel in x, with y and z zero, so that they fit a list of vectors.
        list.push_back(Vector3{cam->distance(), 0.0, 0.0});
        list.push_back(Vector3{cam->tumbleLeftRight(), 0.0, 0.0});
        list.push_back(Vector3{cam->tumbleUpDown(), 0.0, 0.0});
        list.push_back(Vector3{cam->roll(), 0.0, 0.0});
        return;
    }
    // A light is preferred to an object here, the reverse of nodeTransform. A cache that has just
    // a group adds nothing.
    DAGNode* node = light();
    if (node == nullptr) node = object();
    if (node == nullptr) return;
    NodeTransform& t = node->localTransform();
    list.push_back(t.origin());
    list.push_back(t.translate());
    list.push_back(t.rotate());
    list.push_back(t.scale());
}

// Works on a copy. Offsets and angles are added and scales multiplied: translate x 10 with a tweak
// of 5 gives 15, and scale 2 with a tweak of 1.5 gives 3. The neutral tweak is therefore zero
// everywhere except for a scale of 1. Angles are added axis by axis, not combined as rotations.
NodeTransform AnimElementCache::applyTweak(const NodeTransform& in) const {
    NodeTransform t = in;
    const NodeTransform& k = tweakTransform_;
    // Files before version 5 kept no tweak origin.
    if (versionMajor_ >= 5) {
        const Vector3 o = t.origin();
        const Vector3 d = k.origin();
        t.setOrigin(o.x + d.x, o.y + d.y, o.z + d.z);
    }
    const Vector3 tr = t.translate(), dt = k.translate();
    t.setTranslate(tr.x + dt.x, tr.y + dt.y, tr.z + dt.z);
    const Vector3 r = t.rotate(), dr = k.rotate();
    t.setRotate(r.x + dr.x, r.y + dr.y, r.z + dr.z);
    const Vector3 s = t.scale(), ds = k.scale();
    t.setScale(s.x * ds.x, s.y * ds.y, s.z * ds.z);
    return t;
}

NodeTransform AnimElementCache::removeTweak(const NodeTransform& in) const {
    NodeTransform t = in;
    const NodeTransform& k = tweakTransform_;
    // The mirror of applyTweak, so that apply then remove gives the placement back.
    if (versionMajor_ >= 5) {
        const Vector3 o = t.origin();
        const Vector3 d = k.origin();
        t.setOrigin(o.x - d.x, o.y - d.y, o.z - d.z);
    }
    const Vector3 tr = t.translate(), dt = k.translate();
    t.setTranslate(tr.x - dt.x, tr.y - dt.y, tr.z - dt.z);
    const Vector3 r = t.rotate(), dr = k.rotate();
    t.setRotate(r.x - dr.x, r.y - dr.y, r.z - dr.z);
    const Vector3 ds = k.scale();
    // The scale is divided when the three factors are all clear of zero. If one is too small, none
    // is divided: a tweak scale of (2, 1, 0) leaves even x as it came in.
    if (std::fabs(ds.x) >= 1e-5 && std::fabs(ds.y) >= 1e-5 && std::fabs(ds.z) >= 1e-5) {
        const Vector3 s = t.scale();
        t.setScale(s.x / ds.x, s.y / ds.y, s.z / ds.z);
    }
    return t;
}

// Does two things: it pushes this cache's settings to the object, then returns the placement for
// the index. The settings are pushed whatever the index is.
const NodeTransform& AnimElementCache::pushToObjectAndPlacement(int index) {
    Object* own = object();
    if (own != nullptr) {
        // Text nulls carry their animate-by setting in the text block; other objects take the
        // fragment mode here.
        if (!element_cache_detail::isTextNull(own)) {
            applyFragmentMode();
        } else if (TextBlock* block = textBlockOfObject(own)) {
            block->setAnimateBy(animateBy_);
        }
        // Set for text nulls and other objects alike, after the branch that treats them
        // differently.
        own->setFlag(ObjectFlags::animated, isAnimated_ != 0);
    }
    // A negative index asks for the start transform, which is also the answer while there are no
    // frames.
    if (index < 0 || frameTransforms_.empty()) return startTransform_;
    const size_t last = frameTransforms_.size() - 1;
    // An index past the end gives the last frame: with four frames, index 9 returns entry 3. The
    // reference points into this cache and holds until the list changes.
    return frameTransforms_[std::min(static_cast<size_t>(index), last)];
}

// False without an object, so an element that has only a group needs a separate test, as in
// computeLaunchOrder.
bool AnimElementCache::launchesAlone(bool excludeFragments) const {
    Object* own = object();
    return own != nullptr && own->fragmentState(excludeFragments);
}

// Sets the flag for by-fragment animation and clears it for other settings, so going back to whole
// objects takes effect too.
void AnimElementCache::applyFragmentMode() {
    Object* own = object();
    if (own != nullptr)
        own->setFlag(ObjectFlags::fragmentsShown, animateFragmentsBy_ == kFragmentsByFragment);
}

void AnimElementCache::retarget(const SceneMember* sourceTrackNode,
                                const SceneMember* destinationTrackNode,
                                const std::vector<SceneMember*>& oldMembers,
                                const std::vector<SceneMember*>& newMembers,
                                SceneMember* newParent) {
    NameTable* table = scene_->nameTable();
    // The two lists run in parallel: the member at position k is replaced by the new one at k.
    // Entries beyond the shorter list are ignored, and a null counterpart counts as no
    // replacement.
    const auto counterpart = [&](const NameHandle& h) -> SceneMember* {
        for (size_t k = 0; k < oldMembers.size() && k < newMembers.size(); ++k)
            if (oldMembers[k] != nullptr && oldMembers[k]->nameHandle() == h) return newMembers[k];
        return nullptr;
    };
    // With old members {A, B} and new members {C, D}, an element whose object is B and whose
    // parent is A ends up with D under C. An object outside the old list is kept, and group,
    // camera and light are not changed.
    if (object() != nullptr) {
        SceneMember* replacement = counterpart(object_);
        if (replacement != nullptr) object_ = NameHandle(table, replacement->name());
    }
    // A parent given by the caller wins over the lookups below.
    if (newParent != nullptr) {
        parent_ = NameHandle(table, newParent->name());
        return;
    }
    SceneMember* current = parentMember();
    // The name no longer leads to a member, so the reference is dropped rather than carried over.
    if (current == nullptr) {
        parent_.release();
        return;
    }
    // The track's own node is tested before the lists, so elements hanging directly under the
    // source track move to the destination track. A parent that matches neither test stays as it
    // is.
    if (current == sourceTrackNode && destinationTrackNode != nullptr) {
        parent_ = NameHandle(table, destinationTrackNode->name());
        return;
    }
    SceneMember* replacement = counterpart(parent_);
    if (replacement != nullptr) parent_ = NameHandle(table, replacement->name());
}

// --- saved lines ---

int AnimElementCache::writeCommands(CommandIO* io) {
    io->printLine("isInherited \"%s\"\n", isInherited_ != 0 ? "true" : "false");
    io->printLine("isAnimated \"%s\"\n", isAnimated_ != 0 ? "true" : "false");
    if (groupType_ == 1) io->printLine("groupType HARD\n");
    if (groupType_ == 2) io->printLine("groupType SOFT\n");
    // The range test guards the table index. The value 0 prints no line, and a cache read back
    // without the line keeps its initial setting.
    if (animateBy_ >= 1 && animateBy_ <= 5)
        io->printLine("animateBy %s\n", element_cache_detail::kAnimateByNames[animateBy_ - 1]);
    Object* own = object();
    if (own != nullptr && own->hasFlag(ObjectFlags::hasFragments)) {
        if (animateFragmentsBy_ == kFragmentsByObject) io->printLine("animateFragmentsBy OBJECT\n");
        if (animateFragmentsBy_ == kFragmentsByFragment)
            io->printLine("animateFragmentsBy FRAGMENT\n");
    }
    // In this mode the references are written as positions in the scene instead of names; the
    // group line keeps its name in both modes.
    const bool indexMode = io->createMissing();
    if (group() != nullptr) io->printLine("group %s\n", CommandIO::quoted(group_.name()).c_str());
    const auto writeRef = [&](const char* keyword, const NameHandle& h, int index) {
        if (indexMode)
            io->printLine("%s \"%d\"\n", keyword, index);
        else
            io->printLine("%s %s\n", keyword, CommandIO::quoted(h.name()).c_str());
    };
    // References are written if they still resolve, so a deleted member leaves no line. The object
    // goes before the parent and the start lines because readParent and readStartOrigin look it
    // up.
    if (own != nullptr) writeRef("object", object_, scene_->indexOfObjectByName(object_.name()));
    if (camera() != nullptr) writeRef("camera", camera_, scene_->indexOfCamera(camera_.name()));
    if (light() != nullptr) writeRef("light", light_, scene_->indexOfLight(light_.name()));
    if (parentMember() != nullptr)
        writeRef("parent", parent_, scene_->indexOfObjectByName(parent_.name()));
    NodeTransform& s = startTransform_;
    const Vector3 st = s.translate(), sr = s.rotate(), ss = s.scale(), so = s.origin();
    // "%g" prints six significant digits. setStartTransform and setTweak have already cut their
    // values to that, so 12.345678 was held as 12.3457 and is printed unchanged.
    io->printLine("startTranslate %g %g %g\n", st.x, st.y, st.z);
    io->printLine("startRotate %g %g %g\n", sr.x, sr.y, sr.z);
    io->printLine("startRotateOrder %s\n", s.rotateOrder());
    io->printLine("startScale %g %g %g\n", ss.x, ss.y, ss.z);
    // Must follow startTranslate, because the correction made for old versions when this line is
    // read also shifts the translate.
    io->printLine("startOrigin %g %g %g\n", so.x, so.y, so.z);
    NodeTransform& k = tweakTransform_;
    const Vector3 kt = k.translate(), kr = k.rotate(), ks = k.scale(), ko = k.origin();
    io->printLine("tweakTranslate %g %g %g\n", kt.x, kt.y, kt.z);
    io->printLine("tweakRotate %g %g %g\n", kr.x, kr.y, kr.z);
    io->printLine("tweakScale %g %g %g\n", ks.x, ks.y, ks.z);
    io->printLine("tweakOrigin %g %g %g\n", ko.x, ko.y, ko.z);
    // The camera lines depend on the reference: without a camera that resolves, the cached camera
    // values are not saved.
    if (camera() != nullptr) {
        element_cache_detail::writeCameraValues(io, "cameraCache", cameraCache_);
        io->printLine("tweakCameraCacheUsed %d\n", tweakCameraCacheUsed_ != 0 ? 1 : 0);
        element_cache_detail::writeCameraValues(io, "tweakCameraCache", tweakCameraCache_);
    }
    io->printLine("reverseArch %d\n", reverseArch_ != 0 ? 1 : 0);
    return 0;
}

// --- keyword handlers ---

namespace element_cache_detail {
// The cast is unchecked and relies on self being the cache whose keywords were registered with
// these handlers.
AnimElementCache* cacheOf(CommandEnabler* self) {
    return static_cast<AnimElementCache*>(self);
}
}  // namespace element_cache_detail

int AnimElementCache::readIsAnimated(CommandIO* io, CommandEnabler* self) {
    return element_cache_detail::readTrueFalse(io,
                                               &element_cache_detail::cacheOf(self)->isAnimated_);
}

int AnimElementCache::readIsInherited(CommandIO* io, CommandEnabler* self) {
    return element_cache_detail::readTrueFalse(io,
                                               &element_cache_detail::cacheOf(self)->isInherited_);
}

int AnimElementCache::readGroupType(CommandIO* io, CommandEnabler* self) {
    char word[CommandIO::kTokenMax];
    if (io->readToken(word, sizeof word) != 0) return -1;
    // An unknown word gives 0, no group type, and writeCommands prints no line for that. This
    // differs from readAnimateFragmentsBy, where an unknown word keeps the setting.
    int32_t type = 0;
    if (std::strcmp(word, "SOFT") == 0) type = 2;
    if (std::strcmp(word, "HARD") == 0) type = 1;
    element_cache_detail::cacheOf(self)->groupType_ = type;
    return 0;
}

int AnimElementCache::readAnimateBy(CommandIO* io, CommandEnabler* self) {
    char word[CommandIO::kTokenMax];
    if (io->readToken(word, sizeof word) != 0) return -1;
    // WORD is at index 3 and gives 4, which writeCommands turns back with animateBy_ - 1. An
    // unknown word leaves 0.
    int32_t kind = 0;
    for (int i = 0; i < 5; ++i)
        if (std::strcmp(word, element_cache_detail::kAnimateByNames[i]) == 0) kind = i + 1;
    element_cache_detail::cacheOf(self)->animateBy_ = kind;
    return 0;
}

int AnimElementCache::readAnimateFragmentsBy(CommandIO* io, CommandEnabler* self) {
    char word[CommandIO::kTokenMax];
    if (io->readToken(word, sizeof word) != 0) return -1;
    // The writer's two words; anything else keeps the setting.
    AnimElementCache* cache = element_cache_detail::cacheOf(self);
    if (std::strcmp(word, "OBJECT") == 0) cache->animateFragmentsBy_ = kFragmentsByObject;
    if (std::strcmp(word, "FRAGMENT") == 0) cache->animateFragmentsBy_ = kFragmentsByFragment;
    return 0;
}

int AnimElementCache::readGroup(CommandIO* io, CommandEnabler* self) {
    AnimElementCache* cache = element_cache_detail::cacheOf(self);
    char name[CommandIO::kTokenMax];
    if (io->readToken(name, sizeof name) != 0) return -1;
    // A name that is not found gives a warning and keeps the present reference, and the load goes
    // on. An empty name is passed over without a warning.
    Group* node = cache->scene_->findGroup(name);
    if (node != nullptr)
        cache->setGroup(node);
    else if (name[0] != 0)
        io->warnMissingMember(name, nullptr);
    return 0;
}

int AnimElementCache::readObject(CommandIO* io, CommandEnabler* self) {
    AnimElementCache* cache = element_cache_detail::cacheOf(self);
    char name[CommandIO::kTokenMax];
    if (io->readToken(name, sizeof name) != 0) return -1;
    Object* found = cache->scene_->findObject(name);
    // When the stream is set to create missing members, an unknown name gives a new ObjectP under
    // that name, and the element keeps an object to work with instead of drawing a warning.
    if (found == nullptr && io->createMissing()) found = new ObjectP(cache->scene_, name);
    if (found != nullptr)
        cache->setObject(found);
    else if (name[0] != 0)
        io->warnMissingMember(name, nullptr);
    return 0;
}

int AnimElementCache::readCamera(CommandIO* io, CommandEnabler* self) {
    AnimElementCache* cache = element_cache_detail::cacheOf(self);
    char name[CommandIO::kTokenMax];
    if (io->readToken(name, sizeof name) != 0) return -1;
    Camera* found = cache->scene_->findCamera(name);
    // In the same mode the first camera is used rather than a new one: a name unknown to the scene
    // ends up on camera 0. The count is tested first because a scene may have none.
    if (found == nullptr && io->createMissing() && cache->scene_->cameraCount() > 0)
        found = cache->scene_->camera(0);
    if (found != nullptr)
        cache->setCamera(found);
    else if (name[0] != 0)
        io->warnMissingMember(name, nullptr);
    return 0;
}

int AnimElementCache::readLight(CommandIO* io, CommandEnabler* self) {
    AnimElementCache* cache = element_cache_detail::cacheOf(self);
    char name[CommandIO::kTokenMax];
    if (io->readToken(name, sizeof name) != 0) return -1;
    Light* found = cache->scene_->findLight(name);
    if (found == nullptr && name[0] != 0) io->warnMissingMember(name, nullptr);
    // Set even when nothing was found, which clears the reference; readObject and readCamera keep
    // theirs in that case.
    cache->setLight(found);
    return 0;
}

int AnimElementCache::readParent(CommandIO* io, CommandEnabler* self) {
    AnimElementCache* cache = element_cache_detail::cacheOf(self);
    char name[CommandIO::kTokenMax];
    if (io->readToken(name, sizeof name) != 0) return -1;
    // Goes through setParent, so the text-null mark and the test against the element's own object
    // apply to loaded parents too. That test works because the object line is written before this
    // one.
    Object* found = cache->scene_->findObject(name);
    if (found != nullptr)
        cache->setParent(found);
    else if (name[0] != 0)
        io->warnMissingMember(name, nullptr);
    return 0;
}

int AnimElementCache::readStartTranslate(CommandIO* io, CommandEnabler* self) {
    NodeTransform& t = element_cache_detail::cacheOf(self)->startTransform_;
    return element_cache_detail::readTransformPart(io, t, t.translate(),
                                                   &NodeTransform::setTranslate);
}

int AnimElementCache::readStartRotate(CommandIO* io, CommandEnabler* self) {
    NodeTransform& t = element_cache_detail::cacheOf(self)->startTransform_;
    return element_cache_detail::readTransformPart(io, t, t.rotate(), &NodeTransform::setRotate);
}

int AnimElementCache::readStartScale(CommandIO* io, CommandEnabler* self) {
    NodeTransform& t = element_cache_detail::cacheOf(self)->startTransform_;
    return element_cache_detail::readTransformPart(io, t, t.scale(), &NodeTransform::setScale);
}

int AnimElementCache::readStartRotateOrder(CommandIO* io, CommandEnabler* self) {
    char order[8];
    if (io->readToken(order, sizeof order) != 0) return -1;
    // An empty token keeps the rotate order the transform already has.
    if (order[0] != '\0')
        element_cache_detail::cacheOf(self)->startTransform_.setRotateOrder(order);
    return 0;
}

int AnimElementCache::readStartOrigin(CommandIO* io, CommandEnabler* self) {
    AnimElementCache* cache = element_cache_detail::cacheOf(self);
    NodeTransform& t = cache->startTransform_;
    if (element_cache_detail::readTransformPart(io, t, t.origin(), &NodeTransform::setOrigin) != 0)
        return -1;
    // Runs once the new origin is in place, since the correction adds to it; done earlier, the
    // origin just read would overwrite the shift. It also needs the object and translate lines to
    // have been read.
    if (cache->versionMajor_ <= 3) cache->fixOldStartOrigin();
    return 0;
}

// Old files put the pivot of extruded objects on the front face; move it to the middle.
void AnimElementCache::fixOldStartOrigin() {
    auto* extruded = dynamic_cast<ObjectX*>(object());
    // Other kinds of object, and an extruded one without a style, have no depth to correct for and
    // keep the origin as read.
    if (extruded == nullptr || extruded->style() == nullptr) return;
    // The depth is cut to a whole number before it is halved: 25.7 becomes 25 and gives d = 12.5.
    const double d = std::trunc(extruded->style()->depth()) * 0.5;
    // This changes the object in the scene, not just the cache: its own origin and translate are
    // cleared.
    NodeTransform& own = extruded->localTransform();
    own.setOrigin(0.0, 0.0, 0.0);
    own.setTranslate(0.0, 0.0, 0.0);
    const Vector3 tr = startTransform_.translate();
    // Translate z goes down by d and origin z up by d, so their sum stays the same. With d = 12.5,
    // a translate and origin of 0 become -12.5 and 12.5.
    startTransform_.setTranslate(tr.x, tr.y, tr.z - d);
    const Vector3 o = startTransform_.origin();
    startTransform_.setOrigin(o.x, o.y, o.z + d);
}

int AnimElementCache::readTweakTranslate(CommandIO* io, CommandEnabler* self) {
    NodeTransform& t = element_cache_detail::cacheOf(self)->tweakTransform_;
    return element_cache_detail::readTransformPart(io, t, t.translate(),
                                                   &NodeTransform::setTranslate);
}

int AnimElementCache::readTweakRotate(CommandIO* io, CommandEnabler* self) {
    NodeTransform& t = element_cache_detail::cacheOf(self)->tweakTransform_;
    return element_cache_detail::readTransformPart(io, t, t.rotate(), &NodeTransform::setRotate);
}

int AnimElementCache::readTweakScale(CommandIO* io, CommandEnabler* self) {
    NodeTransform& t = element_cache_detail::cacheOf(self)->tweakTransform_;
    return element_cache_detail::readTransformPart(io, t, t.scale(), &NodeTransform::setScale);
}

int AnimElementCache::readTweakOrigin(CommandIO* io, CommandEnabler* self) {
    AnimElementCache* cache = element_cache_detail::cacheOf(self);
    Vector3 v = cache->tweakTransform_.origin();
    // The three numbers are read for old versions as well, so that the stream moves past them; the
    // value is then dropped. applyTweak and removeTweak use the same version limit.
    if (element_cache_detail::readVector(io, v) != 0) return -1;
    // Files before version 5 kept no tweak origin.
    if (cache->versionMajor_ < 5) v = Vector3{};
    cache->tweakTransform_.setOrigin(CommandIO::asWrittenShort(v.x), CommandIO::asWrittenShort(v.y),
                                     CommandIO::asWrittenShort(v.z));
    return 0;
}

int AnimElementCache::readCameraCache(CommandIO* io, CommandEnabler* self) {
    // Fills the view values; whether the line appears in a file depends on writeCommands finding a
    // camera.
    return element_cache_detail::readCameraValues(
        io, element_cache_detail::cacheOf(self)->cameraCache_);
}

int AnimElementCache::readTweakCameraCacheUsed(CommandIO* io, CommandEnabler* self) {
    return element_cache_detail::readFlag(
        io, &element_cache_detail::cacheOf(self)->tweakCameraCacheUsed_);
}

int AnimElementCache::readTweakCameraCache(CommandIO* io, CommandEnabler* self) {
    return element_cache_detail::readCameraValues(
        io, element_cache_detail::cacheOf(self)->tweakCameraCache_);
}

// This flag is flipped by AnimTransition::toggleReverseArch and cleared by its resetSettings.
int AnimElementCache::readReverseArch(CommandIO* io, CommandEnabler* self) {
    return element_cache_detail::readFlag(io, &element_cache_detail::cacheOf(self)->reverseArch_);
}

int AnimElementCache::readBegin(CommandIO* io, CommandEnabler* /*self*/) {
    // No block may be nested in an element cache.
    char token[64];
    // The class name is read so that the failure message can show it.
    if (io->readToken(token, sizeof token) != 0) return -1;
    return io->failWith(CommandMessage::unknownClass, token);
}

int AnimElementCache::readEnd(CommandIO* io, CommandEnabler* self) {
    char token[CommandIO::kTokenMax];
    if (io->readToken(token, sizeof token) != 0) return -1;
    // The name must be this class's own. On a mismatch the handler fails before popObject, so a
    // wrongly nested "end" does not close this block.
    if (std::strcmp(token, self->className()) != 0) return -1;
    io->popObject();
    return 0;
}
