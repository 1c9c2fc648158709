/*
 * Runs the timeline panel: transport buttons, range and frame fields, menus, track rows and the
 * playback timer. Changes of frame go through setCurrentFrame, which moves the ruler and sends
 * kCurrentFrameChanged; currentFrameChanged then evaluates the scene at the ruler's frame and
 * makes the rows and the frame field follow. Playback repeats that from a timer and works out each
 * frame from the time passed, not from a count of ticks. The program-wide playing flag and
 * gSuspended decide whether a tick does anything, and the timer callback finds the panel through
 * gPanel.
 */
#include "app/anim_panels/timeline_panel.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "anim/anim_globals.h"
#include "anim/anim_track.h"
#include "anim/track_segment.h"
#include "app/anim_panels/timeline_presets.h"
#include "app/anim_panels/timeline_rate.h"
#include "app/anim_panels/track_commands.h"
#include "app/anim_panels/transport_button.h"
#include "app/views/space_bar_hold.h"
#include "core/alert_message.h"
#include "core/dyn_array.h"
#include "platform/clock.h"
#include "platform/window/native_window.h"
#include "project/lumi_scene_manager.h"
#include "render/output/scene_renderer.h"
#include "scene/undo_checkpoints.h"
#include "timeline/timeline_services.h"
#include "timeline/track_manager.h"
#include "toolkit/controls/vl_button.h"
#include "toolkit/controls/vl_caption.h"
#include "toolkit/controls/vl_edit_field.h"
#include "toolkit/controls/vl_menu.h"
#include "toolkit/controls/vl_picture_button.h"
#include "toolkit/controls/vl_timeline.h"
#include "toolkit/vl_event.h"

namespace timeline_panel {

// The panel made last, or null. The timer callback and the motion-path code reach the panel
// through it, so they have to allow for null.
LumiAnimTimelinePanel* gPanel = nullptr;
bool gSuspended = false;

// Entry i of the table belongs to buttons_[i]. makeButtons and button both rely on that order, so
// an entry added or moved here changes which button a command id finds.
struct ButtonEntry {
    int32_t id;
    int x;
    int32_t normal;
    int32_t pressed;
    const char* tooltip;
    const char* body = nullptr;
};

// The transport buttons, the loop switches and the motion-path switch, 36 x 22 at y 37.
constexpr ButtonEntry kButtons[] = {
    {LumiAnimTimelinePanel::kFirstFrame, 200, 1029, 1030, "Jump To First Frame"},
    {LumiAnimTimelinePanel::kPreviousFrame, 236, 1039, 1065, "Previous Frame"},
    {LumiAnimTimelinePanel::kPlayWorkArea, 272, 1040, 1041, "Play Work Area",
     "Use the Green and Red markers on the\rTimeline to set the work area."},
    {LumiAnimTimelinePanel::kPlayStop, 308, 1042, 1031, "Play / Stop",
     "Plays to end of Timeline.\r\rIgnores Green and Red\rworkspace markers."},
    {LumiAnimTimelinePanel::kNextFrame, 344, 1032, 1033, "Next Frame"},
    {LumiAnimTimelinePanel::kLastFrame, 380, 1034, 1035, "Jump To Last Frame"},
    {LumiAnimTimelinePanel::kLoop, 429, 1036, 1037, "Loop animation with no pause."},
    {LumiAnimTimelinePanel::kLoopWithPause, 465, 1050, 1043,
     "Loop animation. Pause between loops."},
    {LumiAnimTimelinePanel::kMotionPaths, 514, 1200, 1199, "Show/Hide Motion Paths", nullptr},
};

// Slots 1 and 4 take the normal picture, the other three the pressed one. Besides the first setup,
// setPlayPictures uses this to turn a play button into a stop button and back.
void setPictures(vlPictureButton* b, int32_t normal, int32_t pressed) {
    if (b == nullptr) return;
    b->setPicture1(normal);
    b->setPicture4(normal);
    b->setPicture2(pressed);
    b->setPicture3(pressed);
    b->setPicture5(pressed);
    b->refresh();
}

// The scene's rate as playback can use it: at most a thousand frames a second, so the timer
// period is at least a millisecond.
double playableRate(double fps) {
    return usableFramesPerSecond(fps);
}

}  // namespace timeline_panel

using namespace timeline_panel;

// Registered under kTimelinePanel, so project code can drive the panel through ProjectPanel
// without knowing its type. The panel owns the hook and withdraws it in its destructor, which
// keeps the reference inside from being used after the panel is gone.
class LumiAnimTimelinePanel::PanelHook : public ProjectPanel {
  public:
    explicit PanelHook(LumiAnimTimelinePanel& panel) : panel_(panel) {}
    void run(PanelStep step, int argument) override {
        switch (step) {
            case PanelStep::refresh:
                panel_.syncFromScene(true);
                break;
            case PanelStep::update:
                panel_.syncFromScene(false);
                break;
            case PanelStep::showFrame:
                // The -1 leaves the ruler where it is and only has its present frame shown again.
                panel_.setCurrentFrame(-1, argument != 0);
                break;
            case PanelStep::reset:
                // A project closes: playback stops, the rows and the layer column let go of the
                // scene.
                panel_.resetPlaybackState();
                if (panel_.trackArea() != nullptr) panel_.trackArea()->forgetScene();
                break;
            default:
                break;
        }
    }
    bool isHidden() const override { return panel_.isHidden(); }

