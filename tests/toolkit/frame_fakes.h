/*
 * Test doubles that answer layout queries from plain fields and record the calls made on them, for
 * tests to read back afterwards. The panel source and the workspace manager own their objects and
 * hand out raw pointers, which stay good only while the owner keeps the object. Alerts are the
 * exception to per-object state: their texts go to one static list shared by the whole process.
 */
#pragma once

// Stand-ins for the panel windows, the holder and the frame manager, so that layouts can be
// built and checked without windows.

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/alert_message.h"
#include "toolkit/vl_frame_panel.h"
#include "toolkit/vl_frame_tree.h"
#include "toolkit/vl_frame_window_layout.h"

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
    // Only the latest placement is kept; a second call overwrites both the rectangle and the
    // visibility.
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
    // Stays at -1 until setLayoutValues is called, so a test can tell a panel that was never given
    // values.
    double values[4] = {-1, -1, -1, -1};
    int activations = 0;

  private:
    int32_t number_, title_, cw_, ch_;
};

class FakeHost : public vlFrameHost {
  public:
    vlRect layoutArea() const override { return area; }
    // Keeps each call in order, repeats included. The pointers are borrowed, so the panels must
    // outlive any use of them.
    void parkPanel(vlFramePanel* panel) override { parked.push_back(panel); }
    // An area of 800 by 600 whose corner is at 4, 4 rather than at the origin, so a layout that
    // ignores the offset shows up.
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
    // Numbers outside the table give null: with the default 20 panels, 19 is the last one found,
    // while -1 and 20 find nothing.
    vlFramePanel* panelWindow(int32_t number) override {
        return number >= 0 && number < static_cast<int32_t>(panels.size())
                   ? panels[static_cast<size_t>(number)].get()
                   : nullptr;
    }
    // For indexes the test knows to exist; unlike panelWindow it does no range check, and it
    // returns the fake type with its recorded fields.
    FakePanel* at(int i) { return panels[static_cast<size_t>(i)].get(); }
    std::vector<std::unique_ptr<FakePanel>> panels;
};

// Collects alerts instead of showing them, for the life of the object.
class AlertCatcher {
  public:
    AlertCatcher() {
        // Emptied at the start and not at the end, so the texts can still be read after the
        // catcher is gone, until the next one is made.
        texts().clear();
        setAlertMessageHandler([](const char* text, vlWindow*) { texts().push_back(text); });
    }
    // Takes the handler off altogether instead of putting an earlier one back, so catchers must
    // not be nested.
    ~AlertCatcher() { setAlertMessageHandler(nullptr); }
    // A copy's destructor would remove the handler while the first catcher was still in use.
    AlertCatcher(const AlertCatcher&) = delete;
    AlertCatcher& operator=(const AlertCatcher&) = delete;
    static std::vector<std::string>& texts() {
        static std::vector<std::string> t;
        return t;
    }
};

// The workspaces of a frame window, recording what the window asks of them.
class FakeManager : public vlWorkspaceManager {
  public:
    int systemCount() const override { return static_cast<int>(systems.size()); }
    vlFrameTree* systemWorkspace(int i) override { return systems[static_cast<size_t>(i)].get(); }
    int userCount() const override { return static_cast<int>(users.size()); }
    vlFrameTree* userWorkspace(int i) override { return users[static_cast<size_t>(i)].get(); }
    vlFrameTree* buttonWorkspace(int slot) override {
        return buttons[static_cast<size_t>(slot)].get();
    }
    // Takes over the tree and destroys the one the slot held, so a pointer got earlier from
    // buttonWorkspace for that slot is no longer valid.
    void setButtonWorkspace(int slot, std::unique_ptr<vlFrameTree> tree) override {
        buttons[static_cast<size_t>(slot)] = std::move(tree);
    }
    void applyWorkspace(vlFrameTree* tree) override { applied.push_back(tree); }
    void saveWorkspaces(int kind) override { saved.push_back(kind); }
    void saveCurrentLayout(const std::string& name, bool system) override {
        savedLayouts.emplace_back(name, system);
    }
    void deleteUserWorkspace(int i) override { deleted.push_back(i); }
    void endEditingMode(bool cancelled) override { ended.push_back(cancelled); }
    int undoPosition() const override { return undo; }
    // Menu and value are recorded as one sum: menu 1000 with value 14 is stored as 1014.
    void applicationCommand(int menu, int value) override { commands.push_back(menu + value); }

    // Builds the smallest named tree: a single root node of 400 by 300 at 4, 4. The caller owns it
    // and can move it into systems, users or a button slot.
    static std::unique_ptr<vlFrameTree> named(const std::string& name) {
        auto t = std::make_unique<vlFrameTree>();
        t->name = name;
        t->rootNode = std::make_unique<vlFrameTreeNode>();
        t->rootNode->frameRect.set(4, 4, 404, 304);
        return t;
    }

    std::vector<std::unique_ptr<vlFrameTree>> systems, users;
    std::unique_ptr<vlFrameTree> buttons[8];
    std::vector<vlFrameTree*> applied;
    std::vector<int> saved, deleted;
    std::vector<std::pair<std::string, bool>> savedLayouts;
    std::vector<bool> ended;
    std::vector<int> commands;
    // Set by the test; undoPosition returns it unchanged.
    int undo = 0;
};

}  // namespace frame_fakes
