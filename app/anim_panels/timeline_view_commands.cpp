// The timeline panel's view commands: zoom, the two scroll bars, the frame-rate menu and the
// motion-path switch. The visible span, the rate and the time display live in the scene's time
// settings; the panel only turns the controls' reports into changes of them.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <system_error>
#include <vector>

#include "anim/anim_globals.h"
#include "app/anim_panels/timeline_panel.h"
#include "app/anim_panels/timeline_rate.h"
#include "app/dialogs/lumi_prompts.h"
#include "core/dyn_array.h"
#include "project/lumi_scene_manager.h"
#include "project/panel_registry.h"
#include "render/output/scene_renderer.h"
#include "scene/render_view.h"
#include "scene/scene_utils.h"
#include "scene/undo_checkpoints.h"
#include "timeline/track_manager.h"
#include "toolkit/controls/vl_menu.h"
#include "toolkit/controls/vl_picture_button.h"
#include "toolkit/controls/vl_scrollbar.h"
#include "toolkit/controls/vl_timeline.h"
#include "toolkit/vl_event.h"

namespace timeline_view_commands {

// One entry of the rate group: the menu reports `id` back to frameRateChosen, `text` serves as
// both the item and the closed menu's title, and `fps` is the rate set in the scene.
struct RateItem {
    int32_t id;
    const char* text;
    double fps;
};
// The rate group of the frame-rate menu, from item 3 on.
constexpr RateItem kRates[] = {
    {LumiAnimTimelinePanel::kRate15, "15 FPS", 15.0},
    {LumiAnimTimelinePanel::kRate24, "24 FPS", 24.0},
    {LumiAnimTimelinePanel::kRate25, "25 FPS", 25.0},
    {LumiAnimTimelinePanel::kRate2997, "29.97 FPS", 29.97},
    {LumiAnimTimelinePanel::kRate30, "30 FPS", 30.0},
};
// Items count from 0 and the separator takes a place: 0 is time code, 1 is frames, 2 is the
// separator. makeFrameRateMenu has to add them in this order, because showRateInMenu selects by
// index.
constexpr int kFirstRateItem = 3;
// The 5 is the number of entries in kRates, so "Custom..." is item 8. A rate added to the table
// also changes this sum and the loop bound in rateItemOf.
constexpr int kCustomItem = kFirstRateItem + 5;

// The preset item of a rate (29.97 within a hundredth), or the custom item.
int rateItemOf(double fps) {
    for (int i = 0; i < 5; ++i) {
        // The scene keeps its rate in single precision, so 29.97 comes back as about 29.9699993
        // and would fail an exact comparison. The whole-numbered rates survive the rounding and
        // can be compared exactly.
        const bool near = kRates[i].id == LumiAnimTimelinePanel::kRate2997
                              ? std::fabs(fps - 29.97) < 0.01
                              : fps == kRates[i].fps;
        if (near) return kFirstRateItem + i;
    }
    // A NaN rate also ends here, since each comparison with it is false.
    return kCustomItem;
}

// Locale-free "%g" and "%.2f" of a rate, with " FPS" after it.
std::string rateText(double fps, bool twoDecimals) {
    char text[64] = {};
    // to_chars writes no terminating zero, so the string is cut at the returned pointer. A rate of
    // 23.976 gives "23.98 FPS" with two decimals and "23.976 FPS" without.
    const auto r = twoDecimals ? std::to_chars(text, text + 40, fps, std::chars_format::fixed, 2)
                               : std::to_chars(text, text + 40, fps, std::chars_format::general, 6);
    return std::string(text, r.ptr) + " FPS";
}

// Null while there is no scene manager, so callers test the result before using it.
RenderView* projectView() {
    LumiSceneManager* scenes = sceneManager();
    return scenes != nullptr ? &scenes->sceneRenderer().renderView() : nullptr;
}

// Takes 64 bits so that sums and differences of frames can be formed without overflow before they
// are narrowed. The bound of a thousand million also leaves room for adding a frame or a span to
// the result in 32 bits.
int32_t clampFrame(int64_t frame) {
    return static_cast<int32_t>(std::clamp<int64_t>(frame, -1'000'000'000, 1'000'000'000));
}

// A frame count scaled by the rate ratio, truncated and kept in range.
int32_t scaledFrame(int64_t frame, double ratio) {
    // Truncation is toward zero: at a ratio of 1.25, frame 101 becomes 126 and frame -3 becomes
    // -3.
    const double v = std::trunc(static_cast<double>(frame) * ratio);
    // The clamp comes while the value is still a double, because converting a double that the
    // integer type can't hold is undefined.
    return clampFrame(static_cast<int64_t>(std::clamp(v, -2.0e9, 2.0e9)));
}

}  // namespace timeline_view_commands

