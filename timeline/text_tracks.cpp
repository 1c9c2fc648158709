// The track side of building a text block's character objects: which track the characters join,
// the first character's pose placements noted before a rebuild and given back to every character
// after it, and the text's element groups centred again on what the characters became.
#include <string>
#include <vector>

#include "anim/anim_track.h"
#include "anim/element_cache.h"
#include "anim/text_element_groups.h"
#include "anim/track_segment.h"
#include "core/dyn_array.h"
#include "core/matrix4.h"
#include "scene/group.h"
#include "scene/object.h"
#include "scene/scene_x.h"
#include "text/text_block.h"
#include "timeline/timeline_rows.h"
#include "timeline/track_manager.h"

namespace text_tracks_detail {

// Whether a placement differs from where a character starts: a translation or rotation off zero,
// or a scale grown past (1, 1, 1) (a smaller scale does not count).
bool placementChanged(const NodeTransform& t) {
    // Squared lengths are compared, so 0.0001 stands for a length of 0.01. Scale is judged by its
    // summed squares less the 3.0 of an unscaled node: (1.1, 1, 1) gives 0.21 and counts as
    // changed.
    const Vector3 tr = t.translate();
    const Vector3 ro = t.rotate();
    const Vector3 sc = t.scale();
    return tr.x * tr.x + tr.y * tr.y + tr.z * tr.z > 0.0001 ||
           ro.x * ro.x + ro.y * ro.y + ro.z * ro.z > 0.0001 ||
           sc.x * sc.x + sc.y * sc.y + sc.z * sc.z - 3.0 > 0.0001;
}

// translate(dv) · m · translate(-dv), applied left to right.
Matrix4 about(const Vector3& dv, const Matrix4& m) {
    // A point p goes to (p + dv) · m - dv, so a pure rotation turns about the point -dv. With dv =
    // (2, 0, 0) and a half turn about z, the zero point goes to 2, then -2, then -4 on x.
    return Matrix4::multiply(Matrix4::multiply(Matrix4::translationMatrix(dv.x, dv.y, dv.z), m),
                             Matrix4::translationMatrix(-dv.x, -dv.y, -dv.z));
}

}  // namespace text_tracks_detail

using namespace text_tracks_detail;

// Tries its sources in order and stops at the first that gives an index: the caller's track, the
// selected track, the track of the first listed object, then a new object track. The result stays
// -1 without a scene or when no track could be made.
int LumiTrackManager::trackForTextBlock(int trackIndex, bool ignoreSelectedTrack,
                                        Object* firstListed) {
    int selectedIndex = -1;
    trackOfSelectedObject(&selectedIndex, nullptr, false, true);
    // Set mode takes the selected track even when the caller asked to ignore it.
    if (trackIndex < 0 && (setMode_ || !ignoreSelectedTrack)) trackIndex = selectedIndex;
    if (firstListed != nullptr && trackIndex < 0) trackIndex = trackIndexOfObject(firstListed);
    SceneX* scene = mainScene();
    if (trackIndex == -1 && scene != nullptr) {
        // The index is read off the track count afterwards, which relies on the new track standing
        // last in the scene's list.
        std::vector<SceneMember*> none;
        if (newTrack("Object Track.1", none, AnimTrack::kObjectTrack, true, true, true, true, -1,
                     true) != nullptr)
            trackIndex = scene->animTrackCount() - 1;
    }
    return trackIndex;
}

// Must run while the first character still exists and sits in its track. rebaseTextPoses pairs
// records with poses by position alone, so the order of poses must not change between the two
// calls.
std::vector<LumiTrackManager::TextPoseRecord> LumiTrackManager::snapshotTextPoses(
    Object* firstCharacter) const {
    std::vector<TextPoseRecord> records;
    AnimTrack* track = trackOfObject(firstCharacter);
    if (track == nullptr) return records;
    for (AnimTrackSegment* segment : track->segments()) {
        if (segment->isTransition() != 0) continue;
        TextPoseRecord record;
        const AnimElementCache* cache =
            AnimTrackSegment::findElementCache(segment->elementCaches(), firstCharacter, nullptr);
        // A pose without a cache for the character still gets a record, with default contents;
        // leaving it out would shift every later record onto the wrong pose.
        if (cache != nullptr) {
            // Works on a copy: the origin is noted, then zeroed, so that the matrix is read
            // without it. The changed marks below are taken from the cache's own transforms, not
            // from this copy.
            NodeTransform start = cache->startTransform();
            record.startOrigin = start.origin();
            start.setOrigin(0, 0, 0);
            record.start = start.matrix();
            record.tweak = cache->tweakTransform().matrix();
            record.startChanged = placementChanged(cache->startTransform());
            record.tweakChanged = placementChanged(cache->tweakTransform());
        }
        records.push_back(record);
    }
    return records;
}

