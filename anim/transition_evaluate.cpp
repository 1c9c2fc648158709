/*
 * Works out how a transition looks at a given frame and writes it to element placements, object
 * opacities, camera settings or warp values. evaluate is the entry: a warp goes to
 * interpolateWarp, while other segments run evaluateElement through launchPositions, and certain
 * actions then get a further pass about a shared centre. passTimes and elementProgress turn the
 * frame into element, action and visibility times for both passes. The passes share pathAction,
 * whose centre settings change during the call, and per-element arrays, which must be filled to
 * matching lengths beforehand because several are indexed without a size check of their own.
 */
#include "anim/transition_evaluate.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "anim/anim_transition.h"
#include "anim/element_cache.h"
#include "anim/text_element_groups.h"
#include "anim/transition_schedule.h"
#include "core/matrix4.h"
#include "core/vector2.h"
#include "scene/camera.h"
#include "scene/camera_state.h"
#include "scene/dag_node.h"
#include "scene/object.h"

namespace transition_evaluate_detail {

// The smallest window (element, action, visibility) that is divided by.
constexpr double kMinSpan = 1e-5;
// An element this close to its end takes the to-transform unchanged.
constexpr double kArrived = 0.999999;

// The opacity of an object and of every descendant object.
void setOpacityBelow(DAGNode* node, double opacity) {
    if (node == nullptr) return;
    // A node that is not an Object takes no opacity itself, but the walk still goes through it to
    // the objects underneath. The same value is set at every level, not multiplied down the tree.
    if (auto* object = dynamic_cast<Object*>(node)) object->setOpacity(opacity);
    const int count = node->childCount(false);
    for (int i = 0; i < count; ++i)
        setOpacityBelow(node->child(i), opacity);
}

// The actions that turn the elements about their common centre when the action asks for it.
bool turnsAboutCommonCentre(int32_t type) {
    return type == kActionPitch || type == kActionSpin || type == kActionTwirl ||
           type == kActionFreeTumble;
}

// The actions whose fragments, launched without overlap, turn or wander as one piece.
bool turnsFragmentsTogether(int32_t type) {
    // The two wander types are absent from turnsAboutCommonCentre, so they reach the common-centre
    // pass through evaluate's fragmentTurns case alone.
    return turnsAboutCommonCentre(type) || type == kActionPathWander ||
           type == kActionPathFreeWander;
}

// The actions whose fragments draw their random numbers with their parent's element index, so
// that all fragments of one object tumble or wander alike.
bool fragmentsDrawAsParent(int32_t type) {
    return type == kActionFreeTumble || type == kActionPathWander || type == kActionPathFreeWander;
}

// A camera's view settings from its smoothing curves at s: eye, target, then distance, the two
// tumble angles and the roll as the first component of one curve each.
void smoothedCameraState(CameraState& state, const std::vector<SmoothingCurve>& curves, double s) {
    Vector3 v[6];
    // A short list leaves the remaining settings as the caller filled them: three curves replace
    // eye, target and distance, and the tumble angles and roll stay. Curves past the sixth are
    // ignored.
    const size_t count = std::min<size_t>(curves.size(), 6);
    for (size_t k = 0; k < count; ++k)
        curves[k].evaluate(&v[k], s, nullptr, nullptr);
    if (count > 0) state.eye = v[0];
    if (count > 1) state.target = v[1];
    if (count > 2) state.distance = v[2].x;
    if (count > 3) state.tumbleLeftRight = v[3].x;
    if (count > 4) state.tumbleUpDown = v[4].x;
    if (count > 5) state.roll = v[5].x;
}

// The pivot of a set of objects, leaving out names that no longer resolve.
Vector3 pivotOf(const AnimTrackSegment& segment, std::vector<SceneMember*>& members) {
    // The caller's own vector is compacted here, so its size and indices may change.
    members.erase(std::remove(members.begin(), members.end(), nullptr), members.end());
    return groupPivot(segment, segment.scene(), members, nullptr, nullptr);
}

// The to-translate lies after the from-translate in the order z, then x, then y.
bool translateIsAfter(const Vector3& to, const Vector3& from) {
    // Exact comparison decides which axis counts. Equal positions give false, and swapping two
    // different positions flips the answer.
    if (to.z != from.z) return to.z > from.z;
    if (to.x != from.x) return to.x > from.x;
    return to.y > from.y;
}

}  // namespace transition_evaluate_detail

