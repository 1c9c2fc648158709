// Per-object element settings inside the object's track: the animated flag, the pivot (on a
// point or centred on members), and the pivots of a text's characters centred on their boxes.
#include <unordered_set>
#include <vector>

#include "anim/anim_track.h"
#include "core/box3.h"
#include "objects/object_x.h"
#include "scene/object.h"
#include "scene/scene_x.h"
#include "text/character_objects.h"
#include "text/text_block.h"
#include "timeline/timeline_rows.h"
#include "timeline/timeline_services.h"
#include "timeline/track_manager.h"

void LumiTrackManager::setObjectAnimated(Object* object, bool animated, bool recompute) {
    LumiTrackControl* row = trackRowOfObject(object, nullptr);
    if (row == nullptr || row->track() == nullptr) return;
    const double frame = timelineUserInterface().shiftDown() ? -1.0 : sceneCurrentFrame();
    row->track()->setElementAnimatedAt(object, frame, animated);
    if (recompute) recomputeTrack(row->track(), -1);
}

void LumiTrackManager::setElementOrigin(Object* object, Vector3& point,
                                        const std::vector<NameHandle>* members, bool recompute) {
    LumiTrackControl* row = trackRowOfObject(object, nullptr);
    if (row == nullptr || row->track() == nullptr) return;
    const double frame = sceneCurrentFrame();
    if (members != nullptr) {
        row->track()->setElementOriginOnMembers(object, point, *members, frame);
    } else {
        row->track()->setElementOrigin(object, point, frame);
    }
    if (recompute) recomputeTracks(row);
}

void LumiTrackManager::centreCharacterOrigins(TextBlock* block) {
    SceneX* scene = mainScene();
    if (scene == nullptr || block == nullptr || timelineControl_ == nullptr) return;
    Object* textObject = scene->findObject(block->officialName(false).c_str());
    LumiTrackControl* textRow = trackRowOfObject(textObject, nullptr);
    if (textRow == nullptr) return;
    const double frame = sceneCurrentFrame();
    std::vector<ObjectX*> characters;
    collectCharObjects(*block, characters);
    // Each track that moved a pivot is recomputed once, after all of them moved: the same result
    // as a recompute per character, at the cost of one.
    std::vector<LumiTrackControl*> touched;
    std::unordered_set<const LumiTrackControl*> seen;
    for (ObjectX* character : characters) {
        Box3 box;
        character->qualityBounds(box, kQualityPreview2D);
        const Vector3 centre{(box.xMin + box.xMax) / 2, (box.yMin + box.yMax) / 2,
                             (box.zMin + box.zMax) / 2};
        for (int r = 0; r < timelineControl_->rowCount(); ++r) {
            LumiTrackControl* row = timelineControl_->row(r);
            AnimTrack* track = row->track();
            if (track == nullptr || !track->refersTo(character, nullptr, -1.0)) continue;
            track->setElementOrigin(character, centre, frame);
            if (seen.insert(row).second) touched.push_back(row);
            break;
        }
    }
    for (LumiTrackControl* row : touched)
        recomputeTracks(row);
    if (seen.count(textRow) == 0) recomputeTracks(textRow);
}
