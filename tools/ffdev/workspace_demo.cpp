#include "tools/ffdev/workspace_demo.h"

#include <cstdio>

#include "core/a_file_io.h"
#include "toolkit/vl_alert.h"
#include "toolkit/vl_frame_tree_node.h"
#include "toolkit/vl_frame_window.h"
#include "toolkit/vl_panel.h"

std::string demoWorkspaceFile(const std::string& png) {
    const size_t dot = png.rfind('.');
    const size_t slash = png.rfind('/');
    const bool hasExtension =
        dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasExtension ? png.substr(0, dot) : png) + ".workspaces";
}

void DemoWorkspaces::attach(vlFrameWindow* window, const std::vector<vlPanel*>& panels) {
    window_ = window;
    panels_ = panels;
}

vlFrameTree* DemoWorkspaces::userWorkspace(int i) {
    return i >= 0 && i < userCount() ? users_[static_cast<size_t>(i)].get() : nullptr;
}

vlFrameTree* DemoWorkspaces::buttonWorkspace(int slot) {
    return slot >= 0 && slot < vlFrameWindowLayout::kButtonCount
               ? buttons_[static_cast<size_t>(slot)].get()
               : nullptr;
}

void DemoWorkspaces::setButtonWorkspace(int slot, std::unique_ptr<vlFrameTree> tree) {
    if (slot < 0 || slot >= vlFrameWindowLayout::kButtonCount) return;
    buttons_[static_cast<size_t>(slot)] = std::move(tree);
}

void DemoWorkspaces::applyWorkspace(vlFrameTree* tree) {
    if (window_ == nullptr || tree == nullptr || !tree->root()) return;
    window_->useTree(*tree, this, static_cast<int>(panels_.size()));
    std::printf("ffdev workspace-demo: showing the workspace \"%s\"\n", tree->name.c_str());
    std::fflush(stdout);
}

void DemoWorkspaces::saveWorkspaces(int) {
    if (write()) {
        std::printf("ffdev workspace-demo: workspaces saved to %s\n", file_.c_str());
        std::fflush(stdout);
    }
}

void DemoWorkspaces::saveCurrentLayout(const std::string& name, bool system) {
    vlFrameTree* current = window_ != nullptr ? window_->currentTree() : nullptr;
    if (current == nullptr || !current->root()) {
        std::fprintf(stderr, "ffdev workspace-demo: there is no layout to save\n");
        return;
    }
    auto copy = std::make_unique<vlFrameTree>(*current, 1.0, 1.0, current->root()->currentRect());
    copy->name = name;
    // The demo holds no system workspaces: a system save is kept with the user's.
    copy->treeType = vlFrameTree::treeUser;
    (void)system;
    bool replaced = false;
    for (auto& kept : users_) {
        if (kept->name == name) {
            kept = std::move(copy);
            replaced = true;
            break;
        }
    }
    if (!replaced) users_.push_back(std::move(copy));
    if (write()) {
        std::printf("ffdev workspace-demo: saved the workspace \"%s\" to %s\n", name.c_str(),
                    file_.c_str());
        std::fflush(stdout);
    }
}

void DemoWorkspaces::deleteUserWorkspace(int i) {
    if (i < 0 || i >= userCount()) return;
    const std::string name = users_[static_cast<size_t>(i)]->name;
    if (!DemoPrompts().askYesNo("\rDelete the workspace '" + name + "'?")) return;
    users_.erase(users_.begin() + i);
}

vlFramePanel* DemoWorkspaces::panelWindow(int32_t number) {
    for (vlPanel* p : panels_) {
        if (p->panelNumber() == number) return p;
    }
    return nullptr;
}

bool DemoWorkspaces::write() {
    AFileIO io(nullptr, false);
    bool ok = io.openWrite(file_.c_str()) == 0;
    for (auto& tree : users_)
        ok = ok && tree->writeObject(&io) == 0;
    for (auto& tree : buttons_)
        ok = ok && (!tree || tree->writeObject(&io) == 0);
    ok = io.closeWrite() == 0 && ok;
    if (!ok) {
        const std::string why = io.failureReason();
        std::fprintf(stderr, "ffdev workspace-demo: the workspaces could not be saved to %s%s%s\n",
                     file_.c_str(), why.empty() ? "" : ": ", why.c_str());
    }
    return ok;
}

vlPromptResult DemoPrompts::askText(const std::string& title, const std::string& prompt,
                                    std::string& answer) {
    vlInputDialog dialog(1, nullptr, prompt.c_str(), 11, 12, answer.c_str(), title.c_str());
    std::string text;
    if (dialog.runForText(&text) != 0) return vlPromptResult::cancelled;
    if (text.empty()) return vlPromptResult::empty;
    answer = text;
    return vlPromptResult::accepted;
}

bool DemoPrompts::askYesNo(const std::string& question) {
    return alertDialog(nullptr, question.c_str(), "Yes", "No", nullptr, 0, "") == 1;
}
