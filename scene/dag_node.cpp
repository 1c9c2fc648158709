/*
 * Maintains a scene's tree of nodes and the world matrices that follow from it. A link is stored
 * twice, as a name handle in the parent's child list and as the child's parentHandle, and code
 * that moves a node has to change both. reparent() keeps the world placement by rewriting the
 * local matrix; attachWithoutMoving() keeps the local transform, as reading a file needs. World
 * matrices are rebuilt from local ones, up one node's chain or in a single walk over the scene.
 * Upward walks use ChainWalker against cycles, downward walks a set of nodes seen.
 */
#include "scene/dag_node.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/command_io.h"
#include "scene/object.h"
#include "scene/root.h"
#include "scene/scene.h"
#include "scene/scene_x.h"

namespace dag_node_detail {

// nodeOf() casts statically on the strength of this list, so a kind may stand here only if its
// class derives from DAGNode. A node class with a kind not listed is treated as no node at all: it
// resolves neither as parent nor as child.
bool isNodeKind(int32_t kind) {
    return kind == kMemberNode || kind == kMemberObject || kind == kMemberLight ||
           kind == kMemberCamera || kind == kMemberGroup || kind == kMemberRoot;
}

// The node a name entry's value stands for; none for an empty value or another kind of member.
DAGNode* nodeOf(void* value) {
    auto* member = static_cast<SceneMember*>(value);
    if (member == nullptr || !isNodeKind(member->typeId())) return nullptr;
    return static_cast<DAGNode*>(member);
}

// Shifts the later handles down by one, so the order of the children is kept, and empties the last
// slot so that it holds on to no name. The index must lie within the list.
void removeHandleAt(DynArray<NameHandle>& list, int index) {
    const int n = list.count();
    for (int i = index; i + 1 < n; ++i)
        list[i] = std::move(list[i + 1]);
    list[n - 1] = NameHandle();
    list.setCount(n - 1);
}

// Walks a parent chain and notices when it comes round to a node seen before (Brent's method:
// constant memory, every cycle found within twice its length).
class ChainWalker {
  public:
    explicit ChainWalker(const DAGNode* start) : mark_(start) {}
    // False once the node closes a cycle.
    bool step(const DAGNode* node) {
        // Compared before the mark can move, or a node just marked would match itself. On a chain
        // A, B, C, B ... started at A: step(B) marks B, step(C) passes, and the next step(B) meets
        // the mark and returns false.
        if (node == mark_) return false;
        // The mark moves after 1, 3, 7, 15 ... steps. The growing gap lets it land inside a cycle
        // and then stay long enough for the walk to come round to it.
        if (++steps_ == power_) {
            mark_ = node;
            power_ *= 2;
            steps_ = 0;
        }
        return true;
    }

  private:
    const DAGNode* mark_;
    long power_ = 1;
    long steps_ = 0;
};

// Every existing descendant, each before its own descendants, each once (so a damaged hierarchy
// that loops cannot make the walk run for ever).
void collectSubtree(const DAGNode* node, DynArray<DAGNode*>& out) {
    // The start node counts as seen, so it is never part of the result, even when a loop leads
    // back to it.
    std::unordered_set<const DAGNode*> seen{node};
    // Each entry holds a node and the index of its next child to visit; with this stack on the
    // heap, a deep hierarchy cannot exhaust the call stack.
    std::vector<std::pair<const DAGNode*, int>> stack;
    stack.emplace_back(node, 0);
    while (!stack.empty()) {
        auto& top = stack.back();
        const DAGNode* current = top.first;
        if (top.second >= current->childCount(false)) {
            stack.pop_back();
            continue;
        }
        // The index is advanced through the reference here, before the push below, which may
        // reallocate the stack and leave the reference dangling.
        DAGNode* child = current->child(top.second++);
        if (child == nullptr || !seen.insert(child).second) continue;
        out.append(child);
        stack.emplace_back(child, 0);
    }
}

// One handler per flag keyword; a failed read keeps the bit.
template <uint32_t Bit>
int readFlagKeyword(CommandIO* io, CommandEnabler* self) {
    // The bit is a template argument because a handler receives nothing but the io and the node.
    int value = 0;
    if (io->readOnOff(&value) != 0) return -1;
    static_cast<DAGNode*>(self)->setFlag(Bit, value != 0);
    return 0;
}

bool isRotateOrder(const char* order) {
    // Three characters with all three letters present leave no room for a repeat: "zyx" passes,
    // "xxy" fails for want of a z.
    if (std::strlen(order) != 3) return false;
    return std::strchr(order, 'x') != nullptr && std::strchr(order, 'y') != nullptr &&
           std::strchr(order, 'z') != nullptr;
}

void warnRefusedParent(CommandIO* io, const char* parentName, DAGNode* node) {
    noteMemberReadWarning(node,
                          "Warning: Ignoring parent <<%.80s>> of <<%.80s>> at byte %d: it lies "
                          "below the node.",
                          parentName, node->name(), io != nullptr ? io->bytePosition() : -1);
}

}  // namespace dag_node_detail

