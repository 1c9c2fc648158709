#pragma once

#include <string>
#include <vector>

#include "core/command_enabler.h"
#include "core/matrix4.h"
#include "core/name_handle.h"
#include "core/vector3.h"
#include "materials/material_mapping.h"
#include "scene/node_transform.h"

class CommandIO;
class ImageFile;
class Scene;
class SceneMember;
struct ShadeOptions;
struct ShadingNeeds;
struct ShadingRecord;

// One application of a material to an object part: which material (by name), how it is projected
// (mapping style and projection box), how it repeats (tiling), how it blends over the items below
// and an optional texture-space transform. Saved as a "MaterialStackItem" block.
class MaterialStackItem : public CommandEnabler {
  public:
    MaterialStackItem();
    MaterialStackItem(const MaterialStackItem& other);
    MaterialStackItem& operator=(const MaterialStackItem& other);
    ~MaterialStackItem() override = default;

    int writeCommands(CommandIO* io) override;
    NameTable& commandTable() override;
    const char* className() const override { return "MaterialStackItem"; }

    // The material member the name resolves to, or none (no name, a deleted member, or a member
    // that is not a material).
    SceneMember* material() const;
    // The material's name: the resolved handle's, else the name read and not yet resolved.
    const char* materialName() const;
    const NameHandle& materialHandle() const { return material_; }
    void setMaterial(const NameHandle& material);
    void setPendingMaterialName(const char* name);
    const std::string& pendingMaterialName() const { return pendingMaterialName_; }
    // Interns a pending name in the scene's name table and refers to that entry.
    void resolveMaterialName(Scene* scene);

    bool equals(const MaterialStackItem& other) const;
    // The material names, each cut at its last ".", are equal ("Black.7" matches "Black").
    bool sameMaterialName(const MaterialStackItem& other) const;
    // Repeat or Mirror.
    bool isTiled() const { return tilingStyle == kTilingRepeat || tilingStyle == kTilingMirror; }

    // Copies t into the transform and rebuilds the texture matrix from its translation, z
    // rotation and scale.
    void setTransform(const NodeTransform& t);
    const NodeTransform& transform() const { return transform_; }
    const Matrix4& textureMatrix() const { return textureMatrix_; }
    bool hasTextureTransform() const { return hasTextureTransform_; }
    // The transform as it was when the object last kept its mapping (not saved, not compared).
    const NodeTransform& referenceTransform() const { return referenceTransform_; }
    void keepTransformAsReference() { referenceTransform_ = transform_; }
    void setObjectMatrix(const Matrix4& m) { applyObjectMatrix = m; }

    // Copies the projection parameters into the record (reciprocal sizes 1 for a size of 0).
    void loadProjection(MappingRecord& record) const;
    // Maps the record's point, normal or mesh coordinates by the mapping style, then applies the
    // tiling (wrapping into the unit square when wrap is set), the texture transform, and orders
    // the corners.
    void mapCoordinates(MappingRecord& record, bool wrap) const;
    // Whether mapCoordinates without the wrap hands the mesh coordinates back as they are (one
    // that is not finite as 0): a style that projects nothing, no repeat count, no transform.
    bool keepsMeshCoordinates() const;

    // Shades the item's material over the record's footprint: mapped (unless meshOnly, which
    // takes the mesh coordinates as they are), tiled, and split where it crosses a whole-number
    // boundary of the texture, the parts weighted by their share. Transparent black without a
    // material, or for a NoneClip footprint wholly outside the texture. Safe on many threads.
    float* sample(float out[4], ShadingRecord& record, const ShadeOptions& options,
                  bool meshOnly) const;
    // The projected-coordinates bit for the projected styles, then the material's own needs.
    void collectShadingNeeds(ShadingNeeds& needs) const;
    // Whether the material uses an image file that cannot be loaded; the collecting form appends
    // those files.
    bool usesMissingImage() const;
    void collectMissingImages(std::vector<ImageFile*>& list) const;
    // The size of the image the material uses in a channel (0 to 9); false when there is none.
    bool imageSize(int& widthOut, int& heightOut, int channel) const;
    // The material evaluated over the unit square into width x height 8-bit RGBA pixels (row y
    // at y * width * 4), in texture mode, on all threads. True when a pixel is not opaque.
    bool renderToPixels(int width, int height, int channel, unsigned char* rgba) const;

    // Saved fields, in their order in the file.
    bool active = true;  // not saved
    bool applySpread = false;
    double applyWidth = 100.0;
    double applyHeight = 100.0;
    Vector3 applyCenter;
    Matrix4 applyObjectMatrix = Matrix4::identity();
    int mappingStyle = 2;   // UVP
    int blendingStyle = 1;  // Normal
    double blendingAmount = 1.0;
    int tilingStyle = kTilingRepeat;
    double tilingX = 1.0;
    double tilingY = 1.0;

  private:
    static int readApplySpread(CommandIO* io, CommandEnabler* self);
    static int readApplyWidth(CommandIO* io, CommandEnabler* self);
    static int readApplyHeight(CommandIO* io, CommandEnabler* self);
    static int readApplyCenter(CommandIO* io, CommandEnabler* self);
    static int readApplyObjectMatrix(CommandIO* io, CommandEnabler* self);
    static int readMaterial(CommandIO* io, CommandEnabler* self);
    static int readMappingStyle(CommandIO* io, CommandEnabler* self);
    static int readBlendingAmount(CommandIO* io, CommandEnabler* self);
    static int readBlendingStyle(CommandIO* io, CommandEnabler* self);
    static int readTilingStyle(CommandIO* io, CommandEnabler* self);
    static int readTilingX(CommandIO* io, CommandEnabler* self);
    static int readTilingY(CommandIO* io, CommandEnabler* self);
    static int readTransform(CommandIO* io, CommandEnabler* self);
    static int readEnd(CommandIO* io, CommandEnabler* self);

    std::string pendingMaterialName_;
    NameHandle material_;
    bool hasTextureTransform_ = false;
    NodeTransform transform_{"trs", "xyz"};
    NodeTransform referenceTransform_{"trs", "xyz"};
    Matrix4 textureMatrix_ = Matrix4::identity();
};
