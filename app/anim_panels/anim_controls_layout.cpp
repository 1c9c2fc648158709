/*
 * Constant tables describe the Animation Controls panel: where each pane sits, which controls it
 * holds, and the texts, ranges, menu items and help that go with them. Small constexpr builders
 * turn one readable line into an entry, and nearly every one of them goes through make, so the
 * field order is spelled out in one place. The lookup functions at the end hand out spans over
 * these tables, picked by pane or by list. Nothing here creates a window or changes at run time,
 * so the functions can be called in any order and their spans stay valid for the life of the
 * program. A pane with no table yields an empty span.
 */
#include "app/anim_panels/anim_controls_layout.h"

#include <array>

namespace {

using K = AnimControlKind;
using C = AnimColour;
namespace f = anim_flag;
namespace p = anim_part;

// Lets a table line write a control's place as {x, y, w, h} in one brace group. It exists only
// while an entry is being built; make copies the four numbers into the entry's own fields.
struct Box {
    // The order matters because the tables fill these by position: {8, 6, 85, 45} is a control at
    // 8, 6 that is 85 wide and 45 high. capEd is the exception and passes two widths in w and h.
    int x, y, w, h;
};

// The common root of the builders. It sets what all kinds share, and each builder then adds its
// own fields to the returned copy by name. Fields that no builder touches keep the default the
// entry type gives them.
constexpr AnimControlEntry make(K kind, const char* label, int32_t catalogue, int32_t id, Box b,
                                uint32_t flags = 0) {
    // Filled by position, so this line depends on the entry type declaring its first eight members
    // in just this order. Catalogue and id are both int32_t, and the four box numbers are all int,
    // so swapping two of them would still compile and would quietly misplace or misnumber
    // controls.
    AnimControlEntry s{kind, label, catalogue, id, b.x, b.y, b.w, b.h};
    // Assigned by name, so flags need not directly follow the eight positional members in the
    // entry type.
    s.flags = flags;
    return s;
}
// The id comes after the box here, unlike in button or slider, since plain captions rarely need
// one. Many captions, rules and frames share id 0, so 0 can't be used to find a particular entry;
// give an id to a caption that must be found later, as kRotateAroundCaption does.
constexpr AnimControlEntry caption(const char* text, int32_t catalogue, Box b, int32_t id = 0,
                                   uint32_t flags = 0) {
    return make(K::caption, text, catalogue, id, b, flags);
}
// A heading bar with its own colour, which animColour later turns into channel values. The colour
// stands between the box and the optional id. The blanks at the front of some title texts are part
// of the label and push the words to the right, so they should not be trimmed.
constexpr AnimControlEntry title(const char* text, int32_t catalogue, Box b, C colour,
                                 int32_t id = 0) {
    AnimControlEntry s = make(K::title, text, catalogue, id, b);
    s.colour = colour;
    return s;
}
// The tooltip given here comes without a help body. When the button is wrapped in told, the
// tooltip is replaced by the one told receives, so pass it in one place only.
constexpr AnimControlEntry button(const char* text, int32_t catalogue, int32_t id, Box b,
                                  const char* tooltip = nullptr) {
    AnimControlEntry s = make(K::button, text, catalogue, id, b);
    s.tooltip = tooltip;
    return s;
}
// The flags also carry the starting state: an entry with f::kChecked begins ticked, as Minimize
// Rotations does, and the others begin clear.
constexpr AnimControlEntry check(const char* text, int32_t catalogue, int32_t id, Box b,
                                 uint32_t flags = 0) {
    return make(K::checkbox, text, catalogue, id, b, flags);
}
// The entry keeps a span, not a copy, so the item list must outlive it; the lists used here are
// constants of this file. The text is either a name for the menu, such as Shuffle, or the label of
// the first item, as None is for the warp styles. In the second case it has to be kept in step
// with the list.
constexpr AnimControlEntry menu(const char* text, int32_t catalogue, int32_t id, Box b,
                                std::span<const AnimMenuItem> items, uint32_t flags = 0) {
    AnimControlEntry s = make(K::menu, text, catalogue, id, b, flags);
    s.items = items;
    return s;
}
// The optional arguments run flags, decimals, middle. A slider with a middle value must therefore
// also spell out its decimals, even when they are 0, as Randomize does with 0, 50. In the tables a
// middle value goes together with f::kCurve and lies well below the halfway point: 50 on a range
// of 0 to 300, or 190 on 100 to 1000. A new curved slider needs both.
constexpr AnimControlEntry slider(const char* text, int32_t catalogue, int32_t id, Box b,
                                  double minimum, double maximum, double value, uint32_t flags = 0,
                                  int decimals = 0, double middle = 0) {
    AnimControlEntry s = make(K::slider, text, catalogue, id, b, flags);
    s.minimum = minimum;
    s.maximum = maximum;
    s.value = value;
    s.decimals = decimals;
    s.middle = middle;
    return s;
}
// A two-arrow slider.
constexpr AnimControlEntry slider2(const char* text, int32_t catalogue, int32_t id, Box b,
                                   double minimum, double maximum, double first, double second,
                                   uint32_t flags = 0) {
    // The first arrow goes into the ordinary value field, and the two-value flag is or-ed in so
    // that the caller's own flags survive. Decimals and middle are left at 0, as slider2 has no
    // parameters for them.
    AnimControlEntry s =
        slider(text, catalogue, id, b, minimum, maximum, first, flags | f::kTwoValues);
    // The second arrow's start. Ease begins with its arrows at 0 and 100, the two ends of its
    // range, while the pose action's Timing begins with both arrows at 100.
    s.value2 = second;
    return s;
}
// A knob takes no range from the table line. The upper end is 360 for every knob, and the lower
// end and the starting value stay at the entry type's defaults.
constexpr AnimControlEntry knob(const char* text, int32_t catalogue, int32_t id, Box b,
                                uint32_t flags = 0) {
    AnimControlEntry s = make(K::knob, text, catalogue, id, b, flags);
    s.maximum = 360;
    return s;
}
// Needs no range or starting value. The \r in the labels breaks them into the short lines that
// stand beside the control.
constexpr AnimControlEntry rotation(const char* text, int32_t catalogue, int32_t id, Box b) {
    return make(K::rotation, text, catalogue, id, b);
}
// Starts at 100 instead of the entry type's default value, so a fresh scale control stands for
// unchanged size.
constexpr AnimControlEntry scale(const char* text, int32_t catalogue, int32_t id, Box b) {
    AnimControlEntry s = make(K::scale, text, catalogue, id, b);
    s.value = 100;
    return s;
}
// Has no label, so the picture number is what tells one arrow from another. It travels in value,
// the field that holds the starting position of a slider; code that reads value must look at the
// kind first. Flags and tooltip are both required, with 0 standing for no flags.
constexpr AnimControlEntry arrow(int32_t id, Box b, int32_t picture, uint32_t flags,
                                 const char* tooltip) {
    AnimControlEntry s = make(K::arrowButton, nullptr, 0, id, b, flags);
    s.value = picture;
    s.tooltip = tooltip;
    return s;
}
// Tabs are 24 by 24 at the top of their pane, so only x varies: 0, 24 and 48 put them side by side
// without a gap. Each action pane repeats the row of its group and passes true for the tab that
// stands for itself, so the row seems to stay in place when one pane gives way to another.
constexpr AnimControlEntry tab(int32_t id, int x, int32_t picture, bool down) {
    AnimControlEntry s =
        make(K::tabButton, nullptr, 0, id, {x, 0, 24, 24}, down ? f::kToggleDown : 0);
    // As with arrow, value holds a picture number and not a setting.
    s.value = picture;
    return s;
}
// One entry covers a number field and its caption. The box is that of the field, and the caption's
// position is stored in minimum and maximum: X has its field at 394, 67 and its caption at 415,
// 54, so minimum is 415 and maximum 54. Neither is a limit on the number typed in. The entry is
// always built hidden; the XYZ check box is what reveals these fields.
constexpr AnimControlEntry xyz(const char* text, int32_t catalogue, int32_t id, Box field,
                               int captionX, int captionY) {
    AnimControlEntry s = make(K::xyzField, text, catalogue, id, field, f::kHidden);
    s.minimum = captionX;
    s.maximum = captionY;
    return s;
}
// A caption and a number field in one entry, which gives several fields a second meaning. The box
// holds x, y, the caption's width and the field's width, so h is not a height. Minimum and maximum
// hold the small and the large step, not limits. Increase Slices thus has w 75, h 34, minimum 1
// and maximum 5. The catalogue number is fixed at 0.
constexpr AnimControlEntry capEd(const char* text, int32_t id, int x, int y, int captionWidth,
                                 int fieldWidth, double step, double bigStep, uint32_t flags = 0) {
    AnimControlEntry s = make(K::capEd, text, 0, id, {x, y, captionWidth, fieldWidth}, flags);
    s.minimum = step;
    s.maximum = bigStep;
    return s;
}
// Draws the separating rules as filled boxes, since a thin box is a line: {99, 5, 2, 221} is a
// vertical rule 2 wide, and {288, 124, 87, 1} a horizontal one a single unit high.
constexpr AnimControlEntry fill(Box b, int32_t id = 0, C colour = C::rule) {
    AnimControlEntry s = make(K::fill, nullptr, 0, id, b);
    s.colour = colour;
    return s;
}
// An outline that groups the controls listed after it. It shows only where the group lies and ties
// no control to it, so moving a group means moving the frame and each control by hand.
constexpr AnimControlEntry frame(Box b, int32_t id = 0) {
    AnimControlEntry s = make(K::frame, nullptr, 0, id, b);
    s.colour = C::frame;
    return s;
}
// The entry with its tooltip title and help body.
constexpr AnimControlEntry told(AnimControlEntry s, const char* title, const char* help = nullptr) {
    // Works on a copy of the entry and sets both texts. Leaving out the help argument clears a
    // help body the entry already had, because the default null is assigned as well.
    s.tooltip = title;
    s.help = help;
    return s;
}
// A rule for the Easy strips, where only x varies. It runs from 2 to 48 and so stays inside the
// strips' height of 55.
constexpr AnimControlEntry divider(int x, int32_t id = 0) {
    return make(K::divider, nullptr, 0, id, {x, 2, 2, 46});
}

// Picture ids of the arrow and tab buttons.
constexpr int32_t kUpArrow = 1062;
// These numbers match the ones AnimControlsKey switches on to choose a symbol. They are written
// out again here, so a change has to be made in both places; a number that class doesn't know
// draws a bare key with no symbol.
constexpr int32_t kLeftArrow = 1063;
constexpr int32_t kDownArrow = 1064;
constexpr int32_t kRightArrow = 1065;
// The number of the dot in a ring, pointing towards the viewer. The ring with a cross has its own
// number in AnimControlsKey, which no entry starts with; the help of the forward arrow tells the
// user to double click for backwards.
constexpr int32_t kForwardArrow = 1052;
// The three tab pictures: the running figure, the eye and the broken block.
constexpr int32_t kMotionTab = 1067;
constexpr int32_t kVisibilityTab = 1068;
constexpr int32_t kFragmentTab = 1069;

// Goes with the label "---" to mark a separator line. Several items in one list share it, so it
// never identifies an item, and it has to stay clear of the ids used for real choices.
constexpr int32_t kSep = 9999;

// Used by both the Easy and the Advanced Shuffle menu, so a choice has the same id whichever menu
// it came from. From Mix 2 to Mix 5 the id is 10197 plus the group size, so Mix 3 is 10200. The
// rule ends there: 10203 is Mix It Up, not a group of six.
constexpr AnimMenuItem kShuffle[] = {{"None", 10198},  {"Mix 2", 10199}, {"Mix 3", 10200},
                                     {"Mix 4", 10201}, {"Mix 5", 10202}, {"Mix It Up", 10203}};
// The display order is not the id order: Depth Line, 10235, stands between 10207 and 10211. The
// ids also have gaps, and 10208 to 10210 belong to the X, Y and Z check boxes below the menu. Look
// an item up by its id and never work out its place from it.
constexpr AnimMenuItem kDistribute[] = {{"None", 10205},
                                        {"Horizontal Line", 10206},
                                        {"Vertical Line", 10207},
                                        {"Depth Line", 10235},
                                        {"---", kSep},
                                        {"Circle - Ring", 10211},
                                        {"Circle - Filled", 10215},
                                        {"Square - Ring", 10219},
                                        {"Square - Filled", 10223},
                                        {"---", kSep},
                                        {"Cylinder Wrap", 10234},
                                        {"---", kSep},
                                        {"Push Out", 10230},
                                        {"Spread On Ground", 10231},
                                        {"Spread On Wall", 10232}};
// The first item has the higher id here, so the list position and the id run in opposite
// directions.
constexpr AnimMenuItem kBend[] = {{"Horizontal Bend", 10243}, {"Vertical Bend", 10242}};
// Faces come in pairs, with the constrained form one above the plain one: Top is 10244 and Top
// Constrained 10245. An even id is thus a plain face in this list.
constexpr AnimMenuItem kFaceUp[] = {{"Top", 10244},    {"Top Constrained", 10245},
                                    {"Bottom", 10246}, {"Bottom Constrained", 10247},
                                    {"Front", 10248},  {"Front Constrained", 10249},
                                    {"Back", 10250},   {"Back Constrained", 10251},
                                    {"Left", 10252},   {"Left Constrained", 10253},
                                    {"Right", 10254},  {"Right Constrained", 10255}};
// Unlike the path actions, this list has no None; Hold Still stands first. The ids run from 10282
// to 10294 without a gap, between the menu itself at 10281 and the Timing slider at 10295, so a
// new action can't simply take the next number.
constexpr AnimMenuItem kPoseActions[] = {
    {"Hold Still", 10282},       {"Title Roll Up", 10283},
    {"Title Roll Down", 10284},  {"Title Crawl Right", 10285},
    {"Title Crawl Left", 10286}, {"Pitch X", 10287},
    {"Spin Y", 10288},           {"Roll Z", 10289},
    {"Free Tumble", 10290},      {"Offset", 10291},
    {"Free Offset", 10292},      {"Free Offset w/ Tumble", 10293},
    {"Free Arches", 10294}};
// Has the same four labels as the path list further down but its own ids, each 120 higher: Visible
// is 10305 here and 10185 there. The id alone therefore tells whether a pose or a path was
// changed.
constexpr AnimMenuItem kPoseVisibilityItems[] = {
    {"Visible", 10305}, {"Invisible", 10306}, {"Fade On", 10307}, {"Fade Off", 10308}};
// The ids are the dock numbers themselves. They overlap with those of the warp and arch lists, so
// an id from this list means something only together with the menu it came from.
constexpr AnimMenuItem kDocks[] = {{"1", 1}, {"2", 2}, {"3", 3}, {"4", 4}, {"5", 5}, {"6", 6}};
// After None the styles are sorted by label, while the ids follow another order: the second line,
// Adventure, has id 17, and Bend From Center after it has 2. The number 15 is not in use. Take the
// style from the item's id, not from its line in the menu. The Easy and the Advanced warp pane
// share the list.
constexpr AnimMenuItem kWarpStyles[] = {{"None", 1},
                                        {"Adventure", 17},
                                        {"Bend From Center", 2},
                                        {"Bend One Side", 3},
                                        {"Bulge", 8},
                                        {"Fold From Center", 4},
                                        {"Fold One Side", 5},
                                        {"Hump", 9},
                                        {"Spherify", 14},
                                        {"Spherify With Clipping", 16},
                                        {"Taper 2D", 10},
                                        {"Taper 3D", 11},
                                        {"Twist From Center", 6},
                                        {"Twist One Side", 7},
                                        {"Wave Linear", 12},
                                        {"Wave Radial", 13}};
// This list and the two after it number their items from 1, as the warp styles do, so 2 may be Y
// Axis, Warp Globally or Warp Position. Only the menu's own id tells them apart.
constexpr AnimMenuItem kWarpAxes[] = {{"X Axis", 1}, {"Y Axis", 2}, {"Z Axis", 3}};
constexpr AnimMenuItem kWarpSpaces[] = {{"Warp Locally", 1}, {"Warp Globally", 2}};
constexpr AnimMenuItem kWarpEffects[] = {
    {"Warp Geometry", 1}, {"Warp Position", 2}, {"Warp Pos+Rot", 3}, {"Warp Pos+Rot+Scale", 4}};
// The ids rise without a gap from 10111, but the separators take up lines as well. Selection Order
// is the fifth line, index 4, yet its id is 10111 + 3. Both Cascade Order menus use this list.
constexpr AnimMenuItem kCascadeOrder[] = {{"Birth Order", 10111},
                                          {"Reverse Birth", 10112},
                                          {"Random", 10113},
                                          {"---", kSep},
                                          {"Selection Order", 10114},
                                          {"Reverse Selection", 10115},
                                          {"---", kSep},
                                          {"Top to Bottom", 10116},
                                          {"Bottom to Top", 10117},
                                          {"Left to Right", 10118},
                                          {"Right to Left", 10119},
                                          {"Front to Back", 10120},
                                          {"Back to Front", 10121},
                                          {"Inside Out", 10122},
                                          {"Outside In", 10123}};
// Serves two menus, Arch Styles and Direction Styles, with the same ids from 1 to 6. Whoever
// handles a choice needs the menu's id to know whether it concerns the amount or the direction of
// the arch.
constexpr AnimMenuItem kArchStyles[] = {{"Same For All", 1},       {"Even Spread", 2},
                                        {"Reverse Spread", 3},     {"Two Point Spread", 4},
                                        {"Three Point Spread", 5}, {"Random Spread", 6}};
// The ids run from 10156 to 10164 and go on at 10178. The numbers between are taken by controls of
// the path motion pane and by the faces below, so the last three actions can't be reached by
// counting on from the first.
constexpr AnimMenuItem kPathActions[] = {{"None", 10156},        {"Pitch X", 10157},
                                         {"Spin Y", 10158},      {"Roll Z", 10159},
                                         {"Free Tumble", 10160}, {"Follow 2D", 10161},
                                         {"Follow 3D", 10162},   {"Follow 3D w/ Roll Z", 10163},
                                         {"Face Camera", 10164}, {"Offset", 10178},
                                         {"Free Offset", 10179}, {"Free Offset w/ Tumble", 10180}};
// Items of the Face menu, with ids that lie inside the gap of the path actions. Both menus sit in
// the same pane, so the two ranges must not meet.
constexpr AnimMenuItem kFaces[] = {{"Front", 10172},  {"Back", 10173}, {"Top", 10174},
                                   {"Bottom", 10175}, {"Left", 10176}, {"Right", 10177}};
// Kept apart from the pose list although the labels are the same, because the ids differ.
constexpr AnimMenuItem kPathVisibilityItems[] = {
    {"Visible", 10185}, {"Invisible", 10186}, {"Fade On", 10187}, {"Fade Off", 10188}};
// Stands in for the items of the parenting and preset menus, whose contents are not fixed in these
// tables. An empty list on such an entry is intended.
constexpr std::span<const AnimMenuItem> kNoItems{};

// Shown by the Easy and the Advanced conversion pane alike. The \r breaks the line, here and in
// the other texts of this file.
constexpr const char* kConversionText =
    "This track needs to be converted to the new animation format in order to edit it.\r"
    "Conversion may cause slight changes in position.";
// Shared by both camera pose panes. The leading blanks belong to the text.
constexpr const char* kCameraNote =
    "     Use the tools in the Scene Preview window to set camera poses.";

// Each row gives a pane, its parent, its box and a flag that is true for the Advanced pane and for
// the two motion panes, whose own tabs are also the ones marked down. A parent's row comes before
// those of its children, so the table can be walked once from the top; keep that order when adding
// a pane. Boxes are relative to the parent: the action panes start at 604, 31, just under the
// heading at {604, 5, 229, 26}, since 5 + 26 is 31. The Easy strips and the Advanced pane share
// the corner 0, 16 and so take each other's place.
constexpr AnimPaneEntry kPanes[] = {
    {AnimPaneId::advanced, AnimPaneId::panel, 0, 16, 950, 235, true},
    {AnimPaneId::advancedConversion, AnimPaneId::advanced, 110, 0, 835, 240, false},
    {AnimPaneId::objectPose, AnimPaneId::advanced, 110, 0, 835, 251, false},
    {AnimPaneId::poseMotion, AnimPaneId::objectPose, 604, 31, 229, 192, true},
    {AnimPaneId::poseVisibility, AnimPaneId::objectPose, 604, 31, 229, 192, false},
    {AnimPaneId::poseFragmentation, AnimPaneId::objectPose, 604, 31, 229, 192, false},
    {AnimPaneId::cameraPose, AnimPaneId::advanced, 110, 0, 835, 240, false},
    {AnimPaneId::warpPose, AnimPaneId::advanced, 110, 0, 835, 240, false},
    {AnimPaneId::objectTransition, AnimPaneId::advanced, 110, 0, 835, 240, false},
    {AnimPaneId::pathMotion, AnimPaneId::objectTransition, 604, 31, 229, 192, true},
    {AnimPaneId::pathVisibility, AnimPaneId::objectTransition, 604, 31, 229, 192, false},
    {AnimPaneId::cameraTransition, AnimPaneId::advanced, 110, 0, 835, 240, false},
    {AnimPaneId::easyConversion, AnimPaneId::panel, 0, 16, 950, 55, false},
    {AnimPaneId::easyObjectPose, AnimPaneId::panel, 0, 16, 950, 55, false},
    {AnimPaneId::easyCameraPose, AnimPaneId::panel, 0, 16, 950, 55, false},
    {AnimPaneId::easyWarpPose, AnimPaneId::panel, 0, 16, 950, 55, false},
    {AnimPaneId::easyTransition, AnimPaneId::panel, 0, 16, 950, 55, false},
};

// The wording is the same as in kTransitionParentingHelp below and only the line breaks differ, so
// a change to one belongs in the other too.
constexpr const char* kParentingHelp =
    "Choosing a parent locks this track\rto the motion of the parent object.\r\r"
    "Parenting can be changed at every segment.\rHold Shift to parent for a single segment.";
constexpr const char* kTransitionParentingHelp =
    "Choosing a parent locks this track to the\rmotion of the parent object.\r\r"
    "Parenting can be changed at every segment.\rHold Shift to parent for a single segment.";
// Used by the Reset Pose button of the object strip, the warp strip and the Advanced column, which
// also share one command id.
constexpr const char* kResetPose = "Resets the Pose to default state.";
constexpr const char* kSelectedPosesOnly = "Works only on the selected Pose(s).";
// The tooltip, with kResetAllHelp as its longer body; told takes the two as a pair.
constexpr const char* kResetAll =
    "Removes tweaks, sets the Pose to default\rstate, and returns objects to their Original\r"
    "Starting Positions.";
constexpr const char* kResetAllHelp =
    "Works only on the selected Pose(s).\r\rThe Original Starting Position is where an\robject "
    "was located before using the Set As\rStarting Position command. This is usually\rwhere "
    "objects were located when they were\rcreated.";
constexpr const char* kRemoveTweaks =
    "Use this button to remove tweaks for the\rselected Pose but still keep the Pose "
    "settings.\r\rTweaks are applied when you use the\rmanipulation tools in the 3D Preview "
    "window\rto change an object's position.\r\rIf you are creating an Object Animation\rPreset "
    "do NOT use tweaks or else objects\rwill not end up in the correct positions.";
constexpr const char* kBunchHelp =
    "This control doesn't work if you\rare also using a Distribution.";
constexpr const char* kRandomizeHelp =
    "The Randomize value sets the max\rdistance the objects will be moved.";
constexpr const char* kShuffleHelp =
    "Mix 2 shuffles objects in pairs of 2.\rMix 3 shuffles objects in groups of 3.\rMix It Up "
    "randomly shuffles all objects.\r\rHint: use low numbers to keep words sort of\rreadable. "
    "Use Mix It Up to totally scramble\rwords.";
// The Easy strip's version. kPoseRotationHelp further down has the same paragraphs plus one about
// dragging in the number fields, so a change to the shared part has to be made in both.
constexpr const char* kRotationHelp =
    "Drag the Red oval for X rotation.\r\rDrag the Green oval for Y rotation.\r\rDrag the Blue "
    "circle for Z rotation.\r\rDrag the center crosshair to rotate randomly.\r\rDouble click "
    "the control to Reset the values.";
// The Move slider's closing paragraphs, shared by the Easy and the Advanced slider.
#define FF_MOVE_PRESET_PARAGRAPHS                                                             \
    "If you are setting up animation presets be\rsure to use the controls in the "            \
    "Pose\rPositioning window, instead of dragging\robjects in the 3D preview window.\r\rIf " \
    "you don't use these controls, Stridemaker\rwon't be able to position new objects in "    \
    "a\rrepeatable way."
// The closing paragraphs come from a macro because the compiler joins only neighbouring string
// literals; a const char* constant could not be appended this way. The text above them describes
// the arrow keys, which only the Easy strip has.
constexpr const char* kEasyMoveHelp =
    "The slider sets the amount, the pointer sets\rthe direction.\r\rClick the directional "
    "arrow to set the direction\rof the move.\r\r" FF_MOVE_PRESET_PARAGRAPHS;
// Shared by the Easy and the Advanced Ease slider. It explains the two arrows that slider2 sets
// up.
constexpr const char* kEaseHelp =
    "The line represents the duration of the\rtransition segment.\r\rThe white arrow sets how "
    "long it takes the\robjects to ramp up to full speed.\r\rThe black arrow sets how long it "
    "takes the\robjects to slow down from full speed as they\rhit their next pose.";
// The Advanced Cascade slider writes out nearly the same text in its own table line, so the two
// need to be changed together.
constexpr const char* kEasyCascadeHelp =
    "0 means no delay so all objects move at the\rsame time.\r\r100 means each object will "
    "fully complete its\rmotion before the next object starts to\rmove.\r\rLower values "
    "create a \"rope\" or \"chain\" type \rof animation.  Higher values create a \"type-\ron\" "
    "style of animation.";
constexpr const char* kCascadeOrderHelp =
    "This menu sets the order in which objects\rwill move during a cascade.\r\rTo use the "
    "Selection Order option, first\rselect the objects in the order you want\rthem to cascade, "
    "then choose Selection\rOrder from the menu.";
constexpr const char* kArchDirectionHelp = "An arch begins life pointing up.";
// Used for both ends of the transition, so it should not name the start or the end; the tooltips
// do that.
constexpr const char* kSmoothingHelp =
    "A value of 0 gives you linear interpolation.\rHigher values give you curved interpolation.";
// One text for the X, Y and Z fields. The axis is named in each field's tooltip.
constexpr const char* kCenterOffsetHelp =
    "Use this to quickly adjust the\rfragmentation center without having to reopen the "
    "Fragmentation Dialogue.";
constexpr const char* kClipHelp =
    "Use the Warp Center Offset controls to\rchoose which part of the sphere is created.";

constexpr const char* kPosePositioningHelp =
    "A Pose is like a keyframe but it\rworks on any number of objects.\r\rUse the Pose controls "
    "when you\rwant to make multiple versions\rof an animation.\r\rMoving objects by dragging "
    "in\rthe preview window is called\rTweaking, and will prevent you\rfrom reusing an "
    "animation.\r\rObjects move from one Pose\rto the next, based on the\rTransition between "
    "the Poses.\r\rThe Pose controls do NOT animate,\rthey are only used to position\robjects. "
    "For instance if you set\rtwo poses 360 apart the object\rwon't move because 0 and "
    "360\rare the same position.";
// This text and the two after it differ in a word or two: this one speaks of the transition
// segment and an action, the next of the pose segment and an action, and the third of the pose
// segment and a fade. Pick the one that fits the pane when adding a Timing slider.
constexpr const char* kTimingHelp =
    "The timing bar represents the duration of\rthe transition segment.\r\rThe white arrow sets "
    "when the action starts.\r\rThe black arrow sets when the action finishes.";
constexpr const char* kPoseTimingHelp =
    "The timing bar represents the duration of\rthe pose segment.\r\rThe white arrow sets when "
    "the action starts.\r\rThe black arrow sets when the action finishes.";
constexpr const char* kFadeTimingHelp =
    "The timing bar represents the duration of\rthe pose segment.\r\rThe white arrow sets when "
    "the fade starts.\r\rThe black arrow sets when the fade finishes.";
// Explains why the Flatten sliders run to 200 and not to 100: the curve is flat at 100 and bends
// the other way beyond it.
constexpr const char* kFlattenHelp =
    "A value of 100 will completely flatten the\rcurve. A value of 200 will bend it in "
    "the\ropposite direction.";
constexpr const char* kScaleHelp =
    "Drag the Red lines for X scaling.\r\rDrag the Green lines for Y scaling.\r\rDrag the Blue "
    "lines for Z scaling.\r\rDrag the center crosshair to scale\rproportionally.\r\rDouble "
    "click the box to Reset the values.\r\rYou can also drag in the number fields to\rscrub the "
    "values.";
constexpr const char* kPoseRotationHelp =
    "Drag the Red oval for X rotation.\r\rDrag the Green oval for Y rotation.\r\rDrag the Blue "
    "circle for Z rotation.\r\rDrag the center crosshair to rotate randomly.\r\rDouble click "
    "the control to Reset the values.\r\rYou can also drag in the number fields to\rscrub the "
    "values.";
// The Advanced version of the Move help. It describes the XYZ box and the round direction control
// in place of the arrow keys and ends with the same macro paragraphs.
constexpr const char* kPoseMoveHelp =
    "The slider sets the amount, the pointer sets\rthe direction.\r\rClick the XYZ box to move "
    "by number.\r\rDrag the white circle to set the direction of\rthe move. Double click to "
    "point backward.\r\r" FF_MOVE_PRESET_PARAGRAPHS;

// The part of the Advanced pane that stays the same for any segment. It keeps to the left column,
// with its double rule at 99 and 104, because the child panes begin at x 110. For the two time
// fields the label is the starting text, "0" and "50", not a name. The column between the End
// field and the bottom is filled from one of the two separate column tables.
const AnimControlEntry kAdvanced[] = {
    [] {
        // Built by a lambda that is called on the spot, since no builder sets both a colour and
        // flags on a caption. The id lets the text be found and changed later.
        AnimControlEntry s =
            make(K::caption, "Segment\rTime", 334, p::kKindCaption, {8, 6, 85, 45});
        s.colour = C::restGrey;
        // The conversion and camera captions carry this flag too, although on a menu it has its
        // own use. The assignment replaces the flags as a whole, which loses nothing here because
        // make was given none.
        s.flags = f::kShowsChoice;  // centred
        return s;
    }(),
    caption("Start", 312, {15, 61, 70, 12}),
    told(make(K::field, "0", 0, 10069, {11, 77, 77, 17}),
         "The time when this animation\rsegment begins."),
    caption("End", 313, {15, 100, 70, 12}),
    told(make(K::field, "50", 0, 10071, {11, 116, 77, 17}),
         "The time when this animation\rsegment ends."),
    fill({99, 5, 2, 221}),
    fill({104, 5, 2, 221}),
    // created after the Easy strips and the pose panes, see the panel's construction
};

// Handed out by animPoseColumnEntries, not by animControlEntries. Its rows begin at 140, below the
// End field that stops at 133, and its width of 90 from x 5 ends at 95, just short of the rule at
// 99.
const AnimControlEntry kAdvancedPoseColumn[] = {
    [] {
        // Has a placeholder label and no items, as the possible parents are not known to the
        // table.
        AnimControlEntry s = menu("No Parent", 0, 10074, {5, 140, 90, 17}, kNoItems);
        s.tooltip = "Parenting Menu";
        s.help = kParentingHelp;
        return s;
    }(),
    told(button("Remove Tweaks", 317, 10073, {5, 160, 90, 17}),
         "Removes the tweaks of the\rselected Pose.", kRemoveTweaks),
    told(button("Reset Pose", 319, 10076, {5, 179, 90, 17}), kResetPose, kSelectedPosesOnly),
    told(button("Reset All", 320, 10078, {5, 198, 90, 17}), kResetAll, kResetAllHelp),
};

// The counterpart for transitions, with just parenting and one reset. Its rows at 156 and 176
// overlap those of the pose column at 160 and 179, so the two columns must not be shown together.
const AnimControlEntry kAdvancedTransitionColumn[] = {
    [] {
        // The same kind of parenting menu as in the pose column, but with its own id, 10075
        // instead of 10074, so a choice can be told apart.
        AnimControlEntry s = menu("No Parent", 0, 10075, {6, 156, 88, 17}, kNoItems);
        s.tooltip = "Parenting Menu";
        s.help = kTransitionParentingHelp;
        return s;
    }(),
    button("Reset Transition", 318, 10077, {6, 176, 88, 17},
           "Sets all transition controls back\rto default values."),
};

// The button has the same id, 10072, as the one in the Advanced conversion table, so both lead to
// one command. An id is therefore not unique across panes.
const AnimControlEntry kEasyConversion[] = {
    button("Convert Track", 316, 10072, {35, 20, 84, 17}),
    divider(150),
    make(K::caption, kConversionText, 0, 0, {170, 5, 582, 40}, f::kShowsChoice),
};

// Holds the same text and button as the Easy version, stacked instead of side by side because this
// pane is tall enough.
const AnimControlEntry kAdvancedConversion[] = {
    make(K::caption, kConversionText, 0, 0, {20, 5, 582, 40}, f::kShowsChoice),
    button("Convert Track", 316, 10072, {20, 47, 84, 17}),
};

// The strip repeats the most used Advanced pose controls without their axis boxes. Its sliders and
// menu have their own ids, such as 10195 for Bunch/Spread where the Advanced one has 10191, so two
// controls stand for one setting and have to be kept in step. The arrow keys are 14 by 14 and form
// a cross around the forward key at 916, 19: up is 14 above it, left 14 before it. That middle key
// is the one that starts latched down.
const AnimControlEntry kEasyObjectPose[] = {
    told(button("Reset Pose", 319, 10076, {35, 20, 84, 17}), kResetPose, kSelectedPosesOnly),
    divider(150),
    told(slider("Bunch/Spread", 350, 10195, {158, 20, 143, 28}, -200, 300, 0),
         "Moves objects closer together\ror farther apart.", kBunchHelp),
    divider(311),
    told(slider("Randomize", 385, 10260, {320, 20, 143, 28}, 0, 300, 0, f::kCurve, 0, 50),
         "Moves each object a random distance\raway from its place.", kRandomizeHelp),
    divider(471),
    told(menu("Shuffle", 351, 10197, {486, 20, 128, 17}, kShuffle, f::kShowsChoice),
         "Exchanges the places of objects.", kShuffleHelp),
    divider(632),
    told(rotation("Rotate\rAround\rLocal\rCenters", 394, 10277, {652, 2, 87, 115}),
         "Rotates each object around\rits own center.", kRotationHelp),
    divider(748),
    told(
        slider("Move", 392, 10268, {758, 20, 141, 28}, 0, 2000, 0, f::kNumberField | f::kBeyondMax),
        "Moves all objects the same distance\rin one direction.", kEasyMoveHelp),
    arrow(10270, {916, 5, 14, 14}, kUpArrow, 0, "Click this arrow to move objects up."),
    arrow(10271, {902, 19, 14, 14}, kLeftArrow, 0, "Click this arrow to move objects to the left."),
    arrow(10272, {916, 33, 14, 14}, kDownArrow, 0, "Click this arrow to move objects down."),
    arrow(10273, {930, 19, 14, 14}, kRightArrow, 0,
          "Click this arrow to move objects to the right."),
    arrow(10274, {916, 19, 14, 14}, kForwardArrow, f::kToggleDown,
          "Click this arrow to move objects forwards and\rbackwards.\r\rSingle click to move "
          "objects forward.\r\rDouble click to move objects backwards."),
};

// A camera pose has nothing to edit in the strip, so a note that points to the preview window is
// the only entry.
const AnimControlEntry kEasyCameraPose[] = {
    make(K::caption, kCameraNote, 347, 0, {150, 15, 582, 26}, f::kShowsChoice),
};

// Laid out on a step of 156: a control starts 14 after its divider, is 128 wide and leaves 14
// before the next one, so 150 + 14 + 128 + 14 gives 306. Keep to that step when adding one. Ranges
// and starting values match those of the Advanced warp pane and should change with them.
const AnimControlEntry kEasyWarpPose[] = {
    told(button("Reset Pose", 319, 10076, {35, 20, 84, 17}), kResetPose, kSelectedPosesOnly),
    divider(150),
    menu("None", 0, 10343, {164, 20, 128, 17}, kWarpStyles),
    divider(306),
    menu("X Axis", 0, 10344, {320, 20, 128, 17}, kWarpAxes),
    divider(462),
    slider("Warp Amount", 0, 10345, {476, 20, 128, 28}, -100, 100, 25),
    divider(618),
    slider("Warp Limits", 0, 10346, {632, 20, 128, 28}, 0, 2000, 600),
    divider(774),
    slider("Limit Smoothing", 0, 10347, {788, 20, 128, 28}, -100, 100, 0),
};

// Two sets of controls share the space after the divider at 632. Arch and Arch Direction form one,
// Start and End Smoothing the other, and Arch and Start Smoothing even have the same box, {650,
// 20, 139, 28}. Neither set is marked hidden here, so the code that shows the strip has to choose
// one. That divider has an id of its own, unlike the others.
const AnimControlEntry kEasyTransition[] = {
    button("Reset Transition", 318, 10077, {33, 20, 88, 17},
           "Sets all transition controls back\rto default values."),
    divider(150),
    told(slider2("Ease", 461, 10149, {158, 20, 143, 28}, 0, 100, 0, 100),
         "Sets the start ease and end ease for the\rselected transition.", kEaseHelp),
    divider(311),
    told(slider("Cascade", 457, 10144, {320, 20, 143, 28}, 0, 100, 100, f::kCurve, 1, 20),
         "Delays each object's move after\rthe one before it.", kEasyCascadeHelp),
    told(menu("Cascade Order", 445, 10110, {486, 20, 128, 17}, kCascadeOrder, f::kShowsChoice),
         "The order of a cascade.", kCascadeOrderHelp),
    divider(632, p::kEasyDividerLight),
    told(slider("Arch", 466, 10132, {650, 20, 139, 28}, 0, 100, 0, f::kMayCross),
         "Bends the paths of the objects\rinto arches."),
    told(knob("Arch Direction", 468, 10135, {810, 10, 128, 40}, f::kNoField),
         "Sets the direction the arch points.", kArchDirectionHelp),
    told(slider("Start Smoothing", 464, 10126, {650, 20, 139, 28}, 0, 100, 100, f::kMayCross),
         "Adds smoothing to the beginning of the\rtransition segment.", kSmoothingHelp),
    told(slider("End Smoothing", 465, 10129, {805, 20, 139, 28}, 0, 100, 100, f::kMayCross),
         "Adds smoothing to the end of the\rtransition segment.", kSmoothingHelp),
};

// Framed groups up to x 585, a double rule, then the heading under which the action panes sit.
// Inside the Distribute frame several sets of controls overlap: Face Up at y 80 covers the place
// of the X, Y and Z boxes at 71, and the bend menu lies between the sliders. Those used with the
// cylinder start hidden and the sliders start disabled, so which set appears depends on the
// distribution. Check the whole frame before moving one of them. The X, Y and Z fields in the Move
// group lie over the Move slider's place in the same way and start hidden.
const AnimControlEntry kObjectPose[] = {
    told(title("     Pose Positioning", 345, {3, 5, 582, 26}, C::objectPose),
         "Puts objects into position.", kPosePositioningHelp),
    fill({591, 5, 2, 221}),
    fill({596, 5, 2, 221}),
    told(title("   Pose Actions", 396, {604, 5, 229, 26}, C::objectPose),
         "Pose actions are little motions you can\rgive objects to \"keep them alive\" "
         "while\rbasically "
         "sitting at a pose.",
         "An action lasts for the length of the pose."),
    menu("Pose Presets", 348, 10330, {397, 9, 147, 17}, kNoItems, f::kFixedTitle | f::kPresetMenu),
    frame({4, 35, 128, 28}),
    told(check("Start At Center", 349, 10190, {17, 40, 107, 17}),
         "Moves all objects on the track to the\rcenter of the world"),
    frame({4, 67, 128, 57}),
    told(slider("Bunch/Spread", 350, 10191, {6, 74, 125, 28}, -200, 300, 0,
                f::kNumberField | f::kBeyondMax | f::kBeyondMin),
         "Moves objects closer together\ror farther apart.", kBunchHelp),
    check("X", 0, 10192, {14, 104, 25, 14}, f::kBoxLeft),
    check("Y", 0, 10193, {56, 104, 25, 14}, f::kBoxLeft),
    check("Z", 0, 10194, {98, 104, 25, 14}, f::kBoxLeft),
    frame({4, 129, 128, 56}),
    told(slider("Randomize", 385, 10256, {6, 136, 125, 28}, 0, 300, 0,
                f::kNumberField | f::kCurve | f::kBeyondMax, 0, 50),
         "Moves each object a random distance\raway from its place.", kRandomizeHelp),
    check("X", 0, 10257, {14, 166, 25, 14}, f::kBoxLeft),
    check("Y", 0, 10258, {56, 166, 25, 14}, f::kBoxLeft),
    check("Z", 0, 10259, {98, 166, 25, 14}, f::kBoxLeft),
    frame({4, 190, 128, 32}),
    told(menu("Shuffle", 351, 10196, {15, 199, 105, 17}, kShuffle, f::kShowsChoice),
         "Exchanges the places of objects.", kShuffleHelp),
    frame({145, 35, 126, 187}),
    told(menu("Distribute", 358, 10204, {148, 51, 120, 17}, kDistribute, f::kShowsChoice),
         "Spreads objects across a base shape.",
         "Cylinder Wrap acts a little differently than\rthe others.  It's best to start with a "
         "page of\rtext or a page of Illustrator objects. Cylinder\rWrap then distributes the "
         "positions of these\robjects around a cylinder.  It doesn't bend\rthe individual objects, "
         "it rotates them to\rform an arc or a cylinder."),
    check("X", 0, 10208, {166, 71, 25, 28}),
    check("Y", 0, 10209, {196, 71, 25, 28}),
    check("Z", 0, 10210, {226, 71, 25, 28}),
    slider("", 359, 10236, {146, 101, 124, 28}, 100, 1000, 100,
           f::kNumberField | f::kCurve | f::kBeyondMax | f::kDisabled, 0, 190),
    slider("", 359, 10237, {146, 144, 124, 28}, 0, 100, 50, f::kNumberField | f::kDisabled),
    menu("Horizontal Bend", 0, 10239, {151, 139, 275, 17}, kBend, f::kHidden),
    told(menu("Face Up", 0, 10240, {151, 80, 275, 17}, kFaceUp, f::kFixedTitle | f::kHidden),
         "Determines which face is pointing up before rotation.",
         "Constrained faces will only be rotated about the face pointing up."),
    told(check("", 0, 10241, {198, 174, 20, 17}, f::kChecked | f::kHidden),
         "Slide along the cylinder.",
         "When using a Pose Action this option will\rmake the objects appear to slide along\rthe "
         "surface of the cylinder."),
    caption("Rotate Around", 383, {151, 191, 114, 17}, p::kRotateAroundCaption, f::kHidden),
    caption("Cylinder Center", 384, {151, 206, 114, 14}, p::kCylinderCaption, f::kHidden),
    slider("", 359, 10238, {146, 189, 124, 28}, 1, 10, 1, f::kNumberField | f::kDisabled),
    frame({283, 35, 98, 187}),
    told(scale("Global Scale", 387, 10262, {289, 41, 86, 77}),
         "Scales all objects around\rtheir common center.", kScaleHelp),
    fill({288, 124, 87, 1}),
    told(scale("Local Scale", 386, 10261, {289, 130, 86, 77}),
         "Scales each object around\rits own center.", kScaleHelp),
    frame({390, 35, 195, 53}),
    caption("Move", 392, {400, 40, 35, 17}),
    told(check("XYZ", 388, 10263, {439, 38, 40, 17}, f::kBoxLeft), "Reveals the XYZ value fields."),
    xyz("X", 389, 10264, {394, 67, 44, 17}, 415, 54),
    xyz("Y", 390, 10265, {457, 67, 44, 17}, 478, 54),
    xyz("Z", 391, 10266, {520, 67, 44, 17}, 541, 54),
    told(slider("", 0, 10267, {391, 55, 141, 28}, 0, 2000, 0, f::kNumberField | f::kBeyondMax),
         "Moves all objects the same distance\rin one direction.", kPoseMoveHelp),
    told(make(K::direction, nullptr, 0, 10269, {533, 39, 45, 45}),
         "Sets the direction of the move.",
         "Drag inside the circle to rotate the direction\rpointer.\r\rDouble click to point the "
         "arrow backwards.\r\rClick on the edge of the circle to point the\rarrow directly to the "
         "side."),
    frame({390, 96, 195, 126}),
    told(rotation("Rotate\rAround\rCommon\rCenter", 393, 10275, {398, 103, 94, 115}),
         "Rotates all objects around\rtheir common center.", kPoseRotationHelp),
    told(rotation("Rotate\rAround\rLocal\rCenters", 394, 10276, {490, 103, 94, 115}),
         "Rotates each object around\rits own center.", kPoseRotationHelp),
    menu("Pose Action Presets", 395, 10331, {704, 9, 125, 17}, kNoItems,
         f::kFixedTitle | f::kPresetMenu),
};

// The offset sliders and the knob take turns. Offset X covers 108 to 136 and Offset Y 136 to 164,
// which is where the knob and its frame stand, and the centre check box has the same box as the
// slider 10297. The offsets and the check box start hidden, and the knob and that slider start
// disabled. The Action menu is at y 35, below the tabs, because three tabs reach to x 72 and leave
// no room beside them.
const AnimControlEntry kPoseMotion[] = {
    tab(10278, 0, kMotionTab, true),
    tab(10279, 24, kVisibilityTab, false),
    tab(10280, 48, kFragmentTab, false),
    menu("Action", 397, 10281, {55, 35, 138, 17}, kPoseActions, f::kShowsChoice),
    told(slider2("Timing", 315, 10295, {45, 64, 154, 28}, 0, 100, 100, 100, f::kNumberField),
         "Sets when the action starts\rand finishes.", kPoseTimingHelp),
    frame({55, 102, 136, 50}, p::kKnobFrame),
    knob("Rotation", 414, 10296, {56, 107, 134, 40}, f::kDisabled),
    told(slider("", 487, 10297, {45, 164, 154, 28}, 0, 100, 0,
                f::kNumberField | f::kMayCross | f::kDisabled),
         anim_text::kRateTip),
    slider("Offset Y", 0, 10298, {45, 136, 154, 28}, -500, 500, 0,
           f::kNumberField | f::kMayCross | f::kHidden),
    slider("Offset X", 0, 10299, {45, 108, 154, 28}, -500, 500, 0,
           f::kNumberField | f::kMayCross | f::kHidden),
    told(check("Use Common Center", 0, 10300, {45, 164, 154, 28}, f::kHidden),
         "When OFF sets the rotation pivot at the\rcenter of each object."),
};

// The same tab row with the eye down. Its tabs have their own ids, 10301 to 10303, so a click also
// tells which pane it came from.
const AnimControlEntry kPoseVisibility[] = {
    tab(10301, 0, kMotionTab, false),
    tab(10302, 24, kVisibilityTab, true),
    tab(10303, 48, kFragmentTab, false),
    menu("Visible", 0, 10304, {55, 35, 138, 17}, kPoseVisibilityItems),
    told(slider2("Timing", 315, 10309, {45, 64, 154, 28}, 0, 100, 0, 100, f::kNumberField),
         "Sets when the fade starts\rand finishes.", kFadeTimingHelp),
};

// The on/off box, 20 wide at x 35, stands just before the Options button at 55 and has no label of
// its own. The three centre fields are 60 apart and share one help text. The dock menu's label "1"
// is its first item.
const AnimControlEntry kPoseFragmentation[] = {
    tab(10310, 0, kMotionTab, false),
    tab(10311, 24, kVisibilityTab, false),
    tab(10312, 48, kFragmentTab, true),
    menu("Fragmentation Presets", 0, 10313, {55, 35, 138, 17}, kNoItems,
         f::kFixedTitle | f::kPresetMenu),
    [] {
        // Sets the tooltip by hand; told would give the same entry.
        AnimControlEntry s = check("", 0, 10314, {35, 54, 20, 20}, f::kBoxLeft);
        s.tooltip = "Turn fragmentation on or off.";
        return s;
    }(),
    button("Options...", 0, 10315, {55, 57, 138, 17}, "Set fragmentation parameters."),
    frame({32, 80, 184, 74}),
    told(capEd("Increase Slices", 10316, 113, 88, 75, 34, 1, 5),
         "Adds slices to the fragmentation.",
         "Use this to quickly increase the fragmentation\rwithout having to reopen the "
         "Fragmentation Dialogue."),
    caption("Center Offset", 0, {38, 111, 75, 17}),
    told(capEd("X", 10317, 46, 128, 8, 30, 1, 10), "Moves the fragmentation center in X.",
         kCenterOffsetHelp),
    told(capEd("Y", 10318, 106, 128, 8, 30, 1, 10), "Moves the fragmentation center in Y.",
         kCenterOffsetHelp),
    told(capEd("Z", 10319, 166, 128, 8, 30, 1, 10), "Moves the fragmentation center in Z.",
         kCenterOffsetHelp),
    caption("Inner Surface Dock #", 0, {34, 160, 115, 17}),
    told(menu("1", 0, 10320, {149, 159, 45, 17}, kDocks),
         "Set the material dock number used for\rthe inner surfaces created during fragmentation.",
         "By creating a separate material for inner surfaces, you can make your object look like "
         "it's filled with dirt, cement, lava, etc."),
};

// Has no action panes of its own, so the heading at 604 is left without text and just continues
// the coloured bar across the third column.
const AnimControlEntry kCameraPose[] = {
    title("     Pose Positioning", 346, {3, 5, 582, 26}, C::cameraPose),
    make(K::caption, kCameraNote, 347, 0, {3, 45, 582, 26}, f::kShowsChoice),
    fill({591, 5, 2, 221}),
    fill({596, 5, 2, 221}),
    title("", 0, {604, 5, 229, 26}, C::cameraPose),
};

// Three blocks with a double rule between them: general controls up to 484, waves from 503 to 658
// and clipping from 677. The last two concern particular warp styles but are listed without a
// hidden or disabled flag. The help asks for Fade Waves to be lower than Num Waves; both sliders
// run from 0 to 10, so their ranges don't express that rule, and the starting values 3 and 5
// follow it. The four menus start with the label of their first item.
const AnimControlEntry kWarpPose[] = {
    told(title("     Warp Controls", 0, {3, 5, 481, 26}, C::warpPose),
         "These controls let you set up\rthe look of the warp.",
         "ATTENTION:\rNone of the menu choices in the\rwarp controls can be animated.\rChanging a "
         "menu choice for any\rsegment will change that menu\ritem for the entire track.\r\rTo "
         "create Multi-Warp effects,\radd multiple Warp Tracks to the\rsame Object Track, then "
         "set each\rwarp track to use a different\rwarp style."),
    title("Wave Controls", 0, {503, 5, 155, 26}, C::warpPose),
    title("Spherify Clipping", 0, {677, 5, 156, 26}, C::warpPose),
    fill({490, 5, 2, 221}),
    fill({495, 5, 2, 221}),
    fill({664, 5, 2, 221}),
    fill({669, 5, 2, 221}),
    frame({4, 35, 138, 39}),
    menu("None", 0, 10348, {10, 46, 126, 17}, kWarpStyles),
    frame({4, 81, 138, 39}),
    told(menu("X Axis", 0, 10349, {10, 92, 126, 17}, kWarpAxes), "The axis the warp works along.",
         "When the pose is selected this axis appears\ras a yellow line in the 3D Preview window."),
    frame({4, 127, 138, 39}),
    told(menu("Warp Locally", 0, 10350, {10, 138, 126, 17}, kWarpSpaces),
         "Where the warp is locked.",
         "Local warping is locked to the objects.\r\rGlobal warping is locked to the world space."),
    frame({4, 173, 138, 39}),
    told(menu("Warp Geometry", 0, 10351, {10, 184, 126, 17}, kWarpEffects),
         "What the warp changes.",
         "Warp Geometry changes the shape of the\robjects.\r\rThe other options will change the "
         "object's\rlocation and orientation but leaves the base\rgeometry unwarped."),
    frame({147, 35, 138, 177}),
    slider("Warp Amount", 0, 10352, {150, 54, 128, 28}, -100, 100, 25, f::kNumberField, 1),
    slider("Warp Limits", 0, 10353, {150, 112, 128, 28}, 0, 2000, 600, f::kNumberField),
    slider("Limit Smoothing", 0, 10354, {150, 170, 128, 28}, -100, 100, 0, f::kNumberField),
    frame({290, 35, 192, 57}),
    caption("Warp Center Offset", 0, {297, 38, 180, 12}),
    capEd("X", 10355, 295, 68, 58, 44, 10, 100, f::kCaptionAbove),
    capEd("Y", 10356, 357, 68, 58, 44, 10, 100, f::kCaptionAbove),
    capEd("Z", 10357, 419, 68, 58, 44, 10, 100, f::kCaptionAbove),
    frame({290, 96, 192, 116}),
    slider("Warp Direction", 0, 10358, {319, 113, 128, 28}, -360, 360, 0, f::kNumberField, 1),
    slider("Warp Rotation", 0, 10359, {319, 167, 128, 28}, -360, 360, 0, f::kNumberField, 1),
    slider("Warp Length", 0, 10360, {512, 47, 128, 28}, 1, 500, 100, f::kNumberField, 1),
    told(slider("Propagation", 0, 10361, {512, 80, 128, 28}, -1000, 1000, 0, f::kNumberField),
         "Moves the waves along.",
         "A value of 100 moves the wave\rone wave length.\r\rUse this control to smoothly keep\ra "
         "wave going without having to\ranimate the Warp Center Offsets."),
    told(check("Use Ripple Controls", 0, 10362, {522, 120, 128, 17}, f::kBoxLeft),
         "Lets the waves die out.", "If turned off, the waves won't ever die out."),
    slider("Num Waves", 0, 10363, {512, 145, 128, 28}, 0, 10, 5, f::kNumberField),
    told(slider("Fade Waves", 0, 10364, {512, 178, 128, 28}, 0, 10, 3, f::kNumberField),
         "How soon the ripple dies out.",
         "Sets how many waves it takes\rfor the ripple to die out.\r\rThis number must be "
         "lower\rthan the Num Waves value."),
    told(slider("Clip Width", 0, 10365, {686, 47, 128, 28}, 1, 2000, 800, f::kNumberField, 1),
         "The width of the clipped sphere.", kClipHelp),
    told(slider("Clip Height", 0, 10366, {686, 80, 128, 28}, 1, 2000, 600, f::kNumberField),
         "The height of the clipped sphere.", kClipHelp),
};

// As in the Easy strip, smoothing and arch controls compete for the same places: Start Smoothing
// and Arch Center both have {287, 114, 143, 28}, and End Smoothing and Twist both have {443, 114,
// 143, 28}. All start without a hidden flag, so the code that fills the pane must settle which to
// show. The frames around the arch and direction groups have ids so that they can go along with
// their controls. Frag Cascade has a check box of its own just before it, which decides whether
// fragments follow the Cascade slider instead.
const AnimControlEntry kObjectTransition[] = {
    title("   Timing", 420, {3, 5, 269, 26}, C::objectTransition),
    fill({278, 5, 2, 221}),
    title("   Paths", 456, {286, 5, 299, 26}, C::objectTransition),
    fill({591, 5, 2, 221}),
    fill({596, 5, 2, 221}),
    told(title("   Path Actions", 475, {604, 5, 229, 26}, C::objectTransition),
         "Path Actions are motions that objects \rmake while they are moving along their\rpaths.",
         "There are two kinds of Path Actions. Motion\ractions are under the \"running guy\" "
         "tab.\rVisibility actions are located under the\r\"eyeball\" tab."),
    told(menu("Transition Presets", 443, 10332, {129, 9, 130, 17}, kNoItems,
              f::kFixedTitle | f::kPresetMenu),
         "Presets for transitions.",
         "Instead of an entire animation, this menu lets\ryou store and reuse presets for a "
         "single\rtransition.\r\rUse it to build animations out of preset or\rsaved pieces."),
    told(check("Minimize Rotations", 444, 10107, {4, 43, 127, 17}, f::kChecked),
         "Reduces object rotations to the minimum\rneeded to move to the next pose.",
         "Used when objects are rotating too wildly."),
    told(slider("Blending Range", 0, 10108, {132, 43, 143, 28}, 0, 50, 0, f::kNumberField),
         "Sets how far, as a percentage into the Transition,\rthat we blend object orientations."),
    told(menu("Cascade Order", 445, 10109, {4, 65, 130, 17}, kCascadeOrder, f::kShowsChoice),
         "The order of a cascade.", kCascadeOrderHelp),
    told(slider("Cascade", 457, 10141, {-6, 87, 141, 28}, 0, 100, 100, f::kNumberField | f::kCurve,
                1, 20),
         "Delays each object's move after\rthe one before it.",
         "0 means no delay so all objects move at the\rsame time.\r\r100 means each object will "
         "fully complete its\rmotion before the next object starts to\rmove.\r\rLower values "
         "create a \"rope\" or \"chain\" type \rof animation. Higher values create a \"type-\ron\" "
         "style of animation."),
    told(check("", 0, 10142, {-3, 120, 14, 14}, f::kChecked), "Use separate timing for fragments.",
         "If this is unchecked, fragments will be controlled\rby the Cascade slider."),
    told(slider("Frag Cascade", 0, 10143, {11, 120, 124, 28}, 0, 100, 100,
                f::kNumberField | f::kCurve, 1, 20),
         "Delays each fragment's move after\rthe one before it.",
         "0 means no delay so all fragments move with the\robject timing.\r\r100 means each "
         "fragment will fully complete its\rmotion before the next fragment starts "
         "to\rmove.\r\rLower values create a \"rope\" or \"chain\" type \rof animation. Higher "
         "values create a \"type-\ron\" style of animation."),
    told(slider2("Ease", 461, 10148, {-6, 153, 141, 28}, 0, 100, 0, 100, f::kNumberField),
         "Sets the start ease and end ease for the\rselected transition.", kEaseHelp),
    told(slider("Ease Amount", 462, 10151, {-6, 186, 141, 28}, -100, 100, 0, f::kNumberField),
         "Sets how extreme the ease is.",
         "0 produces no ease.  Objects start and stop\rwith no acceleration.\r\r100 produces a lot "
         "of ease, where objects\rstart and stop moving very slowly.\r\r50 is a typical, gentle "
         "ease."),
    told(slider("Start Gaps", 458, 10145, {132, 106, 141, 28}, 0, 100, 0, f::kNumberField),
         "Lets some objects of a cascade\rleave later.",
         "Used at the beginning of a cascade so\robjects don't begin moving in an "
         "overly-\rcomputed manner.\r\rMakes some objects leave a little later\rthan others."),
    told(slider("End Gaps", 459, 10146, {132, 146, 141, 28}, 0, 100, 0, f::kNumberField),
         "Lets some objects of a cascade\rarrive sooner.",
         "Used to put a little randomness into the end\rof a cascading transition.\r\rMakes some "
         "objects arrive a little quicker\rthan others."),
    told(slider("Clump Size", 460, 10147, {132, 186, 141, 28}, 0, 25, 0, f::kNumberField),
         "Moves the objects of a cascade\rin clumps.",
         "Used to make cascades less regular.\r\rThe Clump Size value is the maximum\rnumber of "
         "objects that will move as a clump."),
    told(check("Keyframe-Based", 463, 10124, {450, 10, 110, 17}, f::kBoxLeft),
         "When this is on, the shape of the path is\rcreated based on an object's position "
         "at\reach pose.",
         "When doing keyframe-based animation,\rposes are typically a single frame long.\r\rIt "
         "takes at least 3 poses to get a curved\rpath."),
    told(slider("Start Smoothing", 464, 10125, {287, 114, 143, 28}, 0, 100, 100, f::kNumberField),
         "Adds smoothing to the beginning of the\rtransition segment.", kSmoothingHelp),
    told(slider("End Smoothing", 465, 10128, {443, 114, 143, 28}, 0, 100, 100, f::kNumberField),
         "Adds smoothing to the end of the\rtransition segment.", kSmoothingHelp),
    frame({287, 41, 142, 69}, p::kArchFrame),
    told(slider("Arch", 466, 10131, {288, 49, 139, 28}, 0, 100, 0, f::kNumberField | f::kMayCross),
         "Bends the paths of the objects\rinto arches."),
    told(menu("Arch Styles", 498, 10321, {294, 85, 128, 17}, kArchStyles, f::kShowsChoice),
         "How much arch each object gets.",
         "Same For All gives the same amount of arch\rto every object on the track.\r\rA Spread "
         "Style gives each object a different\ramount of arch.\r\rWhen a Spread Style is selected "
         "the Arch\rslider will show two arrows for you to set\rthe range of arches."),
    told(slider("Arch Center", 467, 10133, {287, 114, 143, 28}, -100, 100, 0, f::kNumberField),
         "Moves the belly of the arch.",
         "Negative values move the belly toward the\rstart pose.  Positive values move the "
         "belly\rtoward the end pose."),
    slider("Overshoot Start", 469, 10136, {287, 146, 143, 28}, 0, 360, 0, f::kNumberField),
    told(slider("Flatten Start", 471, 10138, {287, 178, 143, 28}, 0, 200, 0, f::kNumberField),
         "Flattens the start of the path.", kFlattenHelp),
    frame({443, 41, 142, 69}, p::kDirectionFrame),
    told(knob("Arch Direction", 468, 10134, {450, 43, 128, 40}),
         "Sets the direction the arch points.", kArchDirectionHelp),
    told(menu("Direction Styles", 499, 10322, {450, 85, 128, 17}, kArchStyles, f::kShowsChoice),
         "Which way each object's arch points.",
         "Same For All uses the same arch direction\rfor every object on the track.\r\rA Spread "
         "Style gives each object a different\rarch direction.\r\rWhen a Spread Style is selected "
         "the Arch\rDirection knob will show two arrows for you\rto set the range of directions."),
    told(slider("Twist", 473, 10140, {443, 114, 143, 28}, 0, 360, 0, f::kNumberField),
         "Twists the arch along the path.",
         "There must be some amount of Arch in\rorder to see the twisting."),
    slider("Overshoot End", 470, 10137, {443, 146, 143, 28}, 0, 360, 0, f::kNumberField),
    told(slider("Flatten End", 472, 10139, {443, 178, 143, 28}, 0, 200, 0, f::kNumberField),
         "Flattens the end of the path.", kFlattenHelp),
    menu("Path Action Presets", 474, 10333, {706, 9, 123, 17}, kNoItems,
         f::kFixedTitle | f::kPresetMenu),
};

// Only two tabs, since a path has no fragmentation pane. They end at x 48, which leaves room for
// the Action menu beside them at x 60. Knob, offsets and centre box share their places as in
// kPoseMotion. The action covers the whole segment at first, 0 to 100, whereas the pose version
// starts with both arrows at 100. The Face menu starts disabled.
const AnimControlEntry kPathMotion[] = {
    tab(10153, 0, kMotionTab, true),
    tab(10154, 24, kVisibilityTab, false),
    menu("Action", 476, 10155, {60, 10, 138, 17}, kPathActions, f::kShowsChoice),
    menu("Face", 491, 10171, {92, 35, 64, 17}, kFaces, f::kTicksChoice | f::kDisabled),
    told(slider2("Timing", 315, 10165, {50, 64, 154, 28}, 0, 100, 0, 100, f::kNumberField),
         "Sets when the action starts\rand finishes.", kTimingHelp),
    frame({60, 99, 136, 50}, p::kKnobFrame),
    knob("Rotation", 414, 10166, {61, 104, 134, 40}, f::kDisabled),
    told(slider("", 487, 10167, {50, 154, 154, 28}, 0, 100, 0,
                f::kNumberField | f::kMayCross | f::kDisabled),
         anim_text::kBankingTip, anim_text::kBankingHelp),
    slider("Offset Y", 0, 10168, {50, 126, 154, 28}, -500, 500, 0,
           f::kNumberField | f::kMayCross | f::kHidden),
    slider("Offset X", 0, 10169, {50, 98, 154, 28}, -500, 500, 0,
           f::kNumberField | f::kMayCross | f::kHidden),
    told(check("Use Common Center", 0, 10170, {50, 154, 154, 28}, f::kHidden),
         "Makes objects spin as a group instead of\rspinning on their own axes."),
};

// Follows kPoseVisibility but without the fragment tab, with the items that carry path ids and
// with a Timing slider that has no tooltip.
const AnimControlEntry kPathVisibility[] = {
    tab(10182, 0, kMotionTab, false),
    tab(10183, 24, kVisibilityTab, true),
    menu("Visible", 0, 10184, {60, 35, 138, 17}, kPathVisibilityItems),
    slider2("Timing", 315, 10189, {50, 64, 154, 28}, 0, 100, 0, 100, f::kNumberField),
};

// Headings and rules carry ids here, while in the other panes they are mostly anonymous, so that
// code can pick them out one by one. The sliders repeat settings of the object transition under
// ids of their own, such as 10150 for Ease where that pane has 10148.
const AnimControlEntry kCameraTransition[] = {
    told(title("   Camera Timing", 421, {3, 5, 269, 26}, C::cameraTransition, p::kTimingCaption),
         "The length of the transition segment sets\rthe time to move between poses."),
    fill({278, 5, 2, 221}, p::kPathRule),
    title("   Camera Path", 422, {286, 5, 299, 26}, C::cameraTransition, p::kPathCaption),
    fill({591, 5, 2, 221}, p::kDoubleRuleA),
    fill({596, 5, 2, 221}, p::kDoubleRuleB),
    title("", 0, {604, 5, 229, 26}, C::cameraTransition, p::kThirdCaption),
    slider2("Ease", 461, 10150, {4, 41, 130, 28}, 0, 100, 0, 100, f::kNumberField),
    slider("Ease Amount", 462, 10152, {139, 41, 130, 28}, -100, 100, 0, f::kNumberField),
    slider("Start Smoothing", 464, 10127, {287, 41, 143, 28}, 0, 100, 100, f::kNumberField),
    slider("End Smoothing", 465, 10130, {443, 41, 143, 28}, 0, 100, 100, f::kNumberField),
};

}  // namespace

