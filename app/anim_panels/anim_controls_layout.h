#pragma once

#include <cstdint>
#include <span>

// The Animation Controls panel as data: its panes and, per pane, every control with its
// rectangle, label, command id and settings. The panel builds itself from these tables; its
// behaviour lives in code beside them.

enum class AnimPaneId : uint8_t {
    advanced,
    advancedConversion,
    objectPose,
    poseMotion,
    poseVisibility,
    poseFragmentation,
    cameraPose,
    warpPose,
    objectTransition,
    pathMotion,
    pathVisibility,
    cameraTransition,
    easyConversion,
    easyObjectPose,
    easyCameraPose,
    easyWarpPose,
    easyTransition,
    count,
    panel = count,  // as a parent: the panel itself
};
inline constexpr int kAnimPaneCount = static_cast<int>(AnimPaneId::count);

struct AnimPaneEntry {
    AnimPaneId id;
    AnimPaneId parent;
    int x, y, width, height;
    bool visibleAfterBuild;
};

enum class AnimControlKind : uint8_t {
    checkbox,
    caption,  // left aligned
    title,    // centred, 26 high, in a section colour
    button,
    menu,
    slider,
    arrowButton,  // picture button
    tabButton,    // 24 x 24 toggle
    xyzField,     // caption, number field and up/down arrows
    capEd,
    field,  // number field
    rotation,
    scale,
    direction,
    knob,
    fill,     // flat colour
    frame,    // group frame drawn as an outline
    divider,  // two-tone 1-pixel pair of the Easy strips
};

// Settings of a control, as bits.
namespace anim_flag {
inline constexpr uint32_t kHidden = 1u << 0;
inline constexpr uint32_t kDisabled = 1u << 1;
inline constexpr uint32_t kChecked = 1u << 2;
inline constexpr uint32_t kBoxLeft = 1u << 3;
inline constexpr uint32_t kTwoValues = 1u << 4;
inline constexpr uint32_t kNumberField = 1u << 5;
inline constexpr uint32_t kCurve = 1u << 6;
inline constexpr uint32_t kMayCross = 1u << 7;
inline constexpr uint32_t kToggleDown = 1u << 8;
inline constexpr uint32_t kBeyondMax = 1u << 9;
inline constexpr uint32_t kBeyondMin = 1u << 10;
inline constexpr uint32_t kShowsChoice = 1u << 11;  // menu title until a choice
inline constexpr uint32_t kTicksChoice = 1u << 12;  // menu title always, the choice ticked
inline constexpr uint32_t kFixedTitle = 1u << 13;   // menu title always, nothing ticked
inline constexpr uint32_t kCaptionAbove = 1u << 14;
inline constexpr uint32_t kNoField = 1u << 15;  // knob without its number field
inline constexpr uint32_t kPresetMenu = 1u << 16;
}  // namespace anim_flag

// Section colours (16-bit channels).
enum class AnimColour : uint8_t {
    none,
    restGrey,
    objectPose,
    cameraPose,
    warpPose,
    objectTransition,
    cameraTransition,
    warpTransition,
    rule,
    frame,
};
struct AnimRgb {
    uint16_t r, g, b;
};
AnimRgb animColour(AnimColour colour);

struct AnimMenuItem {
    const char* text;
    int32_t id;  // 9999: a separator
};

struct AnimControlEntry {
    AnimControlKind kind;
    const char* label;
    int32_t catalogue;  // the interface text entry that supplies the label, 0 for none
    int32_t id;         // negative: a control without a command the panel still looks up
    int x, y, width, height;
    double minimum = 0, maximum = 0, value = 0, value2 = 0;
    uint32_t flags = 0;
    int decimals = 0;
    double middle = 0;  // the middle value of a non-linear slider
    std::span<const AnimMenuItem> items = {};
    AnimColour colour = AnimColour::none;
    const char* tooltip = nullptr;
    const char* help = nullptr;
};

// The lean slider's texts: the third path slider carries them when built and again whenever
// the chosen path action names it "Banking".
namespace anim_text {
inline constexpr const char* kBankingTip =
    "Makes objects lean into the curves of the\rpath they are on.";
inline constexpr const char* kBankingHelp =
    "The slider lets you decide how much lean the\robjects will have.";
// The third pose action slider's tip, when built and whenever a title roll or crawl names it
// "Rate".
inline constexpr const char* kRateTip = "Sets the distance that the objects will\rmove per second.";
}  // namespace anim_text

// Ids of controls without a command that the panel looks up.
namespace anim_part {
inline constexpr int32_t kKindCaption = -1;
inline constexpr int32_t kTimingCaption = -2;
inline constexpr int32_t kPathCaption = -3;
inline constexpr int32_t kThirdCaption = -4;
inline constexpr int32_t kDoubleRuleA = -5;
inline constexpr int32_t kDoubleRuleB = -6;
inline constexpr int32_t kPathRule = -7;
inline constexpr int32_t kArchFrame = -8;
inline constexpr int32_t kDirectionFrame = -9;
inline constexpr int32_t kKnobFrame = -10;
inline constexpr int32_t kRotateAroundCaption = -11;
inline constexpr int32_t kCylinderCaption = -12;
inline constexpr int32_t kEasyDividerLight = -13;
inline constexpr int32_t kEasyDividerDark = -14;
inline constexpr int32_t kMoveXCaption = -15;
inline constexpr int32_t kMoveYCaption = -16;
inline constexpr int32_t kMoveZCaption = -17;
}  // namespace anim_part

std::span<const AnimPaneEntry> animPaneEntries();
// The controls of the pane in creation order.
std::span<const AnimControlEntry> animControlEntries(AnimPaneId pane);

// Shared item lists the panel's code refers to.
std::span<const AnimMenuItem> distributeItems();
std::span<const AnimMenuItem> warpStyleItems();
std::span<const AnimMenuItem> shuffleItems();
std::span<const AnimMenuItem> poseActionItems();
std::span<const AnimMenuItem> pathActionItems();
// The pose and transition controls of the Advanced pane's segment column, built in their own
// runs of the construction.
std::span<const AnimControlEntry> animPoseColumnEntries();
std::span<const AnimControlEntry> animTransitionColumnEntries();
