// Selection edits of the object manager: moving the selection to the centre, showing and hiding
// it, and the undo levels the Object Controls panel takes before its edits.

#include <vector>

#include "core/dyn_array.h"
#include "exchange/lumi_object_manager.h"
#include "render/objectfile/object_centring.h"
#include "scene/dag_node.h"
#include "scene/object.h"
#include "scene/root.h"
#include "scene/scene_x.h"
#include "scene/undo_checkpoints.h"
#include "timeline/track_manager.h"

namespace lumi_object_manager_selection_detail {

// Whether an ancestor of the object below the Root is selected; the walk stops at a text block
// null, whose characters move on their own.
bool hasSelectedAncestor(const Object* object, const Root* root) {
    for (const DAGNode* up = object->parent(); up != nullptr && up != root; up = up->parent()) {
        if (isTextBlockNull(up)) return false;
        if (up->isSelected()) return true;
    }
    return false;
}

}  // namespace lumi_object_manager_selection_detail

using namespace lumi_object_manager_selection_detail;

void LumiObjectManager::checkpointSelectionAndTracks() {
    DynArray<SceneMember*> members(0, 16);
    if (tracks_ != nullptr) {
        std::vector<SceneMember*> tracked;
        tracks_->collectTracksAndNodes(tracked, true);
        for (SceneMember* member : tracked)
            members.append(member);
    }
    int cursor = 0;
    while (Object* object = nextSelectedObject(&cursor))
        members.append(object);
    if (!members.isEmpty()) checkpointMemberList(members, false);
}

void LumiObjectManager::moveSelectionToCenter(bool keepDepth) {
    SceneX* scene = currentScene();
    if (scene == nullptr) return;
    if (tracks_ != nullptr) checkpointSelectionAndTracks();
    DynArray<Object*> top(0, 16);
    int cursor = 0;
    while (Object* object = nextSelectedObject(&cursor)) {
        if (isTextBlockNull(object) || hasSelectedAncestor(object, scene->root())) continue;
        top.append(object);
    }
    if (top.isEmpty()) return;
    centreObjects(top, keepDepth);
}

void LumiObjectManager::setSelectionVisible(bool visible) {
    if (currentObject() == nullptr) return;
    DynArray<SceneMember*> members(0, 16);
    for (SceneMember* member : selectionList())
        members.append(member);
    if (!members.isEmpty()) checkpointMemberList(members, false);
    int cursor = 0;
    while (Object* object = nextSelectedObject(&cursor))
        object->setVisible(visible);
}

int LumiObjectManager::partThroughSelectionUnit(Object* object, int part) {
    if (object == nullptr || object->hasFlag(ObjectFlags::selectionOwner)) return part;
    for (DAGNode* up = object->parent(); up != nullptr; up = up->parent()) {
        Object* unit = asObject(up);
        if (unit == nullptr) return part;
        if (unit->hasFlag(ObjectFlags::selectionOwner))
            return unit->mapPartIndexOfChild(object, part);
    }
    return part;
}