  private:
    LumiAnimTimelinePanel& panel_;
};

LumiAnimTimelinePanel* timelinePanel() {
    return gPanel;
}

bool timelinePlaybackSuspended() {
    return gSuspended;
}

LumiAnimTimelinePanel::LumiAnimTimelinePanel(const vlRect& bounds, vlWindow* parent,
                                             LumiTrackManager* manager)
    : vlPanelChild(bounds, parent, "AnimWin", true, false, false, false, false), manager_(manager) {
    create();
    setDescription("This is where you set the timing\rof the animation");
    setHint(
        "Double click in the timeline to create Poses.\r\rA Transition is automatically "
        "created\rbetween two Poses.\r\rOnce a Pose or Transition is created, click\ron the bar "
        "in the timeline, then adjust the\rcontrols in the Animation Controls panel to\rmake your "
        "animation.\r\rClick the TRY button to choose a preset\ranimation at random.");
    // Has to come before the track area is made, which is handed this pointer. It can still be
    // null afterwards, which is why the commands below test it before they start.
    if (manager_ == nullptr && sceneManager() != nullptr) manager_ = sceneManager()->trackManager();
    presets_ = std::make_unique<timeline_presets::TimelinePresetState>();
    makeButtons();
    makePresetControls();
    makeWarpTargetButton();
    trackMenu_ = std::make_unique<vlMenu>(vlRect(10, 39, 140, 56), this, track_commands::kMenuId,
                                          false, false, false, nullptr, false);
    trackMenu_->setTitle("Track Commands", false, false);
    trackMenu_->setTooltip("Contains commands that\roperate on the Timeline", false);
    const vlColor captionBack(8);
    auto caption = [&](const char* text) {
        return std::make_unique<vlCaption>(vlRect(0, 0, 28, 15), this, text, 0, 1, &captionBack,
                                           true, 0, 0, nullptr, 0);
    };
    auto field = [this](int32_t id, const char* tooltip) {
        auto f = std::make_unique<vlEditField>(vlRect(0, 0, 70, 17), this, id, false, false, false,
                                               false, false, false, false, false, true);
        f->setTooltip(tooltip, false);
        return f;
    };
    startCaption_ = caption("Start");
    startField_ = field(kStartField, "Set the start time for\rthe animation timeline.");
    durationCaption_ = caption("Duration");
    durationField_ = field(kDurationField, "Set the duration of the\ranimation timeline.");
    addToTabOrder(startField_.get());
    addToTabOrder(durationField_.get());
    makeFrameRateMenu();
    tracks_ = std::make_unique<LumiTrackArea>(vlRect(0, kTracksTop, 350, 143), this, manager_);
    // The captions and fields were made at the origin and get their real places only here, so this
    // waits until the controls exist.
    layoutControls();
    gPanel = this;
    gSuspended = false;
    setSpaceBarHold(this);
    projectHook_ = std::make_unique<PanelHook>(*this);
    registerProjectPanel(kTimelinePanel, projectHook_.get());
    syncFromScene(true);
    rebuildPresetMenus();
}

LumiAnimTimelinePanel::~LumiAnimTimelinePanel() {
    // Ends the timer while the drawing handle can still be asked for. The plain flag reset after
    // it repeats what stopPlayback has done.
    stopPlayback();
    setTimelinePlaying(false);
    // Each registration is withdrawn only while it is still this panel's own; if another panel has
    // registered itself meanwhile, its entry stays.
    if (projectPanel(kTimelinePanel) == projectHook_.get())
        registerProjectPanel(kTimelinePanel, nullptr);
    if (gPanel == this) gPanel = nullptr;
    if (spaceBarHold() == this) setSpaceBarHold(nullptr);
}

void LumiAnimTimelinePanel::setSpaceHeld(uint32_t tick) {
    // Only a change between held (not 0) and released (0) counts. A repeated key press with a
    // newer tick keeps the first tick and does not refresh the preview again.
    if ((tick != 0) == (spaceHeldSince_ != 0)) return;
    spaceHeldSince_ = tick;
    // The 3D Preview's light refresh: its views pick the held state up.
    if (ProjectPanel* preview = projectPanel(kPreviewPanel)) preview->run(PanelStep::refresh, 0);
}

LumiTrackManager* LumiAnimTimelinePanel::trackManager() const {
    return manager_;
}

void LumiAnimTimelinePanel::makeButtons() {
    for (size_t i = 0; i < buttons_.size(); ++i) {
        const ButtonEntry& entry = kButtons[i];
        buttons_[i] = std::make_unique<TransportButton>(vlRect(entry.x, 37, entry.x + 36, 37 + 22),
                                                        this, entry.id);
        setPictures(buttons_[i].get(), entry.normal, entry.pressed);
        buttons_[i]->setTooltip(entry.tooltip, false);
        if (entry.body != nullptr) buttons_[i]->setTooltipText(entry.body, false);
    }
    // The loop switch and the motion-path switch start on.
    button(kLoop)->setDown();
    // Only a starting value: syncFromScene puts the switch up when the project does not draw
    // motion paths.
    button(kMotionPaths)->setDown();
}

