#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/vl_frame_panel.h"
#include "toolkit/vl_frame_tree.h"
#include "toolkit/vl_frame_window_layout.h"

class vlFrameWindow;
class vlPanel;

// The workspace demo's frame manager: the workspaces the user saves from the demo's menu and
// buttons are kept for the run and written to one file (the picture's name with ".workspaces"),
// and every save says where it went, or why it could not be written.
class DemoWorkspaces : public vlWorkspaceManager, public vlPanelSource {
  public:
    explicit DemoWorkspaces(std::string file) : file_(std::move(file)) {}

    void attach(vlFrameWindow* window, const std::vector<vlPanel*>& panels);
    const std::string& file() const { return file_; }

    int systemCount() const override { return 0; }
    vlFrameTree* systemWorkspace(int) override { return nullptr; }
    int userCount() const override { return static_cast<int>(users_.size()); }
    vlFrameTree* userWorkspace(int i) override;
    vlFrameTree* buttonWorkspace(int slot) override;
    void setButtonWorkspace(int slot, std::unique_ptr<vlFrameTree> tree) override;
    void applyWorkspace(vlFrameTree* tree) override;
    void saveWorkspaces(int kind) override;
    void saveCurrentLayout(const std::string& name, bool system) override;
    void deleteUserWorkspace(int i) override;

    vlFramePanel* panelWindow(int32_t number) override;

  private:
    // Writes every saved workspace; false with the reason on standard error.
    bool write();

    std::string file_;
    vlFrameWindow* window_ = nullptr;
    std::vector<vlPanel*> panels_;
    std::vector<std::unique_ptr<vlFrameTree>> users_;
    std::array<std::unique_ptr<vlFrameTree>, vlFrameWindowLayout::kButtonCount> buttons_;
};

// The demo's questions, asked in the toolkit's own dialogs.
class DemoPrompts : public vlWorkspacePrompts {
  public:
    vlPromptResult askText(const std::string& title, const std::string& prompt,
                           std::string& answer) override;
    bool askYesNo(const std::string& question) override;
};

// Where the demo keeps the workspaces saved while it runs: OUT.png gives OUT.workspaces.
std::string demoWorkspaceFile(const std::string& png);
