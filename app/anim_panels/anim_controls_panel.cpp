/*
 * Builds the animation controls panel from tables of panes and controls, and shows the panes that
 * suit the selected time line segment. Construction fills an index keyed by pane and id, and later
 * lookups go through that index. Commands are routed by id to the pose, transition, easy or camera
 * transition handlers. A refresh copies the stored mode into the Easy and Advanced boxes, then
 * finds the segment, loads its values, and switches panes and captions. The boxes are the mode
 * that layout and pane choice read, so they must be set before either runs.
 */
#include "app/anim_panels/anim_controls_panel.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "anim/anim_pose.h"
#include "anim/anim_track.h"
#include "anim/anim_transition.h"
#include "anim/element_cache.h"
#include "anim/track_segment.h"
#include "app/anim_panels/anim_controls_key.h"
#include "app/anim_panels/anim_controls_values.h"
#include "app/controls/lumi_timeline_controls.h"
#include "app/dialogs/lumi_prompts.h"
#include "core/alert_message.h"
#include "core/dyn_array.h"
#include "project/lumi_scene_manager.h"
#include "scene/scene_x.h"
#include "scene/undo_checkpoints.h"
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
#include "toolkit/controls/vl_fill.h"
#include "toolkit/controls/vl_menu.h"
#include "toolkit/controls/vl_picture_button.h"
#include "toolkit/controls/vl_rotation.h"
#include "toolkit/controls/vl_scale.h"
#include "toolkit/controls/vl_slider.h"
#include "toolkit/ui_string_source.h"
#include "toolkit/vl_alert.h"

