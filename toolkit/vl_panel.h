#pragma once

#include <cstdint>
#include <string>

#include "core/command_enabler.h"
#include "toolkit/vl_control.h"
#include "toolkit/vl_frame_panel.h"
#include "toolkit/vl_scrollbar_base.h"

class vlPanelChild;

// A docked panel: the scrollable window that a frame of the layout shows. It owns its content
// and two scroll bars that appear only when the content is larger than the panel; one scroll
// step is 20 pixels. Frames hold it as their tab.
class vlPanel : public vlTabbedWindow, public vlFramePanel {
  public:
    static constexpr int kHorizontalBarId = 1010;
    static constexpr int kVerticalBarId = 1011;
    static constexpr int kBarThickness = 15;
    static constexpr int kScrollStep = 20;

    vlPanel(const vlRect& bounds, vlWindow* parent, const char* name, int32_t panelNumber);
    ~vlPanel() override;
    std::string className() const override { return "vlPanel"; }

    void setContent(vlPanelChild* child);
    vlPanelChild* content() const { return content_; }
    void setScrollBars(bool horizontal, bool vertical);
    void layout();
    void layoutIn(const vlRect& rect, bool visible) override;
    void resetScroll();

    bool onCommand(vlEvent& event) override;
    bool onMouseWheel(double dx, float dy) override;
    bool draw(vlEvent& event) override;

    int32_t panelNumber() const override { return panelNumber_; }
    bool layoutFlag() const { return layoutFlag_; }
    void setLayoutFlag(bool on) { layoutFlag_ = on; }
    double layoutValue(int i) const { return layoutValues_[i & 3]; }
    void setLayoutValues(double left, double top, double right, double bottom) override;
    int32_t titleWidth() const override { return titleWidth_; }

    // vlFramePanel
    std::string panelName() const override { return name(); }
    int32_t contentWidth() const override;
    int32_t contentHeight() const override;
    void setShown(bool shown) override;
    bool isShown() const override { return !isHidden(); }
    void onTabActivated() override;
    vlScrollbarBase* horizontalBar() const { return horizontalBar_; }
    vlScrollbarBase* verticalBar() const { return verticalBar_; }

  private:
    vlScrollbarBase*& bar(bool horizontal) { return horizontal ? horizontalBar_ : verticalBar_; }

    vlPanelChild* content_ = nullptr;
    bool layoutFlag_ = true;
    int32_t panelNumber_ = 0;
    double layoutValues_[4] = {0, 0, 0, 0};
    vlScrollbarBase* horizontalBar_ = nullptr;
    vlScrollbarBase* verticalBar_ = nullptr;
    bool horizontalEnabled_ = true;
    bool verticalEnabled_ = true;
    int32_t titleWidth_ = 0;
};

// The content of a panel; each panel of the program derives from it.
class vlPanelChild : public vlTabbedWindow {
  public:
    vlPanelChild(const vlRect& bounds, vlWindow* parent, const char* name, bool visibleOnCreate,
                 bool popup, bool mdiChild, bool windowless, bool flagA);
    ~vlPanelChild() override = default;
    // Rebuilds the contents from the scene; the frame calls onTabActivated (0) when the user
    // picks the panel's tab.
    virtual void reload(int32_t arg) = 0;
    virtual void onTabActivated(int32_t arg) = 0;
    virtual void setPanelFlag(bool on) { panelFlag_ = on; }
    virtual bool panelFlag() const { return panelFlag_; }
    virtual void setContentWidth(int32_t w, bool relayout);
    virtual void setContentHeight(int32_t h, bool relayout);
    virtual int32_t contentWidth() const { return contentWidth_; }
    virtual int32_t contentHeight() const { return contentHeight_; }
    virtual void hookA() {}
    virtual void hookB() {}
    virtual void hookC() {}
    virtual void setDescription(const char* text) { description_ = text ? text : ""; }
    virtual const char* description() const { return description_.c_str(); }
    virtual void setHint(const char* text) { hint_ = text ? text : ""; }
    virtual const char* hint() const { return hint_.c_str(); }
    // Asked by the layout manager.
    static int noContentSize() { return 0; }

  private:
    void relayoutParent();
    bool panelFlag_ = true;
    int32_t contentWidth_ = 0;
    int32_t contentHeight_ = 0;
    std::string description_;
    std::string hint_;
};

// Base of the records in which panels keep their state in the command stream: a saved state is
// exactly the block the derived class writes.
class vlUIState : public CommandEnabler {
  public:
    int writeCommands(CommandIO*) override { return 0; }
    const char* className() const override { return "vlUIState"; }
};
