#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/vl_control.h"

class Camera;
class vlBackgroundChooser;
class vlPicture;

// What the tool shelf asks of each scene view it drives. The views live in a later library; each
// implements this. Everything but the tool handshake has a default that does nothing, so a view
// without a background, colour scheme or grid simply ignores those commands.
class ToolShelfView {
  public:
    virtual ~ToolShelfView() = default;

    // The view manipulator's subject (0 objects, 1 light, 2 camera) and mode (0 tumble ... 7
    // split), as the shelf maps its modes and tools onto them.
    virtual void setManipulatorSubject(int subject) = 0;
    virtual void setManipulatorMode(int mode) = 0;
    // The shelf's mode, tool or sub-tool changed: with takeTool the view copies them, with
    // updateCursor it applies them and sets its cursor through the shelf; editStateChanged tells
    // an editing view that what a click edits (points, curves, objects) changed.
    virtual void shelfToolChanged(bool editStateChanged, bool takeTool, bool updateCursor) = 0;
    virtual void redrawForShelf() = 0;

    // The Zoom tool's double click: fit the camera to the objects the view shows.
    virtual void fitViewToObjects() {}
    // 2 shaded, 0 plain.
    virtual void setShadingMode(int) {}
    // The camera the views menu places, or none.
    virtual Camera* shelfCamera() const { return nullptr; }
    // Red, green, blue and the background opacity.
    virtual void setShelfBackgroundColor(const std::array<float, 4>&) {}
    virtual std::array<float, 4> shelfBackgroundColor() const { return {0, 0, 0, 1}; }
    // The name of the view's background image, or none.
    virtual const char* shelfBackgroundImageName() const { return nullptr; }
    virtual void setShelfBackgroundImage(const std::string* /*name*/, const vlPicture* /*picture*/,
                                         bool /*on*/, bool /*locked*/, bool /*reload*/) {}
    // 1 default, 2 light, 3 dark: the view's drawing colours, background and opacities.
    virtual void setShelfColorScheme(int) {}
    // Selected and unselected object opacity, 0 to 1.
    virtual double selectedOpacity() const { return 1.0; }
    virtual double unselectedOpacity() const { return 1.0; }
    virtual void setSelectedOpacity(double) {}
    virtual void setUnselectedOpacity(double) {}
    virtual void setGridDisplay(bool) {}
    virtual void setAutoFit(bool) {}

  protected:
    ToolShelfView() = default;
    ToolShelfView(const ToolShelfView&) = default;
    ToolShelfView& operator=(const ToolShelfView&) = default;
};

// The container of a panel's views, for the "Drag Using Object's Axes" switch.
class ToolShelfMultiView {
  public:
    virtual ~ToolShelfMultiView() = default;
    virtual void setObjectAxesDrag(bool on) = 0;

  protected:
    ToolShelfMultiView() = default;
    ToolShelfMultiView(const ToolShelfMultiView&) = default;
    ToolShelfMultiView& operator=(const ToolShelfMultiView&) = default;
};

// The panel operation a shelf command runs in a panel of a later library (the Object Drawing
// panel's Transfer Background). Optional: the default does nothing, which is right while that
// panel is not built; start-up registers the program's once it is.
class ToolShelfPanelHooks {
  public:
    virtual ~ToolShelfPanelHooks() = default;
    virtual void transferBackground() {}

  protected:
    ToolShelfPanelHooks() = default;
    ToolShelfPanelHooks(const ToolShelfPanelHooks&) = default;
    ToolShelfPanelHooks& operator=(const ToolShelfPanelHooks&) = default;
};

// The registered hooks, or the do-nothing default; none given puts the default back.
ToolShelfPanelHooks& toolShelfPanelHooks();
void setToolShelfPanelHooks(ToolShelfPanelHooks* hooks);
// The registered hooks, or none while the default answers.
ToolShelfPanelHooks* registeredToolShelfPanelHooks();

// The strip of picture buttons and small controls along the top of a panel, and the keeper of
// the mode, tool and sub-tool that the panel's views share. Modes, tools, shelf controls and
// sub-tools share one number space, which is also the command id of each control: modes 0-3,
// view tools 4-12, drawing tools 13-19, other controls 20-41, sub-tools 42-66.
//
// The owning panel creates the controls one by one (createButton, addSeparator), adds its views
// and selects its saved or default mode and tool; afterwards the values change only through
// selectMode, selectTool and selectSubTool. Each tool remembers its last sub-tool.
class LumiToolShelf : public vlControl {
  public:
    static constexpr int kSeparatorWidth = 10;
    static constexpr int kSubToolGap = 7;
    // The views menu's ids.
    static constexpr int32_t kFirstStandardViewId = 10512;
    static constexpr int32_t kLastStandardViewId = 10521;
    // The menu's "Fit All" carries the id of the views' "Fit Selected" and fits the selection.
    static constexpr int32_t kFitId = 10523;

