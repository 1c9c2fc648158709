#include "app/dialogs/lumi_shader_param_rows.h"

#include <cmath>

#include "core/vl_color.h"
#include "toolkit/controls/vl_caption.h"
#include "toolkit/controls/vl_checkbox.h"
#include "toolkit/controls/vl_color_control.h"
#include "toolkit/controls/vl_divider.h"
#include "toolkit/controls/vl_menu.h"
#include "toolkit/controls/vl_picture_button.h"
#include "toolkit/controls/vl_slider.h"

namespace lumi_shader_param_rows_detail {

vlRect band(int x, int y, int w, int h) {
    return vlRect(x, y, x + w, y + h);
}

using Kind = LumiShaderParam::Kind;

}  // namespace lumi_shader_param_rows_detail

uint16_t shaderRowChannel(float component) {
    if (!(component > 0.0f)) return 0;  // also not a number
    const double v = static_cast<double>(component) * 65535.0;
    return v >= 65535.0 ? 65535 : static_cast<uint16_t>(v);
}

LumiShaderParamControls::LumiShaderParamControls(LumiShaderParam& row) : row_(row) {}

LumiShaderParamControls::~LumiShaderParamControls() {
    destroyControls();
}

void LumiShaderParamControls::setHelp(vlWindow* control) const {
    control->setTooltip(row_.hint.c_str(), false);
    control->setTooltipText(row_.help.c_str(), false);
}

void LumiShaderParamControls::buildControls(vlWindow* parent, int32_t firstId, int x, int y,
                                            int width, int) {
    using namespace lumi_shader_param_rows_detail;
    destroyControls();
    firstId_ = firstId;
    idCount_ = 1;
    rowHeight_ = 25;
    switch (row_.kind()) {
        case Kind::divider: {
            rowHeight_ = 20;
            divider_ = std::make_unique<vlDivider>(
                band(x, y + 9, width, 2), parent,
                vlColor(0x6666, 0x6666, 0x6666, vlColor::kModelRGB), true);
            break;
        }
        case Kind::color: {
            auto& c = static_cast<LumiShaderParamColor&>(row_);
            idCount_ = 2;
            rowHeight_ = 30;
            const int lw = c.swatchWidth < 0 ? 0 : c.swatchWidth;
            caption_ = std::make_unique<vlCaption>(band(x + 10, y, lw, 20), parent, c.label.c_str(),
                                                   0, 5, nullptr, false, 0, 0, nullptr, 0);
            swatch_ = std::make_unique<vlColorControl>(band(x + lw + 10, y, 26, 20), parent, "",
                                                       firstId, vlColor(10));
            setHelp(swatch_.get());
            vlColorControl* swatch = swatch_.get();
            vlDropper::Target target;
            target.setColor = [swatch](const vlColor& colour) { swatch->setColor(colour); };
            target.current = [swatch]() { return swatch->color(); };
            dropper_ = std::make_unique<vlDropper>(band(x + lw + 41, y, 20, 20), parent,
                                                   firstId + 1, std::move(target));
            setHelp(dropper_.get());
            break;
        }
        case Kind::slider: {
            auto& s = static_cast<LumiShaderParamSlider&>(row_);
            rowHeight_ = 28;
            slider_ = std::make_unique<vlSlider>(
                s.label.c_str(), band(x, y, width, 28), parent, firstId, s.minimum, s.maximum,
                s.value, s.decimals, 1, true, s.kneeOn, s.knee, false, false, 0, false, false);
            setHelp(slider_.get());
            break;
        }
        case Kind::doubleSlider: {
            auto& d = static_cast<LumiShaderParamDoubleSlider&>(row_);
            rowHeight_ = 28;
            // The two values are not kept in order: a black point above the white point is a
            // setting of its own and is shown as it is.
            slider_ = std::make_unique<vlSlider>(
                d.label.c_str(), band(x, y, width, 28), parent, firstId, d.minimum, d.maximum,
                d.low, d.decimals, 1, true, d.kneeOn, d.knee, true, true, 0, false, false);
            setHelp(slider_.get());
            break;
        }
        case Kind::menu: {
            auto& m = static_cast<LumiShaderParamMenu&>(row_);
            if (m.showCaption) {
                idCount_ = 2;
                const int half = width / 2;
                caption_ = std::make_unique<vlCaption>(band(x + 10, y + 2, half - 10, 17), parent,
                                                       m.label.c_str(), 0, 1, nullptr, false, 0, 0,
                                                       nullptr, 0);
                menu_ = std::make_unique<vlMenu>(band(x + half, y, half, 17), parent, firstId,
                                                 false, false, false, nullptr, false);
            } else {
                menu_ = std::make_unique<vlMenu>(band(x, y, width, 17), parent, firstId, false,
                                                 false, false, nullptr, false);
            }
            for (const auto& item : m.items)
                menu_->addItem(item.name.c_str(), item.id);
            setHelp(menu_.get());
            break;
        }
        case Kind::checkbox: {
            checkbox_ =
                std::make_unique<vlCheckbox>(band(x, y, width, 17), parent, row_.label.c_str(),
                                             firstId, true, false, nullptr, false);
            setHelp(checkbox_.get());
            if (static_cast<LumiShaderParamCheckbox&>(row_).checked)
                checkbox_->check();
            else
                checkbox_->uncheck();
            break;
        }
    }
    row_.height = rowHeight_;
}

