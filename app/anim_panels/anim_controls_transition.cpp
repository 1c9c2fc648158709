// The transition side of the Animation Controls panel: its controls set from a transition and
// read back, the transition commands, and the relays of the Easy strips and the camera pane.

#include <algorithm>
#include <cmath>

#include "anim/anim_track.h"
#include "anim/anim_transition.h"
#include "anim/track_segment.h"
#include "app/anim_panels/anim_controls_panel.h"
#include "app/anim_panels/anim_controls_values.h"
#include "scene/scene_x.h"
#include "timeline/timeline_rows.h"
#include "timeline/track_manager.h"
#include "toolkit/controls/vl_axis_dial.h"
#include "toolkit/controls/vl_checkbox.h"
#include "toolkit/controls/vl_direction.h"
#include "toolkit/controls/vl_direction_knob.h"
#include "toolkit/controls/vl_menu.h"
#include "toolkit/controls/vl_picture_button.h"
#include "toolkit/controls/vl_slider.h"
#include "toolkit/vl_event.h"

using namespace anim_controls;

namespace {

// Rounds toward zero, so 2.9 gives 2 and -2.9 gives -2. The gaps, clumps and eases pass through
// here on their way from the sliders into the sequence, which therefore holds whole numbers for
// them.
double truncated(double v) {
    return std::trunc(v);
}

}  // namespace