void LumiAnimTimelinePanel::makeWarpTargetButton() {
    warpButton_ = std::make_unique<vlButton>(vlRect(670, 7, 830, 32), this, "Set Warp Target",
                                             track_commands::kSetWarpTarget, false, nullptr);
    warpButton_->setTooltip(
        "Click this to set the point where your\robjects are together and at a final\r\"target\" "
        "state.",
        false);
    warpButton_->setTooltipText(
        "This is usually the point where you\rwant the warp to look the best.\r\rOn the Timeline "
        "the target point looks\rlike a thin yellow line on the warp track.",
        false);
    warpButton_->disable();
}

void LumiAnimTimelinePanel::enableWarpTargetButton() {
    if (warpButton_ == nullptr) return;
    const LumiTrackControl* row =
        manager_ != nullptr ? manager_->firstRowWithSelectedSegment(nullptr) : nullptr;
    // The button serves warp tracks only, so it needs a selected segment whose row has a track of
    // that type. A missing manager, row or track counts as no warp track.
    const bool warp = row != nullptr && row->track() != nullptr &&
                      row->track()->trackType() == AnimTrack::kWarpTrack;
    // The button is already in the wanted state. onIdle calls this again and again, so without the
    // test the button would be set each time.
    if (warp == !warpButton_->isDisabled()) return;
    if (warp)
        warpButton_->enable();
    else
        warpButton_->disable();
}

// Gives null for an id that is not in kButtons. The callers here pass ids from the table and use
// the result without a test, so removing an entry means finding its callers as well.
vlPictureButton* LumiAnimTimelinePanel::button(int32_t commandId) const {
    for (size_t i = 0; i < buttons_.size(); ++i)
        if (kButtons[i].id == commandId) return buttons_[i].get();
    return nullptr;
}

void LumiAnimTimelinePanel::layoutControls() {
    vlRect client;
    clientRect(&client);
    // However small the window, the rows keep a right edge of at least 350 and a bottom of at
    // least 143.
    const int w = std::max(350, client.width());
    const int h = std::max(143, client.height());
    if (tracks_ != nullptr) tracks_->setBounds(vlRect(0, kTracksTop, w, h));
    // The range fields keep to the right edge.
    const int W = std::max(kMinimumWidth, client.width());
    // Positions count back from the right edge: at W 1000 the Start field runs from 670 to 740.
    // Below kMinimumWidth they stop following the window, which keeps them from sliding further
    // left.
    if (startCaption_ != nullptr) startCaption_->setBounds(vlRect(W - 360, 39, W - 332, 54));
    if (startField_ != nullptr) startField_->setBounds(vlRect(W - 330, 37, W - 260, 54));
    if (durationCaption_ != nullptr) durationCaption_->setBounds(vlRect(W - 253, 39, W - 203, 54));
    if (durationField_ != nullptr) durationField_->setBounds(vlRect(W - 209, 37, W - 139, 54));
    layoutPresetControls();
    if (rateMenu_ != nullptr) rateMenu_->setBounds(vlRect(W - 130, 37, W - 10, 54));
}

bool LumiAnimTimelinePanel::onSize(vlEvent&) {
    layoutControls();
    return true;
}

// A full sync builds the rows anew, and with them the Track Commands menu; a light one only brings
// the ruler and the preset menus up to date. The constructor therefore calls rebuildPresetMenus
// itself after its full sync. Until the track area exists this does nothing.
void LumiAnimTimelinePanel::syncFromScene(bool full) {
    if (tracks_ == nullptr) return;
    if (full) {
        tracks_->rebuild();
        // The menu's per-row items follow the rows.
        buildTrackCommandsMenu();
    } else {
        tracks_->syncRuler();
        rebuildPresetMenus();
    }
    enableWarpTargetButton();
    enablePresetControls();
    showRangeInFields();
    showRateInMenu();
    // The switch shows whether the project draws motion paths at all.
    if (const LumiSceneManager* scenes = sceneManager()) {
        const bool shown = scenes->sceneRenderer().renderView().displayPathType != 4;
        if (shown != button(kMotionPaths)->isDown()) button(kMotionPaths)->toggle();
    }
    tracks_->updateScrollBars();
    tracks_->requestRedraw();
}

void LumiAnimTimelinePanel::showRangeInFields() {
    if (manager_ == nullptr || startField_ == nullptr || durationField_ == nullptr) return;
    const int start = manager_->sceneFrameStart();
    // The field shows a length, not the end frame: a range from 10 to 100 reads as duration 90.
    // rangeTyped adds the start back on.
    const int duration = manager_->sceneFrameEnd() - start;
    auto show = [this](vlEditField& f, int frame) {
        if (manager_->sceneDisplayAsFrames()) {
            f.setText(std::to_string(frame).c_str());
            return;
        }
        char text[64] = {};
        manager_->formatSceneTimecode(frame, text, sizeof text, true);
        f.setText(text);
    };
    show(*startField_, start);
    show(*durationField_, duration);
}

