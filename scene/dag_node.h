#pragma once

#include <cstdint>
#include <span>

#include "core/box3.h"
#include "core/dyn_array.h"
#include "core/matrix4.h"
#include "core/name_handle.h"
#include "core/vector3.h"
#include "scene/node_transform.h"
#include "scene/scene_member.h"

// The flag word of a hierarchy node.
struct DAGNodeFlags {
    static constexpr uint32_t noRender = 0x2;  // hidden at the current frame by the tracks
    static constexpr uint32_t vis = 0x10;
    static constexpr uint32_t solo = 0x20;
    static constexpr uint32_t soloGhost = 0x40;
    static constexpr uint32_t locked = 0x80;
    static constexpr uint32_t editorVis = 0x100;
    static constexpr uint32_t editorSolo = 0x200;
    static constexpr uint32_t editorSoloGhost = 0x400;
    static constexpr uint32_t openHierarchy = 0x1000;
    static constexpr uint32_t linkChildren = 0x2000;
    // vis, editor_vis and open_hierarchy.
    static constexpr uint32_t initial = 0x1110;
};

// A scene member in the node hierarchy: a local transform, parent and children
// held by name handles, a flag word, and a world matrix recomputed from the
// parent chain on every request.
class DAGNode : public SceneMember {
  public:
    // Hangs the node under the node named "root" when it exists (the Root itself,
    // type 10, stays parentless).
    DAGNode(Scene* scene, int32_t typeField, const char* name);
    // DAGNode::cloneNamed: as the constructor, then the source's flags and
    // transform; the clone hangs under "root", not under the source's parent.
    DAGNode(Scene* scene, int32_t typeField, const char* newName, const DAGNode& source);
    // DAGNode::copyFrom: the member copy of the merge operations, then as
    // cloneNamed.
    DAGNode(Scene* scene, int32_t typeField, const DAGNode& source, MergeMode mode);
    // Moves every surviving child one level up (keeping its world placement) and
    // leaves the parent.
    ~DAGNode() override;

    // --- SceneMember operations ---

    int writeCommands(CommandIO* io) override;
    int32_t typeId() const override { return kMemberNode; }

    // --- node operations, in slot order ---

    // Copies the flag word and the transform of another node.
    virtual void assignFrom(const DAGNode& other);
    virtual NodeTransform& localTransform() { return transform; }
    // The placement the node's lines hold: the local transform (through the virtual accessor, so
    // that a camera's placement fields are brought in first).
    virtual NodeTransform writtenTransform();
    // A copy of the local transform whose matrix is the world matrix.
    virtual void worldTransform(NodeTransform& out);
    virtual Matrix4 worldMatrix();
    // Whether the world segment p0-p1 crosses the node's local box.
    virtual bool hitsSegment(const Vector3& p0, const Vector3& p1);
    // The box of the node with its children; the base answers the point box at
    // the origin.
    virtual void boundsWithChildren(Box3& out, int quality);
    // The box in local coordinates for quality 0, 1 or 2; the base answers the
    // point box at the origin.
    virtual void localBounds(Box3& out, int quality);
    // The axis-aligned world box of the local box.
    virtual void worldBounds(Box3& out);
    // Registers the node keywords ("name" included).
    virtual void registerCommands();

    // --- hierarchy ---

    // The parent, or none (also when the parent handle names a deleted member).
    DAGNode* parent() const;
    // The i-th child, or none when it was deleted meanwhile; i below
    // childCount(false).
    DAGNode* child(int i) const;
    // Child handles; with recursive, plus the recursive counts of the existing
    // children.
    int childCount(bool recursive) const;
    const NameHandle& childHandle(int i) const { return children[i]; }
    const NameHandle& parentName() const { return parentHandle; }

    void addChild(const NameHandle& handle);
    // Removes the first child handle naming the same entry.
    void removeChild(const NameHandle& handle);
    // The position of the first child handle naming the same entry, or -1.
    int childIndex(const NameHandle& handle) const;
    void addChildByName(const char* name);
    // Moves the node under the named node, keeping its world placement. Nothing
    // for a missing member, the node itself, or one of its descendants.
    void reparent(const NameHandle& handle);
    void setParentByName(const char* name);
    // As setParentByName(name()) on each node in turn, the nodes' placements worked out in the
    // same order, but every child list edited once at the end: re-attaching the children of one
    // node one by one would shift its whole list for each of them.
    void adoptInTurn(std::span<DAGNode* const> nodes);
    // Whether the other node is this node or lies below it.
    bool isSelfOrAncestorOf(const DAGNode* other) const;

    // --- flags ---

