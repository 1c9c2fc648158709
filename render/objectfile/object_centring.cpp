/*
 * Recentring works in world space and is written back as local transforms. One routine gathers the
 * listed objects with their descendants, refreshes their bounds, takes the combined centre and
 * shifts the topmost listed objects by its negative. It computes every new matrix before storing
 * one, so no result depends on list order. The other routine moves no list of objects: it looks up
 * a set's node by its formatted name and has that node recentre its own origin.
 */
#include "render/objectfile/object_centring.h"

#include <algorithm>
#include <vector>

#include "core/matrix4.h"
#include "core/vector3.h"
#include "scene/dag_node.h"
#include "scene/object.h"
#include "scene/scene_loader.h"
#include "scene/scene_x.h"

namespace object_centring_detail {

// Whether some ancestor of the object is listed too: it then moves with that ancestor.
bool hasListedAncestor(const Object* object, const std::vector<const DAGNode*>& listed) {
    // The walk starts at the parent, so an object never counts as its own ancestor.
    for (const DAGNode* up = object->parent(); up != nullptr; up = up->parent()) {
        if (std::find(listed.begin(), listed.end(), up) != listed.end()) return true;
    }
    return false;
}

}  // namespace object_centring_detail

void centreObjects(const DynArray<Object*>& objects, bool keepDepth) {
    using namespace object_centring_detail;
    if (objects.isEmpty() || objects[0] == nullptr) return;
    auto* scene = dynamic_cast<SceneX*>(objects[0]->scene());
    if (scene == nullptr) return;

    // The listed objects and all their descendants, each bounds brought up to date.
    DynArray<SceneMember*> members(0, 10);
    std::vector<const DAGNode*> listed;
    for (Object* object : objects) {
        if (object == nullptr) continue;
        listed.push_back(object);
        members.append(object);
        DynArray<NameHandle> descendants(0, 10);
        object->collectDescendants(descendants, false);
        for (const NameHandle& handle : descendants) {
            if (auto* member = static_cast<SceneMember*>(handle.target())) members.append(member);
        }
    }
    for (SceneMember* member : members) {
        if (auto* object = dynamic_cast<Object*>(member)) object->updateBounds(kQualityPreview);
    }
    Vector3 m;
    scene->boundsOfMembers(m, members, nullptr);
    // A centre of (4, 2, 6) becomes (4, 2, 0) here, giving a shift of (-4, -2, 0).
    if (keepDepth) m.z = 0.0;
    if (m.x == 0.0 && m.y == 0.0 && m.z == 0.0) return;

    // New local matrices first, from the placements before any object moved.
    const Matrix4 shift = Matrix4::translationMatrix(-m.x, -m.y, -m.z);
    std::vector<std::pair<Object*, Matrix4>> moves;
    for (Object* object : objects) {
        // Shifting a listed child as well as its listed ancestor would displace it twice.
        if (object == nullptr || hasListedAncestor(object, listed)) continue;
        Matrix4 local = Matrix4::multiply(object->worldMatrix(), shift);
        if (DAGNode* up = object->parent()) {
            // Multiplying by the parent's inverse cancels the parent's placement, so the stored
            // local matrix reproduces the shifted world placement.
            local = Matrix4::multiply(local, Matrix4::inverseOf(up->worldMatrix()));
        }
        moves.emplace_back(object, local);
    }
    for (auto& [object, local] : moves)
        object->localTransform().setMatrix(local);
}

int centreObjectSet(SceneX* scene, int set) {
    if (scene == nullptr || set != 0) return -1;
    char name[kSetNameBufferSize];
    formatSetName(set, name, sizeof name);
    auto* node = dynamic_cast<DAGNode*>(scene->findMember(name));
    if (node == nullptr) return -1;
    node->centerOriginOnDescendants(false);
    return 0;
}
