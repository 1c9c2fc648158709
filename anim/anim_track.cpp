/*
 * Reads and writes a track's block, copies a track with its segments, frees its segments and group
 * nodes, and finds the segment that answers for a frame. Each constructor registers the keyword
 * handlers; a "begin" line then makes a segment, which the track owns, and hands the lines that
 * follow to it. Nodes and members are held as name handles of this scene and resolved when asked
 * for, so a node or member may be absent. The display states live twice, as stored values and as
 * flags of the node, and the node's flags win once it resolves. The segment list must stay in
 * ascending frame order, because the frame lookups rely on it.
 */
#include "anim/anim_track.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "anim/anim_group.h"
#include "anim/anim_pose.h"
#include "anim/anim_transition.h"
#include "anim/element_cache.h"
#include "anim/segment_factory.h"
#include "anim/track_segment.h"
#include "core/command_io.h"
#include "objects/object_p.h"
#include "scene/dag_node.h"
#include "scene/member_class_registry.h"
#include "scene/object.h"
#include "scene/root.h"
#include "scene/scene_x.h"

namespace anim_track_detail {

constexpr int kTokenLimit = 256;
constexpr int kClassTokenLimit = 64;

// The cast is unchecked: these handlers may be registered for AnimTrack objects alone.
AnimTrack* track(CommandEnabler* self) {
    return static_cast<AnimTrack*>(self);
}

int readTrackName(CommandIO* io, CommandEnabler* self) {
    char token[kTokenLimit];
    if (io->readToken(token, sizeof token) != 0) return -1;
    track(self)->setName(token);
    return 0;
}

int readTrackType(CommandIO* io, CommandEnabler* self);
int readTrackNode(CommandIO* io, CommandEnabler* self);
int readMember(CommandIO* io, CommandEnabler* self);
int readVis(CommandIO* io, CommandEnabler* self);
int readSolo(CommandIO* io, CommandEnabler* self);
int readLock(CommandIO* io, CommandEnabler* self);
int readAnimType(CommandIO* io, CommandEnabler* self);
int readSegmentBegin(CommandIO* io, CommandEnabler* self);
int readTrackEnd(CommandIO* io, CommandEnabler* self);

// A type without a word gives null, and writeCommands then leaves the line out, so a track read
// back keeps the type it was constructed with.
const char* trackTypeName(int32_t type) {
    switch (type) {
        case 0:
            return "object";
        case 1:
            return "camera";
        case 2:
            return "light";
        case 3:
            return "warp";
        default:
            return nullptr;
    }
}

// The stored states count 0 as on and 1 as off, the reverse of a bool. Another value, such as a
// lock of 2, has no word and gets no line.
const char* onOffName(int32_t v) {
    return v == 0 ? "on" : v == 1 ? "off" : nullptr;
}

const char* soloName(int32_t v) {
    return v == 2 ? "ghost" : onOffName(v);
}

const char* animTypeName(int32_t v) {
    return v == 1 ? "per_track" : v == 2 ? "per_segment" : nullptr;
}

// Yields an unchecked SceneMember pointer that is null for an unresolved name; a caller that needs
// a particular kind must test for it, as node() does.
SceneMember* memberOf(const NameHandle& handle) {
    return static_cast<SceneMember*>(handle.target());
}

void writeQuoted(CommandIO* io, const char* keyword, const char* text) {
    std::string line = keyword;
    line += ' ';
    CommandIO::appendQuoted(line, text);
    line += '\n';
    io->writeText(line);
}

}  // namespace anim_track_detail

// --- keyword handlers (they reach private state through this friend) ---