// The Root is left out, being the node the others are put under. If the name "root" leads to no
// node yet, the new node simply stays without a parent.
DAGNode::DAGNode(Scene* scene, int32_t typeField, const char* name)
    : SceneMember(scene, typeField, name) {
    if (typeField != kMemberRoot) attachUnderRootByName();
}

// The copy takes neither the source's parent nor its children; it goes under the Root. As it has
// no parent before that, reparent() leaves the copied transform as it is.
DAGNode::DAGNode(Scene* scene, int32_t typeField, const char* newName, const DAGNode& source)
    : SceneMember(scene, typeField, newName) {
    flags = source.flags;
    transform.assign(source.transform);
    if (typeField != kMemberRoot) attachUnderRootByName();
}

DAGNode::DAGNode(Scene* scene, int32_t typeField, const DAGNode& source, MergeMode mode)
    : SceneMember(scene, typeField, source, mode) {
    flags = source.flags;
    transform.assign(source.transform);
    if (typeField != kMemberRoot) attachUnderRootByName();
}

DAGNode::~DAGNode() {
    destroy();
}

void DAGNode::attachUnderRootByName() {
    Scene* owner = scene();
    NameTable* table = owner != nullptr ? owner->nameTable() : nullptr;
    if (table == nullptr) return;
    NameHandle rootHandle(table, "root");
    reparent(rootHandle);
}

void DAGNode::destroy() {
    // The destructor calls this as well, so a second call has to do nothing.
    if (destroyed_) return;
    destroyed_ = true;
    Scene* owner = scene();
    if (owner != nullptr && owner->isBeingDestroyed()) {
        // The whole scene goes: neither the children nor the parent outlive it, and the handles
        // of a deleted member resolve to nothing.
        parentHandle.release();
        children = DynArray<NameHandle>(0, 10);
        return;
    }
    // Each surviving child moves one level up and keeps its world placement.
    for (int i = children.count() - 1; i >= 0; --i) {
        if (i >= children.count()) continue;
        DAGNode* child = dag_node_detail::nodeOf(children[i].target());
        if (child != nullptr && child != this) child->reparent(parentHandle);
    }
    // Comes after the children have moved: their world matrices were computed through this node's
    // own parent link, which must hold until then.
    DAGNode* up = parent();
    if (up != nullptr && up != this) up->removeChild(nameHandle());
    parentHandle.release();
    children = DynArray<NameHandle>(0, 10);
}

// The flag keywords have to match those in registerCommands(), or a written file could not be read
// back. The results of single prints are not looked at; the io is asked once at the end whether
// writing failed.
int DAGNode::writeCommands(CommandIO* io) {
    SceneMember::writeCommands(io);
    static const struct {
        const char* keyword;
        uint32_t bit;
    } kFlagLines[] = {
        {"vis", DAGNodeFlags::vis},
        {"solo", DAGNodeFlags::solo},
        {"solo_ghost", DAGNodeFlags::soloGhost},
        {"locked", DAGNodeFlags::locked},
        {"editor_vis", DAGNodeFlags::editorVis},
        {"editor_solo", DAGNodeFlags::editorSolo},
        {"editor_solo_ghost", DAGNodeFlags::editorSoloGhost},
        {"open_hierarchy", DAGNodeFlags::openHierarchy},
        {"link_children", DAGNodeFlags::linkChildren},
    };
    for (const auto& line : kFlagLines)
        io->printLine("%s %d\n", line.keyword, hasFlag(line.bit) ? 1 : 0);
    // Taken through the virtual call, so a class that builds its placement from other fields
    // writes that one instead of the stored transform.
    NodeTransform placement = writtenTransform();
    const Vector3 t = placement.translate();
    const Vector3 r = placement.rotate();
    const Vector3 s = placement.scale();
    const Vector3 o = placement.origin();
    io->printLine("translate %lf %lf %lf\n", t.x, t.y, t.z);
    io->printLine("rotate %lf %lf %lf\n", r.x, r.y, r.z);
    io->printLine("rotateOrder %s\n", placement.rotateOrder());
    io->printLine("scale %lf %lf %lf\n", s.x, s.y, s.z);
    io->printLine("origin %lf %lf %lf\n", o.x, o.y, o.z);
    // The name comes from the handle without asking whether it resolves, so a link to a parent
    // that is not there is written too.
    std::string line = "parent ";
    CommandIO::appendQuoted(line, parentHandle.name());
    line += '\n';
    io->writeText(line);
    return io->writeFailed() ? -1 : 0;
}

NodeTransform DAGNode::writtenTransform() {
    // Taken apart in place, as reading the components does: a copy would search the angles
    // from none.
    NodeTransform& live = localTransform();
    // Decomposed only when stale; components that were set directly are written with the values
    // they were given.
    if (live.componentsStale()) live.decompose();
    return live;
}

