#pragma once

#include <string>

#include "toolkit/vl_window.h"

// Program-wide switch of the user's preference; a forced tooltip shows anyway.
bool tooltipsEnabled();
void setTooltipsEnabled(bool on);

// The text a tooltip shows: the title alone, or the title, a rule, an empty line and the body;
// carriage returns of title and body become line feeds.
std::string composeTooltip(const std::string& title, const std::string& body);

// How long the pointer rests before a tooltip shows, and how long it stays.
constexpr int kTooltipDelayMs = 500;
constexpr int kTooltipAutoPopMs = 30000;

// The loops tell the tooltips about pointer messages and give them time in the idle pass.
void tooltipRelayMessage(vlWindow* window, uint32_t message);
void tooltipIdle();
// The tooltip window of a window goes (the window is being deleted or its tooltip removed).
void destroyTooltipHandle(vlWindow* window);
// The tooltip window showing now (null for none).
plat::Window visibleTooltip();

// A drawn tooltip of the toolkit's own: a title, and a help text behind a "?" mark.
class vlToolTipWindow : public vlWindow {
  public:
    vlToolTipWindow(const vlRect& bounds, vlWindow* owner);
    ~vlToolTipWindow() override;
    std::string className() const override { return "vlToolTipWindow"; }
    void showFor(vlWindow* source, const char* title, const char* body, int x, int y,
                 bool withBody);
    void moveOnScreen(int x, int y);
    bool draw(vlEvent& event) override;
    bool onMouseMove(vlEvent& event) override;
    bool onMouseDown(vlEvent&) override { return true; }
    bool onMouseUp(vlEvent& event) override;
    bool showingBody() const { return showingBody_; }
    bool onHelpMark() const { return onHelpMark_; }
    vlWindow* source() const { return source_; }
    vlWindow* owner() const { return owner_; }

    // The tooltip window in use (null for none).
    static vlToolTipWindow* current();

  private:
    bool hasHiddenBody() const;
    vlWindow* owner_ = nullptr;
    vlWindow* source_ = nullptr;
    bool showingBody_ = false;
    bool onHelpMark_ = false;
};
