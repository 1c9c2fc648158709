/*
 * Connects objects to the material stacks and output ports that other libraries supply, through
 * two process-wide factory pointers that start out null. newMaterialStack reads its pointer at
 * each call, so registering a factory affects only the stacks made afterwards, and it falls back
 * to the basic stack defined here. The rest turns mapping styles into need bits and projection
 * sizes, and compares two objects' material sets stack by stack.
 */
#include "scene/object_services.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "scene/dag_node.h"
#include "scene/scene.h"
#include "scene/scene_member.h"

namespace object_services_detail {

// The stand-in stack used until the materials library installs its own: one material name and
// mapping style per item, no transforms, no tiling, no images, and no lines of its own in a file.
class BasicMaterialStack : public PartMaterialStack {
  public:
    BasicMaterialStack() {
        // The static's initialiser runs for the first stack built this way and never again. Copies
        // made by clone skip this body, but copying needs an existing stack, so the registration
        // has already happened by then.
        static const bool registered = [this] {
            registerCommand("end", readBlockEnd);
            return true;
        }();
        (void)registered;
    }

    int writeCommands(CommandIO* /*io*/) override { return 0; }
    NameTable& commandTable() override {
        static NameTable table(kCommandTableBuckets);
        return table;
    }
    const char* className() const override { return "MaterialStack"; }

    std::unique_ptr<PartMaterialStack> clone() const override {
        // The copy constructor also carries over the base's mapping owner, so a clone keeps
        // projecting in the same object's space until setMappingOwner is called. copyFrom, in
        // contrast, leaves this stack's own owner alone.
        return std::make_unique<BasicMaterialStack>(*this);
    }

    void copyFrom(Scene* scene, const PartMaterialStack& other, MergeMode /*mode*/) override {
        NameTable* table = scene != nullptr ? scene->nameTable() : nullptr;
        // Built aside and moved in at the end, so that copying a stack onto itself still reads
        // intact items.
        std::vector<Item> fresh;
        for (int i = 0; i < other.itemCount(); ++i) {
            Item item;
            item.material = NameHandle(table, other.materialName(i));
            fresh.push_back(std::move(item));
        }
        // The interface exposes the mapping style of the top item only, so the items below it fall
        // back to UV: styles 3 and 13 in the source arrive as 3 and 1.
        if (!fresh.empty()) fresh[0].mappingStyle = other.topMappingStyle();
        items_ = std::move(fresh);
    }

    int itemCount() const override { return static_cast<int>(items_.size()); }

    const char* materialName(int i) const override {
        if (i < 0 || i >= itemCount()) return "";
        return items_[static_cast<size_t>(i)].material.name();
    }

    // Setting item 2 of an empty stack creates three items, the first two with default handles and
    // UV mapping. An item that already exists keeps its mapping style; a negative index is
    // ignored.
    void setMaterialAt(int i, const NameHandle& material) override {
        if (i < 0) return;
        while (itemCount() <= i)
            items_.emplace_back();
        items_[static_cast<size_t>(i)].material = material;
    }

    // Compares material names, not the members they resolve to, and the mapping style of the top
    // item only; a style that differs further down goes unnoticed.
    bool equals(const PartMaterialStack& other) const override {
        if (other.itemCount() != itemCount()) return false;
        for (int i = 0; i < itemCount(); ++i) {
            if (std::strcmp(materialName(i), other.materialName(i)) != 0) return false;
        }
        return itemCount() == 0 || topMappingStyle() == other.topMappingStyle();
    }

    bool materialExists(int i) const override {
        return i >= 0 && i < itemCount() &&
               items_[static_cast<size_t>(i)].material.target() != nullptr;
    }

    // An empty stack answers false, so sameMaterialStacks treats an empty stack facing a missing
    // one as a difference.
    bool isDefaultMaterial() const override {
        return !items_.empty() && std::strcmp(materialName(0), "defaultMtl") == 0;
    }

    void collectMaterialNames(DynArray<NameHandle>& list) const override {
        for (const Item& item : items_)
            list.append(item.material);
    }

    void markMaterials() override {
        for (const Item& item : items_) {
            // The cast has no run-time check: the handles put into a stack must name scene
            // members.
            auto* material = static_cast<SceneMember*>(item.material.target());
            if (material != nullptr) material->markWithDependencies();
        }
    }

    // Items whose name doesn't resolve add nothing. Resolved UV and cubic items together give 0x1
    // | 0x10 = 0x11.
    int mappingNeeds() const override {
        int needs = 0;
        for (const Item& item : items_) {
            if (item.material.target() != nullptr) needs |= mappingNeedsOfStyle(item.mappingStyle);
        }
        return needs;
    }

    int topMappingStyle() const override { return items_.empty() ? 0 : items_[0].mappingStyle; }
    bool topHasTransform() const override { return false; }
    bool topIsTiled() const override { return false; }
    bool topImageSize(int& /*widthOut*/, int& /*heightOut*/) const override { return false; }
    void keepTopTransform() override {}
    void fitTopItem(const Matrix4* /*applyMatrix*/, double /*width*/, double /*height*/,
                    const Vector3& /*centre*/) override {}