// Name, parent and children stay as they are, so a node updated in place keeps its position in the
// hierarchy.
void DAGNode::assignFrom(const DAGNode& other) {
    flags = other.flags;
    transform.assign(other.transform);
}

void DAGNode::worldTransform(NodeTransform& out) {
    // Starts as a copy of the local transform and then has its matrix replaced; the node's own
    // transform is not changed.
    out = transform;
    out.setMatrix(worldMatrix());
}

// Recomputed at each call, at a cost that grows with the depth of the node. It also refreshes the
// caches of the ancestors and can mark Objects among them as changed, so this is more than a read.
Matrix4 DAGNode::worldMatrix() {
    updateWorldMatrix();
    return worldMatrixCache;
}

// The segment is taken into the node's space, rather than the box into the world, so that the box
// stays aligned to the axes as segmentHitsBox() requires.
bool DAGNode::hitsSegment(const Vector3& p0, const Vector3& p1) {
    const Matrix4 inverse = Matrix4::inverseOf(worldMatrix());
    Box3 box;
    localBounds(box, 0);
    return segmentHitsBox(box, Matrix4::transformPoint(inverse, p0),
                          Matrix4::transformPoint(inverse, p1));
}

void DAGNode::boundsWithChildren(Box3& out, int /*quality*/) {
    out = Box3{0, 0, 0, 0, 0, 0};
}

// A point at the node's origin, not an empty box: through worldBounds() a node without its own
// version of this contributes its position, for instance to centerOriginOnDescendants().
void DAGNode::localBounds(Box3& out, int /*quality*/) {
    out = Box3{0, 0, 0, 0, 0, 0};
}

void DAGNode::worldBounds(Box3& out) {
    Box3 local;
    localBounds(local, 0);
    const Matrix4 world = worldMatrix();
    out = Box3{};
    // A rotation can make any corner the outermost one, so all of them are transformed. The result
    // encloses the turned box and may be larger than the contents need.
    for (const Vector3& corner : local.corners())
        out.include(Matrix4::transformPoint(world, corner));
}

void DAGNode::registerCommands() {
    SceneMember::registerCommands();
    // This handler and the ones like it below read all three numbers before they touch the node,
    // so a failed read returns -1 and the old value stays.
    registerCommand("translate", [](CommandIO* io, CommandEnabler* self) {
        double v[3];
        if (io->readVector3(v) != 0) return -1;
        static_cast<DAGNode*>(self)->transform.setTranslate(v[0], v[1], v[2]);
        return 0;
    });
    registerCommand("rotate", [](CommandIO* io, CommandEnabler* self) {
        double v[3];
        if (io->readVector3(v) != 0) return -1;
        static_cast<DAGNode*>(self)->transform.setRotate(v[0], v[1], v[2]);
        return 0;
    });
    registerCommand("rotateOrder", [](CommandIO* io, CommandEnabler* self) {
        char order[7];
        if (io->readToken(order, sizeof order) != 0) return -1;
        // An empty token counts as read and keeps the present order.
        if (order[0] == 0) return 0;
        // x, y and z once each; anything else (a following keyword read in place of a missing
        // value among them) is a bad value.
        if (!dag_node_detail::isRotateOrder(order)) return -1;
        static_cast<DAGNode*>(self)->transform.setRotateOrder(order);
        return 0;
    });
    registerCommand("scale", [](CommandIO* io, CommandEnabler* self) {
        double v[3];
        if (io->readVector3(v) != 0) return -1;
        static_cast<DAGNode*>(self)->transform.setScale(v[0], v[1], v[2]);
        return 0;
    });
    registerCommand("origin", [](CommandIO* io, CommandEnabler* self) {
        double v[3];
        if (io->readVector3(v) != 0) return -1;
        static_cast<DAGNode*>(self)->transform.setOrigin(v[0], v[1], v[2]);
        return 0;
    });
    registerCommand("parent", readParentKeyword);
    using dag_node_detail::readFlagKeyword;
    // "enabled" sets the same bit as "vis"; writeCommands() writes the latter alone.
    registerCommand("enabled", readFlagKeyword<DAGNodeFlags::vis>);
    registerCommand("vis", readFlagKeyword<DAGNodeFlags::vis>);
    registerCommand("solo", readFlagKeyword<DAGNodeFlags::solo>);
    registerCommand("solo_ghost", readFlagKeyword<DAGNodeFlags::soloGhost>);
    registerCommand("locked", readFlagKeyword<DAGNodeFlags::locked>);
    registerCommand("editor_vis", readFlagKeyword<DAGNodeFlags::editorVis>);
    registerCommand("editor_solo", readFlagKeyword<DAGNodeFlags::editorSolo>);
    registerCommand("editor_solo_ghost", readFlagKeyword<DAGNodeFlags::editorSoloGhost>);
    registerCommand("open_hierarchy", readFlagKeyword<DAGNodeFlags::openHierarchy>);
    registerCommand("link_children", readFlagKeyword<DAGNodeFlags::linkChildren>);
}

DAGNode* DAGNode::parent() const {
    return dag_node_detail::nodeOf(parentHandle.target());
}

