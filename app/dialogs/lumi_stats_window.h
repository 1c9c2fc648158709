#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/dialogs/lumi_dialog.h"
#include "scene/node_transform.h"

class Object;
class vlButton;
class vlCaption;
class vlCheckbox;
class vlEditField;

// "Object Stats": the placement (world pivot, angles, scale factors) of the selected objects as
// the first selected one has it, an extruded object's meshing resolutions and the hard shading
// angle, as numbers. Nothing reaches the objects while the user types: "Apply" and "OK" hand the
// values to the object manager, which writes what was changed into every selected object;
// "Cancel" after an "Apply" puts every object back as it was at opening.
class LumiStatsWindow : public LumiDialog {
  public:
    static constexpr int32_t kOkId = 1;
    static constexpr int32_t kCancelId = 2;
    static constexpr int32_t kApplyId = 3;
    static constexpr int32_t kPositionXId = 10;  // Y 11, Z 12
    static constexpr int32_t kRotationXId = 13;  // Y 14, Z 15
    static constexpr int32_t kScaleXId = 16;     // Y 17, Z 18
    static constexpr int32_t kPositionResetId = 19;
    static constexpr int32_t kRotationResetId = 20;
    static constexpr int32_t kScaleResetId = 21;
    static constexpr int32_t kPreviewXId = 22;  // draft tiles X, Y, draft edge meshing
    static constexpr int32_t kFinalXId = 25;    // best tiles X, Y, best edge meshing
    static constexpr int32_t kMeshingId = 28;
    static constexpr int32_t kHardShadingId = 29;
    static constexpr int kWidth = 356;
    static constexpr int kHeight = 217;
    // Without the meshing columns.
    static constexpr int kNarrowWidth = 252;

    // bounds: the client rectangle of the wide window. Without a selected object nothing is
    // built and the window is never made.
    LumiStatsWindow(const vlRect& bounds, const char* title);
    ~LumiStatsWindow() override;

    // Hands the typed values to the object manager and returns the typed placement (orders "trs"
    // and "xyz"); the objects keep what was not changed.
    NodeTransform applyToSelection();
    // Every object selected at opening back to its own placement, meshing and hard shading of
    // then.
    void revertSelection();

    bool isExtruded() const { return isExtruded_; }
    bool applied() const { return applied_; }
    const NodeTransform& openingTransform() const { return openingTransform_; }
    vlEditField* field(int32_t id) const;
    vlButton* button(int32_t id) const;
    vlCheckbox* meshingBox() const { return meshingBox_.get(); }
    vlCaption* titleCaption() const { return title_.get(); }
    // Every caption, in the order built (headings, row letters, the angle's label).
    const std::vector<std::unique_ptr<vlCaption>>& captions() const { return captions_; }

    std::string className() const override { return "LumiStatsWindow"; }
    bool onCommand(vlEvent& event) override;
    bool onKeyDown(vlEvent& event) override;
    bool draw(vlEvent& event) override;
    void resetFields() override;

  private:
    // What one selected object was at opening, for Cancel.
    struct Snapshot {
        Object* object = nullptr;
        NodeTransform transform;
        double hardShading = -1.0;
        bool extruded = false;
        double draftTile[2] = {0, 0};
        double bestTile[2] = {0, 0};
        double draftEdge = 0;
        double bestEdge = 0;
        bool meshingOn = false;
    };

    void build(const vlRect& bounds);
    void addCaption(int x, int y, int w, int h, const char* text, bool centred);
    vlEditField* addField(int32_t id, int x, int y, int w, int h);
    void showRow(int32_t firstId, double x, double y, double z);
    void takeSnapshots();
    // The angle the hard shading field asks for: -1 for "AUTO" or "FILE".
    double typedHardShading() const;

    bool isExtruded_ = false;
    bool applied_ = false;
    NodeTransform openingTransform_;
    double draftTile_[2] = {0, 0};
    double bestTile_[2] = {0, 0};
    double draftEdge_ = 0;
    double bestEdge_ = 0;
    bool meshingOn_ = false;
    double hardShading_ = -1.0;
    std::vector<Snapshot> snapshots_;

    std::unique_ptr<vlCaption> title_;
    std::vector<std::unique_ptr<vlCaption>> captions_;
    // By command id less kPositionXId: 10 to 27, 28 (the check box's id) empty, 29.
    std::array<std::unique_ptr<vlEditField>, kHardShadingId - kPositionXId + 1> fields_;
    std::unique_ptr<vlCheckbox> meshingBox_;
    std::array<std::unique_ptr<vlButton>, 3> resets_;
    std::unique_ptr<vlButton> applyButton_;
    std::unique_ptr<vlButton> cancelButton_;
    std::unique_ptr<vlButton> okButton_;
};

// The Object Controls panel's "Stats": "\rYou must have a selection" without a selected object;
// otherwise the window at 356 x 217, run modally, then the timeline and the 3D preview shown
// again. False when no window ran (a disabled owner, no selection).
bool openStatsWindow(vlWindow* owner);
