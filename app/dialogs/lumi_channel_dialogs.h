#pragma once

#include <cstdint>
#include <memory>

#include "app/controls/lumi_material_channel_dialogs.h"

// The dialog windows behind the material channel rows and their shader blocks: the texture
// "Transform" in percent with "Apply" and "Auto Apply", the "Shader Blur" value dialog and the
// one-number prompt. Start-up registers one for the program.
class LumiChannelDialogs : public LumiMaterialChannelDialogs {
  public:
    LumiChannelDialogs() = default;

    std::unique_ptr<LumiTransformEditor> makeTransformDialog(const vlRect& bounds,
                                                             const char* title, vlWindow* target,
                                                             int32_t commandId) override;
    std::unique_ptr<LumiValueEditor> makeValueDialog(const vlRect& bounds, vlWindow* owner,
                                                     const char* title, const char* label,
                                                     double minimum, double maximum,
                                                     vlWindow* target, int32_t commandId) override;
    // The prompt's title is the prompt without its closing colon ("Refraction Index").
    bool askNumber(vlWindow* owner, const char* prompt, double defaultValue,
                   double* answer) override;
};
