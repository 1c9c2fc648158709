/*
 * Connects the track manager, undo and the scene's windows to the timeline panel through service
 * objects that other code calls by interface. The panel, the scene manager and the track manager
 * are looked up at each call that needs them, so a call made while one is absent does nothing or
 * reports false. The user interface and the undo refresh each hold the object registered before
 * them and hand on the part they do not carry out themselves. The install function at the end
 * builds the objects once and registers them, so whatever they are to hand calls on to must be
 * registered before its first run.
 */
#include "app/anim_panels/timeline_panel_services.h"

#include <vector>

#include "anim/anim_track.h"
#include "app/anim_panels/timeline_panel.h"
#include "app/anim_panels/track_area.h"
#include "app/anim_panels/track_commands.h"
#include "project/lumi_scene_manager.h"
#include "project/panel_registry.h"
#include "project/project_undo.h"
#include "scene/undo_services.h"
#include "timeline/track_manager.h"

namespace timeline_panel_services {

class PanelPlayback : public TimelinePlaybackService {
  public:
    void stopPlayback() override {
        if (LumiAnimTimelinePanel* panel = timelinePanel()) panel->stopPlayback();
    }
};

// False means only that there is no scene manager or no track manager; a scene without tracks
// still answers true.
class SceneTrackList : public TrackListService {
  public:
    bool clearTracks(bool deleteNodes) override {
        LumiTrackManager* tracks = manager();
        if (tracks == nullptr) return false;
        if (deleteNodes) {
            tracks->clearTimelineRows(true);
            return true;
        }
        // The tracks go, the members they animate stay.
        tracks->clearTimelineRows(false);
        // Runs after the rows are cleared: a row hands out its track through track(), so a row
        // outliving its track would point at deleted memory.
        for (AnimTrack* t : tracks->sceneTracks())
            delete t;
        return true;
    }
    // Found members are added to whatever the list already holds. Without a track manager the list
    // is left as it came.
    bool collectTracksAndNodes(DynArray<SceneMember*>& list, bool withNodes) override {
        LumiTrackManager* tracks = manager();
        if (tracks == nullptr) return false;
        std::vector<SceneMember*> found;
        tracks->collectTracksAndNodes(found, withNodes);
        for (SceneMember* m : found)
            list.append(m);
        return true;
    }

  private:
    static LumiTrackManager* manager() {
        LumiSceneManager* scenes = sceneManager();
        return scenes != nullptr ? scenes->trackManager() : nullptr;
    }
};

// The timeline's half of the refresh after undo and redo, over the object manager's half
// registered before it: the rows rebuilt from the restored tracks, the range and rows brought in
// line and the scene evaluated again, so that an undone zoom, scroll or rate shows at once.
class TimelineUndoRefresh : public UndoRefreshHooks {
  public:
    // The wrapped hooks may be null: the forwarded calls then do nothing and setMode answers
    // false.
    explicit TimelineUndoRefresh(UndoRefreshHooks* objects) : objects_(objects) {}

    void deselectAll() override {
        if (objects_ != nullptr) objects_->deselectAll();
    }
    void rememberSelection() override {
        if (objects_ != nullptr) objects_->rememberSelection();
    }
    void reselectRemembered() override {
        if (objects_ != nullptr) objects_->reselectRemembered();
    }
    void removeOrphanObjects() override {
        if (objects_ != nullptr) objects_->removeOrphanObjects();
    }
    void relayoutTextBlocks() override {
        if (objects_ != nullptr) objects_->relayoutTextBlocks();
    }
    void rebuildTextObjects(int flag) override {
        if (objects_ != nullptr) objects_->rebuildTextObjects(flag);
    }
    void selectionChanged(int force) override {
        if (objects_ != nullptr) objects_->selectionChanged(force);
    }
    void refreshKeepingSelection(int flag) override {
        if (objects_ != nullptr) objects_->refreshKeepingSelection(flag);
    }
    void removeOrphanTracks(int flag) override {
        if (objects_ != nullptr) objects_->removeOrphanTracks(flag);
    }
    void ensureTracksForObjects() override {
        if (objects_ != nullptr) objects_->ensureTracksForObjects();
    }
    bool setMode() override { return objects_ != nullptr && objects_->setMode(); }

