/*
 * Saves, loads, copies and resets the settings of a transition, and works out the order in which
 * its elements launch. While loading, static keyword handlers receive the object as a
 * CommandEnabler, cast it back and fill its fields, and readBegin hands nested blocks to the
 * settings records held as members. Copies take the elements first and the settings second,
 * because the launch order is fitted to the element count. computeLaunchOrder turns
 * sequence.launchType into launchOrder, a list of element indices. A selection order already in
 * that list is kept until something clears it.
 */
#include "anim/anim_transition.h"

#include <algorithm>
#include <cstring>

#include "anim/element_cache.h"
#include "anim/launch_order.h"
#include "anim/segment_factory.h"
#include "core/box3.h"
#include "core/command_io.h"
#include "scene/group.h"
#include "scene/object.h"
#include "scene/scene_x.h"

namespace anim_transition_detail {

// The cast is unchecked. It holds because AnimTransition::registerCommands registers the handlers
// that use it, so self is an AnimTransition.
AnimTransition* transitionOf(CommandEnabler* self) {
    return static_cast<AnimTransition*>(self);
}

AnimTrackSegment* makeTransition(SceneX* scene, AnimTrack* track, int32_t trackType) {
    return new AnimTransition(scene, track, trackType);
}

bool isSelectionOrder(int32_t type) {
    return type == static_cast<int32_t>(LaunchType::Selection) ||
           type == static_cast<int32_t>(LaunchType::RevSelection);
}

// Tests a range, so it relies on the spatial launch types having consecutive values from TopBottom
// to OutIn. A type inserted between them would count as spatial too, and computeLaunchOrder would
// gather boxes for it.
bool isSpatialOrder(int32_t type) {
    return type >= static_cast<int32_t>(LaunchType::TopBottom) &&
           type <= static_cast<int32_t>(LaunchType::OutIn);
}

}  // namespace anim_transition_detail

void registerAnimTransitionClass() {
    registerSegmentClass("AnimTransition", anim_transition_detail::makeTransition);
}

AnimTransition::AnimTransition(SceneX* scene, AnimTrack* track, int32_t trackType)
    : AnimTrackSegment(scene, track, trackType) {
    // Done in this constructor because virtual calls made during the base constructor, such as
    // commandTable, still resolve to the base class.
    registerCommands();
}

AnimTransition::~AnimTransition() = default;

NameTable& AnimTransition::commandTable() {
    static NameTable table(kCommandTableBuckets);
    return table;
}

void AnimTransition::registerCommands() {
    warpCurrent_.reset();
    warpFrom_.reset();
    warpTo_.reset();
    doAutoSmooth = false;
    launchOrder.clear();
    launchOrder.shrink_to_fit();
    registerSegmentCommands();
    registerCommand("launchOrder", readLaunchOrder);
    registerCommand("doAutoSmooth", readDoAutoSmooth);
    registerCommand("begin", readBegin);
}

// --- saved block ---

int AnimTransition::writeCommands(CommandIO* io) {
    // A part that fails turns the result into -1, but the parts after it are still written.
    int result = AnimTrackSegment::writeCommands(io);
    if (path.writeObject(io) != 0) result = -1;
    // One line per entry, in list order, because readLaunchOrder appends one entry for each line
    // it reads.
    for (int entry : launchOrder)
        io->printLine("launchOrder %d\n", entry);
    io->printLine("doAutoSmooth %d\n", doAutoSmooth ? 1 : 0);
    if (smoothing.writeObject(io) != 0) result = -1;
    if (sequence.writeObject(io) != 0) result = -1;
    // Written on warp tracks too, so that the settings survive a save.
    if (pathAction.writeObject(io) != 0) result = -1;
    if (vis.writeObject(io) != 0) result = -1;
    return result;
}

int AnimTransition::readLaunchOrder(CommandIO* io, CommandEnabler* self) {
    int value = 0;
    if (io->readOnOff(&value) != 0) return -1;
    AnimTransition* transition = anim_transition_detail::transitionOf(self);
    // Range-checked where the list is used: the element count is not known while reading.
    transition->launchOrder.push_back(value);
    transition->setDirty(true);
    return 0;
}