// Maps t to its share of a window given in percent, held to the range 0 to 1. For a window of 20
// to 80, t = 0.35 gives (0.35 - 0.2) / 0.6 = 0.25. The start is tested first, so with equal ends a
// t exactly on them gives 0.
double windowShare(double t, double startPercent, double endPercent) {
    const double ws = startPercent * 0.01;
    const double we = endPercent * 0.01;
    if (t <= ws) return 0.0;
    if (t >= we) return 1.0;
    // Inside a window too narrow to divide by, the share stays 0 and jumps to 1 when t reaches the
    // end.
    if (we - ws < transition_evaluate_detail::kMinSpan) return 0.0;
    return (t - ws) / (we - ws);
}

// The clamp keeps lookups on the curve's 0 to 1 range. The curve needs points, so elementProgress
// calls this when at least one ease is positive.
double easedTime(const Curve2& curve, double t) {
    return curve.evaluate(std::clamp(t, 0.0, 1.0), nullptr).y;
}

// Builds eased time (y) over linear time (x) from cubic Bezier pieces: an ease-in, a straight
// middle and an ease-out. Neighbouring pieces share their join, so two eases with a middle between
// them give 4 + 2 + 4 = 10 points, and a single ease gives 7.
void buildTransitionEaseCurve(Curve2& curve, double startEase, double endEase, double easeAmount) {
    curve.clearPoints();
    curve.type = Curve2::Bezier;
    // Without an ease the curve stays empty. elementProgress makes the same test on the sequence's
    // eases and then leaves the curve alone.
    if (!(startEase > 0) && !(endEase > 0)) return;
    // The percentages are applied slightly short of 1, so that a full ease still leaves a
    // sliver of the straight middle.
    const double s = startEase * 0.0099;
    const double e = endEase * 0.0099;
    const double a = easeAmount * 0.0099;
    const double A = std::fabs(a);
    // h sets how far the inner control points sit from their joins. It falls from about 1/3 to 1/4
    // as A goes from 0.5 to 0.66666, without a jump at either limit: A = 0.6 gives 0.33333 - 0.05
    // = 0.28333.
    double h = 0.25;
    if (A <= 0.5)
        h = 0.33333;
    else if (A < 0.66666)
        h = 0.33333 - (A - 0.5) * 0.5;
    // The line that the middle follows. A positive amount makes it cross 0 at A * s and reach 1 at
    // 1 - A * e, which is steeper than the diagonal and leaves slow ends. A negative amount makes
    // it run from A * s at x = 0 to 1 - A * e at x = 1, flatter and with fast ends. Two eases of
    // 20 give a slope of about 1.244 for an amount of 50, and about 0.804 for -50.
    const auto rawLine = [&](double x) {
        if (a > 0) return (x - A * s) / ((1.0 - A * e) - A * s);
        if (a < 0) return A * s + x * ((1.0 - A * e) - A * s);
        return x;
    };
    const double span = (1.0 - e) - s;
    // When the eases nearly meet, the two samples lie too close together to divide by their
    // distance, so a slope of 1 through the point at s is used.
    const double slope = std::fabs(span) < 1e-5 ? 1.0 : (rawLine(1.0 - e) - rawLine(s)) / span;
    const double intercept = rawLine(s) - slope * s;
    const auto M = [&](double x) { return slope * x + intercept; };
    const auto add = [&](double x, double y) { curve.appendPoint(Vector2{x, y}); };
    if (s > 0) {
        add(0.0, 0.0);
        if (a >= 0)
            add(A * s, 0.0);
        else
            add(0.0, A * s);
        const double x = s - (s - A * s) * h;
        add(x, M(A * s));
        add(s, M(s));
    }
    const double w = span;
    if (w > 0) {
        // With a start ease this join has already been added. Adding it twice would shift the role
        // of every later control point by one; the test on e below keeps the other join single for
        // the same reason.
        if (s == 0) add(s, M(s));
        // Control points at one third and two thirds of a straight piece keep it straight and
        // evenly paced.
        const double x1 = s + w * 0.33333333;
        add(x1, M(x1));
        const double x2 = (1.0 - e) - w * 0.33333333;
        add(x2, M(x2));
        if (e == 0) add(1.0 - e, M(1.0 - e));
    }
    if (e > 0) {
        const double q = 1.0 - A * e;
        add(1.0 - e, M(1.0 - e));
        const double x = (q - (1.0 - e)) * h + (1.0 - e);
        add(x, M(x));
        // A negative amount puts the control point on the right edge, so the curve arrives
        // steeply; a positive one puts it on the top edge, so the curve levels out before the end.
        if (a < 0)
            add(1.0, q);
        else
            add(q, 1.0);
        add(1.0, 1.0);
    }
}

