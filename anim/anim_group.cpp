/*
 * Records a group as names in the scene's name table instead of pointers, and looks up the node
 * and the objects whenever they are needed, so callers must expect lookups to fail. Keyword
 * handlers rebuild the record from a saved block, with memberIndex_ filtering repeated member
 * lines while they arrive. Methods that change the member list by another route drop that index
 * first, and the end line drops it when reading is over. When the stream's createMissing() is set,
 * members are written as object positions, which membersFromIndices later turns back into objects.
 */
#include "anim/anim_group.h"

#include <cstring>

#include "core/command_io.h"
#include "objects/object_p.h"
#include "scene/group.h"
#include "scene/object.h"
#include "scene/root.h"
#include "scene/scene_x.h"

namespace anim_group_detail {

// Null stands for a missing scene, an empty handle or a name with no target, so callers can treat
// these cases alike.
Object* resolveObject(SceneX* scene, const NameHandle& handle) {
    if (scene == nullptr || handle.isEmpty() || handle.target() == nullptr) return nullptr;
    return scene->findObject(handle.name());
}

// A null object is accepted so that the result of resolveObject can be passed straight in.
void putUnderRoot(SceneX* scene, Object* object) {
    Root* root = scene->root();
    if (root != nullptr && object != nullptr) object->reparent(root->nameHandle());
}

}  // namespace anim_group_detail

// The scene must not be null, as it is used at once. A Group that already has the name is reused,
// so two records made with one name share a node.
AnimGroup::AnimGroup(SceneX* scene, const char* name, int32_t groupType) : scene_(scene) {
    registerGroupCommands();
    const char* wanted = name != nullptr ? name : "";
    Group* node = scene_->findGroup(wanted);
    if (node == nullptr) node = new Group(scene_, wanted);
    groupType_ = groupType;
    setGroupNode(node);
}

NameTable& AnimGroup::commandTable() {
    static NameTable table(kCommandTableBuckets);
    return table;
}

void AnimGroup::registerGroupCommands() {
    registerCommand("groupName", readGroupName);
    registerCommand("groupType", readGroupType);
    registerCommand("autoGroup", readAutoGroup);
    registerCommand("groupObject", readGroupObject);
    registerCommand("end", readEnd);
}

int AnimGroup::writeCommands(CommandIO* io) {
    io->printLine("groupName %s\n", CommandIO::quoted(groupNode_.name()).c_str());
    // A type other than 0 is written as "hard" and reads back as 1.
    io->printLine("groupType \"%s\"\n", groupType_ != 0 ? "hard" : "soft");
    io->printLine("autoGroup %d\n", autoGroup_ != 0 ? 1 : 0);
    for (const NameHandle& member : memberNames_) {
        // In this mode the member at object position 12 is written as "12" in place of its name.
        if (io->createMissing())
            io->printLine("groupObject \"%d\"\n", scene_->indexOfObjectByName(member.name()));
        else
            io->printLine("groupObject %s\n", CommandIO::quoted(member.name()).c_str());
    }
    return 0;
}

// The handle still supplies the recorded name after its target has gone, and that name is what the
// replacement is created under.
void AnimGroup::ensureNode() {
    if (groupNode() != nullptr) return;
    setGroupNode(new Group(scene_, groupNode_.name()));
}

Group* AnimGroup::groupNode() const {
    if (groupNode_.isEmpty() || groupNode_.target() == nullptr) return nullptr;
    return scene_->findGroup(groupNode_.name());
}

void AnimGroup::setGroupNode(Group* node) {
    if (node == nullptr)
        groupNode_.release();
    else
        groupNode_ = NameHandle(scene_->nameTable(), node->name());
}

void AnimGroup::members(DynArray<Object*>& out) const {
    out.setCount(0);
    // A member that cannot be resolved is appended as null, which keeps positions in out equal to
    // those of memberHandle(). Callers must check entries.
    for (const NameHandle& member : memberNames_)
        out.append(anim_group_detail::resolveObject(scene_, member));
}

