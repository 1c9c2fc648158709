/*
 * Holds what the segments of a track have in common: a frame range, a parent node with its matrix,
 * and the groups and element caches the segment owns. The state is written as a text block and
 * read back through static handlers registered by command name. While a block is being read, the
 * start and end frames may come in either order, so the end is held as pending and readEnd()
 * settles the length. Copies between segments make new groups and caches and look names up again
 * in the receiving scene.
 */
#include "anim/track_segment.h"

#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "anim/anim_group.h"
#include "anim/anim_version.h"
#include "anim/element_cache.h"
#include "core/alert_message.h"
#include "core/command_io.h"
#include "objects/object_x.h"
#include "objects/profile.h"
#include "scene/group.h"
#include "scene/object.h"
#include "scene/scene_x.h"

namespace track_segment_detail {

AnimTrackSegment* segmentOf(CommandEnabler* self) {
    // An unchecked cast, valid because the handlers that use it are registered by
    // registerSegmentCommands() on a segment itself.
    return static_cast<AnimTrackSegment*>(self);
}

// A frame number read as a double and truncated toward zero; values outside 32 bits fail.
int readFrame(CommandIO* io, int32_t* out) {
    double value = 0.0;
    if (io->readDouble(&value) != 0) return -1;
    // 24.9 gives 24 and -3.7 gives -3. The range test is written in the negative so that NaN, for
    // which both comparisons are false, fails as well. On failure the target keeps its value.
    const double whole = std::trunc(value);
    if (!(whole >= static_cast<double>(INT32_MIN) && whole <= static_cast<double>(INT32_MAX)))
        return -1;
    *out = static_cast<int32_t>(whole);
    return 0;
}

// Appends "%s\n"-style lines formatted into a bounded buffer, as the dump does.
void appendLine(std::string& sink, const char* format, ...) FF_PRINTF_METHOD(2, 3);
void appendLine(std::string& sink, const char* format, ...) {
    // vsnprintf ends the text within the buffer, so a line longer than 1023 characters is cut
    // short.
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    sink += buffer;
}

// The caller decides what counts as identity, since the start transform is judged by a stricter
// rule than the others.
void dumpTransform(std::string& sink, const char* title, NodeTransform& t, bool identity) {
    if (identity) {
        appendLine(sink, "\t%s - Identity\n", title);
        return;
    }
    appendLine(sink, "\t%s\n", title);
    const Vector3 o = t.origin(), tr = t.translate(), r = t.rotate(), s = t.scale();
    appendLine(sink, "\t\to: %g %g %g\n", o.x, o.y, o.z);
    appendLine(sink, "\t\tt: %g %g %g\n", tr.x, tr.y, tr.z);
    appendLine(sink, "\t\tr: %g %g %g\n", r.x, r.y, r.z);
    appendLine(sink, "\t\ts: %g %g %g\n", s.x, s.y, s.z);
}

}  // namespace track_segment_detail

AnimTrackSegment::AnimTrackSegment(SceneX* scene, AnimTrack* track, int32_t trackType)
    : scene_(scene), track_(track), trackType_(track != nullptr ? trackType : 0) {
    // Leaves the frame range, the selection, the marks and the fragmentation settings alone: it
    // covers the version, the description, the parent, the dirty flag and the owned elements.
    reset();
}

AnimTrackSegment::~AnimTrackSegment() {
    clearElements();
}

void AnimTrackSegment::reset() {
    versionMajor_ = 5;
    versionMinor_ = 0;
    versionText_.clear();
    description_.clear();
    dirty_ = 0;
    parentNode_.release();
    parentMatrix_ = Matrix4::zero();
    parentFlag_ = 1;
    clearElements();
}

void AnimTrackSegment::clearElements() {
    // Groups go before caches, and each list is emptied from its last element back, an order that
    // vector::clear() does not promise.
    while (!groups_.empty())
        groups_.pop_back();
    while (!elementCaches_.empty())
        elementCaches_.pop_back();
}

void AnimTrackSegment::setAnimVersion(int major, int minor) {
    versionMajor_ = major;
    versionMinor_ = minor;
    // The kept text would otherwise win over the new numbers in animVersionText().
    versionText_.clear();
}

