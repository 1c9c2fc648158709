#pragma once

// Stand-ins for what the track manager asks of the windows, the object manager and the clock:
// each registers itself while it lives and puts back what was registered before.

#include <cstdint>
#include <functional>
#include <vector>

#include "timeline/timeline_services.h"

namespace timeline_test {

// The windows: a slot a test leaves empty gives the safe answer.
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
