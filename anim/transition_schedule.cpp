/*
 * Prepares a transition between two poses: where elements start and end, and in which share of the
 * transition they move. The recompute pass first resets the per-element arrays. It then evaluates
 * the previous pose at its last frame to store start transforms, evaluates the next pose at its
 * first frame to get target transforms, and finally turns launch positions into ranks and ranks
 * into time windows. The passes share one scene that evaluation overwrites, so a pose has to be
 * read before another is evaluated. The free functions hold the window, ordering and angle
 * arithmetic and, apart from the random draws, work only on their arguments.
 */
#include "anim/transition_schedule.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "anim/anim_transition.h"
#include "anim/element_cache.h"
#include "anim/launch_order.h"
#include "core/box3.h"
#include "core/matrix4.h"
#include "core/random_uniform.h"
#include "scene/dag_node.h"
#include "scene/object.h"
#include "scene/root.h"
#include "scene/scene_member.h"
#include "scene/scene_x.h"

namespace transition_schedule_detail {

// The element's placement: its node's local transform (a shared identity without a node).
NodeTransform& nodeOf(const AnimElementCache& cache) {
    return cache.nodeTransform();
}

NodeTransform identityTransform() {
    return NodeTransform("trs", "xyz");
}

Vector3 boundsCentre(Object* object) {
    Box3 box;
    object->hierarchyBoundsAt(box, 0, false, nullptr);
    // An inverted x range marks a box that nothing was added to, so an object without bounds gets
    // the zero vector instead of a meaningless midpoint.
    if (box.xMin > box.xMax) return {};
    return {(box.xMin + box.xMax) / 2, (box.yMin + box.yMax) / 2, (box.zMin + box.zMax) / 2};
}

// The placement of an element's object as the schedule captures it: a drawn fragment includes its
// parent's transform, an undrawn object with fragments stands still at the identity.
NodeTransform capturedTransform(Object* object, const NodeTransform& own) {
    if (object->hasFlag(ObjectFlags::isFragment) && object->isDrawn()) {
        NodeTransform t = own;
        auto* parent = dynamic_cast<Object*>(object->parent());
        // When the parent is not an Object, the fragment keeps its own transform unchanged.
        if (parent != nullptr)
            t.setMatrix(Matrix4::multiply(own.matrix(), parent->localTransform().matrix()));
        return t;
    }
    if (object->hasFlag(ObjectFlags::hasFragments) && !object->isDrawn())
        return identityTransform();
    return own;
}

// The objects a segment's elements stand for, to look each element up once.
std::unordered_set<const Object*> heldObjects(const AnimTrackSegment& segment) {
    std::unordered_set<const Object*> held;
    for (const auto& cache : segment.elementCaches()) {
        const Object* own = cache->object();
        if (own != nullptr) held.insert(own);
    }
    return held;
}

// Marks the elements whose objects the segment does not place and resets their placement to the
// identity, so that they can be set about their own bounds once the parents are linked again.
std::vector<uint8_t> resetElementsNotHeld(
    const std::vector<std::unique_ptr<AnimElementCache>>& caches, const AnimTrackSegment& segment) {
    const std::unordered_set<const Object*> held = heldObjects(segment);
    std::vector<uint8_t> absent(caches.size(), 0);
    for (size_t i = 0; i < caches.size(); ++i) {
        Object* own = caches[i]->object();
        // Elements without an object count as present, so callers may use the object of any marked
        // element without a null check.
        if (own == nullptr || held.count(own) != 0) continue;
        absent[i] = 1;
        // With the placement cleared, bounds measured later no longer include whatever the last
        // evaluation left there.
        own->localTransform() = identityTransform();
    }
    return absent;
}

void setRotation(NodeTransform& t, const Vector3& r) {
    t.setRotate(r.x, r.y, r.z);
}

// The transforms at the start and the end of an element's smoothing curves (the identity unless
// the element has exactly the four curves of a node).
void smoothedEnds(const std::vector<SmoothingCurve>& curves, NodeTransform& start,
                  NodeTransform& end) {
    // The transform builder takes an array of pointers. They point into curves, which must stay
    // unchanged until both calls are done.
    std::vector<const SmoothingCurve*> list;
    list.reserve(curves.size());
    for (const SmoothingCurve& curve : curves)
        list.push_back(&curve);
    const int count = static_cast<int>(list.size());
    smoothingTransform(&start, list.data(), count, true);
    smoothingTransform(&end, list.data(), count, false);
}

// Moves each object with fragments to the place just before its first fragment in the launch
// positions, so that it launches with them.
template <typename ObjectAt>
void groupFragmentsBehindParents(std::vector<int>& positions, ObjectAt objectAt) {
    // objectAt has to read the same vector that is edited here, because the search relies on
    // seeing the moves already made.
    const int count = static_cast<int>(positions.size());
    for (int p = 0; p < count; ++p) {
        Object* own = objectAt(p);
        if (own == nullptr || !own->hasFlag(ObjectFlags::hasFragments)) continue;
        int q = -1;
        for (int k = 0; k < count; ++k) {
            // A fragment directly behind its parent is skipped, so the parent may hop and come
            // back. From [P, f1, f2], the search at P finds f2 and gives [f1, P, f2]; the next
            // visit to P finds f1 and restores [P, f1, f2].
            if (k == p || k == p + 1) continue;
            Object* other = objectAt(k);
            if (other != nullptr && other->parent() == own) {
                q = k;
                break;
            }
        }
        if (q < 0) continue;
        const int entry = positions[static_cast<size_t>(p)];
        positions.erase(positions.begin() + p);
        // Erasing an earlier entry shifts the later ones down by one, so the target index follows.
        // Stepping p back makes the loop visit the entry that slid into the vacated place.
        if (p < q) {
            --q;
            --p;
        }
        positions.insert(positions.begin() + q, entry);
    }
}

}  // namespace transition_schedule_detail