std::string AnimTrackSegment::animVersionText() const {
    // A version read from a file goes back out as it was written there: "5.37" stays "5.37",
    // although the numbers hold only 5 and 3.
    if (!versionText_.empty()) return versionText_;
    return std::to_string(versionMajor_) + "." + std::to_string(versionMinor_);
}

bool AnimTrackSegment::parseAnimVersion(const char* text, int* major, int* minor,
                                        std::string* kept) {
    // Digits, then optionally a point and digits; the rest of the token is ignored, as a number
    // reader would. Parsing the text (not a binary double) keeps "5.3" as 5 and 3.
    const char* p = text;
    // The text must begin with a digit. "5.37b" gives major 5, minor 3 and the kept text "5.37"; a
    // sign, a space or a leading point is refused.
    if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
    long long whole = 0;
    const char* start = p;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
        // Further digits are passed over once the value has reached 1000000, so it stays below
        // 10000000 and fits an int: "12345678901" gives 1234567.
        if (whole < 1000000) whole = whole * 10 + (*p - '0');
        ++p;
    }
    // The minor number is the first decimal; further decimals only live on in the kept text.
    int firstDecimal = 0;
    const char* end = p;
    // A point counts only with a digit after it: "5." gives minor 0 and the kept text "5".
    if (*p == '.' && std::isdigit(static_cast<unsigned char>(p[1]))) {
        firstDecimal = p[1] - '0';
        p += 1;
        while (std::isdigit(static_cast<unsigned char>(*p)))
            ++p;
        end = p;
    }
    *major = static_cast<int>(whole);
    *minor = firstDecimal;
    if (kept != nullptr) kept->assign(start, static_cast<size_t>(end - start));
    return true;
}

void AnimTrackSegment::setDescription(const char* text) {
    description_.clear();
    if (text == nullptr) return;
    // Works byte by byte, and the limit counts bytes. A two-byte UTF-8 letter therefore becomes
    // two underscores, and "hi" in double quotes comes out in single ones.
    for (size_t i = 0; text[i] != '\0' && i < static_cast<size_t>(kDescriptionMax); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // Kept printable and free of double quotes so that the saved line stays well formed.
        if (c == '"')
            description_ += '\'';
        else if (c < 0x20 || c > 0x7E)
            description_ += '_';
        else
            description_ += static_cast<char>(c);
    }
}

void AnimTrackSegment::setParent(const NameHandle* node, const Matrix4& matrix, bool flag) {
    if (node == nullptr || node->isEmpty())
        parentNode_.release();
    else
        parentNode_ = NameHandle(scene_->nameTable(), node->name());
    parentMatrix_ = matrix;
    parentFlag_ = flag ? 1 : 0;
}

void AnimTrackSegment::copyParentFrom(const AnimTrackSegment& other) {
    setParent(&other.parentNode_, other.parentMatrix_, other.parentFlag_ != 0);
}

std::unique_ptr<AnimElementCache> AnimTrackSegment::newElementCache() const {
    // The cache gets the version the segment has at this moment. That is why animVersion is
    // written at the head of the block: caches read later in it are then made with the right
    // version.
    return std::make_unique<AnimElementCache>(scene_, versionMajor_, versionMinor_);
}

// --- saved block ---

int AnimTrackSegment::writeCommands(CommandIO* io) {
    io->printLine("animVersion \"%s\"\n", animVersionText().c_str());
    io->printLine("frameStart %f\n", static_cast<double>(startFrame_));
    // The saved end is the last frame covered, not the one after it: start 10 with length 5 writes
    // 14. The sum is done in double, so it cannot overflow an int.
    io->printLine("frameEnd %f\n", static_cast<double>(startFrame_) + length_ - 1);
    io->printLine("parentNode %s %d\n", CommandIO::quoted(parentNode_.name()).c_str(),
                  parentFlag_ != 0 ? 1 : 0);
    // The matrix goes out piece by piece, as older files have it.
    io->printLine("parentMatrix ");
    io->printLine("\n");
    for (int row = 0; row < 4; ++row) {
        io->printLine("  ");
        for (int col = 0; col < 4; ++col)
            io->printLine("%g ", parentMatrix_.m[row * 4 + col]);
        io->printLine("\n");
    }
    io->printLine("description %s\n", CommandIO::quoted(description_).c_str());
    // One failed part does not stop the rest from being written; the failure is remembered and
    // returned at the end.
    int result = 0;
    if (fragmentation_.writeObject(io) != 0) result = -1;
    for (const auto& group : groups_)
        if (group->writeObject(io) != 0) result = -1;
    for (const auto& cache : elementCaches_)
        if (cache->writeObject(io) != 0) result = -1;
    return result;
}

