// The pose side of the Animation Controls panel: its controls set from a pose, read back into
// pose settings, actions, visibility and warps, and the pose commands.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>

#include "anim/anim_pose.h"
#include "anim/anim_track.h"
#include "anim/element_cache.h"
#include "anim/sim_records.h"
#include "anim/track_segment.h"
#include "app/anim_panels/anim_controls_panel.h"
#include "app/anim_panels/anim_controls_values.h"
#include "exchange/lumi_object_manager.h"
#include "platform/clock.h"
#include "scene/undo_checkpoints.h"
#include "sim/warp_fit.h"
#include "timeline/timeline_rows.h"
#include "timeline/track_manager.h"
#include "toolkit/controls/vl_axis_dial.h"
#include "toolkit/controls/vl_button.h"
#include "toolkit/controls/vl_cap_ed.h"
#include "toolkit/controls/vl_caption.h"
#include "toolkit/controls/vl_checkbox.h"
#include "toolkit/controls/vl_direction.h"
#include "toolkit/controls/vl_direction_knob.h"
#include "toolkit/controls/vl_edit_field.h"
#include "toolkit/controls/vl_menu.h"
#include "toolkit/controls/vl_picture_button.h"
#include "toolkit/controls/vl_slider.h"
#include "toolkit/vl_event.h"

using namespace anim_controls;

namespace {

// The same words for each offset slider, with its axis.
std::string offsetTip(char axis) {
    return std::string("Sets the ") + axis +
           " distance that objects will be\rmoved away from the pose.\rIf the slider has two "
           "values,\rthen a random amount in that range will be chosen.";
}

// Shapes of the distribution menu that share one layout of controls. For other,
// updateDistributionControls leaves the three value sliders as they are.
enum class Family { none, line, filled, ring, cylinder, push, spread, other };

// Takes the base item of the menu, not the stored distributeType. Ring and filled shapes are
// stored with an axis added, so a stored 10213 (10211 plus axis 2) would land in other;
// loadPoseValues takes the axis off before it selects the menu item.
Family familyOf(int32_t item) {
    switch (item) {
        case 10205:
            return Family::none;
        case 10206:
        case 10207:
        case 10235:
            return Family::line;
        case 10211:
        case 10219:
            return Family::ring;
        case 10215:
        case 10223:
            return Family::filled;
        case 10234:
            return Family::cylinder;
        case 10230:
            return Family::push;
        case 10231:
        case 10232:
            return Family::spread;
        default:
            return Family::other;
    }
}

// The short texts the "Face Up" button shows for items 10244 to 10255.
constexpr const char* kFaceUpShort[] = {"Top",   "Top - C",   "Bottom", "Bottom - C",
                                        "Front", "Front - C", "Back",   "Back - C",
                                        "Left",  "Left - C",  "Right",  "Right - C"};

// The mask keeps the low 31 bits, so the tick stays non-negative once cast to int32_t. It wraps to
// 0 after 2^31 milliseconds, which does no harm to a random seed.
int32_t tickNow() {
    return static_cast<int32_t>(plat::monotonicMillis() & 0x7fffffff);
}

// The shuffle type of a "Shuffle" item and back; unknown types show "None".
int32_t shuffleTypeOf(int32_t item) {
    // Must stay the inverse of shuffleItemOf: item 10199 gives 2 and 10202 gives 5, while 10203
    // gives -1. Item 10198 and an id not listed here give 0.
    switch (item) {
        case 10199:
            return 2;
        case 10200:
            return 3;
        case 10201:
            return 4;
        case 10202:
            return 5;
        case 10203:
            return -1;
        default:
            return 0;
    }
}
int32_t shuffleItemOf(int32_t type) {
    if (type < 0) return 10203;
    // Type 2 gives item 10199 and type 5 gives 10202. A type of 0 or 1, or one above 5, falls
    // through to 10198, so type 1 would be read back as 0.
    if (type >= 2 && type <= 5) return 10197 + type;
    return 10198;
}

// The timeline's row of the track now, or none.
LumiTrackControl* rowShowing(const LumiTrackManager& m, const AnimTrack* track) {
    // The walk ends at the first index for which the manager has no row. Tracks are compared by
    // address, so the pointer must come from the same track object, not from an equal copy.
    for (int i = 0; LumiTrackControl* row = m.trackRowAt(i); ++i)
        if (row->track() == track) return row;
    return nullptr;
}

}  // namespace

// The label is more than text for the user: updateDistributionControls reads it back on its next
// run to tell which shape the slider served before. A changed label there must also be changed in
// the comparisons. A null slider is ignored, so control lookups can be passed in unchecked.
void LumiAnimControlPanel::setSliderRange(vlSlider* s, const char* label, double minimum,
                                          double maximum) {
    if (s == nullptr) return;
    s->setName(label);
    s->setRange(minimum, maximum, 0);
}

// Sets the controls alone and writes nothing to a pose; the edit methods copy controls into a pose
// later. The Easy copies (10195, 10197, 10260, 10268, 10277) are cleared together with the
// Advanced controls they mirror.
int LumiAnimControlPanel::resetPoseControls() {
    setChecked(checkbox(P::objectPose, 10190), false);
    setValue(slider(P::objectPose, 10191), 0);
    setChecked(checkbox(P::objectPose, 10192), true);
    setChecked(checkbox(P::objectPose, 10193), false);
    setChecked(checkbox(P::objectPose, 10194), false);
    setValue(slider(P::easyObjectPose, 10195), 0);
    if (vlMenu* m = menu(P::objectPose, 10196)) m->selectIndex(0);
    if (vlMenu* m = menu(P::easyObjectPose, 10197)) m->selectIndex(0);
    setChecked(checkbox(P::objectPose, 10208), false);
    setChecked(checkbox(P::objectPose, 10209), false);
    setChecked(checkbox(P::objectPose, 10210), true);
    if (vlMenu* m = menu(P::objectPose, 10204)) m->selectIndex(0);
    setValue(slider(P::objectPose, 10236), 100);
    setValue(slider(P::objectPose, 10237), 1);
    setValue(slider(P::objectPose, 10238), 50);
    if (vlMenu* m = menu(P::objectPose, 10239)) m->selectIndex(0);
    if (vlMenu* m = menu(P::objectPose, 10240)) m->selectIndex(0);
    setChecked(checkbox(P::objectPose, 10241), true);
    setValue(slider(P::objectPose, 10256), 0);
    for (int32_t id : {10257, 10258, 10259})
        setChecked(checkbox(P::objectPose, id), true);
    setValue(slider(P::easyObjectPose, 10260), 0);
    setValue(slider(P::objectPose, 10267), 0);
    setValue(slider(P::easyObjectPose, 10268), 0);
    setChecked(checkbox(P::objectPose, 10263), false);
    // These fields and captions belong to the mode of checkbox 10263, which the line above has
    // just switched off.
    for (int32_t id : {10264, 10265, 10266, anim_part::kMoveXCaption, anim_part::kMoveYCaption,
                       anim_part::kMoveZCaption})
        showControl(control(P::objectPose, id), false);
    if (vlDirection* d = direction()) d->setAngles(0, 0);
    for (auto [pane, id] : {std::pair{P::objectPose, 10275}, std::pair{P::objectPose, 10276},
                            std::pair{P::easyObjectPose, 10277}})
        if (vlAxisDial* r = dial(pane, id)) r->setValues(0, 0, 0);
    return 0;
}

