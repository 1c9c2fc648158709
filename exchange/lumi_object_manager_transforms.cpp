// Meshing, hard shading and transforms written into every selected object at once, each change
// one undo level.

#include <cmath>
#include <vector>

#include "core/dyn_array.h"
#include "exchange/lumi_object_manager.h"
#include "objects/object_x.h"
#include "scene/node_transform.h"
#include "scene/object.h"
#include "scene/scene_utils.h"
#include "scene/scene_x.h"
#include "scene/undo_checkpoints.h"
#include "timeline/track_manager.h"

namespace lumi_object_manager_transforms_detail {

constexpr int kExtrudedKind = 2;
// Differences up to these are no change.
constexpr double kTileTolerance = 0.000001;
constexpr double kTransformTolerance = 0.001;

// Gives null for a null object and for other kinds, so callers can skip those members of a mixed
// selection.
ObjectX* extrudedOf(Object* object) {
    return object != nullptr && object->subkind() == kExtrudedKind ? dynamic_cast<ObjectX*>(object)
                                                                   : nullptr;
}

DynArray<SceneMember*> selectionMembers(SceneX* scene) {
    DynArray<SceneMember*> members(0, 16);
    for (int i = 0; i < scene->selectionCount(); ++i)
        members.append(scene->selected(i));
    return members;
}

// A difference must exceed the tolerance to count: against 5.0, a value of 5.0005 is unchanged and
// 5.002 is a change.
void flagDifferences(const Vector3& a, const Vector3& b, bool flags[3]) {
    flags[0] = std::fabs(a.x - b.x) > kTransformTolerance;
    flags[1] = std::fabs(a.y - b.y) > kTransformTolerance;
    flags[2] = std::fabs(a.z - b.z) > kTransformTolerance;
}

}  // namespace lumi_object_manager_transforms_detail

// The new values are compared with those currentObjectMeshing reports, and only settings that
// differ are written. If just the edge value changed, each selected object keeps its own tile
// resolution and switch.
void LumiObjectManager::setMeshingForSelection(bool draft, const double tileResolution[2],
                                               double edgeMeshing, bool meshingOn) {
    using namespace lumi_object_manager_transforms_detail;
    SceneX* scene = currentScene();
    double tile[2] = {0, 0};
    double edge = 0;
    bool on = false;
    // Leaving here or at the comparison below happens before the checkpoint, so a call that
    // changes nothing adds no undo level.
    if (scene == nullptr || !currentObjectMeshing(draft, tile, edge, on)) return;
    const bool tileChanged = std::fabs(tileResolution[0] - tile[0]) >= kTileTolerance ||
                             std::fabs(tileResolution[1] - tile[1]) >= kTileTolerance;
    const bool edgeChanged = edgeMeshing != edge;
    const bool switchChanged = meshingOn != on;
    if (!tileChanged && !edgeChanged && !switchChanged) return;
    // Must come before the first write, as it keeps the objects' state for undo. It takes the
    // whole selection, including members the loop skips.
    checkpointMemberList(selectionMembers(scene), false);
    int cursor = 0;
    while (Object* object = nextSelectedObject(&cursor)) {
        ObjectX* extruded = extrudedOf(object);
        if (extruded == nullptr) continue;
        if (tileChanged) {
            if (draft) {
                extruded->setDraftTileResolution(tileResolution[0], tileResolution[1]);
            } else {
                extruded->setBestTileResolution(tileResolution[0], tileResolution[1]);
            }
            extruded->pushPortSettings();
        }
        if (edgeChanged) {
            if (draft) {
                extruded->setDraftEdgeMeshing(edgeMeshing);
            } else {
                extruded->setBestEdgeMeshing(edgeMeshing);
            }
            extruded->pushPortSettings();
        }
        // The switch has no separate draft and best value, so it is written the same way for
        // either quality.
        if (switchChanged) {
            extruded->setMeshingOn(meshingOn);
            extruded->pushPortSettings();
        }
    }
}