void AnimTrackSegment::registerSegmentCommands() {
    registerCommand("animVersion", readAnimVersion);
    registerCommand("frameStart", readFrameStart);
    registerCommand("frameEnd", readFrameEnd);
    registerCommand("parentNode", readParentNode);
    registerCommand("parentMatrix", readParentMatrix);
    registerCommand("animateTextBy", readAnimateTextBy);
    registerCommand("description", readDescription);
    registerCommand("begin", readBegin);
    registerCommand("end", readEnd);
}

int AnimTrackSegment::readAnimVersion(CommandIO* io, CommandEnabler* self) {
    AnimTrackSegment* segment = track_segment_detail::segmentOf(self);
    char token[CommandIO::kTokenMax];
    if (io->readToken(token, sizeof token) != 0) return -1;
    int major = 0;
    int minor = 0;
    std::string kept;
    if (!parseAnimVersion(token, &major, &minor, &kept)) return -1;
    // Accepted or refused by the number, as every animation block decides; stored as the text
    // gives it, so that it is written back unchanged.
    double value = 0.0;
    // The numeric value serves only for the comparison with the supported version. from_chars
    // expects a point as the decimal sign whatever the locale is.
    const char* end = token + std::strlen(token);
    if (std::from_chars(token, end, value).ec != std::errc()) return -1;
    if (isAnimVersionTooNew(value)) {
        alertMessage(kAnimVersionIncompatibleText);
        return -1;
    }
    // Stored only after all the checks have passed, so a refused line leaves the earlier version
    // in place.
    segment->versionMajor_ = major;
    segment->versionMinor_ = minor;
    segment->versionText_ = kept;
    return 0;
}

int AnimTrackSegment::readFrameStart(CommandIO* io, CommandEnabler* self) {
    AnimTrackSegment* segment = track_segment_detail::segmentOf(self);
    if (track_segment_detail::readFrame(io, &segment->startFrame_) != 0) return -1;
    segment->dirty_ = 1;
    // Needed when frameEnd came first. An end of 20 read while the start is 0 gives length 21; a
    // start of 5 read afterwards corrects it to 16.
    segment->applyPendingEnd();
    return 0;
}

int AnimTrackSegment::readFrameEnd(CommandIO* io, CommandEnabler* self) {
    AnimTrackSegment* segment = track_segment_detail::segmentOf(self);
    // The length is worked out at the block's end, from the start the block finally gives.
    if (track_segment_detail::readFrame(io, &segment->pendingEnd_) != 0) return -1;
    // Remains set until readEnd(), so a later frameStart can work the length out again.
    segment->endPending_ = true;
    segment->dirty_ = 1;
    segment->applyPendingEnd();
    return 0;
}

void AnimTrackSegment::beginBlockRead() {
    // A segment that already has a length keeps it if the block gives no end. An empty one gets a
    // single frame for the time of the read, and endMissing_ records that no frameEnd has supplied
    // that length yet.
    if (length_ >= 1) return;
    length_ = 1;
    endMissing_ = true;
}

void AnimTrackSegment::applyPendingEnd() {
    if (!endPending_) return;
    // Counted in 64 bits, because the distance between two 32-bit frames can be larger than 32
    // bits hold. The + 1 is there because both ends are covered: 10 to 14 is 5 frames.
    const int64_t frames = static_cast<int64_t>(pendingEnd_) - startFrame_ + 1;
    // An end before the start is refused when the block ends.
    if (frames < 1 || frames > INT32_MAX) return;
    length_ = static_cast<int32_t>(frames);
    endMissing_ = false;
}

