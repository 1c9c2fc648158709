#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/vl_panel.h"

class LumiRenderWindow;
class LumiSceneView;
class vlButton;
class vlCapEd;
class vlCaption;
class vlCheckbox;
class vlEditField;
class vlFill;
class vlMenu;

// The Output panel (docked panel 0): the project's output size in a unit of the user's choice,
// its resolution, alpha, anti-aliasing and renderer, the text substitution file with its current
// batch, and "Render Frame", which renders the current frame into a render window of its own.
// The settings live in the scene manager's renderer and the scene manager; the panel only shows
// and edits them.
class LumiOutputPanel : public vlPanelChild {
  public:
    enum CommandId : int32_t {
        kWidthField = 1,
        kHeightField = 2,
        kDpiField = 3,
        kUnitsMenu = 4,
        kAlphaCheckbox = 5,
        kAntiAliasMenu = 7,
        kRendererMenu = 8,
        kRenderButton = 11,
        kTextSubstitutionButton = 13,
        kBatchField = 14,
    };
    // Item ids of the units menu: pixels, points, inches, millimetres.
    static constexpr int32_t kFirstUnitItem = 10539;
    // A typed side, in the unit shown (and a side in pixels where the unit changes).
    static constexpr double kMinimumSide = 1.0;
    static constexpr double kMaximumSide = 4096.0;
    // The most pixels a typed side may come to: 4096 inches at 1200 dpi would be a picture no
    // renderer can hold.
    static constexpr double kLargestPixelSide = 16384.0;
    static constexpr double kMinimumDpi = 50.0;
    static constexpr double kMaximumDpi = 1200.0;

    // The three arrangements of the controls, chosen by the client size.
    enum class Arrangement { wide, narrow, block };
    static Arrangement arrangementFor(double width, double height);

    LumiOutputPanel(const vlRect& bounds, vlWindow* parent);
    ~LumiOutputPanel() override;
    LumiOutputPanel(const LumiOutputPanel&) = delete;
    LumiOutputPanel& operator=(const LumiOutputPanel&) = delete;

    std::string className() const override { return "LumiOutputPanel"; }
    bool onCommand(vlEvent& event) override;
    bool onSize(vlEvent& event) override;
    bool draw(vlEvent& event) override;
    void reload(int32_t) override { refreshFromSettings(false); }
    void onTabActivated(int32_t) override {}

    // Every control from the settings.
    void refreshFromSettings(bool unused);
    // The file button's label, the batch number and "of N".
    void updateTextSubstitutionControls();
    // Places the controls for the client size; a client without height leaves them.
    void layoutControls();

    // Renders the current frame: into a new render window when view is none, over the viewport
    // (fitted to the output's aspect when it shows the render camera) otherwise. The caller of
    // the window mode has set `rendering` and the button's label; the end clears both.
    void renderCurrentFrame(LumiSceneView* view);
    bool rendering() const { return rendering_; }

    vlEditField* widthField() const { return widthField_.get(); }
    vlEditField* heightField() const { return heightField_.get(); }
    vlEditField* dpiField() const { return dpiField_.get(); }
    vlMenu* unitsMenu() const { return unitsMenu_.get(); }
    vlCheckbox* alphaCheckbox() const { return alphaCheckbox_.get(); }
    vlMenu* antiAliasMenu() const { return antiAliasMenu_.get(); }
    vlMenu* rendererMenu() const { return rendererMenu_.get(); }
    vlButton* renderButton() const { return renderButton_.get(); }
    vlButton* textSubstitutionButton() const { return textSubstitutionButton_.get(); }
    vlCapEd* batchField() const { return batchField_.get(); }
    vlCaption* batchCountCaption() const { return batchCountCaption_.get(); }
    // The render windows the panel keeps itself when no application lists them.
    const std::vector<std::unique_ptr<LumiRenderWindow>>& unlistedWindows() const {
        return unlistedWindows_;
    }
    Arrangement arrangement() const { return arrangement_; }

  private:
    void buildControls();
    // Commands 1 and 2: true when the size was taken.
    bool sizeEntered(int32_t command, int32_t value);
    void dpiEntered();
    void unitChosen(int32_t item);
    void renderFramePressed();
    void chooseTextSubstitutionFile();
    void batchEntered();
    // The size fields from the pixel size, in the current unit.
    void showSize();
    void refreshPreview();
    // Places the batch count after the batch field's arrows; the content width to report.
    void placeBatchCount(Arrangement a);

    bool rendering_ = false;
    // A render is on the stack: a press after its Stop waits for it to end rather than nesting a
    // second render inside it.
    bool insideRender_ = false;
    // Whether the last size typed was refused: Tab then keeps the focus in its field.
    bool sizeRefused_ = false;
    Arrangement arrangement_ = Arrangement::block;
    std::unique_ptr<vlCaption> widthCaption_;
    std::unique_ptr<vlEditField> widthField_;
    std::unique_ptr<vlCaption> heightCaption_;
    std::unique_ptr<vlEditField> heightField_;
    std::unique_ptr<vlCaption> dpiCaption_;
    std::unique_ptr<vlEditField> dpiField_;
    std::unique_ptr<vlMenu> unitsMenu_;
    std::unique_ptr<vlCheckbox> alphaCheckbox_;
    std::unique_ptr<vlMenu> antiAliasMenu_;
    std::unique_ptr<vlMenu> rendererMenu_;
    std::unique_ptr<vlButton> renderButton_;
    std::unique_ptr<vlFill> separator_;
    std::unique_ptr<vlCaption> textSubstitutionCaption_;
    std::unique_ptr<vlButton> textSubstitutionButton_;
    std::unique_ptr<vlCapEd> batchField_;
    std::unique_ptr<vlCaption> batchCountCaption_;
    // Render windows nobody lists (no application around the panel) go with the panel.
    std::vector<std::unique_ptr<LumiRenderWindow>> unlistedWindows_;
};

// The text substitution file's name as the panel's button shows it: the part after the last '/'
// (at most 255 characters), cut to its first 17 characters and "..." when longer than 20, or
// "Click to Choose..." when there is none.
std::string textSubstitutionLabel(const std::string& path);
