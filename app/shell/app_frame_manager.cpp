#include "app/shell/app_frame_manager.h"

#include <algorithm>
#include <string>

#include "app/shell/app_services.h"
#include "app/shell/frame_manager_services.h"
#include "app/shell/lumi_frame_manager.h"
#include "app/shell/lumi_frame_window.h"
#include "app/shell/panel_makers.h"
#include "app/shell/velloran_app.h"
#include "platform/menu/mdi_client.h"
#include "platform/window/native_window.h"
#include "project/project_blocks.h"
#include "toolkit/vl_alert.h"
#include "toolkit/vl_panel.h"

namespace app_frame_manager_detail {

// The workspace bar's questions (a workspace's name, whether to delete or replace one), asked
// in the toolkit's own dialogs.
class WorkspaceQuestions : public vlWorkspacePrompts {
  public:
    vlPromptResult askText(const std::string& title, const std::string& prompt,
                           std::string& answer) override {
        vlInputDialog dialog(1, nullptr, prompt.c_str(), 11, 12, answer.c_str(), title.c_str());
        std::string text;
        if (dialog.runForText(&text) != 0) return vlPromptResult::cancelled;
        if (text.empty()) return vlPromptResult::empty;
        answer = text;
        return vlPromptResult::accepted;
    }
    bool askYesNo(const std::string& question) override {
        return alertDialog(nullptr, question.c_str(), "Yes", "No", nullptr, 0, "") == 1;
    }
};

vlWorkspacePrompts& workspaceQuestions() {
    static WorkspaceQuestions questions;
    return questions;
}

// The panel frame window is the application's document window.
std::unique_ptr<vlFrameWindow> makeDocumentWindow(const vlRect& bounds, bool setUp, bool modal,
                                                  LumiFrameManager& manager, vlFrameTree* initial) {
    return std::make_unique<LumiFrameWindow>(bounds, nullptr, "Untitled", setUp, modal, &manager,
                                             &workspaceQuestions(), initial);
}

}  // namespace app_frame_manager_detail

using namespace app_frame_manager_detail;

AppFrameManagerPart::AppFrameManagerPart() {
    FrameManagerEnvironment env;
    env.makeFrameWindow = makeDocumentWindow;
    // Deleting a workspace asks first; without the questions it would do nothing.
    env.prompts = &workspaceQuestions();
    manager_ = std::make_unique<LumiFrameManager>(panelMakers(), std::move(env));
    services_ = std::make_unique<FrameManagerServices>(*manager_, appProjectWindows());
}

AppFrameManagerPart::~AppFrameManagerPart() {
    // The registrations go before the manager they name.
    services_.reset();
    manager_.reset();
}

vlWindow* AppFrameManagerPart::panel(int number) {
    return manager_->panel(number);
}

vlWindow* AppFrameManagerPart::frameWindow() {
    return manager_->frameWindow();
}

// The frame window is the main frame's document window, inside its client area.
void AppFrameManagerPart::fitIntoClient() {
    vlFrameWindow* frame = manager_->frameWindow();
    VelloranApp* app = theApp();
    if (frame == nullptr || app == nullptr || app->mdiClient() == nullptr) return;
    plat::Window handle = frame->drawingHandle();
    if (handle == nullptr) return;
    if (plat::parentWindow(handle) != app->mdiClient())
        plat::setParentWindow(handle, app->mdiClient());
    // The client lists it as its document and keeps it filling the client as the main frame is
    // sized.
    plat::mdiMaximize(app->mdiClient(), handle);
}

void AppFrameManagerPart::createPanels(bool hosted, bool modal) {
    manager_->createPanels(hosted, modal);
    fitIntoClient();
    // The project was opened before the panels existed: they show it now.
    manager_->refreshPanels(false);
}

void AppFrameManagerPart::applyUIStates() {
    manager_->applyUIStates();
}

void AppFrameManagerPart::showFrameWindow() {
    fitIntoClient();
    manager_->showFrameWindow();
    if (vlFrameWindow* frame = manager_->frameWindow()) frame->takeFocus(frame);
}

void AppFrameManagerPart::hideFrameWindow() {
    manager_->hideFrameWindow();
}

void AppFrameManagerPart::destroyPanels() {
    manager_->destroyPanels();
}

void AppFrameManagerPart::syncFrameLayout() {
    manager_->syncFrameLayout();
}

void AppFrameManagerPart::captureWindowLocation() {
    manager_->captureWindowLocation(nullptr);
}

void AppFrameManagerPart::rebuildWindowMenu() {
    manager_->rebuildWindowMenu();
}

int AppFrameManagerPart::menuPanelAt(int position) {
    return LumiFrameManager::menuPanelAt(position);
}

int AppFrameManagerPart::menuIndexOf(int panelNumber) {
    return LumiFrameManager::menuIndexOf(panelNumber);
}

void AppFrameManagerPart::showPanel(int panelNumber) {
    manager_->showPanel(panelNumber);
}

bool AppFrameManagerPart::isPanelShown(int panelNumber) {
    return manager_->isPanelShown(panelNumber);
}
