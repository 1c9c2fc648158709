#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/panels/lumi_lighting_viewer.h"
#include "core/vl_color.h"
#include "project/panel_registry.h"
#include "toolkit/vl_panel.h"

class Light;
class LumiLightStyle;
class LumiSwatchControl;
class vlCaption;
class vlCheckbox;
class vlColorControl;
class vlDropper;
class vlFill;
class vlMenu;
class vlSlider;

// What the Light Editor asks of the 3D Preview panel (panel 1), which lies above it. The start-up
// unit registers the program's answers; without them a refresh goes through the project's panel
// registry and the views' light aiming is left alone.
class LightEditorNeighbours {
  public:
    virtual ~LightEditorNeighbours() = default;
    // The panel's refresh (1: redraw).
    virtual void refreshPreview(int mode);
    // Every view of the panel draws again.
    virtual void redrawPreviewViews();
    // Every view's light dragger aims the scene's light of that index.
    virtual void aimPreviewLight(int /*index*/) {}

  protected:
    LightEditorNeighbours() = default;
    LightEditorNeighbours(const LightEditorNeighbours&) = default;
    LightEditorNeighbours& operator=(const LightEditorNeighbours&) = default;
};
// The registered answers, or the defaults above. Main thread.
LightEditorNeighbours& lightEditorNeighbours();
void setLightEditorNeighbours(LightEditorNeighbours* neighbours);
// The registered answers alone, none without them (the start-up unit's report).
LightEditorNeighbours* registeredLightEditorNeighbours();

// Shadow ray counts as the ray menus offer them: item id 1 to 7 gives 1, 4, 16, 36, 64, 144 or 256
// rays, any other id 36; a count gives its item id, any count not offered item 4 (36 rays).
int32_t rayCountOfItem(int32_t itemId);
int32_t itemOfRayCount(int32_t count);
// The light chooser's text for the light at index (0 is always "Ambient"): "Light 2 (ON,
// Shadows)", "Light 2 (ON)" or "Light 2 (OFF)".
std::string lightLabel(int index, const Light& light);
// A light's colour channel (0 to 1, values outside clamped) as a 16-bit colour channel.
uint16_t colorChannelOf(float value);

// Panel 9, the Light Editor: one light of the current scene at a time (colour, on or off,
// intensity, shadow casting, darkness and softness), the lights' directions in the lighting
// viewer, where dragging turns the edited light, and under "All Lights" the scene renderer's
// shadow and ambient occlusion settings. The lights are addressed by their index in the scene's
// light list; index 0 is the ambient light.
class LumiLightPanel : public vlPanelChild, public ProjectPanel, public LightingViewerOwner {
  public:
    // Command ids of the controls.
    enum CommandId : int32_t {
        kChooserId = 1,
        kCommandsId = 2,
        kSwatchId = 3,
        kOnOffId = 4,
        kColorId = 6,
        kDropperId = 7,
        kIntensityId = 8,
        kShadowId = 9,
        kDarknessId = 11,
        kSoftnessId = 12,
        kDisableShadowsId = 13,
        kTransparentShadowsId = 14,
        kRayTraceId = 15,
        kShadowRaysId = 16,
        kOcclusionId = 17,
        kOcclusionQualityId = 18,
        kOcclusionRaysId = 19,
        kAmbientDistanceId = 20,
        kAmbientDarknessId = 21,
    };
    // The chooser's item of light i has the id kFirstLightItem + i.
    static constexpr int32_t kFirstLightItem = 10605;
    // The light commands menu's one item.
    static constexpr int32_t kSaveToBinItem = 1;
    // The notice a control sends before it changes a value.
    static constexpr int32_t kAboutToChange = -12345;

    LumiLightPanel(const vlRect& bounds, vlWindow* parent);
    ~LumiLightPanel() override;
    LumiLightPanel(const LumiLightPanel&) = delete;
    LumiLightPanel& operator=(const LumiLightPanel&) = delete;

    std::string className() const override { return "LumiLightPanel"; }
    bool onCommand(vlEvent& event) override;
    bool draw(vlEvent& event) override;
    bool onSize(vlEvent&) override { return true; }
    void reload(int32_t) override { refreshFromScene(); }
    void onTabActivated(int32_t) override {}