double cappedBlendingRange(double range) {
    return range >= kMaxBlendingRange ? kMaxBlendingRange : range;
}

// Fits launchCount equal windows of length D into L frames, with neighbours sharing the fraction o
// of a window. A percentage of 100 gives o = 0 and windows end to end; 0 gives o = 1 and windows
// that all coincide. For 50 percent, length 99 and 3 launches: o = 0.5, L = 100, parts = 2 and D =
// 50.
WindowSpacing windowSpacing(double overlapPercent, int32_t length, int launchCount) {
    WindowSpacing s;
    s.o = (100.0 - overlapPercent) * 0.01;
    s.L = static_cast<double>(length) + 1.0;
    const double parts = (1.0 - s.o) * launchCount + s.o;
    // parts is zero when nothing launches and o is 0; the window then spans the full length
    // instead of dividing by zero.
    s.D = parts != 0.0 ? s.L / parts : s.L;
    return s;
}

// Gives the window of launch rank k as fractions of the transition; a negative rank gets the whole
// of it. With D = 50, o = 0.5 and L = 100, ranks 0, 1 and 2 get 0 to 0.5, 0.25 to 0.75 and 0.5 to
// 1, so the last window ends exactly at the end.
TransitionWindow launchWindow(int k, const WindowSpacing& spacing) {
    if (k < 0) return {0.0, 1.0};
    TransitionWindow w;
    w.start = k * spacing.D * (1.0 - spacing.o) / spacing.L;
    w.end = ((k + 1) * spacing.D - k * spacing.D * spacing.o) / spacing.L;
    return w;
}

// Nests two levels of the same spacing: the fragmented objects divide the transition, then the
// fragments of object f divide its window, which starts at sp and is W wide. With one fragmented
// object, four fragments and a fragment percentage of 100, of is 0 and Dr is a quarter of Df, so
// fragment s = 1 runs from 0.25 to 0.5.
TransitionWindow fragmentWindow(int f, int fragmentedCount, int s, int fragmentCount,
                                double fragOverlapPercent, const WindowSpacing& spacing) {
    const double o = spacing.o;
    const double L = spacing.L;
    // For o between 0 and 1 the divisor is at least 1 as long as fragmentedCount is at least 1,
    // which the scheduler ensures by calling this only with a non-empty list.
    const double Df = L / ((1.0 - o) * fragmentedCount + o);
    const double sp = Df * (1.0 - o) * f / L;
    const double W = Df / L;
    const double of = (100.0 - fragOverlapPercent) * 0.01;
    const double Dr = Df / ((1.0 - of) * fragmentCount + of);
    TransitionWindow w;
    w.start = sp + W * s * Dr * (1.0 - of) / Df;
    w.end = sp + W * ((s + 1) * Dr - s * of * Dr) / Df;
    return w;
}