void LumiAnimTimelinePanel::rangeTyped() {
    if (manager_ == nullptr || tracks_ == nullptr) return;
    const std::optional<int> start = tracks_->frameOfFieldText(startField_->getText());
    const std::optional<int> duration = tracks_->frameOfFieldText(durationField_->getText());
    // Nothing is taken from text that names no frame, or from a range that would end at or
    // before its start: the fields show the range again.
    if (!start || !duration || *start < 0 || *duration < 1 ||
        *duration > std::numeric_limits<int>::max() - *start) {
        showRangeInFields();
        return;
    }
    // The sum cannot overflow, since the check above compared the duration with the largest int
    // minus the start. An unchanged range, as when the user only passes through the fields, takes
    // no undo level and lets playback run on.
    if (*start == manager_->sceneFrameStart() && *start + *duration == manager_->sceneFrameEnd()) {
        showRangeInFields();
        return;
    }
    stopPlayback();
    // The undo level has to hold the old range, so it comes before the setters.
    if (AnimGlobals* globals = manager_->sceneGlobals()) checkpointMember(globals, true);
    // The visible span stays where it was.
    const int visibleStart = manager_->sceneVisibleFrameStart();
    const int visibleEnd = manager_->sceneVisibleFrameEnd();
    manager_->setSceneFrameStart(*start);
    manager_->setSceneFrameEnd(*start + *duration);
    // Read before the range setters and written back after them, so that whatever they do to the
    // visible span does not last.
    manager_->setSceneVisibleFrameStart(visibleStart);
    manager_->setSceneVisibleFrameEnd(visibleEnd);
    manager_->syncTimelineRange(nullptr);
    syncFromScene(false);
}

// --- commands ---

bool LumiAnimTimelinePanel::onCommand(vlEvent& event) {
    // Tab moves between the Start and Duration fields once the field took its text.
    if (vlTabbedWindow::onCommand(event)) return true;
    if (event.value == vlControl::kChangeBegins) return false;
    // A command carried out in this switch still ends in false. True comes only from the Tab
    // handling above or from handleTimelineCommand.
    switch (event.id) {
        case kPlayStop:
        case kPlayWorkArea:
            playCommand(event.id);
            break;
        case kFirstFrame:
        case kPreviousFrame:
        case kNextFrame:
        case kLastFrame:
            stepCommand(event.id, event.shift);
            break;
        case kLoop:
        case kLoopWithPause: {
            // The two loop switches exclude each other.
            vlPictureButton* self = button(event.id);
            self->toggle();
            // Only switching one on puts the other up. Clicking the one that is on leaves both
            // off, and playback then stops at the end of its range.
            if (self->isDown()) button(event.id == kLoop ? kLoopWithPause : kLoop)->setUp();
            break;
        }
        case kMotionPaths:
            toggleMotionPaths();
            break;
        case kCurrentFrameChanged:
            if (event.shift) snapRulerMarker();
            // The value 1 is what setCurrentFrame sends when the rows are to be refreshed too. The
            // frame itself does not travel with the command; it is read from the ruler.
            currentFrameChanged(event.value == 1);
            break;
        case kAddPose:
            addPose(event.value);
            break;
        case LumiTrackArea::kFrameFieldId:
            frameTyped();
            break;
        case kStartField:
        case kDurationField:
            rangeTyped();
            break;
        case kAddTransition:
        case kSetStartingPosition:
        case kZoomIn:
        case kZoomOut:
        case kZoomToFit:
        case kTimeScroll:
        case kRowScroll:
        case kFrameRateMenu:
        case track_commands::kMenuId:
        case track_commands::kConvertTrack:
        case track_commands::kSetWarpTarget:
        case track_commands::kReverseArch:
        case timeline_presets::kObjectMenuId:
        case timeline_presets::kObjectTryId:
        case timeline_presets::kCameraMenuId:
        case timeline_presets::kCameraTryId:
            return handleTimelineCommand(event);
        default:
            break;
    }
    return false;
}

bool LumiAnimTimelinePanel::onKeyDown(vlEvent& event) {
    // The time keys are tried before the track area, so Control with Up or Down moves the frame
    // even while a bar is selected.
    if (timeKey(event)) return true;
    if (tracks_ != nullptr && tracks_->handleKey(event)) return true;
    // Up and Down without Control belong to a selected bar; they reach nothing else.
    if (!event.control && (event.key == kKeyUp || event.key == kKeyDown)) return true;
    // Every other key is the frame window's, which carries the shortcuts.
    return vlPanelChild::onKeyDown(event);
}

