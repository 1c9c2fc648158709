/*
 * Answers, for a list of objects about to be drawn, which solo state the track of each one has and
 * whether it shows at all. A first pass over the scene's tracks maps their nodes and members to
 * tracks and notes whether anything is soloed or ghosted; a second pass looks each object up in
 * that map. The reader keeps no state between calls.
 */
#include "timeline/track_solo_reader.h"

#include <unordered_map>

#include "anim/anim_track.h"
#include "render/gl/track_solo.h"
#include "scene/object.h"
#include "scene/scene_x.h"

namespace {

// Over the drawn scene's own tracks, so that any scene a view draws answers for itself. The
// first track in scene order that refers to an object answers for it, as the track manager's.
class SceneTrackSolo : public TrackSoloStates {
  public:
    TrackSoloReading read(Scene& scene, const std::vector<Object*>& objects) override {
        TrackSoloReading out;
        // Results are matched to objects by index. A null entry keeps these starting values: solo
        // state 1 and not drawn.
        out.soloState.assign(objects.size(), 1);
        out.drawnNow.assign(objects.size(), 0);
        auto* sceneX = dynamic_cast<SceneX*>(&scene);
        std::vector<AnimTrack*> tracks;
        std::unordered_map<const SceneMember*, AnimTrack*> trackOf;
        std::vector<Object*> members;
        for (int i = 0; sceneX != nullptr && i < sceneX->animTrackCount(); ++i) {
            auto* track = dynamic_cast<AnimTrack*>(sceneX->animTrack(i));
            if (track == nullptr) continue;
            tracks.push_back(track);
            const int solo = track->soloState();
            out.anySoloed |= solo == 0 || solo == 2;
            out.anyGhosted |= solo == 2;
            // try_emplace leaves an existing entry alone, so an object in two tracks stays with
            // the earlier one; plain assignment would hand it to the last.
            if (DAGNode* node = track->node()) trackOf.try_emplace(node, track);
            for (Object* member : track->collectMembers(members, -1.0, false))
                if (member != nullptr) trackOf.try_emplace(member, track);
        }
        for (size_t k = 0; k < objects.size(); ++k) {
            Object* object = objects[k];
            if (object == nullptr) continue;
            Object* target = asObject(selectionTarget(object));
            const auto it = target != nullptr ? trackOf.find(target) : trackOf.end();
            const AnimTrack* track = it != trackOf.end() ? it->second : nullptr;
            const int solo = track != nullptr ? track->soloState() : 1;
            out.soloState[k] = static_cast<int8_t>(solo);
            bool shown = object->isVisible(true) && (track == nullptr || track->visState() != 1);
            // With one track at 0 and none at 2, objects at 1 disappear, including those without a
            // track. A single track at 2 switches this off for the whole scene.
            if (out.anySoloed && !out.anyGhosted && solo == 1) shown = false;
            out.drawnNow[k] = shown ? 1 : 0;
        }
        return out;
    }
};

}  // namespace

void installTrackSoloReader() {
    static SceneTrackSolo reader;
    setTrackSoloStates(&reader);
}
