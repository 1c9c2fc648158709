#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/anim_panels/anim_controls_layout.h"
#include "project/panel_registry.h"
#include "toolkit/vl_panel.h"

class AnimPathAction;
class AnimPose;
class AnimPoseSettings;
class AnimTrackSegment;
class AnimTransition;
class AnimVis;
class FragmentationParams;
class LumiTrackControl;
class LumiTrackManager;
class WarpInstance;
class vlButton;
class vlCaption;
class vlCheckbox;
class vlDirection;
class vlDirectionKnob;
class vlEditField;
class vlMenu;
class vlPictureButton;
class vlSlider;
class vlAxisDial;

// The questions the panel asks the user; the default asks through the program's dialogs.
class AnimControlPrompts {
  public:
    virtual ~AnimControlPrompts() = default;
    // True with a confirmed non-empty name in the text; false leaves it.
    virtual bool askName(std::string& text);
    // True for "Yes".
    virtual bool askYesNo(const char* question);
    virtual void notice(const char* text);
};

// The kind of a segment as the panel shows it.
enum class AnimSegmentKind : uint8_t {
    objectPose,
    cameraPose,
    warpPose,
    objectTransition,
    cameraTransition,
    warpTransition
};

// Panel 3, "Animation Controls": the settings of the pose or transition selected in the timeline,
// in an Easy mode (one strip of the most used controls) and an Advanced mode (every control in
// titled columns). It keeps no animation value of its own: each refresh reads the selected segment
// and each control change writes it back, one undo level per gesture.
class LumiAnimControlPanel : public vlPanelChild, public ProjectPanel {
  public:
    static constexpr int kEasyId = 1;
    static constexpr int kAdvancedId = 2;
    static constexpr int kStartId = 10069;
    static constexpr int kEndId = 10071;
    static constexpr int kConvertTrackId = 10072;
    static constexpr int kPoseParentId = 10074;
    static constexpr int kTransitionParentId = 10075;
    static constexpr int kSavePresetValue = 10334;
    static constexpr int kWidth = 950;

    // manager: the track manager the panel edits (none: the scene manager's).
    LumiAnimControlPanel(const vlRect& bounds, vlWindow* parent, LumiTrackManager* manager);
    ~LumiAnimControlPanel() override;
    LumiAnimControlPanel(const LumiAnimControlPanel&) = delete;
    LumiAnimControlPanel& operator=(const LumiAnimControlPanel&) = delete;

    std::string className() const override { return "LumiAnimControlPanel"; }
    bool onCommand(vlEvent& event) override;
    bool onSize(vlEvent& event) override;
    void resetFields() override {}
    void reload(int32_t) override { refresh(0); }
    void onTabActivated(int32_t) override { refresh(0); }
    void run(PanelStep step, int argument) override;
    bool isHidden() const override { return vlPanelChild::isHidden(); }

    // Panel hooks.
    void resetForProject(int32_t) {}
    using vlPanelChild::refresh;
    void refresh(int32_t mode);

    // --- states, times and layout ---
    int showNoSegmentControls();
    int showLegacyPoseControls(AnimTrackSegment* pose);
    int showPoseControls(AnimTrackSegment* pose);
    int showLegacyTransitionControls(AnimTrackSegment* transition);
    int showTransitionControls(LumiTrackControl* row, AnimTrackSegment* transition);
    // The height of the mode's content below the mode row: 65 Easy, 235 Advanced.
    int contentHeightOfMode() const;
    int layoutPanes();
    int showSegmentTimes();
    // -1: the current segment; a frame: the selected track's segment there, or a proposed span.
    void showSelectedSegment(int frame);
    void fillParentingMenus();
    void showTimesAsTimecode();
    void showTimesAsFrames();
    AnimSegmentKind segmentKind(const LumiTrackControl* row, const AnimTrackSegment* seg) const;

    // --- values ---
    void loadPoseValues(AnimTrackSegment* pose);
    void loadTransitionValues(LumiTrackControl* row, AnimTrackSegment* transition);
    int resetPoseControls();
    int updateDistributionControls(bool distributeChanged, bool actionDefaults);
    int updatePathActionControls(bool defaults);
    void readPoseSettings(AnimPoseSettings& settings, int32_t trigger, int32_t value);
    void readPoseAction(AnimPathAction& action, int32_t trigger);
    void readPoseVisibility(AnimVis& vis, int32_t trigger);
    void readWarpSettings(WarpInstance& warp);
    void readPathAction(AnimPathAction& action, int32_t trigger);
    void readPathVisibility(AnimVis& vis, int32_t trigger);

    // --- commands ---
    bool onSegmentCommand(vlEvent& event);
    bool onPoseCommand(vlEvent& event);
    bool onTransitionCommand(vlEvent& event);
    bool relayEasyControl(vlEvent& event);
    bool relayCameraTransitionControl(vlEvent& event);

    // --- presets ---
    void rebuildPresetMenus();
    bool askPresetName(std::string& name);
    void onPosePresetMenu(vlEvent& event);
    void onPoseActionPresetMenu(vlEvent& event);
    void onTransitionPresetMenu(vlEvent& event);
    void onPathActionPresetMenu(vlEvent& event);
    void onFragmentationPresetMenu(vlEvent& event);