struct AnimTrackAccess {
    // The segments of the block are made with this type, so the line has to come before the first
    // "begin"; writeCommands keeps that order. A word that is not listed, "object" included, reads
    // as 0.
    static int readTrackType(CommandIO* io, AnimTrack* t) {
        char token[anim_track_detail::kTokenLimit];
        if (io->readToken(token, sizeof token) != 0) return -1;
        if (std::strcmp(token, "camera") == 0)
            t->trackType_ = 1;
        else if (std::strcmp(token, "warp") == 0)
            t->trackType_ = 3;
        else if (std::strcmp(token, "light") == 0)
            t->trackType_ = 2;
        else
            t->trackType_ = 0;
        return 0;
    }
    static int readAnimType(CommandIO* io, AnimTrack* t) {
        char token[anim_track_detail::kTokenLimit];
        if (io->readToken(token, sizeof token) != 0) return -1;
        // Every word but "per_segment" reads as 1, per track.
        t->animType_ = std::strcmp(token, "per_segment") == 0 ? 2 : 1;
        return 0;
    }
    static int readSegmentBegin(CommandIO* io, AnimTrack* t) {
        char token[anim_track_detail::kClassTokenLimit];
        if (io->readToken(token, sizeof token) != 0) return -1;
        // The class name is checked before anything is made, so an unknown kind ends in an error
        // that names it and leaves the segment list as it was.
        if (std::strcmp(token, "AnimPose") != 0 && std::strcmp(token, "AnimTransition") != 0)
            return io->failWith(CommandMessage::unknownClass, token);
        if (io->countRecords() != 0) return -1;
        AnimTrackSegment* segment = makeSegment(token, t->sceneX_, t, t->trackType_);
        if (segment == nullptr) return -1;
        // A block without an animVersion line comes from a version 3.0 file.
        segment->setAnimVersion(3, 0);
        // The version preset comes before the block is read, so an animVersion line in the block
        // can still replace it.
        segment->beginBlockRead();
        // The track takes ownership before the segment's own lines are read; if a later line
        // fails, destroySegments still frees the segment.
        t->pushSegment(segment);
        // From here the segment receives the lines, until its own block is over and the track is
        // on top again.
        io->pushObject(segment);
        return 0;
    }
};

namespace anim_track_detail {

int readTrackType(CommandIO* io, CommandEnabler* self) {
    return AnimTrackAccess::readTrackType(io, track(self));
}

int readAnimType(CommandIO* io, CommandEnabler* self) {
    return AnimTrackAccess::readAnimType(io, track(self));
}

int readSegmentBegin(CommandIO* io, CommandEnabler* self) {
    return AnimTrackAccess::readSegmentBegin(io, track(self));
}

int readTrackNode(CommandIO* io, CommandEnabler* self) {
    char token[kTokenLimit];
    if (io->readToken(token, sizeof token) != 0) return -1;
    AnimTrack* t = track(self);
    // The name is looked up at once, so the node must already be in the scene when this line is
    // read. An empty name is what writeCommands puts for a track without a node: it changes
    // nothing and gives no warning.
    Object* object = t->sceneX()->findObject(token);
    if (object != nullptr)
        t->setTrackNode(object->nameHandle());
    else if (token[0] != 0)
        io->warnMissingMember(token, nullptr);
    return 0;
}

int readMember(CommandIO* io, CommandEnabler* self) {
    char token[kTokenLimit];
    if (io->readToken(token, sizeof token) != 0) return -1;
    AnimTrack* t = track(self);
    Object* object = t->sceneX()->findObject(token);
    // When the reader allows it, a name that is not in the scene gets an ObjectP in its place, and
    // the member is kept under that name.
    if (object == nullptr && io->createMissing()) object = new ObjectP(t->sceneX(), token);
    // An empty name is a member slot the writer left empty on purpose.
    if (object == nullptr && token[0] != 0) io->warnMissingMember(token, nullptr);
    t->appendMemberRead(object);
    return 0;
}

// The three state keywords only set the stored value and, when the node is already known, its
// flag: the writer puts the node after them, so normally only the stored value changes.
int readVis(CommandIO* io, CommandEnabler* self) {
    char token[kTokenLimit];
    if (io->readToken(token, sizeof token) != 0) return -1;
    // Only "off" gives 1; any other word counts as on.
    track(self)->setVisState(std::strcmp(token, "off") == 0 ? 1 : 0);
    return 0;
}

int readSolo(CommandIO* io, CommandEnabler* self) {
    char token[kTokenLimit];
    if (io->readToken(token, sizeof token) != 0) return -1;
    // Words other than "off" and "ghost" leave 0, which is on.
    int v = 0;
    if (std::strcmp(token, "off") == 0)
        v = 1;
    else if (std::strcmp(token, "ghost") == 0)
        v = 2;
    track(self)->setSoloState(v);
    return 0;
}

int readLock(CommandIO* io, CommandEnabler* self) {
    char token[kTokenLimit];
    if (io->readToken(token, sizeof token) != 0) return -1;
    track(self)->setLockState(std::strcmp(token, "off") == 0 ? 1 : 0);
    return 0;
}

int readTrackEnd(CommandIO* io, CommandEnabler* self) {
    char token[kTokenLimit];
    if (io->readToken(token, sizeof token) != 0) return -1;
    // The closing line must name this class. On a mismatch the track stays on the reader's stack
    // and the read fails.
    if (std::strcmp(token, "AnimTrack") != 0) return -1;
    track(self)->endMemberRead();
    // Segments added to a camera track read back (a preset laid over it, a new pose) are made
    // for the cameras its elements name: without a list they would place no camera.
    track(self)->listCamerasOfElements();
    // Popped last, once the track's lists are complete; the next lines belong to the object that
    // was being read before the track.
    io->popObject();
    return 0;
}

}  // namespace anim_track_detail