// With carry, gives each character the first character's noted placements, writing only those
// marked as changed. Without carry, the poses' placements go back to identity whatever the marks
// say; the records then only limit how many poses are reached. The result is 0 on every path.
int LumiTrackManager::rebaseTextPoses(const std::vector<Object*>& characters,
                                      const std::vector<TextPoseRecord>& poses, bool carry) {
    if (characters.empty()) return 0;
    // Read first, so that the animation can be evaluated at this same frame once the tracks are
    // recomputed.
    const double frame = sceneCurrentFrame();
    AnimTrack* track = trackOfObject(characters.front());
    if (track == nullptr) return 0;
    size_t k = 0;
    for (AnimTrackSegment* segment : track->segments()) {
        if (segment->isTransition() != 0) continue;
        // Poses made since the snapshot have no record: they are left as they are.
        if (k >= poses.size()) break;
        const TextPoseRecord& record = poses[k++];
        for (Object* character : characters) {
            AnimElementCache* cache =
                AnimTrackSegment::findElementCache(segment->elementCaches(), character, nullptr);
            if (cache == nullptr) continue;
            const Vector3 o = cache->startTransform().origin();
            // The character's offset from the first one's old origin. An origin at x = 5 against a
            // noted 3 gives 2, and about() then turns the character round -2, which is where the
            // first origin lies as seen from its own. The text so moves as one body instead of
            // each letter turning in place.
            const Vector3 dv = o - record.startOrigin;
            if (!carry || record.startChanged) {
                NodeTransform start = cache->startTransform();
                // The noted matrix was read with a zero origin, so it is set under the same
                // condition and the character's own origin is put back afterwards.
                start.setOrigin(0, 0, 0);
                start.setMatrix(carry ? about(dv, record.start) : Matrix4::identity());
                start.setOrigin(o.x, o.y, o.z);
                cache->setStartTransform(start);
            }
            if (!carry || record.tweakChanged) {
                const Matrix4 m = carry ? about(dv, record.tweak) : Matrix4::identity();
                // In set mode the tweak placement is written into the start transform and the
                // cache's tweak is left alone.
                if (setMode_) {
                    NodeTransform start = cache->startTransform();
                    start.setMatrix(m);
                    cache->setStartTransform(start);
                } else {
                    cache->tweakTransform().setMatrix(m);
                }
            }
        }
    }
    // The recompute has to come before the evaluation, which would otherwise show the tracks as
    // they were before the rebase.
    recomputeTracks(rowOfTrack(track));
    updateAnimation(frame, true, 0, true);
    return 0;
}

// Finds the text's object by the block's official name and takes its descendants as the
// characters. In each segment only groups holding some of them are recentred. Returns 0 when the
// block, scene, object or track is not there, else the recompute's result.
int LumiTrackManager::refreshTextGroups(TextBlock* block) {
    SceneX* scene = mainScene();
    if (scene == nullptr || block == nullptr) return 0;
    Object* textObject = scene->findObject(block->officialName(false).c_str());
    if (textObject == nullptr) return 0;
    std::vector<Object*> characters;
    DynArray<NameHandle> descendants;
    textObject->collectDescendants(descendants, false);
    for (const NameHandle& handle : descendants)
        if (Object* o = asObject(static_cast<SceneMember*>(handle.target())))
            characters.push_back(o);
    AnimTrack* track = trackOfObject(textObject);
    if (track == nullptr) return 0;
    for (AnimTrackSegment* segment : track->segments()) {
        std::vector<Group*> nodes;
        groupNodesOfObjects(*segment, nodes, characters);
        if (!nodes.empty()) recentreGroupsOf(*segment, nodes);
    }
    return recomputeTracks(rowOfTrack(track));
}
