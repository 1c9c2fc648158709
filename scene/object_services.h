#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "core/box3.h"
#include "core/command_enabler.h"
#include "core/dyn_array.h"
#include "core/matrix4.h"
#include "core/name_handle.h"
#include "core/vector3.h"
#include "scene/merge_mode.h"

class Object;
class PackedObjDB;
class Scene;
class SceneMember;

// What the object base and the cluster object need from the libraries above the scene: the
// part-material stacks of the materials library, the deformer settings of the simulation library
// and the output ports of the extruded-object library. Each is an interface that the supplying
// library implements and the start-up unit registers; until then the object base works with the
// safe stand-ins below.

// Mapping styles of a material stack item.
enum MappingStyle : int {
    kMappingUV = 1,
    kMappingUVP = 2,
    kMappingSpherical = 3,
    kMappingPlanarX = 4,
    kMappingPlanarY = 5,
    kMappingPlanarZ = 6,
    kMappingPlanarNX = 7,
    kMappingPlanarNY = 8,
    kMappingPlanarNZ = 9,
    kMappingCylindricalX = 10,
    kMappingCylindricalY = 11,
    kMappingCylindricalZ = 12,
    kMappingCubic = 13,
    kMappingCamera = 14,
    kMappingDrawing = 15,
};

// The mapping-needs bit of one style: 0x1 UV or UVP, 0x2 spherical, 0x4 planar and drawing, 0x8
// cylindrical, 0x10 cubic, 0x20 camera; 0 for anything else.
int mappingNeedsOfStyle(int style);
// The whole-number projection size of a mapping style over a box (extents cut to integers):
// PlanarX/NX (z, y); PlanarY/NY and CylindricalZ (x, z); PlanarZ/NZ, CylindricalY and Cubic (x,
// y); CylindricalX (z, x); other styles (0, 0).
void mappingProjectionSize(int style, const Box3& box, int& widthOut, int& heightOut);

// What the top item of a stack maps one mesh vertex through: the vertex as the projection sees it
// (position in the mapping owner's space, normal, texture coordinate and its reference copy), the
// item's apply values, and the mapped coordinate it produces.
struct MappingSample {
    Vector3 position;
    Vector3 normal;
    Vector3 texCoord;
    Vector3 referenceTexCoord;
    bool applySpread = true;
    double applyWidth = 0.0;
    double applyHeight = 0.0;
    double inverseWidth = 1.0;   // 1 when applyWidth is 0
    double inverseHeight = 1.0;  // 1 when applyHeight is 0
    Vector3 applyCenter;
    Matrix4 applyMatrix;
    double mappedU = 0.0;
    double mappedV = 0.0;
};

// One part's material stack as the object base uses it: an ordered list of items, each naming a
// material, whose top item (item 0) carries the mapping. The materials library derives its
// MaterialStack from this; it writes and reads itself as a "MaterialStack" block.
class PartMaterialStack : public CommandEnabler {
  public:
    ~PartMaterialStack() override = default;

    // A copy of the items and flags (MaterialStack::assign).
    virtual std::unique_ptr<PartMaterialStack> clone() const = 0;
    // Replaces the items by copies of the other's, each material name resolved again in the scene.
    virtual void copyFrom(Scene* scene, const PartMaterialStack& other, MergeMode mode) = 0;

    virtual int itemCount() const = 0;
    // The name of item i's material; "" when there is no such item or it names none.
    virtual const char* materialName(int i) const = 0;
    // Makes item i name the material, appending default items until there are i + 1.
    virtual void setMaterialAt(int i, const NameHandle& material) = 0;
    // The same items.
    virtual bool equals(const PartMaterialStack& other) const = 0;
    // The first item's material is "defaultMtl".
    virtual bool isDefaultMaterial() const = 0;
    // Appends the name handle of every item's material.
    virtual void collectMaterialNames(DynArray<NameHandle>& list) const = 0;
    // Marks the material of every item that resolves, with its dependencies.
    virtual void markMaterials() = 0;
    // The OR of mappingNeedsOfStyle over the active items that have a material.
    virtual int mappingNeeds() const = 0;

    // The top item: its mapping style (0 without items), whether it carries a transform, whether
    // it is tiled (Repeat or Mirror), and the size of its material's image (false without one).
    virtual int topMappingStyle() const = 0;
    virtual bool topHasTransform() const = 0;
    virtual bool topIsTiled() const = 0;
    virtual bool topImageSize(int& widthOut, int& heightOut) const = 0;
    // Whether an active item's material uses the material style (numbers of the material style
    // keyword: Cartoon 2, Wireframe 5, HiddenLine 6). The stand-in stack uses none.
    virtual bool usesMaterialStyle(int /*style*/) const { return false; }
    // Copies the top item's transform into its reference transform.
    virtual void keepTopTransform() = 0;

    // --- texture projection ---