// The result is stored, while elementProgress reads the eases from sequence. After a change to
// those eases this has to run again, or the test and the curve disagree.
void AnimTransition::buildEaseCurve(double startEase, double endEase, double easeAmount) {
    buildTransitionEaseCurve(easeCurve, startEase, endEase, easeAmount);
}

// Works in two directions. Normally the frame gives the segment time, which is cut to the
// element's window and eased. With fromElementTime, an already eased element time is traced back
// to the segment time at which it occurs, and the same steps then derive the action and visibility
// times from it.
AnimTransition::Progress AnimTransition::elementProgress(double frame, int element,
                                                         bool fromElementTime,
                                                         double elementTime) const {
    using transition_evaluate_detail::kMinSpan;
    Progress out;
    const size_t i = static_cast<size_t>(element);
    // An element without stored fractions runs over the whole segment, from 0 to 1.
    const bool hasWindow = element >= 0 && i < startFractions.size() && i < endFractions.size();
    const double s = hasWindow ? startFractions[i] : 0.0;
    const double e = hasWindow ? endFractions[i] : 1.0;
    const bool eased = sequence.startEase > 0 || sequence.endEase > 0;
    if (fromElementTime) {
        double t = elementTime;
        // Undoes the easing first, because the window fractions are measured in linear time.
        if (eased) t = easeCurve.xAtY(t);
        out.segmentTime = s + (e - s) * t;
    } else {
        // The added ones keep the segment's own frames strictly between 0 and 1, leaving those two
        // values to the frames on either side. With start 10 and length 4, frame 10 gives 1/5 and
        // frame 13 gives 4/5.
        out.segmentTime = (frame - startFrame() + 1) / (static_cast<double>(length()) + 1.0);
    }
    // Testing the start before the end means that an element with an empty window still counts as
    // waiting at that exact moment.
    if (out.segmentTime <= s) return out;
    if (out.segmentTime >= e) {
        out.elementTime = out.actionTime = out.visibilityTime = 1.0;
        return out;
    }
    // For a window from 0.2 to 0.6, a segment time of 0.3 gives (0.3 - 0.2) / 0.4 = 0.25 before
    // easing.
    double t = e - s < kMinSpan ? 0.0 : (out.segmentTime - s) / (e - s);
    if (eased) t = easedTime(easeCurve, t);
    out.elementTime = t;
    // Both windows are cut from the eased time, so their percentages refer to the eased run and
    // not to a share of the frames.
    out.actionTime = windowShare(t, pathAction.startTime, pathAction.endTime);
    out.visibilityTime = windowShare(t, vis.startTime, vis.endTime);
    return out;
}

