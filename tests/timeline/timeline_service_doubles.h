#pragma once

// Stand-ins for what the track manager asks of the windows, the object manager and the clock:
// each registers itself while it lives and puts back what was registered before.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "timeline/timeline_services.h"

namespace timeline_test {

// The windows: a slot a test leaves empty gives the safe answer; the drawing is recorded.
class ScriptedUserInterface : public TimelineUserInterface {
  public:
    ScriptedUserInterface() : kept_(registeredTimelineUserInterface()) {
        setTimelineUserInterface(this);
    }
    ~ScriptedUserInterface() override { setTimelineUserInterface(kept_); }
    ScriptedUserInterface(const ScriptedUserInterface&) = delete;
    ScriptedUserInterface& operator=(const ScriptedUserInterface&) = delete;

    std::function<int(const char*, const char* const*, int)> ask;
    std::function<bool()> shift;
    std::function<void()> onFrameChange;

    void frameChanged() override {
        if (onFrameChange) onFrameChange();
    }
    int askQuestion(const char* text, const char* const* buttons, int count) override {
        return ask ? ask(text, buttons, count)
                   : TimelineUserInterface::askQuestion(text, buttons, count);
    }
    bool shiftDown() const override { return shift ? shift() : false; }

    // What the panels were asked to draw, in order: "refresh all", "refresh row",
    // "layout all 10 90 0 120", "labels", "command 1 2 3 4", "panel 3", and the panel's
    // commands and frames below.
    std::vector<std::string> drawn;
    const LumiTrackControl* refreshedRow = nullptr;

    void refreshRows(LumiTrackControl* row) override {
        drawn.emplace_back(row == nullptr ? "refresh all" : "refresh row");
        if (row != nullptr) refreshedRow = row;
    }
    void layoutRows(LumiTrackControl* row, int visibleStart, int visibleEnd, int frameStart,
                    int frameEnd) override {
        drawn.push_back(std::string("layout ") + (row == nullptr ? "all" : "row") + " " +
                        std::to_string(visibleStart) + " " + std::to_string(visibleEnd) + " " +
                        std::to_string(frameStart) + " " + std::to_string(frameEnd));
    }
    void updateRowLabels() override { drawn.emplace_back("labels"); }
    void refreshPanel(TimelinePanel panel) override {
        drawn.push_back("panel " + std::to_string(static_cast<int>(panel)));
    }
    void forwardedCommand(int a, int b, int c, int d) override {
        drawn.push_back("command " + std::to_string(a) + " " + std::to_string(b) + " " +
                        std::to_string(c) + " " + std::to_string(d));
    }

    // The timeline panel's commands, recorded as "panel command 10049 5 22", and its frame as
    // "show 12 notify" / "show 12 quiet". A panel left empty takes no command (the safe answer);
    // a test that scripts one stands for an open panel.
    std::function<bool(int command, int value, int kind)> panelCommand;
    bool timelineCommand(int command, int value, int kind) override {
        drawn.push_back("panel command " + std::to_string(command) + " " + std::to_string(value) +
                        " " + std::to_string(kind));
        return panelCommand ? panelCommand(command, value, kind) : false;
    }
    void showFrame(int frame, bool notify) override {
        drawn.push_back("show " + std::to_string(frame) + (notify ? " notify" : " quiet"));
    }

  private:
    TimelineUserInterface* kept_;
};

// The object manager: an empty slot does nothing (no copies made).
class ScriptedObjectEditor : public TimelineObjectEditor {
  public:
    ScriptedObjectEditor() : kept_(timelineObjectEditor()) { setTimelineObjectEditor(this); }
    ~ScriptedObjectEditor() override { setTimelineObjectEditor(kept_); }
    ScriptedObjectEditor(const ScriptedObjectEditor&) = delete;
    ScriptedObjectEditor& operator=(const ScriptedObjectEditor&) = delete;

    std::function<void(const std::vector<Object*>&)> rebuild;
    std::function<void(const std::vector<Object*>&, std::vector<Object*>&)> duplicate;
    std::function<void()> finish;
    std::function<void()> erase;

    void rebuildFragments(const std::vector<Object*>& objects) override {
        if (rebuild) rebuild(objects);
    }
    void duplicateObjects(const std::vector<Object*>& objects,
                          std::vector<Object*>& copies) override {
        if (duplicate) duplicate(objects, copies);
    }
    void finishImportedObjects() override {
        if (finish) finish();
    }
    void deleteSelectedObjects() override {
        if (erase) erase();
    }

  private:
    TimelineObjectEditor* kept_;
};

// A clock that shows `now` until a test moves it.
class FakeClock : public TimelineClock {
  public:
    FakeClock() : kept_(timelineClock()) { setTimelineClock(this); }
    ~FakeClock() override { setTimelineClock(kept_); }
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;

    uint32_t now = 0;
    uint32_t tickCount() const override { return now; }

  private:
    TimelineClock* kept_;
};

}  // namespace timeline_test