bool AnimGroup::containsMember(const Object* object, int* position) const {
    if (position != nullptr) *position = -1;
    if (object == nullptr) return false;
    for (size_t i = 0; i < memberNames_.size(); ++i) {
        // Handles are compared, not resolved objects, so no scene lookup takes place.
        if (memberNames_[i] == object->nameHandle()) {
            if (position != nullptr) *position = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

int AnimGroup::addMember(const Object* object) {
    // The index describes the list as the reading handler built it, so it is discarded before the
    // list changes here.
    memberIndex_.drop();
    if (object == nullptr || containsMember(object, nullptr)) return -1;
    memberNames_.emplace_back(scene_->nameTable(), object->name());
    return 0;
}

// Null entries are skipped but duplicates are not looked for, unlike in addMember: an object
// passed twice is held twice.
void AnimGroup::appendMembers(const DynArray<Object*>& objects) {
    memberIndex_.drop();
    for (int i = 0; i < objects.count(); ++i)
        if (objects[i] != nullptr)
            memberNames_.emplace_back(scene_->nameTable(), objects[i]->name());
}

void AnimGroup::setMembers(const DynArray<Object*>& objects) {
    memberIndex_.drop();
    memberNames_.clear();
    appendMembers(objects);
}

void AnimGroup::removeMembers(const DynArray<Object*>& objects) {
    memberIndex_.drop();
    // Going from the back means an erase shifts only entries already visited. Repeated entries of
    // one object are all removed.
    for (size_t i = memberNames_.size(); i-- > 0;) {
        for (int k = 0; k < objects.count(); ++k) {
            if (objects[k] != nullptr && memberNames_[i] == objects[k]->nameHandle()) {
                memberNames_.erase(memberNames_.begin() + static_cast<std::ptrdiff_t>(i));
                // Entry i is gone after the erase, so comparing it with further objects would look
                // at a different entry or past the end.
                break;
            }
        }
    }
}

// A non-null object is moved under the root even if it is not a member. For each one passed, at
// most one entry is removed, the first match.
void AnimGroup::removeMembersAndUnparent(const DynArray<Object*>& objects) {
    memberIndex_.drop();
    for (int k = 0; k < objects.count(); ++k) {
        Object* object = objects[k];
        if (object == nullptr) continue;
        anim_group_detail::putUnderRoot(scene_, object);
        int at = -1;
        if (containsMember(object, &at))
            memberNames_.erase(memberNames_.begin() + static_cast<std::ptrdiff_t>(at));
    }
}

// The member list itself stays as it is; members that cannot be resolved are passed over.
void AnimGroup::unparentMembers() {
    for (const NameHandle& member : memberNames_)
        anim_group_detail::putUnderRoot(scene_, anim_group_detail::resolveObject(scene_, member));
}

void AnimGroup::centreNode(bool reset) {
    Group* node = groupNode();
    if (node == nullptr) return;
    DynArray<SceneMember*> list(0, 10);
    for (const NameHandle& member : memberNames_) {
        Object* object = anim_group_detail::resolveObject(scene_, member);
        if (object != nullptr) list.append(object);
    }
    Vector3 centre;
    scene_->boundsOfMembers(centre, list, nullptr);
    NodeTransform& transform = node->localTransform();
    if (reset) {
        transform.reset();
        transform.setOrigin(centre.x, centre.y, centre.z);
    } else {
        // The translate is replaced, not added to: an origin of (1, 0, 0) and a centre of (4, 0,
        // 0) set it to (3, 0, 0).
        const Vector3 origin = transform.origin();
        transform.setTranslate(centre.x - origin.x, centre.y - origin.y, centre.z - origin.z);
    }
}

// Results are appended and out is not cleared first, unlike in members(). Names that are not
// numbers, positions outside the scene and empty positions are skipped, so the count can be
// smaller than memberCount().
void AnimGroup::membersFromIndices(SceneX* scene, DynArray<Object*>& out) const {
    for (const NameHandle& member : memberNames_) {
        char* end = nullptr;
        const char* text = member.name();
        const long i = std::strtol(text, &end, 10);
        // strtol leaves end at the start of the text when it finds no number; without this test
        // such a name would count as position 0.
        if (end == text) continue;
        if (i >= 0 && i < scene->objectCount()) {
            Object* object = scene->object(static_cast<int>(i));
            if (object != nullptr) out.append(object);
        }
    }
}

// Handles are made anew in this scene's name table, as the other group may belong to a different
// scene.
AnimGroup& AnimGroup::operator=(const AnimGroup& other) {
    if (this == &other) return *this;
    Group* otherNode = other.groupNode();
    const char* nodeName = other.groupNode_.name();
    if (otherNode == nullptr) {
        // When the other's node is missing its name alone is taken over, and ensureNode() can
        // create the node later.
        groupNode_ = NameHandle(scene_->nameTable(), nodeName);
    } else if (other.scene_ == scene_) {
        groupNode_ = other.groupNode_;
    } else {
        // A node missing here is cloned from the other's under the same name.
        const NameEntry* here = scene_->nameTable()->find(nodeName);
        if (here == nullptr || here->value == nullptr)
            Group::cloneNamed(scene_, nodeName, *otherNode);
        // The handle is taken after the clone, when the name has its member. The clone's pointer
        // is not kept, because the node is found by name.
        groupNode_ = NameHandle(scene_->nameTable(), nodeName);
    }
    memberIndex_.drop();
    memberNames_.clear();
    // Member objects are not cloned. A name with no object in this scene stays in the list and
    // resolves to null.
    for (const NameHandle& member : other.memberNames_)
        memberNames_.emplace_back(scene_->nameTable(), member.name());
    groupType_ = other.groupType_;
    return *this;
}

int AnimGroup::readGroupName(CommandIO* io, CommandEnabler* self) {
    auto* group = static_cast<AnimGroup*>(self);
    char name[256];
    if (io->readToken(name, sizeof name) != 0) return -1;
    Group* node = group->scene_->findGroup(name);
    if (node == nullptr) {
        // Without createMissing() an unknown group name is skipped as a success, and the node
        // chosen earlier remains.
        if (!io->createMissing()) return 0;
        node = new Group(group->scene_, name);
    }
    group->setGroupNode(node);
    return 0;
}

int AnimGroup::readGroupType(CommandIO* io, CommandEnabler* self) {
    char word[256];
    if (io->readToken(word, sizeof word) != 0) return -1;
    // Words other than "hard" read as soft without an error.
    static_cast<AnimGroup*>(self)->groupType_ = std::strcmp(word, "hard") == 0 ? 1 : 0;
    return 0;
}

int AnimGroup::readAutoGroup(CommandIO* io, CommandEnabler* self) {
    int value = 0;
    if (io->readOnOff(&value) != 0) return -1;
    static_cast<AnimGroup*>(self)->autoGroup_ = value != 0 ? 1 : 0;
    return 0;
}

int AnimGroup::readGroupObject(CommandIO* io, CommandEnabler* self) {
    auto* group = static_cast<AnimGroup*>(self);
    char name[256];
    if (io->readToken(name, sizeof name) != 0) return -1;
    Object* object = group->scene_->findObject(name);
    if (object == nullptr) {
        // An unknown member is dropped silently unless createMissing() is set. Then an ObjectP is
        // created under the token, which for a block written by position is a number such as "12".
        if (!io->createMissing()) return 0;
        object = new ObjectP(group->scene_, name);
    }
    NameHandle handle(group->scene_->nameTable(), object->name());
    if (group->memberIndex_.addIfNew(group->memberNames_, handle))
        group->memberNames_.push_back(std::move(handle));
    return 0;
}

int AnimGroup::readEnd(CommandIO* io, CommandEnabler* self) {
    char token[64];
    if (io->readToken(token, sizeof token) != 0) return -1;
    if (std::strcmp(token, self->className()) != 0) return -1;
    static_cast<AnimGroup*>(self)->memberIndex_.drop();
    io->popObject();
    return 0;
}