int AnimTrackSegment::readParentNode(CommandIO* io, CommandEnabler* self) {
    AnimTrackSegment* segment = track_segment_detail::segmentOf(self);
    char name[255];
    if (io->readToken(name, sizeof name) != 0) return -1;
    int flag = 0;
    if (io->readOnOff(&flag) != 0) return -1;
    // Both values have been read by now, so a line that breaks off after the name changes neither
    // the parent nor the flag.
    segment->parentNode_ = NameHandle(segment->scene_->nameTable(), name);
    segment->parentFlag_ = flag != 0 ? 1 : 0;
    return 0;
}

int AnimTrackSegment::readParentMatrix(CommandIO* io, CommandEnabler* self) {
    AnimTrackSegment* segment = track_segment_detail::segmentOf(self);
    // Read into a copy, so a matrix that fails halfway does not leave a mixture of old and new
    // numbers.
    Matrix4 m = segment->parentMatrix_;
    if (io->readMatrix(m.m) != 0) return -1;
    segment->parentMatrix_ = m;
    return 0;
}

int AnimTrackSegment::readAnimateTextBy(CommandIO* io, CommandEnabler* self) {
    // The value is read to get past it and then dropped, and writeCommands() does not write this
    // command. The line still marks the segment dirty.
    int ignored = 0;
    if (io->readOnOff(&ignored) != 0) return -1;
    track_segment_detail::segmentOf(self)->dirty_ = 1;
    return 0;
}

int AnimTrackSegment::readDescription(CommandIO* io, CommandEnabler* self) {
    char text[255];
    if (io->readToken(text, sizeof text) != 0) return -1;
    track_segment_detail::segmentOf(self)->setDescription(text);
    return 0;
}

int AnimTrackSegment::openBaseBlock(CommandIO* io, const char* blockClass) {
    dirty_ = 1;
    if (std::strcmp(blockClass, "FragmentationParams") == 0) {
        // From here on the reader passes commands to the pushed object, until that object's own
        // block ends.
        io->pushObject(&fragmentation_);
        return 0;
    }
    if (std::strcmp(blockClass, "AnimGroup") == 0) {
        // The placeholder node is renamed when the block names its own node.
        groups_.push_back(std::make_unique<AnimGroup>(scene_, "__grp", 0));
        io->pushObject(groups_.back().get());
        return 0;
    }
    if (std::strcmp(blockClass, "AnimElementCache") == 0) {
        elementCaches_.push_back(newElementCache());
        io->pushObject(elementCaches_.back().get());
        return 0;
    }
    // 1 means the class is not known here. It is kept apart from a failure so that readBegin() can
    // name the class in its message.
    return 1;
}

int AnimTrackSegment::readBegin(CommandIO* io, CommandEnabler* self) {
    char blockClass[CommandIO::kTokenMax];
    if (io->readToken(blockClass, sizeof blockClass) != 0) return -1;
    const int r = track_segment_detail::segmentOf(self)->openBaseBlock(io, blockClass);
    if (r == 1) return io->failWith(CommandMessage::unknownClass, blockClass);
    return r == 0 ? 0 : -1;
}

int AnimTrackSegment::readEnd(CommandIO* io, CommandEnabler* self) {
    AnimTrackSegment* segment = track_segment_detail::segmentOf(self);
    char token[CommandIO::kTokenMax];
    if (io->readToken(token, sizeof token) != 0) return -1;
    // The closing name has to match this object's class; otherwise blocks could be closed in the
    // wrong order unnoticed.
    if (std::strcmp(token, self->className()) != 0) return -1;
    if (segment->endPending_) {
        segment->endPending_ = false;
        // Worked out once more from the final start. Start 10 with end 10 gives one frame and is
        // accepted, while end 9 gives 0 and the block fails.
        const int64_t frames =
            static_cast<int64_t>(segment->pendingEnd_) - segment->startFrame_ + 1;
        // A segment covers at least one frame: an end before the start is refused.
        if (frames < 1 || frames > INT32_MAX) return -1;
        segment->length_ = static_cast<int32_t>(frames);
        segment->endMissing_ = false;
    }
    // A new segment whose block never gave its end would cover no frame and be saved as an end
    // before its start, which no read accepts: it covers its first frame, and the read says so.
    if (segment->length_ < 1 || segment->endMissing_) {
        segment->length_ = 1;
        segment->endMissing_ = false;
        // Only a warning: the text is left in the shared buffer, but the handler goes on to return
        // 0 and the segment is kept.
        std::snprintf(commandErrorText, sizeof commandErrorText,
                      "Warning: No frameEnd for <<%.60s>> starting at frame %d before byte %d; it "
                      "covers that one frame.",
                      self->className(), static_cast<int>(segment->startFrame_),
                      io->bytePosition());
    }
    // Runs after the length is settled and before the reader leaves this object, so it can rely on
    // a range of at least one frame.
    segment->finishRead();
    io->popObject();
    return 0;
}