// The index is not checked here and must lie below childCount(false). The result is null for a
// handle whose member is gone or is no node, so callers have to test it.
DAGNode* DAGNode::child(int i) const {
    return dag_node_detail::nodeOf(children[i].target());
}

int DAGNode::childCount(bool recursive) const {
    if (!recursive) return children.count();
    DynArray<DAGNode*> all;
    dag_node_detail::collectSubtree(this, all);
    // Every child handle counts, also those whose member is gone.
    int count = 0;
    // Adds up the lengths of the lists: a node with children a and b, where a has three children
    // and b none, gives 2 + 3 + 0 = 5.
    count += children.count();
    for (DAGNode* node : all)
        count += node->children.count();
    return count;
}

// Changes this side of the link alone, without looking for a duplicate; the caller has to set the
// child's parentHandle.
void DAGNode::addChild(const NameHandle& handle) {
    children.append(handle);
}

// Takes out the first match and leaves any repeat; a handle that is not in the list changes
// nothing.
void DAGNode::removeChild(const NameHandle& handle) {
    const int at = childIndex(handle);
    if (at >= 0) dag_node_detail::removeHandleAt(children, at);
}

void DAGNode::addChildByName(const char* name) {
    Scene* owner = scene();
    NameTable* table = owner != nullptr ? owner->nameTable() : nullptr;
    if (table == nullptr) return;
    // Appended whether or not the name leads to a member yet.
    children.append(NameHandle(table, name != nullptr ? name : ""));
}

// Moves the node under another parent without moving it in the world. A handle that leads to no
// node, to this node or to one of its descendants is refused silently. Naming the present parent
// again puts the node at the end of that parent's list.
void DAGNode::reparent(const NameHandle& handle) {
    DAGNode* target = dag_node_detail::nodeOf(handle.target());
    if (target == nullptr || target == this) return;
    // Nothing is placed any more in a scene that is being destroyed.
    if (scene() != nullptr && scene()->isBeingDestroyed()) return;
    // A descendant as parent would close a cycle.
    if (isSelfOrAncestorOf(target)) return;
    DAGNode* old = parent();
    // Without an old parent the local matrix is kept and from now on counts relative to the new
    // parent. The constructors depend on this to preserve copied transforms.
    if (old == nullptr) {
        target->addChild(nameHandle());
        parentHandle = handle;
        return;
    }
    // Must be taken before the links change, while it still goes through the old parent. The new
    // local matrix is this one times the inverse of the new parent's: a node at x = 5 in the
    // world, put under an unrotated, unscaled parent at x = 2, gets local x = 3.
    const Matrix4 world = worldMatrix();
    old->removeChild(nameHandle());
    target->addChild(nameHandle());
    parentHandle = handle;
    // Only a real change touches the transform, so stored components stay exactly as written.
    transform.setMatrixIfMoved(Matrix4::multiply(world, Matrix4::inverseOf(target->worldMatrix())));
}

void DAGNode::setParentByName(const char* name) {
    Scene* owner = scene();
    NameTable* table = owner != nullptr ? owner->nameTable() : nullptr;
    if (table == nullptr) return;
    NameHandle handle(table, name != nullptr ? name : "");
    reparent(handle);
}

namespace dag_node_detail {

// A child list whose edits wait: removals of the first live handle naming an entry and appends,
// applied in one pass.
class PendingChildren {
  public:
    // Records the positions of each name entry in list order, so a removal is a hash lookup
    // instead of a scan of the whole list.
    explicit PendingChildren(DynArray<NameHandle>& list) : list_(list) {
        for (int i = 0; i < list.count(); ++i)
            live_[list[i].entry()].push_back(i);
        gone_.assign(static_cast<size_t>(list.count()), 0);
    }
    void removeFirst(const NameHandle& handle) {
        const auto it = live_.find(handle.entry());
        if (it == live_.end() || it->second.empty()) return;
        // Slots are only flagged until apply(), so the positions recorded for the other handles
        // remain valid.
        gone_[static_cast<size_t>(it->second.front())] = 1;
        it->second.pop_front();
    }
    void append(const NameHandle& handle) {
        // Appended handles are numbered on from the original list: after three old entries the
        // first one gets position 3. A later removeFirst() can thus cancel an append, as happens
        // when the same node is handed in twice.
        live_[handle.entry()].push_back(static_cast<int>(gone_.size()));
        gone_.push_back(0);
        appended_.push_back(handle);
    }
    // Closes the gaps in order, then adds the appends that were not cancelled. From a, b, c with b
    // removed and d appended, c moves to slot 1, slot 2 is emptied, and d follows: a, c, d. Meant
    // to run once, since the flags describe the list as it was before.
    void apply() {
        const int n = list_.count();
        int kept = 0;
        for (int i = 0; i < n; ++i) {
            if (gone_[static_cast<size_t>(i)] != 0) continue;
            if (kept != i) list_[kept] = std::move(list_[i]);
            ++kept;
        }
        for (int i = kept; i < n; ++i)
            list_[i] = NameHandle();
        list_.setCount(kept);
        for (size_t k = 0; k < appended_.size(); ++k)
            if (gone_[static_cast<size_t>(n) + k] == 0) list_.append(appended_[k]);
    }