    // A new or reloaded scene: a new manipulator, everything rebuilt, light 1 edited.
    void refreshFromScene();
    // Mode 0 rebuilds the chooser and the "All Lights" controls; every mode but 1 shows the
    // edited light again.
    void refresh(int mode);
    using vlPanelChild::refresh;
    // Edits the light at that index of the scene's light list; an index out of range changes
    // nothing.
    void selectLight(int index);
    // The per-light controls and the swatch from the light.
    void loadControlsFromLight(Light* light);
    void updateLightLabels();
    // Lets go of the swatch record (the scene it names is going); the swatch shows none until the
    // next light is loaded.
    void releaseSwatchRecord();

    // ProjectPanel
    void run(PanelStep step, int argument) override;
    bool isHidden() const override { return vlPanelChild::isHidden(); }

    // LightingViewerOwner: the 3D views redraw and the swatch is rendered again.
    void lightTurned() override;

    Light* currentLight() const { return currentLight_; }
    int32_t currentLightIndex() const { return currentIndex_; }
    LumiLightStyle* swatchRecord() const { return swatchRecord_.get(); }
    LumiLightingViewer* viewer() const { return viewer_.get(); }
    vlMenu* chooser() const { return chooser_.get(); }
    vlMenu* commandsMenu() const { return commands_.get(); }
    LumiSwatchControl* swatch() const { return swatch_.get(); }
    vlCheckbox* onOffBox() const { return onOff_.get(); }
    vlColorControl* colorControl() const { return color_.get(); }
    vlDropper* dropper() const { return dropper_.get(); }
    vlSlider* intensitySlider() const { return intensity_.get(); }
    vlCheckbox* shadowBox() const { return shadow_.get(); }
    vlSlider* darknessSlider() const { return darkness_.get(); }
    vlSlider* softnessSlider() const { return softness_.get(); }
    vlCheckbox* disableShadowsBox() const { return disableShadows_.get(); }
    vlCheckbox* transparentShadowsBox() const { return transparentShadows_.get(); }
    vlCheckbox* rayTraceBox() const { return rayTrace_.get(); }
    vlMenu* shadowRaysMenu() const { return shadowRays_.get(); }
    vlCheckbox* occlusionBox() const { return occlusion_.get(); }
    vlMenu* occlusionQualityMenu() const { return occlusionQuality_.get(); }
    vlMenu* occlusionRaysMenu() const { return occlusionRays_.get(); }
    vlSlider* ambientDistanceSlider() const { return ambientDistance_.get(); }
    vlSlider* ambientDarknessSlider() const { return ambientDarkness_.get(); }

  private:
    void buildControls();
    void loadAllLightsControls();
    void enableOcclusionControls(bool on);
    // One undo level of the edited light, taken before it changes.
    void checkpointLight();
    // The swatch is told its light changed: a new thumbnail is rendered on its next drawing.
    void swatchChanged();
    // The 3D Preview and Object List redraw, this panel rebuilds.
    void commonTail();
    void editLight(int32_t id, int32_t value);
    void editRenderer(int32_t id);
    void saveLightToBin(int32_t value);

    std::unique_ptr<LumiLightStyle> swatchRecord_;
    Light* currentLight_ = nullptr;
    int32_t currentIndex_ = 1;
    std::unique_ptr<LumiLightingViewer> viewer_;
    std::unique_ptr<vlMenu> chooser_;
    std::unique_ptr<vlMenu> commands_;
    std::unique_ptr<LumiSwatchControl> swatch_;
    std::unique_ptr<vlCheckbox> onOff_;
    std::unique_ptr<vlCaption> colorLabel_;
    std::unique_ptr<vlColorControl> color_;
    std::unique_ptr<vlDropper> dropper_;
    std::unique_ptr<vlSlider> intensity_;
    std::unique_ptr<vlCheckbox> shadow_;
    std::unique_ptr<vlSlider> darkness_;
    std::unique_ptr<vlSlider> softness_;
    std::unique_ptr<vlFill> shadowBacking_;
    std::unique_ptr<vlCaption> allLightsHeading_;
    std::unique_ptr<vlCheckbox> disableShadows_;
    std::unique_ptr<vlCheckbox> transparentShadows_;
    std::unique_ptr<vlCheckbox> rayTrace_;
    std::unique_ptr<vlMenu> shadowRays_;
    std::unique_ptr<vlCheckbox> occlusion_;
    std::unique_ptr<vlMenu> occlusionQuality_;
    std::unique_ptr<vlMenu> occlusionRays_;
    std::unique_ptr<vlSlider> ambientDistance_;
    std::unique_ptr<vlSlider> ambientDarkness_;
};

// The open Light Editor (panel 9), or none.
LumiLightPanel* lightEditorPanel();
