#pragma once

#include <memory>

#include "app/shell/app_parts.h"

class LumiFrameManager;
class ProjectWindows;

// The application's frame manager: the program's LumiFrameManager, whose panel frame window is
// the document window LumiFrameWindow inside the main frame's client area, registered as the
// frame manager part, as the owner of its file blocks and as the frame-manager half of the
// project commands' windows. Made at start-up, after the forces manager's predecessor in order.
class AppFrameManagerPart : public AppFrameManager {
  public:
    AppFrameManagerPart();
    ~AppFrameManagerPart() override;
    AppFrameManagerPart(const AppFrameManagerPart&) = delete;
    AppFrameManagerPart& operator=(const AppFrameManagerPart&) = delete;

    LumiFrameManager& manager() { return *manager_; }

    vlWindow* panel(int number) override;
    vlWindow* frameWindow() override;
    void createPanels(bool hosted, bool modal) override;
    void applyUIStates() override;
    void showFrameWindow() override;
    void hideFrameWindow() override;
    void destroyPanels() override;
    void syncFrameLayout() override;
    void captureWindowLocation() override;
    void rebuildWindowMenu() override;
    int menuPanelAt(int position) override;
    int menuIndexOf(int panel) override;
    void showPanel(int panel) override;
    bool isPanelShown(int panel) override;

  private:
    void fitIntoClient();

    std::unique_ptr<LumiFrameManager> manager_;
    std::unique_ptr<class FrameManagerServices> services_;
};