// Fits the controls to the chosen shape, pose action and visibility. It keeps no record of the
// previous choice: it infers it from the labels, hidden states and enabled states it finds, and
// fills in start values only where the choice has moved to another group. Those states must
// therefore be read before the code below overwrites them. With defaults true, a newly picked
// offset or distance action also gets zeroed values.
int LumiAnimControlPanel::updateDistributionControls(bool, bool defaults) {
    // Pose action: the opening steps.
    showControl(control(P::poseMotion, 10300), false);
    // Slider 10297 shown and checkbox 10300 hidden is the starting state; actions 10287 to 10290
    // swap the two further down.
    showControl(control(P::poseMotion, 10297), true);

    // Distribution.
    vlMenu* distribute = menu(P::objectPose, 10204);
    const int32_t item = selectedIdOf(distribute);
    const Family family = familyOf(item);
    vlMenu* faceUp = menu(P::objectPose, 10240);
    // Read before the menu is hidden: in the spread case a hidden menu means that the previous
    // shape was of another family, so start values are due. A spread shape skips the hiding, so
    // going from 10231 to 10232 keeps the values.
    const bool faceUpWasHidden = faceUp == nullptr || faceUp->isHidden();
    if (family != Family::spread) showControl(faceUp, false);
    vlCheckbox* axis[3] = {checkbox(P::objectPose, 10208), checkbox(P::objectPose, 10209),
                           checkbox(P::objectPose, 10210)};
    // Taken before the loop hides the boxes; afterwards the answer would be true for each shape,
    // and ring and filled shapes would lose their values on every call.
    const bool axisWasHidden = axis[0] == nullptr || axis[0]->isHidden();
    for (vlCheckbox* c : axis)
        showControl(c, false);
    vlSlider* first = slider(P::objectPose, 10236);
    vlSlider* secondSlider = slider(P::objectPose, 10237);
    vlSlider* third = slider(P::objectPose, 10238);
    // The labels are copied here because setSliderRange renames the sliders in the cases below.
    const std::string secondLabel = secondSlider != nullptr ? secondSlider->name() : "";
    const std::string firstLabel = first != nullptr ? first->name() : "";
    const std::string thirdLabel = third != nullptr ? third->name() : "";
    // A disabled first slider means the shape was None already, as no other case disables it.
    const bool firstWasEnabled = first != nullptr && !first->isDisabled();
    // Undoes the cylinder layout, which hides the second and third slider and shows the bend
    // controls in their stead. The other shapes that set up sliders call it first, since the
    // cylinder may have been the shape before.
    auto showUsual = [&] {
        showControl(secondSlider, true);
        showControl(third, true);
        showControl(menu(P::objectPose, 10239), false);
        showControl(checkbox(P::objectPose, 10241), false);
        showControl(control(P::objectPose, anim_part::kRotateAroundCaption), false);
        showControl(control(P::objectPose, anim_part::kCylinderCaption), false);
    };
    auto enableAll = [&](bool on) {
        enableControl(first, on);
        enableControl(secondSlider, on);
        enableControl(third, on);
    };
    auto curve = [](vlSlider* s, double middle) {
        if (s != nullptr) s->setCurve(true, middle);
    };
    auto linear = [](vlSlider* s) {
        if (s != nullptr) s->setCurve(false, 0);
    };
    auto oneValue = [](vlSlider* s) {
        if (s != nullptr) s->setDual(false);
    };
    // Writes the three start values. Callers set the ranges first, so that the values meet the
    // range of the new shape and not that of the old one.
    auto presets = [&](double a, double b, double c) {
        setValue(first, a);
        setValue(secondSlider, b);
        setValue(third, c);
    };
    const char* empty = "";
    switch (family) {
        case Family::none:
            showUsual();
            // The empty labels also make the next shape count as new: going from a line to None
            // and back to a line finds no "Num Lines" label and gets the start values 100, 1 and
            // 500 again.
            setSliderRange(first, empty, 0, 100);
            setSliderRange(secondSlider, empty, 0, 100);
            setSliderRange(third, empty, 0, 100);
            linear(first);
            oneValue(third);
            // Only when the shape becomes None: a pose shown, or another control's change, keeps
            // the values the pose holds.
            if (firstWasEnabled) presets(0, 0, 0);
            enableAll(false);
            break;
        case Family::line:
            showUsual();
            setSliderRange(first, "Size", 100, 1000);
            // The curve's middle is 190, one tenth of the way from 100 to 1000, so it lies near
            // the low end of the range.
            curve(first, 100 + 0.1 * 900);
            setSliderRange(secondSlider, "Num Lines", 1, 10);
            setSliderRange(third, "Line Spacing", 0, 1000);
            oneValue(third);
            enableAll(true);
            // Items 10206, 10207 and 10235 share this label, so switching among them keeps the
            // size, number and spacing.
            if (secondLabel != "Num Lines") presets(100, 1, 500);
            break;
        case Family::filled:
        case Family::ring: {
            const bool ring = family == Family::ring;
            showUsual();
            for (vlCheckbox* c : axis)
                showControl(c, true);
            setSliderRange(first, "Size", 100, 1000);
            curve(first, 100 + 0.1 * 900);
            setSliderRange(secondSlider, "Shape", -500, 500);
            if (ring) {
                // The third slider holds two values here, the start and end of the range. They may
                // lie anywhere from -360 to 360 but span at most 360, which the start pair 0 and
                // 360 uses up exactly.
                setSliderRange(third, "Range", -360, 360);
                if (third != nullptr) {
                    third->setDual(true);
                    third->setCrossingAllowed(true);
                    third->setMaxSpan(360);
                }
            } else {
                setSliderRange(third, "Scatter", -100, 100);
                oneValue(third);
            }
            enableAll(true);
            // Visible boxes mean the previous shape was a ring or filled one too; its size and
            // shape then carry over.
            if (axisWasHidden) {
                setValue(first, 100);
                setValue(secondSlider, 0);
            }
            const char* ownLabel = ring ? "Range" : "Scatter";
            // The third slider changes meaning between the two families, so it starts anew on a
            // switch between them even though size and shape stay: a range of 0 to 360 makes no
            // sense as a scatter.
            if (axisWasHidden || thirdLabel != ownLabel) {
                if (ring)
                    setValues(third, 0, 360);
                else
                    setValue(third, 0);
            }
            // A shape needs one axis. With no box checked the third is chosen, which agrees with
            // readPoseSettings, where no checked box also counts as axis 3.
            if (axisWasHidden && !checked(axis[0]) && !checked(axis[1]) && !checked(axis[2])) {
                setChecked(axis[0], false);
                setChecked(axis[1], false);
                setChecked(axis[2], true);
            }
            break;
        }
        case Family::push:
            showUsual();
            setSliderRange(first, "Push Amount", 0, 500);
            curve(first, 50);
            setSliderRange(secondSlider, "Random Extra", 0, 200);
            setSliderRange(third, "Random Seed", 0, 999);
            oneValue(third);
            enableAll(true);
            // The label tells whether the push shape was already showing. If not, it starts
            // without any push or extra and with seed 123.
            if (secondLabel != "Random Extra") presets(0, 0, 123);
            break;
        case Family::spread:
            showUsual();
            showControl(faceUp, true);
            setSliderRange(first, "Spread", 0, 500);
            curve(first, 100);
            setSliderRange(secondSlider, "Randomize", 0, 500);
            curve(secondSlider, 100);
            setSliderRange(third, "Rotation", -360, 360);
            oneValue(third);
            enableAll(true);
            // Item 10231 starts at the first facing and 10232 at the fifth. When a pose is being
            // loaded this also runs, and loadPoseValues then puts the pose's own facing and values
            // back.
            if (faceUpWasHidden) {
                if (faceUp != nullptr) faceUp->selectIndex(item == 10231 ? 0 : 4);
                presets(0, 0, 0);
            }
            if (faceUp != nullptr) {
                // The button gets a short text in place of the item's full one: item 10248 gives
                // index 4, "Front". The range test keeps an id outside 10244 to 10255 from reading
                // past the table.
                const int i = faceUp->selectedId(nullptr) - 10244;
                if (i >= 0 && i < 12) faceUp->setTitle(kFaceUpShort[i], false, false);
            }
            break;
        case Family::cylinder:
            setSliderRange(first, "Bend", -100, 100);
            linear(first);
            // The second and third slider have no use for a cylinder. Their labels are emptied as
            // well, so a later shape doesn't take them for its own and gets its start values.
            setSliderRange(secondSlider, empty, 0, 100);
            setSliderRange(third, empty, 0, 100);
            oneValue(third);
            showControl(secondSlider, false);
            showControl(third, false);
            enableControl(secondSlider, false);
            enableControl(third, false);
            enableControl(first, true);
            showControl(menu(P::objectPose, 10239), true);
            showControl(checkbox(P::objectPose, 10241), true);
            showControl(control(P::objectPose, anim_part::kRotateAroundCaption), true);
            showControl(control(P::objectPose, anim_part::kCylinderCaption), true);
            // Another label means the cylinder is newly chosen: it starts with a bend of 25, menu
            // item 10243 and the box checked. A refresh of the same shape keeps its values.
            if (firstLabel != "Bend") {
                presets(25, 0, 0);
                if (vlMenu* bend = menu(P::objectPose, 10239)) bend->selectId(10243);
                setChecked(checkbox(P::objectPose, 10241), true);
            }
            break;
        case Family::other:
            break;
    }

    // Pose action.
    const int32_t action = selectedIdOf(menu(P::poseMotion, 10281));
    vlSlider* actionThird = slider(P::poseMotion, 10297);
    vlDirectionKnob* knobControl = knob(P::poseMotion, 10296);
    vlSlider* offsetY = slider(P::poseMotion, 10298);
    vlSlider* offsetX = slider(P::poseMotion, 10299);
    vlSlider* timing = slider(P::poseMotion, 10295);
    // Only this action moves by three separate distances, so its two extra sliders take turns with
    // the knob and the knob's frame.
    const bool offset = action == 10291;
    showControl(knobControl, !offset);
    showControl(control(P::poseMotion, anim_part::kKnobFrame), !offset);
    showControl(offsetY, offset);
    showControl(offsetX, offset);
    enableControl(timing, true);
    // These three describe the action shown before and have to be read before the switch changes
    // them. A minimum of -500 means the slider already served an offset or distance action, whose
    // value is then kept.
    const bool thirdWasDisabled = actionThird == nullptr || actionThird->isDisabled();
    const bool knobWasDisabled = knobControl == nullptr || knobControl->isDisabled();
    const double thirdMinimum = actionThird != nullptr ? actionThird->minimum() : 0;
    switch (action) {
        case 10282:
            setSliderRange(actionThird, "", 0, 100);
            tipThirdSlider(actionThird, nullptr);
            setValue(actionThird, 0);
            enableControl(actionThird, false);
            enableControl(knobControl, false);
            // With this action there is nothing to time, so the timing slider is off too; it was
            // enabled above for the other actions.
            enableControl(timing, false);
            break;
        case 10283:
        case 10284:
        case 10285:
        case 10286:
            setSliderRange(actionThird, "Rate", 0, 1000);
            tipThirdSlider(actionThird, anim_text::kRateTip);
            // Zeroed only when the slider was not in use before, so switching among the four rate
            // actions keeps the rate.
            if (thirdWasDisabled) setValue(actionThird, 0);
            enableControl(actionThird, true);
            enableControl(knobControl, false);
            break;
        case 10287:
        case 10288:
        case 10289:
        case 10290:
            // These actions take an angle from the knob and no slider value. The hidden slider is
            // still disabled and given an empty label, since its disabled state tells the next
            // call that a rate has to start at 0.
            showControl(actionThird, false);
            setSliderRange(actionThird, "", 0, 100);
            tipThirdSlider(actionThird, nullptr);
            setValue(actionThird, 0);
            enableControl(actionThird, false);
            // A knob already in use keeps its angle, for instance on a switch from 10287 to 10288.
            if (knobWasDisabled && knobControl != nullptr) knobControl->setAngle(0);
            enableControl(knobControl, true);
            // readPoseAction reads this box into useCommonCenter for the same four actions, so the
            // two lists of cases must match.
            showControl(control(P::poseMotion, 10300), true);
            break;
        case 10291:
            setSliderRange(actionThird, "Offset Z", -500, 500);
            tipThirdSlider(actionThird, offsetTip('Z').c_str());
            tipThirdSlider(offsetY, offsetTip('Y').c_str());
            tipThirdSlider(offsetX, offsetTip('X').c_str());
            enableControl(actionThird, true);
            enableControl(knobControl, false);
            // Runs only when the user picks the action. While a pose is being loaded defaults is
            // false, and the pose's offsets are filled in afterwards. Both ends of each slider are
            // set, as each offset is a pair of values.
            if (defaults && thirdMinimum != -500) {
                setValues(actionThird, 0, 0);
                setValues(offsetY, 0, 0);
                setValues(offsetX, 0, 0);
            }
            break;
        case 10292:
        case 10293:
        case 10294: {
            setSliderRange(actionThird, "Maximum Distance", -500, 500);
            tipThirdSlider(actionThird,
                           "Sets the range away from the pose that\rthe objects will be moved.");
            enableControl(actionThird, true);
            if (defaults && thirdMinimum != -500) setValue(actionThird, 0);
            if (defaults && knobWasDisabled && knobControl != nullptr) knobControl->setAngle(0);
            // Of the three distance actions, 10292 has no direction to set; readPoseAction
            // likewise leaves amount[0] alone for it.
            enableControl(knobControl, action != 10292);
            break;
        }
        default:
            break;
    }

    // Visibility.
    const int32_t vis = selectedIdOf(menu(P::poseVisibility, 10304));
    // Items 10305 and 10306 use no time span. loadPoseValues applies the same rule, so a change
    // here belongs there too.
    enableControl(slider(P::poseVisibility, 10309), vis != 10305 && vis != 10306);
    return 0;
}