using namespace timeline_view_commands;

void LumiAnimTimelinePanel::makeFrameRateMenu() {
    rateMenu_ = std::make_unique<vlMenu>(vlRect(0, 0, 120, 17), this, kFrameRateMenu, false, false,
                                         false, nullptr, false);
    rateMenu_->addItem("Show Time Code", kShowTimeCode);
    rateMenu_->addItem("Show Frames", kShowFrames);
    rateMenu_->addSeparator();
    for (const RateItem& r : kRates)
        rateMenu_->addItem(r.text, r.id);
    rateMenu_->addItem("Custom...", kCustomRate);
    // Splits the menu into two independent choices, display and rate. frameRateChosen later reads
    // one id from each through a single selectedId call.
    rateMenu_->setSecondGroupStart(kFirstRateItem);
    rateMenu_->selectIndex(0);
    // Item 7, 30 FPS. This and the time code choice are only starting values; showRateInMenu
    // replaces them with the scene's own.
    rateMenu_->selectIndex(kFirstRateItem + 4);
    rateMenu_->setTitle("", true, false);
    rateMenu_->setTooltip("Choose the Timebase in Frames Per Second", false);
}

// Makes the menu agree with the scene. It also takes back a choice the menu has already marked
// when frameRateChosen ends without a change, as after a cancelled "Custom...".
void LumiAnimTimelinePanel::showRateInMenu() {
    if (rateMenu_ == nullptr || manager_ == nullptr) return;
    rateMenu_->selectIndex(manager_->sceneDisplayAsFrames() ? 1 : 0);
    const double fps = manager_->sceneFramesPerSecond();
    const int item = rateItemOf(fps);
    rateMenu_->selectIndex(item);
    const std::string caption =
        item == kCustomItem ? rateText(fps, true) : kRates[item - kFirstRateItem].text;
    rateMenu_->setTitle(caption.c_str(), true, false);
}

// Takes the undo level for a change of the time settings, so it has to run before the first
// setter. Callers have already checked manager_. Pass withTracks when segment times change too.
void LumiAnimTimelinePanel::checkpointTimeSettings(bool withTracks) {
    AnimGlobals* globals = manager_->sceneGlobals();
    if (globals == nullptr) return;
    if (!withTracks) {
        checkpointMember(globals, true);
        return;
    }
    std::vector<SceneMember*> tracks;
    manager_->collectTracksAndNodes(tracks, false);
    DynArray<SceneMember*> list(static_cast<int>(tracks.size()) + 2, 10);
    for (SceneMember* t : tracks)
        list.append(t);
    // The globals go into the same list as the tracks, so one undo step brings back the rate and
    // the segment times together.
    list.append(globals);
    checkpointMemberList(list, false);
}

// `value` supplies the text first shown and receives the answer; on false it is unchanged. The
// range is not checked here: frameRateChosen clamps the result.
bool LumiAnimTimelinePanel::askFramesPerSecond(double& value) {
    char text[64] = {};
    const double shown = std::isfinite(value) ? value : 30.0;
    // One byte of the buffer is held back for the terminating zero, which to_chars does not write.
    const auto r = std::to_chars(text, text + 63, shown, std::chars_format::general, 6);
    *r.ptr = 0;
    std::string answer;
    if (!askTextInput(this, "Enter FPS", "FPS:", -1, text, answer)) return false;
    // from_chars skips no leading blanks and stops at trailing ones, so both ends are trimmed
    // first. Text made only of blanks counts as no answer.
    const size_t first = answer.find_first_not_of(" \t");
    const size_t last = answer.find_last_not_of(" \t");
    if (first == std::string::npos) return false;
    double read = 0;
    const char* begin = answer.data() + first;
    const char* end = answer.data() + last + 1;
    // Parsing stops at the first character that doesn't fit: "24 fps" reads 24 but ends before the
    // blank, so the comparison with `end` refuses it. "inf" and "nan" do parse, which is why
    // finiteness is tested as well.
    const auto parsed = std::from_chars(begin, end, read);
    // Text that is no number, or more than one, changes nothing.
    if (parsed.ec != std::errc() || parsed.ptr != end || !std::isfinite(read)) return false;
    value = read;
    return true;
}