bool LumiAnimTimelinePanel::timeKey(const vlEvent& event) {
    if (manager_ == nullptr) return false;
    const int first = manager_->sceneFrameStart();
    const int last = manager_->sceneFrameEnd();
    const double now = manager_->sceneCurrentFrame();
    // Converting a NaN or an infinite value to int is undefined, so the first frame stands in for
    // it.
    const int current = std::isfinite(now) ? static_cast<int>(std::trunc(now)) : first;
    const int step = event.shift ? 10 : 1;
    int frame = 0;
    if (event.control && event.key == kKeyUp) {
        // Up goes back in time and Down goes forward, both stopping at the ends of the range: from
        // frame 5 with first frame 0, Shift and Control with Up gives 0, not -5.
        frame = std::max(first, current - step);
    } else if (event.control && event.key == kKeyDown) {
        frame = std::min(last, current + step);
    } else if (event.key == kKeyHome) {
        frame = event.shift ? manager_->sceneWorkFrameStart() : first;
    } else {
        return false;
    }
    setCurrentFrame(frame, false);
    return true;
}

void LumiAnimTimelinePanel::onIdle() {
    // A released flag ends its drag: the next one takes a level of its own.
    if (!timeRulerScrubbing()) workAreaLevelTaken_ = false;
    if (tracks_ != nullptr) tracks_->onIdle();
    // A bar clicked in the rows changes the selection without refreshing the panel.
    enableWarpTargetButton();
    playPendingWorkArea();
}

void LumiAnimTimelinePanel::stepCommand(int32_t command, bool shift) {
    if (manager_ == nullptr || tracks_ == nullptr) return;
    stopPlayback();
    vlTimeline* ruler = tracks_->ruler();
    const int first = ruler->startFrame();
    const int last = ruler->endFrame();
    const int workStart = ruler->inFrame();
    const int workEnd = ruler->outFrame();
    // Either loop switch keeps the steps inside the work area, wrapping at its ends.
    const bool looping = button(kLoop)->isDown() || button(kLoopWithPause)->isDown();
    const int step = shift ? 10 : 1;
    const int current = ruler->currentFrame();
    int frame = current;
    switch (command) {
        case kFirstFrame:
            // While looping, the first press goes to the start of the work area and a second one
            // to the start of the timeline: with a work area of 20 to 80, frame 50 goes to 20, and
            // 20 goes to the first frame. The last-frame button mirrors this.
            frame = looping && current > workStart ? workStart : first;
            break;
        case kLastFrame:
            frame = looping && current < workEnd ? workEnd : last;
            break;
        case kPreviousFrame:
            // The floor is -1 and not 0, so that a step back from frame 0 falls below a work area
            // that starts at 0 and wraps to its end.
            frame = std::max(-1, current - step);
            if (looping && (frame < workStart || frame > workEnd)) frame = workEnd;
            break;
        case kNextFrame:
            frame = current + step;
            if (looping && (frame > workEnd || frame < workStart)) frame = workStart;
            break;
        default:
            break;
    }
    // The ruler takes the frame first and is then asked for the one it kept. Passing the raw value
    // on would not do, as setCurrentFrame treats a negative frame as no frame.
    ruler->setCurrentFrame(frame);
    setCurrentFrame(ruler->currentFrame(), false);
}

void LumiAnimTimelinePanel::setCurrentFrame(int frame, bool alsoRows) {
    if (tracks_ == nullptr) return;
    // A negative frame leaves the ruler alone, and the command below then shows again the frame it
    // already has.
    if (frame >= 0) tracks_->ruler()->setCurrentFrame(frame);
    sendCommand(kCurrentFrameChanged, alsoRows ? 1 : 0, kEventCommand);
}

void LumiAnimTimelinePanel::currentFrameChanged(bool alsoRows) {
    if (manager_ == nullptr || tracks_ == nullptr) return;
    const int frame = tracks_->ruler()->currentFrame();
    // The scene is evaluated at the frame before anything else takes it as current: a frame set
    // beforehand would make the evaluation return at once and leave the views at the old frame.
    manager_->updateAnimation(frame, false, 0, true);
    takeRulerWorkArea();
    // The ruler scrolls to show the frame it is given: the rows follow it.
    const vlTimeline& ruler = *tracks_->ruler();
    if (ruler.viewStartFrame() != manager_->sceneVisibleFrameStart() ||
        ruler.viewEndFrame() != manager_->sceneVisibleFrameEnd()) {
        manager_->setSceneVisibleFrameStart(ruler.viewStartFrame());
        manager_->setSceneVisibleFrameEnd(ruler.viewEndFrame());
        tracks_->layout();
        // A ruler that has scrolled makes the rows' layout stale, whether or not the caller asked
        // for them to be refreshed.
        alsoRows = true;
    }
    if (alsoRows) {
        manager_->refreshTimeline(nullptr);
        tracks_->updateScrollBars();
    }
    tracks_->ruler()->requestRedraw();
    tracks_->showFrameInField(frame);
    tracks_->requestRedraw();
}