    void setFlag(uint32_t bits, bool on);
    bool hasFlag(uint32_t bits) const { return (flags & bits) != 0; }
    uint32_t flagWord() const { return flags; }
    void setVisible(bool on) { setFlag(DAGNodeFlags::vis, on); }
    void setSolo(bool on) { setFlag(DAGNodeFlags::solo, on); }
    void setSoloGhost(bool on) { setFlag(DAGNodeFlags::soloGhost, on); }
    void setLocked(bool on) { setFlag(DAGNodeFlags::locked, on); }
    void setEditorVisible(bool on) { setFlag(DAGNodeFlags::editorVis, on); }
    void setEditorSolo(bool on) { setFlag(DAGNodeFlags::editorSolo, on); }
    void setEditorSoloGhost(bool on) { setFlag(DAGNodeFlags::editorSoloGhost, on); }
    void setOpenHierarchy(bool on) { setFlag(DAGNodeFlags::openHierarchy, on); }

    // With inherit: vis, editor_vis and open_hierarchy must hold on the node and
    // every ancestor below the Root; the others hold when the node or some
    // ancestor has them.
    bool isVisible(bool inherit) const;
    bool isEditorVisible(bool inherit) const;
    bool isOpenHierarchy(bool inherit) const;
    bool isSolo(bool inherit) const;
    bool isSoloGhost(bool inherit) const;
    bool isLocked(bool inherit) const;
    bool isEditorSolo(bool inherit) const;
    bool isEditorSoloGhost(bool inherit) const;
    bool isVisibleInherited() const { return isVisible(true); }
    // vis and not noRender on the node, and visible through its ancestors.
    bool isRenderable() const;
    // isRenderable as of the last DAGNode::updateWorldMatrices: a frame asks every object, and
    // each one's own walk up its parents would make a deep hierarchy cost the square of its depth.
    bool isRenderableInFrame() const {
        return hasFlag(DAGNodeFlags::vis) && !hasFlag(DAGNodeFlags::noRender) && visibleInFrame_;
    }

    // --- geometry ---

    // Recomputes the stored world matrix from the parent chain.
    void updateWorldMatrix();
    // Recomputes the stored world matrix of the scene's Root and of every node below it, parents
    // before children, each from its parent's: the whole tree at the cost of one product a node,
    // where asking each node's worldMatrix() walks its whole parent chain. The scene's objects
    // outside the Root's tree (a damaged file's loops) get theirs from their own chain. The
    // visibility through the ancestors that isRenderableInFrame answers is taken on the same walk.
    static void updateWorldMatrices(Scene& scene);
    const Matrix4& cachedWorldMatrix() const { return worldMatrixCache; }
    // Moves the node's pivot to the centre of its descendants' world box without
    // moving the node.
    void centerOriginOnDescendants(bool flattenZ);

  protected:
    // The children's reparenting and the parent unlinking of the destructor.
    void destroy();

    NodeTransform transform{"trs", "xyz"};
    Matrix4 worldMatrixCache;
    NameHandle parentHandle;
    DynArray<NameHandle> children{0, 10};
    uint32_t flags = DAGNodeFlags::initial;

  private:
    friend class SceneX;
    friend int readParentKeyword(CommandIO* io, CommandEnabler* member);
    void attachUnderRoot();
    void attachUnderRootByName();
    // Moves the node under the named node without changing its local transform; false when the
    // target is missing, the node itself or (with checkCycle) one of its descendants. The node's
    // position in its old parent's children goes to oldPosition (-1 when it had none).
    bool attachWithoutMoving(const NameHandle& handle, bool checkCycle = true,
                             int* oldPosition = nullptr);
    // Puts the node back under a former parent at its former position among the children.
    void restoreParent(const NameHandle& handle, int position);
    bool inheritedAll(uint32_t bit) const;
    bool inheritedAny(uint32_t bit) const;

    bool destroyed_ = false;
    // vis on the node and every ancestor below the Root, as of the last updateWorldMatrices.
    bool visibleInFrame_ = true;
};

// The slab test of a segment p0-p1 against a box; a segment ending exactly on a
// face hits.
bool segmentHitsBox(const Box3& box, const Vector3& p0, const Vector3& p1);

// The handler of the keyword "parent": attaches the node under the named node
// without changing its local transform. A name that no member holds yet is
// remembered by the scene and resolved when its block ends; a descendant (or
// the node itself) is refused with a warning.
int readParentKeyword(CommandIO* io, CommandEnabler* member);

// The handler of "end" in member blocks: pops the stack when the class token
// matches; 0 or -1.
int readBlockEnd(CommandIO* io, CommandEnabler* member);
