#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/box3.h"
#include "core/dyn_array.h"
#include "core/matrix4.h"
#include "core/name_handle.h"
#include "core/vector3.h"
#include "scene/dag_node.h"
#include "scene/merge_mode.h"
#include "scene/object_services.h"

class CommandIO;
class DisplayGeometry;
class ObjectRayStructure;
class OutputPort;
class PackedObjDB;
class Settings;

// Quality levels of object geometry.
enum ObjectQuality : int {
    kQualityPreview = 0,
    kQualityRender = 1,
    kQualityPreview2D = 2,
};

// The object flag word (Object::setFlag, Object::hasFlag).
struct ObjectFlags {
    static constexpr uint32_t backMaterial = 0x1;  // elements take the back material index
    static constexpr uint32_t warpMediaA = 0x2;    // with warpMediaB: not drawn by the views
    static constexpr uint32_t warpMediaB = 0x4;
    static constexpr uint32_t selectionOwner = 0x8;  // clicks on descendants select this object
    static constexpr uint32_t animated = 0x10;       // kept by the animation evaluation
    static constexpr uint32_t hasFragments = 0x20;   // split; the fragments are children
    static constexpr uint32_t isFragment = 0x40;
    static constexpr uint32_t fragmentsShown = 0x80;  // with hasFragments: hidden, fragments shown
    static constexpr uint32_t materialOwner = 0x100;  // material edits of descendants land here
    static constexpr uint32_t initial = 0x188;
};

// Change mask bits (Object::changeMask). Subclasses add their own.
struct ObjectChange {
    static constexpr uint32_t geometrySettings = 0x1;
    static constexpr uint32_t boundsStale = 0x2;  // the cluster's cached box
    static constexpr uint32_t materials = 0x4;
    static constexpr uint32_t worldMatrix = 0x8;   // set when the world matrix is recomputed
    static constexpr uint32_t renderBuild = 0x10;  // the current build is the Render build
    static constexpr uint32_t warps = 0x20;
};

// The material every new part stack names.
inline constexpr char kDefaultMaterialName[] = "defaultMtl";
// Parts of an object: 0 to 5.
inline constexpr int kMaxPartIndex = 5;

// The process-wide default hard-shading angle (degrees), 40 until the preferences set it; a new
// object copies it.
double hardShadingAngleDefault();
void setHardShadingAngleDefault(double angle);

// The base of every renderable node: extruded objects, primitives and clusters. On top of the node
// it keeps the part materials (front and back sets with display copies, stored by the
// subclasses), fragment bookkeeping, the change mask and flag word, the smoothness values and
// hard-shading angle that the subclasses feed into their geometry ports, the ray-tracing
// transforms, and the box queries. Its geometry comes from the subclasses.
class Object : public DAGNode {
  public:
    // The fifteen output ports every object owns and their requests. They need the mesh store,
    // so they are defined in the objects library, which hands them to new objects through the
    // port factory of the object services.
    class BoundsPort;
    class DisplayGeometryPort;
    class WorldVertexPort;
    class WorldNormalPort;
    class GradientsPort;
    class ObjectDynPort;
    class DisplayGeometrySettings;
    class WorldCoordinateSettings;
    class ObjectDynSettings;

    // When the fifteen ports of the port factory are made: all with the object, or the five of a
    // quality level when one of them is first asked for (createOwnPortsOfQuality), so that an
    // object never shown or rendered at a level carries none of its ports.
    enum class OwnPorts { kWithTheObject, kPerQualityOnFirstUse };

    // Defaults everywhere; the node links its children and starts with a closed hierarchy.
    Object(Scene* scene, const char* name, OwnPorts ports = OwnPorts::kWithTheObject);
    // Object::cloneNamed: the node clone, defaults, then assignObject (source).
    Object(Scene* scene, const char* newName, const Object& source,
           OwnPorts ports = OwnPorts::kWithTheObject);
    // Object::copyFrom: the node copy into the scene, defaults, then assignObject (source); the
    // fragment count and index are kept as well.
    Object(Scene* scene, const Object& source, MergeMode mode,
           OwnPorts ports = OwnPorts::kWithTheObject);
    // Leaves the selection first; frees the ray tree.
    ~Object() override;

    // --- inherited operations ---

    // The node lines, the fragment lines and the hard-shading angle.
    int writeCommands(CommandIO* io) override;
    int32_t typeId() const override { return kMemberObject; }
    // qualityBounds: the local box of the effective quality (children not included).
    void boundsWithChildren(Box3& out, int quality) override;
    // The node keywords and the fragment keywords.
    void registerCommands() override;
    using DAGNode::worldBounds;