void LumiAnimTimelinePanel::takeRulerWorkArea() {
    // Only a flag the user holds: a ruler that other code moved may not show this scene yet.
    const vlTimeline& ruler = *tracks_->ruler();
    AnimGlobals* globals = manager_->sceneGlobals();
    if (ruler.activePart() == 0 || globals == nullptr) return;
    // A drag that leaves both ends of the work area as they are changes nothing and takes no undo
    // level.
    if (ruler.inFrame() == manager_->sceneWorkFrameStart() &&
        ruler.outFrame() == manager_->sceneWorkAreaEnd())
        return;
    // One undo level serves a whole drag: the first change takes it, later ones find the flag set,
    // and onIdle clears the flag once the ruler is released. The level comes before the setters,
    // so it holds the work area from before the drag.
    if (!workAreaLevelTaken_) checkpointMember(globals, true);
    workAreaLevelTaken_ = true;
    manager_->setSceneWorkFrameStart(ruler.inFrame());
    manager_->setSceneWorkFrameEnd(ruler.outFrame());
}

void LumiAnimTimelinePanel::frameTyped() {
    if (manager_ == nullptr || tracks_ == nullptr) return;
    vlEditField* field = tracks_->frameField();
    const std::optional<int> frame = tracks_->frameOfFieldText(field->getText());
    const int first = manager_->sceneFrameStart();
    const int last = manager_->sceneFrameEnd();
    // Text that names no frame of the range is refused: the field shows the frame again.
    if (!frame || *frame < first || *frame > last) {
        tracks_->showFrameInField(tracks_->ruler()->currentFrame());
        return;
    }
    stopPlayback();
    setCurrentFrame(*frame, false);
}

void LumiAnimTimelinePanel::syncFrameToSelectedSegment() {
    if (manager_ == nullptr || tracks_ == nullptr) return;
    const LumiTrackSegmentControl* bar = manager_->selectedSegmentBar(nullptr, nullptr);
    if (bar == nullptr || bar->segment() == nullptr) return;
    const int start = bar->segment()->startFrame();
    // Skipped when the ruler is already there, which saves an evaluation of the scene.
    if (tracks_->ruler()->currentFrame() != start) setCurrentFrame(start, false);
}

// --- playback ---

bool LumiAnimTimelinePanel::isPlaying() const {
    // The playing flag stays set while playback is suspended, so it does not answer the question
    // alone.
    return timelinePlaying() && !gSuspended;
}

bool LumiAnimTimelinePanel::isPlaybackSuspended() const {
    return gSuspended;
}

void LumiAnimTimelinePanel::suspendPlayback() {
    // Only the flag changes. The timer runs on, and tickUnlessSuspended drops its ticks until
    // resumePlayback.
    gSuspended = true;
}

void LumiAnimTimelinePanel::resumePlayback() {
    gSuspended = false;
}

bool LumiAnimTimelinePanel::motionPathsShown() const {
    return button(kMotionPaths)->isDown();
}

void LumiAnimTimelinePanel::setPlayPictures() {
    // Only the button whose kind of play is running shows the stop picture; the other keeps its
    // play picture. playWorkArea_ tells them apart, so it has to be set before this is called.
    const bool playing = timelinePlaying();
    const auto& play = playing && !playWorkArea_ ? kStopPictures : kPlayPictures;
    const auto& area = playing && playWorkArea_ ? kWorkAreaStopPictures : kWorkAreaPictures;
    setPictures(button(kPlayStop), play[0], play[1]);
    setPictures(button(kPlayWorkArea), area[0], area[1]);
}

void LumiAnimTimelinePanel::readPlayRange() {
    // Read at the start of play and again at each tick, so a work area or range changed during
    // playback takes effect at once. The manager is used without a test; both callers have made
    // sure of it.
    if (playWorkArea_) {
        playRangeStart_ = manager_->sceneWorkFrameStart();
        playRangeEnd_ = manager_->sceneWorkAreaEnd();
    } else {
        playRangeStart_ = manager_->sceneFrameStart();
        playRangeEnd_ = manager_->sceneFrameEnd();
    }
}

void LumiAnimTimelinePanel::playCommand(int32_t command) {
    if (manager_ == nullptr || tracks_ == nullptr) return;
    const int frame = static_cast<int>(std::trunc(manager_->sceneCurrentFrame()));
    // Pressing the button of the running play stops it, while pressing the other one switches to
    // that button's range and plays on. This has to be decided before stopPlayback clears the
    // playing flag and before playWorkArea_ is overwritten.
    const bool start = !timelinePlaying() || (command == kPlayStop && playWorkArea_) ||
                       (command == kPlayWorkArea && !playWorkArea_);
    stopPlayback();
    if (start) setTimelinePlaying(true);
    playStartTick_ = plat::monotonicMillis();
    playStartFrame_ = frame;
    playWorkArea_ = command == kPlayWorkArea;
    // Depends on playWorkArea_, so it follows that assignment.
    readPlayRange();
    // The end frame counts as outside: with a range of 0 to 90, play pressed on frame 90 starts
    // from 0 and not at its own end.
    if (playStartFrame_ < playRangeStart_ || playStartFrame_ >= playRangeEnd_)
        playStartFrame_ = playRangeStart_;
    setCurrentFrame(playStartFrame_, false);
    loopPausing_ = false;
    lastShownFrame_ = playStartFrame_;
    if (timelinePlaying()) {
        const double fps = playableRate(manager_->sceneFramesPerSecond());
        // At 24 frames a second this gives 41 ms. The lost fraction does not speed playback up,
        // since playbackTick takes the frame from the clock and a tick may show the same frame
        // twice.
        const int interval = std::max(1, static_cast<int>(1000.0 / fps));
        timerRunning_ =
            plat::setTimer(drawingHandle(), kPlaybackTimer, interval, [](plat::Window, uint64_t) {
                // The callback holds no pointer to the panel it was made for, so a tick that
                // arrives after the panel is gone finds gPanel null and does nothing.
                if (gPanel != nullptr) gPanel->tickUnlessSuspended();
            });
        timerInterval_ = timerRunning_ ? interval : 0;
        // Without a timer nothing would ever play: the panel does not claim to.
        if (!timerRunning_) setTimelinePlaying(false);
    }
    // Comes after the attempt to start the timer, whose failure clears the flag that the pictures
    // depend on.
    setPlayPictures();
}