// --- construction, copying, destruction ---

AnimTrack::AnimTrack(SceneX* scene, const char* name, int32_t trackType)
    : SceneMember(scene, kMemberAnimTrack, name), sceneX_(scene) {
    registerTrackCommands();
    trackType_ = trackType;
}

AnimTrack::AnimTrack(SceneX* scene, const char* name, const AnimTrack& other)
    : SceneMember(scene, kMemberAnimTrack, name), sceneX_(scene) {
    registerTrackCommands();
    // Registration is done separately in each constructor because copyTrack takes over data only.
    // The track transform is not part of it: a copy built this way starts with the default one,
    // while copyFrom assigns it.
    copyTrack(other);
}

AnimTrack::AnimTrack(SceneX* scene, const AnimTrack& other, MergeMode mode)
    : SceneMember(scene, kMemberAnimTrack, other, mode), sceneX_(scene) {
    registerTrackCommands();
    copyTrack(other);
}

AnimTrack& AnimTrack::copyFrom(const AnimTrack& other) {
    // Without this test a self-assignment would delete the very segments it is about to copy.
    if (this == &other) return *this;
    // copyTrack only appends to the lists, so the old segments, members, cameras and lights must
    // go first or they would stand beside the copied ones.
    destroySegments();
    memberIndex_.drop();
    associatedObjects_.clear();
    cameraList_.clear();
    lightList_.clear();
    copyTrack(other);
    useTrackTransform_ = other.useTrackTransform_;
    trackTransform_.assign(other.trackTransform_);
    return *this;
}

// Builds the handle in this scene's name table. Handles taken from a track of another scene go
// through here, so that they resolve to members of this scene.
NameHandle AnimTrack::intern(const char* name) const {
    return NameHandle(sceneX_->nameTable(), name);
}

void AnimTrack::copyTrack(const AnimTrack& other) {
    if (other.warpInstance_ != nullptr) {
        // The track gets a WarpInstance of its own and copies the values into it; the two tracks
        // never share the object.
        if (warpInstance_ == nullptr) warpInstance_ = std::make_unique<WarpInstance>();
        *warpInstance_ = *other.warpInstance_;
    }
    // Set before the segment loop, since makeSegment is given the type.
    trackType_ = other.trackType_;
    active_ = other.active_;
    vis_ = other.vis_;
    solo_ = other.solo_;
    lock_ = other.lock_;
    animType_ = other.animType_;
    trackNode_ = other.trackNode_.isEmpty() ? NameHandle() : intern(other.trackNode_.name());
    for (const NameHandle& h : other.associatedObjects_)
        associatedObjects_.push_back(intern(h.name()));
    for (const NameHandle& h : other.cameraList_)
        cameraList_.push_back(intern(h.name()));
    for (const NameHandle& h : other.lightList_)
        lightList_.push_back(intern(h.name()));
    for (const AnimTrackSegment* source : other.segments_) {
        AnimTrackSegment* copy = makeSegment(source->className(), sceneX_, this, trackType_);
        // A kind the factory does not know is left out, so the segments after it move down by one
        // index compared with the source.
        if (copy == nullptr) continue;
        segments_.push_back(copy);
        copy->copyFrom(*source);
        // The kind's own settings (pose layouts, launch order and seed, paths) come along, or a
        // copied track (an undo level, a duplicate) would lose them.
        copy->assignFrom(0, *source);
        // A copied track is the same track: an unseeded pose stays unseeded (a pose copy seeds it
        // afresh), or an undo level would give the poses back with other random layouts.
        auto* pose = dynamic_cast<AnimPose*>(copy);
        if (const auto* from = dynamic_cast<const AnimPose*>(source); pose != nullptr && from)
            pose->poseSettings = from->poseSettings;
        // Set after the copying steps, so that the copy ends with the source's dirty state
        // whatever those steps did to the flag.
        copy->setDirty(source->isDirty());
        // The static cast holds because the copy was made from the source's class name: if the
        // copy is a transition, the source is one too.
        if (auto* t = dynamic_cast<AnimTransition*>(copy))
            t->launchOrder = static_cast<const AnimTransition*>(source)->launchOrder;
    }
}