int AnimTransition::readDoAutoSmooth(CommandIO* io, CommandEnabler* self) {
    int value = 0;
    if (io->readOnOff(&value) != 0) return -1;
    AnimTransition* transition = anim_transition_detail::transitionOf(self);
    transition->doAutoSmooth = value != 0;
    transition->setDirty(true);
    return 0;
}

int AnimTransition::readBegin(CommandIO* io, CommandEnabler* self) {
    char blockClass[CommandIO::kTokenMax];
    if (io->readToken(blockClass, sizeof blockClass) != 0) return -1;
    AnimTransition* transition = anim_transition_detail::transitionOf(self);
    // A result of zero or less is final and goes straight back. A positive one leaves blockClass
    // to be matched against this class's own records below.
    const int base = transition->openBaseBlock(io, blockClass);
    if (base <= 0) return base;
    transition->setDirty(true);
    CommandEnabler* record = nullptr;
    if (std::strcmp(blockClass, "AnimPath") == 0)
        record = &transition->path;
    else if (std::strcmp(blockClass, "AnimSequenceParams") == 0)
        record = &transition->sequence;
    else if (std::strcmp(blockClass, "AnimSmoothingParams") == 0)
        record = &transition->smoothing;
    else if (std::strcmp(blockClass, "AnimPathAction") == 0)
        record = &transition->pathAction;
    else if (std::strcmp(blockClass, "AnimVis") == 0)
        record = &transition->vis;
    if (record == nullptr) return io->failWith(CommandMessage::unknownClass, blockClass);
    // The record takes the lines that follow until its block ends. It is a member of the
    // transition, so the transition has to stay alive while the block is being read.
    io->pushObject(record);
    return 0;
}

// --- element lists ---

void AnimTransition::addObjectElements(const std::vector<Object*>& objects) {
    buildObjectElements(objects);
}

void AnimTransition::addCameraElements(const std::vector<Camera*>& cameras) {
    buildCameraElements(cameras);
}

void AnimTransition::addLightElements(const std::vector<Light*>& lights) {
    buildLightElements(lights);
}

// --- copies ---

int AnimTransition::assignFrom(int /*mode*/, const AnimTrackSegment& other) {
    const auto* source = dynamic_cast<const AnimTransition*>(&other);
    if (source == nullptr) return -1;
    // Must come before setDirty(true): copyFromTransition also copies the source's dirty flag,
    // which may be clear.
    copyFromTransition(*source);
    setDirty(true);
    return 0;
}

int AnimTransition::copyContentsFrom(const AnimTrackSegment& other) {
    const auto* source = dynamic_cast<const AnimTransition*>(&other);
    if (source == nullptr) return -1;
    if (source == this) return 0;
    clearElements();
    appendCopiesOf(*source);
    copyTransitionSettings(*source);
    // copyTransitionSettings has just copied the source's selected and marked flags, so they are
    // cleared after it, not before. Unlike copyFromTransition, this copy does not set the start
    // frame or the length.
    setSelected(false);
    setMarked(false);
    setDirty(true);
    return 0;
}

void AnimTransition::copyFromTransition(const AnimTransition& other) {
    if (&other == this) return;
    setDescription(other.description());
    setDirty(other.isDirty());
    setStartFrame(other.startFrame());
    setLength(other.length());
    clearElements();
    appendCopiesOf(other);
    copyTransitionSettings(other);
}

void AnimTransition::copyTransitionSettings(const AnimTransition& other) {
    if (&other == this) return;
    setDescription(other.description());
    setSelected(other.isSelected());
    setMarked(other.isMarked());
    doAutoSmooth = other.doAutoSmooth;
    smoothing = other.smoothing;
    path = other.path;
    sequence = other.sequence;
    pathAction = other.pathAction;
    vis = other.vis;
    copyParentFrom(other);
    fragmentation() = other.fragmentation();
    // Fitted to this transition's elements: other's entries that name one of them, each once and
    // in their order, then the elements not yet listed in element order.
    const int n = elementCount();
    std::vector<int> fitted;
    fitted.reserve(static_cast<size_t>(n));
    std::vector<uint8_t> listed(static_cast<size_t>(n), 0);
    // With three elements and other.launchOrder {4, 2, 2, 0}, 4 is out of range and the second 2
    // is a repeat, so fitted becomes {2, 0}. The loop below adds the missing 1, giving {2, 0, 1}.
    // The result names each element exactly once.
    for (int entry : other.launchOrder) {
        if (entry < 0 || entry >= n || listed[static_cast<size_t>(entry)] != 0) continue;
        listed[static_cast<size_t>(entry)] = 1;
        fitted.push_back(entry);
    }
    for (int i = 0; i < n; ++i)
        if (listed[static_cast<size_t>(i)] == 0) fitted.push_back(i);
    launchOrder = std::move(fitted);
}

