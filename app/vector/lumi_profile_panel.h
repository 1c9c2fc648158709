#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "objects/profile_property.h"
#include "project/panel_registry.h"
#include "toolkit/vl_panel.h"
#include "toolkit/vl_window.h"

class Camera;
class LumiProfileViewer;
class ObjectXStyle;
class ProfileCurveEditor;
class ViewManipulator;
class vlFill;
class vlPictureButton;

// The Material Splits toolbar: five picture buttons and the two objects the viewer's mouse goes
// to, the split editor (tool kind 0) and a manipulator of the camera "profile_cam" (tool kind 1).
class LumiProfileToolbar : public vlWindow {
  public:
    enum ButtonId : int32_t {
        kVisibilityId = 10428,
        kTrackId = 10429,
        kZoomId = 10430,
        kDollyId = 10431,
        kSplitId = 10432,
    };
    // Button positions in the order they are made.
    enum ButtonIndex : int { kVisibility = 0, kSplit = 1, kTrack = 2, kZoom = 3, kDolly = 4 };
    static constexpr int kButtonCount = 5;
    static constexpr int kToolKindEditor = 0;
    static constexpr int kToolKindManipulator = 1;
    // Tool numbers the panel and the viewer use.
    enum Tool : int {
        kSplitTool = 0,
        kLabelTool = 1,
        kConvertTool = 2,
        kBiggerSmallerTool = 3,
        kSideToSideTool = 4,
        kZoomTool = 5,
    };

    LumiProfileToolbar(const vlRect& rect, vlWindow* parent);
    ~LumiProfileToolbar() override;
    std::string className() const override { return "LumiProfileToolbar"; }

    // New editor and manipulator for "profile_cam" of the current scene over the rectangle.
    void createTools(const vlRect& rect);
    // The viewer's new rectangle goes to the manipulator and the editor.
    void layoutTools(const vlRect& rect);
    void setObject(ObjectXStyle* style);
    void setTool(int tool);
    int currentTool() const;
    void reselectCurrentButton();
    virtual void selectToolButton(vlPictureButton* button);
    bool onCommand(vlEvent& event) override;

    int toolKind() const { return toolKind_; }
    ProfileCurveEditor* editor() const { return editor_.get(); }
    ViewManipulator* manipulator() const { return manipulator_.get(); }
    vlPictureButton* button(int index) const { return buttons_[static_cast<size_t>(index)].get(); }
    vlPictureButton* currentButton() const { return current_; }

  private:
    void showSplits();
    void redrawViewer();

    int toolKind_ = 2;
    std::unique_ptr<ViewManipulator> manipulator_;
    std::unique_ptr<ProfileCurveEditor> editor_;
    std::array<std::unique_ptr<vlPictureButton>, kButtonCount> buttons_;
    vlPictureButton* current_ = nullptr;
};

// Panel 12, "Material Splits": the toolbar over the profile viewer, where the front and back faces
// and the pieces of each shape's bevelled edge get their material slots.
class LumiProfilePanel : public vlPanelChild, public ProjectPanel {
  public:
    static constexpr int kToolbarHeight = 41;

    LumiProfilePanel(const vlRect& bounds, vlWindow* parent);
    ~LumiProfilePanel() override;
    LumiProfilePanel(const LumiProfilePanel&) = delete;
    LumiProfilePanel& operator=(const LumiProfilePanel&) = delete;

    std::string className() const override { return "LumiProfilePanel"; }
    bool onCommand(vlEvent& event) override;
    bool onSize(vlEvent& event) override;
    void reload(int32_t) override { refreshPanel(); }
    void onTabActivated(int32_t) override {}

    // The object manager's current style, fitted into the view; none shows nothing.
    void setObject(ObjectXStyle* style);
    void setTool(int tool);
    int currentTool() const;
    int toolKind() const;
    // Marks the viewer for redraw unless it is hidden.
    void refreshViewer();
    // New tools, tool 0, the camera's aspect from the viewer and the profiles fitted.
    void refreshPanel();
    void update(int kind);
    // Lays the children out for the client size.
    void layout(int width, int height);

    // ProjectPanel
    void run(PanelStep step, int argument) override;
    bool isHidden() const override { return vlPanelChild::isHidden(); }

    LumiProfileToolbar* toolbar() const { return toolbar_.get(); }
    LumiProfileViewer* viewer() const { return viewer_.get(); }
    vlFill* line(int i) const { return i == 0 ? line1_.get() : line2_.get(); }

  private:
    // Destroyed in reverse: the toolbar, the viewer, then the lines.
    std::unique_ptr<vlFill> line1_;
    std::unique_ptr<vlFill> line2_;
    std::unique_ptr<LumiProfileViewer> viewer_;
    std::unique_ptr<LumiProfileToolbar> toolbar_;
};

// The "profile_cam" of the current scene, or none.
Camera* profileCamera();
// The open Material Splits panel (panel 12), or none.
LumiProfilePanel* materialSplitsPanel();
// The split editor's entry of a shape on the perimeter (or the hole) side; none while the panel,
// its editor or the entry is missing. The object manager's window services answer with it.
const ProfileProperty::Entry* materialSplitsEditorEntry(bool perimeter, int shape);