// Applies both menu groups at once. The new rate is settled first, with every early exit before
// anything is changed; then come the undo level, the rescaling and the refresh.
void LumiAnimTimelinePanel::frameRateChosen() {
    if (manager_ == nullptr || rateMenu_ == nullptr) return;
    int32_t rateId = 0;
    const int32_t displayId = rateMenu_->selectedId(&rateId);
    const double old = manager_->sceneFramesPerSecond();
    double rate = old;
    std::string customCaption;
    if (rateId == kCustomRate) {
        double answer = usableFramesPerSecond(old);
        if (!askFramesPerSecond(answer)) {
            showRateInMenu();
            return;
        }
        // At least one frame a second; at most a thousand, where the timer period ends.
        rate = std::clamp(answer, 1.0, 1000.0);
        // Only a rate that matches no preset keeps its typed precision for the title; typing 24
        // simply becomes the 24 FPS item.
        if (rateItemOf(rate) == kCustomItem) customCaption = rateText(rate, false);
    } else {
        for (const RateItem& r : kRates)
            if (r.id == rateId) rate = r.fps;
    }
    const bool frames = displayId == kShowFrames;
    // The scene keeps its rate in single precision.
    if (static_cast<float>(rate) == static_cast<float>(old) &&
        frames == manager_->sceneDisplayAsFrames()) {
        showRateInMenu();
        return;
    }
    stopPlayback();
    // Has to come before scaleSegmentTimes, or undo would bring back segments that are already
    // rescaled.
    checkpointTimeSettings(true);
    // Times stay where they were in seconds; a rate a file left unusable (below one frame a
    // second or above a thousand) rescales nothing.
    const double ratio = old >= 1.0 && old <= 1000.0 ? rate / old : 1.0;
    if (ratio != 1.0) manager_->scaleSegmentTimes(ratio);
    // All old times are read before any setter runs, so each new value is scaled from the old rate
    // exactly once. Going from 24 to 30 gives a ratio of 1.25, and frame 48, at two seconds,
    // becomes 60.
    const int64_t start = manager_->sceneFrameStart();
    const int64_t duration = int64_t{manager_->sceneFrameEnd()} - start;
    const int64_t workStart = manager_->sceneWorkFrameStart();
    const int64_t workEnd = manager_->sceneWorkFrameEnd();
    const int visibleStart = manager_->sceneVisibleFrameStart();
    const int visibleEnd = manager_->sceneVisibleFrameEnd();
    const int32_t newStart = scaledFrame(start, ratio);
    manager_->setSceneFramesPerSecond(rate);
    manager_->setSceneDisplayAsFrames(frames);
    manager_->setSceneFrameStart(newStart);
    // The length is scaled on its own and kept at one frame or more: 300 frames taken from 1000 to
    // 1 frame a second would truncate to 0, and the range would be empty.
    manager_->setSceneFrameEnd(
        clampFrame(newStart + std::max<int64_t>(1, scaledFrame(duration, ratio))));
    manager_->setSceneWorkFrameStart(scaledFrame(workStart, ratio));
    manager_->setSceneWorkFrameEnd(scaledFrame(workEnd, ratio));
    // The view shows the same seconds as before, at least one frame wide; the current frame
    // keeps its number unless the range no longer holds it.
    const int32_t newVisibleStart = scaledFrame(visibleStart, ratio);
    manager_->setSceneVisibleFrameStart(newVisibleStart);
    manager_->setSceneVisibleFrameEnd(
        std::max(scaledFrame(visibleEnd, ratio), newVisibleStart + 1));
    const double current = manager_->sceneCurrentFrame();
    if (current > manager_->sceneFrameEnd())
        manager_->setSceneCurrentFrame(manager_->sceneFrameEnd());
    if (current < manager_->sceneFrameStart())
        manager_->setSceneCurrentFrame(manager_->sceneFrameStart());
    manager_->syncTimelineRange(nullptr);
    manager_->repairSegmentSequence();
    // The ruler takes the new range and view first: showing the frame copies its view back.
    syncFromScene(false);
    refreshAfterTrackEdit();
    // Keeps the rate as typed, such as 23.976, where showRateInMenu would title it 23.98.
    if (!customCaption.empty()) rateMenu_->setTitle(customCaption.c_str(), true, false);
}