  private:
    DynArray<NameHandle>& list_;
    std::unordered_map<const NameEntry*, std::deque<int>> live_;
    std::vector<uint8_t> gone_;
    std::vector<NameHandle> appended_;
};

}  // namespace dag_node_detail

// Gives the result of calling reparent() for the nodes one after another, but edits each child
// list in one pass at the end, which spares a search and a shift for every node moved out of a
// long list.
void DAGNode::adoptInTurn(std::span<DAGNode* const> nodes) {
    Scene* owner = scene();
    NameTable* table = owner != nullptr ? owner->nameTable() : nullptr;
    if (table == nullptr) return;
    const NameHandle handle(table, name());
    if (dag_node_detail::nodeOf(handle.target()) != this) {
        // The name leads elsewhere (a clash): each node goes where its name lookup leads.
        for (DAGNode* node : nodes)
            if (node != nullptr) node->reparent(handle);
        return;
    }
    std::unordered_map<DAGNode*, std::unique_ptr<dag_node_detail::PendingChildren>> pending;
    auto listOf = [&pending](DAGNode* parent) -> dag_node_detail::PendingChildren& {
        auto& slot = pending[parent];
        // Made at the first edit of a parent's list; that list is then indexed once, however many
        // nodes leave or join it.
        if (!slot) slot = std::make_unique<dag_node_detail::PendingChildren>(parent->children);
        return *slot;
    };
    // None of the nodes moved is an ancestor of this one, so its placement holds throughout;
    // asked for at the first move, as reparent() would ask.
    std::optional<Matrix4> inverse;
    // The steps of reparent(), the parent links set at once so that later placements see them.
    for (DAGNode* node : nodes) {
        if (node == nullptr || node == this) continue;
        if (node->scene() != nullptr && node->scene()->isBeingDestroyed()) continue;
        // Looks at parent links alone, which are up to date here although the child lists are not.
        if (node->isSelfOrAncestorOf(this)) continue;
        DAGNode* old = node->parent();
        if (old == nullptr) {
            listOf(this).append(node->nameHandle());
            node->parentHandle = handle;
            continue;
        }
        // As in reparent(), taken before the parent link is changed.
        const Matrix4 world = node->worldMatrix();
        listOf(old).removeFirst(node->nameHandle());
        listOf(this).append(node->nameHandle());
        node->parentHandle = handle;
        if (!inverse) inverse = Matrix4::inverseOf(worldMatrix());
        node->transform.setMatrixIfMoved(Matrix4::multiply(world, *inverse));
    }
    // Each entry edits the list of a different node, so the arbitrary order of the map does not
    // matter.
    for (auto& [parent, list] : pending)
        list->apply();
}

// Climbs from the other node, so the cost is that node's depth and not the size of the subtree
// below this one. A node counts as its own ancestor here. On a cycle the walk ends with false, by
// which time each node in the cycle has been compared.
bool DAGNode::isSelfOrAncestorOf(const DAGNode* other) const {
    dag_node_detail::ChainWalker walker(other);
    for (const DAGNode* node = other; node != nullptr; node = node->parent()) {
        if (node == this) return true;
        const DAGNode* up = node->parent();
        if (up != nullptr && !walker.step(up)) return false;
    }
    return false;
}

// Changes the link and leaves the local transform, so the node may move in the world. True also
// when the target is the parent already, in which case list order and oldPosition (-1) are
// untouched. Without checkCycle the caller must know that the target does not lie below this node.
bool DAGNode::attachWithoutMoving(const NameHandle& handle, bool checkCycle, int* oldPosition) {
    if (oldPosition != nullptr) *oldPosition = -1;
    DAGNode* target = dag_node_detail::nodeOf(handle.target());
    if (target == nullptr || target == this) return false;
    if (checkCycle && isSelfOrAncestorOf(target)) return false;
    if (target == parent()) return true;
    DAGNode* old = parent();
    if (old != nullptr) {
        // The index is looked up here instead of calling removeChild(), because the caller may
        // want it for putting the node back.
        const int at = old->childIndex(nameHandle());
        if (at >= 0) dag_node_detail::removeHandleAt(old->children, at);
        if (oldPosition != nullptr) *oldPosition = at;
    }
    target->addChild(nameHandle());
    parentHandle = handle;
    return true;
}

// The counterpart of attachWithoutMoving(): takes the previous parent handle and the position
// reported there and puts the node back in its old slot. The transform is not touched, and the
// handle is stored even when it leads to no node.
void DAGNode::restoreParent(const NameHandle& handle, int position) {
    DAGNode* old = parent();
    if (old != nullptr) old->removeChild(nameHandle());
    parentHandle = handle;
    DAGNode* up = parent();
    if (up == nullptr || up == this) return;
    // A negative or too large position means the end of the list. insertAfter() is given the slot
    // before the wanted one, so position 0 becomes -1, the front.
    if (position < 0 || position > up->children.count()) position = up->children.count();
    up->children.insertAfter(nameHandle(), position - 1);
}

