#pragma once

#include <array>
#include <memory>

#include "toolkit/vl_frame_window.h"

class vlButton;
class vlCaption;
class vlMenu;

// The frame window with the controls of its bottom bar: the caption "Workspace:", the workspace
// menu (command 12345) and the eight workspace buttons (commands 500 to 507). They sit where the
// layout places them and show its menu and button labels; their commands go to the window.
class vlWorkspaceFrameWindow : public vlFrameWindow {
  public:
    vlWorkspaceFrameWindow(const vlRect& bounds, vlWindow* parent, const char* name,
                           bool showTopBar, bool popup, vlWorkspaceManager* manager = nullptr,
                           vlWorkspacePrompts* prompts = nullptr,
                           vlFrameTree* initialTree = nullptr);
    ~vlWorkspaceFrameWindow() override;
    std::string className() const override { return "vlFrameWindow"; }

    // The application calls this when the workspace lists change.
    void buildWorkspaceMenu();
    vlCaption* workspaceCaption() const { return caption_.get(); }
    vlMenu* workspaceMenu() const { return menu_.get(); }
    vlButton* workspaceButton(int i) const { return buttons_[static_cast<size_t>(i)].get(); }

  protected:
    void barsChanged() override;

  private:
    // Fills the menu and labels the buttons from the layout's lists.
    void showMenuAndLabels();

    std::unique_ptr<vlCaption> caption_;
    std::unique_ptr<vlMenu> menu_;
    std::array<std::unique_ptr<vlButton>, vlFrameWindowLayout::kButtonCount> buttons_;
};