// The ruler works out the new view first, and the scene then copies it. Ids other than zoom in and
// zoom out are handled as zoom to fit.
void LumiAnimTimelinePanel::zoomCommand(int32_t id, bool shift) {
    if (manager_ == nullptr || tracks_ == nullptr) return;
    vlTimeline& ruler = *tracks_->ruler();
    // A view of ten frames or fewer is not narrowed further.
    if (id == kZoomIn && ruler.viewEndFrame() - ruler.viewStartFrame() <= 10) return;
    switch (id) {
        case kZoomIn:
            ruler.zoomIn(-1);
            break;
        case kZoomOut:
            ruler.zoomOut(-1);
            break;
        default: {
            int first = -1;
            int last = -1;
            // With Shift, or when no segments are found, both stay -1 and the ruler is given -1,
            // -1 instead of a span. Otherwise the view ends one frame after the last: segments
            // over 0 to 47 show 0 to 48.
            if (!shift) manager_->segmentsFrameSpan(first, last);
            if (first < 0 || last < first)
                ruler.setView(-1, -1);
            else
                ruler.setView(first, last + 1);
            break;
        }
    }
    // The rows divide by the span: never less than a frame.
    if (ruler.viewEndFrame() <= ruler.viewStartFrame())
        ruler.setView(ruler.viewStartFrame(), ruler.viewStartFrame() + 1);
    // An unchanged view neither stops playback nor costs an undo level.
    const bool moved = ruler.viewStartFrame() != manager_->sceneVisibleFrameStart() ||
                       ruler.viewEndFrame() != manager_->sceneVisibleFrameEnd();
    if (moved) {
        stopPlayback();
        checkpointTimeSettings(false);
        manager_->setSceneVisibleFrameStart(ruler.viewStartFrame());
        manager_->setSceneVisibleFrameEnd(ruler.viewEndFrame());
    }
    if (id == kZoomToFit) {
        manager_->setSceneCurrentFrame(ruler.currentFrame());
        setCurrentFrame(ruler.currentFrame(), false);
    }
    manager_->syncTimelineRange(nullptr);
    tracks_->layout();
    tracks_->updateScrollBars();
}

// Moves the visible span without changing its width. `value` matters only for kEventScrollTo,
// where it is the new first frame.
void LumiAnimTimelinePanel::scrollTime(int32_t kind, int32_t value) {
    if (manager_ == nullptr || tracks_ == nullptr) return;
    const int64_t v0 = manager_->sceneVisibleFrameStart();
    // A stored span that is empty or reversed counts as one frame wide.
    const int64_t w = std::max<int64_t>(1, int64_t{manager_->sceneVisibleFrameEnd()} - v0);
    const int64_t v1 = v0 + w;
    // With the last used frame at 100 and 30 frames a second, the limit is 160.
    const int64_t limit =
        int64_t{manager_->lastUsedFrame()} + twoSecondsOfFrames(manager_->sceneFramesPerSecond());
    int64_t start = v0;
    switch (kind) {
        case kEventScrollLineDown:
            if (v1 < limit) start = v0 + 1;
            break;
        case kEventScrollLineUp:
            if (v0 > 0) start = v0 - 1;
            break;
        case kEventScrollPageDown:
            // With 0 to 100 visible and a limit of 160, the first page moves 60 frames and the
            // next none. The outer maximum keeps a view already past the limit from jumping
            // backwards.
            start = v0 + std::max<int64_t>(0, std::min(w, limit - v1));
            break;
        case kEventScrollPageUp:
            start = v0 - std::max<int64_t>(0, std::min(w, v0));
            break;
        case kEventScrollTo:
            start = std::max<int64_t>(0, value);
            break;
        default:
            break;
    }
    const vlScrollbar* bar = tracks_->timeScrollBar();
    const bool held = bar != nullptr && bar->pressedPart() != vlScrollbar::kNone;
    // True when the stored end had to be corrected above: 50 to 50 is written back as 50 to 51
    // even if the start doesn't move.
    const bool spanBroken = int64_t{manager_->sceneVisibleFrameEnd()} != v1;
    if (start != v0 || spanBroken) {
        // A held arrow or thumb is one gesture: its first step takes the undo level.
        if (!held || !scrollLevelTaken_) checkpointTimeSettings(false);
        manager_->setSceneVisibleFrameStart(clampFrame(start));
        manager_->setSceneVisibleFrameEnd(clampFrame(start + w));
        tracks_->ruler()->setView(manager_->sceneVisibleFrameStart(),
                                  manager_->sceneVisibleFrameEnd());
        manager_->syncTimelineRange(nullptr);
        tracks_->layout();
        tracks_->updateScrollBars();
    }
    // A report that comes with no part of the bar pressed clears this, so the next gesture takes
    // an undo level of its own.
    scrollLevelTaken_ = held;
    manager_->refreshTimeline(nullptr);
    tracks_->requestRedraw();
}

