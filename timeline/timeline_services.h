#pragma once

#include <cstdint>
#include <vector>

#include "scene/camera_state.h"

class AnimTrack;
class Camera;
class LumiTrackControl;
class Object;
class WarpInstance;

// Process-wide flag of the timeline panel, set while it plays the animation in real time; the
// scene evaluation's step guard reads it.
bool timelinePlaying();
void setTimelinePlaying(bool on);

// The "Offline Camera" switch: while it is on, camera tracks leave the camera where it is.
bool offlineCamera();
void setOfflineCamera(bool on);

// What the track manager asks of the object manager above it; the object manager implements it
// and the start-up unit registers it (required).
class TimelineObjectEditor {
  public:
    virtual ~TimelineObjectEditor() = default;

    // Splits the fragmented objects again after they changed; an empty list splits none.
    virtual void rebuildFragments(const std::vector<Object*>& objects) = 0;
    // Copies the objects (with what they need: styles, faces, their texts) into the same scene
    // under free names, as a copy and paste would; copies[k] stands for objects[k] (none when it
    // could not be copied).
    virtual void duplicateObjects(const std::vector<Object*>& objects,
                                  std::vector<Object*>& copies) = 0;
    // The common tail of a command that added objects, run after objects were brought in from a
    // file (a flag's pole cap) or copied with a duplicated track: panels, selection and
    // fragments catch up.
    virtual void finishImportedObjects() = 0;
    // Deletes the scene's selected objects as the user's Delete does, without an undo level of
    // its own: letters leave their texts, which are rebuilt or go with their last letter.
    virtual void deleteSelectedObjects() = 0;

  protected:
    TimelineObjectEditor() = default;
    TimelineObjectEditor(const TimelineObjectEditor&) = default;
    TimelineObjectEditor& operator=(const TimelineObjectEditor&) = default;
};

// The registered editor, or none (a program that has not started: fragments stay as they are,
// objects cannot be duplicated). Main thread.
TimelineObjectEditor* timelineObjectEditor();
void setTimelineObjectEditor(TimelineObjectEditor* editor);

// The clock the step guard times evaluations with; the start-up unit registers the platform's
// (required).
class TimelineClock {
  public:
    virtual ~TimelineClock() = default;

    // Milliseconds of a steady clock, wrapping like a 32-bit counter: the step guard compares
    // unsigned differences.
    virtual uint32_t tickCount() const = 0;

  protected:
    TimelineClock() = default;
    TimelineClock(const TimelineClock&) = default;
    TimelineClock& operator=(const TimelineClock&) = default;
};

// The registered clock, or none. Main thread.
TimelineClock* timelineClock();
void setTimelineClock(TimelineClock* clock);
// The registered clock's time; without one time stands still, so the step guard never arms.
uint32_t timelineTickCount();

// The panels the track manager asks to redraw, by their numbers.
enum class TimelinePanel : int { output = 0, preview = 1, timeline = 2, animationControls = 3 };

// What the track manager asks of the windows above it: the panels, the question box and the
// keyboard. Optional: nothing registers it until the program has windows, and each operation's
// own body is the safe answer.
class TimelineUserInterface {
  public:
    virtual ~TimelineUserInterface() = default;

    // The panels that show the current frame refresh after a change of frame (safe answer: none
    // does).
    // The animation panels answer this; until then, none refreshes.
    virtual void frameChanged() {}
    // Asks the user a question with count buttons: the index of the chosen one, -1 when closed
    // (safe answer: the last button, Cancel or No, so nothing is changed or lost).
    // The application shell's alert box answers this; until then, the last button.
    virtual int askQuestion(const char* /*text*/, const char* const* /*buttons*/, int count) {
        return count - 1;
    }
    // Whether the Shift key is down, element settings then reaching every segment (safe answer:
    // it is up).
    // The application shell's keyboard state answers this; until then, up.
    virtual bool shiftDown() const { return false; }

    // The timeline panel's drawing of the rows and bars the track manager keeps (safe answers:
    // nothing is drawn, and the model the panel would draw from is up to date already).
    // Marks the row's transitions that follow one another without a pose between them (every
    // row's for none), then redraws every row and the layer list.
    // The timeline panel answers this; until then, nothing is drawn.
    virtual void refreshRows(LumiTrackControl* /*row*/) {}
    // Lays out the row's bars (every row's for none) for the visible frames and the frame range.
    // The timeline panel answers this; until then, nothing is laid out.
    virtual void layoutRows(LumiTrackControl* /*row*/, int /*visibleStart*/, int /*visibleEnd*/,
                            int /*frameStart*/, int /*frameEnd*/) {}
    // Brings the rows' names and the layer list up to date.
    // The timeline panel and layer list answer this; until then, nothing.
    virtual void updateRowLabels() {}
    // The timeline control's own command of four arguments.
    // The timeline panel answers this; until then, nothing.
    virtual void forwardedCommand(int /*a*/, int /*b*/, int /*c*/, int /*d*/) {}
    // The panel redraws when it is open; the Animation Controls panel also lists the presets
    // afresh (safe answer: no panel is open).
    // The animation panels answer this; until then, no panel is open.
    virtual void refreshPanel(TimelinePanel /*panel*/) {}
    // Sends the timeline panel one of its commands by id (value and kind as a control would
    // send them): whether an open panel took it. Without one the caller does the work itself
    // where it can, so a command that makes segments (Add Pose) still makes them.
    // The timeline panel answers this; until then, not taken.
    virtual bool timelineCommand(int /*command*/, int /*value*/, int /*kind*/) { return false; }
    // Puts the panel's time ruler and marker on the frame (-1 keeps the ruler's frame) and
    // updates the panel, telling the panels that follow the frame when notify is set.
    // The timeline panel answers this; until then, nothing is shown.
    virtual void showFrame(int /*frame*/, bool /*notify*/) {}
};

