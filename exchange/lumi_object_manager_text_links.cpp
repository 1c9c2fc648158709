// Text block link-up: every text's characters hang under one text group null named after the
// text, which carries their shared rotation and scale and joins the tracks that animate them.

#include <cmath>
#include <string>
#include <vector>

#include "anim/anim_track.h"
#include "core/alert_message.h"
#include "exchange/lumi_object_manager.h"
#include "objects/object_p.h"
#include "objects/object_x.h"
#include "scene/dag_node.h"
#include "scene/node_transform.h"
#include "scene/object.h"
#include "scene/root.h"
#include "scene/scene_x.h"
#include "text/text_block.h"
#include "timeline/track_manager.h"

namespace lumi_object_manager_text_links_detail {

// The null kind of a text group null.
constexpr int kTextGroupNull = 1;
// How far the characters' rotations and scales may differ and still move onto the group.
constexpr double kAgreement = 0.001;
// IsLinked states.
constexpr int kNeverLinked = 0;
// Set once the characters' common rotation and scale sit on the group; as only never-linked texts
// are tested, the move is not repeated on later calls.
constexpr int kLinked = 1;
constexpr int kNotLinkable = 2;

// Each component is compared on its own and a difference of exactly the tolerance still agrees.
// Angles are plain numbers here, so 0 and a full turn count as different.
bool agree(const Vector3& a, const Vector3& b) {
    return std::fabs(a.x - b.x) <= kAgreement && std::fabs(a.y - b.y) <= kAgreement &&
           std::fabs(a.z - b.z) <= kAgreement;
}

std::string uniqueName(SceneX* scene, const std::string& wanted) {
    return scene->findMember(wanted.c_str()) == nullptr ? wanted : freeMemberName(scene, wanted);
}

// "<x> Block" or "<x> Block.<d>" gives <x>; any other name stays.
std::string withoutBlockSuffix(const std::string& name) {
    // The number goes first and the suffix second: "Title Block.12" becomes "Title Block", then
    // "Title". A name that is nothing but " Block" stays, since cutting it would leave an empty
    // name.
    std::string text = name;
    const size_t dot = text.find_last_of('.');
    if (dot != std::string::npos && dot + 1 < text.size() &&
        text.find_first_not_of("0123456789", dot + 1) == std::string::npos)
        text.erase(dot);
    const std::string suffix = " Block";
    if (text.size() > suffix.size() &&
        text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0)
        return text.substr(0, text.size() - suffix.size());
    // Gives back the untouched name, not the trimmed copy: "Title.12" has no suffix left after its
    // number is cut and must keep the number.
    return name;
}

// Where the characters' group belongs: the node the walk up from the first character stopped
// at, the topmost node passed on the way with its position in the object list, and whether a
// text group null was met.
struct Placement {
    DAGNode* stop = nullptr;
    Object* top = nullptr;
    int position = -1;
    bool found = false;
};

// Climbs from the first character until the node is the root, hangs directly under it, or is a
// text group null. With first under A, A under B and B under the root, A is passed and becomes
// top, and the walk stops at B. A character directly under the root gives itself as top and the
// root as stop.
Placement placementOf(SceneX* scene, Object* first) {
    Placement p;
    p.top = first;
    p.position = scene->indexOfObject(first);
    DAGNode* root = scene->root();
    DAGNode* node = first->parent();
    // A parent chain longer than the object list loops (damaged data).
    for (int steps = 0; node != nullptr && steps <= scene->objectCount(); ++steps) {
        if (node == root || node->parent() == root || isTextBlockNull(node)) break;
        Object* object = asObject(node);
        if (object == nullptr) break;
        p.position = scene->indexOfObject(object);
        p.top = object;
        node = node->parent();
    }
    // A parent chain that ends without reaching the root counts as hanging under the root, so stop
    // can be used as a parent.
    p.stop = node != nullptr ? node : root;
    p.found = isTextBlockNull(p.stop);
    return p;
}

}  // namespace lumi_object_manager_text_links_detail

