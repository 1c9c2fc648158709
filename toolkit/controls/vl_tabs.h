#pragma once

#include <memory>
#include <vector>

#include "toolkit/vl_control.h"

class vlPicture;

// A tab strip drawn as one picture per selected tab; a release reports the tab under it. The
// owner chooses which tab shows as selected.
class vlTabs : public vlControl {
  public:
    struct Tab {
        std::unique_ptr<vlPicture> picture;
        int width = 0;
    };

    vlTabs(const vlRect& bounds, vlWindow* parent, int32_t commandId);
    ~vlTabs() override;

    // Nothing for id 0.
    virtual void addTab(int32_t bitmapId, int width);
    virtual void setSelectedTab(int index);

    int selectedTab() const { return selectedTab_; }
    int tabCount() const { return static_cast<int>(tabs_.size()); }
    // The tab a release at x reports; -1 right of the last.
    int tabAt(int x) const;

    std::string className() const override { return "vlTabs"; }
    bool draw(vlEvent& event) override;
    bool onMouseUp(vlEvent& event) override;
    void resetFields() override;

  private:
    std::vector<Tab> tabs_;
    int selectedTab_ = -1;
};
