#pragma once

#include <memory>
#include <vector>

#include "core/dyn_array.h"
#include "core/name_handle.h"
#include "materials/material_stack_item.h"
#include "scene/object_services.h"

class CommandIO;
class ImageFile;
class Scene;
class SceneMember;

// The ordered material applications of one object part. Item 0 is the base application: its
// material is the part's material and its mapping is the one the object's meshes are projected
// with; later items are drawn over the ones before them. Saved as a "MaterialStack" block of
// "MaterialStackItem" blocks.
class MaterialStack : public PartMaterialStack {
  public:
    MaterialStack();
    MaterialStack(const MaterialStack& other);
    MaterialStack& operator=(const MaterialStack& other);
    ~MaterialStack() override = default;

    // A stack whose item 0 names the material with mapping style UV.
    static std::unique_ptr<MaterialStack> ofMaterial(const SceneMember* material);

    int writeCommands(CommandIO* io) override;
    NameTable& commandTable() override;
    const char* className() const override { return "MaterialStack"; }

    // --- items ---

    // Item i, or none out of range.
    MaterialStackItem* item(int i);
    const MaterialStackItem* item(int i) const;
    MaterialStackItem& appendItem();
    void clear();
    void assign(const MaterialStack& other) { *this = other; }

    // --- queries ---

    SceneMember* firstMaterial() const;
    bool hasNonDefaultMaterial() const;
    bool usesMaterial(const SceneMember* material) const;
    // Whether an item's material answers its see-through query, or an item blends at an amount
    // below 1 (see materialIsSeeThrough).
    bool visibleMaterialHas(int flag, void* out) const;
    bool sameMaterialNames(const MaterialStack& other) const;
    SceneMember* findMaterialWithStyle(int style) const;
    // Over all items: whether a material uses an image file that cannot be loaded, or those files.
    bool usesMissingImage() const;
    void collectMissingImages(std::vector<ImageFile*>& list) const;
    // Clears the stack's word and the flags of the needs record, then adds every item's needs.
    void collectShadingNeeds(ShadingNeeds& needs) const;
    void resolveMaterialNames(Scene* scene);
    // For i below other's count: copies other's item i over this stack's (keeping this item's
    // material unless takeMaterials is set), or appends a copy.
    void copySettingsFrom(const MaterialStack& other, bool takeMaterials);

    // --- the object base's interface ---

    std::unique_ptr<PartMaterialStack> clone() const override;
    void copyFrom(Scene* scene, const PartMaterialStack& other, MergeMode mode) override;
    int itemCount() const override;
    const char* materialName(int i) const override;
    void setMaterialAt(int i, const NameHandle& material) override;
    bool equals(const PartMaterialStack& other) const override;
    bool isDefaultMaterial() const override;
    void collectMaterialNames(DynArray<NameHandle>& list) const override;
    void markMaterials() override;
    int mappingNeeds() const override;
    int topMappingStyle() const override;
    bool topHasTransform() const override;
    bool topIsTiled() const override;
    bool topImageSize(int& widthOut, int& heightOut) const override;
    bool usesMaterialStyle(int style) const override;
    void keepTopTransform() override;
    bool materialExists(int i) const override;
    bool topApplySpread() const override;
    void setTopApplySize(double width, double height) override;
    void loadTopApply(MappingSample& sample) const override;
    void mapTopItem(MappingSample& sample, int needs) const override;
    bool topKeepsMeshCoordinates() const override;
    void fitTopItem(const Matrix4* applyMatrix, double width, double height,
                    const Vector3& centre) override;

    // Not read by anything; kept and copied with the stack.
    uint32_t spareWord = 0;

  private:
    static int readBegin(CommandIO* io, CommandEnabler* self);
    static int readEnd(CommandIO* io, CommandEnabler* self);

    // The items to read, and to change: copies of a stack share its items until one of them
    // changes (every letter of a text copies its style's stacks and seldom changes them), so a
    // change first takes a copy of its own while they are shared.
    const std::vector<MaterialStackItem>& items() const;
    std::vector<MaterialStackItem>& editItems();

    std::shared_ptr<std::vector<MaterialStackItem>> items_;  // none while empty
};

// The handle a copied item refers to in the target scene: by merge mode, the source's name in the
// target's own table (mode 5), the same-named material of the target (overwritten for mode 0
// across scenes), a new copy of the material, or "defaultMtl".
NameHandle resolveCopiedMaterial(Scene* targetScene, const NameHandle& source, MergeMode mode);
