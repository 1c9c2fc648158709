/*
 * Implements a node that only gathers others: both constructors register its block commands and
 * set the "trs" transform order.
 */
#include "scene/group.h"

Group::Group(Scene* scene, const char* name) : DAGNode(scene, kMemberGroup, name) {
    registerCommands();
    transform.setTransformOrder("trs");
}

Group::Group(Scene* scene, const char* newName, const Group& source)
    : DAGNode(scene, kMemberGroup, newName, source) {
    registerCommands();
    transform.setTransformOrder("trs");
}

Group* Group::cloneNamed(Scene* scene, const char* newName, const Group& source) {
    return new Group(scene, newName, source);
}

void Group::registerCommands() {
    DAGNode::registerCommands();
    registerCommand("end", readBlockEnd);
}

NameTable& Group::groupTable() {
    // One table shared by every group, built on first use.
    static NameTable table(kCommandTableBuckets);
    return table;
}