void applyGaps(TransitionWindow& window, int position, double startGapsPercent,
               double endGapsPercent, const WindowSpacing& spacing) {
    // The overlap of two neighbouring windows as a fraction of the transition, which scales the
    // random shift. With D = 50, o = 0.5 and L = 100 it is 0.25; a gap of 100 percent and r = 0.8
    // then move an edge by (0.5 - 0.8) * 0.25 = -0.075.
    const double reach = spacing.D * spacing.o / spacing.L;
    if (startGapsPercent > 0) {
        // The result is dropped: the call matters for its effect on the generator, and its
        // argument ties the following draw to the launch position. The start, end and clump draws
        // use different offsets to keep their arguments apart.
        randomUniform(position + 1000);
        const double r = randomUniform(0);
        window.start =
            std::clamp(window.start + (0.5 - r * startGapsPercent / 100) * reach, 0.0, 1.0);
    }
    if (endGapsPercent > 0) {
        randomUniform(position + 2000);
        const double r = randomUniform(0);
        window.end = std::clamp(window.end + (0.5 - r * endGapsPercent / 100) * reach, 0.0, 1.0);
    }
    // Gaps may cross the two ends; an element never ends before it starts.
    if (window.end < window.start) window.end = window.start;
}

// Keeps state between calls, so windows must arrive in launch order. The first window of a clump
// sets the shared start, and the following ones are pulled towards it: blend 0 gives them that
// same start, blend 1 leaves them their own. Ends stay put unless the start has passed them.
void ClumpState::apply(TransitionWindow& window, int position, double clumps, double blend) {
    if (!(clumps > 1)) return;
    if (remaining_ > 0) {
        window.start = clumpStart_ + (window.start - clumpStart_) * blend;
        --remaining_;
    } else {
        randomUniform(position + 100000);
        const double r = randomUniform(0);
        // The clump size varies around the setting: clumps = 4 and r = 0.5 give (0.25 + 0.75) * 4
        // = 4, the leader and three followers. A size of 0 or 1 leaves no followers, so the next
        // window opens a new clump.
        const int n = static_cast<int>(std::trunc((0.5 * r + 0.75) * clumps));
        clumpStart_ = window.start;
        remaining_ = n - 1;
    }
    if (window.end < window.start) window.end = window.start;
}

// Half turns about both x and z equal a single turn about y, and replacing them avoids
// interpolating through needless flips. For (-180, 30, -180) the result is -210 about y before
// wrapping, the same angle as 150.
Vector3 canonicalEulerAngles(const Vector3& degrees) {
    if (std::fabs(degrees.x + 180.0) < 0.001 && std::fabs(degrees.z + 180.0) < 0.001)
        return {0.0, -static_cast<double>(wrapDegrees(degrees.y + 180.0)), 0.0};
    return degrees;
}

// Wraps both rotations, then shifts the second by a full turn on axes where they lie 180 degrees
// or more apart. From 170 to -170 becomes 170 to 190, a turn of 20 instead of 340. The second
// angle may therefore leave the wrapped range, and wrapping it again would undo the result.
void minimizeRotationPair(Vector3& from, Vector3& to) {
    double a[3] = {wrapDegrees(from.x), wrapDegrees(from.y), wrapDegrees(from.z)};
    double b[3] = {wrapDegrees(to.x), wrapDegrees(to.y), wrapDegrees(to.z)};
    for (int axis = 0; axis < 3; ++axis) {
        if (std::fabs(b[axis] - a[axis]) >= 180.0) {
            if (a[axis] <= b[axis])
                b[axis] -= 360.0;
            else
                b[axis] += 360.0;
        }
    }
    from = {a[0], a[1], a[2]};
    to = {b[0], b[1], b[2]};
}

// Elements that launch alone take the next entries of order; the others keep their own index, as
// do all elements when order is empty or has run out. With flags {1, 0, 1} and order {2, 0} the
// positions are {2, 1, 0}.
std::vector<int> launchPositionsFor(std::vector<int>& order,
                                    std::span<const uint8_t> launchesAlone) {
    const size_t n = launchesAlone.size();
    std::vector<int> positions(n);
    if (!order.empty()) repairLaunchOrder(order, launchesAlone);
    size_t j = 0;
    for (size_t i = 0; i < n; ++i) {
        if (!order.empty() && launchesAlone[i] != 0 && j < order.size())
            positions[i] = order[j++];
        else
            positions[i] = static_cast<int>(i);
    }
    return positions;
}

// Numbers the launching elements in the order positions lists them and returns how many numbers
// were given. Positions {2, 1, 0} with flags {1, 0, 1} give element 2 rank 0, element 0 rank 1 and
// element 1 rank -1, and return 2. Entries outside the range are skipped without using up a rank.
int launchRanks(std::span<const int> positions, std::span<const uint8_t> launching,
                std::vector<int>& ranks) {
    ranks.assign(launching.size(), -1);
    int k = -1;
    for (int e : positions) {
        if (e < 0 || static_cast<size_t>(e) >= launching.size()) continue;
        ranks[static_cast<size_t>(e)] = launching[static_cast<size_t>(e)] != 0 ? ++k : -1;
    }
    return k + 1;
}