void AnimTrack::destroySegments() {
    // Deletes from the back; a segment is still in the list while its destructor runs.
    while (!segments_.empty()) {
        delete segments_.back();
        segments_.pop_back();
    }
}

AnimTrack::~AnimTrack() {
    warpInstance_.reset();
    // While the scene itself goes, it deletes the group nodes and every other member.
    if (sceneX_->isBeingDestroyed()) {
        destroySegments();
        return;
    }
    // Groups shared by several segments are one node: gather them once by node name.
    std::vector<const AnimGroup*> groups;
    // Collects each group node once, comparing handles. If segments 0 and 1 both use group G, only
    // the first group record is kept, and the node is deleted once instead of twice.
    for (const AnimTrackSegment* segment : segments_) {
        for (const auto& group : segment->groups()) {
            bool seen = false;
            for (const AnimGroup* g : groups)
                seen = seen || g->groupNodeHandle() == group->groupNodeHandle();
            if (!seen) groups.push_back(group.get());
        }
    }
    Root* root = sceneX_->root();
    for (auto it = groups.rbegin(); it != groups.rend(); ++it) {
        const AnimGroup* group = *it;
        if (root != nullptr) {
            DynArray<Object*> members;
            group->members(members);
            // The members move under the root first; otherwise they would still hang under a group
            // node that is about to be deleted.
            for (int i = 0; i < members.count(); ++i)
                if (members[i] != nullptr) members[i]->setParentByName(root->name());
        }
        auto* node = anim_track_detail::memberOf(group->groupNodeHandle());
        if (node != nullptr) deleteSceneMember(node);
    }
    // The segments go last because the gathered list holds bare pointers to groups that they own.
    destroySegments();
}

NameTable& AnimTrack::trackTable() {
    // One table serves all tracks, built on the first call. The handlers therefore keep no state
    // of their own and work on the track passed as self.
    static NameTable table(kCommandTableBuckets);
    return table;
}

void AnimTrack::registerTrackCommands() {
    using namespace anim_track_detail;
    registerCommand("name", readTrackName);
    registerCommand("begin", readSegmentBegin);
    registerCommand("trackType", readTrackType);
    registerCommand("trackNode", readTrackNode);
    // Two keywords lead to the same handler; writeCommands uses "associatedObject".
    registerCommand("associatedObject", readMember);
    registerCommand("member", readMember);
    registerCommand("vis", readVis);
    registerCommand("solo", readSolo);
    registerCommand("lock", readLock);
    registerCommand("animType", readAnimType);
    registerCommand("end", readTrackEnd);
}

// --- writing ---

int AnimTrack::writeCommands(CommandIO* io) {
    using namespace anim_track_detail;
    // The order of the lines matters to the reader: the type before the segments that are made
    // with it, and the states before the node.
    writeQuoted(io, "name", name());
    if (const char* text = trackTypeName(trackType_)) writeQuoted(io, "trackType", text);
    if (const char* text = onOffName(vis_)) writeQuoted(io, "vis", text);
    if (const char* text = soloName(solo_)) writeQuoted(io, "solo", text);
    if (const char* text = onOffName(lock_)) writeQuoted(io, "lock", text);
    if (const char* text = animTypeName(animType_)) writeQuoted(io, "animType", text);
    // A node that no longer resolves is written as an empty name, which reads back as no node and
    // without a warning.
    writeQuoted(io, "trackNode", node() != nullptr ? trackNode_.name() : "");
    for (const NameHandle& h : associatedObjects_)
        writeQuoted(io, "associatedObject", h.target() != nullptr ? h.name() : "");
    for (AnimTrackSegment* segment : segments_)
        segment->writeObject(io);
    return 0;
}

void AnimTrack::markWithDependencies() {
    setMarked(1);
    // A per_track track stops here, with only itself marked.
    if (animType_ != kPerSegment) return;
    for (AnimTrackSegment* segment : segments_)
        segment->markElementObjects();
}

// --- state ---

DAGNode* AnimTrack::node() const {
    // Gives null both for a name that does not resolve and for a member that is not a DAG node, so
    // callers need one test only.
    return dynamic_cast<DAGNode*>(anim_track_detail::memberOf(trackNode_));
}

const char* AnimTrack::displayName() const {
    return node() != nullptr ? node()->name() : name();
}

