#pragma once

#include <cstdint>
#include <vector>

#include "anim/member_read_index.h"
#include "core/command_enabler.h"
#include "core/dyn_array.h"
#include "core/name_handle.h"

class Group;
class Object;
class SceneX;

// The saved record of one element group of a segment: the Group node that stands for the group,
// its member objects in order, the group type and the auto-group flag. Node and members are held
// by name, so renames follow and a group can be copied into another scene.
class AnimGroup : public CommandEnabler {
  public:
    // Finds the Group member of that name in the scene, creating it when there is none.
    AnimGroup(SceneX* scene, const char* name, int32_t groupType);
    AnimGroup(const AnimGroup&) = delete;
    ~AnimGroup() override = default;
    // Takes the other's node, members and type into this group's scene; autoGroup stays.
    AnimGroup& operator=(const AnimGroup& other);

    int writeCommands(CommandIO* io) override;
    NameTable& commandTable() override;
    const char* className() const override { return "AnimGroup"; }

    SceneX* scene() const { return scene_; }
    // Creates a Group member with the recorded name when the node is gone.
    void ensureNode();
    Group* groupNode() const;
    void setGroupNode(Group* node);
    const NameHandle& groupNodeHandle() const { return groupNode_; }

    void members(DynArray<Object*>& out) const;
    int memberCount() const { return static_cast<int>(memberNames_.size()); }
    const NameHandle& memberHandle(int i) const { return memberNames_[static_cast<size_t>(i)]; }
    bool containsMember(const Object* object, int* position) const;
    // 0, or -1 when the object is a member already.
    int addMember(const Object* object);
    void appendMembers(const DynArray<Object*>& objects);
    void setMembers(const DynArray<Object*>& objects);
    void removeMembers(const DynArray<Object*>& objects);
    void removeMembersAndUnparent(const DynArray<Object*>& objects);
    void unparentMembers();
    // Moves the node to the centre of its members' boxes: with reset the node's transform becomes
    // the identity about that centre, otherwise only its translate follows.
    void centreNode(bool reset);
    // For a group read in index mode, whose member names are object positions in `scene`.
    void membersFromIndices(SceneX* scene, DynArray<Object*>& out) const;

    int32_t groupType() const { return groupType_; }
    void setGroupType(int32_t type) { groupType_ = type; }
    bool autoGroup() const { return autoGroup_ != 0; }
    void setAutoGroup(bool on) { autoGroup_ = on ? 1 : 0; }

  private:
    void registerGroupCommands();
    static int readGroupName(CommandIO* io, CommandEnabler* self);
    static int readGroupType(CommandIO* io, CommandEnabler* self);
    static int readAutoGroup(CommandIO* io, CommandEnabler* self);
    static int readGroupObject(CommandIO* io, CommandEnabler* self);
    static int readEnd(CommandIO* io, CommandEnabler* self);

    SceneX* scene_ = nullptr;
    NameHandle groupNode_;
    std::vector<NameHandle> memberNames_;
    MemberReadIndex memberIndex_;  // while the member lines are read
    int32_t groupType_ = 0;        // 1 hard, 0 soft
    uint8_t autoGroup_ = 0;
};