// Gives the point at t, with side and forward directions when asked, from one of three sources:
// the position smoothing curve, the launched path or a plain straight route. The last two return a
// point on the unit route, which evaluateElement still has to map through the element's path
// frame.
NodeTransform AnimTransition::samplePathPoint(const AnimPath& elementPath,
                                              const std::vector<SmoothingCurve>* curves, double t,
                                              Vector3* side, Vector3* forward, bool isFollow2D,
                                              double follow, bool launching, int launchIndex,
                                              int count, bool archUp) const {
    NodeTransform result("trs", "xyz");
    Vector3 point, s, f;
    // Curve 1 carries the position. Its point is returned without the turn below because
    // evaluateElement takes it as the final translate of a smoothed object, not as an offset from
    // the start.
    if (doAutoSmooth && curves != nullptr && curves->size() > 1) {
        (*curves)[1].evaluate(&point, t, &f, &s);
        if (side != nullptr) *side = s;
        if (forward != nullptr) *forward = f;
        result.setTranslate(point.x, point.y, point.z);
        return result;
    }
    if (launching) {
        point = elementPath.pointAt(static_cast<double>(static_cast<float>(t)), launchIndex, count,
                                    &s, &f, isFollow2D, follow, archUp, 1.0);
    } else {
        // Elements that do not launch move straight: t = 0.25 gives (0.25, 0, 0), which the turn
        // makes (0, 0, -0.25).
        point = {t, 0.0, 0.0};
        s = {0.0, 1.0, 0.0};
        f = {0.0, 0.0, 1.0};
    }
    // The unit route runs along x; turned so that it runs from the origin toward -z.
    const auto turn = [](const Vector3& v) { return Vector3{v.z, v.y, -v.x}; };
    point = turn(point);
    if (side != nullptr) *side = turn(s);
    if (forward != nullptr) *forward = turn(f);
    result.setTranslate(point.x, point.y, point.z);
    return result;
}

// Blends the two warps' value lists into the current warp, with the timing of element 0. It does
// nothing until all three warps exist, and returns 0 in either case.
int AnimTransition::interpolateWarp(double frame) {
    if (!warpCurrent_ || !warpFrom_ || !warpTo_) return 0;
    const double t = elementProgress(frame, 0, false, 0.0).elementTime;
    std::vector<Vector3> from, to;
    warpFrom_->appendAnimatedValues(from, 0.0);
    warpTo_->appendAnimatedValues(to, 0.0);
    const bool smooth = smoothing.startSmooth != 0 || smoothing.endSmooth != 0;
    std::vector<Vector3> values = from;
    // The curves are used when there is exactly one per value; otherwise the linear blend takes
    // over.
    if (smooth && !smoothCurves.empty() && smoothCurves[0].size() == from.size()) {
        for (size_t k = 0; k < values.size(); ++k)
            smoothCurves[0][k].evaluate(&values[k], t, nullptr, nullptr);
    } else {
        // Just the y component is blended. Equal values and those beyond the shorter list keep the
        // from-value.
        for (size_t k = 0; k < values.size() && k < to.size(); ++k)
            if (from[k].y != to[k].y) values[k].y = (1.0 - t) * from[k].y + t * to[k].y;
    }
    warpCurrent_->takeAnimatedValues(values);
    return 0;
}