// Copies a transition into the controls of the object, easy, camera, path motion and path
// visibility panes. The cast yields null for a null segment and for a segment of another kind, and
// the panel is then left as it was. The reverse way runs through onTransitionCommand,
// readPathAction and readPathVisibility, so a change of unit or sign here has to be matched there.
void LumiAnimControlPanel::loadTransitionValues(LumiTrackControl* row, AnimTrackSegment* seg) {
    auto* t = dynamic_cast<AnimTransition*>(seg);
    if (t == nullptr) return;
    showControl(control(P::advanced, kTransitionParentId), true);
    showParentIn(menu(P::advanced, kTransitionParentId), *t);
    const AnimSegmentKind kind = segmentKind(row, t);
    // Everything that is not an object transition counts as camera or warp here, including a kind
    // added later.
    const bool cameraOrWarp = kind != AnimSegmentKind::objectTransition;
    // With doAutoSmooth on, the start and end smoothing sliders are shown and the arch, overshoot,
    // pinch and twist controls are hidden. With it off the choice is reversed. Command 10124
    // reloads the panel for this reason after changing the flag.
    const bool keyframed = t->doAutoSmooth;
    // The arch controls and the smoothing pair share their places.
    showControl(slider(P::easyTransition, 10126), keyframed);
    showControl(slider(P::easyTransition, 10129), keyframed);
    showControl(slider(P::easyTransition, 10132), !keyframed);
    showControl(control(P::easyTransition, 10135), !keyframed);
    showControl(slider(P::objectTransition, 10125), keyframed);
    showControl(slider(P::objectTransition, 10128), keyframed);
    for (int32_t id : {anim_part::kArchFrame, anim_part::kDirectionFrame, 10131, 10321, 10133,
                       10134, 10322, 10136, 10137, 10138, 10139, 10140})
        showControl(control(P::objectTransition, id), !keyframed);
    // The easy strip loses its overlap slider and launch menu in one case, a camera or warp
    // transition with smoothing on. An object transition keeps them whether it is smoothed or not.
    const bool cascadeShown = !(keyframed && cameraOrWarp);
    showControl(control(P::easyTransition, 10144), cascadeShown);
    showControl(control(P::easyTransition, 10110), cascadeShown);
    // endEase is stored as a distance back from the end, while the slider's second handle shows a
    // position from the start. A stored 30 is shown as 70, and the command code turns 70 back into
    // 100 - 70 = 30.
    const double endEaseShown = 100 - t->sequence.endEase;
    if (cameraOrWarp) {
        setValue(slider(P::cameraTransition, 10127), t->smoothing.startSmooth);
        setValue(slider(P::cameraTransition, 10130), t->smoothing.endSmooth);
        setValues(slider(P::cameraTransition, 10150), t->sequence.startEase, endEaseShown);
        setValue(slider(P::cameraTransition, 10152), t->sequence.easeAmount);
        // Their edits reach the transition through the object pane's twins, which write the
        // whole timing section back: the twins show this transition, never the last one.
    }
    const AnimSequenceParams& q = t->sequence;
    if (selectedIdOf(menu(P::pathMotion, 10155)) == 10156)
        enableControl(control(P::objectTransition, 10107), true);
    setChecked(checkbox(P::objectTransition, 10107), q.minimizeRotations);
    // The blending range is stored as a fraction and shown as a percentage, so 0.25 appears as 25.
    // readPathAction divides by 100 on the way back.
    setValue(slider(P::objectTransition, 10108), 100 * t->pathAction.blendingRange);
    // The launch order has a menu in the object pane and one in the easy strip. Both are set,
    // because an edit in either ends up being read from the object pane's menu.
    for (auto [pane, id] :
         {std::pair{P::objectTransition, 10109}, std::pair{P::easyTransition, 10110}})
        if (vlMenu* m = menu(pane, id)) m->selectId(q.launchType);
    setValues(slider(P::objectTransition, 10148), q.startEase, endEaseShown);
    setValues(slider(P::easyTransition, 10149), q.startEase, endEaseShown);
    setValue(slider(P::objectTransition, 10151), q.easeAmount);
    setValue(slider(P::easyTransition, 10126), t->smoothing.startSmooth);
    setValue(slider(P::easyTransition, 10129), t->smoothing.endSmooth);
    setValue(slider(P::objectTransition, 10141), q.overlap);
    setValue(slider(P::easyTransition, 10144), q.overlap);
    // The two fragment overlap controls can be used only while fragmentation is enabled. Their
    // values are still loaded when they are disabled, since a later edit in the object pane writes
    // them back with the rest.
    const bool fragments = t->fragmentation().Enabled;
    enableControl(control(P::objectTransition, 10142), fragments);
    enableControl(control(P::objectTransition, 10143), fragments);
    setChecked(checkbox(P::objectTransition, 10142), q.fragOverlapCheck);
    setValue(slider(P::objectTransition, 10143), q.fragOverlap);
    setValue(slider(P::objectTransition, 10145), q.startGaps);
    setValue(slider(P::objectTransition, 10146), q.endGaps);
    setValue(slider(P::objectTransition, 10147), q.clumps);
    // Paths.
    const AnimPath& path = t->path;
    setChecked(checkbox(P::objectTransition, 10124), keyframed);
    setValue(slider(P::objectTransition, 10125), t->smoothing.startSmooth);
    setValue(slider(P::objectTransition, 10128), t->smoothing.endSmooth);
    // Style 1 uses a single bow amount and the other styles spread between two, so the slider gets
    // a second handle for them. The second value is loaded in either case, which keeps bowAmount2
    // intact when the pane is read back.
    const bool spreadAmount = path.bowAmountStyle != 1;
    for (auto [pane, id] :
         {std::pair{P::objectTransition, 10131}, std::pair{P::easyTransition, 10132}})
        if (vlSlider* s = slider(pane, id)) {
            s->setDual(spreadAmount);
            setValues(s, single(path.bowAmount), single(path.bowAmount2));
        }
    if (vlMenu* m = menu(P::objectTransition, 10321)) m->selectId(path.bowAmountStyle);
    setValue(slider(P::objectTransition, 10133), single(path.bowCenter));
    const bool spreadDirection = path.bowDirectionStyle != 1;
    for (auto [pane, id] :
         {std::pair{P::objectTransition, 10134}, std::pair{P::easyTransition, 10135}})
        if (vlDirectionKnob* k = knob(pane, id)) {
            k->setTwoHandles(spreadDirection);
            // The knob turns the opposite way to the path's direction: a bowDirection of 45 is
            // shown as -45. The command code negates the knob's angle again when it stores it.
            k->setAngle(-single(path.bowDirection));
            k->setSecondAngle(-single(path.bowDirection2));
        }
    if (vlMenu* m = menu(P::objectTransition, 10322)) m->selectId(path.bowDirectionStyle);
    setValue(slider(P::objectTransition, 10136), single(path.startOvershoot));
    setValue(slider(P::objectTransition, 10137), single(path.endOvershoot));
    setValue(slider(P::objectTransition, 10138), single(path.startPinch));
    setValue(slider(P::objectTransition, 10139), single(path.endPinch));
    setValue(slider(P::objectTransition, 10140), single(path.twist));
    // Path actions.
    const AnimPathAction& a = t->pathAction;
    // Both menus have to be set before updatePathActionControls, which reads the action from menu
    // 10155 to decide what the other controls look like.
    if (vlMenu* m = menu(P::pathMotion, 10155)) m->selectId(a.actionType);
    if (vlMenu* m = menu(P::pathMotion, 10171)) m->selectId(a.faceValue);
    // This comes before the path action's values are loaded, because it sets slider ranges and
    // puts some controls to 0. Run afterwards, it would wipe values just loaded, such as amount[1]
    // for action 10164. Passing false keeps the starting values of a freshly chosen action out of
    // a loaded transition.
    updatePathActionControls(false);
    setValues(slider(P::pathMotion, 10165), a.startTime, a.endTime);
    if (vlDirectionKnob* k = knob(P::pathMotion, 10166)) k->setAngle(a.amount[0]);
    // The amounts are laid out as the knob angle in 0, the first handles of sliders 10167 to 10169
    // in 1 to 3, and their second handles in 4 to 6. Slider 10168 therefore shows amount[2] and
    // amount[5].
    setValues(slider(P::pathMotion, 10167), a.amount[1], a.amount[4]);
    setValues(slider(P::pathMotion, 10168), a.amount[2], a.amount[5]);
    setValues(slider(P::pathMotion, 10169), a.amount[3], a.amount[6]);
    setChecked(checkbox(P::pathMotion, 10170), a.useCommonCenter);
    // visType is a menu position from 0 to 3, not an item id, so a stored value outside that range
    // is shown as the nearest end.
    if (vlMenu* m = menu(P::pathVisibility, 10184))
        m->selectIndex(std::clamp(static_cast<int>(t->vis.visType), 0, 3));
    setValues(slider(P::pathVisibility, 10189), t->vis.startTime, t->vis.endTime);
    // The choice is read back from the menu because the test is on item ids, while visType is a
    // position. Items 10185 and 10186 leave the timing slider disabled.
    const int32_t vis = selectedIdOf(menu(P::pathVisibility, 10184));
    enableControl(slider(P::pathVisibility, 10189), vis != 10185 && vis != 10186);
}

