#pragma once

#include <array>
#include <cstdint>

#include "core/vl_color.h"
#include "core/vl_rect.h"
#include "platform/draw/canvas.h"
#include "toolkit/vl_control.h"

// The interface's fixed palette of 20 colours (0x00BBGGRR); index 0 to 19.
uint32_t uiPaletteColor(int8_t index);

// The modal colour chooser a swatch or a gradient stop opens: starts at `initial` with the run's
// shared custom colours (which it may change), and answers true with `chosen` when the user
// accepts. The toolkit's colour dialog, registered by registerControlServices; with none
// registered nothing opens and the colour stays.
class ColorChooser {
  public:
    virtual ~ColorChooser() = default;
    virtual bool chooseColor(vlWindow* owner, plat::Rgb initial,
                             std::array<uint32_t, 16>& customColors, plat::Rgb* chosen) = 0;

  protected:
    ColorChooser() = default;
    ColorChooser(const ColorChooser&) = default;
    ColorChooser& operator=(const ColorChooser&) = default;
};
ColorChooser* colorChooser();
void setColorChooser(ColorChooser* chooser);
// Asks the registered chooser; false (nothing chosen) without one.
bool chooseColor(vlWindow* owner, plat::Rgb initial, plat::Rgb* chosen);
// The 16 custom colours every swatch's dialog shares for the whole run (initially black).
std::array<uint32_t, 16>& colorDialogCustomColors();

// A clickable colour swatch in a one-pixel frame. A release opens the colour dialog; an accepted
// colour is stored and reported (0, kind 22) once; a cancelled dialog reports nothing.
class vlColorControl : public vlControl {
  public:
    vlColorControl(const vlRect& bounds, vlWindow* parent, const char* name, int32_t commandId,
                   vlColor colour);
    ~vlColorControl() override = default;

    virtual vlColor& color() { return color_; }
    // Copies the colour as it is (model and both forms) and repaints.
    virtual void setColor(const vlColor& colour);
    // Takes the colour's RGB form, without a repaint.
    virtual void setColorValue(vlColor colour);

    std::string className() const override { return "vlColorControl"; }
    bool draw(vlEvent& event) override;
    bool onDoubleClick(vlEvent&) override { return false; }
    bool onMouseUp(vlEvent& event) override;

  private:
    vlColor color_{0, 0, 0, vlColor::kModelRGB};
};