// Evaluates the whole segment at a frame. The elements' own pass must finish before the
// common-centre pass, which takes the placements written here as its base.
void AnimTransition::evaluate(double frame, bool startOnly, bool withTweaks) {
    using namespace transition_evaluate_detail;
    if (length() < 1) return;
    if (warpFrom_) {
        interpolateWarp(frame);
        return;
    }
    if (launchPositions.empty()) return;
    relinkElementParents();
    std::vector<AnimElementCache*> active;
    // This also drops the cached matrices of elements that do not launch alone, before any
    // placement is computed.
    activeElements(active);
    relinkElementParents();
    // Fragments launched one right after the other (no fragment overlap) turn about their
    // parent's centre, so that a broken object turns as one: the elements' own pass leaves the
    // turn to the common-centre pass, switched on for this call only.
    const int32_t type = pathAction.actionType;
    // Kept so that the setting can be put back at the end. A return added between here and there
    // would leave the temporary value in the segment.
    const bool commonAtEntry = pathAction.useCommonCenter;
    const bool fragmentTurns = sequence.fragOverlapCheck && sequence.fragOverlap == 0 &&
                               fragmentation().Enabled && turnsFragmentsTogether(type) &&
                               !commonAtEntry;
    if (fragmentTurns) pathAction.useCommonCenter = true;
    const auto& caches = elementCaches();
    const size_t n = caches.size();
    for (size_t i = 0; i < n; ++i) {
        AnimElementCache& cache = *caches[i];
        cache.pushToObjectAndPlacement(-1);
        Object* own = cache.object();
        if (own != nullptr) own->setFlag(ObjectFlags::animated, cache.isAnimatedFlag());
        // An element without an object counts as shown, and a selected object is evaluated even
        // while hidden.
        const bool shown = own == nullptr || own->isSelected() || own->isVisibleInherited();
        if (!shown || i >= launchPositions.size()) continue;
        // launchPositions turns the list index into the index of the element to place. That second
        // index then selects the cache, the fractions and the transforms alike.
        const int p = launchPositions[i];
        if (p < 0 || static_cast<size_t>(p) >= n) continue;
        AnimElementCache& placed = *caches[static_cast<size_t>(p)];
        evaluateElement(placed.nodeTransform(), frame, placed, p, startOnly, withTweaks, true);
    }
    // Elements held at their start do not turn either.
    if (!startOnly && (commonAtEntry || fragmentTurns) &&
        (turnsAboutCommonCentre(type) || fragmentTurns))
        evaluateAboutCommonCentre(frame, fragmentTurns);
    // Also undoes the per-fragment changes that evaluateAboutCommonCentre makes to this setting.
    pathAction.useCommonCenter = commonAtEntry;
}