// --- panel operations ---

std::vector<std::unique_ptr<AnimElementCache>>& AnimTransition::resetSettings() {
    smoothing.reset();
    path.reset();
    pathAction.reset();
    vis.reset();
    sequence = AnimSequenceParams();
    smoothCurves.clear();
    // The empty list also lets computeLaunchOrder build a selection order afresh from the current
    // selection.
    launchOrder.clear();
    for (const auto& cache : elementCaches())
        cache->setReverseArch(false);
    return elementCaches();
}

// The reversal lasts for a selection order, which computeLaunchOrder keeps while the list is not
// empty. For other launch types the next computation rebuilds the list and the reversal is lost.
void AnimTransition::reverseLaunchOrder() {
    std::reverse(launchOrder.begin(), launchOrder.end());
}

bool AnimTransition::toggleReverseArch(const std::vector<Object*>& objects) {
    bool changed = false;
    // The outer loop runs over the elements, so an object listed twice still flips its element
    // once.
    for (const auto& cache : elementCaches()) {
        const Object* own = cache->object();
        if (own == nullptr) continue;
        if (std::find(objects.begin(), objects.end(), own) == objects.end()) continue;
        cache->setReverseArch(!cache->reverseArch());
        changed = true;
    }
    return changed;
}

// --- launch order ---

void AnimTransition::computeLaunchOrder() {
    using anim_transition_detail::isSelectionOrder;
    relinkElementParents();
    const int32_t type = sequence.launchType;
    // A selection order is fixed the first time it is computed.
    if (!launchOrder.empty() && isSelectionOrder(type)) return;
    // Fetched after the early return, so keeping an existing selection order does not touch the
    // seed.
    const int32_t seed = sequence.ensureLaunchSeed();
    launchOrder.clear();
    const auto& caches = elementCaches();
    const int n = elementCount();
    if (isSelectionOrder(type)) {
        std::vector<uint8_t> eligible(static_cast<size_t>(n), 0);
        for (int i = 0; i < n; ++i) {
            const AnimElementCache& cache = *caches[static_cast<size_t>(i)];
            // launchesAlone is false for an element without an object, so group elements have to
            // be let in by their group reference.
            eligible[static_cast<size_t>(i)] =
                cache.groupMember() != nullptr || cache.launchesAlone(false) ? 1 : 0;
        }
        std::vector<int> selected;
        SceneX* owner = scene();
        const int count = owner != nullptr ? owner->selectionCount() : 0;
        for (int k = 0; k < count; ++k) {
            SceneMember* member = owner->selected(k);
            // An entry is pushed for each selected member, with whatever index the lookup leaves;
            // -1 stands for a member that was not found among the elements.
            int index = -1;
            if (dynamic_cast<Group*>(member) != nullptr)
                findElementCacheByGroup(caches, member, &index);
            else
                findElementCache(caches, dynamic_cast<Object*>(member), &index);
            selected.push_back(index);
        }
        launchOrder = selectionLaunchOrder(selected, eligible,
                                           type == static_cast<int32_t>(LaunchType::RevSelection));
        return;
    }
    std::vector<LaunchBox> boxes;
    const bool spatial = anim_transition_detail::isSpatialOrder(type);
    for (int i = 0; i < n; ++i) {
        const AnimElementCache& cache = *caches[static_cast<size_t>(i)];
        Object* own = cache.object();
        if (own == nullptr || !cache.launchesAlone(false)) continue;
        // launchOrder and boxes grow together for spatial types, so boxes[k] belongs to element
        // launchOrder[k], not to element k. If elements 0, 2 and 3 launch, boxes[1] is the box of
        // element 2. For other types boxes stays empty.
        launchOrder.push_back(i);
        if (spatial) {
            Box3 box;
            own->snapBounds(box, 1);
            boxes.push_back({box.xMin, box.xMax, box.yMin, box.yMax, box.zMin, box.zMax});
        }
    }
    orderLaunchList(type, seed, launchOrder, boxes);
}
