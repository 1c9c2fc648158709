#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/dialogs/lumi_dialog.h"
#include "app/dialogs/lumi_shader_param_rows.h"
#include "materials/shaders/shader.h"

class vlButton;
class vlCheckbox;
class vlPictureFrame;

// The modal editor of a procedural shader: a live preview on the left, the shader's parameter
// rows on the right, three preview modes under the preview and OK, Cancel and (with a window to
// notify) Apply. Every change of a row goes into the shader at once and the preview follows: the
// shader is the edit buffer, and the opener restores it from its own copy on Cancel.
class LumiShaderDialog : public LumiDialog {
  public:
    static constexpr int32_t kOkId = 1;
    static constexpr int32_t kCancelId = 2;
    static constexpr int32_t kApplyId = 3;
    static constexpr int32_t kPreviewId = 4;
    static constexpr int32_t kShowRgbaId = 5;
    static constexpr int32_t kShowRgbId = 6;
    static constexpr int32_t kShowAlphaId = 7;
    static constexpr int32_t kFirstRowId = 100;
    static constexpr int kPreviewSize = 250;

    // The bounds give the client size. The rows are the shader's; the dialog does not own them.
    // With a notify window, Apply sends it notifyCommandId.
    LumiShaderDialog(const vlRect& bounds, const char* title, Shader* shader, ShaderParamRows* rows,
                     vlWindow* notifyWindow, int32_t notifyCommandId);
    ~LumiShaderDialog() override;

    // Every row takes its control's value; commandId is the control that changed, or -1.
    void readRowValues(int32_t commandId);
    // Shades the preview picture from the shader in the chosen mode.
    void computePreview();

    const std::vector<std::unique_ptr<LumiShaderParamControls>>& rowControls() const {
        return controls_;
    }
    vlButton* okButton() const { return okButton_.get(); }
    vlButton* cancelButton() const { return cancelButton_.get(); }
    vlButton* applyButton() const { return applyButton_.get(); }
    vlPictureFrame* previewFrame() const { return previewFrame_.get(); }
    vlCheckbox* modeBox(int32_t id) const;

    std::string className() const override { return "LumiShaderDialog"; }
    bool onCommand(vlEvent& event) override;
    bool onKeyDown(vlEvent& event) override;
    bool draw(vlEvent& event) override;
    void resetFields() override {}

  private:
    // The shader takes the row values; rows the shader rewrote show their new values.
    void applyRows();

    Shader* shader_ = nullptr;
    ShaderParamRows* rows_ = nullptr;
    vlWindow* notifyWindow_ = nullptr;
    int32_t notifyCommandId_ = 0;
    std::vector<std::unique_ptr<LumiShaderParamControls>> controls_;
    std::unique_ptr<vlPictureFrame> previewFrame_;
    std::unique_ptr<vlCheckbox> showRgbaBox_;
    std::unique_ptr<vlCheckbox> showRgbBox_;
    std::unique_ptr<vlCheckbox> showAlphaBox_;
    std::unique_ptr<vlButton> applyButton_;
    std::unique_ptr<vlButton> cancelButton_;
    std::unique_ptr<vlButton> okButton_;
};

// The shader dialog as the shaders' editors ask for it: sized by its title ("Grid Editor",
// "Cloudy Noise Editor", "Cellular Noise Editor"), opened where it was last closed, run modally;
// the request's position is updated to where it was closed. On OK every row has taken its
// control's value.
EditorResult runShaderDialog(ShaderDialogRequest& request);