// Reads the Advanced controls only, not their Easy copies. The caller passes settings already
// copied from the pose, so that what has no control here keeps its value. It is not a pure read: a
// click on an axis box or a typed move distance also changes other controls, and their new state
// is what gets stored.
void LumiAnimControlPanel::readPoseSettings(AnimPoseSettings& s, int32_t trigger, int32_t value) {
    s.moveToCenter = checked(checkbox(P::objectPose, 10190));
    s.spread = valueOf(slider(P::objectPose, 10191));
    for (int i = 0; i < 3; ++i)
        s.spreadXYZ[i] = checked(checkbox(P::objectPose, 10192 + i));
    // Not a real seed but a sign for onPoseCommand: 1 means keep the pose's own seed, 0 is passed
    // on as it is. Picking a shuffle item is what gives 0.
    s.shuffleSeed = trigger == 10196 ? 0 : 1;
    s.shuffleType = shuffleTypeOf(selectedIdOf(menu(P::objectPose, 10196)));
    vlCheckbox* axis[3] = {checkbox(P::objectPose, 10208), checkbox(P::objectPose, 10209),
                           checkbox(P::objectPose, 10210)};
    // Makes the three boxes act as one choice: the clicked one ends up checked and the others
    // cleared, even when the click had just unchecked it. This has to come before the axis is read
    // below.
    if (trigger >= 10208 && trigger <= 10210)
        for (int i = 0; i < 3; ++i)
            setChecked(axis[i], 10208 + i == trigger);
    const int a = checked(axis[0]) ? 1 : checked(axis[1]) ? 2 : 3;
    const int32_t item = selectedIdOf(menu(P::objectPose, 10204));
    // Each change of the scatter on a filled shape takes a new seed from the clock. With any other
    // trigger the seed copied from the pose stays, so the layout doesn't jump when, say, only the
    // size changes.
    if ((item == 10215 || item == 10223) && trigger == 10238) s.distributeSeed = tickNow();
    const Family family = familyOf(item);
    // Ring and filled shapes carry their axis in the stored type: item 10211 with the second box
    // checked becomes 10213. The other shapes are stored as the plain item. loadPoseValues splits
    // the number again.
    s.distributeType = item + (family == Family::ring || family == Family::filled ? a : 0);
    s.distributeSize = valueOf(slider(P::objectPose, 10236));
    s.distributeParam1 = valueOf(slider(P::objectPose, 10237));
    s.distributeParam2 = valueOf(slider(P::objectPose, 10238));
    s.distributeParam2b = secondOf(slider(P::objectPose, 10238));
    s.distributeMenu1 = selectedIdOf(menu(P::objectPose, 10239));
    s.distributeMenu2 = selectedIdOf(menu(P::objectPose, 10240));
    s.distributeCheck1 = checked(checkbox(P::objectPose, 10241));
    // Works like shuffleSeed above, but only an event of slider 10256 with the value 1 gives 0;
    // its other events keep the pose's seed.
    s.randomizeSeed = trigger == 10256 && value == 1 ? 0 : 1;
    s.randomizeDistance = valueOf(slider(P::objectPose, 10256));
    for (int i = 0; i < 3; ++i)
        s.randomizeXYZ[i] = checked(checkbox(P::objectPose, 10257 + i));
    s.moveXYZ = checked(checkbox(P::objectPose, 10263));
    vlDirection* pointer = direction();
    // A typed X, Y or Z is turned into a distance and a direction, the form in which the pose
    // keeps its move. With 0, 3 and 4 the length is 5 and the direction 0, 0.6, 0.8. Slider and
    // pointer are set first because the lines below read the result from them.
    if (trigger >= 10264 && trigger <= 10266 && pointer != nullptr) {
        const double x = -field(P::objectPose, 10264)->doubleValue();
        const double y = field(P::objectPose, 10265)->doubleValue();
        const double z = field(P::objectPose, 10266)->doubleValue();
        const double length = std::sqrt(x * x + y * y + z * z);
        setValue(slider(P::objectPose, 10267), length);
        // A zero length has no direction and would divide by zero, so the pointer keeps the
        // direction it had.
        if (length > 0) pointer->setDirection(x / length, y / length, z / length);
    }
    s.moveDistance = valueOf(slider(P::objectPose, 10267));
    // The direction is stored both as angles and as a vector, taken from the same pointer so that
    // the two forms agree.
    if (pointer != nullptr) {
        double elevation = 0;
        double azimuth = 0;
        pointer->angles(&elevation, &azimuth);
        s.moveDirection[0] = elevation;
        s.moveDirection[1] = azimuth;
        pointer->direction(&s.moveDirectionVector[0], &s.moveDirectionVector[1],
                           &s.moveDirectionVector[2]);
    }
    // Where a dial doesn't exist, the three numbers stay as the caller passed them in.
    auto read3 = [this](AnimPaneId pane, int32_t id, double out[3]) {
        if (vlAxisDial* d = dial(pane, id)) {
            out[0] = d->x();
            out[1] = d->y();
            out[2] = d->z();
        }
    };
    read3(P::objectPose, 10261, s.localScale);
    read3(P::objectPose, 10262, s.globalScale);
    read3(P::objectPose, 10275, s.globalCenterRotation);
    read3(P::objectPose, 10276, s.localCenterRotation);
}