// Rows are passed on unchecked, even below zero or past the end, because scrollToRow limits them
// to what can be shown. No undo level is taken, since the first visible row is not part of the
// scene.
void LumiAnimTimelinePanel::scrollRows(int32_t kind, int32_t value) {
    if (tracks_ == nullptr) return;
    const int first = tracks_->firstVisibleRow();
    switch (kind) {
        case kEventScrollLineDown:
            tracks_->scrollToRow(first + 1);
            break;
        case kEventScrollLineUp:
            tracks_->scrollToRow(first - 1);
            break;
        case kEventScrollPageDown:
            tracks_->scrollToRow(first + tracks_->scrollRange());
            break;
        case kEventScrollPageUp:
            tracks_->scrollToRow(first - tracks_->scrollRange());
            break;
        case kEventScrollTo:
            tracks_->scrollToRow(value);
            break;
        default:
            break;
    }
}

// The button's state after the flip decides what the view is given. Without a scene manager the
// button still flips, but no view is changed.
void LumiAnimTimelinePanel::toggleMotionPaths() {
    vlPictureButton* paths = button(kMotionPaths);
    paths->toggle();
    if (RenderView* view = projectView())
        view->displayPathType = paths->isDown() ? static_cast<int32_t>(3) : static_cast<int32_t>(4);
    // The preview's views take the project's path display and draw again.
    if (ProjectPanel* preview = projectPanel(kPreviewPanel)) preview->run(PanelStep::update, 1);
}

// Snaps the ruler part in use to a nearby marker frame. Other parts return before the marker
// frames are rebuilt.
void LumiAnimTimelinePanel::snapRulerMarker() {
    if (manager_ == nullptr || tracks_ == nullptr) return;
    vlTimeline& ruler = *tracks_->ruler();
    const int target = ruler.activePart();
    if (target != vlTimeline::kCurrentPart && target != vlTimeline::kInPart &&
        target != vlTimeline::kOutPart)
        return;
    // The marker being moved is no snap frame of its own: the current frame counts only for the
    // work-area ends, the work area only for the current frame.
    const bool ofWorkArea = target != vlTimeline::kCurrentPart;
    // Has to run before snapToMarker, which looks up the frames collected here.
    manager_->buildMarkerFrames(ruler.currentFrame(), ofWorkArea, false, nullptr);
    switch (target) {
        case vlTimeline::kCurrentPart: {
            const int s = manager_->snapToMarker(ruler.currentFrame());
            if (s != ruler.currentFrame()) ruler.setCurrentFrame(s);
            break;
        }
        case vlTimeline::kInPart: {
            const int s = manager_->snapToMarker(ruler.inFrame());
            if (s != ruler.inFrame()) {
                ruler.setInFrame(s);
                // The scene receives the frame read back from the ruler, not `s`, so the two agree
                // on what the ruler accepted.
                manager_->setSceneWorkFrameStart(ruler.inFrame());
            }
            break;
        }
        // Only the out marker can arrive here, because the test at the top let just three parts
        // through.
        default: {
            const int s = manager_->snapToMarker(ruler.outFrame());
            if (s != ruler.outFrame()) {
                ruler.setOutFrame(s);
                manager_->setSceneWorkFrameEnd(ruler.outFrame());
            }
            break;
        }
    }
    tracks_->updateScrollBars();
}
