#pragma once

#include <cstdint>
#include <memory>

#include "app/dialogs/lumi_dialog.h"

class MaterialX;
class vlButton;
class vlCheckbox;
class vlColorControl;
class vlSlider;

// The extra options of three material styles: wire width and lighting (Wireframe), the same and
// a fill colour (Hidden Line), and the falloff between the two channel sets (Fresnel). The
// material's style picks the form; another style gets an empty window. OK writes the controls
// into the material; Cancel leaves it as it was.
class LumiMaterialOptionsDialog : public LumiDialog {
  public:
    static constexpr int32_t kOkId = 1;
    static constexpr int32_t kCancelId = 2;
    static constexpr int32_t kSecondSliderId = 3;
    static constexpr int32_t kLightingId = 4;
    static constexpr int32_t kFillId = 5;
    static constexpr int32_t kFillColorId = 6;
    static constexpr int32_t kFalloffId = 7;

    LumiMaterialOptionsDialog(const vlRect& bounds, const char* title, MaterialX* material);
    ~LumiMaterialOptionsDialog() override;

    // "Falloff" (Fresnel), and "Falloff Tightness" or "Line Width"; null where the form has none.
    vlSlider* falloffSlider() const { return falloff_.get(); }
    vlSlider* secondSlider() const { return second_.get(); }
    vlCheckbox* lightingBox() const { return lighting_.get(); }
    vlCheckbox* fillBox() const { return fill_.get(); }
    vlColorControl* fillSwatch() const { return fillSwatch_.get(); }
    vlButton* okButton() const { return okButton_.get(); }
    vlButton* cancelButton() const { return cancelButton_.get(); }

    std::string className() const override { return "LumiMaterialOptionsDialog"; }
    bool onCommand(vlEvent& event) override;
    bool onKeyDown(vlEvent& event) override;
    bool draw(vlEvent& event) override;
    void resetFields() override {}

  private:
    void buildFresnel();
    void buildWireframe();
    void buildHiddenLine();
    void buildButtons();
    // The controls into the material, as the material's style asks.
    void store();

    MaterialX* material_ = nullptr;
    std::unique_ptr<vlSlider> falloff_;
    std::unique_ptr<vlSlider> second_;
    std::unique_ptr<vlCheckbox> lighting_;
    std::unique_ptr<vlCheckbox> fill_;
    std::unique_ptr<vlColorControl> fillSwatch_;
    std::unique_ptr<vlButton> cancelButton_;
    std::unique_ptr<vlButton> okButton_;
};

// The options window of the material's style with the title and client size the opener chose,
// run modally; true when it ended with OK.
bool runMaterialOptionsDialog(MaterialX& material, const char* title, int width, int height);