    // --- object operations, in slot order ---

    // Copies every front and then back stack into the display sets; change bits 0x4 and 0x1;
    // pushes settings and re-wires ports.
    virtual void commitMaterials();
    // Every front top item's transform becomes its reference transform.
    virtual void keepMappingTransforms();
    // Fits every front top item's mapping to the object's Preview world box, then commits.
    virtual void fitMaterialsToObject();
    // Some front top item is projected, carries a transform or is tiled.
    virtual bool materialsNeedMapping();
    // The output of the Gradients port of the quality.
    virtual void* gradients(int quality) = 0;
    virtual void updateWorldSettings(int quality);
    virtual void setSmoothingAngle(double angle, bool on);
    // Copies the node part and the object settings of another object (not the fragment counts,
    // the change mask, the snapshot, the warps or the ray tree).
    virtual void assignObject(const Object& other);
    // Stores the angle; with recomputeNow the Preview normals are recomputed and that geometry is
    // returned (none otherwise). Pushes settings and sets change bit 0x1.
    virtual PackedObjDB* setHardShadingAngle(double angle, bool recomputeNow);
    virtual void reservedObjectHook1(int argument);
    virtual bool isClosed() = 0;
    // The quality to draw when the requested quality's geometry is stale.
    virtual int availableQuality(int quality) = 0;
    // The mesh of the quality, and through stampOut (when given) the timestamp of the port that
    // holds it.
    virtual PackedObjDB* geometryAt(int quality, uint64_t* stampOut) = 0;
    virtual void keepMaterialSnapshot();
    virtual MaterialSet& materialSnapshot();
    // Empties the list, then appends the material names of every stack of the front (true) or
    // back (false) set.
    virtual void collectMaterialNames(DynArray<NameHandle>& list, bool front) = 0;
    virtual bool hasSameMaterials(int mode, Object* other) = 0;
    virtual int worldGeometryQuery(void* a, void* b) = 0;
    // "defaultMtl" on every part of both sets.
    virtual void resetMaterials() = 0;
    virtual bool planarMappingOn() const { return planarMappingOn_; }
    virtual void setPlanarMappingOn(bool on) { planarMappingOn_ = on; }
    virtual Vector3 planarScale() const { return planarScale_; }
    virtual void setPlanarScale(double x, double y, double z) { planarScale_ = {x, y, z}; }
    virtual Vector3 planarOffset() const { return planarOffset_; }
    virtual void setPlanarOffset(double x, double y, double z) { planarOffset_ = {x, y, z}; }
    // v unchanged with planar mapping off; otherwise v / scale (v itself for a scale below 1e-5
    // in size) minus the offset.
    virtual double planarX(double v) const;
    virtual double planarY(double v) const;
    virtual bool inheritsMapping() const { return inheritsMapping_; }
    virtual void setInheritsMapping(bool on) { inheritsMapping_ = on; }
    virtual int mapPartIndexOfChild(Object* child, int part);
    virtual void setMaterialByName(int part, const char* name, bool front) = 0;
    virtual void setMaterialOfChild(Object* child, int part, const char* name, bool front);
    virtual MaterialSet& displayMaterialSet(bool front) = 0;
    virtual MaterialSet& materialSet(bool front) = 0;
    // The part's stack, creating "defaultMtl" stacks up to it; none for a part outside 0-5.
    virtual PartMaterialStack* materialStack(int part, bool front);
    virtual PartMaterialStack* materialStackOfElement(int element, bool front, int quality) = 0;
    virtual int elementPart(int element, bool forceFront, int quality) = 0;
    virtual Vector3 elementNormal(int element, int quality);
    virtual bool needsRebuild(int quality) = 0;
    virtual int rebuild(int quality);
    // Moves the pivot to the centre of the listed members (the descendants when members is
    // none; the object itself for an empty list) and, with a list, hangs them under this object.
    virtual void pivotToCentre(Vector3& centreOut, const DynArray<NameHandle>* members);
    virtual int updateBounds(int quality);
    virtual void boundsAtQuality(Box3& out, int quality) = 0;
    virtual void previewBounds(Box3& out);
    // The hierarchy box re-expressed about the pivot: x and z centred, y from 0 to the height,
    // with the centre at half height (a null without children gives the point of its pivot and
    // leaves the centre as it was). A text character without plain answers with a box from its
    // typographic metrics instead; plain asks every object for the ordinary box.
    virtual void boundsAroundPivot(Box3& out, Vector3& centreOut, bool plain);
    virtual int effectiveQuality(int quality);
    // The DisplayGeometry port's output for the quality, after passing it the settings (when
    // given); none when the object has no such port or it fails.
    virtual DisplayGeometry* displayGeometry(int quality, const Settings* settings);
    virtual void reservedObjectHook2(int a, int b);
    virtual uint32_t changeMask() const { return changeMask_; }
    virtual bool hasChangeBits(uint32_t bits) const { return (changeMask_ & bits) != 0; }
    virtual void addDirtyBits(uint32_t bits) { changeMask_ |= bits; }
    virtual void clearChangeBits(uint32_t bits) { changeMask_ &= ~bits; }
    virtual void selectOutline();
    virtual void setSmoothness(double v);
    virtual void setSmoothnessPreview(double v);
    virtual void setSmoothnessRender(double v);
    // The world box of the local box (for a null object, around its pivot).
    virtual void snapBounds(Box3& out, int quality);
    virtual bool reservedObjectQuery();
    virtual void deselectOutline(bool on);
    virtual void selectHook(bool notify);