// The commands the track manager sends the timeline panel.
struct TimelineCommands {
    static constexpr int commitLabels = 10026;  // every bar commits its pending label edit
    static constexpr int addPose = 10049;       // a pose on the selected row at the current frame
    // A transition between the segment before the current frame and the segment at it.
    static constexpr int addTransition = 10050;
    // Add Transition's value from the repair's gap pass: the row is the one in repair and the
    // repair's edit holds the undo level.
    static constexpr int addTransitionInRepair = 1;
    static constexpr int kind = 22;  // the kind the panel's commands carry
    // Add Pose values: an edit of the track manager with and without an undo level first, and
    // the first pose of a new track (no undo level).
    static constexpr int addPoseWithUndo = 5;
    static constexpr int addPoseNoUndo = 1;
    static constexpr int addFirstPose = 12345;
};

// The registered interface, or the safe answers above when none is registered. Main thread.
TimelineUserInterface& timelineUserInterface();
TimelineUserInterface* registeredTimelineUserInterface();
void setTimelineUserInterface(TimelineUserInterface* ui);

// The scene manager's camera records, in which the track manager keeps the main camera while an
// operation would move it. The scene manager's library registers them at start-up; without them
// (a track manager working without a scene manager) the bodies below are the safe answers: a
// held record of their own, so a recompute still leaves the camera where it was, and no first or
// second record, so a hand-over leaves the camera as it is.
class SceneCameraRecords {
  public:
    virtual ~SceneCameraRecords() = default;

    // Keeps the camera as the first record; when a second record was kept before, the camera
    // takes it, else the second counts as kept from now on.
    virtual void storeCameraState(Camera& /*camera*/) {}
    // Keeps the camera in the held record; restoreCameraState applies that record back.
    virtual void holdCameraState(Camera& camera) { held_.fromCamera(camera); }
    virtual void restoreCameraState(Camera& camera) { held_.applyToCamera(camera); }

  private:
    CameraState held_;
};

// The registered records, or the safe answers above when none are registered. Main thread.
SceneCameraRecords& sceneCameraRecords();
SceneCameraRecords* registeredSceneCameraRecords();
void setSceneCameraRecords(SceneCameraRecords* records);

// Fits a warp's region to the objects of an object track (the box of the track node's hierarchy
// by the warp's style, axis and space). The simulation library implements it and the start-up
// unit registers it; optional: without it nothing is fitted and the warp keeps its values.
class TimelineWarpFitter {
  public:
    virtual ~TimelineWarpFitter() = default;

    // 0 when fitted; -1, the warp unchanged, when the track has no object node.
    virtual int fitWarpToTrack(WarpInstance& warp, AnimTrack& objectTrack, int quality) = 0;

  protected:
    TimelineWarpFitter() = default;
    TimelineWarpFitter(const TimelineWarpFitter&) = default;
    TimelineWarpFitter& operator=(const TimelineWarpFitter&) = default;
};

// The registered fitter, or none. Main thread.
TimelineWarpFitter* timelineWarpFitter();
void setTimelineWarpFitter(TimelineWarpFitter* fitter);

// The scene manager's offline flag, on while an animation preset is applied or frames are
// rendered to files, so that the views show the offline frame. The project library implements
// it and the start-up unit registers the application's; optional: without it nothing is told.
class SceneOfflineSwitch {
  public:
    virtual ~SceneOfflineSwitch() = default;

    virtual bool offline() const = 0;
    virtual void setOffline(bool on) = 0;

  protected:
    SceneOfflineSwitch() = default;
    SceneOfflineSwitch(const SceneOfflineSwitch&) = default;
    SceneOfflineSwitch& operator=(const SceneOfflineSwitch&) = default;
};

// The registered switch, or none. Main thread.
SceneOfflineSwitch* sceneOfflineSwitch();
void setSceneOfflineSwitch(SceneOfflineSwitch* offline);

// Puts the switch offline for its lifetime and back as it was on every road out, so that an
// offline operation inside another leaves it on. Without a switch nothing is told.
class OfflineOperation {
  public:
    explicit OfflineOperation(SceneOfflineSwitch* offline)
        : switch_(offline), wasOffline_(offline != nullptr && offline->offline()) {
        if (switch_ != nullptr) switch_->setOffline(true);
    }
    ~OfflineOperation() {
        if (switch_ != nullptr) switch_->setOffline(wasOffline_);
    }
    OfflineOperation(const OfflineOperation&) = delete;
    OfflineOperation& operator=(const OfflineOperation&) = delete;

  private:
    SceneOfflineSwitch* switch_;
    bool wasOffline_;
};