// Sets the look, range and enabled state of the path motion controls for the action selected in
// menu 10155. With defaults true, as when the user picks an action, inputs that the previous
// action did not use get starting values. With false those conditional starting values are
// skipped, though some actions still force unused inputs to 0. The result is 0 in every case.
int LumiAnimControlPanel::updatePathActionControls(bool defaults) {
    const int32_t action = selectedIdOf(menu(P::pathMotion, 10155));
    vlSlider* third = slider(P::pathMotion, 10167);
    vlSlider* offsetY = slider(P::pathMotion, 10168);
    vlSlider* offsetX = slider(P::pathMotion, 10169);
    vlDirectionKnob* k = knob(P::pathMotion, 10166);
    vlMenu* face = menu(P::pathMotion, 10171);
    vlSlider* timing = slider(P::pathMotion, 10165);
    showControl(control(P::pathMotion, 10170), false);
    showControl(third, true);
    if (action == 10156) enableControl(control(P::objectTransition, 10107), true);
    // The sliders start out with one handle for every action, and the 10178 case turns the second
    // handle on again. Without this, the pair of handles would stay behind after switching away
    // from 10178.
    for (vlSlider* s : {third, offsetY, offsetX})
        if (s != nullptr) s->setDual(false);
    const bool offset = action == 10178;
    showControl(k, !offset);
    showControl(control(P::pathMotion, anim_part::kKnobFrame), !offset);
    showControl(offsetY, offset);
    showControl(offsetX, offset);
    enableControl(timing, true);
    // These three values describe the previous action and must be taken before the switch
    // overwrites them. An input that was enabled keeps what the user set when the next action uses
    // it too, and one that was disabled counts as unused.
    const bool thirdWasDisabled = third == nullptr || third->isDisabled();
    const bool knobWasDisabled = k == nullptr || k->isDisabled();
    const double thirdMinimum = third != nullptr ? third->minimum() : 0;
    switch (action) {
        // This action takes no inputs: slider and knob go to 0 and are disabled, as are the face
        // menu and the timing slider. It is the one case that disables the timing slider.
        case 10156:
            setSliderRange(third, "", 0, 100);
            tipThirdSlider(third, nullptr);
            setValue(third, 0);
            enableControl(third, false);
            if (k != nullptr) k->setAngle(0);
            enableControl(k, false);
            enableControl(face, false);
            enableControl(timing, false);
            break;
        // These four actions are steered by the knob and the common center box. The third slider
        // is hidden, but it is also set to 0 because readPathAction reads it whether it is visible
        // or not.
        case 10157:
        case 10158:
        case 10159:
        case 10160:
            showControl(third, false);
            setSliderRange(third, "", 0, 100);
            tipThirdSlider(third, nullptr);
            setValue(third, 0);
            enableControl(third, false);
            if (defaults && knobWasDisabled && k != nullptr) k->setAngle(0);
            enableControl(k, true);
            enableControl(face, false);
            showControl(control(P::pathMotion, 10170), true);
            break;
        case 10161:
        case 10162:
        case 10163:
            setSliderRange(third, "Banking", 0, 100);
            tipThirdSlider(third, anim_text::kBankingTip, anim_text::kBankingHelp);
            // Banking starts at 100 when the slider was unused before. Going from 10156 to 10161
            // gives 100, while going from 10161 to 10162 keeps the user's amount because the
            // slider was already enabled.
            if (defaults && thirdWasDisabled) setValue(third, 100);
            if (defaults && thirdWasDisabled && face != nullptr) face->selectIndex(0);
            enableControl(third, true);
            // Of the three banking actions only 10163 takes an angle. The other two put the knob
            // to 0, so no leftover angle is read into amount[0].
            if (action == 10163) {
                if (defaults && knobWasDisabled && k != nullptr) k->setAngle(0);
                enableControl(k, true);
            } else {
                if (k != nullptr) k->setAngle(0);
                enableControl(k, false);
            }
            enableControl(face, true);
            break;
        // Slider, knob and face menu are disabled, but the timing slider stays enabled from the
        // common setup above. The knob keeps its angle here, unlike in the 10156 case.
        case 10164:
            setSliderRange(third, "", 0, 100);
            tipThirdSlider(third, nullptr);
            setValue(third, 0);
            enableControl(third, false);
            enableControl(k, false);
            enableControl(face, false);
            break;
        case 10178:
            setSliderRange(third, "Offset Z", -500, 500);
            tipThirdSlider(third,
                           "Sets the Z distance that objects will be\rmoved off of their path.");
            enableControl(third, true);
            enableControl(k, false);
            enableControl(face, false);
            // An offset is a range on each of three axes, so the sliders carry two handles, read
            // into amount[1] to amount[3] and amount[4] to amount[6].
            for (vlSlider* s : {third, offsetY, offsetX})
                if (s != nullptr) {
                    s->setDual(true);
                    s->setRangeGrip(true);
                }
            // A previous minimum of -500 means the slider already held a distance, so its value is
            // kept. Coming from a banking action with its 0 to 100 range, all three ranges start
            // at 0 to 0 instead.
            if (defaults && thirdMinimum != -500)
                for (vlSlider* s : {third, offsetY, offsetX})
                    setValues(s, 0, 0);
            break;
        case 10179:
        case 10180:
            setSliderRange(third, "Maximum Distance", -500, 500);
            tipThirdSlider(third,
                           "Sets the most an object will be randomly offset away from its path.");
            if (defaults && thirdMinimum != -500) setValue(third, 0);
            enableControl(third, true);
            // The knob is enabled for 10180 alone. Switching from 10179 to 10180 finds it disabled
            // and starts the angle at 0.
            if (defaults && knobWasDisabled && k != nullptr) k->setAngle(0);
            enableControl(k, action == 10180);
            enableControl(face, false);
            break;
        default:
            break;
    }
    // This does not depend on the action. It is here because a choice in the visibility menu also
    // calls this function, and the timing slider must follow that menu.
    const int32_t vis = selectedIdOf(menu(P::pathVisibility, 10184));
    enableControl(slider(P::pathVisibility, 10189), vis != 10185 && vis != 10186);
    return 0;
}

