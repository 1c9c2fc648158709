#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "app/anim_panels/track_area.h"
#include "app/controls/lumi_timeline_controls.h"
#include "app/views/space_bar_hold.h"
#include "project/panel_registry.h"
#include "toolkit/vl_panel.h"

class LumiTrackControl;
class LumiTrackManager;
class vlButton;
class vlCaption;
class vlEditField;
class vlMenu;
class vlPictureButton;
namespace timeline_presets {
struct TimelinePresetState;
}

// The Animation Timeline (docked panel 2): the transport buttons and loop switches over the track
// area, and the real-time playback. Playback runs on a timer of the panel's window: every tick
// shows the frame that the time elapsed since the start asks for, so a slow scene skips frames
// instead of slowing down.
class LumiAnimTimelinePanel : public vlPanelChild,
                              public TimelineControlEdits,
                              public SpaceBarHold {
  public:
    // Command ids of the panel's controls.
    enum CommandId : int32_t {
        kCurrentFrameChanged = 10016,
        kAddPose = 10049,
        kAddTransition = 10050,
        kSetStartingPosition = 10053,
        kFirstFrame = 10082,
        kPreviousFrame = 10083,
        kPlayStop = 10084,
        kNextFrame = 10085,
        kLastFrame = 10086,
        kLoop = 10087,
        kLoopWithPause = 10088,
        kPlayWorkArea = 10089,
        kMotionPaths = 10043,
        kStartField = 10080,
        kDurationField = 10081,
        kZoomIn = 10013,
        kZoomOut = 10014,
        kZoomToFit = 10015,
        kTimeScroll = 10018,
        kRowScroll = 10019,
        kFrameRateMenu = 10059,
        // Items of the frame-rate menu: the display group, then the rate group.
        kShowTimeCode = 10066,
        kShowFrames = 10067,
        kRate15 = 10060,
        kRate24 = 10061,
        kRate25 = 10062,
        kRate2997 = 10063,
        kRate30 = 10064,
        kCustomRate = 10065,
    };
    // Picture pairs (normal, pressed) of the two play buttons.
    static constexpr std::array<int32_t, 2> kPlayPictures{1042, 1031};
    static constexpr std::array<int32_t, 2> kStopPictures{1053, 1054};
    static constexpr std::array<int32_t, 2> kWorkAreaPictures{1040, 1041};
    static constexpr std::array<int32_t, 2> kWorkAreaStopPictures{1060, 1061};
    // The panel's timer id on its window.
    static constexpr uint64_t kPlaybackTimer = 0;
    static constexpr int kMinimumWidth = 975;
    static constexpr int kTracksTop = 68;

    // manager: the track manager the panel shows (none: the scene manager's).
    LumiAnimTimelinePanel(const vlRect& bounds, vlWindow* parent, LumiTrackManager* manager);
    ~LumiAnimTimelinePanel() override;
    std::string className() const override { return "LumiAnimTimelinePanel"; }

    void reload(int32_t) override { syncFromScene(true); }
    void onTabActivated(int32_t) override { syncFromScene(true); }
    bool onCommand(vlEvent& event) override;
    bool onSize(vlEvent& event) override;
    bool onKeyDown(vlEvent& event) override;
    void onIdle() override;

    // --- refresh ---
    void updatePanel() { syncFromScene(false); }
    void refreshPanel() { syncFromScene(true); }
    // The ruler, rows and bars from the scene: range, visible span, rate and current frame; full
    // also rebuilds the rows from the tracks.
    void syncFromScene(bool full);
    void layoutControls();
    // Moves the ruler's current frame (a negative frame leaves it) and shows that frame: the scene
    // is evaluated there and the panels that follow the frame refresh.
    void setCurrentFrame(int frame, bool alsoRows);
    LumiTrackArea* trackArea() const { return tracks_.get(); }
    LumiTrackManager* trackManager() const;

    // --- playback ---
    // Play / Stop (kPlayStop) and Play Work Area (kPlayWorkArea): starts, switches or stops.
    void playCommand(int32_t command);
    void stopPlayback();
    // One timer tick: true while playback goes on.
    bool playbackTick();
    void tickUnlessSuspended();
    bool isPlaying() const;
    bool isPlayingWorkArea() const { return playWorkArea_; }
    bool isPlaybackSuspended() const;
    void suspendPlayback();
    void resumePlayback();
    // Back to the state of a fresh panel, as a closing project leaves it: no playback (its timer
    // gone, nothing suspended), no pending Play Work Area, no last applied preset of either kind,
    // no space bar held.
    void resetPlaybackState();
    bool timerRunning() const { return timerRunning_; }
    int timerInterval() const { return timerInterval_; }
    // Switches the motion paths off and stops playback (the path drawing gave up).
    void hideMotionPaths();
    bool motionPathsShown() const;
    // The motion-path switch toggled: the project's path display becomes both dots and lines
    // (switch on) or none (off), and the 3D Preview redraws.
    void toggleMotionPaths();

    // --- view commands ---
    // Zoom in (halving the shown span about the current frame, when it is over ten frames), zoom
    // out (doubling it) and zoom to fit (the segments, or with Shift the whole frame range). One
    // undo level of the scene's time settings when the span changes.
    void zoomCommand(int32_t id, bool shift);
    // The time scroll bar's action (kind 14 a frame later, 15 earlier, 16 a page later, 17
    // earlier, 18 to value): the visible span moves, never before frame 0 nor past two seconds
    // after the last used frame; one undo level per scroll gesture that moves it.
    void scrollTime(int32_t kind, int32_t value);
    // The row scroll bar's action, in rows.
    void scrollRows(int32_t kind, int32_t value);
    // A choice in the frame-rate menu: the time display and the rate. A new rate keeps every
    // segment's, the frame range's and the work area's time in seconds; one undo level.
    void frameRateChosen();
    // The frame-rate menu's two choices and caption from the scene.
    void showRateInMenu();
    vlMenu* frameRateMenu() const { return rateMenu_.get(); }
    // The "FPS:" prompt (titled "Enter FPS") opened on the value: true with a finite number read
    // from the answer.
    virtual bool askFramesPerSecond(double& value);

    vlPictureButton* button(int32_t commandId) const;

    // Add Pose: a pose of one second (one frame on a camera track) at the ruler's frame on the
    // selected row, in a gap or splitting a transition; refused on a pose. value 0 and 5 take an
    // undo level, after the checks and before the change; 1 and 12345 come from callers that took
    // their own. True when a pose was placed.
    bool addPose(int32_t value);
    // Add Transition: a transition over the gap between the segment before the scene's current
    // frame and the segment at it, on the selected row; value 1 comes from the track manager's
    // repair, which names the row and holds the undo level, any other value takes one level
    // after the checks and refreshes. True when a transition was inserted.
    bool addTransition(int32_t value);
    // "Set As Starting Position": the selected pose (or a first object track's only pose) back
    // at its start, one undo level after the check; refused with a notice for anything else.
    bool setAsStartingPosition();

    // --- track commands ---
    // The Track Commands menu (10029), Convert Track (10072), Set Warp Target (10329) and Reverse
    // Arch Direction (10054); false in every case.
    virtual bool handleTimelineCommand(vlEvent& event);
    // The Track Commands menu filled for the rows as they stand.
    virtual void buildTrackCommandsMenu();
    // Tracks recomputed, the current frame shown, and the panels that show tracks refreshed.
    void refreshAfterTrackEdit();
    vlMenu* trackCommandsMenu() const { return trackMenu_.get(); }
    vlEditField* startField() const { return startField_.get(); }
    vlEditField* durationField() const { return durationField_.get(); }
    // The scene's frame range into the Start and Duration fields, as frames or time code.
    void showRangeInFields();

    // --- animation presets (timeline_presets.cpp) ---
    // Both preset menus cleared and given their fixed items, the listed presets and categories;
    // the TRY orders follow the number of presets.
    virtual void rebuildPresetMenus();
    // The name prompts: true with a confirmed non-empty name (at most 255 bytes) in the text.
    virtual bool askPresetName(std::string& name);
    virtual bool askCategoryName(std::string& name);
    // A preset menu's choice (the event's value is the item's id) for the kind (0 object, 1
    // camera) and its folder; the segment chain is repaired and the timeline redrawn after it.
    virtual void handlePresetCommand(vlEvent& event, const char* folder, int kind);
    timeline_presets::TimelinePresetState& presetState() const { return *presets_; }

    // SpaceBarHold: the tick at which the space bar went down (0: up). A change between held and
    // not held is stored and gives the 3D Preview a light refresh; anything else does nothing.
    void setSpaceHeld(uint32_t tick) override;
    uint32_t spaceHeldSince() const override { return spaceHeldSince_; }

    // TimelineControlEdits: a value control holds playback still while the mouse is down on it.
    void beginControlDrag() override { suspendPlayback(); }
    void syncFrameToSelectedSegment() override;
    void endControlDrag() override { resumePlayback(); }

    vlButton* warpTargetButton() const { return warpButton_.get(); }

  private:
    void makeButtons();
    void makeWarpTargetButton();
    // Set Warp Target is for a selected segment of a warp track only.
    void enableWarpTargetButton();
    void makeFrameRateMenu();
    // One undo level of the scene's time settings (with the tracks when given).
    void checkpointTimeSettings(bool withTracks);
    void setPlayPictures();
    // The range playback plays in its mode.
    void readPlayRange();
    // The four frame buttons; Shift steps ten frames.
    void stepCommand(int32_t command, bool shift);
    // The timeline's own time keys: Control+Up and Control+Down step a frame back and on (ten
    // with Shift) inside the frame range, Home goes to its first frame (Shift: the work area's);
    // false for any other key.
    bool timeKey(const vlEvent& event);
    void currentFrameChanged(bool alsoRows);
    // Shift held while a ruler marker moves: the marker (current frame or a work-area end) snaps
    // to the nearest segment end, range end or other marker within a fiftieth of the view.
    void snapRulerMarker();
    // The work area the user set on the ruler goes into the scene: one undo level per drag.
    void takeRulerWorkArea();
    // The current-time field committed: its frame shown, or the field restored.
    void frameTyped();
    // Start or Duration committed: the frame range from both fields, one undo level; text that
    // names no frame, a negative start or a duration under one frame restores both fields.
    void rangeTyped();

    // Track commands (track_commands.cpp); a row of -2 names no row.
    void trackCommand(int32_t value);
    void addCameraTrack();
    void addLightTrack();
    void addWarpTrack();
    void selectAllSegments(int row);
    void moveObjectsToTrack(int row);
    void convertSelectedTrack();
    // The selected warp track aimed at the object track above it at the current frame: false
    // (nothing changed) without a warp track, its warp or an object track above it.
    bool setWarpTarget(bool withUndo);
    void reverseArchDirection();

    // Animation presets (timeline_presets.cpp).
    void makePresetControls();
    void layoutPresetControls();
    // The camera menu and button follow the first row's lock state.
    void enablePresetControls();
    bool handlePresetIds(vlEvent& event);
    // The row a choice of the kind acts on; none (after the notice) when no row fits an object
    // choice. A camera choice adds a camera track when it must (addedCamera).
    LumiTrackControl* presetRow(int kind, bool* addedCamera);
    // The level of a preset choice (the scene's content with the main camera and the time
    // settings), taken before the choice's first change; inside the choice's undo action the
    // levels of the later steps fold into it.
    void takeChoiceLevel();
    void applyPreset(int kind, int entry, const std::string& name, const char* folder);
    void appendPreset(int kind, int entry, const std::string& name, const char* folder);
    void renamePreset(int kind, int entry, const std::string& name, const char* folder);
    void savePresetByName(int kind, const char* folder);
    void savePresetInto(int entry);
    void tryPreset(int kind, bool alt);
    void playPendingWorkArea();

    LumiTrackManager* manager_ = nullptr;
    std::unique_ptr<timeline_presets::TimelinePresetState> presets_;
    std::unique_ptr<LumiTrackArea> tracks_;
    std::unique_ptr<vlMenu> trackMenu_;
    std::unique_ptr<vlButton> warpButton_;
    std::unique_ptr<vlCaption> startCaption_;
    std::unique_ptr<vlEditField> startField_;
    std::unique_ptr<vlCaption> durationCaption_;
    std::unique_ptr<vlEditField> durationField_;
    std::unique_ptr<vlMenu> rateMenu_;
    // A held scroll bar part already took the undo level of its gesture.
    bool scrollLevelTaken_ = false;
    bool workAreaLevelTaken_ = false;  // the running drag of a work-area flag took its level
    vlMenu* moveSubmenu_ = nullptr;    // owned by trackMenu_
    vlMenu* selectSubmenu_ = nullptr;  // owned by trackMenu_
    std::array<std::unique_ptr<vlPictureButton>, 9> buttons_;
    // Playback state. Ticks are 64-bit milliseconds of the monotonic clock: nothing wraps.
    bool playWorkArea_ = false;
    bool loopPausing_ = false;
    int64_t playStartTick_ = 0;
    int playStartFrame_ = 0;
    int playRangeStart_ = 0;
    int playRangeEnd_ = 0;
    int lastShownFrame_ = 0;
    bool timerRunning_ = false;
    int timerInterval_ = 0;
    uint32_t spaceHeldSince_ = 0;

    class PanelHook;
    std::unique_ptr<PanelHook> projectHook_;
};

// The timeline panel the program shows, or none. The panel registers itself while it lives.
LumiAnimTimelinePanel* timelinePanel();

// The process-wide playback flags: playing (set by a play command, cleared by a stop) and
// suspended (ticks are skipped, playback stays on).
bool timelinePlaybackSuspended();
