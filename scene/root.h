#pragma once

#include "scene/dag_node.h"

// The top node of a scene, named "root". Inside its block the keyword "name"
// names the scene.
class Root : public DAGNode {
  public:
    explicit Root(Scene* scene);

    NameTable& commandTable() override { return rootTable(); }
    const char* className() const override { return "Root"; }
    int32_t typeId() const override { return kMemberRoot; }
    void markWithDependencies() override { setMarked(1); }
    void registerCommands() override;

  private:
    static NameTable& rootTable();
};