// Overwrites the action fields that have controls and leaves the others in the caller's structure
// alone, so the caller passes a copy of the current action. Trigger is the id of the command being
// handled, and only 10155, a new choice of action, sets randomSeed to 1.
void LumiAnimControlPanel::readPathAction(AnimPathAction& a, int32_t trigger) {
    a.blendingRange = valueOf(slider(P::objectTransition, 10108)) / 100.0;
    vlSlider* timing = slider(P::pathMotion, 10165);
    a.startTime = single(valueOf(timing));
    a.endTime = single(secondOf(timing));
    vlDirectionKnob* k = knob(P::pathMotion, 10166);
    a.amount[0] = k != nullptr ? single(k->angle()) : 0.0;
    const int32_t ids[3] = {10167, 10168, 10169};
    // For i = 1 this reads slider 10168 into amount[2] and amount[5], the same layout that
    // loadTransitionValues uses. A slider with one handle has its second value stored as well.
    for (int i = 0; i < 3; ++i) {
        a.amount[1 + i] = single(valueOf(slider(P::pathMotion, ids[i])));
        a.amount[4 + i] = single(secondOf(slider(P::pathMotion, ids[i])));
    }
    a.useCommonCenter = checked(checkbox(P::pathMotion, 10170));
    if (trigger == 10155) a.randomSeed = 1;
    a.actionType = selectedIdOf(menu(P::pathMotion, 10155));
    a.faceValue = selectedIdOf(menu(P::pathMotion, 10171));
}