// Fills just the amounts that the chosen action uses; the rest stay as copied from the pose. The
// meaning of a slot therefore depends on actionType: amount[0] is a rate for 10283 to 10286 and an
// angle for 10287 to 10290. loadPoseValues has to read the slots in the same way.
void LumiAnimControlPanel::readPoseAction(AnimPathAction& a, int32_t trigger) {
    vlSlider* timing = slider(P::poseMotion, 10295);
    a.startTime = single(valueOf(timing));
    a.endTime = single(secondOf(timing));
    const int32_t action = selectedIdOf(menu(P::poseMotion, 10281));
    vlSlider* third = slider(P::poseMotion, 10297);
    vlSlider* offsetY = slider(P::poseMotion, 10298);
    vlSlider* offsetX = slider(P::poseMotion, 10299);
    const double knobAngle =
        knob(P::poseMotion, 10296) != nullptr ? single(knob(P::poseMotion, 10296)->angle()) : 0.0;
    switch (action) {
        case 10282:
            a.amount[0] = 0;
            break;
        case 10283:
        case 10284:
        case 10285:
        case 10286:
            a.amount[0] = single(valueOf(third));
            break;
        case 10287:
        case 10288:
        case 10289:
        case 10290:
            a.amount[0] = knobAngle;
            a.useCommonCenter = checked(checkbox(P::poseMotion, 10300));
            break;
        case 10291:
            // Slots 1 to 3 hold the first values of Z, Y and X, in that order, and slots 4 to 6
            // the second values. A Z slider from -20 to 50 gives amount[1] = -20 and amount[4] =
            // 50.
            a.amount[1] = single(valueOf(third));
            a.amount[2] = single(valueOf(offsetY));
            a.amount[3] = single(valueOf(offsetX));
            a.amount[4] = single(secondOf(third));
            a.amount[5] = single(secondOf(offsetY));
            a.amount[6] = single(secondOf(offsetX));
            break;
        case 10292:
            a.amount[1] = single(valueOf(third));
            break;
        case 10293:
        case 10294:
            a.amount[0] = knobAngle;
            a.amount[1] = single(valueOf(third));
            break;
        default:
            break;
    }
    // The caller clears the seed beforehand, so it is 1 only when the action itself was picked and
    // 0 when a slider, the knob or the box changed.
    if (trigger == 10281) a.randomSeed = 1;
    a.actionType = action;
}

void LumiAnimControlPanel::readPoseVisibility(AnimVis& vis, int32_t) {
    vlMenu* m = menu(P::poseVisibility, 10304);
    // Stored as the position in the menu, 0 to 3, unlike the pose action, which stores the item's
    // id. No menu, or an index below 0, counts as 0.
    vis.visType = std::clamp(m != nullptr ? m->selectedIndex() : 0, 0, 3);
    vlSlider* timing = slider(P::poseVisibility, 10309);
    vis.startTime = single(valueOf(timing));
    vis.endTime = single(secondOf(timing));
}