namespace {

// The kind caption's help for each kind of segment: title, then body.
struct KindHelp {
    // The search key of setKindHelp. A kind without a row here would leave the caption with the
    // help of whichever segment was shown before.
    AnimSegmentKind kind;
    const char* title;
    // Lines are broken by hand with \r, in title and body alike, so an edited sentence needs its
    // breaks placed again.
    const char* body;
};
// One row for each of the six kinds that segmentKind can return, so a lookup with its result finds
// a row.
constexpr KindHelp kKindHelp[] = {
    {AnimSegmentKind::objectPose, "An Object Pose sets the position\rof all objects on a track.",
     "Select a pose in the time line then\rmove the objects by adjusting the\rcontrols in the "
     "Animation Controls\rpanel.\r\rDouble click in the time line to\rcreate a new pose."},
    {AnimSegmentKind::warpPose, "Animate from one warp pose to another.",
     "When animating warps, use the Set Warp\rTarget button to choose where the warp\rshould look "
     "its best. Like where the objects\rare together at their final \"target\" state.\r\rFor "
     "instance, if a group of letters start\roff screen and fly to center screen, move\rthe Time "
     "Marker to the point when they\rland at center screen then click the Set\rWarp Target "
     "button."},
    {AnimSegmentKind::cameraPose, "A Camera Pose sets the position\rand view angle of the camera.",
     "Create a pose in the time line then \rmanipulate the camera by dragging\rin the 3D Preview "
     "window.\r\rDouble click in the time line to\rcreate a new pose."},
    {AnimSegmentKind::objectTransition,
     "An Object Transition controls the\rpaths which objects move along\rwhen traveling from one "
     "pose to\rthe next.",
     "A transition is automatically\rcreated between two poses on\rthe time line.\r\rChange the "
     "length of a transition\rby dragging one of its ends.\r\rMaking the transition "
     "shorter\rmakes the objects move faster.\r\rYou can create \"jumps\" in the\rmotion by "
     "dragging two poses\runtil they touch.\r\rHold the Shift key when dragging\rthe line between "
     "two touching poses\rto bring the transition back."},
    {AnimSegmentKind::warpTransition,
     "A Warp Transition controls\rthe blending from one warp\rpose to the next.",
     "A transition is automatically\rcreated between two poses.\r\rChange the length of a "
     "transition\rby dragging one of its ends.\r\rMaking the transition shorter\rmakes the warp "
     "change faster."},
    {AnimSegmentKind::cameraTransition,
     "A Camera Transition is the path\rthe camera moves along when\rgoing from one pose to the "
     "next.",
     "A transition is automatically\rcreated between two poses.\r\rChange the length of a "
     "transition\rby moving the poses on either side.\r\rMaking the transition shorter\rmakes the "
     "camera move faster.\r\rYou can create \"cuts\" by dragging\rtwo poses until they "
     "touch.\r\rHold the Shift key when dragging\rthe line between two touching poses\rto bring "
     "the transition back."},
};

// The camera transition pane's help as a camera or a warp transition shows it; a null body
// leaves the body the control had.
struct PaneHelp {
    // The id is looked up in the camera transition pane, so a row for a control in another pane
    // would have no effect.
    int32_t id;
    const char* cameraTitle;
    const char* cameraBody;
    const char* warpTitle;
    // The warp variant may be null while the camera variant is set, as in the rows for 10127 and
    // 10130, where the warp version changes the title alone.
    const char* warpBody;
};
constexpr const char* kStraightPath =
    "A value of 0 gives you straight path.\rHigher values give you curved path.";
// Applied row by row whenever the shared pane is shown in Advanced mode, because the same controls
// serve both camera and warp transitions.
constexpr PaneHelp kCameraTransitionHelp[] = {
    {anim_part::kTimingCaption,
     "These controls adjust how the\rcamera speeds up and slows down\rduring the transition.",
     "Set poses to control the\rmovement of the camera.\r\rThe length of the camera "
     "transition\rsets the time it takes for the\rcamera to move between poses.\r\rIf you need "
     "the camera to move\rfaster, make the transition shorter.",
     "Controls how the warp blending speeds\rup or slows down between warp poses.", nullptr},
    {anim_part::kPathCaption, "These controls adjust the shape\rof the camera's path.",
     "Changes will affect only the\rselected transition segment,\rnot the entire path.",
     "Sets how smoothly the warp\rparameters change.\r\rA setting of 0 creates linear\rblending "
     "from pose to pose.\r\rA setting of 100 creates smooth\rtransitions between poses.",
     nullptr},
    {10150, "Sets the start ease and end ease for the\rselected transition.",
     "The line represents the duration of the\rtransition segment.\r\rThe white arrow sets how "
     "long it takes the\rmove to ramp up to full speed.\r\rThe black arrow sets how long it takes "
     "the\rmove to slow down from full speed as it gets\rto the next pose.",
     "Sets the start ease and end ease for the\rselected transition.",
     "The line represents the duration\rof the transition segment.\r\rThe white arrow sets how "
     "long\rit takes the warp to start changing.\r\rThe black arrow sets how long\rit takes the "
     "warp to finish changing\ras it gets to the next pose."},
    {10152, "Sets how extreme the ease is.",
     "0 produces no ease. The move starts and\rstops with no acceleration.\r\r100 produces a lot "
     "of ease, where the move\rstarts and stops very slowly.\r\r50 is a typical, gentle ease.",
     "Sets how extreme the ease is.",
     "0 produces no Ease. Warp blending\rstarts and stops abruptly.\r\r100 produces a lot of "
     "Ease, where\r the warp blending starts and stops\rvery slowly, but changes quickly\rin the "
     "center of the transition.\r\r50 is a typical, gentle ease."},
    {10127, "Adds smoothing to the beginning of the\rtransition segment.", kStraightPath,
     "Adds smoothing to the beginning\rof the transition segment.", nullptr},
    {10130, "Adds smoothing to the end of the\rtransition segment.", kStraightPath,
     "Adds smoothing to the end\rof the transition segment.", nullptr},
};

// The title, and the body unless it is null.
void setHelp(vlWindow* w, const char* title, const char* body) {
    // A row whose control was not built is passed over, so the help tables may name ids that the
    // pane lacks.
    if (w == nullptr) return;
    if (body != nullptr) w->setTooltipText(body, false);
    w->setTooltip(title, false);
}

constexpr const char* kDescription =
    "This panel contains all of the controls for\rposing and moving objects, and warping\r"
    "objects.";
constexpr const char* kHint =
    "Setting Camera poses must be done in the\r3D preview window.\r\rObjects can be posed by "
    "dragging them in\rthe 3D preview window, but that's called\rtweaking and we recommend "
    "against that.";
// Heights of the content below the mode row. layoutPanes adds that row on top: 65 + 16 = 81 in
// Easy mode and 235 + 16 = 251 in Advanced mode.
constexpr int kEasyHeight = 65;
constexpr int kAdvancedHeight = 235;
constexpr int kModeRowHeight = 16;
// The Start and End fields hold at most 15 characters.
constexpr size_t kTimeTextLimit = 15;
// A proposed span after the track's last segment ends at most here.
constexpr int kProposalEndCap = 500;

// Not an owner: the constructor sets it as its last step and the destructor clears it.
LumiAnimControlPanel* gControlPanel = nullptr;
using anim_controls::P;

// Joins pane and id into one index key, so the same id can occur in several panes. The pane takes
// the upper 32 bits: pane number 2 with id 10127 gives 8589934592 + 10127 = 8589944719. The id
// goes through an unsigned type because a negative one would otherwise spread its sign into the
// pane bits.
uint64_t key(AnimPaneId pane, int32_t id) {
    return (static_cast<uint64_t>(pane) << 32) | static_cast<uint32_t>(id);
}

// The tables give position and size while vlRect takes edges: 83, 1, 75, 16 becomes left 83, top
// 1, right 158, bottom 17.
vlRect rectOf(int x, int y, int w, int h) {
    return vlRect(x, y, x + w, y + h);
}

vlColor colourOf(AnimColour c) {
    const AnimRgb rgb = animColour(c);
    return vlColor(rgb.r, rgb.g, rgb.b, 0);
}

// The catalogue text wins, then the table's own label, then an empty string. The result is
// therefore not null, and callers hand it to controls unchecked.
const char* labelOf(const AnimControlEntry& entry) {
    if (entry.catalogue > 0) {
        if (const char* text = catalogueString(entry.catalogue)) return text;
    }
    return entry.label != nullptr ? entry.label : "";
}

// A control that must exist once built: construction stops with the standard exception.
template <class T>
T* required(T* p) {
    // Also catches an empty pointer that is no allocation failure, such as a control kind for
    // which buildControl made nothing.
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

}  // namespace

// The answer goes into a separate string first, so a cancelled prompt leaves the caller's text as
// it was.
bool AnimControlPrompts::askName(std::string& text) {
    std::string answer;
    if (!askTextInput(hostWindowOf(animControlPanel()),
                      "Enter Preset Name:", "Enter Preset Name:", -1, text, answer))
        return false;
    text = answer;
    return true;
}

// An answer other than 0 counts as a no, whatever position or code it stands for.
bool AnimControlPrompts::askYesNo(const char* question) {
    const char* const buttons[] = {"Yes", "No"};
    // The question service answers with the button's position: 0 is "Yes".
    return askTimelineQuestion(question, buttons, 2) == 0;
}

void AnimControlPrompts::notice(const char* text) {
    alertMessage(text, nullptr);
}

// Returns a pointer into the same text, so it is valid no longer than the text is. "  Warp Timing"
// yields "Warp Timing", but a text of nothing except spaces comes back whole instead of empty.
// Tabs are not skipped.
const char* skipLeadingSpaces(const char* text) {
    if (text == nullptr) return text;
    const char* p = text;
    while (*p == ' ')
        ++p;
    return *p == 0 ? text : p;
}

// Null until a panel has finished constructing, and again once the registered panel is destroyed,
// so callers have to check it.
LumiAnimControlPanel* animControlPanel() {
    return gControlPanel;
}

// --- construction ---

LumiAnimControlPanel::LumiAnimControlPanel(const vlRect& bounds, vlWindow* parent,
                                           LumiTrackManager* manager)
    : vlPanelChild(bounds, parent, "AnimControls", true, false, false, false, false),
      manager_(manager) {
    create();
    setDescription(kDescription);
    setHint(kHint);
    // Read once, before the boxes exist. From here on isAdvanced takes the mode from the boxes, so
    // they have to be made and set before layoutPanes runs below.
    const bool advanced = advancedSetting();
    easyBox_ = std::make_unique<vlCheckbox>(rectOf(15, 1, 50, 16), this,
                                            catalogueString(272) ? catalogueString(272) : "Easy",
                                            kEasyId, false, false, nullptr, false);
    easyBox_->setTooltip("Show a limited set of controls", false);
    advancedBox_ = std::make_unique<vlCheckbox>(
        rectOf(83, 1, 75, 16), this, catalogueString(273) ? catalogueString(273) : "Advanced",
        kAdvancedId, false, false, nullptr, false);
    advancedBox_->setTooltip("Show the complete set of controls", false);
    setModeBoxes(advanced);

    // The creation order is the drawing order of overlapping siblings.
    buildPane(AnimPaneId::advanced);
    buildPane(AnimPaneId::easyConversion);
    buildPane(AnimPaneId::advancedConversion);
    buildPane(AnimPaneId::easyObjectPose);
    buildPane(AnimPaneId::easyCameraPose);
    buildPane(AnimPaneId::easyWarpPose);
    // The two column lists add their controls straight to the Advanced pane, which must already
    // exist. They are separate calls so that their controls come at a chosen place in the creation
    // order.
    buildControls(AnimPaneId::advanced, animPoseColumnEntries());
    buildPane(AnimPaneId::objectPose);
    buildPane(AnimPaneId::poseMotion);
    buildPane(AnimPaneId::poseVisibility);
    buildPane(AnimPaneId::poseFragmentation);
    buildPane(AnimPaneId::cameraPose);
    buildPane(AnimPaneId::warpPose);
    buildPane(AnimPaneId::easyTransition);
    buildPane(AnimPaneId::objectTransition);
    buildControls(AnimPaneId::advanced, animTransitionColumnEntries());
    buildPane(AnimPaneId::pathMotion);
    buildPane(AnimPaneId::pathVisibility);
    buildPane(AnimPaneId::cameraTransition);
    // Needs the finished index: buildTabOrders skips a control it cannot find, so a pane built
    // after this call would be missing from the keyboard order.
    buildTabOrders();
    rebuildPresetMenus();
    pane(AnimPaneId::advanced)->show();
    layoutPanes();
    // Registered last, so animControlPanel does not hand out a half-built panel, nor one whose
    // constructor threw.
    gControlPanel = this;
}

LumiAnimControlPanel::~LumiAnimControlPanel() {
    // A newer panel may have registered itself meanwhile; its entry must survive the end of this
    // one.
    if (gControlPanel == this) gControlPanel = nullptr;
    // The index holds plain pointers into controls_, so it is emptied before the controls go.
    byId_.clear();
    // Controls before the panes that hold them, the Advanced pane last.
    while (!controls_.empty())
        controls_.pop_back();
    // Counts down with the test before the decrement, since an unsigned index cannot go below 0:
    // with 17 panes the body sees 16 first and 0 last.
    for (size_t i = panes_.size(); i-- > 0;)
        panes_[i].reset();
}

// Builds the first table entry with this id together with its controls; an id without an entry
// builds nothing. A parent pane must have been built earlier, because it is fetched from panes_
// here.
void LumiAnimControlPanel::buildPane(AnimPaneId id) {
    for (const AnimPaneEntry& entry : animPaneEntries()) {
        if (entry.id != id) continue;
        vlWindow* parent = entry.parent == AnimPaneId::panel ? this : pane(entry.parent);
        auto p = std::make_unique<LumiAnimPane>(rectOf(entry.x, entry.y, entry.width, entry.height),
                                                parent);
        required(p.get());
        if (entry.visibleAfterBuild)
            p->show();
        else
            p->hide();
        paneOf_[p.get()] = id;
        // Stored before its controls are built, because buildControls fetches the parent window
        // through pane(id).
        panes_[static_cast<size_t>(id)] = std::move(p);
        buildControls(id, animControlEntries(id));
        return;
    }
}

// Takes ownership of a control and, when it has an id, makes it findable. The order of these calls
// matters twice: the destructor releases the controls in reverse, and the first one registered
// under a key keeps it.
void LumiAnimControlPanel::own(AnimPaneId paneId, int32_t id, AnimControlKind kind,
                               std::unique_ptr<vlWindow> w) {
    required(w.get());
    // try_emplace leaves an existing entry alone, so a second control with the same pane and id is
    // owned but not found by lookup. Id 0 marks parts that nobody looks up.
    if (id != 0) byId_.try_emplace(key(paneId, id), Built{paneId, kind, w.get()});
    controls_.push_back(std::move(w));
}

void LumiAnimControlPanel::buildControls(AnimPaneId paneId,
                                         std::span<const AnimControlEntry> entries) {
    vlWindow* parent = pane(paneId);
    // The table order is the creation order, and so also the drawing order where siblings overlap.
    for (const AnimControlEntry& entry : entries)
        buildControl(paneId, parent, entry);
}

void LumiAnimControlPanel::buildControl(AnimPaneId paneId, vlWindow* parent,
                                        const AnimControlEntry& entry) {
    using CK = AnimControlKind;
    namespace af = anim_flag;
    // The table columns change meaning with the kind: for an xyzField, minimum and maximum are the
    // caption's position, and for a picture button, value is the picture number. Check the case
    // here before editing a row.
    const vlRect r = rectOf(entry.x, entry.y, entry.width, entry.height);
    const char* label = labelOf(entry);
    std::unique_ptr<vlWindow> made;
    switch (entry.kind) {
        case CK::checkbox: {
            auto c = std::make_unique<vlCheckbox>(r, parent, label, entry.id,
                                                  (entry.flags & af::kBoxLeft) != 0, false, nullptr,
                                                  false);
            if ((entry.flags & af::kChecked) != 0) c->check();
            c->setPreNotifies(true);
            made = std::move(c);
            break;
        }
        case CK::caption:
        case CK::title: {
            // Titles are centred, and so are captions flagged as showing a choice; other captions
            // get 0 for both arguments. A background is passed only when the entry names a colour.
            const bool centred = entry.kind == CK::title || (entry.flags & af::kShowsChoice) != 0;
            const vlColor background = colourOf(entry.colour);
            // Titles and notes in the large bold font; a label beside its controls in the small
            // one its cell is cut to, as the labelled fields' captions beside it are.
            made = std::make_unique<vlCaption>(
                r, parent, label, centred ? 2 : 0, centred ? 1 : 0,
                entry.colour != AnimColour::none ? &background : nullptr,
                entry.colour != AnimColour::none, 0, 0, nullptr, 0);
            break;
        }
        case CK::button:
            made = std::make_unique<vlButton>(r, parent, label, entry.id, false, nullptr);
            break;
        case CK::menu: {
            auto m =
                std::make_unique<vlMenu>(r, parent, entry.id, false, false, false, nullptr, false);
            for (const AnimMenuItem& item : entry.items) {
                if (item.id == vlMenu::kSeparatorId)
                    m->addSeparator();
                else
                    m->addItem(item.text, item.id);
            }
            // Without one of these flags the menu keeps the title it was made with. kFixedTitle
            // turns off the second argument, and kShowsChoice turns on the third.
            if ((entry.flags & (af::kShowsChoice | af::kTicksChoice | af::kFixedTitle)) != 0)
                m->setTitle(label, (entry.flags & af::kFixedTitle) == 0,
                            (entry.flags & af::kShowsChoice) != 0);
            made = std::move(m);
            break;
        }
        case CK::slider: {
            const bool dual = (entry.flags & af::kTwoValues) != 0;
            auto s = std::make_unique<vlSlider>(
                label, r, parent, entry.id, entry.minimum, entry.maximum, entry.value,
                entry.decimals, 0, (entry.flags & af::kNumberField) != 0,
                (entry.flags & af::kCurve) != 0, entry.middle, dual,
                (entry.flags & af::kMayCross) != 0, static_cast<int>(entry.value2), false, false);
            // The constructor receives the second value cut to an int, so 2.5 would arrive as 2.
            // Setting it again here restores the fraction.
            if (dual) s->setSecondValue(entry.value2);
            // The table range limits both ends by default. These flags lift one end each, for
            // values that may lie beyond the slider's range.
            if ((entry.flags & af::kBeyondMax) != 0) s->setClampHigh(false);
            if ((entry.flags & af::kBeyondMin) != 0) s->setClampLow(false);
            made = std::move(s);
            break;
        }
        case CK::arrowButton:
        case CK::tabButton: {
            auto b = std::make_unique<AnimControlsKey>(r, parent, entry.id);
            b->setKind(2);
            // The same picture serves both states, so the pressed look does not come from a second
            // picture.
            b->setPicture1(static_cast<int32_t>(entry.value));
            b->setPicture2(static_cast<int32_t>(entry.value));
            if ((entry.flags & af::kToggleDown) != 0) b->setDown();
            b->setPreNotifies(true);
            made = std::move(b);
            break;
        }
        // One entry makes three controls: the edit field, its caption and the scroll arrows at its
        // right edge. All three start hidden, and the case returns early, so the entry's tooltip,
        // help and hidden or disabled flags are not applied to them.
        case CK::xyzField: {
            auto field = std::make_unique<vlEditField>(r, parent, entry.id, true, false, false,
                                                       false, false, false, false, false, true);
            field->setText("0");
            // Kept because the move into own empties the smart pointer. The field itself stays at
            // the same address, and the arrows and the hide call below still need it.
            vlEditField* fieldPtr = field.get();
            own(paneId, entry.id, CK::field, std::move(field));
            static constexpr int32_t kCaptionIds[] = {
                anim_part::kMoveXCaption, anim_part::kMoveYCaption, anim_part::kMoveZCaption};
            // 10264, 10265 and 10266 give 0, 1 and 2 and select the X, Y and Z caption ids. With
            // another id, say 10267, the result is 3 and the caption is registered under 0, out of
            // reach of lookup.
            const int axis = entry.id - 10264;
            auto cap = std::make_unique<vlCaption>(
                rectOf(static_cast<int>(entry.minimum), static_cast<int>(entry.maximum), 8, 12),
                parent, label, 2, 0, nullptr, false, 0, 0, nullptr, 0);
            cap->hide();
            own(paneId, axis >= 0 && axis < 3 ? kCaptionIds[axis] : 0, CK::caption, std::move(cap));
            auto arrows = std::make_unique<vlScrollButton>(
                rectOf(entry.x + entry.width, entry.y, 14, entry.height), parent, entry.id,
                fieldPtr, 1, -1, 10, -10);
            arrows->hide();
            fieldPtr->hide();
            // The arrows were made with the field's id, so their commands carry it, but they are
            // owned under 0: a lookup of that id is meant to find the field.
            own(paneId, 0, CK::arrowButton, std::move(arrows));
            return;
        }
        case CK::capEd: {
            const bool above = (entry.flags & af::kCaptionAbove) != 0;
            made = std::make_unique<vlCapEd>(parent, entry.id, label, above, entry.x, entry.y,
                                             entry.width, 0.0, entry.minimum, entry.maximum,
                                             entry.height, true);
            break;
        }
        case CK::field: {
            auto field = std::make_unique<vlEditField>(r, parent, entry.id, false, false, false,
                                                       false, false, false, false, true, true);
            // For this kind the label is the starting text of the field and not a caption beside
            // it.
            field->setText(label);
            // Only a tabbed parent keeps a keyboard order; under another parent the field is made
            // without one.
            if (auto* tabbed = dynamic_cast<vlTabbedWindow*>(parent))
                tabbed->addToTabOrder(field.get());
            made = std::move(field);
            break;
        }
        case CK::rotation:
            made = std::make_unique<vlRotation>(label, r, parent, entry.id, 0, 0, 0, 0, true);
            break;
        case CK::scale:
            // One table value starts all three axes, so the scale begins uniform.
            made = std::make_unique<vlScale>(label, r, parent, entry.id, entry.value, entry.value,
                                             entry.value, true);
            break;
        case CK::direction:
            made = std::make_unique<vlDirection>("", r, parent, entry.id, 0, 0, true);
            break;
        case CK::knob:
            made = std::make_unique<vlDirectionKnob>(label, r, parent, entry.id, 0, 0, false,
                                                     (entry.flags & af::kNoField) == 0, false);
            break;
        case CK::fill:
        case CK::frame:
            made = std::make_unique<vlFill>(r, parent, colourOf(entry.colour),
                                            entry.kind == CK::frame);
            break;
        case CK::divider: {
            // A divider is two fills side by side, each one unit wide: the light one at x and the
            // dark one at x + 1. It returns early like the xyzField, so tooltip and flags in its
            // entry have no effect.
            own(paneId, entry.id, CK::fill,
                std::make_unique<vlFill>(rectOf(entry.x, entry.y, 1, entry.height), parent,
                                         vlColor(0x9999, 0x9999, 0x9999, 0), false));
            // The entry has room for one id, so the dark half gets its own only for the Easy
            // divider, where both halves can be looked up; for other dividers it stays without
            // one.
            own(paneId, entry.id == anim_part::kEasyDividerLight ? anim_part::kEasyDividerDark : 0,
                CK::fill,
                std::make_unique<vlFill>(rectOf(entry.x + 1, entry.y, 1, entry.height), parent,
                                         vlColor(0x6666, 0x6666, 0x6666, 0), false));
            return;
        }
    }
    // Reached with nothing made when a kind has no case above. Construction then stops here,
    // before the pointer is used.
    required(made.get());
    if (entry.tooltip != nullptr) made->setTooltip(entry.tooltip, false);
    if (entry.help != nullptr) {
        // A caption-and-field pair gives the body to each of its parts.
        if (auto* pair = dynamic_cast<vlCapEd*>(made.get()))
            pair->setTooltipBody(entry.help);
        else
            made->setTooltipText(entry.help, false);
    }
    if ((entry.flags & af::kHidden) != 0) made->hide();
    if ((entry.flags & af::kDisabled) != 0) {
        // Windows that are not a vlControl cannot be disabled, so the flag does nothing for them.
        if (auto* c = dynamic_cast<vlControl*>(made.get())) c->disable();
    }
    own(paneId, entry.id, entry.kind, std::move(made));
}

// The numeric controls' keyboard order, held by the pane each list belongs to (controls of an
// action pane in the list of the section pane above it). Menus stay out: a menu reports its item
// id, and item 2 would read as the Tab key.
void LumiAnimControlPanel::buildTabOrders() {
    struct Entry {
        // The holder owns the keyboard order and the second pane is where the control lives. They
        // differ for action panes: 10295 is built in poseMotion but tabbed from objectPose.
        AnimPaneId holder;
        AnimPaneId pane;
        int32_t id;
    };
    using A = AnimPaneId;
    // Rows are added from top to bottom, so their order is the Tab order within each holder. It
    // need not follow the ids: 10299 comes before 10298 and 10297.
    static constexpr Entry kOrder[] = {
        {A::easyWarpPose, A::easyWarpPose, 10345},
        {A::easyWarpPose, A::easyWarpPose, 10346},
        {A::easyWarpPose, A::easyWarpPose, 10347},
        {A::objectPose, A::objectPose, 10191},
        {A::objectPose, A::objectPose, 10256},
        {A::objectPose, A::objectPose, 10236},
        {A::objectPose, A::objectPose, 10237},
        {A::objectPose, A::objectPose, 10238},
        {A::objectPose, A::objectPose, 10262},
        {A::objectPose, A::objectPose, 10261},
        {A::objectPose, A::objectPose, 10264},
        {A::objectPose, A::objectPose, 10265},
        {A::objectPose, A::objectPose, 10266},
        {A::objectPose, A::objectPose, 10267},
        {A::objectPose, A::objectPose, 10275},
        {A::objectPose, A::objectPose, 10276},
        {A::objectPose, A::poseMotion, 10295},
        {A::objectPose, A::poseMotion, 10296},
        {A::objectPose, A::poseMotion, 10299},
        {A::objectPose, A::poseMotion, 10298},
        {A::objectPose, A::poseMotion, 10297},
        {A::objectPose, A::poseVisibility, 10309},
        {A::poseFragmentation, A::poseFragmentation, 10316},
        {A::poseFragmentation, A::poseFragmentation, 10317},
        {A::poseFragmentation, A::poseFragmentation, 10318},
        {A::poseFragmentation, A::poseFragmentation, 10319},
        {A::warpPose, A::warpPose, 10352},
        {A::warpPose, A::warpPose, 10353},
        {A::warpPose, A::warpPose, 10354},
        {A::warpPose, A::warpPose, 10355},
        {A::warpPose, A::warpPose, 10356},
        {A::warpPose, A::warpPose, 10357},
        {A::warpPose, A::warpPose, 10358},
        {A::warpPose, A::warpPose, 10359},
        {A::warpPose, A::warpPose, 10360},
        {A::warpPose, A::warpPose, 10361},
        {A::warpPose, A::warpPose, 10363},
        {A::warpPose, A::warpPose, 10364},
        {A::warpPose, A::warpPose, 10365},
        {A::warpPose, A::warpPose, 10366},
        {A::objectTransition, A::objectTransition, 10108},
        {A::objectTransition, A::objectTransition, 10141},
        {A::objectTransition, A::objectTransition, 10143},
        {A::objectTransition, A::objectTransition, 10148},
        {A::objectTransition, A::objectTransition, 10151},
        {A::objectTransition, A::objectTransition, 10145},
        {A::objectTransition, A::objectTransition, 10146},
        {A::objectTransition, A::objectTransition, 10147},
        {A::objectTransition, A::objectTransition, 10125},
        {A::objectTransition, A::objectTransition, 10128},
        {A::objectTransition, A::objectTransition, 10131},
        {A::objectTransition, A::objectTransition, 10133},
        {A::objectTransition, A::objectTransition, 10136},
        {A::objectTransition, A::objectTransition, 10138},
        {A::objectTransition, A::objectTransition, 10134},
        {A::objectTransition, A::objectTransition, 10140},
        {A::objectTransition, A::objectTransition, 10137},
        {A::objectTransition, A::objectTransition, 10139},
        {A::objectTransition, A::pathMotion, 10165},
        {A::objectTransition, A::pathMotion, 10166},
        {A::objectTransition, A::pathMotion, 10169},
        {A::objectTransition, A::pathMotion, 10168},
        {A::objectTransition, A::pathMotion, 10167},
        {A::objectTransition, A::pathVisibility, 10189},
        {A::cameraTransition, A::cameraTransition, 10150},
        {A::cameraTransition, A::cameraTransition, 10152},
        {A::cameraTransition, A::cameraTransition, 10127},
        {A::cameraTransition, A::cameraTransition, 10130},
    };
    for (const Entry& e : kOrder) {
        auto* holder = dynamic_cast<vlTabbedWindow*>(pane(e.holder));
        // For ids shared by several parts, such as 10264, the index returns the edit field, so the
        // Tab key stops there and not on the arrows.
        if (vlWindow* w = control(e.pane, e.id); holder != nullptr && w != nullptr)
            holder->addToTabOrder(w);
    }
}

// --- access ---

vlWindow* LumiAnimControlPanel::control(AnimPaneId paneId, int32_t id) const {
    // Returns null for an id that was not built in this pane, and the pointer stays owned by
    // controls_.
    const auto it = byId_.find(key(paneId, id));
    return it != byId_.end() ? it->second.window : nullptr;
}
// The typed lookups return null both for a missing control and for one of another class, so a
// caller needs a single check for either case.
vlSlider* LumiAnimControlPanel::slider(AnimPaneId paneId, int32_t id) const {
    return dynamic_cast<vlSlider*>(control(paneId, id));
}
vlMenu* LumiAnimControlPanel::menu(AnimPaneId paneId, int32_t id) const {
    return dynamic_cast<vlMenu*>(control(paneId, id));
}
vlCheckbox* LumiAnimControlPanel::checkbox(AnimPaneId paneId, int32_t id) const {
    return dynamic_cast<vlCheckbox*>(control(paneId, id));
}
vlEditField* LumiAnimControlPanel::field(AnimPaneId paneId, int32_t id) const {
    return dynamic_cast<vlEditField*>(control(paneId, id));
}
vlCaption* LumiAnimControlPanel::caption(AnimPaneId paneId, int32_t id) const {
    return dynamic_cast<vlCaption*>(control(paneId, id));
}
vlDirectionKnob* LumiAnimControlPanel::knob(AnimPaneId paneId, int32_t id) const {
    return dynamic_cast<vlDirectionKnob*>(control(paneId, id));
}
vlAxisDial* LumiAnimControlPanel::dial(AnimPaneId paneId, int32_t id) const {
    return dynamic_cast<vlAxisDial*>(control(paneId, id));
}
vlDirection* LumiAnimControlPanel::direction() const {
    // The direction control is found by its fixed id in the object pose pane.
    return dynamic_cast<vlDirection*>(control(AnimPaneId::objectPose, 10269));
}
vlPictureButton* LumiAnimControlPanel::pictureButton(AnimPaneId paneId, int32_t id) const {
    return dynamic_cast<vlPictureButton*>(control(paneId, id));
}

// A manager given to the constructor wins over the scene's. Null is possible when neither exists,
// and callers here test for it.
LumiTrackManager* LumiAnimControlPanel::trackManager() const {
    if (manager_ != nullptr) return manager_;
    return sceneManager() != nullptr ? sceneManager()->trackManager() : nullptr;
}

// A panel with its own track manager keeps its mode to itself. One without shares the scene's
// setting, and falls back to the local copy while no scene manager exists.
bool LumiAnimControlPanel::advancedSetting() const {
    if (manager_ == nullptr && sceneManager() != nullptr)
        return sceneManager()->animationWindowIsAdvanced;
    return localAdvanced_;
}

void LumiAnimControlPanel::setAdvancedSetting(bool on) {
    if (manager_ == nullptr && sceneManager() != nullptr)
        sceneManager()->animationWindowIsAdvanced = on;
    // Written in both cases, so the choice is still known if the scene manager is not there at the
    // next read.
    localAdvanced_ = on;
}

// Reads the box and not the stored setting. After setAdvancedSetting alone the two differ until
// setModeBoxes or refresh runs.
bool LumiAnimControlPanel::isAdvanced() const {
    return advancedBox_->isChecked();
}

// The two boxes act as a pair, and setting both here keeps exactly one of them checked.
void LumiAnimControlPanel::setModeBoxes(bool advanced) {
    if (advanced) {
        easyBox_->uncheck();
        advancedBox_->check();
    } else {
        easyBox_->check();
        advancedBox_->uncheck();
    }
}

void LumiAnimControlPanel::enableControl(vlWindow* w, bool on) {
    // A failed lookup gives null, which the cast passes on as null, so callers may hand over the
    // result of control() unchecked.
    if (auto* c = dynamic_cast<vlControl*>(w)) {
        if (on)
            c->enable();
        else
            c->disable();
    }
}

void LumiAnimControlPanel::showControl(vlWindow* w, bool on) {
    if (w == nullptr) return;
    if (on)
        w->show();
    else
        w->hide();
}

// --- hooks and routing ---

void LumiAnimControlPanel::run(PanelStep step, int argument) {
    // Steps other than these two are ignored.
    if (step == PanelStep::refresh || step == PanelStep::update) refresh(argument);
}

namespace {

// Both ends belong to the range, so a single id is written with the same number twice.
struct IdRange {
    int32_t first, last;
};
// The four tables share no id, so the order in which onCommand tests them does not change the
// result. Keep it so when adding one: 10260 and 10268 are easy controls lying between pose ranges,
// which is why those ranges stop at 10259 and 10267.
constexpr IdRange kPoseIds[] = {
    {10073, 10074}, {10076, 10076}, {10078, 10078}, {10092, 10092}, {10190, 10194}, {10196, 10196},
    {10204, 10204}, {10208, 10210}, {10236, 10241}, {10256, 10259}, {10261, 10267}, {10269, 10269},
    {10275, 10276}, {10278, 10281}, {10295, 10304}, {10309, 10320}, {10330, 10331}, {10348, 10366}};
constexpr IdRange kTransitionIds[] = {
    {10075, 10075}, {10077, 10077}, {10107, 10109}, {10124, 10125}, {10128, 10128}, {10131, 10131},
    {10133, 10134}, {10136, 10143}, {10145, 10148}, {10151, 10151}, {10154, 10155}, {10165, 10171},
    {10182, 10182}, {10184, 10184}, {10189, 10189}, {10321, 10322}, {10332, 10333}};
constexpr IdRange kEasyIds[] = {{10110, 10110}, {10126, 10126}, {10129, 10129}, {10132, 10132},
                                {10135, 10135}, {10144, 10144}, {10149, 10149}, {10195, 10195},
                                {10197, 10197}, {10260, 10260}, {10268, 10268}, {10270, 10274},
                                {10277, 10277}, {10343, 10347}};
constexpr IdRange kCameraTransitionIds[] = {
    {10127, 10127}, {10130, 10130}, {10150, 10150}, {10152, 10152}};

bool inRanges(int32_t id, std::span<const IdRange> ranges) {
    return std::any_of(ranges.begin(), ranges.end(),
                       [id](const IdRange& r) { return id >= r.first && id <= r.last; });
}

}  // namespace

bool LumiAnimControlPanel::onCommand(vlEvent& event) {
    // The base class comes first, and an event it consumes goes no further.
    if (vlTabbedWindow::onCommand(event)) return true;
    const int32_t id = event.id;
    // The mode boxes and the two time fields are tested by name before the range tables, as they
    // belong to the panel as a whole and not to a kind of segment.
    if (id == kEasyId || id == kAdvancedId || id == kStartId || id == kEndId)
        return onSegmentCommand(event);
    if (inRanges(id, kPoseIds)) return onPoseCommand(event);
    if (inRanges(id, kTransitionIds)) return onTransitionCommand(event);
    if (inRanges(id, kEasyIds)) return relayEasyControl(event);
    if (inRanges(id, kCameraTransitionIds)) return relayCameraTransitionControl(event);
    // A negative value does not convert the track, and the same event is not passed to the parent
    // either, since the test below asks for the same condition.
    if (id == kConvertTrackId && event.value >= 0) {
        convertTrack();
        return true;
    }
    // The parent's answer is dropped: the event is reported as not handled here even if the parent
    // acted on it.
    if (event.value >= 0 && parent() != nullptr) parent()->onCommand(event);
    return false;
}

bool LumiAnimControlPanel::onSize(vlEvent&) {
    // Returning false afterwards leaves the size event open to further handling.
    layoutPanes();
    return false;
}

// Brings the whole panel in line with the scene. The boxes come first because showSelectedSegment
// chooses panes and heights by them, and the parent's layout comes last because the content height
// may have changed with the mode.
void LumiAnimControlPanel::refresh(int32_t) {
    setModeBoxes(advancedSetting());
    fillParentingMenus();
    showSegmentTimes();
    // -1 asks for the selected segment itself instead of the one at a given frame.
    showSelectedSegment(-1);
    if (auto* holder = dynamic_cast<vlPanel*>(parent())) holder->layout();
}

// --- states ---

void LumiAnimControlPanel::setColumn(bool poseParent, bool removeTweaks, bool resetPose,
                                     bool resetAll, bool transitionParent, bool resetTransition) {
    // All six buttons and menus of the two columns are set on each call, so nothing is left over
    // from the segment shown before.
    showControl(control(P::advanced, kPoseParentId), poseParent);
    showControl(control(P::advanced, 10073), removeTweaks);
    showControl(control(P::advanced, 10076), resetPose);
    showControl(control(P::advanced, 10078), resetAll);
    showControl(control(P::advanced, kTransitionParentId), transitionParent);
    showControl(control(P::advanced, 10077), resetTransition);
}

void LumiAnimControlPanel::setCaptionColour(vlCaption* c, AnimColour colour) {
    if (c == nullptr) return;
    // A caption does not change its look until it is redrawn, hence the invalidate after the new
    // background.
    const vlColor background = colourOf(colour);
    c->setBackground(&background);
    c->invalidate();
}

void LumiAnimControlPanel::setKindCaption(AnimColour colour, const char* label) {
    vlCaption* c = caption(AnimPaneId::advanced, anim_part::kKindCaption);
    if (c == nullptr) return;
    c->setName(label);
    setCaptionColour(c, colour);
}

// Shows exactly the listed panes among the strips and section panes; the Advanced pane is
// listed like the others.
void LumiAnimControlPanel::showOnly(std::initializer_list<AnimPaneId> shown) {
    // The five action panes, poseMotion, poseVisibility, poseFragmentation, pathMotion and
    // pathVisibility, are not in this list, so their own shown or hidden state is kept across a
    // change of segment.
    static constexpr AnimPaneId kSwitched[] = {
        P::advanced,     P::easyConversion,   P::advancedConversion, P::objectPose,
        P::cameraPose,   P::warpPose,         P::easyObjectPose,     P::easyCameraPose,
        P::easyWarpPose, P::objectTransition, P::cameraTransition,   P::easyTransition};
    for (P p : kSwitched) {
        const bool on = std::find(shown.begin(), shown.end(), p) != shown.end();
        showControl(pane(p), on);
    }
}

// The resting state, also used for a gap and for a segment shorter than one frame. In Easy mode
// the empty list hides all the switched panes and leaves the mode row.
int LumiAnimControlPanel::showNoSegmentControls() {
    showControl(control(AnimPaneId::advancedConversion, kConvertTrackId), false);
    setColumn(false, false, false, false, false, false);
    setKindCaption(AnimColour::restGrey, "Segment\rTime");
    if (isAdvanced())
        showOnly({AnimPaneId::advanced});
    else
        showOnly({});
    return 0;
}

// For a segment of major version 3 or less: the convert button takes the place of the editing
// controls. The segment itself is not consulted, so the caption reads as an object pose whatever
// it holds.
int LumiAnimControlPanel::showLegacyPoseControls(AnimTrackSegment*) {
    showControl(control(AnimPaneId::advancedConversion, kConvertTrackId), true);
    setColumn(false, false, false, false, false, false);
    if (isAdvanced()) {
        setKindCaption(AnimColour::objectPose, "Object\rPose");
        setKindHelp(AnimSegmentKind::objectPose);
        showOnly({AnimPaneId::advanced, AnimPaneId::advancedConversion});
    } else {
        // In Easy mode the kind caption goes back to grey, so a colour from an earlier Advanced
        // view does not linger in the hidden pane.
        setKindCaption(AnimColour::restGrey, "Segment\rTime");
        showOnly({AnimPaneId::easyConversion});
    }
    return 0;
}

// The transition counterpart of showLegacyPoseControls: same panes, another caption and help.
int LumiAnimControlPanel::showLegacyTransitionControls(AnimTrackSegment*) {
    showControl(control(AnimPaneId::advancedConversion, kConvertTrackId), true);
    setColumn(false, false, false, false, false, false);
    if (isAdvanced()) {
        setKindCaption(AnimColour::objectTransition, "Object\rTransition");
        setKindHelp(AnimSegmentKind::objectTransition);
        showOnly({AnimPaneId::advanced, AnimPaneId::advancedConversion});
    } else {
        setKindCaption(AnimColour::restGrey, "Segment\rTime");
        showOnly({AnimPaneId::easyConversion});
    }
    return 0;
}

// Decides the kind in a fixed order: camera first, then warp, and object as the remainder. A
// transition whose first element has a camera is therefore a camera transition even when its track
// also has a warp. The segment must not be null, the row may be.
AnimSegmentKind LumiAnimControlPanel::segmentKind(const LumiTrackControl* row,
                                                  const AnimTrackSegment* seg) const {
    const bool transition = seg->isTransition() != 0;
    bool camera = false;
    // Only the first element is looked at, and a segment without elements cannot count as a camera
    // one.
    if (seg->elementCount() > 0) {
        const AnimElementCache* first = seg->elementCaches().front().get();
        camera = first != nullptr && first->camera() != nullptr;
    }
    if (camera) return transition ? AnimSegmentKind::cameraTransition : AnimSegmentKind::cameraPose;
    if (!transition) {
        // The cast allows the call to warp() on a segment received as const.
        auto* pose = const_cast<AnimTrackSegment*>(seg);
        return pose->warp() != nullptr ? AnimSegmentKind::warpPose : AnimSegmentKind::objectPose;
    }
    // A pose carries its own warp, but for a transition the track is asked: the row's track if
    // there is a row, else the segment's.
    const AnimTrack* track = row != nullptr ? row->track() : seg->track();
    if (track != nullptr && track->warpInstance() != nullptr)
        return AnimSegmentKind::warpTransition;
    return AnimSegmentKind::objectTransition;
}

void LumiAnimControlPanel::setKindHelp(AnimSegmentKind kind) {
    for (const KindHelp& h : kKindHelp)
        if (h.kind == kind) setHelp(control(P::advanced, anim_part::kKindCaption), h.title, h.body);
}

// Picks one of three panes in Easy mode and returns. In Advanced mode it also hides the convert
// button and sets caption, column and pane for the kind. The pose's values should be loaded
// beforehand, since nothing here loads them.
int LumiAnimControlPanel::showPoseControls(AnimTrackSegment* pose) {
    LumiTrackControl* row = nullptr;
    // If nothing is selected the row stays null, which does no harm: segmentKind uses the row for
    // transitions only.
    currentSegment(&row, nullptr, nullptr);
    const AnimSegmentKind kind = segmentKind(row, pose);
    // Easy mode does not tell kinds apart in the help and uses the object texts for all poses.
    setKindHelp(isAdvanced() ? kind : AnimSegmentKind::objectPose);
    fillParentingMenus();
    if (!isAdvanced()) {
        showOnly({kind == AnimSegmentKind::objectPose   ? P::easyObjectPose
                  : kind == AnimSegmentKind::cameraPose ? P::easyCameraPose
                                                        : P::easyWarpPose});
        return 0;
    }
    showControl(control(P::advancedConversion, kConvertTrackId), false);
    switch (kind) {
        case AnimSegmentKind::warpPose:
            setKindCaption(AnimColour::warpPose, "Warp\rPose");
            // A warp pose can be reset, but it has no parent menu and no tweaks to remove, so only
            // the two reset controls are shown.
            setColumn(false, false, true, true, false, false);
            showOnly({P::advanced, P::warpPose});
            break;
        case AnimSegmentKind::cameraPose:
            setKindCaption(AnimColour::cameraPose,
                           catalogueString(336) ? catalogueString(336) : "Camera\rPose");
            // No column control applies to a camera pose, so even the reset buttons are hidden.
            setColumn(false, false, false, false, false, false);
            showOnly({P::advanced, P::cameraPose});
            break;
        default:
            setKindCaption(AnimColour::objectPose,
                           catalogueString(335) ? catalogueString(335) : "Object\rPose");
            setColumn(true, true, true, true, false, false);
            showOnly({P::advanced, P::objectPose});
            break;
    }
    return 0;
}

int LumiAnimControlPanel::showTransitionControls(LumiTrackControl* row,
                                                 AnimTrackSegment* transition) {
    // Filled before the mode test, so the parent menus are up to date in Easy mode too.
    fillParentingMenus();
    const AnimSegmentKind kind = segmentKind(row, transition);
    setKindHelp(isAdvanced() ? kind : AnimSegmentKind::objectTransition);
    if (!isAdvanced()) {
        showOnly({P::easyTransition});
        return 0;
    }
    showControl(control(P::advancedConversion, kConvertTrackId), false);
    const bool object = kind == AnimSegmentKind::objectTransition;
    // The reset button serves all three kinds of transition, while the parent menu appears for
    // objects alone.
    setColumn(false, false, false, false, object, true);
    if (object) {
        setKindCaption(AnimColour::objectTransition,
                       catalogueString(416) ? catalogueString(416) : "Object\rTransition");
        showOnly({P::advanced, P::objectTransition});
        return 0;
    }
    // Warp and camera transitions share one pane from here on. Whatever differs between them must
    // be set in both directions, or the pane would keep the look of the previous kind.
    const bool warp = kind == AnimSegmentKind::warpTransition;
    const AnimColour colour = warp ? AnimColour::warpTransition : AnimColour::cameraTransition;
    setKindCaption(colour,
                   warp ? "Warp\rTransition"
                        : (catalogueString(417) ? catalogueString(417) : "Camera\rTransition"));
    // The captions are retitled each time, with two leading blanks.
    vlCaption* timing = caption(P::cameraTransition, anim_part::kTimingCaption);
    vlCaption* path = caption(P::cameraTransition, anim_part::kPathCaption);
    vlCaption* third = caption(P::cameraTransition, anim_part::kThirdCaption);
    if (timing != nullptr) timing->setName(warp ? "  Warp Timing" : "  Camera Timing");
    for (const PaneHelp& h : kCameraTransitionHelp)
        setHelp(control(P::cameraTransition, h.id), warp ? h.warpTitle : h.cameraTitle,
                warp ? h.warpBody : h.cameraBody);
    if (path != nullptr) path->setName(warp ? "  Warp Interpolation" : "  Camera Path");
    setCaptionColour(timing, colour);
    setCaptionColour(path, colour);
    setCaptionColour(third, colour);
    // These four are visible for both kinds and are shown again each time, whatever state they
    // were left in.
    showControl(control(P::cameraTransition, anim_part::kPathRule), true);
    showControl(path, true);
    showControl(control(P::cameraTransition, 10127), true);
    showControl(control(P::cameraTransition, 10130), true);
    // The third caption and the two double rules belong to the camera version. They are hidden for
    // a warp and have to be brought back for the next camera transition.
    showControl(control(P::cameraTransition, anim_part::kDoubleRuleA), !warp);
    showControl(control(P::cameraTransition, anim_part::kDoubleRuleB), !warp);
    showControl(third, !warp);
    showOnly({P::advanced, P::cameraTransition});
    return 0;
}

int LumiAnimControlPanel::contentHeightOfMode() const {
    return isAdvanced() ? kAdvancedHeight : kEasyHeight;
}

// Sizes the content and the seven outer panes for the present mode. Call it after a change of the
// mode boxes; section panes such as objectPose keep the bounds from their table entry.
int LumiAnimControlPanel::layoutPanes() {
    vlRect client;
    clientRect(&client);
    // The panes grow with the window but do not shrink below kWidth; in a narrower window they
    // reach past its edge.
    const int width = std::max(kWidth, client.right() - client.left());
    if (parent() != nullptr) {
        setContentWidth(kWidth, false);
        setContentHeight(contentHeightOfMode() + kModeRowHeight, false);
    }
    for (P p : {P::advanced, P::easyConversion, P::advancedConversion, P::easyObjectPose,
                P::easyCameraPose, P::easyWarpPose, P::easyTransition}) {
        // The advanced conversion strip is the exception: it sits at x 110, y 0 with a fixed width
        // of 835, so its right edge is at 945. The other panes start at y 16, under the mode row.
        if (vlWindow* w = pane(p))
            w->setBounds(rectOf(p == P::advancedConversion ? 110 : 0,
                                p == P::advancedConversion ? 0 : kModeRowHeight,
                                p == P::advancedConversion ? 835 : width, contentHeightOfMode()));
    }
    return 0;
}

// --- times ---

std::string LumiAnimControlPanel::frameText(int frame) const {
    LumiTrackManager* m = trackManager();
    // Without a manager there is no time base to convert with, so the plain frame number is the
    // fallback.
    if (m == nullptr || m->sceneDisplayAsFrames()) return std::to_string(frame);
    char text[64] = {0};
    m->formatSceneTimecode(frame, text, sizeof text, true);
    return text;
}

// The frame a Start or End field holds: false for an empty, overlong or malformed text (frame
// numbers: digits only; time code: digits in at most four fields).
bool LumiAnimControlPanel::readFieldFrame(int32_t id, int* frame) const {
    LumiTrackManager* m = trackManager();
    vlEditField* f = field(AnimPaneId::advanced, id);
    if (m == nullptr || f == nullptr) return false;
    const std::string text = f->getText();
    if (text.empty() || text.size() > kTimeTextLimit) return false;
    // The display setting decides how the text is read, so the field must have been written in the
    // same format. "120" is a frame in one mode and a single time code field in the other.
    if (m->sceneDisplayAsFrames()) {
        if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return false;
        *frame = std::stoi(text);
        return true;
    }
    int separators = 0;
    bool digit = false;
    // Starting as if a separator had just been read makes a leading one fail: ":12" is refused at
    // its first character, by the same test that refuses "1::2".
    char previous = ':';
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if (c == ':' || c == ';' || c == '.') {
            // The count goes up only after the first test passes. "1:2:3:4" has three separators
            // and is accepted, and a fourth one is refused.
            if (previous == ':' || ++separators > 3) return false;
            // All three separators are stored as a colon, so a mixed pair such as "1;.2" is caught
            // as doubled too.
            c = ':';
        } else {
            return false;
        }
        previous = c;
    }
    // Refuses a text that ends in a separator, such as "12:".
    if (!digit || previous == ':') return false;
    *frame = m->parseSceneTimecode(text.c_str());
    // A negative result of the parse is reported as failure, but it has already been stored in
    // *frame by then, so callers must not use the value after a false.
    return *frame >= 0;
}