// Can be called repeatedly: a text whose group is found above its characters and whose link state
// is already decided passes through unchanged.
void LumiObjectManager::linkTextBlocks(bool /*afterCreation*/) {
    using namespace lumi_object_manager_text_links_detail;
    SceneX* scene = currentScene();
    if (scene == nullptr) return;
    int failures = 0;
    // Counting down keeps the indexes still to come valid when a text is deleted on the way; the
    // check below skips an index the shortened list no longer reaches.
    for (int index = scene->textBlockCount() - 1; index >= 0; --index) {
        if (index >= scene->textBlockCount()) continue;
        auto* block = dynamic_cast<TextBlock*>(scene->textBlock(index));
        if (block == nullptr || !block->hasEditorTextBlock()) continue;
        std::vector<ObjectX*> characters;
        collectTextBlockObjects(characters, block);
        // A text without characters has nothing to group, and the steps below rely on a first
        // character.
        if (characters.empty()) {
            delete block;
            continue;
        }
        // Taken before anything is reparented: once the characters hang under the group, the walk
        // would no longer show where they came from.
        const Placement placement = placementOf(scene, characters.front());
        const std::string official = block->officialName(true);
        Object* group = official.empty() ? nullptr : scene->findObject(official.c_str());

        // Also entered when a group of that name exists but does not stand above the first
        // character; that node is then reused and moved instead of a second one being made.
        if (group == nullptr || !placement.found) {
            std::string groupName = official;
            if (official.empty()) {
                const std::string memberName = block->name();
                groupName = memberName;
                block->setOfficialName(withoutBlockSuffix(memberName).c_str());
                // The text gives up its name before the group asks for it. A text "Title" without
                // an official name becomes "Title Block", which leaves "Title" free for the group;
                // asked earlier, the group would collide with the text itself.
                block->setName(uniqueName(scene, memberName + " Block").c_str());
                groupName = uniqueName(scene, groupName);
            }
            if (group == nullptr) {
                group = ObjectP::createNullObject(scene, groupName.c_str(), kTextGroupNull);
            } else {
                group->setName(groupName.c_str());
            }
            // Without a group the text is passed over before any of its characters is moved.
            if (group == nullptr) continue;
            group->setOpenHierarchy(false);
            const Vector3 origin = block->origin();
            group->localTransform().setOrigin(origin.x, origin.y, origin.z);
            // The group leaves the object list first so that it is not listed twice, then goes
            // back in beside the topmost node above the characters.
            if (scene->detachObject(group->name()) != nullptr)
                scene->insertObject(group, placement.position - 1);
            group->reparent(placement.stop->nameHandle());
        }

        if (block->isLinked() == kNeverLinked) {
            ObjectX* first = characters.front();
            bool together = true;
            // All characters move under the group, also when they turn out to disagree. Each is
            // compared with the first one, not with its neighbour, so small differences cannot add
            // up along a long text.
            for (ObjectX* character : characters) {
                character->setParentByName(group->name());
                if (character == first) continue;
                NodeTransform& own = character->localTransform();
                NodeTransform& reference = first->localTransform();
                together = together && agree(own.rotate(), reference.rotate()) &&
                           agree(own.scale(), reference.scale());
            }
            if (together) {
                block->setIsLinked(kLinked);
                const Vector3 groupOrigin = group->localTransform().origin();
                // The group takes rotation and scale from the first character but keeps its own
                // origin, which is read before the assignment overwrites it.
                NodeTransform shared = NodeTransform::fromMatrix(first->localTransform().matrix(),
                                                                 0, 0, 0, "trs", "xyz");
                shared.setOrigin(groupOrigin.x, groupOrigin.y, groupOrigin.z);
                group->localTransform() = shared;
                // The characters keep only their origins. Rotation and scale now come from the
                // group and would otherwise act twice.
                for (ObjectX* character : characters) {
                    const Vector3 own = character->localTransform().origin();
                    NodeTransform plain("trs", "xyz");
                    plain.setOrigin(own.x, own.y, own.z);
                    character->localTransform() = plain;
                }
            } else {
                // The state is stored so that later calls neither test this text nor report it
                // again.
                block->setIsLinked(kNotLinkable);
                ++failures;
            }
        }

        if (!placement.found && tracks_ != nullptr) {
            for (int t = 0; t < scene->animTrackCount(); ++t) {
                auto* track = dynamic_cast<AnimTrack*>(scene->animTrack(t));
                // Only tracks that refer to the topmost node passed on the walk matter, as they
                // are the ones that moved the characters so far.
                if (track == nullptr || !track->refersTo(placement.top, nullptr, -1.0)) continue;
                const DAGNode* trackNode = static_cast<DAGNode*>(track->trackNode().target());
                group->setParentByName(track->trackNode().name());
                tracks_->addObjectsToTrack(t, {group}, placement.top, false, true);
                std::vector<Object*> members(characters.begin(), characters.end());
                const DAGNode* lastMoved = nullptr;
                // Characters linked on an earlier call were not reparented above and may still
                // hang under other nodes. Such a parent moves under the group as a whole and is
                // listed before its character: [a, b] under P becomes [P, a, b], and b is skipped
                // because P was the last one moved.
                for (size_t e = 0; e < members.size(); ++e) {
                    DAGNode* parent = members[e]->parent();
                    if (parent == nullptr || parent == lastMoved) continue;
                    if (parent != scene->root() && parent != trackNode && parent != group) {
                        Object* above = asObject(parent);
                        if (above == nullptr) continue;
                        above->setParentByName(group->name());
                        lastMoved = above;
                        members.insert(members.begin() + static_cast<std::ptrdiff_t>(e), above);
                        // Steps back onto the same character after the insertion; otherwise the
                        // loop would visit it a second time.
                        ++e;
                    } else if (parent == trackNode) {
                        members[e]->setParentByName(group->name());
                        lastMoved = members[e];
                    }
                }
                tracks_->addObjectsToTrack(t, members, group, true, true);
                tracks_->adjustAtPose(false, true, false, nullptr, nullptr, true);
            }
        }
    }
    // One message after the loop, however many texts failed.
    if (failures > 0) alertMessage(kTextBlocksNotLinkedMessage);
}