void LumiShaderParamControls::destroyControls() {
    dropper_.reset();
    swatch_.reset();
    caption_.reset();
    slider_.reset();
    menu_.reset();
    checkbox_.reset();
    divider_.reset();
}

void LumiShaderParamControls::showValue() {
    switch (row_.kind()) {
        case LumiShaderParam::Kind::color:
            if (swatch_) {
                const auto& c = static_cast<LumiShaderParamColor&>(row_);
                swatch_->setColor(vlColor(shaderRowChannel(c.color[0]),
                                          shaderRowChannel(c.color[1]),
                                          shaderRowChannel(c.color[2]), vlColor::kModelRGB));
            }
            break;
        case LumiShaderParam::Kind::slider:
            if (slider_) slider_->setCurrentValue(static_cast<LumiShaderParamSlider&>(row_).value);
            break;
        case LumiShaderParam::Kind::doubleSlider:
            if (slider_) {
                const auto& d = static_cast<LumiShaderParamDoubleSlider&>(row_);
                slider_->setCurrentValue(d.low);
                slider_->setSecondValue(d.high);
            }
            break;
        case LumiShaderParam::Kind::menu:
            if (menu_) {
                const auto& m = static_cast<LumiShaderParamMenu&>(row_);
                // A command menu (a "Presets" list) always reads as its label.
                if (m.selected < 0)
                    menu_->setTitle(m.label.c_str(), false, false);
                else
                    menu_->selectId(m.selected);
            }
            break;
        case LumiShaderParam::Kind::checkbox:
            if (checkbox_) {
                if (static_cast<LumiShaderParamCheckbox&>(row_).checked)
                    checkbox_->check();
                else
                    checkbox_->uncheck();
            }
            break;
        case LumiShaderParam::Kind::divider:
            break;
    }
}

void LumiShaderParamControls::readValue(int32_t commandId) {
    switch (row_.kind()) {
        case LumiShaderParam::Kind::color:
            if (swatch_) {
                auto& c = static_cast<LumiShaderParamColor&>(row_);
                const vlColor& colour = swatch_->color();
                constexpr double k = 1.0 / 65535.0;
                c.color[0] = static_cast<float>(colour.rgbRed() * k);
                c.color[1] = static_cast<float>(colour.rgbGreen() * k);
                c.color[2] = static_cast<float>(colour.rgbBlue() * k);
                // The swatch has no alpha.
                c.color[3] = 1.0f;
            }
            break;
        case LumiShaderParam::Kind::slider:
            if (slider_) static_cast<LumiShaderParamSlider&>(row_).value = slider_->currentValue();
            break;
        case LumiShaderParam::Kind::doubleSlider:
            if (slider_) {
                auto& d = static_cast<LumiShaderParamDoubleSlider&>(row_);
                d.low = slider_->currentValue();
                d.high = slider_->secondValue();
            }
            break;
        case LumiShaderParam::Kind::menu:
            if (menu_) {
                auto& m = static_cast<LumiShaderParamMenu&>(row_);
                const bool ownCommand = commandId == firstId_;
                const bool command = m.selected == -1;
                m.selected = menu_->selectedId(nullptr);
                if (command) {
                    // A command menu holds its choice only for the change it made itself: the
                    // shader takes it and clears it; any other change leaves it at none.
                    menu_->setTitle(m.label.c_str(), false, false);
                    if (!ownCommand) m.selected = -1;
                }
            }
            break;
        case LumiShaderParam::Kind::checkbox:
            if (checkbox_)
                static_cast<LumiShaderParamCheckbox&>(row_).checked = checkbox_->isChecked();
            break;
        case LumiShaderParam::Kind::divider:
            break;
    }
}

bool LumiShaderParamControls::takesTabStop() const {
    switch (row_.kind()) {
        case LumiShaderParam::Kind::divider:
        case LumiShaderParam::Kind::slider:
        case LumiShaderParam::Kind::doubleSlider:
        case LumiShaderParam::Kind::checkbox:
            return true;
        default:
            return false;
    }
}

vlWindow* LumiShaderParamControls::focusControl() const {
    if (divider_) return divider_.get();
    if (swatch_) return swatch_.get();
    if (slider_) return slider_.get();
    if (menu_) return menu_.get();
    if (checkbox_) return checkbox_.get();
    return nullptr;
}