void LumiAnimControlPanel::readPathVisibility(AnimVis& vis, int32_t) {
    vlMenu* m = menu(P::pathVisibility, 10184);
    // Stores the position in the menu, held within 0 to 3. A missing menu counts as position 0.
    vis.visType = std::clamp(m != nullptr ? m->selectedIndex() : 0, 0, 3);
    vlSlider* timing = slider(P::pathVisibility, 10189);
    vis.startTime = single(valueOf(timing));
    vis.endTime = single(secondOf(timing));
}

// Handles the commands of the transition panes and returns whether the id was one of them. A
// slider edit arrives in two steps: the kPreEdit notice takes a checkpoint of the tracks while
// they are unchanged, and the later command reads the controls into the current transition.
// Relayed commands from the easy strips and the camera pane arrive here under the ids of the
// object pane.
bool LumiAnimControlPanel::onTransitionCommand(vlEvent& event) {
    const int32_t id = event.id;
    const int32_t value = event.value;
    LumiTrackManager* m = trackManager();
    LumiTrackControl* row = nullptr;
    int index = -1;
    moveMarkerToSegment();
    bool handled = true;
    if (id == 10332 || id == 10333) {
        takeTracksCheckpoint();
        onPresetMenu(event, id);
    } else if (id == kTransitionParentId) {
        applyParentChoice(event, false);
    } else if (id == 10077) {
        takeTracksCheckpoint();
        if (AnimTransition* t = currentTransition(&row, &index)) {
            // The reset changes the transition and not the controls, so they are loaded again at
            // once. Otherwise the next edit would write the old settings back from the panel.
            t->resetSettings();
            loadTransitionValues(row, t);
            updatePathActionControls(false);
            segmentChanged(row, index);
            evaluateAtCurrentFrame();
            refreshPreview(1);
        }
    } else if (id == 10107 || id == 10108 || id == 10109 || id == 10131 || id == 10133 ||
               id == 10134 || (id >= 10136 && id <= 10143) || (id >= 10145 && id <= 10148) ||
               id == 10151 || id == 10321 || id == 10322) {
        // These three menus and this box take the checkpoint on the command itself. The other ids
        // in this branch take it on kPreEdit, before the new value is there.
        const bool menuOrBox = id == 10107 || id == 10109 || id == 10321 || id == 10322;
        if (menuOrBox || value == kPreEdit) takeTracksCheckpoint();
        // On the kPreEdit notice the transition stays null, so the branch ends after the
        // checkpoint and stores nothing.
        AnimTransition* t = value == kPreEdit ? nullptr : currentTransition(&row, &index);
        if (t != nullptr) {
            AnimSequenceParams& q = t->sequence;
            bool proceed = true;
            if (id == 10109) {
                const int32_t order = selectedIdOf(menu(P::objectTransition, 10109));
                const bool anySelected = m != nullptr && m->mainScene() != nullptr &&
                                         m->mainScene()->selectionCount() > 0;
                if (order == 10113) q.launchSeed = 1;
                // Orders 10114 and 10115 depend on the scene's selection. With objects selected,
                // the stored launch order is cleared in both cases. With nothing selected, 10115
                // reverses the existing order and 10114 is refused.
                if (order == 10114 || order == 10115) {
                    if (anySelected) {
                        t->clearLaunchOrder();
                    } else if (order == 10114) {
                        prompts_->notice(
                            "Warning, there are no objects selected.\rFirst select the objects in "
                            "the order you want them to launch, then pick this option.");
                        // launchType has not been overwritten at this point, so it still holds the
                        // order from before the choice and can put the menu back. Clearing proceed
                        // then keeps the other fields from being written as well.
                        if (vlMenu* menuControl = menu(P::objectTransition, 10109))
                            menuControl->selectId(q.launchType);
                        proceed = false;
                    } else {
                        t->reverseLaunchOrder();
                    }
                }
            }
            if (proceed) {
                // Any one of these controls writes the whole section, not just its own field. That
                // is why every control read below has to show the current transition before an
                // edit arrives, including those that are hidden.
                q.minimizeRotations = checked(checkbox(P::objectTransition, 10107));
                q.blendingRange = valueOf(slider(P::objectTransition, 10108)) * 0.01;
                // The blending range is kept in the sequence and in the path action. Both must be
                // written, because the panel is loaded from the path action's copy.
                t->pathAction.blendingRange = q.blendingRange;
                q.launchType = selectedIdOf(menu(P::objectTransition, 10109));
                q.overlap = valueOf(slider(P::objectTransition, 10141));
                q.fragOverlapCheck = checked(checkbox(P::objectTransition, 10142));
                q.fragOverlap = valueOf(slider(P::objectTransition, 10143));
                q.startGaps = truncated(valueOf(slider(P::objectTransition, 10145)));
                q.endGaps = truncated(valueOf(slider(P::objectTransition, 10146)));
                q.clumps = truncated(valueOf(slider(P::objectTransition, 10147)));
                vlSlider* ease = slider(P::objectTransition, 10148);
                q.startEase = truncated(valueOf(ease));
                q.endEase = 100 - truncated(secondOf(ease));
                q.easeAmount = truncated(valueOf(slider(P::objectTransition, 10151)));
                vlSlider* arch = slider(P::objectTransition, 10131);
                vlDirectionKnob* dir = knob(P::objectTransition, 10134);
                // A new style can change between one and two handles, and this has to be settled
                // before the values are read into the path below. The second handle gets a
                // starting place only on such a change: an amount of 30 gains a second at 50, and
                // an angle of 10 a second at 100. Going from style 2 to style 3 keeps the user's
                // pair.
                if ((id == 10321 || id == 10322) && arch != nullptr && dir != nullptr) {
                    const bool archTwo = selectedIdOf(menu(P::objectTransition, 10321)) > 1;
                    const bool dirTwo = selectedIdOf(menu(P::objectTransition, 10322)) > 1;
                    if (arch->isDual() != archTwo) {
                        arch->setDual(archTwo);
                        arch->setSecondValue(arch->currentValue() + 20);
                    }
                    if (dir->hasTwoHandles() != dirTwo) {
                        dir->setTwoHandles(dirTwo);
                        dir->setSecondAngle(dir->angle() + 90);
                    }
                }
                AnimPath& path = t->path;
                path.bowAmount = valueOf(arch);
                path.bowAmount2 = secondOf(arch);
                path.bowAmountStyle = selectedIdOf(menu(P::objectTransition, 10321));
                path.bowCenter = valueOf(slider(P::objectTransition, 10133));
                path.bowDirection = dir != nullptr ? -dir->angle() : 0.0;
                path.bowDirection2 = dir != nullptr ? -dir->secondAngle() : 0.0;
                path.bowDirectionStyle = selectedIdOf(menu(P::objectTransition, 10322));
                path.startOvershoot = valueOf(slider(P::objectTransition, 10136));
                path.endOvershoot = valueOf(slider(P::objectTransition, 10137));
                path.startPinch = valueOf(slider(P::objectTransition, 10138));
                path.endPinch = valueOf(slider(P::objectTransition, 10139));
                path.twist = valueOf(slider(P::objectTransition, 10140));
                // A random spread draws a new seed when the transition is next computed.
                if (id == 10321 || id == 10322) {
                    // The seeds are cleared only by a command from one of the two style menus.
                    // Dragging another slider of this section leaves them alone.
                    if (path.bowAmountStyle == 6) path.bowAmountStyleSeed = 0;
                    if (path.bowDirectionStyle == 6) path.bowDirectionStyleSeed = 0;
                }
                segmentChanged(row, index);
                syncTimeMarker();
                evaluateAtCurrentFrame();
                refreshPreview(0);
            }
        }
    } else if (id == 10124) {
        takeTracksCheckpoint();
        const bool on = checked(checkbox(P::objectTransition, 10124));
        if (m != nullptr && m->timelineControl() != nullptr) {
            // The flag goes to every selected transition on every row, not just to the current
            // one. Each changed bar has its own track recomputed from that bar's index.
            LumiMultiTrackControl* rows = m->timelineControl();
            for (int r = 0; r < rows->rowCount(); ++r) {
                LumiTrackControl* each = rows->row(r);
                for (int b = 0; b < each->barCount(); ++b) {
                    LumiTrackSegmentControl* bar = each->segmentControl(b);
                    auto* t =
                        bar != nullptr ? dynamic_cast<AnimTransition*>(bar->segment()) : nullptr;
                    // The null test on t has to come first: t is null whenever bar is, so
                    // isSelected is not called on a missing bar.
                    if (t == nullptr || !bar->isSelected()) continue;
                    t->doAutoSmooth = on;
                    m->recomputeTrack(each->track(), b);
                }
            }
        }
        // The current transition is set separately, which covers one whose bar is not selected.
        // Loading it again swaps the arch controls and the smoothing sliders.
        if (AnimTransition* t = currentTransition(&row, &index)) {
            t->doAutoSmooth = on;
            loadTransitionValues(row, t);
            segmentChanged(row, index);
            evaluateAtCurrentFrame();
            refreshPreview(0);
        }
    } else if (id == 10125 || id == 10128) {
        if (value == kPreEdit) {
            takeTracksCheckpoint();
        } else if (AnimTransition* t = currentTransition(&row, &index)) {
            t->smoothing.startSmooth = valueOf(slider(P::objectTransition, 10125));
            t->smoothing.endSmooth = valueOf(slider(P::objectTransition, 10128));
            segmentChanged(row, index);
            evaluateAtCurrentFrame();
            refreshPreview(0);
        }
    } else if (id == 10154) {
        showControl(pane(P::pathMotion), false);
        showControl(pane(P::pathVisibility), true);
    } else if (id == 10182) {
        showControl(pane(P::pathMotion), true);
        showControl(pane(P::pathVisibility), false);
    } else if (id == 10155 || (id >= 10165 && id <= 10171) || id == 10184 || id == 10189) {
        const bool visibility = id == 10184 || id == 10189;
        // The controls are arranged before the action is read from them, so the starting values of
        // a newly chosen action, such as a banking of 100, are stored along with it.
        if (id == 10155) updatePathActionControls(true);
        if (id == 10184) updatePathActionControls(false);
        if (id == 10155 || id == 10171 || id == 10184 || value == kPreEdit) takeTracksCheckpoint();
        AnimTransition* t = value == kPreEdit ? nullptr : currentTransition(&row, &index);
        if (t != nullptr) {
            if (visibility) {
                // The edit is made on a copy and handed over through setVis, and the path action
                // below goes the same way through setPathAction. Fields without a control keep
                // their values that way.
                AnimVis vis = t->vis;
                readPathVisibility(vis, id);
                t->setVis(vis);
            } else {
                AnimPathAction action = t->pathAction;
                // The seed is 0 for edits of an amount, the timing or the facing. readPathAction
                // raises it to 1 when the action itself was chosen.
                action.randomSeed = 0;
                readPathAction(action, id);
                t->setPathAction(action);
            }
            segmentChanged(row, index);
            evaluateAtCurrentFrame();
            syncTimeMarker();
            refreshPreview(1);
        }
    } else {
        handled = false;
    }
    if (handled && value != kPreEdit) evaluateAtCurrentFrame();
    return handled;
}