    LumiToolShelf(const vlRect& bounds, vlWindow* parent, int32_t commandId, bool hasSubTools,
                  bool fitOptionA, bool fitOptionB);
    ~LumiToolShelf() override;
    LumiToolShelf(const LumiToolShelf&) = delete;
    LumiToolShelf& operator=(const LumiToolShelf&) = delete;

    // --- the number space ---
    // The keyword of a number ("Camera", "Tumble" ...); "" for a number without one, the gear
    // shape (63) among them.
    static const char* toolName(int number);
    // The word a saved state writes for a number: its keyword, and "GearShape" for the gear, so
    // that the gear reads back as itself and not as Tumble.
    static const char* stateKeyword(int number);
    // The number of a keyword (case counts); 4 (Tumble) for any other text.
    static int toolIndex(std::string_view keyword);
    // The number of a keyword, or -1: for readers that keep their default on an unknown word.
    static int findToolIndex(std::string_view keyword);
    // The cursor id of a number, or -1 when it has none of its own.
    static int cursorId(int number);

    // --- state ---
    int currentMode() const { return mode_; }
    int currentTool() const { return tool_; }
    int currentSubTool() const { return subTool_; }
    bool hasSubTools() const { return hasSubTools_; }

    // A null view is ignored. Not owned.
    void addView(ToolShelfView* view);
    const std::vector<ToolShelfView*>& views() const { return views_; }
    void setMultiView(ToolShelfMultiView* multiView) { multiView_ = multiView; }

    // --- controls ---
    // Creates the control of the number with its pictures, size and tooltip (and, on a shelf
    // with sub-tool rows, its sub-tool controls); a number without a control creates nothing.
    void createButton(int number);
    // A gap of that width after the control created last.
    void addSeparator(int width);
    vlControl* findButton(int number) const;
    // Sub-tool controls (gaps never match).
    vlControl* findSubToolButton(int number) const;
    const std::vector<std::unique_ptr<vlControl>>& buttons() const { return buttons_; }
    // Enables a disabled main-row control; false when there is none or it was enabled.
    bool enableButton(int number);
    vlBackgroundChooser* backgroundChooser() const;

    // --- selecting ---
    // Each returns true when it found the controls it works on. subTool -1: none given.
    bool selectMode(int mode);
    bool selectTool(int tool, int subTool, bool notify);
    bool selectSubTool(int subTool, bool notify);
    // The last sub-tool of each main-row control, in row order, and the setter by row position
    // with which a panel restores them.
    std::vector<int32_t> lastSubTools() const;
    void setLastSubTool(int position, int32_t subTool);

    // Shows the cursor of the pair (-1 the current value); nothing while the shelf is hidden or
    // has no window of its own.
    void updateCursor(int tool, int subTool);

    // --- classification, -1 standing for the current value ---
    bool isViewTool(int tool) const;
    bool isEditTool(int tool, int subTool) const;
    bool isCurveTool(int tool, int subTool) const;
    bool isObjectTool(int tool, int subTool) const;
    bool allowsDoubleClick(int tool, int subTool) const;
    static int manipulatorSubject(int mode);
    static int manipulatorMode(int tool);

    // --- window ---
    std::string className() const override { return "LumiToolShelf"; }
    void relayout();
    void setBounds(const vlRect& rect) override;
    bool draw(vlEvent& event) override;
    bool onCommand(vlEvent& event) override;
    // The views menu's command: a standard view placed on every view's camera, or a fit.
    virtual void handleCameraViewCommand(vlEvent& event, bool fitAll, bool optionA, bool optionB);
    // Tells the owning panel that something changed on the shelf (its own id, value 0).
    void notifyOwner();

  private:
    struct SubToolEntry {
        std::unique_ptr<vlControl> control;  // none: a gap
        vlControl* parent;                   // the main-row control (tool) it belongs to
    };
    void createSubTools(int tool, vlControl* parent);
    int positionOf(int number) const;
    void layoutRows();
    void runBackgroundCommand(int value);
    void runColorCommand(int value);

    ToolShelfMultiView* multiView_ = nullptr;
    std::vector<ToolShelfView*> views_;
    std::vector<std::unique_ptr<vlControl>> buttons_;
    // Parallel to buttons_ and possibly longer: a shorter restored list leaves the rest stored.
    std::vector<int32_t> lastSubToolStore_;
    size_t lastSubToolCount_ = 0;
    std::vector<SubToolEntry> subTools_;
    std::vector<int> gapPositions_;
    std::vector<int> gapWidths_;
    int mode_ = 0;
    int tool_ = 4;
    int subTool_ = 42;
    bool hasSubTools_ = false;
    bool fitOptionA_ = false;
    bool fitOptionB_ = false;
};
