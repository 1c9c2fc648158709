#pragma once

#include <string>
#include <vector>

#include "toolkit/vl_window.h"

// A window with a keyboard tab order of child controls (dialogs, panels and panes).
class vlTabbedWindow : public vlWindow {
  public:
    vlTabbedWindow(const vlRect& bounds, vlWindow* parent, const char* name, bool visibleOnCreate,
                   bool popup, bool mdiChild, bool windowless, bool flagA, bool flagB,
                   bool resizable);
    ~vlTabbedWindow() override = default;
    // A command of value 2 from a listed control moves the focus to the next control that
    // accepts it (the previous with Shift).
    bool onCommand(vlEvent& event) override;
    virtual void clearTabOrder() { tabOrder_.clear(); }
    // The entries after the call.
    virtual int removeFromTabOrder(vlWindow* window);
    // -1 for null or for a control with the same command id and window id as a listed one.
    virtual int addToTabOrder(vlWindow* window);
    const std::vector<vlWindow*>& tabOrder() const { return tabOrder_; }

  private:
    std::vector<vlWindow*> tabOrder_;
};

// Base of every control: a command id, a label, enable state, the press-and-release protocol of
// the left button, hover reporting, and reports to the parent as command events.
class vlControl : public vlTabbedWindow {
  public:
    // Values a control reports.
    static constexpr int kClick = 0;
    static constexpr int kDoubleClick = 1;
    static constexpr int kHover = 12345;
    static constexpr int kChangeBegins = -12345;

    vlControl(const vlRect& bounds, vlWindow* parent, const char* name, int32_t commandId);
    ~vlControl() override;

    virtual bool containsPoint(const vlPoint& point);
    void refresh() override { vlWindow::refresh(); }
    virtual void setCommandId(int32_t id) { commandId_ = id; }
    virtual void disable();
    virtual void enable();
    virtual bool isDisabled() const { return disabled_; }
    virtual bool acceptTabFocus();
    virtual bool acceptBackTabFocus();
    // Also turns hover reporting on.
    virtual void setLabel(const char* text);
    virtual const char* label() const { return label_.c_str(); }
    virtual void setReportsHover(bool on) { reportsHover_ = on; }
    virtual bool reportsHover() const { return reportsHover_; }
    virtual void setHovering(bool on) { hovering_ = on; }
    virtual bool isHovering() const { return hovering_; }
    virtual void setPreNotifies(bool on) { preNotifies_ = on; }
    virtual bool preNotifies() const { return preNotifies_; }
    virtual bool isArmed() const { return armed_; }
    virtual bool isShowingPressed() const { return armed_ && isPressed(); }
    virtual bool isPressed() const { return pressed_; }
    virtual void enableHoverHighlight() { highlightOnHover_ = true; }
    virtual void disableHoverHighlight() { highlightOnHover_ = false; }
    // Reports to the parent unless disabled.
    virtual void notifyParent(int32_t value, int32_t kind);

    bool highlightsOnHover() const override { return highlightOnHover_; }
    std::string className() const override { return "vlControl"; }
    int32_t commandId() const override { return commandId_; }
    bool onDoubleClick(vlEvent& event) override;
    bool onMouseDown(vlEvent& event) override;
    bool onMouseUp(vlEvent& event) override;
    bool onMouseMove(vlEvent& event) override;
    bool onMouseEnter(const vlPoint& point) override;
    bool onMouseLeave(const vlPoint& point) override;
    void resetFields() override;

  protected:
    void setPressed(bool on) { pressed_ = on; }
    void setArmed(bool on) { armed_ = on; }
    bool suppressClick() const { return suppressClick_; }
    void setSuppressClick(bool on) { suppressClick_ = on; }

  private:
    bool pressed_ = false;
    std::string label_;
    bool reportsHover_ = false;
    bool hovering_ = false;
    bool preNotifies_ = false;
    bool disabled_ = false;
    int32_t commandId_ = 0;
    bool armed_ = false;
    bool highlightOnHover_ = false;
    bool suppressClick_ = false;
};

// A control that draws nothing and hands its mouse input to its parent, reporting each release.
class vlEmpty : public vlControl {
  public:
    vlEmpty(const vlRect& bounds, vlWindow* parent);
    ~vlEmpty() override = default;
    std::string className() const override { return "vlEmpty"; }
    bool draw(vlEvent& event) override;
    bool onMouseDown(vlEvent& event) override;
    bool onMouseMove(vlEvent& event) override;
    bool onMouseUp(vlEvent& event) override;
};