void LumiAnimTimelinePanel::stopPlayback() {
    // Remembered before the flag is cleared. Other methods call this without asking whether
    // anything plays, and when nothing did, the scene is not evaluated at the end.
    const bool wasPlaying = timelinePlaying();
    setTimelinePlaying(false);
    // The pictures are chosen from the playing flag, so it has to be off by now. The test allows
    // for buttons that have not been made yet.
    if (!buttons_.empty() && buttons_[0] != nullptr) setPlayPictures();
    if (timerRunning_) plat::killTimer(drawingHandle(), kPlaybackTimer);
    timerRunning_ = false;
    timerInterval_ = 0;
    // Evaluates the scene once more at the frame where it stopped, now with the playing flag off.
    // The second argument is true here, where currentFrameChanged passes false.
    if (wasPlaying && manager_ != nullptr)
        manager_->updateAnimation(manager_->sceneCurrentFrame(), true, 0, true);
}

void LumiAnimTimelinePanel::resetPlaybackState() {
    spaceHeldSince_ = 0;
    // Repeats most of stopPlayback instead of calling it, because that ends by evaluating the
    // scene, and this runs while the project is closing.
    setTimelinePlaying(false);
    gSuspended = false;
    if (timerRunning_) plat::killTimer(drawingHandle(), kPlaybackTimer);
    timerRunning_ = false;
    timerInterval_ = 0;
    if (!buttons_.empty() && buttons_[0] != nullptr) setPlayPictures();
    if (presets_ != nullptr) {
        // A play still waiting to start, and the texts and paths remembered for the presets, must
        // not carry over into the next project.
        presets_->playWorkAreaPending = false;
        for (timeline_presets::PresetKindState& kind : presets_->kinds) {
            kind.lastText.clear();
            kind.lastPath.clear();
        }
    }
}

void LumiAnimTimelinePanel::tickUnlessSuspended() {
    // The ruler being dragged holds playback as a suspension does.
    if (!gSuspended && !timeRulerScrubbing()) playbackTick();
}

bool LumiAnimTimelinePanel::playbackTick() {
    // False means that nothing is playing, here or after the end was reached further down; a tick
    // that shows a frame or waits in a loop pause returns true.
    if (!timerRunning_ || tracks_ == nullptr || manager_ == nullptr || !timelinePlaying())
        return false;
    tracks_->dropDanglingRows();
    const int64_t now = plat::monotonicMillis();
    const int shown = tracks_->ruler()->currentFrame();
    // The ruler is compared with the frame the last tick left there. During a loop pause
    // lastShownFrame_ holds the count running on past the end while the ruler stands still, so the
    // two would differ without the user having done anything.
    if (!loopPausing_ && shown != lastShownFrame_) {
        // The user moved the frame: playback goes on from there.
        playStartTick_ = now;
        playStartFrame_ = shown;
    }
    const double fps = playableRate(manager_->sceneFramesPerSecond());
    // From start frame 10 at 24 frames a second, 500 ms give frame 22. A late tick thus skips
    // frames instead of slowing the animation down.
    const double due = playStartFrame_ + static_cast<double>(now - playStartTick_) * fps / 1000.0;
    // Converting a double outside the range of int is undefined, so the value is limited first.
    int frame = static_cast<int>(std::clamp(std::trunc(due), -2.0e9, 2.0e9));
    readPlayRange();
    if (playStartFrame_ < playRangeStart_ || playStartFrame_ >= playRangeEnd_)
        playStartFrame_ = playRangeStart_;
    // The end frame still belongs to the play; only a frame past it loops, pauses or stops.
    if (frame > playRangeEnd_) {
        if (button(kLoop)->isDown()) {
            loopPausing_ = false;
            playStartTick_ = now;
            playStartFrame_ = playRangeStart_;
            frame = playRangeStart_;
        } else if (button(kLoopWithPause)->isDown()) {
            loopPausing_ = true;
            // The pause lasts until the count is two seconds past the end: with end 90 at 30
            // frames a second it starts over at 150. Until then the ruler is not moved.
            if (frame >= playRangeEnd_ + 2.0 * fps) {
                loopPausing_ = false;
                playStartTick_ = now;
                playStartFrame_ = playRangeStart_;
                frame = playRangeStart_;
            }
        } else {
            loopPausing_ = false;
            setCurrentFrame(playRangeEnd_, false);
            // Cleared before stopPlayback, which then finds nothing playing and skips its own
            // evaluation. The setCurrentFrame after it shows the end frame again, this time with
            // the playing flag off.
            setTimelinePlaying(false);
            stopPlayback();
            setCurrentFrame(tracks_->ruler()->currentFrame(), false);
            return false;
        }
    }
    if (!loopPausing_) setCurrentFrame(frame, false);
    tracks_->requestRedraw();
    // The frame the ruler took: it keeps to the frame range, and a work area that ends past
    // the range would otherwise read as the user moving the frame back at every tick, so that
    // the play never came to its end.
    lastShownFrame_ = loopPausing_ ? frame : tracks_->ruler()->currentFrame();
    return true;
}

