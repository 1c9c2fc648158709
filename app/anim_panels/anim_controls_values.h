#pragma once

#include <cstdint>

#include "app/anim_panels/anim_controls_layout.h"
#include "toolkit/controls/vl_checkbox.h"
#include "toolkit/controls/vl_menu.h"
#include "toolkit/controls/vl_slider.h"

// Small readers and setters of the Animation Controls panel's controls that pass over a control
// the panel lacks.
namespace anim_controls {

using P = AnimPaneId;
// The toolkit's notice that a control is about to change.
inline constexpr int32_t kPreEdit = -12345;

inline int32_t selectedIdOf(const vlMenu* m) {
    return m != nullptr ? m->selectedId(nullptr) : 0;
}
inline bool checked(const vlCheckbox* c) {
    return c != nullptr && c->isChecked();
}
inline void setChecked(vlCheckbox* c, bool on) {
    if (c == nullptr) return;
    if (on)
        c->check();
    else
        c->uncheck();
}
inline double valueOf(const vlSlider* s) {
    return s != nullptr ? s->currentValue() : 0.0;
}
inline double secondOf(const vlSlider* s) {
    return s != nullptr ? s->secondValue() : 0.0;
}
inline void setValue(vlSlider* s, double v) {
    if (s != nullptr) s->setCurrentValue(v);
}
inline void setValues(vlSlider* s, double a, double b) {
    if (s == nullptr) return;
    s->setCurrentValue(a);
    s->setSecondValue(b);
}
// An action's slider tip follows the label the action gives it: a blank, unused slider carries
// none, and a label without its own help drops the help of the label before.
inline void tipThirdSlider(vlSlider* s, const char* title, const char* help = "") {
    if (s == nullptr) return;
    s->setTooltipText(help, false);
    s->setTooltip(title, false);
}

// Single precision, as the controls hand their values over.
inline double single(double v) {
    return static_cast<double>(static_cast<float>(v));
}

}  // namespace anim_controls
