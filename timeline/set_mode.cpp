// Set mode, the simulation switch and objects brought in from another scene.
#include <string>
#include <vector>

#include "anim/anim_track.h"
#include "anim/track_segment.h"
#include "core/alert_message.h"
#include "materials/material_x.h"
#include "objects/object_p.h"
#include "scene/group.h"
#include "scene/object.h"
#include "scene/scene_loader.h"
#include "scene/scene_utils.h"
#include "scene/scene_x.h"
#include "timeline/timeline_rows.h"
#include "timeline/track_manager.h"

namespace set_mode_detail {

// Compares addresses and never looks inside the member, so it can be asked about a pointer whose
// object has already been deleted.
int indexInList(const DynArray<SceneMember*>& list, const SceneMember* member) {
    for (int i = 0; i < list.count(); ++i)
        if (list[i] == member) return i;
    return -1;
}

}  // namespace set_mode_detail

using namespace set_mode_detail;

// The conversion depends on the flag, so set mode has to be on before this is called.
int LumiTrackManager::setModePostLoad() {
    if (!setMode_) return 0;
    return convertElementGroups();
}

// A camera track takes the first position when there is one: set 0 is then track 1, and without a
// camera track it is track 0.
int LumiTrackManager::setTrackIndex() const {
    return currentSetIndex_ + (sceneCameraTrack() != nullptr ? 1 : 0);
}

// Switching off changes the flag alone; the track and its node stay. Switching on takes the track
// at the set's position or makes one with a first pose, then gives it a node if it has none.
void LumiTrackManager::setSetMode(bool on) {
    setMode_ = on;
    SceneX* scene = mainScene();
    if (!on || scene == nullptr) return;
    currentSetIndex_ = 0;
    const std::string trackName = std::string("Objects") + AnimTrack::kTrackNameSuffix;
    // Taking the camera track for the set would give it the set's name beside the set's own track.
    AnimTrack* track = sceneTrackAt(setTrackIndex());
    if (track != nullptr) {
        // The track alone takes the set's name; its node keeps its own.
        if (trackName != track->name()) track->setName(trackName.c_str());
    } else {
        track = new AnimTrack(scene, trackName.c_str(), AnimTrack::kObjectTrack);
        AnimTrackSegment* first = track->appendPose();
        first->setStartFrame(sceneFrameStart());
        // Both end frames count, hence the added one: a pose from 0 to 30 is 31 frames long.
        first->setLength(firstPoseEnd() - sceneFrameStart() + 1);
    }
    // A track that has its node is already set up, so switching on again does not make a second
    // one.
    if (track->node() != nullptr) return;
    ObjectP* node = ObjectP::createNullObject(scene, "Objects", 0);
    if (node == nullptr) return;
    node->setOpenHierarchy(true);
    track->setTrackNode(node->nameHandle());
    // The new node takes its place from the set's group; without a group it keeps the origin it
    // was made with.
    if (scene->groupCount() > currentSetIndex_) {
        if (Group* group = scene->group(currentSetIndex_)) {
            const Vector3 o = group->localTransform().origin();
            node->localTransform().setOrigin(o.x, o.y, o.z);
        }
    }
    if (AnimTrackSegment* first = track->segmentAt(0)) first->addObjectElements({node});
    track->putNodeFirst();
}

// Setting the same value again returns early and so marks no objects for rebuilding.
void LumiTrackManager::setSimulationOn(bool on) {
    if (on == SimulationOn) return;
    SimulationOn = on;
    markFlagObjectsDirty();
}

void LumiTrackManager::markFlagObjectsDirty() {
    SceneX* scene = mainScene();
    if (scene == nullptr) return;
    for (SceneMember* m : scene->memberList(SceneX::kObjectList)) {
        Object* o = asObject(m);
        // Flags are cluster objects (kind 3): they rebuild with or without simulation.
        if (o != nullptr && o->subkind() == 3) o->addDirtyBits(32);
    }
}

int LumiTrackManager::importObjects(SceneX* source, Object* anchor, const char* expectedName) {
    SceneX* scene = mainScene();
    if (scene == nullptr || source == nullptr || source == scene) return -1;
    // Whatever lies past these counts is treated as brought in by this import: with 10 objects
    // before, the copies start at index 10. This needs merged members to be added at the end of
    // their list.
    int before[SceneX::kListCount];
    for (int list = 0; list < SceneX::kListCount; ++list)
        before[list] = scene->memberList(list).count();
    // Taken before the copying. The copies come after the anchor in the list, so detaching them
    // later does not shift this index.
    const int anchorAt = indexInList(scene->memberList(SceneX::kObjectList), anchor);
    for (int list = 0; list < SceneX::kListCount; ++list) {
        // A snapshot: copying may list new members in the source (placeholders).
        std::vector<SceneMember*> members;
        for (SceneMember* m : source->memberList(list))
            members.push_back(m);
        for (SceneMember* m : members)
            if (m != nullptr) mergeMember(scene, m, 4, nullptr);
    }
    std::vector<Object*> copied;
    const auto& objects = scene->memberList(SceneX::kObjectList);
    for (int i = before[SceneX::kObjectList]; i < objects.count(); ++i)
        if (Object* o = asObject(objects[i])) copied.push_back(o);

    // The name of the first copied object decides the whole import. No copies or no expected name
    // also count as failure, so the code after this check can rely on a first copy.
    const bool expected = !copied.empty() && expectedName != nullptr &&
                          std::string(copied.front()->name()) == expectedName;
    if (!expected) {
        alertMessage(
            "A problem has occurred. We are unable to complete this import.\r\rPlease contact "
            "support@facetforge.example");
        // Everything the copy added goes again, materials and images included.
        for (int list = SceneX::kListCount - 1; list >= 0; --list) {
            // Gathered first, because deleting shrinks the list that would otherwise be walked.
            std::vector<SceneMember*> added;
            const auto& members = scene->memberList(list);
            for (int i = before[list]; i < members.count(); ++i)
                added.push_back(members[i]);
            for (auto it = added.rbegin(); it != added.rend(); ++it) {
                SceneMember* m = *it;
                // Deleting an object may have taken others with it.
                if (indexInList(scene->memberList(list), m) < 0) continue;
                if (list == SceneX::kObjectList)
                    deleteSceneMember(m);
                else
                    delete m;
            }
        }
        return -1;
    }
    Object* first = copied.front();
    for (Object* o : copied) {
        o->commitMaterials();
        // The first copy becomes the parent of all the others, so the import hangs together under
        // one object.
        if (o != first) o->reparent(first->nameHandle());
    }
    // Each copy goes into the same slot, so they are taken last to first to keep their order. For
    // A, B and C, C goes in first, then B before it, then A, which gives A, B, C.
    for (auto it = copied.rbegin(); it != copied.rend(); ++it) {
        Object* o = *it;
        if (o->hardShadingAngle() < 0.0) o->setHardShadingAngle(60.0, true);
        // Without an anchor in the list the copies stay at the end.
        if (anchorAt < 0) continue;
        if (Object* detached = scene->detachObject(o->name()))
            scene->insertObject(detached, anchorAt - 1);
    }
    for (SceneMember* m : scene->memberList(SceneX::kMaterialList))
        if (auto* material = dynamic_cast<MaterialX*>(m)) material->relinkChannels();
    relinkSceneImages(scene, nullptr, nullptr, false, false, false);
    return 0;
}