void AnimTrack::setTrackNode(const NameHandle& handle) {
    trackNode_ = intern(handle.name());
}

// The node's flag counts as soon as the node resolves: with vis_ at 0 and the node hidden, the
// answer is 1.
int AnimTrack::visState() const {
    const DAGNode* n = node();
    if (n == nullptr) return vis_;
    return n->isVisible(true) ? 0 : 1;
}

int AnimTrack::soloState() const {
    const DAGNode* n = node();
    if (n == nullptr) return solo_;
    // Ghost is asked first: setSoloState(2) turns the plain solo flag off, so testing that flag
    // first would report 1.
    if (n->isSoloGhost(true)) return 2;
    return n->isSolo(true) ? 0 : 1;
}

int AnimTrack::lockState() const {
    // The value 2 exists only in the track. The node is locked for 2 just as for 0, so its flag
    // could not tell them apart.
    if (lock_ == 2) return 2;
    const DAGNode* n = node();
    if (n == nullptr) return lock_;
    return n->isLocked(true) ? 0 : 1;
}

void AnimTrack::setVisState(int v) {
    vis_ = v;
    if (DAGNode* n = node()) n->setVisible(v == 0);
}

void AnimTrack::setSoloState(int v) {
    solo_ = v;
    if (DAGNode* n = node()) {
        // The two flags exclude each other: 0 sets solo alone, 2 sets ghost alone, 1 clears both.
        n->setSolo(v == 0);
        n->setSoloGhost(v == 2);
    }
}

void AnimTrack::setLockState(int v) {
    lock_ = v;
    // Only 1 unlocks the node; 0 and 2 both lock it.
    if (DAGNode* n = node()) n->setLocked(v != 1);
}

void AnimTrack::setWarpInstance(std::unique_ptr<WarpInstance> warp) {
    // Takes ownership and frees the previous warp; passing null leaves the track without one.
    warpInstance_ = std::move(warp);
    if (warpInstance_ != nullptr) warpInstance_->hasTarget = true;
}

void AnimTrack::setTrackTransform(const NodeTransform& t) {
    trackTransform_.assign(t);
    useTrackTransform_ = 1;
}

void AnimTrack::rename(const char* newName) {
    if (DAGNode* n = node()) {
        n->setName(newName);
        const std::string full = std::string(newName) + kTrackNameSuffix;
        setName(full.c_str());
    } else {
        setName(newName);
    }
}

// --- segments and lookups ---

AnimTrackSegment* AnimTrack::segmentAt(int i) const {
    // The lookups pass their "not found" index of -1 straight in and rely on getting null back.
    if (i < 0 || i >= segmentCount()) return nullptr;
    return segments_[static_cast<size_t>(i)];
}

AnimTrackSegment* AnimTrack::segmentCoveringFrame(int frame, int* indexOut) const {
    for (int i = 0; i < segmentCount(); ++i) {
        AnimTrackSegment* s = segments_[static_cast<size_t>(i)];
        // Both ends belong to the span: a segment from 10 to 20 covers frames 10 and 20. Where
        // spans overlap, the lower index wins.
        if (s->startFrame() <= frame && frame <= s->endFrame()) {
            if (indexOut != nullptr) *indexOut = i;
            return s;
        }
    }
    if (indexOut != nullptr) *indexOut = -1;
    return nullptr;
}

// Before the first span: the first segment. In a gap: the next segment, or with fallback the
// nearest one that ended before the frame. After the last span: with fallback the last segment.
AnimTrackSegment* AnimTrack::segmentAtFrame(int frame, bool fallback, int* indexOut,
                                            const AnimTrackSegment* skip) const {
    int found = -1;
    const int n = segmentCount();
    if (n >= 1 && frame < segments_[0]->startFrame()) {
        found = 0;
    } else {
        bool inGap = false;
        for (int i = 0; i < n && found < 0 && !inGap; ++i) {
            const AnimTrackSegment* s = segments_[static_cast<size_t>(i)];
            // The segments ascend, so the first one that starts after the frame proves a gap. With
            // spans 0..10 and 20..30 and frame 15, this is index 1: without fallback the answer is
            // 1, with fallback it is 0, which ended at 10.
            if (s->startFrame() > frame) {
                inGap = true;
                if (!fallback) {
                    for (int j = i; j < n && found < 0; ++j)
                        if (segments_[static_cast<size_t>(j)] != skip) found = j;
                } else {
                    for (int j = i - 1; j >= 0 && found < 0; --j) {
                        const AnimTrackSegment* b = segments_[static_cast<size_t>(j)];
                        if (b != skip && b->endFrame() < frame) found = j;
                    }
                }
            } else if (frame <= s->endFrame() && s != skip) {
                found = i;
            }
        }
        // Reached with nothing found, as after the last span. Only the last segment that is not
        // skipped is looked at, and it answers only if it ended before the frame.
        if (found < 0 && fallback) {
            for (int j = n - 1; j >= 0 && found < 0; --j) {
                const AnimTrackSegment* b = segments_[static_cast<size_t>(j)];
                if (b == skip) continue;
                if (b->endFrame() < frame) found = j;
                break;
            }
        }
    }
    if (indexOut != nullptr) *indexOut = found;
    return segmentAt(found);
}