// Searches backwards from the element for the nearest rank that was given, so a non-launching
// element moves with the one before it. Ranks {-1, 0, -1} give element 2 rank 0, while element 0
// finds nothing and gets -1, which launchWindow turns into the whole transition.
int inheritedLaunchRank(std::span<const int> ranks, int element) {
    if (ranks.empty()) return -1;
    for (int i = std::min(element, static_cast<int>(ranks.size()) - 1); i >= 0; --i)
        if (ranks[static_cast<size_t>(i)] >= 0) return ranks[static_cast<size_t>(i)];
    return ranks[0];
}

// True for an element that does not launch alone and has, from its group member up to the root, an
// object in fragment state whose grouping is not 2. An element that launches alone can therefore
// never move with a group.
bool movesWithGroup(const AnimElementCache& cache) {
    if (cache.launchesAlone(false)) return false;
    SceneMember* start = cache.groupMember();
    auto* node = dynamic_cast<DAGNode*>(start);
    while (node != nullptr && !isRootMember(node)) {
        auto* object = dynamic_cast<Object*>(node);
        if (object != nullptr && object->fragmentState(false) && object->elementGrouping() != 2)
            return true;
        node = node->parent();
    }
    return false;
}

// --- the pass ---

int AnimTransition::recompute(SegmentSpan segments, int index, int /*single*/) {
    using namespace transition_schedule_detail;
    if (!isDirty() || length() < 1) return 0;
    resetElementMatrices();
    refreshElementObjects();
    const int last = static_cast<int>(segments.size()) - 1;
    // A transition needs a pose on both sides, so the first and last segments are refused. These
    // early returns leave the dirty flag set, and a later call tries again.
    if (index <= 0 || index >= last) return -1;
    AnimTrackSegment* prev = segments[static_cast<size_t>(index - 1)];
    AnimTrackSegment* next = segments[static_cast<size_t>(index + 1)];
    if (prev == nullptr || next == nullptr || prev->isTransition() != 0 ||
        next->isTransition() != 0)
        return -1;
    const int n = elementCount();
    const size_t count = static_cast<size_t>(n);

    if (!doAutoSmooth) {
        smoothCurves.clear();
        smoothCurves.resize(count);
    } else {
        // A warp track has one set of values instead of one per element, so a single window from 0
        // to 1 serves it and the element scheduling below is skipped.
        if (prev->warp() != nullptr) {
            if (!warpFrom_) {
                warpCurrent_ = std::make_unique<WarpInstance>();
                warpFrom_ = std::make_unique<WarpInstance>();
                warpTo_ = std::make_unique<WarpInstance>();
                startFractions.assign(1, 0.0);
                endFractions.assign(1, 1.0);
            }
            *warpCurrent_ = *prev->warp();
            *warpFrom_ = *prev->warp();
            if (next->warp() != nullptr) *warpTo_ = *next->warp();
            buildAutoSmoothCurves(segments, index);
            return 0;
        }
        // Curves come before the captures: building them evaluates up to four poses, and the
        // captures below evaluate their own pose again afterwards.
        buildAutoSmoothCurves(segments, index);
    }

    launchPositions.clear();
    // The scheduler appends to these flags, so leftovers from an earlier pass would shift them
    // against the element indices.
    launchingFlags.clear();
    launchIndices.assign(count, -1);
    elementPaths.assign(count, AnimPath());
    startFractions.assign(count, 0.0);
    endFractions.assign(count, 1.0);
    fromTransforms.assign(count, identityTransform());
    toTransforms.assign(count, identityTransform());
    pathFrames.assign(count, identityTransform());
    travelFrames.assign(count, identityTransform());
    blendStartRotation.assign(count, Vector3());
    followStartRotation.assign(count, Vector3());
    blendEndRotation.assign(count, Vector3());
    blendCaptured.assign(count, 0);
    buildEaseCurve(sequence.startEase, sequence.endEase, sequence.easeAmount);

    // The previous pose goes first because building the targets reads the start transforms stored
    // here.
    capturePreviousPose(*prev);
    std::vector<NodeTransform> to;
    buildToTransforms(*next, to);
    scheduleElements(to);
    setDirty(false);
    return 0;
}