// Writes the texts as given; empty strings clear both fields when there is no span to show. The
// fields are found by key, so this also works while the Advanced pane is hidden.
void LumiAnimControlPanel::writeTimesText(const char* start, const char* last) {
    if (vlEditField* s = field(AnimPaneId::advanced, kStartId)) s->setText(start);
    if (vlEditField* e = field(AnimPaneId::advanced, kEndId)) e->setText(last);
}

void LumiAnimControlPanel::writeTimes(int start, int last) {
    if (vlEditField* s = field(AnimPaneId::advanced, kStartId))
        s->setText(frameText(start).c_str());
    if (vlEditField* e = field(AnimPaneId::advanced, kEndId)) e->setText(frameText(last).c_str());
}

int LumiAnimControlPanel::showSegmentTimes() {
    AnimTrackSegment* seg = nullptr;
    // With nothing selected the fields keep their present text, unlike showSelectedSegment, which
    // clears them.
    if (!currentSegment(nullptr, nullptr, &seg)) return 0;
    writeTimes(seg->startFrame(), seg->endFrame());
    return 0;
}

// Converts the fields in place and must run while they still hold frame numbers: intValue reads
// the text as a number, which a time code is not.
void LumiAnimControlPanel::showTimesAsTimecode() {
    LumiTrackManager* m = trackManager();
    if (m == nullptr) return;
    for (int32_t id : {kStartId, kEndId}) {
        vlEditField* f = field(AnimPaneId::advanced, id);
        if (f == nullptr) continue;
        char text[64] = {0};
        m->formatSceneTimecode(f->intValue(), text, sizeof text, true);
        f->setText(text);
    }
}