int DAGNode::childIndex(const NameHandle& handle) const {
    for (int i = 0; i < children.count(); ++i) {
        if (children[i] == handle) return i;
    }
    return -1;
}

void DAGNode::setFlag(uint32_t bits, bool on) {
    if (on) {
        flags |= bits;
    } else {
        flags &= ~bits;
    }
}

// The bit must be set on this node and on each ancestor below the Root, whose own bit is not
// asked. If the chain turns out to be a cycle, the walk stops and the nodes seen so far decide.
bool DAGNode::inheritedAll(uint32_t bit) const {
    if (!hasFlag(bit)) return false;
    Scene* owner = scene();
    const DAGNode* top = owner != nullptr ? owner->root() : nullptr;
    dag_node_detail::ChainWalker walker(this);
    for (const DAGNode* node = parent(); node != nullptr && node != top; node = node->parent()) {
        if (!walker.step(node)) break;
        if (!node->hasFlag(bit)) return false;
    }
    return true;
}

// One node with the bit is enough, this one or an ancestor below the Root; the Root's own bit does
// not spread to the scene.
bool DAGNode::inheritedAny(uint32_t bit) const {
    if (hasFlag(bit)) return true;
    Scene* owner = scene();
    const DAGNode* top = owner != nullptr ? owner->root() : nullptr;
    dag_node_detail::ChainWalker walker(this);
    for (const DAGNode* node = parent(); node != nullptr && node != top; node = node->parent()) {
        if (!walker.step(node)) break;
        if (node->hasFlag(bit)) return true;
    }
    return false;
}

// Visibility and open hierarchy use inheritedAll(): a single ancestor that is switched off
// switches off everything below it.
bool DAGNode::isVisible(bool inherit) const {
    return inherit ? inheritedAll(DAGNodeFlags::vis) : hasFlag(DAGNodeFlags::vis);
}

bool DAGNode::isEditorVisible(bool inherit) const {
    return inherit ? inheritedAll(DAGNodeFlags::editorVis) : hasFlag(DAGNodeFlags::editorVis);
}

bool DAGNode::isOpenHierarchy(bool inherit) const {
    return inherit ? inheritedAll(DAGNodeFlags::openHierarchy)
                   : hasFlag(DAGNodeFlags::openHierarchy);
}

// The solo, ghost and locked flags use inheritedAny(): set on one node, they reach its whole
// subtree.
bool DAGNode::isSolo(bool inherit) const {
    return inherit ? inheritedAny(DAGNodeFlags::solo) : hasFlag(DAGNodeFlags::solo);
}

bool DAGNode::isSoloGhost(bool inherit) const {
    return inherit ? inheritedAny(DAGNodeFlags::soloGhost) : hasFlag(DAGNodeFlags::soloGhost);
}

bool DAGNode::isLocked(bool inherit) const {
    return inherit ? inheritedAny(DAGNodeFlags::locked) : hasFlag(DAGNodeFlags::locked);
}

bool DAGNode::isEditorSolo(bool inherit) const {
    return inherit ? inheritedAny(DAGNodeFlags::editorSolo) : hasFlag(DAGNodeFlags::editorSolo);
}

bool DAGNode::isEditorSoloGhost(bool inherit) const {
    return inherit ? inheritedAny(DAGNodeFlags::editorSoloGhost)
                   : hasFlag(DAGNodeFlags::editorSoloGhost);
}

bool DAGNode::isRenderable() const {
    // noRender is asked of this node alone and is not inherited, unlike vis. The two flag tests
    // come first and spare the walk up the chain when they already decide.
    return hasFlag(DAGNodeFlags::vis) && !hasFlag(DAGNodeFlags::noRender) && isVisible(true);
}

// Links straight to the Root, without removing the node from an earlier parent's list and without
// touching the transform.
void DAGNode::attachUnderRoot() {
    Scene* owner = scene();
    Root* top = owner != nullptr ? owner->root() : nullptr;
    if (top == nullptr || top == this) return;
    top->addChild(nameHandle());
    parentHandle = top->nameHandle();
}