// --- copies ---

void AnimTrackSegment::appendCopiesOf(const AnimTrackSegment& other) {
    for (const auto& source : other.groups_) {
        // Each copy is first made for this segment's scene and then assigned from the source, so
        // the two segments share no group or cache objects. The copies are added behind those
        // already present.
        auto group = std::make_unique<AnimGroup>(scene_, source->groupNodeHandle().name(), 0);
        *group = *source;
        groups_.push_back(std::move(group));
    }
    for (const auto& source : other.elementCaches_) {
        auto cache = newElementCache();
        *cache = *source;
        elementCaches_.push_back(std::move(cache));
    }
}

AnimTrackSegment& AnimTrackSegment::copyFrom(const AnimTrackSegment& other) {
    // Without this test the loops in appendCopiesOf() would grow the very vectors they run over,
    // which invalidates their iterators.
    if (this == &other) return *this;
    // A copy keeps the scene it was made for: names held in the other's scene would follow the
    // renames made there later (a track kept for an undo would name the letters as they are
    // called after the edit).
    if (scene_ == nullptr) scene_ = other.scene_;
    dirty_ = other.dirty_;
    startFrame_ = other.startFrame_;
    length_ = other.length_;
    selected_ = other.selected_;
    marked_ = other.marked_;
    parentNode_ = other.parentNode_.isEmpty() || scene_ == other.scene_
                      ? other.parentNode_
                      : NameHandle(scene_->nameTable(), other.parentNode_.name());
    parentMatrix_ = other.parentMatrix_;
    parentFlag_ = other.parentFlag_;
    fragmentation_ = other.fragmentation_;
    description_ = other.description_;
    appendCopiesOf(other);
    return *this;
}

void AnimTrackSegment::copySettingsFrom(const SceneMember* sourceTrackNode,
                                        const SceneMember* targetTrackNode,
                                        const AnimTrackSegment& source,
                                        const std::vector<SceneMember*>& oldMembers,
                                        const std::vector<SceneMember*>& newMembers,
                                        SceneMember* forcedParent) {
    description_ = source.description_;
    copyParentFrom(source);
    fragmentation_ = source.fragmentation_;
    // The segment keeps its own caches and frame range. The caches are only pointed from the old
    // track's node and members to the new ones.
    for (const auto& cache : elementCaches_)
        cache->retarget(sourceTrackNode, targetTrackNode, oldMembers, newMembers, forcedParent);
    AnimTrackSegment& from = const_cast<AnimTrackSegment&>(source);
    // The warp is passed on only when both segments have one, so neither side is dereferenced as
    // null.
    if (warp() != nullptr && from.warp() != nullptr) setWarp(*from.warp());
}

int AnimTrackSegment::setElementParent(int index, SceneMember* parent) {
    if (index < 0 || index >= elementCount()) return -1;
    elementCaches_[static_cast<size_t>(index)]->setParent(parent);
    return 0;
}

void AnimTrackSegment::storeTransforms(double /*frame*/, const std::vector<Object*>& /*objects*/,
                                       const std::vector<NodeTransform>* /*transforms*/,
                                       bool /*asTweak*/) {}

bool AnimTrackSegment::hasTweaks() const {
    // The plain segment stores no tweaks, just as storeTransforms() above ignores what it is
    // given, so this answer has to stay false to match.
    return false;
}

void AnimTrackSegment::captureStartsAt(double /*frame*/) {
    // The frame makes no difference here: the start transforms are captured from the current
    // state.
    captureStartTransforms();
}