// Stores the start transforms from the last frame of the previous pose. Elements that pose does
// not hold are reset, and after the parents are linked again their pivot is put at the centre of
// their bounds.
void AnimTransition::capturePreviousPose(AnimTrackSegment& prev) {
    using namespace transition_schedule_detail;
    prev.evaluate(prev.endFrame(), false, false);
    computeLaunchOrder();
    // Evaluated a second time so that the captures read this pose whatever computing the launch
    // order did to the scene.
    prev.evaluate(prev.endFrame(), false, false);
    const auto& caches = elementCaches();
    const std::vector<uint8_t> absent = resetElementsNotHeld(caches, prev);
    relinkElementParents();
    for (size_t i = 0; i < caches.size(); ++i) {
        if (absent[i] == 0) continue;
        Object* own = caches[i]->object();
        const Vector3 c = boundsCentre(own);
        own->localTransform().setOrigin(c.x, c.y, c.z);
    }
    for (const auto& cache : caches) {
        Object* own = cache->object();
        if (own == nullptr) continue;
        cache->setStartTransform(capturedTransform(own, nodeOf(*cache)));
    }
}

// Fills one target per element, in cache order, from the first frame of the next pose. Elements
// without an object keep the identity.
void AnimTransition::buildToTransforms(AnimTrackSegment& next, std::vector<NodeTransform>& to) {
    using namespace transition_schedule_detail;
    next.evaluate(next.startFrame(), false, false);
    const auto& caches = elementCaches();
    const std::vector<uint8_t> absent = resetElementsNotHeld(caches, next);
    relinkElementParents();
    to.assign(caches.size(), identityTransform());
    for (size_t i = 0; i < caches.size(); ++i) {
        const AnimElementCache& cache = *caches[i];
        Object* own = cache.object();
        if (own == nullptr) continue;
        if (absent[i] != 0) {
            // Its children keep where they stand while it moves: each is taken to the root, given
            // its own transform back and hung under it again, keeping its place.
            std::vector<std::pair<DAGNode*, NodeTransform>> children;
            // The children are copied out first, because hanging them elsewhere below changes the
            // child list being walked.
            for (int c = 0; c < own->childCount(false); ++c)
                if (DAGNode* child = own->child(c))
                    children.emplace_back(child, child->localTransform());
            // Stays where the previous pose left its pivot, placed by its bounds.
            NodeTransform& node = own->localTransform();
            const Vector3 origin = cache.startTransform().origin();
            node.setOrigin(origin.x, origin.y, origin.z);
            const Vector3 c = boundsCentre(own);
            // Origin and translation together reach the centre of the bounds: with the pivot at x
            // = 2 and the centre at x = 5, the translation is 3.
            node.setTranslate(c.x - origin.x, c.y - origin.y, c.z - origin.z);
            to[i] = node;
            DAGNode* root = scene() != nullptr ? scene()->root() : nullptr;
            for (auto& [child, kept] : children) {
                if (root != nullptr) child->reparent(root->nameHandle());
                child->localTransform() = kept;
                child->setParentByName(own->name());
            }
            continue;
        }
        // An element carried by its group keeps its start placement as the target, so that it adds
        // no motion of its own to the group's.
        const NodeTransform& base = movesWithGroup(cache) ? cache.startTransform() : nodeOf(cache);
        to[i] = capturedTransform(own, base);
    }
    relinkElementParents();
}

