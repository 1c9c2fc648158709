#pragma once

#include "timeline/timeline_services.h"

// What the track manager and undo wait for from the timeline panel: its drawing of the rows and
// bars, its frame and commands, its playback, and the scene manager's track list. The start-up
// unit installs them once the program's windows answer questions: the interface it replaces keeps
// answering the questions and the Shift key.
class TimelinePanelInterface : public TimelineUserInterface {
  public:
    // questions: the interface that answers questions and the keyboard (none: the safe answers).
    explicit TimelinePanelInterface(TimelineUserInterface* questions) : questions_(questions) {}

    int askQuestion(const char* text, const char* const* buttons, int count) override;
    bool shiftDown() const override;
    void frameChanged() override;
    void refreshRows(LumiTrackControl* row) override;
    void layoutRows(LumiTrackControl* row, int visibleStart, int visibleEnd, int frameStart,
                    int frameEnd) override;
    void updateRowLabels() override;
    void refreshPanel(TimelinePanel panel) override;
    bool timelineCommand(int command, int value, int kind) override;
    void showFrame(int frame, bool notify) override;

  private:
    TimelineUserInterface* questions_;
};

// Registers the panel's interface over the one registered now, the playback service undo stops,
// the track list undo clears and collects through the scene manager's track manager, and the
// timeline's half of the refresh after undo over the object manager's.
void installTimelinePanelServices();