    // --- parenting ---
    // The text a Parenting menu button shows for a parent name.
    static std::string parentDisplayText(const std::string& name);
    void showParentIn(vlMenu* menu, const AnimTrackSegment& seg);
    void applyParentChoice(vlEvent& event, bool fromPoseMenu);

    // --- access for the windows and tests ---
    vlWindow* pane(AnimPaneId id) const { return panes_[static_cast<size_t>(id)].get(); }
    vlWindow* control(AnimPaneId paneId, int32_t id) const;
    vlSlider* slider(AnimPaneId paneId, int32_t id) const;
    vlMenu* menu(AnimPaneId paneId, int32_t id) const;
    vlCheckbox* checkbox(AnimPaneId paneId, int32_t id) const;
    vlEditField* field(AnimPaneId paneId, int32_t id) const;
    vlCaption* caption(AnimPaneId paneId, int32_t id) const;
    vlDirectionKnob* knob(AnimPaneId paneId, int32_t id) const;
    vlAxisDial* dial(AnimPaneId paneId, int32_t id) const;
    vlDirection* direction() const;
    vlPictureButton* pictureButton(AnimPaneId paneId, int32_t id) const;
    vlCheckbox* easyBox() const { return easyBox_.get(); }
    vlCheckbox* advancedBox() const { return advancedBox_.get(); }
    bool isAdvanced() const;
    LumiTrackManager* trackManager() const;
    void setPrompts(AnimControlPrompts* prompts) { prompts_ = prompts; }
    // The category folder and default name of a preset menu (by its command id); null for others.
    static const char* presetCategory(int32_t menuId);
    static const char* presetDefaultName(int32_t menuId);

  private:
    struct Built {
        AnimPaneId pane;
        AnimControlKind kind;
        vlWindow* window;
    };
    void buildPane(AnimPaneId id);
    void buildControls(AnimPaneId paneId, std::span<const AnimControlEntry> entries);
    void buildControl(AnimPaneId paneId, vlWindow* parent, const AnimControlEntry& entry);
    void buildTabOrders();
    void own(AnimPaneId paneId, int32_t id, AnimControlKind kind, std::unique_ptr<vlWindow> w);
    bool advancedSetting() const;
    void setAdvancedSetting(bool on);
    void setModeBoxes(bool advanced);
    void showOnly(std::initializer_list<AnimPaneId> shown);
    void setKindCaption(AnimColour colour, const char* label);
    // The kind caption's help for the segment kind.
    void setKindHelp(AnimSegmentKind kind);
    void setColumn(bool poseParent, bool removeTweaks, bool resetPose, bool resetAll,
                   bool transitionParent, bool resetTransition);
    void writeTimes(int start, int last);
    void writeTimesText(const char* start, const char* last);
    std::string frameText(int frame) const;
    bool readFieldFrame(int32_t id, int* frame) const;
    void takeTracksCheckpoint();
    // The current segment: its row, index and segment; false when there is none.
    bool currentSegment(LumiTrackControl** row, int* index, AnimTrackSegment** seg) const;
    AnimPose* currentPose(LumiTrackControl** row, int* index) const;
    AnimTransition* currentTransition(LumiTrackControl** row, int* index) const;
    void segmentChanged(LumiTrackControl* row, int index);
    void evaluateAtCurrentFrame();
    void refreshPreview(int mode);
    // The timeline shows its ruler's frame again.
    void syncTimeMarker();
    // Before a command: the time marker to the current segment's start, when the preferences
    // ask for it.
    void moveMarkerToSegment();
    // Convert Track: the current segment's track to the current animation format, one undo level.
    void convertTrack();
    void rebuildTrackFragments(LumiTrackControl* row);
    bool editFragmentationOptions(LumiTrackControl* row, FragmentationParams& frag);
    bool applySegmentTime(vlEvent& event);
    void onPresetMenu(vlEvent& event, int32_t menuId);
    void showActionPane(AnimPaneId shown);
    void setSliderRange(vlSlider* s, const char* label, double minimum, double maximum);
    void enableControl(vlWindow* w, bool on);
    void showControl(vlWindow* w, bool on);
    void setCaptionColour(vlCaption* c, AnimColour colour);

    LumiTrackManager* manager_ = nullptr;
    AnimControlPrompts defaultPrompts_;
    AnimControlPrompts* prompts_ = &defaultPrompts_;
    bool localAdvanced_ = false;     // the mode without a scene manager
    bool fragmentsApplied_ = false;  // the fragmentation dialog's Apply rebuilt while it was open
    std::unique_ptr<vlCheckbox> easyBox_;
    std::unique_ptr<vlCheckbox> advancedBox_;
    std::array<std::unique_ptr<vlWindow>, kAnimPaneCount> panes_;
    // Every control in creation order; deleted in reverse, before the panes.
    std::vector<std::unique_ptr<vlWindow>> controls_;
    std::unordered_map<uint64_t, Built> byId_;
    // The two submenus of each preset menu, owned by their menus.
    std::unordered_map<int32_t, std::array<vlMenu*, 2>> presetSubmenus_;
    std::unordered_map<const vlWindow*, AnimPaneId> paneOf_;
};

// Returns the text without its leading spaces (character 32 only); all spaces: the text itself.
const char* skipLeadingSpaces(const char* text);

// The Animation Controls panel the program shows, or none.
LumiAnimControlPanel* animControlPanel();
