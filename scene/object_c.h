#pragma once

#include <cstdint>

#include "core/box3.h"
#include "core/dyn_array.h"
#include "core/name_handle.h"
#include "scene/object.h"

// Cluster types.
enum ClusterType : int32_t {
    kClusterNone = 0,
    kClusterFlag = 1,
};

// The cluster object: owns no mesh of its own but gathers member objects of the scene by name and
// stands for them as one object. Its box is the union of its members' boxes; it keeps part
// materials like any object; renaming it carries the new name into its members' names, which
// conventionally start with the cluster's name. It owns its members and deletes them with itself.
// The one concrete cluster is the flag cluster of the simulation library, which supplies the
// geometry outputs, the part mapping for children, "begin"/"end" and its rebuild.
class ObjectC : public Object {
  public:
    ObjectC(Scene* scene, const char* name);
    // ObjectC::cloneNamed: settings and material sets copied (their names interned in this scene
    // when it is another), no members, cluster type None.
    ObjectC(Scene* scene, const char* newName, const ObjectC& source);
    // ObjectC::copyFrom: as the clone, with the material names resolved again in the scene.
    ObjectC(Scene* scene, const ObjectC& source, MergeMode mode);
    // Moves every member object under the Root and deletes it.
    ~ObjectC() override;

    // --- inherited operations ---

    int writeCommands(CommandIO* io) override;
    NameTable& commandTable() override { return clusterTable(); }
    const char* className() const override { return "ObjectC"; }
    // Renames the cluster and every member whose name starts with the old cluster name.
    void setName(const char* name) override;
    void markWithDependencies() override;
    void localBounds(Box3& out, int quality) override;
    void registerCommands() override;
    bool isClosed() override { return true; }
    int availableQuality(int quality) override;
    // None: a cluster has no mesh; the change counter goes through stampOut.
    PackedObjDB* geometryAt(int quality, uint64_t* stampOut) override;
    void collectMaterialNames(DynArray<NameHandle>& list, bool front) override;
    bool hasSameMaterials(int mode, Object* other) override;
    int worldGeometryQuery(void* /*a*/, void* /*b*/) override { return 0; }
    void resetMaterials() override;
    void setMaterialByName(int part, const char* name, bool front) override;
    MaterialSet& displayMaterialSet(bool front) override {
        return front ? displayFrontSet_ : displayBackSet_;
    }
    MaterialSet& materialSet(bool front) override { return front ? frontSet_ : backSet_; }
    PartMaterialStack* materialStackOfElement(int element, bool front, int quality) override;
    // Every element belongs to part 0.
    int elementPart(int /*element*/, bool /*forceFront*/, int /*quality*/) override { return 0; }
    bool needsRebuild(int quality) override;
    int rebuild(int quality) override;
    int updateBounds(int quality) override;
    void boundsAtQuality(Box3& out, int quality) override;
    // Left to the concrete cluster, as is gradients.
    int mapPartIndexOfChild(Object* child, int part) override = 0;

    // --- cluster operations ---

    // The loader's mode-0 merge: object settings, cluster type, change mask, material sets (names
    // resolved in this scene) and angle of another cluster.
    ObjectC& assignCluster(const ObjectC& other);
    // The same with the material sets copied in mode 1.
    ObjectC& assignClusterShared(const ObjectC& other);
    const DynArray<NameHandle>& memberList() const { return members_; }
    void clearMembers() { members_ = DynArray<NameHandle>{0, 10}; }
    // Appends a handle to the name (the member need not exist yet). A name that is the cluster's
    // own, or that of an existing node above it, is refused with a warning: 0 or -1.
    int addMember(const char* name);
    // Empties the list, then appends per member handle the member or none.
    void memberPointers(DynArray<SceneMember*>& list) const;

    int32_t clusterType() const { return clusterType_; }
    void setClusterType(int32_t type) { clusterType_ = type; }
    uint64_t changeCounter() const { return changeCounter_; }
    const Box3& boundsCache() const { return boundsCache_; }

  protected:
    // The change counter's next value; it never becomes 0.
    void advanceChangeCounter();

  private:
    static NameTable& clusterTable();
    void setUpCluster();
    void copySetsFrom(const ObjectC& source, Scene* resolveIn, MergeMode mode);
    ObjectC& assignClusterWith(const ObjectC& other, MergeMode mode);
    // The member object behind a handle, or none (a missing member, another kind, or the cluster
    // itself).
    Object* memberObject(const NameHandle& handle) const;

    Box3 boundsCache_;
    DynArray<NameHandle> members_{0, 10};
    int32_t clusterType_ = kClusterNone;
    MaterialSet frontSet_;
    MaterialSet backSet_;
    MaterialSet displayFrontSet_;
    MaterialSet displayBackSet_;
    uint64_t changeCounter_ = 1;
    // Guard against member lists that lead back to this cluster (directly or through other
    // clusters): the walks stop there instead of recursing without end.
    bool walking_ = false;
    // Set while the destructor runs, so that a member cluster naming this one does not delete it
    // a second time.
    bool destroying_ = false;
};

// The Preview (fallback 20) or Render (fallback 50) smoothness of an old flatness value. A flatness
// of 0 or below, or one that is not a number, gives the fallback.
double smoothnessFromFlatness(double flatness, double fallback);