AnimTrackSegment* AnimTrack::poseAtOrBefore(int frame) const {
    if (segments_.empty()) return nullptr;
    // Before the first span the first segment answers, whatever its kind.
    if (frame < segments_[0]->startFrame()) return segments_[0];
    int index = -1;
    AnimTrackSegment* covering = segmentCoveringFrame(frame, &index);
    if (covering == nullptr) return segments_.back();
    // A transition at index 0 has no pose before it: none.
    if (covering->isTransition() != 0) return segmentAt(index - 1);
    return covering;
}

int AnimTrack::firstSegmentAnimVersion() const {
    return segments_.empty() ? 0 : segments_[0]->animVersionMajor();
}

bool AnimTrack::firstSegmentFragmentationEnabled() const {
    return !segments_.empty() && segments_[0]->fragmentation().Enabled != 0;
}

AnimTrackSegment* AnimTrack::appendSegment(const char* kind) {
    // Uses the same factory as reading and copying. The segment's frames are not set here; the
    // caller has to give it a span that keeps the list in order.
    AnimTrackSegment* segment = makeSegment(kind, sceneX_, this, trackType_);
    if (segment != nullptr) segments_.push_back(segment);
    return segment;
}

// --- registration ---

void registerAnimTrackClass(MemberClassRegistry& registry) {
    MemberClass entry;
    // The registry hands over a plain Scene, while a track needs a SceneX; for another scene the
    // result is null. The type starts as 0 and a trackType line sets it later.
    entry.create = [](Scene* scene, const char* name) -> SceneMember* {
        auto* sx = dynamic_cast<SceneX*>(scene);
        return sx != nullptr ? new AnimTrack(sx, name, 0) : nullptr;
    };
    entry.cloneNamed = [](Scene* scene, const char* newName, SceneMember* source) -> SceneMember* {
        auto* sx = dynamic_cast<SceneX*>(scene);
        const auto* from = dynamic_cast<const AnimTrack*>(source);
        return sx != nullptr && from != nullptr ? new AnimTrack(sx, newName, *from) : nullptr;
    };
    entry.copyFrom = [](Scene* scene, SceneMember* source, MergeMode mode) -> SceneMember* {
        auto* sx = dynamic_cast<SceneX*>(scene);
        const auto* from = dynamic_cast<const AnimTrack*>(source);
        return sx != nullptr && from != nullptr ? new AnimTrack(sx, *from, mode) : nullptr;
    };
    // Unlike the two entries above, this fills a track that already exists and keeps its name; -1
    // tells that one of the two members is not a track. The merge mode plays no part.
    entry.assign = [](SceneMember* target, SceneMember* source, MergeMode) {
        auto* to = dynamic_cast<AnimTrack*>(target);
        const auto* from = dynamic_cast<const AnimTrack*>(source);
        if (to == nullptr || from == nullptr) return -1;
        to->copyFrom(*from);
        return 0;
    };
    registry.registerClass("AnimTrack", entry);
}

void registerAnimTrackClass() {
    registerAnimTrackClass(MemberClassRegistry::instance());
}

// Comparing sorted copies shows that both lists hold the same pointers equally often: for segments
// A and B, the list A, A is refused. This protects ownership, as a lost segment would leak and a
// doubled one would be deleted twice. The frame order is not checked, so the caller must pass an
// ascending list.
bool AnimTrack::reorderSegments(const std::vector<AnimTrackSegment*>& order) {
    if (order.size() != segments_.size()) return false;
    std::vector<AnimTrackSegment*> a = order;
    std::vector<AnimTrackSegment*> b = segments_;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    if (a != b) return false;
    segments_ = order;
    return true;
}