// Works in two stages. The first settles flags, positions, ranks and spacing for all elements; the
// second walks the launch positions and gives each valid one its transforms, path and window. The
// second needs the total launch count, so the stages cannot be merged.
void AnimTransition::scheduleElements(const std::vector<NodeTransform>& to) {
    using namespace transition_schedule_detail;
    const auto& caches = elementCaches();
    const size_t n = caches.size();
    const double blend = cappedBlendingRange(sequence.blendingRange);

    std::vector<uint8_t> alone(n, 0);
    for (size_t i = 0; i < n; ++i) {
        const AnimElementCache& cache = *caches[i];
        alone[i] = cache.launchesAlone(false) ? 1 : 0;
        const bool launches =
            cache.isAnimatedFlag() && (cache.object() == nullptr || alone[i] != 0);
        launchingFlags.push_back(launches ? 1 : 0);
    }
    launchPositions = launchPositionsFor(launchOrder, alone);
    const bool fragmentGrouping = sequence.fragOverlapCheck && fragmentation().Enabled;
    // Reads launchPositions at the time of the call, so it follows the reordering while fragments
    // are being grouped.
    const auto objectAt = [&](int position) -> Object* {
        const int e = launchPositions[static_cast<size_t>(position)];
        return e >= 0 && static_cast<size_t>(e) < n ? caches[static_cast<size_t>(e)]->object()
                                                    : nullptr;
    };
    // Has to precede the ranking, since ranks are counted along these positions.
    if (fragmentGrouping) groupFragmentsBehindParents(launchPositions, objectAt);
    launchCount = launchRanks(launchPositions, launchingFlags, launchIndices);
    const int M = launchCount;
    path.prepare(0, M, false);
    // The fragmented objects in launch order, whose windows their fragments share.
    std::vector<Object*> fragmented;
    if (fragmentGrouping) {
        for (size_t p = 0; p < n; ++p) {
            const int e = launchPositions[p];
            if (e < 0 || static_cast<size_t>(e) >= n) continue;
            if (caches[static_cast<size_t>(e)]->launchesAlone(true))
                fragmented.push_back(caches[static_cast<size_t>(e)]->object());
        }
    }

    const WindowSpacing spacing = windowSpacing(sequence.overlap, length(), M);
    ClumpState clumps;
    const bool follow =
        pathAction.actionType == kActionFollow2D || pathAction.actionType == kActionFollow3D ||
        pathAction.actionType == kActionFollow3DTwirl || pathAction.actionType == kActionFaceCamera;
    followAmount = follow ? pathAction.amount[1] * 0.01 : 1.0;

    // Launch order matters here: the clump state carries over from one window to the next, and a
    // fragment's place is counted from the positions before it.
    for (size_t p = 0; p < n; ++p) {
        const int e = launchPositions[p];
        if (e < 0 || static_cast<size_t>(e) >= n) continue;
        const size_t ei = static_cast<size_t>(e);
        AnimElementCache& cache = *caches[ei];
        NodeTransform from = cache.startTransform();
        NodeTransform target = to[ei];
        // An auto-smoothed element runs from its curves' start to their end.
        const bool smoothed = doAutoSmooth && ei < smoothCurves.size();
        if (smoothed) smoothedEnds(smoothCurves[ei], from, target);
        setRotation(from, canonicalEulerAngles(from.rotate()));
        setRotation(target, canonicalEulerAngles(target.rotate()));
        const bool withGroup = movesWithGroup(cache);
        if (withGroup) {
            // Both ends share one pivot, so a carried element does not drift between two different
            // centres.
            const Vector3 o = from.origin();
            target.setOrigin(o.x, o.y, o.z);
        }
        if (sequence.minimizeRotations) {
            Vector3 a = from.rotate();
            Vector3 b = target.rotate();
            minimizeRotationPair(a, b);
            setRotation(from, a);
            setRotation(target, b);
        }
        // The frames are built from the final pair, after the pivot and rotation changes above.
        pathFrames[ei] = from.aimAt(target, false, true);
        travelFrames[ei] = from.aimAt(target, false, false);
        fromTransforms[ei] = from;
        toTransforms[ei] = target;
        cache.clearMatrixCache();
        // Elements skipped here still have their transforms stored, but keep an empty path and the
        // default window from 0 to 1.
        if (!cache.isAnimatedFlag() || !(alone[ei] != 0 || !withGroup)) continue;
        int k = launchIndices[ei];
        if (k < 0) k = inheritedLaunchRank(launchIndices, e);
        elementPaths[ei] = path;
        elementPaths[ei].prepare(k, M, false);
        TransitionWindow w = launchWindow(k, spacing);
        Object* own = cache.object();
        if (!fragmented.empty() && own != nullptr && own->hasFlag(ObjectFlags::isFragment)) {
            auto* parent = dynamic_cast<Object*>(own->parent());
            int before = 0;
            // Counts the siblings that launch earlier, which gives this fragment's place inside
            // its parent's window.
            for (size_t q = 0; q < p; ++q) {
                Object* other = objectAt(static_cast<int>(q));
                if (other != nullptr && parent != nullptr && other->parent() == parent) ++before;
            }
            const auto found = std::find(fragmented.begin(), fragmented.end(), parent);
            const int f =
                found == fragmented.end() ? 0 : static_cast<int>(found - fragmented.begin());
            w = fragmentWindow(f, static_cast<int>(fragmented.size()), before,
                               parent != nullptr ? parent->fragmentCount() : 1,
                               sequence.fragOverlap, spacing);
        }
        // Gaps come before clumps, so the start that a clump shares already includes its leader's
        // random shift. Both use the launch position p and not the rank k.
        applyGaps(w, static_cast<int>(p), sequence.startGaps, sequence.endGaps, spacing);
        clumps.apply(w, static_cast<int>(p), sequence.clumps, blend);
        startFractions[ei] = w.start;
        endFractions[ei] = w.end;
        if (follow && launchingFlags[ei] != 0) {
            const double s0 = pathAction.startTime / 100.0;
            const double e0 = pathAction.endTime / 100.0;
            // The two moments where the blend into and out of the path's rotation meets the follow
            // range. With start 20, end 80 and blend 0.1 they are 0.26 and 0.74.
            const double times[2] = {s0 + (e0 - s0) * blend, s0 + (e0 - s0) * (1.0 - blend)};
            for (int side = 0; side < 2; ++side) {
                const double t = times[side];
                NodeTransform tmp = from.interpolate(target, t, false);
                tmp.setRotate(0.0, 0.0, 0.0);
                Vector3 tangent, normal;
                const NodeTransform point =
                    samplePathPoint(elementPaths[ei], &smoothCurves[ei], t, &normal, &tangent,
                                    pathAction.actionType == kActionFollow2D, followAmount, true, k,
                                    M, cache.reverseArch());
                if (smoothed) {
                    NodeTransform start, end;
                    smoothedEnds(smoothCurves[ei], start, end);
                    tmp = start.interpolate(end, t, false);
                    // Points on smoothing curves are already positions, so they replace the
                    // translation. Without smoothing, the point lies in the path frame and is
                    // turned by it and added to the start below.
                    const Vector3 pt = point.translate();
                    tmp.setTranslate(pt.x, pt.y, pt.z);
                } else {
                    const Vector3 along =
                        Matrix4::transformPoint(pathFrames[ei].matrix(), point.translate());
                    const Vector3 ft = from.translate();
                    tmp.setTranslate(ft.x + along.x, ft.y + along.y, ft.z + along.z);
                }
                const double twirl =
                    pathAction.actionType == kActionFollow3DTwirl ? pathAction.amount[0] : 0.0;
                const Vector3 raw = pathAction.followRotation(
                    tmp, travelFrames[ei], normal, tangent, side == 0 ? blend : 1.0 - blend, twirl);
                const Vector3 ref = side == 0 ? from.rotate() : target.rotate();
                double r[3] = {raw.x, raw.y, raw.z};
                const double refs[3] = {wrapDegrees(ref.x), wrapDegrees(ref.y), wrapDegrees(ref.z)};
                double moved[3];
                for (int axis = 0; axis < 3; ++axis) {
                    double v = wrapDegrees(r[axis]);
                    // Brings the angle within half a turn of the reference, so the blend takes the
                    // short way: 170 against a reference of -170 becomes -190, only 20 away.
                    if (std::fabs(v - refs[axis]) > 180.0) v += v <= refs[axis] ? 360.0 : -360.0;
                    moved[axis] = v;
                }
                if (side == 0) {
                    followStartRotation[ei] = {moved[0], moved[1], moved[2]};
                } else {
                    // The raw rotation is kept as the blend's start, so the target is moved by the
                    // same whole turns instead. With raw 170, moved -190 and reference -170 the
                    // target becomes 190, again 20 away.
                    toTransforms[ei].setRotate(r[0] - moved[0] + refs[0], r[1] - moved[1] + refs[1],
                                               r[2] - moved[2] + refs[2]);
                    blendEndRotation[ei] = raw;
                }
            }
        }
    }
}