    // Questions the primitive object answers about itself (null type NULL or GROUP_NULL, and such
    // a null carrying a text block's characters); false for every other object.
    virtual bool isPrimitiveKind12or13() const { return false; }
    virtual bool isPrimitiveKind12or13Flagged() const { return false; }
    // Whether the vector views can edit the object's outline; only extruded objects have one.
    virtual bool isEditable() const { return false; }

    // --- plain operations ---

    int subkind() const { return subkind_; }
    uint32_t objectFlags() const { return objectFlags_; }
    // The object flag word; these hide the node's flag operations (call DAGNode::setFlag for
    // those).
    void setFlag(uint32_t bits, bool on);
    bool hasFlag(uint32_t bits) const { return (objectFlags_ & bits) != 0; }

    double hardShadingAngle() const { return hardShadingAngle_; }
    double smoothness() const { return smoothness_; }
    double smoothnessPreview() const { return smoothnessPreview_; }
    double smoothnessRender() const { return smoothnessRender_; }
    int fragmentCount() const { return fragmentCount_; }
    int fragmentIndex() const { return fragmentIndex_; }
    void setFragmentCount(int n) { fragmentCount_ = n; }
    void setFragmentIndex(int i) { fragmentIndex_ = i; }
    double opacity() const { return opacity_; }
    void setOpacity(double v) { opacity_ = v; }
    int elementGrouping() const { return elementGrouping_; }
    void setElementGrouping(int v) { elementGrouping_ = v; }
    bool clusterPiece() const { return clusterPiece_; }
    void setClusterPiece(bool on) { clusterPiece_ = on; }
    Vector3 panelVector() const { return panelVector_; }
    void setPanelVector(const Vector3& v) { panelVector_ = v; }
    const Matrix4& animationMatrix() const { return animationMatrix_; }
    void setAnimationMatrix(const Matrix4& m) { animationMatrix_ = m; }
    const WarpList& warpInstances() const { return warpInstances_; }
    bool displayRebuildRequested() const { return displayRebuildRequested_; }
    void requestDisplayRebuild(bool on) { displayRebuildRequested_ = on; }
    ObjectRayStructure* rayStructure() const { return rayStructure_; }
    const DynArray<Box3>& elementBoxes() const { return elementBoxes_; }
    bool worldIsIdentity() const { return worldIsIdentity_; }
    bool worldScaled() const { return worldScaled_; }
    // The identity until updateRayTransforms.
    const Matrix4& rayWorldMatrix() const { return rayTransforms().world; }
    const Matrix4& rayWorldRotation() const { return rayTransforms().worldRotation; }
    const Matrix4& rayInverseMatrix() const { return rayTransforms().inverse; }
    const Matrix4& rayInverseRotation() const { return rayTransforms().inverseRotation; }

    // Takes ownership of one of the object's own ports; the port factory hands them in in
    // construction order, and they are destroyed in reverse order with the object.
    void adoptPort(std::unique_ptr<OutputPort> port);
    // The port factory's five ports of the quality level (kOnFirstUse objects).
    void createOwnPortsOfQuality(int quality);
    int ownPortCount() const { return static_cast<int>(ownPorts_.size()); }

    // --- ray tracing, picking and volume tests (through the object geometry services) ---