// Writes straight into the given warp, without a copy in between, so the caller must have taken
// its undo level before. Several values are scaled on the way, and loadPoseValues holds the
// reverse factors; the two must be changed together.
void LumiAnimControlPanel::readWarpSettings(WarpInstance& w) {
    w.Style = selectedIdOf(menu(P::warpPose, 10348));
    w.Axis = selectedIdOf(menu(P::warpPose, 10349));
    w.GlobLoc = selectedIdOf(menu(P::warpPose, 10350));
    w.WhatToWarp = selectedIdOf(menu(P::warpPose, 10351));
    w.Amount = valueOf(slider(P::warpPose, 10352));
    // The slider shows the full extent and the warp keeps half of it: 80 on the slider is stored
    // as 40.
    w.Limits = valueOf(slider(P::warpPose, 10353)) * 0.5;
    // The slider is in percent and the warp keeps a fraction, so 25 becomes 0.25. Propagation
    // below is handled likewise.
    w.Smoothing = valueOf(slider(P::warpPose, 10354)) * 0.01;
    auto capValue = [this](int32_t id) {
        auto* c = dynamic_cast<vlCapEd*>(control(P::warpPose, id));
        return c != nullptr && c->field() != nullptr ? c->field()->doubleValue() : 0.0;
    };
    w.Center.x = capValue(10355);
    w.Center.y = capValue(10356);
    w.Center.z = capValue(10357);
    w.Direction = valueOf(slider(P::warpPose, 10358));
    w.Rotation = valueOf(slider(P::warpPose, 10359));
    w.WaveLength = valueOf(slider(P::warpPose, 10360));
    w.Propagation = valueOf(slider(P::warpPose, 10361)) * 0.01;
    w.UseRippleControls = checked(checkbox(P::warpPose, 10362));
    // The cast drops the fraction, so a slider value of 3.9 gives 3 waves.
    w.NumWaves = static_cast<int32_t>(valueOf(slider(P::warpPose, 10363)));
    w.FadeWaves = static_cast<int32_t>(valueOf(slider(P::warpPose, 10364)));
    w.SpherifyCustomWidth = valueOf(slider(P::warpPose, 10365));
    w.SpherifyCustomHeight = valueOf(slider(P::warpPose, 10366));
}