// Passes an edit in an easy strip on to the full pane: the value is copied to the twin control,
// the event takes the twin's id, and onCommand handles it as if the twin had been used. The
// transition or pose is thus written by one piece of code. The event is changed in place, and the
// result is false whether or not a twin was found.
bool LumiAnimControlPanel::relayEasyControl(vlEvent& event) {
    struct Twin {
        int32_t easy;
        AnimPaneId easyPane;
        int32_t twin;
        AnimPaneId twinPane;
    };
    // Each row gives the easy control with its pane, then the twin with its pane. A twin has to be
    // of the same control type, since the copying below casts both sides to one type and copies
    // nothing if they differ.
    static constexpr Twin kTwins[] = {
        {10110, P::easyTransition, 10109, P::objectTransition},
        {10126, P::easyTransition, 10125, P::objectTransition},
        {10129, P::easyTransition, 10128, P::objectTransition},
        {10132, P::easyTransition, 10131, P::objectTransition},
        {10135, P::easyTransition, 10134, P::objectTransition},
        {10144, P::easyTransition, 10141, P::objectTransition},
        {10149, P::easyTransition, 10148, P::objectTransition},
        {10195, P::easyObjectPose, 10191, P::objectPose},
        {10197, P::easyObjectPose, 10196, P::objectPose},
        {10260, P::easyObjectPose, 10256, P::objectPose},
        {10268, P::easyObjectPose, 10267, P::objectPose},
        {10277, P::easyObjectPose, 10276, P::objectPose},
        {10343, P::easyWarpPose, 10348, P::warpPose},
        {10344, P::easyWarpPose, 10349, P::warpPose},
        {10345, P::easyWarpPose, 10352, P::warpPose},
        {10346, P::easyWarpPose, 10353, P::warpPose},
        {10347, P::easyWarpPose, 10354, P::warpPose},
    };
    const int32_t id = event.id;
    if (id >= 10270 && id <= 10274) {
        // The row is the id less 10270, so 10271 selects {0, 90}. Button 10274 starts from {0, 0}
        // and turns the second angle to 180 when its event value is 1.
        static constexpr double kDirections[5][2] = {{90, 0}, {0, 90}, {-90, 0}, {0, -90}, {0, 0}};
        double first = kDirections[id - 10270][0];
        double secondAngle = kDirections[id - 10270][1];
        if (id == 10274 && event.value == 1) secondAngle = 180;
        if (vlDirection* d = direction()) d->setAngles(first, secondAngle);
        // The five buttons act as one group: the pressed one stays down and the other four are
        // raised.
        for (int32_t arrowId = 10270; arrowId <= 10274; ++arrowId)
            if (vlPictureButton* b = pictureButton(P::easyObjectPose, arrowId)) {
                if (arrowId == id)
                    b->setDown();
                else
                    b->setUp();
            }
        if (id == 10274)
            if (vlPictureButton* b = pictureButton(P::easyObjectPose, 10274))
                b->setPicture2(event.value == 1 ? 1066 : 1052);
        event.id = 10269;
        onCommand(event);
        return false;
    }
    for (const Twin& t : kTwins) {
        if (t.easy != id) continue;
        vlWindow* from = control(t.easyPane, t.easy);
        vlWindow* to = control(t.twinPane, t.twin);
        if (auto* sa = dynamic_cast<vlSlider*>(from)) {
            if (auto* sb = dynamic_cast<vlSlider*>(to)) {
                sb->setCurrentValue(sa->currentValue());
                // The second value is copied only while the easy slider has two handles. With one
                // handle, the twin keeps its mode and its second value.
                if (sa->isDual()) {
                    sb->setDual(true);
                    sb->setSecondValue(sa->secondValue());
                }
            }
            if (id == 10132) event.value = 0;
        } else if (auto* ma = dynamic_cast<vlMenu*>(from)) {
            if (auto* mb = dynamic_cast<vlMenu*>(to)) mb->selectId(ma->selectedId(nullptr));
        } else if (auto* ka = dynamic_cast<vlDirectionKnob*>(from)) {
            if (auto* kb = dynamic_cast<vlDirectionKnob*>(to)) {
                kb->setAngle(ka->angle());
                kb->setSecondAngle(ka->secondAngle());
                kb->setTwoHandles(ka->hasTwoHandles());
            }
        } else if (auto* da = dynamic_cast<vlAxisDial*>(from)) {
            if (auto* db = dynamic_cast<vlAxisDial*>(to)) db->setValues(da->x(), da->y(), da->z());
        }
        event.id = t.twin;
        onCommand(event);
        return false;
    }
    return false;
}

// Does for the camera pane what relayEasyControl does for the easy strips, with sliders only.
// Handles at 20 and 70 on 10150 go to 10148 and are stored as startEase 20 and endEase 30. The
// command then writes the object pane's whole section, which is why loadTransitionValues fills
// that pane for camera transitions too.
bool LumiAnimControlPanel::relayCameraTransitionControl(vlEvent& event) {
    static constexpr int32_t kTwins[][2] = {
        {10127, 10125}, {10130, 10128}, {10150, 10148}, {10152, 10151}};
    for (const auto& t : kTwins) {
        if (t[0] != event.id) continue;
        vlSlider* from = slider(P::cameraTransition, t[0]);
        vlSlider* to = slider(P::objectTransition, t[1]);
        if (from != nullptr && to != nullptr) {
            to->setCurrentValue(from->currentValue());
            if (from->isDual()) to->setSecondValue(from->secondValue());
        }
        event.id = t[1];
        onCommand(event);
        return false;
    }
    return false;
}