    // The ray-tracing matrices from the world transform.
    void updateRayTransforms();
    // The ray structure over the Render elements for the ray tracer (none without Render geometry
    // or without a builder); the object keeps it until the next bounds computation.
    ObjectRayStructure* buildRayStructure(const Settings* settings);
    // One world box per Render element, filling the Render geometry's world-space copy.
    void buildElementBoxes();
    // Frees the ray tree and the Render geometry's ray data; the element boxes are emptied.
    void dropRayStructure();
    // The nearest element that the segment meets before tInOut (callers start it at 1.0).
    // segment holds two points, in object space when segmentIsLocal, else in world space. The
    // optional outputs describe the hit point of a triangle hit.
    bool hitAlongRay(const Vector3 segment[2], int& elementOut, double& tInOut,
                     Vector3* hitPointOut, Vector3* texCoordOut, Vector3* normalOut,
                     bool segmentIsLocal, bool usePreview2D);
    // Whether the Preview mesh reaches into the volume of the eight corners (near face 0-3, far
    // face 4-7), given in object space when cornersAreLocal, else in world space.
    bool touchesVolume(const Vector3 corners[8], bool cornersAreLocal);
    // The last step of every mesh build of the subclasses' geometry ports: keeps the mesh's
    // unprojected texture coordinates per part, maps every vertex through the top item of its
    // part's stack (or of the ancestor whose mapping the part inherits) and repairs the seams of
    // wrapping projections. Where no coordinate moved, no unprojected copy is kept.
    void projectTextureCoordinates(PackedObjDB& mesh);

    // A fragment is drawn only when its parent shows fragments; any other object unless it has
    // fragments and shows them.
    bool isDrawn() const;
    // The node below the Root on the way up (the object itself for the Root); none when the
    // climb does not reach the Root.
    DAGNode* topLevelAncestor();
    bool isTopLevel() { return topLevelAncestor() == this; }
    bool isTopLevelPrimitive() { return subkind_ == 1 && isTopLevel(); }

    // True for Render when the mask lacks 0x10, for Preview and Preview2D when it has it.
    static bool qualityMismatch(int quality, uint32_t mask);

    // The display stack of the part, creating "defaultMtl" stacks up to it; none outside 0-5.
    PartMaterialStack* drawMaterialStack(int part, bool front);
    // Extend the set with empty stacks up to the part, then store a copy of the stack (when
    // given). A negative part changes nothing.
    void setDrawMaterialStack(int part, const PartMaterialStack* stack, bool front);
    void setMaterialStack(int part, const PartMaterialStack* stack, bool front);
    // The part's stack without creating anything; none when the set has no such part.
    PartMaterialStack* existingMaterialStack(int part, bool front);

    // width = height = 1; true with the image size of the part's front top item (which must use
    // UVP unless anyMapping).
    bool imageSizeForPart(int part, int& widthOut, int& heightOut, bool anyMapping);
    // The deepest stack of both sets, at least 1.
    int maxStackDepth();
    void clearWarpInstances() { warpInstances_.clear(); }
    void addWarpInstance(const WarpSetting& instance) { warpInstances_.append(instance.clone()); }
    // Change bit 0x20 when warps are pending; then settings and ports.
    void commitWarpInstances();
    // The part's front top item's mapping style, or UVP (2) without one.
    int topMappingStyle(int part);
    int mappingNeedsOfAllParts();
    // Takes every fragment child of this object out of its children list, last first.
    void removeFragmentChildren();
    // The number after "|LUMI_GROUP" in the parent's name; 0 otherwise.
    int parentGroupNumber() const;
    bool fragmentState(bool mode);
    // The name handle of every descendant, depth first; each child before its own descendants,
    // or after them with postOrder.
    void collectDescendants(DynArray<NameHandle>& list, bool postOrder);

    // Boxes: the quality's box through the world matrix, the local box through the local matrix,
    // and the world box of the visible hierarchy (null objects and hidden fragment states left
    // out).
    void worldBounds(Box3& out, int quality);
    // worldBounds through the world matrix of the last DAGNode::updateWorldMatrices, for a frame
    // that asks every object's box.
    void worldBoundsInFrame(Box3& out, int quality);
    void parentSpaceBounds(Box3& out, int quality);
    void hierarchyBounds(Box3& out, int quality, bool noRecursion);
    // As hierarchyBounds without the fragment rule, with the local matrix replaced by the given
    // one for the duration.
    void hierarchyBoundsAt(Box3& out, int quality, bool noRecursion, const Matrix4* matrix);
    void qualityBounds(Box3& out, int quality);