// Copies a pose into the controls and never writes to the pose. The order counts: menus first,
// then updateDistributionControls, which picks labels and ranges from them and may fill in start
// values, and last the pose's own values, which replace those. A warp pose has its own branch and
// returns early.
void LumiAnimControlPanel::loadPoseValues(AnimTrackSegment* seg) {
    auto* pose = dynamic_cast<AnimPose*>(seg);
    if (pose == nullptr) return;
    // A pose whose first element is a camera has no values to show here. The count is tested first
    // because front() on an empty list is undefined.
    if (pose->elementCount() > 0 && pose->elementCaches().front() != nullptr &&
        pose->elementCaches().front()->camera() != nullptr)
        return;
    if (WarpInstance* w = pose->warp()) {
        // A warp pose offers no parent menu. Its reset button gets another name because
        // onPoseCommand fits the warp to the object track above when command 10076 comes from a
        // warp track.
        showControl(control(P::advanced, kPoseParentId), false);
        if (auto* b = dynamic_cast<vlButton*>(control(P::advanced, 10076)))
            b->setName("Auto Set Values");
        // Style and Axis go to both the Easy and the Advanced menu, so either mode shows the same
        // warp. A GlobLoc of 3 is shown as item 1.
        for (auto [pane, id, v] :
             {std::tuple{P::warpPose, 10348, w->Style},
              std::tuple{P::easyWarpPose, 10343, w->Style}, std::tuple{P::warpPose, 10349, w->Axis},
              std::tuple{P::easyWarpPose, 10344, w->Axis},
              std::tuple{P::warpPose, 10350, w->GlobLoc == 3 ? 1 : w->GlobLoc},
              std::tuple{P::warpPose, 10351, w->WhatToWarp}})
            if (vlMenu* m = menu(pane, id)) m->selectId(v);
        // Reverses the scaling of readWarpSettings: stored limits of 40 show as 80, and a stored
        // smoothing of 0.25 shows as 25.
        for (auto [pane, id, v] : {std::tuple{P::warpPose, 10352, w->Amount},
                                   std::tuple{P::easyWarpPose, 10345, w->Amount},
                                   std::tuple{P::warpPose, 10353, 2 * w->Limits},
                                   std::tuple{P::easyWarpPose, 10346, 2 * w->Limits},
                                   std::tuple{P::warpPose, 10354, 100 * w->Smoothing},
                                   std::tuple{P::easyWarpPose, 10347, 100 * w->Smoothing},
                                   std::tuple{P::warpPose, 10358, w->Direction},
                                   std::tuple{P::warpPose, 10359, w->Rotation},
                                   std::tuple{P::warpPose, 10360, w->WaveLength},
                                   std::tuple{P::warpPose, 10361, 100 * w->Propagation},
                                   std::tuple{P::warpPose, 10363, double(w->NumWaves)},
                                   std::tuple{P::warpPose, 10364, double(w->FadeWaves)},
                                   std::tuple{P::warpPose, 10365, w->SpherifyCustomWidth},
                                   std::tuple{P::warpPose, 10366, w->SpherifyCustomHeight}})
            setValue(slider(pane, id), v);
        const double centre[3] = {w->Center.x, w->Center.y, w->Center.z};
        for (int i = 0; i < 3; ++i)
            if (auto* c = dynamic_cast<vlCapEd*>(control(P::warpPose, 10355 + i)))
                if (c->field() != nullptr) c->field()->setDouble(centre[i]);
        setChecked(checkbox(P::warpPose, 10362), w->UseRippleControls);
        // Only styles 12 and 13 use the wave controls. Two of them, 10363 and 10364, also need the
        // ripple box checked, and the custom width and height need style 16. This is why
        // onPoseCommand loads the pose again after a change of the style or of that box.
        const bool wave = w->Style == 12 || w->Style == 13;
        for (int32_t id : {10360, 10361, 10362})
            enableControl(control(P::warpPose, id), wave);
        for (int32_t id : {10363, 10364})
            enableControl(control(P::warpPose, id), wave && w->UseRippleControls);
        for (int32_t id : {10365, 10366})
            enableControl(control(P::warpPose, id), w->Style == 16);
        return;
    }
    showControl(control(P::advanced, kPoseParentId), true);
    showParentIn(menu(P::advanced, kPoseParentId), *pose);
    if (auto* b = dynamic_cast<vlButton*>(control(P::advanced, 10076))) b->setName("Reset Pose");
    AnimPoseSettings& s = pose->poseSettings;
    setChecked(checkbox(P::objectPose, 10190), s.moveToCenter);
    setValue(slider(P::objectPose, 10191), s.spread);
    setValue(slider(P::easyObjectPose, 10195), s.spread);
    for (int i = 0; i < 3; ++i)
        setChecked(checkbox(P::objectPose, 10192 + i), s.spreadXYZ[i]);
    for (auto [pane, id] : {std::pair{P::objectPose, 10196}, std::pair{P::easyObjectPose, 10197}})
        if (vlMenu* m = menu(pane, id)) m->selectId(shuffleItemOf(s.shuffleType));
    // Older files store "none" as 0 and an action as the path action "None": shown as the menus'
    // "None" and "Hold Still", the pose left as it is (showing a pose never changes it).
    int32_t shape = s.distributeType == 0 ? 10205 : s.distributeType;
    int axis = 0;
    // Splits a stored ring or filled type into menu item and axis: 10217 lies between 10215 and
    // 10218, so it becomes item 10215 with axis 2. The upper bound keeps the groups apart, as
    // 10219 is a base of its own. For other shapes the axis stays 0.
    for (int32_t base : {10211, 10215, 10219, 10223}) {
        if (shape > base && shape <= base + 3) {
            axis = shape - base;
            shape = base;
        }
    }
    if (vlMenu* m = menu(P::objectPose, 10204)) m->selectId(shape);
    const int32_t actionShown =
        pose->pathAction.actionType == 10156 ? 10282 : pose->pathAction.actionType;
    if (vlMenu* m = menu(P::poseMotion, 10281)) m->selectId(actionShown);
    if (vlMenu* m = menu(P::objectPose, 10240)) m->selectId(s.distributeMenu2);
    // Both menus are already selected, since this call reads them. Defaults are off, yet a change
    // of shape can still write start values, so the pose's values have to be set after it.
    updateDistributionControls(false, false);
    for (int i = 0; i < 3; ++i) {
        vlCheckbox* c = checkbox(P::objectPose, 10208 + i);
        // The stored axis has the last word over what the call above left in the boxes: exactly
        // one is checked when there is an axis, and all are hidden when there is none.
        showControl(c, axis != 0);
        if (axis != 0) setChecked(c, axis == i + 1);
    }
    setValue(slider(P::objectPose, 10236), s.distributeSize);
    setValue(slider(P::objectPose, 10237), s.distributeParam1);
    // Both values are needed for a ring, whose slider shows a range.
    setValues(slider(P::objectPose, 10238), s.distributeParam2, s.distributeParam2b);
    if (vlMenu* m = menu(P::objectPose, 10239)) m->selectId(s.distributeMenu1);
    // Selected a second time because the spread case of updateDistributionControls may have moved
    // this menu to its start facing.
    if (vlMenu* m = menu(P::objectPose, 10240)) m->selectId(s.distributeMenu2);
    setChecked(checkbox(P::objectPose, 10241), s.distributeCheck1);
    setValue(slider(P::objectPose, 10256), s.randomizeDistance);
    setValue(slider(P::easyObjectPose, 10260), s.randomizeDistance);
    for (int i = 0; i < 3; ++i)
        setChecked(checkbox(P::objectPose, 10257 + i), s.randomizeXYZ[i]);
    setChecked(checkbox(P::objectPose, 10263), s.moveXYZ);
    // The distance slider and the pointer take turns with the X, Y and Z fields, depending on
    // whether the move is typed in.
    showControl(slider(P::objectPose, 10267), !s.moveXYZ);
    showControl(direction(), !s.moveXYZ);
    for (int32_t id : {10264, 10265, 10266, anim_part::kMoveXCaption, anim_part::kMoveYCaption,
                       anim_part::kMoveZCaption})
        showControl(control(P::objectPose, id), s.moveXYZ);
    setValue(slider(P::objectPose, 10267), s.moveDistance);
    setValue(slider(P::easyObjectPose, 10268), s.moveDistance);
    if (vlDirection* d = direction()) {
        d->setAngles(s.moveDirection[0], s.moveDirection[1]);
        // The typed numbers aren't stored in the pose. They are worked out again from the
        // direction and the distance: a direction of 0, 0.6, 0.8 and a distance of 5 show Y as 3
        // and Z as 4.
        if (s.moveXYZ) {
            double v[3] = {0, 0, 0};
            d->direction(&v[0], &v[1], &v[2]);
            for (int i = 0; i < 3; ++i)
                if (vlEditField* f = field(P::objectPose, 10264 + i))
                    f->setDouble(v[i] * s.moveDistance);
        }
    }
    auto set3 = [this](AnimPaneId pane, int32_t id, const double v[3]) {
        if (vlAxisDial* d = dial(pane, id)) d->setValues(v[0], v[1], v[2]);
    };
    set3(P::objectPose, 10261, s.localScale);
    set3(P::objectPose, 10262, s.globalScale);
    set3(P::objectPose, 10275, s.globalCenterRotation);
    set3(P::objectPose, 10276, s.localCenterRotation);
    // The Easy pane has one rotation dial, which mirrors the local rotation, not the global one.
    set3(P::easyObjectPose, 10277, s.localCenterRotation);
    // Pose action values.
    const AnimPathAction& a = pose->pathAction;
    setValues(slider(P::poseMotion, 10295), a.startTime, a.endTime);
    if (vlDirectionKnob* k = knob(P::poseMotion, 10296)) k->setAngle(a.amount[0]);
    const bool offset = a.actionType == 10291;
    // Follows the slots of readPoseAction: a distance action keeps its angle in amount[0] and its
    // distance in amount[1], while a rate sits in amount[0]. For action 10293 with amounts 30 and
    // 80 the knob shows 30 and the slider 80.
    setValue(slider(P::poseMotion, 10297),
             offset || a.actionType >= 10292 ? a.amount[1] : a.amount[0]);
    // An offset has two values on each of its sliders, so the single value set above is replaced
    // by the pair.
    if (offset) {
        setValues(slider(P::poseMotion, 10297), a.amount[1], a.amount[4]);
        setValues(slider(P::poseMotion, 10298), a.amount[2], a.amount[5]);
        setValues(slider(P::poseMotion, 10299), a.amount[3], a.amount[6]);
    }
    setChecked(checkbox(P::poseMotion, 10300), a.useCommonCenter);
    // Visibility.
    if (vlMenu* m = menu(P::poseVisibility, 10304))
        m->selectIndex(std::clamp(static_cast<int>(pose->vis.visType), 0, 3));
    setValues(slider(P::poseVisibility, 10309), pose->vis.startTime, pose->vis.endTime);
    const int32_t vis = selectedIdOf(menu(P::poseVisibility, 10304));
    enableControl(slider(P::poseVisibility, 10309), vis != 10305 && vis != 10306);
    // Fragmentation.
    const FragmentationParams& frag = pose->fragmentation();
    setChecked(checkbox(P::poseFragmentation, 10314), frag.Enabled);
    const double fragValues[4] = {double(frag.SliceIncrease), frag.CenterOffset.x,
                                  frag.CenterOffset.y, frag.CenterOffset.z};
    for (int i = 0; i < 4; ++i)
        if (auto* c = dynamic_cast<vlCapEd*>(control(P::poseFragmentation, 10316 + i)))
            if (c->field() != nullptr) c->field()->setDouble(fragValues[i]);
    if (vlMenu* m = menu(P::poseFragmentation, 10320)) m->selectId(frag.SolidMtlIdx);
}

// Exactly one of the three panes is left visible when it is given one of them; the tab commands of
// onPoseCommand rely on this.
void LumiAnimControlPanel::showActionPane(AnimPaneId shown) {
    for (P p : {P::poseMotion, P::poseVisibility, P::poseFragmentation})
        showControl(pane(p), p == shown);
}

