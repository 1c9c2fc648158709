#pragma once

#include <cstdint>
#include <memory>

#include "app/dialogs/lumi_dialog.h"

class MaterialX;
class vlButton;
class vlSlider;

// "Preview Texture": the size of the textures OpenGL drawing samples from one material. A
// material whose width is 0 or less follows the preferences' size; Set (or OK) gives it the
// sizes shown as its own, Don't Set (or Cancel) leaves it as it was. Return acts as Set.
class LumiMaterialPrefsDialog : public LumiDialog {
  public:
    static constexpr int kWidth = 195;
    static constexpr int kHeight = 115;
    static constexpr int32_t kOkId = 1;
    static constexpr int32_t kCancelId = 2;
    static constexpr int32_t kWidthId = 3;
    static constexpr int32_t kHeightId = 4;
    static constexpr int kMinSize = 8;
    static constexpr int kMaxSize = 2048;

    LumiMaterialPrefsDialog(const vlRect& bounds, const char* title, MaterialX* material);
    ~LumiMaterialPrefsDialog() override;

    std::string className() const override { return "LumiMaterialPrefsDialog"; }
    bool onCommand(vlEvent& event) override;
    bool onKeyDown(vlEvent& event) override;
    bool draw(vlEvent& event) override;

    vlSlider* widthSlider() const { return widthSlider_.get(); }
    vlSlider* heightSlider() const { return heightSlider_.get(); }
    vlButton* okButton() const { return okButton_.get(); }
    vlButton* cancelButton() const { return cancelButton_.get(); }

  private:
    MaterialX* material_ = nullptr;
    std::unique_ptr<vlButton> okButton_;
    std::unique_ptr<vlButton> cancelButton_;
    std::unique_ptr<vlSlider> widthSlider_;
    std::unique_ptr<vlSlider> heightSlider_;
};

// The Material Editor's preview texture command: the dialog at 195 x 115 on the material, run
// modally; whether the material took new sizes.
bool showPreviewTextureDialog(MaterialX& material);