// Collects the chain upwards, then multiplies downwards from its top, so that each node finds its
// parent's world matrix finished. The caches of all nodes on the chain are filled on the way.
void DAGNode::updateWorldMatrix() {
    // The chain from this node up to (not including) the Root, or to a node without parent.
    DAGNode* chain[64];
    std::vector<DAGNode*> longChain;
    int count = 0;
    DAGNode* node = this;
    DAGNode* top = nullptr;  // the Root above the chain, when the chain ends there
    dag_node_detail::ChainWalker walker(this);
    for (;;) {
        // A node whose parent handle names itself goes under the Root first.
        if (node->parentHandle.target() == static_cast<SceneMember*>(node)) node->attachUnderRoot();
        if (count < 64) {
            chain[count] = node;
        } else {
            if (count == 64) longChain.assign(chain, chain + 64);
            longChain.push_back(node);
        }
        ++count;
        DAGNode* up = node->parent();
        if (up == nullptr || up == node) break;
        if (up->typeId() == kMemberRoot) {
            top = up;
            break;
        }
        // A cycle (which the readers refuse) ends the walk as if the node had no parent.
        if (!walker.step(up)) break;
        node = up;
    }
    auto at = [&](int i) { return count <= 64 ? chain[i] : longChain[static_cast<size_t>(i)]; };
    // The topmost node first, then down the chain.
    DAGNode* last = at(count - 1);
    // The Root's matrix is applied only when the walk really ended at the Root. After a cycle or a
    // missing parent, the topmost node's local matrix serves as its world matrix.
    bool hasParent = last->parent() != nullptr && last->parent() != last;
    Matrix4 world;
    if (hasParent && top != nullptr) {
        // Local on the left, parent on the right, so a point passes through the local matrix
        // first. The order has to agree with reparent(), which solves the same product for the
        // local matrix.
        world = Matrix4::multiply(last->localTransform().matrix(), top->worldMatrix());
    } else {
        world = last->localTransform().matrix();
        hasParent = false;
    }
    last->worldMatrixCache = world;
    // Set at each recompute, without comparing the new matrix with the old one.
    if (hasParent && last->typeId() == kMemberObject)
        static_cast<Object*>(last)->addDirtyBits(ObjectChange::worldMatrix);
    // The topmost node, at count - 1, is done already. A chain of three continues with 1 and then
    // 0, this node; a chain of one skips the loop.
    for (int i = count - 2; i >= 0; --i) {
        DAGNode* n = at(i);
        world = Matrix4::multiply(n->localTransform().matrix(), world);
        n->worldMatrixCache = world;
        if (n->typeId() == kMemberObject)
            static_cast<Object*>(n)->addDirtyBits(ObjectChange::worldMatrix);
    }
}

// Updates the whole scene from the Root down. Each node needs one multiplication with its parent's
// cached matrix, where calling updateWorldMatrix() per node would climb the chain again each time.
void DAGNode::updateWorldMatrices(Scene& scene) {
    Root* top = scene.root();
    if (top == nullptr) return;
    // First, because the Root's children multiply with its cached matrix below.
    top->updateWorldMatrix();
    // The Root's own vis does not hide the scene: only the nodes below it count.
    top->visibleInFrame_ = true;
    // Depth first with a stack of our own: a chain of nodes may be as deep as the scene is large.
    std::vector<DAGNode*> pending{top};
    std::unordered_set<const DAGNode*> seen{top};
    while (!pending.empty()) {
        DAGNode* parent = pending.back();
        pending.pop_back();
        for (int i = 0; i < parent->childCount(false); ++i) {
            DAGNode* node = parent->child(i);
            // A child whose own parent is another node (or a repeated handle) is not this one's.
            if (node == nullptr || node->parent() != parent || !seen.insert(node).second) continue;
            node->worldMatrixCache =
                Matrix4::multiply(node->localTransform().matrix(), parent->worldMatrixCache);
            // Gives what isVisible(true) would, without a walk upwards, because the parent's value
            // was settled before its children are looked at.
            node->visibleInFrame_ =
                node->hasFlag(DAGNodeFlags::vis) && (parent == top || parent->visibleInFrame_);
            if (node->typeId() == kMemberObject)
                static_cast<Object*>(node)->addDirtyBits(ObjectChange::worldMatrix);
            // Pushed only after its matrix and visibility are set, as its children read both.
            pending.push_back(node);
        }
    }
    // Objects the walk did not reach get theirs from their own chain.
    for (int i = 0; i < scene.objectCount(); ++i) {
        Object* object = scene.object(i);
        // Only Objects are caught up here; other nodes out of the Root's reach keep the cache they
        // had.
        if (object != nullptr && seen.count(object) == 0) {
            object->updateWorldMatrix();
            object->visibleInFrame_ = object->isVisible(true);
        }
    }
}

// Moves the origin to the centre of the descendants' bounds without moving anything. Descendants
// spanning 0 to 4 and 6 to 10 along world x unite to 0 to 10 with centre 5; for an unrotated,
// unscaled node at x = 2 the origin becomes x = 3.
void DAGNode::centerOriginOnDescendants(bool flattenZ) {
    if (children.count() == 0) return;
    DynArray<DAGNode*> all;
    dag_node_detail::collectSubtree(this, all);
    // Saved by value before setOrigin(), and put back at the end so that the node and all below it
    // stay where they are.
    const Matrix4 kept = transform.matrix();
    Box3 box;
    for (DAGNode* node : all) {
        Box3 b;
        node->worldBounds(b);
        box.unite(b);
    }
    Vector3 centre = box.center();
    // Flattened while still in world space; in a tilted node the resulting local z need not be 0.
    if (flattenZ) centre.z = 0.0;
    centre = Matrix4::transformPoint(Matrix4::inverseOf(worldMatrix()), centre);
    transform.setOrigin(centre.x, centre.y, centre.z);
    transform.setMatrix(kept);
}

