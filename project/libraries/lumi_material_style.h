#pragma once

#include <memory>
#include <vector>

#include "project/libraries/lumi_style.h"
#include "scene/merge_mode.h"

class MaterialX;

// The record of one material swatch: a material of its owner scene (the material library's
// scene), shown as a ball. Its block is the thumbnail lines and a scene "Material Swatch" holding
// a copy of the material.
class LumiMaterialStyle : public LumiStyle {
  public:
    static constexpr int kThumbnailWidth = 50;
    static constexpr int kThumbnailHeight = 50;

    // To read a swatch into: named "New Material." made unique and file-name safe in the scene.
    explicit LumiMaterialStyle(Scene* scene);
    // A copy of the source's material brought into the owner by the merge mode under the name
    // ("New Material." when empty), with the source's thumbnail. A source without a material
    // raises std::bad_alloc.
    LumiMaterialStyle(Scene* owner, const LumiStyle& source, const char* name, MergeMode mode);
    // The record of a material; one of another scene is first brought into the owner.
    LumiMaterialStyle(Scene* owner, SceneMember* material, MergeMode mode);
    ~LumiMaterialStyle() override;

    // Nothing and -1 when the material is gone.
    int writeCommands(CommandIO* io) override;
    NameTable& commandTable() override;
    const char* className() const override { return "LumiMaterialStyle"; }
    std::unique_ptr<ImageThumbnail> renderThumbnail(int width, int height) override;
    bool hasMissingImages() const override;
    void collectMissingImages(std::vector<ImageFile*>& list) const override;

    MaterialX* material() const;
    // The material's style (0 Standard ... 7 Fresnel), 0 without a material.
    int materialStyle() const;
    // With an undo step; the thumbnail goes stale in any case.
    void setMaterialStyle(int style);
    // The colour, the first set's specular amount and sharpness, the transparency, the
    // reflectivity and the first set's bump amount go to the target.
    void copySettingsToMaterial(MaterialX& target) const;
    // The other record's material takes those settings (with an undo step) and the other record
    // a copy of this thumbnail.
    void copyToSwatch(LumiStyle& other) const;

  protected:
    StyleList* homeList() const override;

  private:
    void registerMaterialCommands();
    static int readName(CommandIO* io, CommandEnabler* self);
    static int readBegin(CommandIO* io, CommandEnabler* self);
    static int readEnd(CommandIO* io, CommandEnabler* self);
};

// Shared by the kinds whose block carries a scene with a copy of their member: "begin SceneX"
// reads the block into the owner scene; any other class fails.
int readMemberSceneBlock(CommandIO* io, Scene* owner);
// The block of a member's swatch: a new scene of that name holding a copy of the member (merge
// mode 1), every member written.
int writeMemberScene(CommandIO* io, const char* sceneName, SceneMember* member);
// The name a copy is made under: the given one, or the kind's default base when it is empty.
const char* nameOrDefault(const char* name, const char* base);