// Applies the action again, this time with applyCommonCenter set, on top of the placements from
// the elements' own pass. Ordinary elements use the centre of the shown ones; when fragmentTurns
// is set, a fragment uses its parent's centre.
void AnimTransition::evaluateAboutCommonCentre(double frame, bool fragmentTurns) {
    using namespace transition_evaluate_detail;
    const auto& caches = elementCaches();
    const size_t n = caches.size();
    const int32_t type = pathAction.actionType;

    // Per fragment: its parent's centre (the pivot of the parent's descendants) and the element
    // index its action draws with. Both are worked out once per parent.
    struct FragmentTurn {
        bool isFragment = false;
        Vector3 centre;
        int index = 0;
    };
    struct ParentTurn {
        bool centred = false;
        Vector3 centre;
        int element = -1;
    };
    std::vector<FragmentTurn> fragments;
    if (fragmentTurns) {
        fragments.resize(n);
        std::unordered_map<const Object*, ParentTurn> parents;
        const bool drawAsParent = fragmentsDrawAsParent(type);
        // Walking backwards lets a lower index overwrite a higher one: an object with elements 2
        // and 5 keeps 2.
        if (drawAsParent) {
            // The first element of each object, found in one pass.
            for (size_t i = n; i-- > 0;)
                if (const Object* own = caches[i]->object())
                    parents[own].element = static_cast<int>(i);
        }
        for (size_t i = 0; i < n; ++i) {
            Object* own = caches[i]->object();
            if (own == nullptr || !own->hasFlag(ObjectFlags::isFragment)) continue;
            FragmentTurn& f = fragments[i];
            f.isFragment = true;
            auto* parent = dynamic_cast<Object*>(own->parent());
            const ParentTurn* turn = nullptr;
            if (parent != nullptr) {
                auto found = parents.find(parent);
                if (found == parents.end()) found = parents.emplace(parent, ParentTurn()).first;
                ParentTurn& entry = found->second;
                // An entry may already exist from the index search above with no centre worked
                // out, so being in the map is not enough to skip this.
                if (!entry.centred) {
                    DynArray<NameHandle> handles;
                    parent->collectDescendants(handles, false);
                    std::vector<SceneMember*> members;
                    for (const NameHandle& h : handles)
                        members.push_back(static_cast<SceneMember*>(h.target()));
                    entry.centre = pivotOf(*this, members);
                    entry.centred = true;
                }
                turn = &entry;
            }
            // A fragment whose parent is not an Object turns about the origin.
            f.centre = turn != nullptr ? turn->centre : Vector3{};
            if (drawAsParent)
                f.index = turn != nullptr ? turn->element : -1;
            else
                f.index = i < launchPositions.size() ? launchPositions[i] : static_cast<int>(i);
        }
    }

    // The centre of the animated elements that launch alone and are shown.
    std::vector<SceneMember*> shown;
    // Hidden, unanimated and group-carried elements do not pull the centre. Being selected does
    // not count here, unlike in the loop below.
    for (const auto& cache : caches) {
        Object* own = cache->object();
        if (own != nullptr && cache->isAnimatedFlag() && cache->launchesAlone(false) &&
            own->isVisibleInherited())
            shown.push_back(own);
    }
    pathAction.commonCenter = pivotOf(*this, shown);

    const double B = 1.0 - cappedBlendingRange(sequence.blendingRange);
    for (size_t i = 0; i < n && i < launchPositions.size(); ++i) {
        const AnimElementCache& cache = *caches[i];
        const Object* own = cache.object();
        if (!cache.isAnimatedFlag()) continue;
        if (own != nullptr && !own->isSelected() && !own->isVisibleInherited()) continue;
        const int p = launchPositions[i];
        if (p < 0 || static_cast<size_t>(p) >= n) continue;
        const size_t pi = static_cast<size_t>(p);
        AnimElementCache& placed = *caches[pi];
        int index = p;
        const Object* placedObject = placed.object();
        if (fragmentTurns && placedObject != nullptr &&
            placedObject->hasFlag(ObjectFlags::isFragment)) {
            // Replaces the shared centre just before the action reads it, so this has to stay
            // ahead of the apply calls.
            pathAction.commonCenter = fragments[pi].centre;
            // The wander actions move each fragment on its own, with its parent's numbers.
            pathAction.useCommonCenter = turnsAboutCommonCentre(type);
            if (fragments[i].isFragment) index = fragments[i].index;
        }
        // An element that does not launch has no action to turn it, so it keeps the placement from
        // the first pass.
        if (pi >= launchingFlags.size() || launchingFlags[pi] == 0 || pi >= fromTransforms.size() ||
            pi >= blendCaptured.size())
            continue;
        NodeTransform& placement = placed.nodeTransform();
        // A copy, because placement is overwritten after each pass. Both passes start from it, so
        // the action is not applied on top of its own result.
        const NodeTransform base = placement;
        // While blendCaptured is 0, a pass at the blend point comes first. The pass at the real
        // frame must be last, since its placement is the one that stays.
        const int passes = (0 <= B && B <= 1 && blendCaptured[pi] == 0) ? 2 : 1;
        for (int pass = 0; pass < passes; ++pass) {
            const Progress times = passTimes(frame, p, passes == 2 && pass == 0);
            PathActionInputs in;
            in.progress = times.elementTime;
            in.windowTime = times.actionTime;
            in.elementIndex = index;
            in.applyCommonCenter = true;
            in.elementTransform = &base;
            in.baseTransform = &base;
            in.fromTransform = &fromTransforms[pi];
            in.toTransform = &toTransforms[pi];
            in.followFrame = &travelFrames[pi];
            in.blendStartRotation = &blendStartRotation[pi];
            in.followStartRotation = &followStartRotation[pi];
            in.blendEndRotation = &blendEndRotation[pi];
            in.blendCaptured = &blendCaptured[pi];
            NodeTransform acted = base;
            if (animVersionMajor() >= 4)
                pathAction.applyV4(acted, in);
            else
                pathAction.apply(acted, in);
            placement = acted;
        }
    }
}