  private:
    struct Item {
        NameHandle material;
        int mappingStyle = kMappingUV;
    };

    std::vector<Item> items_;
};

// Extents as whole numbers; an empty box, or one too large to count, measures 0.
int wholeExtent(double lo, double hi) {
    const double extent = hi - lo;
    // The negated test also catches NaN, which fails every comparison. The upper bound has to be
    // checked before the cast, since converting a double beyond int's range is undefined. An
    // extent of 7.9 gives 7, and a box with hi below lo gives 0.
    if (!(extent >= 0.0) || extent >= static_cast<double>(INT_MAX)) return 0;
    return static_cast<int>(extent);
}

}  // namespace object_services_detail

int mappingNeedsOfStyle(int style) {
    switch (style) {
        case kMappingUV:
        case kMappingUVP:
            return 0x1;
        case kMappingSpherical:
            return 0x2;
        case kMappingPlanarX:
        case kMappingPlanarY:
        case kMappingPlanarZ:
        case kMappingPlanarNX:
        case kMappingPlanarNY:
        case kMappingPlanarNZ:
        case kMappingDrawing:
            return 0x4;
        case kMappingCylindricalX:
        case kMappingCylindricalY:
        case kMappingCylindricalZ:
            return 0x8;
        case kMappingCubic:
            return 0x10;
        case kMappingCamera:
            return 0x20;
        // Also reached by style 0, which an empty basic stack reports as its top style.
        default:
            return 0;
    }
}

// For a box measuring 10.7 by 4.2 by 2.0, the extents become 10, 4 and 2: PlanarX gives (2, 4),
// PlanarY (10, 2) and CylindricalX (2, 10). Both outputs are written for every style, so callers
// needn't preset them.
void mappingProjectionSize(int style, const Box3& box, int& widthOut, int& heightOut) {
    using object_services_detail::wholeExtent;
    const int x = wholeExtent(box.xMin, box.xMax);
    const int y = wholeExtent(box.yMin, box.yMax);
    const int z = wholeExtent(box.zMin, box.zMax);
    switch (style) {
        case kMappingPlanarX:
        case kMappingPlanarNX:
            widthOut = z;
            heightOut = y;
            break;
        case kMappingPlanarY:
        case kMappingPlanarNY:
        case kMappingCylindricalZ:
            widthOut = x;
            heightOut = z;
            break;
        case kMappingPlanarZ:
        case kMappingPlanarNZ:
        case kMappingCylindricalY:
        case kMappingCubic:
            widthOut = x;
            heightOut = y;
            break;
        case kMappingCylindricalX:
            widthOut = z;
            heightOut = x;
            break;
        default:
            widthOut = 0;
            heightOut = 0;
            break;
    }
}

namespace object_services_detail {

// Returns a reference to the pointer itself, so the setter assigns through it and the getter reads
// the same variable. Being local to the function, it is ready even if called while other units'
// statics are being initialised.
const MaterialStackFactory*& stackFactory() {
    static const MaterialStackFactory* factory = nullptr;
    return factory;
}

const ObjectPortFactory*& portFactory() {
    static const ObjectPortFactory* factory = nullptr;
    return factory;
}

}  // namespace object_services_detail

const MaterialStackFactory* materialStackFactory() {
    return object_services_detail::stackFactory();
}

// Keeps the bare pointer without taking ownership: the factory must outlive its registration.
// Passing null goes back to the basic stacks.
void setMaterialStackFactory(const MaterialStackFactory* factory) {
    object_services_detail::stackFactory() = factory;
}

const ObjectPortFactory* objectPortFactory() {
    return object_services_detail::portFactory();
}

void setObjectPortFactory(const ObjectPortFactory* factory) {
    object_services_detail::portFactory() = factory;
}

std::unique_ptr<PartMaterialStack> newMaterialStack() {
    if (const MaterialStackFactory* factory = materialStackFactory()) {
        std::unique_ptr<PartMaterialStack> stack = factory->newStack();
        // A factory may decline by returning null; the caller still gets a usable stack.
        if (stack != nullptr) return stack;
    }
    return std::make_unique<object_services_detail::BasicMaterialStack>();
}

bool sameMaterialStacks(const MaterialSet& a, const MaterialSet& b) {
    // Runs to the longer list's end, relying on at() to give null past the shorter one. With three
    // stacks against one, index 0 is compared and the stacks at 1 and 2 must each be default.
    const int n = a.count() > b.count() ? a.count() : b.count();
    for (int i = 0; i < n; ++i) {
        const PartMaterialStack* x = a.at(i);
        const PartMaterialStack* y = b.at(i);
        if (x != nullptr && y != nullptr) {
            if (!x->equals(*y)) return false;
        } else {
            // Two empty slots leave this null and count as equal.
            const PartMaterialStack* only = x != nullptr ? x : y;
            if (only != nullptr && !only->isDefaultMaterial()) return false;
        }
    }
    return true;
}