    // Not forwarded: this and the four timeline steps below are answered from the scene's track
    // manager, whatever the wrapped hooks would say.
    bool hasTrackManager() const override { return manager() != nullptr; }
    void rebuildTimeline() override {
        LumiTrackManager* tracks = manager();
        // A track manager can exist without its timeline control, and there are then no rows to
        // rebuild.
        if (tracks == nullptr || tracks->timelineControl() == nullptr) return;
        tracks->rebuildTimeline();
        redrawPanel();
    }
    // The frame is read from the scene at the call, so a frame that undo has just restored is the
    // one evaluated.
    void evaluate(bool force) override {
        if (LumiTrackManager* tracks = manager())
            tracks->updateAnimation(tracks->sceneCurrentFrame(), force, 0, true);
    }
    // The argument is ignored. The range is brought in line first, so that the panel's update
    // reads the settings after the sync.
    void syncTimelineRange(int) override {
        if (LumiTrackManager* tracks = manager()) tracks->syncTimelineRange(nullptr);
        // The ruler, the range fields and the rate menu read the restored time settings.
        if (LumiAnimTimelinePanel* panel = timelinePanel()) panel->updatePanel();
    }
    // The redraw is requested even when there is no track manager, so that the area does not go on
    // showing old rows.
    void refreshTimelineRows() override {
        if (LumiTrackManager* tracks = manager()) tracks->refreshTimeline(nullptr);
        redrawPanel();
    }

  private:
    static LumiTrackManager* manager() {
        LumiSceneManager* scenes = sceneManager();
        return scenes != nullptr ? scenes->trackManager() : nullptr;
    }
    static void redrawPanel() {
        if (LumiAnimTimelinePanel* panel = timelinePanel(); panel != nullptr && panel->trackArea())
            panel->trackArea()->requestRedraw();
    }

    // Borrowed and never deleted here; it must outlive this object.
    UndoRefreshHooks* objects_;
};

}  // namespace timeline_panel_services

using namespace timeline_panel_services;

int TimelinePanelInterface::askQuestion(const char* text, const char* const* buttons, int count) {
    // The qualified name calls the base class directly; a plain call would be dispatched back to
    // this override and recurse without end.
    return questions_ != nullptr ? questions_->askQuestion(text, buttons, count)
                                 : TimelineUserInterface::askQuestion(text, buttons, count);
}

bool TimelinePanelInterface::shiftDown() const {
    // With no wrapped interface the Shift key counts as up.
    return questions_ != nullptr && questions_->shiftDown();
}

void TimelinePanelInterface::frameChanged() {
    // Every window that shows the scene shows it at the new frame, whoever moved it: the
    // timeline, a key, playback, a preset or undo.
    if (LumiAnimTimelinePanel* panel = timelinePanel(); panel != nullptr && panel->trackArea())
        panel->trackArea()->requestRedraw();
    // The argument is 0 whatever the frame is, so each window has to read the current frame for
    // itself. A number with no panel behind it is skipped.
    for (const int number : {kPreviewPanel, kObjectControlsPanel, kObjectListPanel}) {
        if (ProjectPanel* shown = projectPanel(number)) shown->run(PanelStep::showFrame, 0);
    }
}

// The row named by the caller is ignored: the whole layer column is synchronised, and before the
// redraw, so that the drawing meets the new set of layers.
void TimelinePanelInterface::refreshRows(LumiTrackControl*) {
    if (LumiAnimTimelinePanel* panel = timelinePanel(); panel != nullptr && panel->trackArea()) {
        // Rows come and go with tracks: the layer column follows them.
        panel->trackArea()->syncLayers();
        panel->trackArea()->requestRedraw();
    }
}