// Channels are 16 bits wide, and each value is one byte written twice. That is the exact way to
// widen 8 bits to 16: 0x8c times 257 is 0x8c8c, and 0xff would become 0xffff. Keep the two halves
// equal when adding a colour.
AnimRgb animColour(AnimColour colour) {
    switch (colour) {
        case C::restGrey:
            return {0x8c8c, 0x8c8c, 0x8c8c};
        case C::objectPose:
            return {0x6060, 0x7171, 0x9191};
        case C::cameraPose:
            return {0x7575, 0x9191, 0x6e6e};
        case C::warpPose:
            return {0x7878, 0x5858, 0x8484};
        case C::objectTransition:
            return {0x9f9f, 0xa9a9, 0xc2c2};
        case C::cameraTransition:
            return {0x9e9e, 0xbaba, 0x9999};
        case C::warpTransition:
            return {0xa9a9, 0x9191, 0xb1b1};
        case C::rule:
            return {0x7575, 0x7575, 0x7575};
        case C::frame:
            return {0xaaaa, 0xaaaa, 0xaaaa};
        // Leaves the switch for the shared return below. Without a default label, a compiler that
        // checks enum switches can warn when a new colour is added and not handled.
        case C::none:
            break;
    }
    // Light grey, for none and for a value outside the enumeration.
    return {0xeeee, 0xeeee, 0xeeee};
}