// Narrows the part of the segment, as fractions 0 to 1 of its length, that lies between the two
// box planes of each axis in turn. From x = -1 to x = 3 against a box from 0 to 1, the x axis
// leaves 0.25 to 0.5. A hit is a range that survives all three axes; touching the surface counts,
// and so does a segment wholly inside.
bool segmentHitsBox(const Box3& box, const Vector3& p0, const Vector3& p1) {
    double tmin = 0.0;
    double tmax = 1.0;
    const double mins[3] = {box.xMin, box.yMin, box.zMin};
    const double maxs[3] = {box.xMax, box.yMax, box.zMax};
    for (int axis = 0; axis < 3; ++axis) {
        const double start = p0[axis];
        const double d = p1[axis] - start;
        // Parallel to these planes, where the division below would be by zero: the segment is
        // either outside them for its whole length, or this axis sets no limit.
        if (d == 0.0) {
            if (start < mins[axis] || start > maxs[axis]) return false;
            continue;
        }
        const double t1 = (mins[axis] - start) / d;
        const double t2 = (maxs[axis] - start) / d;
        double nearT = t1 < t2 ? t1 : t2;
        double farT = t1 < t2 ? t2 : t1;
        // Bounds the huge quotients of a nearly parallel segment. 1e20 is still far beyond the end
        // of the segment at 1, so a miss remains a miss.
        if (nearT > 1e20) nearT = 1e20;
        if (farT < -1e20) farT = -1e20;
        if (nearT > tmin) tmin = nearT;
        if (farT < tmax) tmax = farT;
        if (tmax < tmin) return false;
    }
    return true;
}

// Fails only when the name itself cannot be read. A parent that is refused costs a warning at most
// and returns 0, so reading goes on with the node where it was.
int readParentKeyword(CommandIO* io, CommandEnabler* member) {
    auto* node = static_cast<DAGNode*>(member);
    char name[SceneMember::kMaxName + 1];
    if (io->readToken(name, sizeof name) != 0) return -1;
    Scene* owner = node->scene();
    NameTable* table = owner != nullptr ? owner->nameTable() : nullptr;
    if (table == nullptr) return 0;
    NameHandle handle(table, name);
    auto* sceneX = dynamic_cast<SceneX*>(owner);
    DAGNode* target = dag_node_detail::nodeOf(handle.target());
    if (handle.target() == nullptr) {
        // Written before its parent: remembered and attached when the scene block ends.
        if (sceneX != nullptr) sceneX->notePendingParent(node, name);
        return 0;
    }
    // The null name goes with a parent that exists already: this line leaves nothing to wait for.
    if (sceneX != nullptr) sceneX->notePendingParent(node, nullptr);
    if (target == node) {
        noteMemberReadWarning(node,
                              "Warning: Ignoring parent <<%.80s>> of <<%.80s>> at byte %d: it is "
                              "the node itself.",
                              name, node->name(), io->bytePosition());
        return 0;
    }
    // The name does lead to a member here, but to one of a kind that nodeOf() does not accept.
    if (target == nullptr) {
        noteMemberReadWarning(node,
                              "Warning: Ignoring parent <<%.80s>> of <<%.80s>> at byte %d: it is "
                              "not a node.",
                              name, node->name(), io->bytePosition());
        return 0;
    }
    // Settled before the cases below, so that a repeated line costs no walk and leaves nothing for
    // the scene to check later.
    if (target == node->parent()) return 0;
    if (sceneX != nullptr && sceneX->isLoadingBlock() && node->children.count() == 0) {
        // A node without children (as in every file written parents first) lies above nothing,
        // so no walk up the new parent's chain is needed; the scene makes sure no cycle came
        // in by other ways when the block ends.
        int position = -1;
        // A copy, since the attach overwrites parentHandle. Together with the position it is what
        // restoreParent() needs to take the link back.
        const NameHandle previous = node->parentHandle;
        if (node->attachWithoutMoving(handle, false, &position))
            sceneX->noteUncheckedParent(node, previous, position, io->bytePosition());
        return 0;
    }
    // Asked here, ahead of the attach, so that a refusal produces a warning.
    if (node->isSelfOrAncestorOf(target)) {
        dag_node_detail::warnRefusedParent(io, name, node);
        return 0;
    }
    node->attachWithoutMoving(handle);
    return 0;
}

// The block is closed only when the token equals the member's class name; on a mismatch or a
// failed read the result is -1 and the object is not popped.
int readBlockEnd(CommandIO* io, CommandEnabler* member) {
    char token[64];
    if (io->readToken(token, sizeof token) != 0) return -1;
    if (std::strcmp(token, member->className()) != 0) return -1;
    io->popObject();
    return 0;
}