// The row and the four frame numbers are ignored; the track area lays itself out as a whole.
void TimelinePanelInterface::layoutRows(LumiTrackControl*, int, int, int, int) {
    if (LumiAnimTimelinePanel* panel = timelinePanel(); panel != nullptr && panel->trackArea())
        panel->trackArea()->layout();
}

void TimelinePanelInterface::updateRowLabels() {
    // The null row is harmless because refreshRows does not use its argument.
    refreshRows(nullptr);
}

void TimelinePanelInterface::refreshPanel(TimelinePanel which) {
    switch (which) {
        case TimelinePanel::timeline:
            // The rows may be in the middle of a drag: the ruler and the drawing only.
            if (LumiAnimTimelinePanel* panel = timelinePanel()) panel->updatePanel();
            break;
        case TimelinePanel::preview:
            if (ProjectPanel* p = projectPanel(kPreviewPanel)) p->run(PanelStep::refresh, 0);
            break;
        case TimelinePanel::animationControls:
            if (ProjectPanel* p = projectPanel(kAnimationControlsPanel))
                p->run(PanelStep::refresh, 0);
            break;
        case TimelinePanel::output:
            if (ProjectPanel* p = projectPanel(kOutputPanel)) p->run(PanelStep::refresh, 0);
            break;
    }
}

// True tells the caller that the command is taken care of, false that it must do the work itself.
// Without a panel every command is answered false.
bool TimelinePanelInterface::timelineCommand(int command, int value, int kind) {
    LumiAnimTimelinePanel* panel = timelinePanel();
    if (panel == nullptr) return false;
    switch (command) {
        case LumiAnimTimelinePanel::kPlayStop:
        case LumiAnimTimelinePanel::kPlayWorkArea:
        case LumiAnimTimelinePanel::kFirstFrame:
        case LumiAnimTimelinePanel::kPreviousFrame:
        case LumiAnimTimelinePanel::kNextFrame:
        case LumiAnimTimelinePanel::kLastFrame:
        case track_commands::kMenuId:
            panel->sendCommand(command, value, kind);
            return true;
        case LumiTrackArea::kCommitRenamesId:
            // The track area commits its layers' renames, then tells the panel as ever.
            if (panel->trackArea() != nullptr)
                panel->trackArea()->sendCommand(command, value, kind);
            // True even when there is no track area: the caller has nothing of its own to do for
            // renames.
            return true;
        case LumiAnimTimelinePanel::kAddPose:
            panel->addPose(value);
            return true;
        case LumiAnimTimelinePanel::kAddTransition:
            // The one command whose own result is passed back, so it can answer false although a
            // panel is there.
            return panel->addTransition(value);
        default:
            // Commands the panel does not carry out: the caller does the work itself.
            return false;
    }
}

void TimelinePanelInterface::showFrame(int frame, bool notify) {
    if (LumiAnimTimelinePanel* panel = timelinePanel()) panel->setCurrentFrame(frame, notify);
}

// Can be called again: the statics are built on the first call only, and each constructor takes
// the object registered at that moment, before its own registration replaces it. A later call
// keeps what was wrapped then and merely registers the same objects again if others have taken
// their place.
void installTimelinePanelServices() {
    static TimelinePanelInterface ui(registeredTimelineUserInterface());
    if (registeredTimelineUserInterface() != &ui) setTimelineUserInterface(&ui);
    static PanelPlayback playback;
    setTimelinePlaybackService(&playback);
    static SceneTrackList tracks;
    setTrackListService(&tracks);
    // The object manager's hooks must already be registered at the first call. Otherwise this
    // object wraps whatever was there instead, and their half of the refresh is not reached
    // through it.
    static TimelineUndoRefresh undoRefresh(registeredUndoRefreshHooks());
    if (registeredUndoRefreshHooks() != &undoRefresh) setUndoRefreshHooks(&undoRefresh);
}