// Rows come in table order, with each parent pane ahead of its children.
std::span<const AnimPaneEntry> animPaneEntries() {
    return kPanes;
}

// The arrays turn into spans with their length taken from the array type, so adding a line to a
// table needs no change here. A new pane needs a case as well as a row in kPanes.
// AnimPaneId::panel, which appears only as a parent, has no case and yields nothing.
std::span<const AnimControlEntry> animControlEntries(AnimPaneId pane) {
    switch (pane) {
        // Gives only the fixed left column. The pose and transition columns have to be fetched
        // through their own functions below.
        case AnimPaneId::advanced:
            return kAdvanced;
        case AnimPaneId::advancedConversion:
            return kAdvancedConversion;
        case AnimPaneId::objectPose:
            return kObjectPose;
        case AnimPaneId::poseMotion:
            return kPoseMotion;
        case AnimPaneId::poseVisibility:
            return kPoseVisibility;
        case AnimPaneId::poseFragmentation:
            return kPoseFragmentation;
        case AnimPaneId::cameraPose:
            return kCameraPose;
        case AnimPaneId::warpPose:
            return kWarpPose;
        case AnimPaneId::objectTransition:
            return kObjectTransition;
        case AnimPaneId::pathMotion:
            return kPathMotion;
        case AnimPaneId::pathVisibility:
            return kPathVisibility;
        case AnimPaneId::cameraTransition:
            return kCameraTransition;
        case AnimPaneId::easyConversion:
            return kEasyConversion;
        case AnimPaneId::easyObjectPose:
            return kEasyObjectPose;
        case AnimPaneId::easyCameraPose:
            return kEasyCameraPose;
        case AnimPaneId::easyWarpPose:
            return kEasyWarpPose;
        case AnimPaneId::easyTransition:
            return kEasyTransition;
        // A bound for the enumeration, not a pane; it is listed so that the switch names it.
        case AnimPaneId::count:
            break;
    }
    // An empty span, so a caller that loops over the entries does nothing and needs no check.
    return {};
}

// Separate from animControlEntries because these controls lie in the Advanced pane but belong to
// one type of segment only.
std::span<const AnimControlEntry> animPoseColumnEntries() {
    return kAdvancedPoseColumn;
}
// Its entries overlap those of the pose column, so a caller has to show one set or the other.
std::span<const AnimControlEntry> animTransitionColumnEntries() {
    return kAdvancedTransitionColumn;
}

// The list includes its separators. A caller that searches it for a label or an id has to pass
// over the "---" items, which share one id.
std::span<const AnimMenuItem> distributeItems() {
    return kDistribute;
}
// Search by id here; the position in the list says nothing about the style's number.
std::span<const AnimMenuItem> warpStyleItems() {
    return kWarpStyles;
}
// Has no separators, and the first item is None.
std::span<const AnimMenuItem> shuffleItems() {
    return kShuffle;
}
// The first item is Hold Still, so a caller can't expect a None entry as in the path list.
std::span<const AnimMenuItem> poseActionItems() {
    return kPoseActions;
}
// Starts with None and has a jump in its ids after Face Camera, so look for the id instead of
// subtracting the first one.
std::span<const AnimMenuItem> pathActionItems() {
    return kPathActions;
}
