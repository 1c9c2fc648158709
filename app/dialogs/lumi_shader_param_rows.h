#pragma once

#include <cstdint>
#include <memory>

#include "materials/shaders/shader.h"

class vlCaption;
class vlCheckbox;
class vlColorControl;
class vlControl;
class vlDivider;
class vlDropper;
class vlMenu;
class vlSlider;
class vlWindow;

// The controls of one shader parameter row inside the shader dialog. The shader owns the row (its
// label, help texts, range and value); this object builds the row's controls in a band of the
// dialog, shows the row's value in them and reads the value back after a change. The controls
// belong to this object and go when it goes.
class LumiShaderParamControls {
  public:
    explicit LumiShaderParamControls(LumiShaderParam& row);
    ~LumiShaderParamControls();
    LumiShaderParamControls(const LumiShaderParamControls&) = delete;
    LumiShaderParamControls& operator=(const LumiShaderParamControls&) = delete;

    // Creates the controls as children of parent with command ids from firstId on, in the band
    // at x, y that is width wide (height is not used); sets idCount and rowHeight.
    void buildControls(vlWindow* parent, int32_t firstId, int x, int y, int width, int height);
    void destroyControls();
    // The row's value into its controls.
    void showValue();
    // The row's value from its controls; commandId is the control whose change caused the call,
    // or -1 (OK, Apply).
    void readValue(int32_t commandId);
    // Whether the dialog puts focusControl in its tab order.
    bool takesTabStop() const;
    vlWindow* focusControl() const;

    int idCount() const { return idCount_; }
    int rowHeight() const { return rowHeight_; }
    int32_t firstId() const { return firstId_; }
    LumiShaderParam& row() const { return row_; }

    vlCaption* caption() const { return caption_.get(); }
    vlColorControl* swatch() const { return swatch_.get(); }
    vlDropper* dropper() const { return dropper_.get(); }
    vlSlider* slider() const { return slider_.get(); }
    vlMenu* menu() const { return menu_.get(); }
    vlCheckbox* checkbox() const { return checkbox_.get(); }
    vlDivider* divider() const { return divider_.get(); }

  private:
    void setHelp(vlWindow* control) const;

    LumiShaderParam& row_;
    int idCount_ = 1;
    int rowHeight_ = 25;
    int32_t firstId_ = 0;
    std::unique_ptr<vlCaption> caption_;
    std::unique_ptr<vlColorControl> swatch_;
    std::unique_ptr<vlDropper> dropper_;
    std::unique_ptr<vlSlider> slider_;
    std::unique_ptr<vlMenu> menu_;
    std::unique_ptr<vlCheckbox> checkbox_;
    std::unique_ptr<vlDivider> divider_;
};

// The 16-bit channel of a colour component: times 65535, truncated toward zero, held to the
// channel (a value outside 0..1 or not a number would not fit).
uint16_t shaderRowChannel(float component);
