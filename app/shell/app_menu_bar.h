#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/shell/app_parts.h"
#include "platform/menu/menu.h"

class vlAcceleratorTable;

// The main frame's menu bar (menu 100) and shortcuts (table 209) as the application keeps them
// current: enabled and checked states by command id, the recent scenes of the File menu's
// submenu, and the document items of the Window menu.
class AppMainMenuBar : public AppMenuBar {
  public:
    AppMainMenuBar();
    ~AppMainMenuBar() override;
    AppMainMenuBar(const AppMainMenuBar&) = delete;
    AppMainMenuBar& operator=(const AppMainMenuBar&) = delete;

    void attach(plat::Window frame) override;
    const vlAcceleratorTable* accelerators() override { return accelerators_.get(); }
    int height() const override;
    void enableItem(int id, bool enabled) override;
    void checkItem(int id, bool checked) override;
    void setRecentScenes(const std::vector<std::string>& names) override;
    void setWindowItems(const std::vector<std::string>& titles) override;
    void setItemText(int id, const std::string& text) override;

    plat::Menu menu() const { return menu_; }
    // The submenu at a position of the bar (File 0 … Window 4), none outside.
    plat::Menu submenu(int position) const;
    // The "Open Recent Scenes" submenu of the File menu.
    plat::Menu recentMenu() const;

  private:
    plat::Menu menu_ = nullptr;
    plat::Window frame_ = nullptr;
    std::unique_ptr<vlAcceleratorTable> accelerators_;
};
