#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/dialogs/lumi_dialog.h"

class vlButton;
class vlCheckbox;
class vlEditField;
class vlMenu;
class vlSlider;
struct ProjectPrefs;

// A camera's clipping distances.
struct ClipDistances {
    double nearDistance = 0.1;
    double farDistance = 30000.0;
};

// The clipping the cameras take from typed distances: a near distance of 0 or less is 0.1, a far
// one of 0 or less 30000. Far must stay beyond near: when the typed pair breaks that, the
// distance just typed (far when farTyped, else near) gives way to the cameras' current one, or,
// when that does not fit either, to one a thousandth (a thousand times) of the other.
ClipDistances clippingToApply(double typedNear, double typedFar, const ClipDistances& current,
                              bool farTyped);
// Gives the current scene's main and user cameras ("dflt_cam", "|CamAlt1", "|CamAlt2"), those that
// exist, the clipping.
void setMainCameraClipping(const ClipDistances& clip);

// "User Preferences": the program-wide rendering, modelling and file options, each written back
// as its control reports (the GL shadow offset, the GL shader switches and the reflection
// blending when OK is pressed), and the restore of the shipped library, workspace, gradient and
// preference files. The dialog edits the preferences record it is given, and through it the
// running scene manager; there is no Cancel, and the close button is OK.
class LumiPrefsDialog : public LumiDialog {
  public:
    static constexpr int kWidth = 370;
    static constexpr int kHeight = 713;

    // Command ids.
    static constexpr int32_t kOkId = 1;
    static constexpr int32_t kShadowMapId = 3;
    static constexpr int32_t kReflectivityId = 4;
    static constexpr int32_t kSaveModeId = 5;
    static constexpr int32_t kRestoreId = 9;
    static constexpr int32_t kRestoreSwatchesId = 10;
    static constexpr int32_t kRestoreWorkspacesId = 11;
    static constexpr int32_t kRestoreGradientsId = 13;
    static constexpr int32_t kRestorePrefsId = 14;
    static constexpr int32_t kOffsetXId = 15;
    static constexpr int32_t kOffsetYId = 16;
    static constexpr int32_t kOffsetZId = 17;
    static constexpr int32_t kGroundId = 19;
    static constexpr int32_t kUndosId = 20;
    static constexpr int32_t kNearId = 21;
    static constexpr int32_t kFarId = 22;
    static constexpr int32_t kShadowOffsetId = 23;
    static constexpr int32_t kBouncesId = 24;
    static constexpr int32_t kShadowBouncesId = 25;
    static constexpr int32_t kMultiThreadId = 30;
    static constexpr int32_t kRealtimeId = 34;
    static constexpr int32_t kTooltipsId = 37;
    static constexpr int32_t kDraftShadersId = 39;
    static constexpr int32_t kDraftShadowsId = 40;
    static constexpr int32_t kFinalShadersId = 41;
    static constexpr int32_t kFinalShadowsId = 42;
    static constexpr int32_t kHardShadingId = 43;
    static constexpr int32_t kTextureWidthId = 44;
    static constexpr int32_t kTextureHeightId = 45;

    static constexpr const char* kTooltipNotice =
        "\rThis will take effect the next time the program is restarted.";
    static constexpr const char* kRestoreQuestion =
        "Are you sure you want to restore the checked items?\rAny related user-defined files "
        "will be deleted.";

    LumiPrefsDialog(const vlRect& bounds, const char* title, ProjectPrefs& prefs);
    ~LumiPrefsDialog() override;

    std::string className() const override { return "LumiPrefsDialog"; }
    bool onCommand(vlEvent& event) override;
    bool draw(vlEvent& event) override;

    // Resets the user preferences, the settings they stand for and the controls to the shipped
    // values (the multi-threaded rendering switch stays).
    virtual void resetUserPrefs();
    // Restores the shipped files; the third flag is not read. The problems met are shown.
    virtual void restoreFactoryFiles(bool swatches, bool workspaces, bool unused, bool gradients,
                                     bool prefs);

    vlEditField* field(int32_t id) const;
    vlCheckbox* checkbox(int32_t id) const;
    vlMenu* menu(int32_t id) const;
    vlSlider* slider(int32_t id) const;
    vlButton* button(int32_t id) const;
    // The caption with that text, or none.
    vlControl* caption(const char* text) const;

    // Whether the restart notice of the tooltip switch has been shown in this run.
    static bool tooltipNoticeShown();

  protected:
    int32_t closeCommandId() const override { return kOkId; }

  private:
    void build();
    void showValues();
    void showClipping();
    void applyField(int32_t id);
    void applyClipping(bool farTyped);
    void restore();
    void refreshAfterRestore();

    ProjectPrefs& prefs_;
    std::map<int32_t, std::unique_ptr<vlEditField>> fields_;
    std::map<int32_t, std::unique_ptr<vlCheckbox>> checkboxes_;
    std::map<int32_t, std::unique_ptr<vlMenu>> menus_;
    std::map<int32_t, std::unique_ptr<vlSlider>> sliders_;
    std::map<int32_t, std::unique_ptr<vlButton>> buttons_;
    std::vector<std::unique_ptr<vlControl>> decorations_;  // captions and separator lines
};

// The notice that lists the problems of a restore: the first few lines, then how many more.
std::string restoreProblemsText(const std::vector<std::string>& problems);

// The File menu's Preferences: "User Preferences" at 370 x 713 on the record, run modally. The
// dialog always ends as OK (it has no Cancel): true.
bool runPreferencesDialog(int width, int height, ProjectPrefs& prefs);