    // Whether the local box of the quality is the output of the object's ports, so that it can
    // only change when the port change counter moves (or the object moves). Objects that keep
    // their box in plain fields answer false and are never rejected early.
    virtual bool boundsFollowPorts() const { return false; }
    // True when the segment (world space, or object space when segmentIsLocal) surely misses the
    // object's local box at the quality, as hitAlongRay's first test would find. The box and its
    // world box are kept between calls while neither the port change counter nor the world matrix
    // changes, so that a pick among many objects rejects most of them without pulling a port or
    // inverting a matrix. Always false when the box does not follow the ports.
    bool segmentMissesBounds(const Vector3 segment[2], bool segmentIsLocal, int quality);
    // The same for a box (world space, or object space when boxIsLocal): true when it surely
    // does not overlap the object's local box at the quality.
    bool boxMissesBounds(const Box3& box, bool boxIsLocal, int quality);

  protected:
    // Every field of the object part to its default.
    void initDefaults();
    void setSubkind(int kind) { subkind_ = kind; }
    void setHardShadingAngleField(double angle) { hardShadingAngle_ = angle; }
    // Adds the box's eight corners through the matrix; an empty box adds nothing.
    static void growByCorners(Box3& out, const Box3& box, const Matrix4& matrix);

    // Keyword handlers shared with the subclasses ("hasFragments" and the like are bound to them).
    static int readHasFragments(CommandIO* io, CommandEnabler* self);
    static int readIsFragment(CommandIO* io, CommandEnabler* self);
    static int readAnimateFragments(CommandIO* io, CommandEnabler* self);
    static int readNumFragments(CommandIO* io, CommandEnabler* self);
    static int readFragmentIndex(CommandIO* io, CommandEnabler* self);

  private:
    friend class ObjectGeometryServices;

    Object* parentObject() const;
    PartMaterialStack* partStack(MaterialSet& set, int part);
    void hierarchyBoundsOf(Box3& out, int quality, bool noRecursion, bool fragmentRule);
    // Asks the port factory (when one is installed) for the fifteen ports.
    void createOwnPorts();

    int subkind_ = 0;
    int fragmentCount_ = 0;
    int fragmentIndex_ = 0;
    ObjectRayStructure* rayStructure_ = nullptr;  // owned
    bool worldIsIdentity_ = false;
    bool worldScaled_ = false;
    // The matrices a ray is carried through, made by the first updateRayTransforms: most objects
    // are never ray traced or picked, and the four are half a kilobyte.
    struct RayTransforms {
        Matrix4 world = Matrix4::identity();
        Matrix4 worldRotation = Matrix4::identity();
        Matrix4 inverse = Matrix4::identity();
        Matrix4 inverseRotation = Matrix4::identity();
    };
    const RayTransforms& rayTransforms() const;
    std::unique_ptr<RayTransforms> rayTransforms_;
    // The boxes segmentMissesBounds keeps, made on the first pick: most objects are never picked.
    struct PickBounds {
        uint64_t changeKey = 0;
        int quality = -1;
        Matrix4 world;
        Box3 local;
        Box3 worldBox;
    };
    std::unique_ptr<PickBounds> pickBounds_;
    // The kept boxes, made again when the counter, the quality or the world matrix moved.
    const PickBounds& pickBoundsAt(int quality);
    DynArray<Box3> elementBoxes_;
    WarpList warpInstances_;
    Matrix4 animationMatrix_ = Matrix4::identity();
    MaterialSet materialSnapshot_;
    bool inheritsMapping_ = false;
    bool displayRebuildRequested_ = false;
    double hardShadingAngle_ = 40.0;  // degrees; negative means unset
    double smoothness_ = 100.0;
    double smoothnessPreview_ = 20.0;
    double smoothnessRender_ = 50.0;
    bool planarMappingOn_ = false;
    Vector3 planarScale_{1.0, 1.0, 1.0};
    Vector3 planarOffset_{0.0, 0.0, 0.0};
    Vector3 panelVector_{0.0, 0.0, 0.0};
    bool clusterPiece_ = false;
    uint32_t objectFlags_ = ObjectFlags::initial;
    double opacity_ = 1.0;
    int elementGrouping_ = 0;
    uint32_t changeMask_ = 0;
    std::vector<std::unique_ptr<OutputPort>> ownPorts_;  // in construction order
};

// A member of kind 1 and subkind 1 whose primitive type is NULL or GROUP_NULL; and such a null
// that carries a text block's characters.
bool isNullObject(const SceneMember* member);
bool isTextBlockNull(const SceneMember* member);
// The object a member is, or none.
Object* asObject(SceneMember* member);

// A new stack whose item 0 names the material (mapping style UV).
std::unique_ptr<PartMaterialStack> makeSingleMaterialStack(const SceneMember* material);
