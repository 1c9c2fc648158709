#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "toolkit/vl_panel.h"

class LumiDirectionControl;
class LumiForcesManager;
class LumiTrackManager;
class vlCaption;
class vlFill;
class vlMenu;
class vlSlider;

// Forces (docked panel 13): the wind speed (constant, or a gust curve from a preset), the wind
// direction and gravity that drive the cloth flags. It keeps no setting of its own: every edit is
// written into the forces manager at once and every control is set again from it, after each edit
// and on each refresh. The forces are no scene content, so an edit takes no undo level.
class LumiForcesPanel : public vlPanelChild {
  public:
    static constexpr int32_t kWindPresetMenu = 1;
    static constexpr int32_t kWindSpeedSlider = 2;
    static constexpr int32_t kDirectionMenu = 3;
    static constexpr int32_t kDirectionControl = 4;
    static constexpr int32_t kAngleSlider = 5;
    static constexpr int32_t kElevationSlider = 6;
    static constexpr int32_t kGravitySlider = 7;
    // Wind speeds typed into the field may go beyond the track's 0 to 20.
    static constexpr double kTypedWindSpeedLimit = 253.0;

    // forces, tracks: what the panel edits and whose flags it rebuilds (none: the flag
    // simulation's forces and the scene manager's track manager).
    LumiForcesPanel(const vlRect& bounds, vlWindow* parent, LumiForcesManager* forces = nullptr,
                    LumiTrackManager* tracks = nullptr);
    ~LumiForcesPanel() override;
    LumiForcesPanel(const LumiForcesPanel&) = delete;
    LumiForcesPanel& operator=(const LumiForcesPanel&) = delete;

    std::string className() const override { return "LumiForcesPanel"; }
    bool onCommand(vlEvent& event) override;
    bool onSize(vlEvent& event) override;
    void reload(int32_t flag) override { refreshPanel(flag); }
    void onTabActivated(int32_t) override {}

    void updatePanel(int32_t flag) { refreshPanel(flag); }
    void refreshPanel(int32_t) { refreshControls(); }
    // Every control from the forces manager.
    void refreshControls();

    LumiForcesManager* forces() const;
    vlMenu* windPresetMenu() const { return windPresetMenu_.get(); }
    vlSlider* windSpeedSlider() const { return windSpeedSlider_.get(); }
    vlMenu* directionMenu() const { return directionMenu_.get(); }
    LumiDirectionControl* directionControl() const { return directionControl_.get(); }
    vlSlider* angleSlider() const { return angleSlider_.get(); }
    vlSlider* elevationSlider() const { return elevationSlider_.get(); }
    vlSlider* gravitySlider() const { return gravitySlider_.get(); }

  private:
    LumiTrackManager* trackManager() const;
    // Carries out one control's report; false when it changed nothing.
    bool apply(int32_t id, int32_t value);
    void chooseWindPreset(int32_t preset);
    void chooseDirection(int32_t item);
    void directionTurned();
    // Flags rebuilt, controls refreshed, the scene brought to its frame and the preview redrawn.
    void afterEdit();

    LumiForcesManager* forces_ = nullptr;
    LumiTrackManager* tracks_ = nullptr;
    std::unique_ptr<vlCaption> windCaption_;
    std::unique_ptr<vlMenu> windPresetMenu_;
    std::unique_ptr<vlSlider> windSpeedSlider_;
    std::unique_ptr<vlFill> windBox_;
    std::unique_ptr<vlCaption> directionCaption_;
    std::unique_ptr<vlMenu> directionMenu_;
    std::unique_ptr<LumiDirectionControl> directionControl_;
    std::unique_ptr<vlSlider> angleSlider_;
    std::unique_ptr<vlSlider> elevationSlider_;
    std::unique_ptr<vlFill> directionBox_;
    std::unique_ptr<vlCaption> gravityCaption_;
    std::unique_ptr<vlSlider> gravitySlider_;
    std::unique_ptr<vlFill> gravityBox_;
};