// The angle is not compared with the present one, so each call with a current object takes a
// checkpoint. Unlike meshing, it goes to every selected object of whatever kind.
void LumiObjectManager::setHardShadingForSelection(double angle) {
    using namespace lumi_object_manager_transforms_detail;
    SceneX* scene = currentScene();
    if (scene == nullptr || currentObject() == nullptr) return;
    checkpointMemberList(selectionMembers(scene), false);
    int cursor = 0;
    while (Object* object = nextSelectedObject(&cursor))
        object->setHardShadingAngle(angle, true);
}

// To be called before the transform is written. A null object stands for the whole selection;
// tracks and their nodes are kept in the same level, so one undo covers them together with the
// objects.
void LumiObjectManager::checkpointTransformEdit(Object* object) {
    using namespace lumi_object_manager_transforms_detail;
    SceneX* scene = currentScene();
    if (scene == nullptr) return;
    DynArray<SceneMember*> members(0, 16);
    if (tracks_ != nullptr) {
        std::vector<SceneMember*> tracked;
        tracks_->collectTracksAndNodes(tracked, false);
        for (SceneMember* member : tracked)
            members.append(member);
    }
    if (object != nullptr) {
        members.append(object);
    } else {
        for (int i = 0; i < scene->selectionCount(); ++i)
            members.append(scene->selected(i));
    }
    // With no tracks and nothing selected there is nothing to keep, and no level is made.
    if (!members.isEmpty()) checkpointMemberList(members, false);
}

// The flags come from one reference object and then serve all targets. If the reference stands at
// x 10, y 4 and the transform says x 12, y 4, only the x flag is set, and the other selected
// objects are handled with that same flag although their own y may differ.
void LumiObjectManager::applyTransform(const NodeTransform& transform, Object* object) {
    using namespace lumi_object_manager_transforms_detail;
    Object* reference = object != nullptr ? object : currentObject();
    if (reference == nullptr) return;
    bool moved[3];
    bool turned[3];
    bool scaled[3];
    NodeTransform& own = reference->localTransform();
    // Position is compared in world space, rotation and scale in the object's local transform, so
    // the caller has to pass a world position.
    flagDifferences(worldOrigin(reference), transform.translate(), moved);
    flagDifferences(own.rotate(), transform.rotate(), turned);
    flagDifferences(own.scale(), transform.scale(), scaled);
    bool any = false;
    for (int i = 0; i < 3; ++i)
        any = any || moved[i] || turned[i] || scaled[i];
    if (!any) return;
    // Passes the argument, not the reference: null must reach the checkpoint so that it keeps all
    // the objects written below.
    checkpointTransformEdit(object);
    if (object != nullptr) {
        applyTransformComponents(object, transform, moved, turned, scaled);
        return;
    }
    // The selection is gathered completely before the first object changes, so the writes cannot
    // disturb the walk.
    int cursor = 0;
    std::vector<Object*> selected;
    while (Object* each = nextSelectedObject(&cursor))
        selected.push_back(each);
    for (Object* each : selected)
        applyTransformComponents(each, transform, moved, turned, scaled);
}

void LumiObjectManager::applyTransformComponents(Object* object, const NodeTransform& transform,
                                                 const bool moved[3], const bool turned[3],
                                                 const bool scaled[3]) {
    copyTransformComponents(object, transform, moved, turned, scaled);
}

// Writes the neutral values into the local transforms, so a child ends up relative to its parent
// and not to the world. Nothing is compared first: objects already at these values still get an
// undo level.
void LumiObjectManager::resetSelectedTransforms() {
    SceneX* scene = currentScene();
    if (scene == nullptr || currentObject() == nullptr) return;
    checkpointTransformEdit(nullptr);
    std::vector<Object*> selected;
    int cursor = 0;
    while (Object* object = nextSelectedObject(&cursor))
        selected.push_back(object);
    for (Object* object : selected) {
        NodeTransform& own = object->localTransform();
        own.setTranslate(0, 0, 0);
        own.setRotate(0, 0, 0);
        own.setScale(1, 1, 1);
    }
}