// Chooses the times for one pass: those of the frame, or those of the blend point B, which is 1
// minus the capped blending range. A capped range of 0.2 puts it at 0.8.
AnimTransition::Progress AnimTransition::passTimes(double frame, int element,
                                                   bool atBlendPoint) const {
    if (!atBlendPoint) return elementProgress(frame, element, false, 0.0);
    const double B = 1.0 - cappedBlendingRange(sequence.blendingRange);
    Progress times;
    if (animVersionMajor() >= 4) {
        times = elementProgress(frame, element, true, B);
        // The trip back and forth through the ease curve may not return B exactly, so the element
        // time is set to it directly.
        times.elementTime = B;
    } else {
        // Older segments move only the action time to the blend point.
        times.actionTime = B;
    }
    return times;
}

// Computes one element's placement: interpolate between the poses, replace the translate by the
// path or the smoothing curves, apply the action, then blend the origin. When the index has no
// fractions or from-transform, result is left untouched.
void AnimTransition::evaluateElement(NodeTransform& result, double frame, AnimElementCache& cache,
                                     int element, bool startOnly, bool withTweaks,
                                     bool applyVisibility) {
    using namespace transition_evaluate_detail;
    const size_t i = static_cast<size_t>(element);
    if (startFractions.empty() || element < 0 || i >= startFractions.size() ||
        i >= fromTransforms.size())
        return;
    const bool alone = cache.launchesAlone(false);
    // An element carried by its group is held at its start, so that it does not add its own motion
    // to the group's.
    const bool mayMove = alone || !movesWithGroup(cache);
    const double b = cappedBlendingRange(sequence.blendingRange);
    const double B = 1.0 - b;
    // The extra first pass lets the action work at the blend point with the rotation slots it is
    // given. Opacity, camera and warp values are written directly in each pass, so the real frame
    // has to come second.
    const int passes = (0 < B && B < 1 && blendCaptured[i] == 0) ? 2 : 1;
    const NodeTransform& from = fromTransforms[i];
    const NodeTransform& to = toTransforms[i];
    Camera* camera = cache.camera();
    WarpInstance* segmentWarp = warp();
    NodeTransform placed = from;
    for (int pass = 0; pass < passes; ++pass) {
        const Progress times = passTimes(frame, element, passes == 2 && pass == 0);
        Object* own = cache.object();
        // Set before the test for held elements, so an element that does not move can still fade.
        if (applyVisibility && alone && own != nullptr)
            setOpacityBelow(own, vis.opacityAt(times.visibilityTime));
        // Tweaks are applied in this held case alone. blendCaptured is not touched here, so a
        // later moving evaluation can still make its blend-point pass.
        if (startOnly || !cache.isAnimatedFlag() || !mayMove) {
            placed = withTweaks ? cache.applyTweak(from) : from;
            continue;
        }
        // Taking the stored transform skips path, action and origin blending, so no rounding
        // remains at the end of the move.
        if (times.elementTime >= kArrived) {
            placed = to;
        } else {
            NodeTransform tmp = from.interpolate(to, times.elementTime, !alone);
            // Going from (0, 0, 0) to (5, 0, 0) gives true through x, and the way back gives
            // false. The cache's reverseArch flips either result.
            bool archUp = translateIsAfter(to.translate(), from.translate());
            if (cache.reverseArch()) archUp = !archUp;
            Vector3 side, forward;
            const bool launching = launchingFlags.size() > i && launchingFlags[i] != 0;
            const std::vector<SmoothingCurve>* curves =
                i < smoothCurves.size() ? &smoothCurves[i] : nullptr;
            const NodeTransform point = samplePathPoint(
                i < elementPaths.size() ? elementPaths[i] : path, curves, times.elementTime, &side,
                &forward, pathAction.actionType == kActionFollow2D, followAmount, launching,
                i < launchIndices.size() ? launchIndices[i] : -1, launchCount, archUp);
            // Camera and warp tracks hold one element, whose curves are the last list.
            const std::vector<SmoothingCurve>* lastCurves =
                smoothCurves.empty() ? nullptr : &smoothCurves.back();
            if (!doAutoSmooth) {
                // The unit-route point becomes a displacement through the element's path frame and
                // is added to the from-translate, replacing the interpolated one.
                const Vector3 along =
                    Matrix4::transformPoint(pathFrames[i].matrix(), point.translate());
                const Vector3 ft = from.translate();
                tmp.setTranslate(ft.x + along.x, ft.y + along.y, ft.z + along.z);
            } else if (camera != nullptr) {
                if (lastCurves != nullptr) {
                    // Filled from the camera first, so settings without a curve keep their present
                    // values. The placement is then read back from the camera instead of being
                    // interpolated.
                    CameraState state;
                    state.fromCamera(*camera);
                    smoothedCameraState(state, *lastCurves, times.elementTime);
                    state.applyToCamera(*camera);
                }
                tmp = camera->localTransform();
            } else if (segmentWarp != nullptr) {
                if (lastCurves != nullptr) {
                    std::vector<Vector3> samples(lastCurves->size());
                    for (size_t k = 0; k < samples.size(); ++k)
                        (*lastCurves)[k].evaluate(&samples[k], times.elementTime, nullptr, nullptr);
                    segmentWarp->takeAnimatedValues(samples);
                }
            } else if (curves != nullptr && curves->size() >= 4) {
                // The first four curves yield a start and an end transform to interpolate between.
                // The translate is then replaced by the sampled curve point, so the position
                // follows the curve and not the straight line between the two.
                NodeTransform start, end;
                const SmoothingCurve* list[4] = {&(*curves)[0], &(*curves)[1], &(*curves)[2],
                                                 &(*curves)[3]};
                smoothingTransform(&start, list, 4, true);
                smoothingTransform(&end, list, 4, false);
                tmp = start.interpolate(end, times.elementTime, !alone);
                const Vector3 pt = point.translate();
                tmp.setTranslate(pt.x, pt.y, pt.z);
            }
            if (launching) {
                // applyCommonCenter is not set here, unlike in evaluateAboutCommonCentre.
                PathActionInputs in;
                in.progress = times.elementTime;
                in.windowTime = times.actionTime;
                in.elementIndex = element;
                in.elementTransform = &tmp;
                in.baseTransform = &tmp;
                in.fromTransform = &from;
                in.toTransform = &to;
                in.followFrame = &travelFrames[i];
                in.pathSide = side;
                in.pathForward = forward;
                in.blendStartRotation = &blendStartRotation[i];
                in.followStartRotation = &followStartRotation[i];
                in.blendEndRotation = &blendEndRotation[i];
                in.blendCaptured = &blendCaptured[i];
                NodeTransform acted = tmp;
                if (animVersionMajor() >= 4)
                    pathAction.applyV4(acted, in);
                else
                    pathAction.apply(acted, in);
                tmp = acted;
            } else {
                // With no action there are no blend rotations to capture; marking it done spares
                // later evaluations the extra pass.
                blendCaptured[i] = 1;
            }
            // The origin follows the action window, not the whole run: with a window of 20 to 80
            // and an element time of 0.35, it has gone a quarter of the way.
            const Vector3 fo = from.origin();
            const Vector3 toOrigin = to.origin();
            const double at = times.actionTime;
            tmp.setOrigin((1.0 - at) * fo.x + at * toOrigin.x, (1.0 - at) * fo.y + at * toOrigin.y,
                          (1.0 - at) * fo.z + at * toOrigin.z);
            placed = tmp;
        }
    }
    result = placed;
}