// The reverse of showTimesAsTimecode, so here the fields must still hold time code when it is
// called.
void LumiAnimControlPanel::showTimesAsFrames() {
    LumiTrackManager* m = trackManager();
    if (m == nullptr) return;
    for (int32_t id : {kStartId, kEndId}) {
        vlEditField* f = field(AnimPaneId::advanced, id);
        if (f == nullptr) continue;
        const std::string text = f->getText();
        f->setText(std::to_string(m->parseSceneTimecode(text.c_str())).c_str());
    }
}

// Finds the first current segment. Each output may be null if the caller has no use for it, and
// none is written unless the whole search succeeds, so a caller's defaults survive a false.
bool LumiAnimControlPanel::currentSegment(LumiTrackControl** rowOut, int* indexOut,
                                          AnimTrackSegment** segOut) const {
    LumiTrackManager* m = trackManager();
    if (m == nullptr) return false;
    int rowIndex = -1;
    int bar = -1;
    LumiTrackControl* row = m->firstCurrentSegmentPosition(&rowIndex, &bar);
    // The position is checked against the row's present bar count before it is used as an index.
    if (row == nullptr || bar < 0 || bar >= row->barCount()) return false;
    LumiTrackSegmentControl* b = row->segmentControl(bar);
    if (b == nullptr || b->segment() == nullptr) return false;
    if (rowOut != nullptr) *rowOut = row;
    if (indexOut != nullptr) *indexOut = bar;
    if (segOut != nullptr) *segOut = b->segment();
    return true;
}