void AnimTrackSegment::takeElementGroupType(const Object* object) {
    AnimElementCache* cache = findElementCache(elementCaches_, object, nullptr);
    if (cache != nullptr && object != nullptr) cache->setGroupType(object->elementGrouping());
}

void AnimTrackSegment::refreshElementObjects() {
    for (const auto& cache : elementCaches_) {
        Object* object = cache->object();
        // An object without warps has nothing to take away: its requests and links stand as
        // every setter left them, and pushing them again costs a lookup per port.
        if (object == nullptr || object->warpInstances().isEmpty()) continue;
        // Emptied first, so that applying them adds no dirty bits.
        object->clearWarpInstances();
        object->commitWarpInstances();
    }
}

void AnimTrackSegment::markElementObjects() {
    for (const auto& cache : elementCaches_)
        if (Object* object = cache->object()) object->markWithDependencies();
}

void AnimTrackSegment::upgradeAnimVersion() {
    // Blocks from version 4 on are left alone. The version set at the end also makes a second call
    // do nothing.
    if (versionMajor_ >= 4) return;
    for (const auto& cache : elementCaches_) {
        auto* extruded = dynamic_cast<ObjectX*>(cache->object());
        if (extruded == nullptr) continue;
        NodeTransform& start = cache->startTransform();
        const Vector3 origin = start.origin();
        // Moves the whole part of the origin's z into the translation and leaves the fraction.
        // Origin z 12.7 with translation z 3 becomes 0.7 and 15, so their sum stays 15.7.
        // Truncation works toward zero: -2.5 moves -2 and leaves -0.5.
        const double z = std::trunc(origin.z);
        const Vector3 translate = start.translate();
        start.setTranslate(translate.x, translate.y, translate.z + z);
        start.setOrigin(origin.x, origin.y, origin.z - z);
        // The object's own origin and translation are cleared, while its rotation and scale stay
        // as they are.
        NodeTransform& own = extruded->localTransform();
        own.setOrigin(0.0, 0.0, 0.0);
        own.setTranslate(0.0, 0.0, 0.0);
    }
    setAnimVersion(5, 0);
}

void AnimTrackSegment::debugPrint(std::string& sink) {
    using track_segment_detail::appendLine;
    appendLine(sink, "%s -- Start Frame %d -- End Frame %d\n",
               isTransition() != 0 ? "TRANSITION" : "POSE", startFrame_, endFrame());
    appendLine(sink, "\n");
    for (const auto& cache : elementCaches_) {
        Object* object = cache->object();
        if (object == nullptr) continue;
        appendLine(sink, "------------------------- %s\n", object->name());
        auto* extruded = dynamic_cast<ObjectX*>(object);
        Profile* profile = extruded != nullptr ? extruded->faceProfile() : nullptr;
        if (profile != nullptr) appendLine(sink, "\tProfile: %s\n", profile->name());
        SceneMember* parent = cache->parentMember();
        appendLine(sink, "\tParent: %s\n", parent != nullptr ? parent->name() : "<none>");
        NodeTransform& start = cache->startTransform();
        const Vector3 o = start.origin();
        track_segment_detail::dumpTransform(
            sink, "Start Transform", start,
            start.matrix().isIdentity() && o.x * o.x + o.y * o.y + o.z * o.z < 0.01);
        NodeTransform& tweak = cache->tweakTransform();
        track_segment_detail::dumpTransform(sink, "Tweak Transform", tweak,
                                            tweak.matrix().isIdentity());
        NodeTransform& local = object->localTransform();
        track_segment_detail::dumpTransform(sink, "Local Transform", local,
                                            local.matrix().isIdentity());
        // Having fragments is tested first, so an object that has fragments and is one itself is
        // reported only as having them.
        if (object->hasFlag(ObjectFlags::hasFragments))
            appendLine(sink, "\tHas Fragments (%s)\n",
                       object->hasFlag(ObjectFlags::fragmentsShown) ? "Animate Fragments"
                                                                    : "Animate Object");
        else if (object->hasFlag(ObjectFlags::isFragment))
            appendLine(sink, "\t- Fragment\n");
        appendLine(sink, "\n");
    }
}
