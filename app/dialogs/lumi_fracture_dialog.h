#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "anim/sim_records.h"
#include "app/dialogs/lumi_dialog.h"

class vlButton;
class vlCapEd;
class vlCaption;
class vlCheckbox;
class vlDivider;
class vlMenu;
class vlSlider;

// What the fragmentation dialog reaches outside itself: the Animation Controls panel, which
// rebuilds the fragments (command 10314) and carries out the preset actions (10313), and the
// names of the fragmentation presets in the order of the panel's own preset menu.
struct FractureDialogLinks {
    std::function<void(int32_t id, int32_t value)> sendToPanel;
    std::function<std::vector<std::string>()> listPresets;
};

// "Fragmentation Options": edits one fragmentation record in place, its global choices and its
// three fracture levels side by side. Apply writes the record and has the fragments rebuilt while
// the window stays open; OK writes it and closes; Cancel puts the record back as it was at
// opening (rebuilding the fragments when it had been written meanwhile).
class LumiFractureDialog : public LumiDialog {
  public:
    static constexpr int kWidth = 720;
    static constexpr int kHeight = 451;

    static constexpr int32_t kOkId = 1;
    static constexpr int32_t kCancelId = 2;
    static constexpr int32_t kApplyId = 3;
    static constexpr int32_t kStyleId = 6;
    static constexpr int32_t kEnabledId = 7;     // + column
    static constexpr int32_t kDirectionId = 10;  // + column
    static constexpr int32_t kDirXId = 13;       // Y 16, Z 19, + column
    static constexpr int32_t kSlicesId = 22;
    static constexpr int32_t kRotationMenuId = 25;
    static constexpr int32_t kRotationId = 28;
    static constexpr int32_t kPositionMenuId = 31;
    static constexpr int32_t kPositionId = 34;
    static constexpr int32_t kSkipId = 37;
    static constexpr int32_t kSectionId = 40;  // Division Type, Geometry, Scope
    static constexpr int32_t kCenterXId = 41;  // + 3 column, Y + 1, Z + 2
    static constexpr int32_t kPresetsId = 10313;
    static constexpr int32_t kRebuildCommand = 10314;
    static constexpr int32_t kSavePresetItem = 10334;

    // The record must outlive the dialog. A record with fewer than three levels gets default
    // levels added, and stored values outside a menu's items show as the nearest item.
    LumiFractureDialog(const vlRect& bounds, const char* title, FragmentationParams* params,
                       FractureDialogLinks links = {});
    ~LumiFractureDialog() override;

    // For the opener after the run: whether the fragments still have to be built from the
    // record, because the record differs from what they were last built from in this opening.
    bool needsApply() const { return needsApply_; }
    bool paramsWritten() const { return paramsWritten_; }

    // Controls, for the opener's tests and the window's own use.
    vlMenu* styleMenu() const { return style_.get(); }
    vlMenu* divisionMenu() const { return division_.get(); }
    vlMenu* geometryMenu() const { return geometry_.get(); }
    vlMenu* scopeMenu() const { return scope_.get(); }
    vlMenu* presetsMenu() const { return presets_.get(); }
    vlCheckbox* enabledBox(int column) const;
    vlSlider* slicesSlider(int column) const;
    vlMenu* directionMenu(int column) const;
    vlCapEd* directionField(int column, int axis) const;
    vlCapEd* centerField(int column, int axis) const;
    vlMenu* positionMenu(int column) const;
    vlSlider* positionSlider(int column) const;
    vlMenu* rotationMenu(int column) const;
    vlSlider* rotationSlider(int column) const;
    vlSlider* skipSlider(int column) const;
    vlButton* button(int32_t id) const;

    // The direction menu's item for three angles: 2 vertical, 3 horizontal, 4 depth, 1 other.
    static int32_t directionItemFor(double x, double y, double z);

    std::string className() const override { return "LumiFractureDialog"; }
    bool onCommand(vlEvent& event) override;
    bool draw(vlEvent& event) override;
    void resetFields() override {}

  private:
    struct Column {
        std::unique_ptr<vlDivider> divider;
        std::unique_ptr<vlCaption> heading;
        std::unique_ptr<vlCheckbox> enabled;
        std::unique_ptr<vlSlider> slices;
        std::unique_ptr<vlMenu> direction;
        std::array<std::unique_ptr<vlCapEd>, 3> angles;
        std::unique_ptr<vlCaption> centerCaption;
        std::array<std::unique_ptr<vlCapEd>, 3> center;
        std::unique_ptr<vlMenu> positionMenu;
        std::unique_ptr<vlSlider> position;
        std::unique_ptr<vlMenu> rotationMenu;
        std::unique_ptr<vlSlider> rotation;
        std::unique_ptr<vlSlider> skip;
    };

    void buildTopRow();
    void buildColumn(int k);
    void fillPresetsMenu();
    void readControls(FragmentationParams& params);
    void loadControls(const FragmentationParams& params);
    void updateControlStates(const FragmentationParams& params);
    void syncDirectionMenu(int column);
    void onPresetChoice(int32_t value);
    void sendToPanel(int32_t id, int32_t value);
    void rebuildFragments();

    FractureDialogLinks links_;
    FragmentationParams* targetParams_ = nullptr;
    FragmentationParams savedParams_;
    // What the fragments were last built from during this opening (valid once applied_).
    FragmentationParams appliedParams_;
    bool applied_ = false;
    bool needsApply_ = false;
    bool paramsWritten_ = false;

    std::vector<std::unique_ptr<vlCaption>> captions_;
    std::unique_ptr<vlMenu> presets_;
    std::unique_ptr<vlMenu> style_;
    std::unique_ptr<vlMenu> division_;
    std::unique_ptr<vlMenu> geometry_;
    std::unique_ptr<vlMenu> scope_;
    std::array<Column, FragmentationParams::kLevelCount> columns_;
    std::unique_ptr<vlButton> applyButton_;
    std::unique_ptr<vlButton> cancelButton_;
    std::unique_ptr<vlButton> okButton_;
};

// Whether two records would cut the same fragments: every field the dialog shows or seeds.
bool sameFragmentationSettings(const FragmentationParams& a, const FragmentationParams& b);

// The fragmentation presets of the folder under root, in the order the Animation Controls
// panel's preset menu lists them: regular files with a valid preset name, sorted without regard
// to case.
std::vector<std::string> listFragmentationPresets(const std::string& root);

// Builds "Fragmentation Options" on the record, runs it and reports needsApply.
bool runFractureDialog(const char* title, FragmentationParams& params, FractureDialogLinks links);