// Shows the selected segment when frame is negative. Otherwise it shows the segment at that frame
// on the selected segment's row, or proposes a span if the frame lies in a gap. Without a
// selection even a given frame leads to the empty state.
void LumiAnimControlPanel::showSelectedSegment(int frame) {
    layoutPanes();
    invalidate();
    // May be null here, but currentSegment fails without a manager, so past the next test it can
    // be used unchecked.
    LumiTrackManager* m = trackManager();
    LumiTrackControl* row = nullptr;
    AnimTrackSegment* seg = nullptr;
    if (!currentSegment(&row, nullptr, &seg)) {
        showNoSegmentControls();
        writeTimesText("", "");
        return;
    }
    if (frame >= 0) {
        // The selection now serves only to name the row. The segment is searched anew, and it
        // stays null if the frame lies in a gap or the row has no track.
        seg = nullptr;
        if (AnimTrack* track = row->track()) {
            // Both ends count as inside, and the search does not stop at a hit, so the later of
            // two segments sharing a frame wins.
            for (AnimTrackSegment* s : track->segments())
                if (frame >= s->startFrame() && frame <= s->endFrame()) seg = s;
        }
    }
    if (seg != nullptr) {
        // A segment of zero length has no span to edit and is treated like no selection.
        if (seg->length() < 1) {
            writeTimesText("", "");
            showNoSegmentControls();
            return;
        }
        writeTimes(seg->startFrame(), seg->endFrame());
        // Major version 3 and below get the conversion panes, 4 and above the full controls.
        const bool legacy = seg->animVersionMajor() <= 3;
        if (seg->isTransition() != 0) {
            // Values are loaded before the panes are switched, so a pane does not appear with the
            // numbers of the previous segment. The same order holds for poses below.
            loadTransitionValues(row, seg);
            if (legacy)
                showLegacyTransitionControls(seg);
            else
                showTransitionControls(row, seg);
        } else {
            loadPoseValues(seg);
            if (legacy)
                showLegacyPoseControls(seg);
            else
                showPoseControls(seg);
        }
        return;
    }
    if (frame < 0) {
        showNoSegmentControls();
        return;
    }
    // A gap: propose the span of a new segment.
    int start = 0;
    int end = 0;
    int duration = 0;
    // The length now in the fields is reused for the proposal, so it is read before writeTimes
    // replaces it: 100 and 160 give 60. An unreadable field or an end not after the start falls
    // back to 50.
    if (readFieldFrame(kStartId, &start) && readFieldFrame(kEndId, &end)) duration = end - start;
    if (duration <= 0) duration = 50;
    showNoSegmentControls();
    int rowIndex = -1;
    // Prefers the first row that has a selected segment, and falls back to the row found above.
    LumiTrackControl* selected = m->firstRowWithSelectedSegment(&rowIndex);
    const AnimTrack* track = selected != nullptr ? selected->track() : row->track();
    const AnimTrackSegment* before = nullptr;
    const AnimTrackSegment* after = nullptr;
    if (track != nullptr) {
        // Relies on the segments being in time order: the last one ending before the frame is kept
        // as the left neighbour, and the first one starting after it as the right.
        for (const AnimTrackSegment* s : track->segments()) {
            if (s->endFrame() < frame) before = s;
            if (s->startFrame() > frame && after == nullptr) after = s;
        }
    }
    // Between two segments the proposal fills the whole gap and ignores the duration. A left
    // neighbour starting at 10 with length 20 and a right one starting at 50 give 30 to 49.
    // Without a left neighbour the span starts at 0.
    if (after != nullptr) {
        start = before != nullptr ? before->startFrame() + before->length() : 0;
        end = after->startFrame() - 1;
    } else {
        // After the last segment the span starts at the scene's current frame, not at the frame
        // passed in. From 480 with duration 50 the end of 530 is cut to 500; from 520 the end
        // stays at 570, as the cap would lie before the start.
        start = static_cast<int>(m->sceneCurrentFrame());
        end = start + duration;
        // The cap only ever shortens a span that stays after its start.
        if (end > kProposalEndCap && kProposalEndCap > start) end = kProposalEndCap;
    }
    writeTimes(start, end);
}