// Returns true for each id it knows, even if there was no pose to edit, and false for the rest. A
// slider or field first sends kPreEdit, at which the undo level is taken while the pose is still
// unchanged; the events after it write the values. Taking the level later would make Undo return
// to a half-made edit.
bool LumiAnimControlPanel::onPoseCommand(vlEvent& event) {
    const int32_t id = event.id;
    const int32_t value = event.value;
    LumiTrackManager* m = trackManager();
    moveMarkerToSegment();
    // Tabs of the pose action panes.
    if (id == 10279 || id == 10311) {
        showActionPane(P::poseVisibility);
        return true;
    }
    if (id == 10280 || id == 10303) {
        showActionPane(P::poseFragmentation);
        return true;
    }
    if (id == 10301 || id == 10310) {
        showActionPane(P::poseMotion);
        return true;
    }
    // These ids are taken as handled and change nothing.
    if (id == 10278 || id == 10302 || id == 10312 || id == 10092) return true;
    if (id == kPoseParentId) {
        applyParentChoice(event, true);
        return true;
    }
    if (id == 10330 || id == 10331) {
        takeTracksCheckpoint();
        onPresetMenu(event, id);
        return true;
    }
    if (id == 10313) {
        // A preset applied splits the track again: the level holds the scene before it.
        LumiTrackManager* tracks = trackManager();
        // The level lives until the end of this block and so spans the whole preset command.
        UndoAction level(UndoAction::Level::content,
                         tracks != nullptr ? tracks->mainScene() : nullptr);
        onFragmentationPresetMenu(event);
        return true;
    }
    LumiTrackControl* row = nullptr;
    int index = -1;
    // Lists the Advanced controls that readPoseSettings reads. The Easy copies, such as 10195 and
    // 10260, are left out, because that method would not see their values.
    const bool positioning = (id >= 10190 && id <= 10194) || id == 10196 || id == 10204 ||
                             (id >= 10208 && id <= 10210) || (id >= 10236 && id <= 10241) ||
                             (id >= 10256 && id <= 10259) || (id >= 10261 && id <= 10267) ||
                             id == 10269 || id == 10275 || id == 10276;
    if (positioning) {
        // A new shape changes the labels, ranges and start values, so the controls must be
        // refitted before they are read into the pose below.
        if (id == 10204) updateDistributionControls(true, false);
        // Menus send no pre-edit notice: their edit takes its level here.
        const bool isMenu = id == 10196 || id == 10204 || id == 10239 || id == 10240;
        if (value == kPreEdit || isMenu) takeTracksCheckpoint();
        // The control has not changed yet, so there is nothing to store.
        if (value == kPreEdit) return true;
        AnimPose* pose = currentPose(&row, &index);
        if (pose == nullptr) return true;
        // Works on a copy of the pose's settings and hands it over whole through setPoseSettings.
        // Starting from the copy keeps values that have no control, such as distributeSeed.
        AnimPoseSettings settings;
        settings.assign(pose->poseSettings);
        readPoseSettings(settings, id, value);
        // Swaps the sign 1 from readPoseSettings for the real seed. With a seed of 57 in the pose,
        // dragging the size slider gives 1 and then 57 again, so the order of the objects holds;
        // picking a shuffle item lets the 0 through.
        if (settings.shuffleSeed != 0) settings.shuffleSeed = pose->poseSettings.shuffleSeed;
        if (settings.randomizeSeed != 0) settings.randomizeSeed = pose->poseSettings.randomizeSeed;
        pose->setPoseSettings(settings);
        segmentChanged(row, index);
        syncTimeMarker();
        // Checkbox 10263 decides between pointer and typed fields, so the controls are loaded
        // again to show the right set.
        if (id == 10263) loadPoseValues(pose);
        return true;
    }
    if (id == 10281 || (id >= 10295 && id <= 10300) || id == 10304 || id == 10309) {
        const bool visibility = id == 10304 || id == 10309;
        if (id == 10281 || id == 10304) {
            // Comes before the values are read, so that the new action's start values are the ones
            // stored. Only the action menu asks for defaults; a change of visibility must not
            // reset the action.
            updateDistributionControls(false, id == 10281);
            takeTracksCheckpoint();
        }
        if (value == kPreEdit) {
            // The two menus have taken their level just above, and a second one would split the
            // edit into two undo steps.
            if (id != 10281 && id != 10304) takeTracksCheckpoint();
            return true;
        }
        AnimPose* pose = currentPose(&row, &index);
        if (pose == nullptr) return true;
        if (visibility) {
            AnimVis vis;
            vis.assign(pose->vis);
            readPoseVisibility(vis, id);
            pose->setVis(vis);
        } else {
            AnimPathAction action;
            action.assign(pose->pathAction);
            // Cleared here so that readPoseAction alone decides: it sets 1 when the action was
            // picked and leaves 0 otherwise.
            action.randomSeed = 0;
            readPoseAction(action, id);
            pose->setPathAction(action);
        }
        segmentChanged(row, index);
        evaluateAtCurrentFrame();
        syncTimeMarker();
        refreshPreview(1);
        return true;
    }
    if (id == 10314 || id == 10315 || (id >= 10316 && id <= 10320)) {
        if (value == kPreEdit) return true;
        AnimPose* pose = currentPose(&row, &index);
        if (pose == nullptr) return true;
        // For the four number fields only an event with the value 0 goes on to the split; their
        // other events change nothing.
        if (id >= 10316 && id <= 10319 && value != 0) return true;
        // A split makes and deletes objects: the action's level holds the scene's objects and
        // tracks before it, so one Undo takes the pieces away and gives the whole objects back.
        // The dialog's Apply (10314 with 1) is a step of the "Options..." action around it.
        SceneX* scene = trackManager() != nullptr ? trackManager()->mainScene() : nullptr;
        // Optional because the dialog's Apply takes no level of its own. It is declared at this
        // height so that the level is still open when rebuildTrackFragments runs at the end of the
        // block.
        std::optional<UndoAction> level;
        if (id == 10315) {
            level.emplace(UndoAction::Level::contentWhenKept, scene);
            // Cleared before the dialog opens. An Apply inside it comes back into this method as
            // 10314 with a value and sets the flag, which is then looked at once the dialog has
            // closed.
            fragmentsApplied_ = false;
        } else if (id != 10314 || value == 0) {
            level.emplace(UndoAction::Level::content, scene);
        } else {
            fragmentsApplied_ = true;
        }
        // A reference into the pose, not a copy: whatever is written to it below has changed the
        // segment at once.
        FragmentationParams& frag = pose->fragmentation();
        if (id == 10315) {
            // "Options...": the fragmentation dialog edits the segment's record in place; its
            // Apply and Cancel rebuild through command 10314 while it is open.
            const bool build = editFragmentationOptions(row, frag);
            // Kept also when the dialog ended without work left to do but Apply had already split
            // the objects, since the scene has changed in that case too.
            if (build || fragmentsApplied_) level->keep();
            if (!build) return true;
        } else if (id == 10314) {
            // With the value 0 the user clicked the box, so the box decides. Otherwise the record
            // decides, as the dialog has already edited it, and the box is made to follow.
            frag.Enabled =
                value == 0 ? checked(checkbox(P::poseFragmentation, 10314)) : frag.Enabled;
            setChecked(checkbox(P::poseFragmentation, 10314), frag.Enabled);
        } else if (id >= 10316) {
            double v[4] = {0, 0, 0, 0};
            for (int i = 0; i < 4; ++i)
                if (auto* c = dynamic_cast<vlCapEd*>(control(P::poseFragmentation, 10316 + i)))
                    if (c->field() != nullptr) v[i] = c->field()->doubleValue();
            // Cuts towards zero, so 3.9 becomes 3 and -3.9 becomes -3. The material index is held
            // within 1 to 6 whatever the menu returns.
            frag.SliceIncrease = static_cast<int32_t>(std::trunc(v[0]));
            frag.CenterOffset.x = v[1];
            frag.CenterOffset.y = v[2];
            frag.CenterOffset.z = v[3];
            frag.SolidMtlIdx = std::clamp(selectedIdOf(menu(P::poseFragmentation, 10320)), 1, 6);
        }
        // Every segment of the track gets the same settings, so this comes before the rebuild,
        // which works on the objects of the track and not on one segment.
        if (row != nullptr && row->track() != nullptr)
            row->track()->setFragmentationOfAllSegments(frag);
        rebuildTrackFragments(row);
        return true;
    }
    if (id >= 10348 && id <= 10366) {
        // Warp menus send no pre-edit notice either.
        if (value == kPreEdit || id <= 10351) takeTracksCheckpoint();
        if (value == kPreEdit) return true;
        AnimPose* pose = currentPose(&row, &index);
        // Each of these is checked because the command goes by id alone: the current segment may
        // by now be a pose that has no warp.
        if (pose == nullptr || row == nullptr || row->track() == nullptr ||
            row->track()->trackType() != AnimTrack::kWarpTrack || pose->warp() == nullptr)
            return true;
        readWarpSettings(*pose->warp());
        // The warp was edited in place, so the track has to be worked out anew from it before the
        // scene is evaluated.
        row->track()->recomputeAll(*pose->warp());
        if (id == 10348 || id == 10362) loadPoseValues(pose);
        evaluateAtCurrentFrame();
        refreshPreview(0);
        return true;
    }
    // Three strengths of reset: 10073 clears just the tweaks, 10076 also the settings and the
    // action, and 10078 in addition puts the elements back to the centre of their bounds and
    // removes the parent.
    if (id == 10073 || id == 10076 || id == 10078) {
        takeTracksCheckpoint();
        if (!currentSegment(&row, &index, nullptr) || m == nullptr ||
            m->timelineControl() == nullptr)
            return true;
        LumiMultiTrackControl* rows = m->timelineControl();
        // Remembers the last object track passed on the way down the rows, so a warp track is
        // fitted to the nearest one above it. It stays null until the first object track.
        AnimTrack* objectTrackAbove = nullptr;
        for (int r = 0; r < rows->rowCount(); ++r) {
            LumiTrackControl* each = rows->row(r);
            AnimTrack* track = each->track();
            if (track != nullptr && track->trackType() == AnimTrack::kObjectTrack)
                objectTrackAbove = track;
            for (int b = 0; b < each->barCount(); ++b) {
                LumiTrackSegmentControl* bar = each->segmentControl(b);
                auto* pose = bar != nullptr ? dynamic_cast<AnimPose*>(bar->segment()) : nullptr;
                // Acts on each selected pose in the timeline, not only on the current one whose
                // values the panel shows.
                if (pose == nullptr || !bar->isSelected()) continue;
                // On a warp track "Reset Pose" fits the warp to the object track above it.
                if (id == 10076 && track != nullptr &&
                    track->trackType() == AnimTrack::kWarpTrack && pose->warp() != nullptr) {
                    // Without an object track above there is nothing to fit to; the warp then
                    // keeps its values and is only recomputed.
                    if (objectTrackAbove != nullptr)
                        fitWarpToTrack(*pose->warp(), *objectTrackAbove, 0);
                    track->recomputeAll(*pose->warp());
                    m->recomputeTrack(track, b);
                    // A fitted warp must not go on to the general reset below, which is meant for
                    // the settings of object poses.
                    continue;
                }
                if (id != 10073) {
                    pose->resetSettings();
                    pose->pathAction.reset();
                }
                if (id == 10078) {
                    pose->resetElementsToBoundsCentre();
                    // An empty handle stands for no parent. The pose's own matrix and flag are
                    // passed back so that only the parent changes.
                    const NameHandle none;
                    pose->setParent(&none, pose->parentMatrix(), pose->parentFlag());
                }
                pose->clearTweaks();
                m->recomputeTrack(each->track(), b);
            }
        }
        // The loop may have reset the pose on show, so its values are put back into the controls.
        if (AnimPose* pose = currentPose(&row, &index)) {
            loadPoseValues(pose);
            updateDistributionControls(false, false);
        }
        evaluateAtCurrentFrame();
        refreshPreview(1);
        return true;
    }
    return false;
}

