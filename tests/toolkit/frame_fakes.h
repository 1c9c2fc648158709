#pragma once

// Stand-ins for the panel windows, the holder and the frame manager, so that layouts can be
// built and checked without windows.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/alert_message.h"
#include "toolkit/vl_frame_panel.h"

namespace frame_fakes {

class FakePanel : public vlFramePanel {
  public:
    FakePanel(int32_t number, int32_t title, int32_t cw = 0, int32_t ch = 0)
        : number_(number), title_(title), cw_(cw), ch_(ch) {}
    int32_t panelNumber() const override { return number_; }
    int32_t titleWidth() const override { return title_; }
    std::string panelName() const override { return "Panel " + std::to_string(number_); }
    int32_t contentWidth() const override { return cw_; }
    int32_t contentHeight() const override { return ch_; }
    void layoutIn(const vlRect& r, bool show) override {
        placed = r;
        shown = show;
    }
    void setShown(bool s) override { shown = s; }
    bool isShown() const override { return shown; }
    void setLayoutValues(double l, double t, double r, double b) override {
        values[0] = l, values[1] = t, values[2] = r, values[3] = b;
    }
    void onTabActivated() override { ++activations; }

    vlRect placed;
    bool shown = false;
    double values[4] = {-1, -1, -1, -1};
    int activations = 0;

  private:
    int32_t number_, title_, cw_, ch_;
};

class FakeHost : public vlFrameHost {
  public:
    vlRect layoutArea() const override { return area; }
    void parkPanel(vlFramePanel* panel) override { parked.push_back(panel); }
    vlRect area{4, 4, 804, 604};
    std::vector<vlFramePanel*> parked;
};

// The frame manager's panel table: numbers 0 to n - 1, each with a title 40 pixels wide.
class FakePanels : public vlPanelSource {
  public:
    explicit FakePanels(int n = 20) {
        for (int i = 0; i < n; ++i)
            panels.push_back(std::make_unique<FakePanel>(i, 40, 100, 60));
    }
    vlFramePanel* panelWindow(int32_t number) override {
        return number >= 0 && number < static_cast<int32_t>(panels.size())
                   ? panels[static_cast<size_t>(number)].get()
                   : nullptr;
    }
    FakePanel* at(int i) { return panels[static_cast<size_t>(i)].get(); }
    std::vector<std::unique_ptr<FakePanel>> panels;
};

// Collects alerts instead of showing them, for the life of the object.
class AlertCatcher {
  public:
    AlertCatcher() {
        texts().clear();
        setAlertMessageHandler([](const char* text, vlWindow*) { texts().push_back(text); });
    }
    ~AlertCatcher() { setAlertMessageHandler(nullptr); }
    AlertCatcher(const AlertCatcher&) = delete;
    AlertCatcher& operator=(const AlertCatcher&) = delete;
    static std::vector<std::string>& texts() {
        static std::vector<std::string> t;
        return t;
    }
};

}  // namespace frame_fakes