    // Whether item i's material exists (its name resolves).
    virtual bool materialExists(int i) const { return materialName(i)[0] != '\0'; }
    // More than one item, or one whose material exists and is not "defaultMtl": such a stack maps
    // by itself and does not inherit its parent's mapping.
    bool hasOwnMaterial() const {
        const int n = itemCount();
        return n > 1 || (n == 1 && materialExists(0) && !isDefaultMaterial());
    }
    // The object in whose space the stack's projections are made.
    Object* mappingOwner() const { return mappingOwner_; }
    void setMappingOwner(Object* owner) { mappingOwner_ = owner; }
    // The top item's applySpread (true without items) and its projection size.
    virtual bool topApplySpread() const { return true; }
    virtual void setTopApplySize(double /*width*/, double /*height*/) {}
    // Copies the top item's apply values into the sample (applySpread, sizes, their reciprocals,
    // centre, apply matrix).
    virtual void loadTopApply(MappingSample& /*sample*/) const {}
    // The top item maps the sample: the mapped coordinate from the position, normal and texture
    // coordinate by its mapping style. The stand-in keeps the texture coordinate.
    virtual void mapTopItem(MappingSample& sample, int /*needs*/) const {
        sample.mappedU = sample.texCoord.x;
        sample.mappedV = sample.texCoord.y;
    }
    // Whether mapTopItem maps every vertex to its own texture coordinate, one that is not finite
    // to 0, whatever its position and normal. The stand-in answers no.
    virtual bool topKeepsMeshCoordinates() const { return false; }
    // Fits the top item's mapping: applySpread on, the apply matrix (left alone when null, as for
    // Camera mapping), applyWidth, applyHeight and applyCenter.
    virtual void fitTopItem(const Matrix4* applyMatrix, double width, double height,
                            const Vector3& centre) = 0;

  protected:
    PartMaterialStack() = default;
    PartMaterialStack(const PartMaterialStack&) = default;
    PartMaterialStack& operator=(const PartMaterialStack&) = default;

  private:
    Object* mappingOwner_ = nullptr;
};

// A deformer setting as the object base stores it (the simulation library's WarpInstance derives
// from it).
class WarpSetting {
  public:
    virtual ~WarpSetting() = default;
    virtual std::unique_ptr<WarpSetting> clone() const = 0;
    virtual bool equals(const WarpSetting& other) const = 0;

  protected:
    WarpSetting() = default;
    WarpSetting(const WarpSetting&) = default;
    WarpSetting& operator=(const WarpSetting&) = default;
};

// An owning list of polymorphic items that copies item by item through clone(): the material sets
// (one stack per part) and the warp list.
template <typename T>
class CloneList {
  public:
    CloneList() = default;
    CloneList(const CloneList& other) { copyItems(other); }
    CloneList(CloneList&&) noexcept = default;
    CloneList& operator=(const CloneList& other) {
        if (this != &other) {
            CloneList fresh(other);
            items_ = std::move(fresh.items_);
        }
        return *this;
    }
    CloneList& operator=(CloneList&&) noexcept = default;
    ~CloneList() = default;

    int count() const { return static_cast<int>(items_.size()); }
    bool isEmpty() const { return items_.empty(); }
    // Item i, or none outside the list (or for a slot that holds none).
    T* at(int i) const {
        return i >= 0 && i < count() ? items_[static_cast<size_t>(i)].get() : nullptr;
    }
    void append(std::unique_ptr<T> item) { items_.push_back(std::move(item)); }
    // Replaces item i; the list must hold it.
    void set(int i, std::unique_ptr<T> item) { items_[static_cast<size_t>(i)] = std::move(item); }
    void clear() { items_.clear(); }

  private:
    void copyItems(const CloneList& other) {
        items_.reserve(other.items_.size());
        for (const auto& item : other.items_)
            items_.push_back(item ? item->clone() : nullptr);
    }

    std::vector<std::unique_ptr<T>> items_;
};

// A part-material set: one stack per part, the part index being the position.
using MaterialSet = CloneList<PartMaterialStack>;

// Stacks at the same index are equal, and a stack only one list has is a default stack.
bool sameMaterialStacks(const MaterialSet& a, const MaterialSet& b);
using WarpList = CloneList<WarpSetting>;

// Makes the part-material stacks objects hold; the materials library builds MaterialStacks and
// the start-up unit registers it.
class MaterialStackFactory {
  public:
    virtual ~MaterialStackFactory() = default;

    // A new empty stack.
    virtual std::unique_ptr<PartMaterialStack> newStack() const = 0;
    // A new stack whose item 0 names the material with mapping style UV.
    virtual std::unique_ptr<PartMaterialStack> stackOfMaterial(
        const SceneMember* material) const = 0;

  protected:
    MaterialStackFactory() = default;
    MaterialStackFactory(const MaterialStackFactory&) = default;
    MaterialStackFactory& operator=(const MaterialStackFactory&) = default;
};

// The registered factory, or none: objects then make basic stacks that keep one material name
// and mapping style per item and write no lines of their own. Main thread.
const MaterialStackFactory* materialStackFactory();
void setMaterialStackFactory(const MaterialStackFactory* factory);

// Makes every object's output ports; the extruded-object library builds them and the start-up
// unit registers it.
class ObjectPortFactory {
  public:
    virtual ~ObjectPortFactory() = default;

    // Creates the object's fifteen output ports in their order and hands each to
    // Object::adoptPort.
    virtual void createPorts(Object& object) const = 0;
    // The five ports of one quality level (kQualityPreview2D, kQualityPreview or kQualityRender),
    // for an object that makes its ports when they are first asked for.
    virtual void createPortsOfQuality(Object& object, int quality) const = 0;
    // Optional: recomputes the normals of a preview mesh at the hard-shading angle (default:
    // nothing; the mesh keeps its normals until its port next computes them).
    virtual void computeNormals(PackedObjDB& /*mesh*/, double /*angle*/) const {}

  protected:
    ObjectPortFactory() = default;
    ObjectPortFactory(const ObjectPortFactory&) = default;
    ObjectPortFactory& operator=(const ObjectPortFactory&) = default;
};

// The registered factory, or none (objects then have no ports, and their port queries answer
// none). Main thread.
const ObjectPortFactory* objectPortFactory();
void setObjectPortFactory(const ObjectPortFactory* factory);

// A new empty stack, through the registered factory or the basic stand-in.
std::unique_ptr<PartMaterialStack> newMaterialStack();