// Builds, for each sampled vector of an element, a cubic from the previous pose to the next one.
// The poses beyond them, where present, set the directions of its handles. If either neighbouring
// pose is missing, the lists stay empty.
void AnimTransition::buildAutoSmoothCurves(SegmentSpan segments, int index) {
    buildEaseCurve(sequence.startEase, sequence.endEase, sequence.easeAmount);
    smoothCurves.clear();
    const int last = static_cast<int>(segments.size()) - 1;
    auto poseAt = [&](int i) -> AnimTrackSegment* {
        if (i < 0 || i > last) return nullptr;
        AnimTrackSegment* s = segments[static_cast<size_t>(i)];
        return s != nullptr && s->isTransition() == 0 ? s : nullptr;
    };
    AnimTrackSegment* p1 = poseAt(index - 1);
    AnimTrackSegment* p2 = poseAt(index + 1);
    // The segment two away is often itself a transition, which poseAt rejects, so the one three
    // away is tried next. For index 3 that means segment 1, then 0.
    AnimTrackSegment* p0 = poseAt(index - 2);
    if (p0 == nullptr) p0 = poseAt(index - 3);
    AnimTrackSegment* p3 = index + 2 < last ? poseAt(index + 2) : nullptr;
    if (p3 == nullptr && index + 3 < last) p3 = poseAt(index + 3);
    size_t n = static_cast<size_t>(elementCount());
    smoothCurves.assign(n, {});
    if (p1 == nullptr || p2 == nullptr) return;
    // A warp track smooths the values of the poses' warps, in a single list.
    const bool warpTrack = p1->warp() != nullptr;
    if (warpTrack) {
        n = 1;
        smoothCurves.assign(n, {});
    }
    std::vector<std::vector<Vector3>> samples[4];
    AnimTrackSegment* poses[4] = {p0, p1, p2, p3};
    for (int q = 0; q < 4; ++q) {
        samples[q].assign(n, {});
        if (poses[q] == nullptr) continue;
        // Poses before the transition are sampled where they end and poses after it where they
        // start, the frames nearest to it.
        const int frame = q < 2 ? poses[q]->endFrame() : poses[q]->startFrame();
        poses[q]->evaluate(frame, false, false);
        relinkElementParents();
        if (warpTrack) {
            if (const WarpInstance* poseWarp = poses[q]->warp())
                poseWarp->appendAnimatedValues(samples[q][0], frame);
            continue;
        }
        for (size_t i = 0; i < n; ++i)
            elementCaches()[i]->appendSamples(samples[q][i]);
    }
    const auto unit = [](const Vector3& v) {
        const double len = v.length();
        // A zero vector is returned as it is, which avoids dividing by zero when two samples
        // coincide.
        return len > 0 ? v * (1.0 / len) : v;
    };
    const auto mirrored = [&](const Vector3& known, const Vector3& chord) {
        // The known direction turned about the chord's normal by minus the angle between them.
        const Vector3 a = unit(known);
        const Vector3 b = unit(chord);
        const double d = Vector3::dot(a, b);
        // Parallel or opposite directions have no usable normal, and rounding can push the dot
        // product past 1, where acos gives NaN. An angle of 0 then returns the known direction
        // unchanged.
        const double angle = (d > -1.0 && d < 1.0) ? std::acos(d) : 0.0;
        const Vector3 axis = unit(Vector3::cross(a, b));
        const double c = std::cos(-angle), s = std::sin(-angle);
        // Rodrigues' rotation of a about axis by -angle.
        return a * c + Vector3::cross(axis, a) * s + axis * (Vector3::dot(axis, a) * (1 - c));
    };
    for (size_t i = 0; i < n; ++i) {
        const size_t vectors = samples[1][i].size();
        // Only vectors present in both inner poses get a curve; extra samples on either side are
        // ignored.
        for (size_t v = 0; v < vectors && v < samples[2][i].size(); ++v) {
            const Vector3 q1 = samples[1][i][v];
            const Vector3 q2 = samples[2][i][v];
            const bool has0 = p0 != nullptr && v < samples[0][i].size();
            const bool has3 = p3 != nullptr && v < samples[3][i].size();
            const double dist = (q2 - q1).length();
            Vector3 u1, u2;
            // The handle at q1 runs parallel to the line from the outer sample to q2, so the path
            // passes through the pose without a kink. The handle at q2 is found the same way from
            // the far side and points backwards.
            if (has0) u1 = unit(q2 - samples[0][i][v]);
            if (has3) u2 = unit(q1 - samples[3][i][v]);
            if (has0 && !has3) u2 = mirrored(u1, q1 - q2);
            if (!has0 && has3) u1 = mirrored(u2, q2 - q1);
            if (!has0 && !has3) {
                // Without outer poses both handles lie on the chord, and the motion stays a
                // straight line.
                u1 = unit(q2 - q1);
                u2 = unit(q1 - q2);
            }
            SmoothingCurve curve;
            curve.setControlPoint(0, q1);
            // Handle length grows with the distance: a smoothing of 100 over a distance of 10
            // gives 3.875. Coinciding samples give handles of zero length.
            curve.setControlPoint(1, q1 + u1 * (smoothing.startSmooth * 0.003875 * dist));
            curve.setControlPoint(2, q2 + u2 * (smoothing.endSmooth * 0.003875 * dist));
            curve.setControlPoint(3, q2);
            curve.buildSamples(length());
            // Curves are added in sample order, which smoothedEnds relies on when it turns an
            // element's list back into a transform.
            smoothCurves[i].push_back(std::move(curve));
        }
    }
}
