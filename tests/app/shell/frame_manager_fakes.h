#pragma once

// Small panels and UI-state records for the frame manager's tests: every panel counts what the
// frame manager asks of it, and the records keep one number.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/lumi_frame_manager.h"
#include "app/shell/panel_makers.h"
#include "core/command_io.h"
#include "toolkit/vl_panel.h"

namespace frame_manager_fakes {

class TestPanel : public vlPanelChild {
  public:
    TestPanel(const vlRect& bounds, vlWindow* parent)
        : vlPanelChild(bounds, parent, "Test", false, false, false, false, false) {}
    void reload(int32_t) override {}
    void onTabActivated(int32_t) override {}

    int value = 0;  // what the panel's state is now
    int saves = 0, applies = 0, resets = 0, refreshes = 0, releases = 0;
    PreviewViewSettings view;
    int viewApplies = 0;
};

// A record with one key, "Value"; its class name is the panel's record class.
class TestState : public vlUIState {
  public:
    explicit TestState(std::string name) : name_(std::move(name)) {
        registerCommand("Value", [](CommandIO* io, CommandEnabler* self) {
            return io->readInt(&static_cast<TestState*>(self)->value);
        });
        registerCommand("end", [](CommandIO* io, CommandEnabler* self) {
            std::string cls;
            if (io->readTokenText(cls) != 0 || cls != self->className()) return -1;
            io->popObject();
            return 0;
        });
    }
    NameTable& commandTable() override {
        static NameTable table(kCommandTableBuckets);
        return table;
    }
    const char* className() const override { return name_.c_str(); }
    int writeCommands(CommandIO* io) override { return io->printLine("Value %d\n", value); }

    int value = 0;

  private:
    std::string name_;
};

inline TestPanel& asTest(vlPanelChild& panel) {
    return static_cast<TestPanel&>(panel);
}

// Record classes of the panels that keep one.
inline const std::map<int, std::string>& recordClasses() {
    static const std::map<int, std::string> classes = {{1, "Lumi3DPanelUIState"},
                                                       {5, "LumiObjectStylePanelUIState"},
                                                       {6, "LumiMaterialPanelUIState"},
                                                       {8, "LumiMaterialStylePanelUIState"},
                                                       {10, "LumiLightStylePanelUIState"},
                                                       {11, "LumiLightingStylePanelUIState"},
                                                       {14, "LumiObjectEditorPanelUIState"},
                                                       {15, "LumiObjectListPanelUIState"}};
    return classes;
}

// Makers for the numbers given (every number that may have a panel when none are given), with
// records for the panels that keep one and the 3D Preview's view hooks on panel 1. Every
// number is registered, reserved ones too: the frame manager must still make nothing for them.
inline void registerTestMakers(PanelMakers& makers, std::vector<int> numbers = {}) {
    if (numbers.empty()) {
        for (int n = 0; n < 17; ++n)
            numbers.push_back(n);
    }
    for (int n : numbers) {
        PanelMaker maker;
        maker.make = [](const vlRect& bounds, vlWindow* parent) {
            return std::make_unique<TestPanel>(bounds, parent);
        };
        maker.refresh = [](vlPanelChild& p) { ++asTest(p).refreshes; };
        maker.releaseCaches = [](vlPanelChild& p) { ++asTest(p).releases; };
        auto record = recordClasses().find(n);
        if (record != recordClasses().end()) {
            const std::string cls = record->second;
            maker.makeUIState = [cls] { return std::make_unique<TestState>(cls); };
            maker.saveUIState = [](vlPanelChild& p, vlUIState& s) {
                ++asTest(p).saves;
                static_cast<TestState&>(s).value = asTest(p).value;
            };
            maker.applyUIState = [](vlPanelChild& p, vlUIState& s) {
                ++asTest(p).applies;
                asTest(p).value = static_cast<TestState&>(s).value;
            };
            maker.resetUIState = [](vlPanelChild& p, vlUIState& s) {
                ++asTest(p).resets;
                static_cast<TestState&>(s).value = 0;
            };
        }
        if (n == 1) {
            maker.readViewSettings = [](vlPanelChild& p, PreviewViewSettings& out) {
                out = asTest(p).view;
            };
            maker.applyViewSettings = [](vlPanelChild& p, const PreviewViewSettings& in) {
                ++asTest(p).viewApplies;
                asTest(p).view.viewType = in.viewType;
                asTest(p).view.horizSplit = in.horizSplit;
                asTest(p).view.vertSplit = in.vertSplit;
            };
        }
        makers.registerMaker(n, std::move(maker));
    }
}

// A frame manager on a fixed screen with the test makers.
inline FrameManagerEnvironment testEnvironment(int32_t* screenWidth, int32_t* screenHeight,
                                               vlWorkspacePrompts* prompts = nullptr) {
    FrameManagerEnvironment env;
    env.screenSize = [screenWidth, screenHeight](int32_t& w, int32_t& h) {
        w = *screenWidth;
        h = *screenHeight;
    };
    env.prompts = prompts;
    return env;
}

// Answers every yes/no question with `yes`, and records it.
class TestPrompts : public vlWorkspacePrompts {
  public:
    vlPromptResult askText(const std::string&, const std::string&, std::string& answer) override {
        answer = text;
        return vlPromptResult::accepted;
    }
    bool askYesNo(const std::string& question) override {
        questions.push_back(question);
        return yes;
    }
    bool yes = true;
    std::string text = "Workspace";
    std::vector<std::string> questions;
};

}  // namespace frame_manager_fakes
