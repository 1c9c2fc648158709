#pragma once

#include "scene/dag_node.h"

// A plain node that gathers other nodes.
class Group : public DAGNode {
  public:
    Group(Scene* scene, const char* name);
    // Group::cloneNamed: a new group in the scene under the name with the
    // source's flags and transform, hung under the Root.
    Group(Scene* scene, const char* newName, const Group& source);
    static Group* cloneNamed(Scene* scene, const char* newName, const Group& source);

    NameTable& commandTable() override { return groupTable(); }
    const char* className() const override { return "Group"; }
    int32_t typeId() const override { return kMemberGroup; }
    void markWithDependencies() override { setMarked(1); }
    void registerCommands() override;

  private:
    static NameTable& groupTable();
};
