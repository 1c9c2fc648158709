#include "scene/root.h"

#include "core/command_io.h"
#include "scene/scene.h"

namespace root_detail {

// Inside the Root's block, "name" names the scene; a failed read keeps the scene's name.
int readSceneName(CommandIO* io, CommandEnabler* member) {
    char name[SceneMember::kMaxName + 1];
    if (io->readToken(name, sizeof name) != 0) return -1;
    Scene* owner = static_cast<Root*>(member)->scene();
    if (owner != nullptr) owner->setName(name);
    return 0;
}

}  // namespace root_detail

Root::Root(Scene* scene) : DAGNode(scene, kMemberRoot, "root") {
    registerCommands();
}

void Root::registerCommands() {
    DAGNode::registerCommands();
    registerCommand("name", root_detail::readSceneName);
}

NameTable& Root::rootTable() {
    static NameTable table(kCommandTableBuckets);
    return table;
}