// The fragmentation dialog on the record, for the track's objects at the current frame: true
// when the fragments still have to be built from what it left in the record.
bool LumiAnimControlPanel::editFragmentationOptions(LumiTrackControl* row,
                                                    FragmentationParams& frag) {
    LumiTrackManager* m = trackManager();
    LumiObjectManager* objectsManager = objectManager();
    if (m == nullptr || row == nullptr || objectsManager == nullptr) return false;
    std::vector<Object*> objects;
    m->trackMembersAtFrame(row, objects, m->sceneCurrentFrame());
    // A result of 0 means that the caller has to build the fragments.
    const bool build = objectsManager->showFractureDialog(objects, frag) == 0;
    // The caller returns early when there is nothing to build and never reaches its own copying
    // step, so the record the dialog left is spread over the segments here.
    if (!build && row->track() != nullptr) row->track()->setFragmentationOfAllSegments(frag);
    return build;
}

// After a change of the fragmentation settings: the track's objects at the current frame split
// again, the timeline selection kept, and the scene shown at the frame.
void LumiAnimControlPanel::rebuildTrackFragments(LumiTrackControl* row) {
    // The steps have a fixed order: note the current segment and the selection, gather the
    // objects, rebuild, find the row again, restore the selection, then recompute. The rebuild
    // replaces the rows, so what is noted must be plain positions and not pointers to rows or
    // bars.
    LumiTrackManager* m = trackManager();
    if (m == nullptr || row == nullptr) return;
    int currentRow = -1;
    int currentBar = -1;
    m->firstCurrentSegmentPosition(&currentRow, &currentBar);
    m->captureTimelineSelection();
    std::vector<Object*> objects;
    m->trackMembersAtFrame(row, objects, m->sceneCurrentFrame());
    if (LumiObjectManager* objectsManager = objectManager()) {
        // Read while the row still exists. The track is what identifies the new row afterwards,
        // when the old row pointer must no longer be used.
        const AnimTrack* track = row->track();
        objectsManager->rebuildFragments(objects, false);
        // The rebuild makes the timeline's rows again: the edited track's row is a new one (none
        // recomputes every track).
        row = rowShowing(*m, track);
        m->restoreTimelineSelection();
        m->recomputeTracks(row);
        objectsManager->finishObjectCreation(true, true);
    } else {
        // Without an object manager nothing is rebuilt, so the rows are the same ones and the row
        // passed in can still be used.
        m->restoreTimelineSelection();
        m->recomputeTracks(row);
    }
    // The segment being edited stays the current one, for the next edit of the panel.
    if (m->firstCurrentSegmentPosition(nullptr, nullptr) == nullptr && currentRow >= 0)
        if (LumiTrackControl* again = m->trackRowAt(currentRow))
            if (LumiTrackSegmentControl* bar = again->segmentControl(currentBar)) {
                // Reached only if no segment is current after the restore and there was one
                // before. It goes by position, so it finds the same segment as long as rows and
                // bars have kept their order.
                bar->select(true);
                bar->setCurrent(true);
            }
    evaluateAtCurrentFrame();
}