void LumiAnimTimelinePanel::hideMotionPaths() {
    button(kMotionPaths)->setUp();
    if (LumiSceneManager* scenes = sceneManager())
        scenes->sceneRenderer().renderView().displayPathType = 4;
    // The switch and the setting are already off at this point, so the evaluation and the
    // preview's redraws that follow work with the paths hidden.
    stopPlayback();
    if (tracks_ != nullptr) setCurrentFrame(tracks_->ruler()->currentFrame(), false);
    if (ProjectPanel* preview = projectPanel(kPreviewPanel)) {
        preview->run(PanelStep::update, 1);
        preview->run(PanelStep::refresh, 1);
    }
}

// --- poses ---

bool LumiAnimTimelinePanel::addPose(int32_t value) {
    if (manager_ == nullptr || tracks_ == nullptr) return false;
    LumiTrackControl* row = manager_->firstRowWithSelectedSegment(nullptr);
    if (row == nullptr || row->track() == nullptr) {
        alertMessage("\rFirst select a track, then use this command.", nullptr);
        return false;
    }
    AnimTrack& track = *row->track();
    const int frame = tracks_->ruler()->currentFrame();
    const double fps = playableRate(manager_->sceneFramesPerSecond());
    // A camera pose covers a single frame, other poses a second: from frame 10 at 30 frames a
    // second the last frame is 39, which makes 30 frames.
    int last = track.trackType() == AnimTrack::kCameraTrack
                   ? frame
                   : static_cast<int>(std::trunc(frame + fps + 0.5 - 1.0));
    // The pose's last frame lies before the range's end: with end 90 it is at most 89. Taking the
    // larger of that and the frame keeps the pose at least one frame long.
    if (manager_->keepInRange() && last > manager_->sceneFrameEnd() - 1)
        last = std::max(frame, manager_->sceneFrameEnd() - 1);
    // Every check before the undo level, so that a refused pose leaves nothing behind: the pose
    // must fit in the gap or the transition under the frame.
    const AnimTrackSegment* under = track.segmentCoveringFrame(frame, nullptr);
    if (under != nullptr && under->isTransition() == 0) {
        alertMessage("\rYou cannot place a pose here.", nullptr);
        return false;
    }
    if (under != nullptr) {
        // A pose on the transition's first frame would leave no transition in front of it.
        if (frame == under->startFrame()) {
            alertMessage("\rYou cannot place a pose here.", nullptr);
            return false;
        }
        // Inside a transition an object pose runs a second and a frame past its start, other
        // poses two frames; neither beyond the transition.
        const int within = track.trackType() == AnimTrack::kObjectTrack
                               ? static_cast<int>(std::trunc(frame + fps + 1.0))
                               : frame + 1;
        // Replaces the end worked out above. From frame 10 at 30 frames a second an object pose
        // runs to 41 and another kind to 11, or to the transition's end if that comes first.
        last = std::min(within, under->endFrame());
    } else {
        // In a gap the pose stops just before the nearest later segment: a pose meant to end at 39
        // ends at 24 when a segment starts at 25.
        for (const AnimTrackSegment* s : track.segments())
            if (s->startFrame() > frame) last = std::min(last, s->startFrame() - 1);
    }
    // Other values add the pose without an undo level, so a caller that passes one has to take the
    // level itself if the pose is to be undone.
    if (value == 0 || value == TimelineCommands::addPoseWithUndo) {
        std::vector<SceneMember*> tracks;
        manager_->collectTracksAndNodes(tracks, false);
        DynArray<SceneMember*> list(static_cast<int>(tracks.size()) + 1, 10);
        for (SceneMember* t : tracks)
            list.append(t);
        if (!tracks.empty()) checkpointMemberList(list, false);
    }
    const int placed = manager_->insertPose(row, frame, last, -1, value != 0);
    // The rows are refreshed last, once the segments have been put in order and the tracks
    // recomputed, so that they do not show the state in between.
    manager_->repairSegmentSequence();
    manager_->recomputeTracks(row);
    manager_->refreshTimeline(nullptr);
    tracks_->requestRedraw();
    // With addPoseWithUndo the frame is not shown again here, so the views need a frame change or
    // redraw from elsewhere to show the new pose.
    if (value != TimelineCommands::addPoseWithUndo) setCurrentFrame(frame, false);
    return placed == 0;
}
