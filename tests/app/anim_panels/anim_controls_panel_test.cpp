// The Animation Controls panel without a display: the timeline panel and the control panel over
// one track manager, commands sent as the controls send them, the model and the undo depth as
// the oracles.

#include "app/anim_panels/anim_controls_panel.h"

#include <gtest/gtest.h>

#include <cstring>

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "anim/anim_pose.h"
#include "anim/anim_transition.h"
#include "anim/sim_records.h"
#include "exchange/lumi_object_manager.h"
#include "platform/draw/canvas.h"
#include "tests/app/anim_panels/timeline_fixture.h"
#include "tests/exchange/object_command_doubles.h"
#include "timeline/animation_presets.h"
#include "toolkit/controls/vl_button.h"
#include "toolkit/controls/vl_cap_ed.h"
#include "toolkit/controls/vl_caption.h"
#include "toolkit/controls/vl_checkbox.h"
#include "toolkit/controls/vl_direction.h"
#include "toolkit/controls/vl_edit_field.h"
#include "toolkit/controls/vl_fill.h"
#include "toolkit/controls/vl_menu.h"
#include "toolkit/controls/vl_picture_button.h"
#include "toolkit/controls/vl_slider.h"
#include "toolkit/vl_alert.h"
#include "toolkit/vl_device.h"
#include "toolkit/vl_draw_object.h"
#include "toolkit/vl_panel.h"

namespace {

using P = AnimPaneId;

// Scripted answers: the names typed, in order, and the answer to every yes-or-no question.
struct ScriptedPrompts : AnimControlPrompts {
    std::vector<std::string> names;
    bool yes = true;
    std::vector<std::string> questions;
    std::vector<std::string> notices;
    bool askName(std::string& text) override {
        if (names.empty()) return false;
        text = names.front();
        names.erase(names.begin());
        return !text.empty();
    }
    bool askYesNo(const char* question) override {
        questions.emplace_back(question);
        return yes;
    }
    void notice(const char* text) override { notices.emplace_back(text); }
};

class AnimControlsTest : public timeline_fixture::TimelinePanelTest {
  protected:
    void SetUp() override {
        TimelinePanelTest::SetUp();
        presetRoot = std::filesystem::temp_directory_path() /
                     ("anim_controls_" + std::to_string(::getpid()));
        std::filesystem::remove_all(presetRoot);
        manager.setPresetRoot(presetRoot.string());
        manager.setSceneDisplayAsFrames(true);
        manager.setSceneFrameEnd(1000);
    }
    void TearDown() override {
        holder.reset();  // deletes the panel it holds
        controls = nullptr;
        std::filesystem::remove_all(presetRoot);
        TimelinePanelTest::TearDown();
    }
    // The timeline over the tracks made so far, and the control panel in its holder.
    void openBoth() {
        open();
        holder =
            std::make_unique<vlPanel>(vlRect(0, 0, 975, 411), nullptr, "Animation Controls", 3);
        controls = new LumiAnimControlPanel(vlRect(0, 0, 975, 411), holder.get(), &manager);
        holder->setContent(controls);
        controls->setPrompts(&prompts);
    }
    // Bar b of row r becomes the selected and current segment; extend keeps the others.
    void choose(int r, int b, bool extend = false) {
        LumiTrackControl* row = manager.trackRowAt(r);
        ASSERT_NE(row, nullptr);
        manager.selectSegment(row->segmentControl(b), true, extend, false);
        controls->refresh(0);
    }
    AnimTrackSegment* segment(int t, int s) {
        return manager.sceneTrackAt(t)->segments()[static_cast<size_t>(s)];
    }
    bool send(int32_t id, int32_t value, bool shift = false) {
        vlEvent e;
        e.id = id;
        e.value = value;
        e.shift = shift;
        return controls->onCommand(e);
    }
    // A slider drag as the slider reports it: notice, first change, changes, release.
    void drag(P pane, int32_t id, double value, double second = -1) {
        send(id, -12345);
        vlSlider* s = controls->slider(pane, id);
        ASSERT_NE(s, nullptr) << id;
        s->setCurrentValue(value);
        if (second >= 0) s->setSecondValue(second);
        send(id, 1);
        send(id, 0);
    }
    void pick(P pane, int32_t menuId, int32_t item) {
        vlMenu* m = controls->menu(pane, menuId);
        ASSERT_NE(m, nullptr) << menuId;
        m->selectId(item);
        send(menuId, item);
    }
    int undo() {
        DynArray<SceneMember*> list(4, 4);
        const int code = undoStep(scene.get(), list);
        panel->refreshPanel();
        return code;
    }
    bool shown(P pane) const { return !controls->pane(pane)->isHidden(); }

    std::filesystem::path presetRoot;
    ScriptedPrompts prompts;
    std::unique_ptr<vlPanel> holder;
    LumiAnimControlPanel* controls = nullptr;
};

// The tooltip titles and help bodies the user reads, word for word; a null title is one worded
// freely that must not be empty, a null help is none.
TEST_F(AnimControlsTest, ControlsCarryTheirTooltipAndHelpTexts) {
    struct Case {
        P pane;  // P::panel: a control of the timeline panel
        int32_t id;
        const char* title;
        const char* help;
    };
    const char* const resetAll =
        "Removes tweaks, sets the Pose to default\rstate, and returns objects to their "
        "Original\rStarting Positions.";
    const char* const resetAllHelp =
        "Works only on the selected Pose(s).\r\rThe Original Starting Position is where "
        "an\robject was located before using the Set As\rStarting Position command. This is "
        "usually\rwhere objects were located when they were\rcreated.";
    const char* const removeTweaks =
        "Use this button to remove tweaks for the\rselected Pose but still keep the Pose "
        "settings.\r\rTweaks are applied when you use the\rmanipulation tools in the 3D "
        "Preview window\rto change an object's position.\r\rIf you are creating an Object "
        "Animation\rPreset do NOT use tweaks or else objects\rwill not end up in the correct "
        "positions.";
    const char* const easyMove =
        "The slider sets the amount, the pointer sets\rthe direction.\r\rClick the directional "
        "arrow to set the direction\rof the move.\r\rIf you are setting up animation presets "
        "be\rsure to use the controls in the Pose\rPositioning window, instead of "
        "dragging\robjects in the 3D preview window.\r\rIf you don't use these controls, "
        "Stridemaker\rwon't be able to position new objects in a\rrepeatable way.";
    const char* const ease =
        "The line represents the duration of the\rtransition segment.\r\rThe white arrow sets "
        "how long it takes the\robjects to ramp up to full speed.\r\rThe black arrow sets how "
        "long it takes the\robjects to slow down from full speed as they\rhit their next pose.";
    const char* const cascade =
        "0 means no delay so all objects move at the\rsame time.\r\r100 means each object will "
        "fully complete its\rmotion before the next object starts to\rmove.\r\rLower values "
        "create a \"rope\" or \"chain\" type \rof animation.  Higher values create a \"type-\ron\" "
        "style of animation.";
    const char* const smoothing =
        "A value of 0 gives you linear interpolation.\rHigher values give you curved "
        "interpolation.";
    const char* const works = "Works only on the selected Pose(s).";
    const char* const resetPose = "Resets the Pose to default state.";
    const char* const banking = "Makes objects lean into the curves of the\rpath they are on.";
    const char* const lean = "The slider lets you decide how much lean the\robjects will have.";
    const Case cases[] = {
        {P::advanced, 10069, "The time when this animation\rsegment begins.", nullptr},
        {P::advanced, 10071, "The time when this animation\rsegment ends.", nullptr},
        {P::advanced, 10074, "Parenting Menu",
         "Choosing a parent locks this track\rto the motion of the parent object.\r\rParenting "
         "can be changed at every segment.\rHold Shift to parent for a single segment."},
        {P::advanced, 10075, "Parenting Menu",
         "Choosing a parent locks this track to the\rmotion of the parent object.\r\rParenting "
         "can be changed at every segment.\rHold Shift to parent for a single segment."},
        {P::advanced, 10073, nullptr, removeTweaks},
        {P::advanced, 10076, resetPose, works},
        {P::advanced, 10078, resetAll, resetAllHelp},
        {P::advanced, 10077, "Sets all transition controls back\rto default values.", nullptr},
        {P::easyObjectPose, 10076, resetPose, works},
        {P::easyWarpPose, 10076, resetPose, works},
        {P::easyObjectPose, 10195, nullptr,
         "This control doesn't work if you\rare also using a Distribution."},
        {P::easyObjectPose, 10260, nullptr,
         "The Randomize value sets the max\rdistance the objects will be moved."},
        {P::easyObjectPose, 10197, nullptr,
         "Mix 2 shuffles objects in pairs of 2.\rMix 3 shuffles objects in groups of 3.\rMix It "
         "Up randomly shuffles all objects.\r\rHint: use low numbers to keep words sort "
         "of\rreadable. Use Mix It Up to totally scramble\rwords."},
        {P::easyObjectPose, 10277, nullptr,
         "Drag the Red oval for X rotation.\r\rDrag the Green oval for Y rotation.\r\rDrag the "
         "Blue circle for Z rotation.\r\rDrag the center crosshair to rotate "
         "randomly.\r\rDouble click the control to Reset the values."},
        {P::easyObjectPose, 10268, nullptr, easyMove},
        {P::easyObjectPose, 10270, "Click this arrow to move objects up.", nullptr},
        {P::easyObjectPose, 10274,
         "Click this arrow to move objects forwards and\rbackwards.\r\rSingle click to move "
         "objects forward.\r\rDouble click to move objects backwards.",
         nullptr},
        {P::easyTransition, 10077, "Sets all transition controls back\rto default values.",
         nullptr},
        {P::easyTransition, 10149, nullptr, ease},
        {P::easyTransition, 10144, nullptr, cascade},
        {P::easyTransition, 10110, nullptr,
         "This menu sets the order in which objects\rwill move during a cascade.\r\rTo use the "
         "Selection Order option, first\rselect the objects in the order you want\rthem to "
         "cascade, then choose Selection\rOrder from the menu."},
        {P::easyTransition, 10135, nullptr, "An arch begins life pointing up."},
        {P::easyTransition, 10126, nullptr, smoothing},
        {P::easyTransition, 10129, nullptr, smoothing},
        {P::objectPose, 10190, "Moves all objects on the track to the\rcenter of the world",
         nullptr},
        {P::objectPose, 10204, "Spreads objects across a base shape.",
         "Cylinder Wrap acts a little differently than\rthe others.  It's best to start with a "
         "page of\rtext or a page of Illustrator objects. Cylinder\rWrap then distributes the "
         "positions of these\robjects around a cylinder.  It doesn't bend\rthe individual "
         "objects, it rotates them to\rform an arc or a cylinder."},
        {P::objectPose, 10240, "Determines which face is pointing up before rotation.",
         "Constrained faces will only be rotated about the face pointing up."},
        {P::objectPose, 10263, "Reveals the XYZ value fields.", nullptr},
        {P::objectPose, 10261, nullptr,
         "Drag the Red lines for X scaling.\r\rDrag the Green lines for Y scaling.\r\rDrag the "
         "Blue lines for Z scaling.\r\rDrag the center crosshair to scale\rproportionally.\r\r"
         "Double click the box to Reset the values.\r\rYou can also drag in the number fields "
         "to\rscrub the values."},
        {P::poseVisibility, 10309, nullptr,
         "The timing bar represents the duration of\rthe pose segment.\r\rThe white arrow sets "
         "when the fade starts.\r\rThe black arrow sets when the fade finishes."},
        {P::warpPose, 10350, nullptr,
         "Local warping is locked to the objects.\r\rGlobal warping is locked to the world "
         "space."},
        {P::warpPose, 10362, nullptr, "If turned off, the waves won't ever die out."},
        {P::poseFragmentation, 10320,
         "Set the material dock number used for\rthe inner surfaces created during "
         "fragmentation.",
         "By creating a separate material for inner surfaces, you can make your object look "
         "like it's filled with dirt, cement, lava, etc."},
        {P::objectTransition, 10332, "Presets for transitions.",
         "Instead of an entire animation, this menu lets\ryou store and reuse presets for a "
         "single\rtransition.\r\rUse it to build animations out of preset or\rsaved pieces."},
        {P::objectTransition, 10107,
         "Reduces object rotations to the minimum\rneeded to move to the next pose.",
         "Used when objects are rotating too wildly."},
        {P::objectTransition, 10141, nullptr,
         "0 means no delay so all objects move at the\rsame time.\r\r100 means each object will "
         "fully complete its\rmotion before the next object starts to\rmove.\r\rLower values "
         "create a \"rope\" or \"chain\" type \rof animation. Higher values create a \"type-\ron\" "
         "style of animation."},
        {P::objectTransition, 10151, "Sets how extreme the ease is.",
         "0 produces no ease.  Objects start and stop\rwith no acceleration.\r\r100 produces a "
         "lot of ease, where objects\rstart and stop moving very slowly.\r\r50 is a typical, "
         "gentle ease."},
        {P::objectTransition, 10124,
         "When this is on, the shape of the path is\rcreated based on an object's position "
         "at\reach pose.",
         "When doing keyframe-based animation,\rposes are typically a single frame "
         "long.\r\rIt takes at least 3 poses to get a curved\rpath."},
        {P::objectTransition, 10139, nullptr,
         "A value of 100 will completely flatten the\rcurve. A value of 200 will bend it in "
         "the\ropposite direction."},
        {P::pathMotion, 10167, banking, lean},
        {P::pathMotion, 10170,
         "Makes objects spin as a group instead of\rspinning on their own axes.", nullptr},
        {P::poseMotion, 10297, "Sets the distance that the objects will\rmove per second.",
         nullptr},
        {P::poseMotion, 10300, "When OFF sets the rotation pivot at the\rcenter of each object.",
         nullptr},
        {P::cameraTransition, anim_part::kTimingCaption,
         "The length of the transition segment sets\rthe time to move between poses.", nullptr},
        {P::pathMotion, 10165, nullptr,
         "The timing bar represents the duration of\rthe transition segment.\r\rThe white arrow "
         "sets when the action starts.\r\rThe black arrow sets when the action finishes."},
        {P::panel, LumiAnimTimelinePanel::kPlayWorkArea, "Play Work Area",
         "Use the Green and Red markers on the\rTimeline to set the work area."},
        {P::panel, LumiAnimTimelinePanel::kPlayStop, "Play / Stop",
         "Plays to end of Timeline.\r\rIgnores Green and Red\rworkspace markers."},
        {P::panel, LumiAnimTimelinePanel::kFirstFrame, "Jump To First Frame", nullptr},
        {P::panel, LumiAnimTimelinePanel::kLoopWithPause, "Loop animation. Pause between loops.",
         nullptr},
        {P::panel, 10329,
         "Click this to set the point where your\robjects are together and at a final\r\"target\" "
         "state.",
         "This is usually the point where you\rwant the warp to look the best.\r\rOn the "
         "Timeline the target point looks\rlike a thin yellow line on the warp track."},
    };
    openBoth();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pane " << static_cast<int>(c.pane) << " id " << c.id);
        vlWindow* w = nullptr;
        if (c.pane == P::panel)
            w = c.id == 10329 ? static_cast<vlWindow*>(panel->warpTargetButton())
                              : panel->button(c.id);
        else
            w = controls->control(c.pane, c.id);
        ASSERT_NE(w, nullptr);
        // The tip shows line feeds where the texts have returns, the body under the title.
        const auto lines = [](const char* text) {
            std::string out = text != nullptr ? text : "";
            std::replace(out.begin(), out.end(), '\r', '\n');
            return out;
        };
        const std::string shown = lines(w->tooltipText());
        EXPECT_EQ(lines(w->tooltipBody()), lines(c.help));
        if (c.title != nullptr) {
            EXPECT_EQ(shown.substr(0, std::strlen(c.title)), lines(c.title));
        }
        EXPECT_FALSE(shown.empty());
        if (c.help == nullptr && c.title != nullptr) {
            EXPECT_EQ(shown, lines(c.title));
        }
    }
}

// The third action slider's tip follows the label each pose or path action gives it; a blank
// slider keeps no tip from the action before, and a label without help drops the lean help.
TEST_F(AnimControlsTest, ActionsGiveTheirSlidersTheirTexts) {
    track("A", "P0-29 T30-59 P60-89");
    openBoth();
    send(LumiAnimControlPanel::kAdvancedId, 0);
    const char* const banking = "Makes objects lean into the curves of the\npath they are on.";
    const char* const lean = "The slider lets you decide how much lean the\nobjects will have.";
    const char* const offsetZ =
        "Sets the Z distance that objects will be\nmoved off of their path.";
    const char* const farthest =
        "Sets the most an object will be randomly offset away from its path.";
    const char* const rate = "Sets the distance that the objects will\nmove per second.";
    const char* const range = "Sets the range away from the pose that\nthe objects will be moved.";
    const char* const poseOffset =
        " distance that objects will be\nmoved away from the pose.\nIf the slider has two "
        "values,\nthen a random amount in that range will be chosen.";
    const std::string poseZ = std::string("Sets the Z") + poseOffset;
    const std::string poseY = std::string("Sets the Y") + poseOffset;
    const std::string poseX = std::string("Sets the X") + poseOffset;
    struct Case {
        int32_t action;
        int32_t slider;
        const char* label;
        const char* tip;  // empty: no tip
        const char* help;
    };
    // Ordered so that every row changes what the row before left.
    const Case poseCases[] = {
        {10283, 10297, "Rate", rate, ""},               // Title Roll Up
        {10291, 10297, "Offset Z", poseZ.c_str(), ""},  // Offset
        {10291, 10298, "Offset Y", poseY.c_str(), ""},  // Offset, its Y slider
        {10291, 10299, "Offset X", poseX.c_str(), ""},  // Offset, its X slider
        {10282, 10297, "", "", ""},                     // Hold Still
        {10292, 10297, "Maximum Distance", range, ""},  // Free Offset
        {10288, 10297, "", "", ""},                     // Spin Y
        {10286, 10297, "Rate", rate, ""},               // Title Crawl Left
        {10294, 10297, "Maximum Distance", range, ""},  // Free Arches
        {10289, 10297, "", "", ""},                     // Roll Z
        {10293, 10297, "Maximum Distance", range, ""},  // Free Offset w/ Tumble
    };
    const Case pathCases[] = {
        {10161, 10167, "Banking", banking, lean},          // Follow 2D
        {10178, 10167, "Offset Z", offsetZ, ""},           // Offset
        {10156, 10167, "", "", ""},                        // None
        {10179, 10167, "Maximum Distance", farthest, ""},  // Free Offset
        {10162, 10167, "Banking", banking, lean},          // Follow 3D
        {10157, 10167, "", "", ""},                        // Pitch X
        {10180, 10167, "Maximum Distance", farthest, ""},  // Free Offset w/ Tumble
        {10158, 10167, "", "", ""},                        // Spin Y
        {10163, 10167, "Banking", banking, lean},          // Follow 3D w/ Roll Z
        {10159, 10167, "", "", ""},                        // Roll Z
        {10178, 10167, "Offset Z", offsetZ, ""},           // Offset
        {10160, 10167, "", "", ""},                        // Free Tumble
        {10162, 10167, "Banking", banking, lean},          // Follow 3D
        {10164, 10167, "", "", ""},                        // Face Camera
    };
    const auto check = [&](P pane, int32_t menuId, const Case& c) {
        SCOPED_TRACE(testing::Message() << "action " << c.action << " slider " << c.slider);
        pick(pane, menuId, c.action);
        vlSlider* s = controls->slider(pane, c.slider);
        ASSERT_NE(s, nullptr);
        EXPECT_STREQ(s->name(), c.label);
        EXPECT_STREQ(s->tooltipBody(), c.help);
        const std::string shown = s->tooltipText();
        if (*c.help == '\0')
            EXPECT_EQ(shown, c.tip);
        else
            EXPECT_EQ(shown.substr(0, std::strlen(c.tip)), c.tip);
    };
    choose(0, 0);
    for (const Case& c : poseCases)
        check(P::poseMotion, 10281, c);
    choose(0, 1);
    for (const Case& c : pathCases)
        check(P::pathMotion, 10155, c);
}

TEST_F(AnimControlsTest, OpensEasyAndSwitchesToAdvancedWithItsHeight) {
    track("A", "P0-29 T30-59 P60-89");
    openBoth();
    EXPECT_TRUE(controls->easyBox()->isChecked());
    EXPECT_FALSE(controls->advancedBox()->isChecked());
    // Before the first refresh the Advanced pane stands, every section pane hidden.
    EXPECT_TRUE(shown(P::advanced));
    for (P p : {P::objectPose, P::cameraPose, P::warpPose, P::objectTransition, P::cameraTransition,
                P::advancedConversion})
        EXPECT_FALSE(shown(p));
    EXPECT_EQ(controls->contentHeight(), 65 + 16);

    choose(0, 0);
    EXPECT_TRUE(shown(P::easyObjectPose));
    EXPECT_FALSE(shown(P::advanced));
    send(LumiAnimControlPanel::kAdvancedId, 0);
    EXPECT_TRUE(controls->advancedBox()->isChecked());
    EXPECT_FALSE(controls->easyBox()->isChecked());
    EXPECT_EQ(controls->contentHeight(), 251);
    EXPECT_TRUE(shown(P::advanced));
    EXPECT_TRUE(shown(P::objectPose));
    EXPECT_FALSE(shown(P::easyObjectPose));
    // The mode survives a refresh; switching changes nothing in the scene.
    controls->refresh(0);
    EXPECT_TRUE(controls->advancedBox()->isChecked());
    EXPECT_EQ(undoLevels(), 0);
    send(LumiAnimControlPanel::kEasyId, 0);
    EXPECT_EQ(controls->contentHeight(), 81);
}

// Every label of the panel (a left-aligned caption without a colour of its own) shows its whole
// text: measured in the font it is drawn in, the text fits its cell and reaches no other control
// of its pane. In a font wider than its cell "Center Offset" showed as "Center", and "Inner
// Surface Dock #" ran under the dock menu beside it.
TEST_F(AnimControlsTest, EveryLabelShowsItsWholeTextBesideItsNeighbours) {
    openBoth();
    // Every pane shown: a control then counts as hidden only when it is hidden itself.
    for (int p = 0; p < kAnimPaneCount; ++p)
        controls->pane(static_cast<P>(p))->show();
    plat::Surface scratch(1, 1);
    plat::Canvas canvas(&scratch);
    // The text's extent in the label's own font.
    const auto extent = [&canvas](const vlCaption& label) {
        vlDevice device(&canvas);
        vlFont font(label.fontStyle());
        font.select(&device);
        return std::pair{device.textWidth(label.name()), device.textHeight(label.name())};
    };
    const auto boundsOf = [](const vlWindow* w) {
        vlRect r;
        w->bounds(&r);
        return r;
    };
    int labels = 0;
    for (int p = 0; p < kAnimPaneCount; ++p) {
        const P id = static_cast<P>(p);
        std::vector<AnimControlEntry> entries(animControlEntries(id).begin(),
                                              animControlEntries(id).end());
        if (id == P::advanced) {
            entries.insert(entries.end(), animPoseColumnEntries().begin(),
                           animPoseColumnEntries().end());
            entries.insert(entries.end(), animTransitionColumnEntries().begin(),
                           animTransitionColumnEntries().end());
        }
        const vlWindow* pane = controls->pane(id);
        ASSERT_NE(pane, nullptr);
        for (const AnimControlEntry& e : entries) {
            if (e.kind != AnimControlKind::caption || e.colour != AnimColour::none ||
                (e.flags & anim_flag::kShowsChoice) != 0)
                continue;
            const vlRect cell(e.x, e.y, e.x + e.width, e.y + e.height);
            const vlCaption* label = nullptr;
            for (const vlWindow* child : pane->children()) {
                const auto* c = dynamic_cast<const vlCaption*>(child);
                const vlRect r = c != nullptr ? boundsOf(c) : vlRect();
                if (c != nullptr && r.left() == cell.left() && r.top() == cell.top() &&
                    r.right() == cell.right() && r.bottom() == cell.bottom())
                    label = c;
            }
            ASSERT_NE(label, nullptr) << e.label;
            SCOPED_TRACE(label->name());
            ++labels;
            const auto [w, h] = extent(*label);
            EXPECT_LE(w, cell.width());
            // Its neighbours: the controls shown with it after the panel is built. (Hidden ones
            // take turns with others in the same place.)
            if (label->isHidden()) continue;
            const vlRect text(cell.left(), cell.top(), cell.left() + w,
                              cell.top() + std::min(h, cell.height()));
            for (const vlWindow* other : pane->children()) {
                // Frames and rules are drawn around and between the controls, not beside them.
                if (other == label || other->isHidden() ||
                    dynamic_cast<const vlFill*>(other) != nullptr)
                    continue;
                const vlRect r = boundsOf(other);
                const bool overlaps = r.left() < text.right() && text.left() < r.right() &&
                                      r.top() < text.bottom() && text.top() < r.bottom();
                EXPECT_FALSE(overlaps) << "reaches " << other->className() << " \"" << other->name()
                                       << "\" at " << r.left() << ", " << r.top();
            }
        }
    }
    // Start, End, Rotate Around, Cylinder Center, Move, Center Offset, Inner Surface Dock #,
    // Warp Center Offset.
    EXPECT_EQ(labels, 8);
}

// What the panel shows for each kind of segment, in both modes.
TEST_F(AnimControlsTest, StatesByKindAndMode) {
    AnimTrack* object = track("A", "P0-29 T30-59 P60-89");
    AnimTrack* warp = track("W", "P0-29 T30-59 P60-89", AnimTrack::kWarpTrack);
    warp->setWarpInstance(std::make_unique<WarpInstance>());
    for (AnimTrackSegment* s : warp->segments())
        if (s->isTransition() == 0) s->setWarp(WarpInstance());
    AnimTrack* old = track("O", "P0-29 T30-59");
    for (AnimTrackSegment* s : old->segments())
        s->setAnimVersion(3, 0);
    (void)object;
    openBoth();
    send(LumiAnimControlPanel::kAdvancedId, 0);
    struct Case {
        int row, bar;
        P pane;
        const char* kind;
        const char* help;  // the first line of the kind caption's tooltip
    };
    const Case cases[] = {
        {0, 0, P::objectPose, "Object\rPose", "An Object Pose sets the position\n"},
        {0, 1, P::objectTransition, "Object\rTransition", "An Object Transition controls the\n"},
        {1, 0, P::warpPose, "Warp\rPose", "Animate from one warp pose to another.\r"},
        {1, 1, P::cameraTransition, "Warp\rTransition", "A Warp Transition controls\n"},
        {2, 0, P::advancedConversion, "Object\rPose", "An Object Pose sets the position\n"},
        {2, 1, P::advancedConversion, "Object\rTransition", "An Object Transition controls the\n"},
    };
    for (const Case& c : cases) {
        choose(c.row, c.bar);
        EXPECT_TRUE(shown(c.pane)) << c.kind;
        EXPECT_STREQ(controls->caption(P::advanced, anim_part::kKindCaption)->name(), c.kind);
        const std::string tip =
            controls->caption(P::advanced, anim_part::kKindCaption)->tooltipText();
        EXPECT_EQ(tip.substr(0, std::strlen(c.help)), c.help) << c.kind;
        for (P other : {P::objectPose, P::objectTransition, P::warpPose, P::cameraTransition,
                        P::advancedConversion, P::cameraPose})
            if (other != c.pane) {
                EXPECT_FALSE(shown(other)) << c.kind;
            }
    }
    // The warp transition retitles the camera pane and drops its third column.
    choose(1, 1);
    EXPECT_STREQ(controls->caption(P::cameraTransition, anim_part::kTimingCaption)->name(),
                 "  Warp Timing");
    EXPECT_STREQ(controls->caption(P::cameraTransition, anim_part::kPathCaption)->name(),
                 "  Warp Interpolation");
    EXPECT_TRUE(controls->control(P::cameraTransition, anim_part::kThirdCaption)->isHidden());
    EXPECT_TRUE(controls->control(P::cameraTransition, anim_part::kDoubleRuleA)->isHidden());
    // Its Ease speaks of the warp; the path caption takes the warp's title.
    const std::string ease = controls->control(P::cameraTransition, 10150)->tooltipBody();
    EXPECT_EQ(ease.substr(0, 32), "The line represents the duration");
    EXPECT_NE(ease.find("warp to start changing"), std::string::npos) << ease;
    const std::string path =
        controls->control(P::cameraTransition, anim_part::kPathCaption)->tooltipText();
    EXPECT_EQ(path.substr(0, 26), "Sets how smoothly the warp") << path;
    // Easy mode: the old-format track shows its strip; every transition the transition strip.
    send(LumiAnimControlPanel::kEasyId, 0);
    choose(2, 0);
    EXPECT_TRUE(shown(P::easyConversion));
    EXPECT_FALSE(shown(P::advanced));
    choose(1, 1);
    EXPECT_TRUE(shown(P::easyTransition));
    choose(1, 0);
    EXPECT_TRUE(shown(P::easyWarpPose));
}

TEST_F(AnimControlsTest, TimesAsFramesAndTimecode) {
    track("A", "P0-29 P30-59");
    openBoth();
    choose(0, 1);
    EXPECT_EQ(controls->field(P::advanced, 10069)->getText(), "30");
    EXPECT_EQ(controls->field(P::advanced, 10071)->getText(), "59");
    manager.setSceneDisplayAsFrames(false);
    controls->refresh(0);
    EXPECT_EQ(controls->field(P::advanced, 10069)->getText(), "0:00:01:00");
    EXPECT_EQ(controls->field(P::advanced, 10071)->getText(), "0:00:01:29");
    manager.setSceneDisplayAsFrames(true);
    controls->showTimesAsFrames();
    EXPECT_EQ(controls->field(P::advanced, 10069)->getText(), "30");
    controls->showTimesAsTimecode();
    EXPECT_EQ(controls->field(P::advanced, 10069)->getText(), "0:00:01:00");
}

// Typed Start and End: a good value moves the segment with one undo level; a bad one changes
// nothing and the field shows the segment again.
TEST_F(AnimControlsTest, TypedTimesAreCheckedBeforeTheyMoveTheSegment) {
    track("A", "P0-29 T30-59 P60-89");
    openBoth();
    choose(0, 2);
    struct Case {
        int32_t id;
        const char* text;
        const char* spans;
        int levels;
    };
    const Case cases[] = {
        {10071, "abc", "P0-29 T30-59 P60-89", 0},
        {10071, "-5", "P0-29 T30-59 P60-89", 0},
        {10071, "50", "P0-29 T30-59 P60-89", 0},  // before the start
        {10069, "95", "P0-29 T30-59 P60-89", 0},  // after the end
        {10071, "1234567890123456", "P0-29 T30-59 P60-89", 0},
        {10071, "99", "P0-29 T30-59 P60-99", 1},
    };
    for (const Case& c : cases) {
        const int before = undoLevels();
        controls->field(P::advanced, c.id)->setText(c.text);
        send(c.id, 0);
        EXPECT_EQ(spans(0), c.spans) << c.text;
        EXPECT_EQ(undoLevels() - before, c.levels) << c.text;
    }
    EXPECT_EQ(controls->field(P::advanced, 10071)->getText(), "99");
    controls->field(P::advanced, 10071)->setText("1:00");
    send(10071, 0);
    EXPECT_EQ(controls->field(P::advanced, 10071)->getText(), "99") << "restored";
}

// A gap proposes the span of a new segment; after the last segment the proposal never ends
// before it starts.
TEST_F(AnimControlsTest, GapProposals) {
    track("A", "P10-29 P60-89");
    openBoth();
    choose(0, 0);
    controls->showSelectedSegment(40);
    EXPECT_EQ(controls->field(P::advanced, 10069)->getText(), "30");
    EXPECT_EQ(controls->field(P::advanced, 10071)->getText(), "59");
    controls->showSelectedSegment(5);
    EXPECT_EQ(controls->field(P::advanced, 10069)->getText(), "0");
    EXPECT_EQ(controls->field(P::advanced, 10071)->getText(), "9");
    panel->setCurrentFrame(490, false);
    choose(0, 0);
    controls->showSelectedSegment(490);
    EXPECT_EQ(controls->field(P::advanced, 10069)->getText(), "490");
    EXPECT_EQ(controls->field(P::advanced, 10071)->getText(), "500");
    panel->setCurrentFrame(600, false);
    choose(0, 0);
    controls->showSelectedSegment(600);
    EXPECT_EQ(controls->field(P::advanced, 10069)->getText(), "600");
    EXPECT_EQ(controls->field(P::advanced, 10071)->getText(), "619") << "not capped below";
}

TEST_F(AnimControlsTest, DistributionShapes) {
    track("A", "P0-29");
    openBoth();
    choose(0, 0);
    auto* pose = dynamic_cast<AnimPose*>(segment(0, 0));
    ASSERT_NE(pose, nullptr);
    vlSlider* first = controls->slider(P::objectPose, 10236);
    vlSlider* second = controls->slider(P::objectPose, 10237);
    vlSlider* third = controls->slider(P::objectPose, 10238);
    pick(P::objectPose, 10204, 10207);  // Vertical Line after None
    EXPECT_EQ(first->currentValue(), 100);
    EXPECT_EQ(second->currentValue(), 1);
    EXPECT_EQ(third->currentValue(), 500);
    EXPECT_EQ(pose->poseSettings.distributeType, 10207);
    first->setCurrentValue(300);
    send(10236, 0);
    pick(P::objectPose, 10204, 10206);  // same family: values kept
    EXPECT_EQ(first->currentValue(), 300);
    // Circle - Filled with no axis box checked checks Z.
    for (int32_t id : {10208, 10209, 10210})
        controls->checkbox(P::objectPose, id)->uncheck();
    pick(P::objectPose, 10204, 10215);
    EXPECT_TRUE(controls->checkbox(P::objectPose, 10210)->isChecked());
    EXPECT_FALSE(controls->checkbox(P::objectPose, 10208)->isChecked());
    EXPECT_EQ(pose->poseSettings.distributeType, 10218);
    // Circle - Ring: the range slider's two arrows at 0 and 360.
    pick(P::objectPose, 10204, 10211);
    EXPECT_TRUE(third->isDual());
    EXPECT_EQ(third->currentValue(), 0);
    EXPECT_EQ(third->secondValue(), 360);
    EXPECT_EQ(pose->poseSettings.distributeType, 10214);
    // Push Out: one value again, its presets.
    pick(P::objectPose, 10204, 10230);
    EXPECT_FALSE(third->isDual());
    EXPECT_EQ(third->currentValue(), 123);
    // Stored types come back as the menu's items with their axis.
    pose->poseSettings.distributeType = 10213;
    controls->loadPoseValues(pose);
    EXPECT_EQ(controls->menu(P::objectPose, 10204)->selectedId(nullptr), 10211);
    EXPECT_TRUE(controls->checkbox(P::objectPose, 10209)->isChecked());
    EXPECT_FALSE(controls->checkbox(P::objectPose, 10210)->isChecked());
    // Old files' "none" and the path action "None" show as "None" and "Hold Still"; showing
    // the pose leaves it as it was.
    pose->poseSettings.distributeType = 0;
    pose->pathAction.actionType = 10156;
    controls->loadPoseValues(pose);
    EXPECT_EQ(controls->menu(P::objectPose, 10204)->selectedId(nullptr), 10205);
    EXPECT_EQ(controls->menu(P::poseMotion, 10281)->selectedId(nullptr), 10282);
    EXPECT_EQ(pose->poseSettings.distributeType, 0);
    EXPECT_EQ(pose->pathAction.actionType, 10156);
    // A pose without a shape keeps its values through an action's choice and a later edit of
    // another positioning control; choosing None after a shape clears them.
    pose->poseSettings.distributeSize = 50;
    pose->poseSettings.distributeParam1 = 50;
    controls->loadPoseValues(pose);
    pick(P::poseMotion, 10281, 10288);
    EXPECT_EQ(first->currentValue(), 50);
    EXPECT_EQ(second->currentValue(), 50);
    drag(P::objectPose, 10191, 20);
    EXPECT_EQ(pose->poseSettings.distributeSize, 50);
    EXPECT_EQ(pose->poseSettings.distributeParam1, 50);
    pick(P::objectPose, 10204, 10206);
    pick(P::objectPose, 10204, 10205);
    EXPECT_EQ(first->currentValue(), 0);
    EXPECT_EQ(pose->poseSettings.distributeSize, 0);
}

// Values between the controls and the model, in both directions.
TEST_F(AnimControlsTest, ControlValuesReachTheModel) {
    AnimTrack* warp = track("W", "P0-29", AnimTrack::kWarpTrack);
    warp->setWarpInstance(std::make_unique<WarpInstance>());
    segment(0, 0)->setWarp(WarpInstance());
    track("A", "P0-29 T30-59 P60-89");
    openBoth();
    send(LumiAnimControlPanel::kAdvancedId, 0);
    choose(0, 0);
    WarpInstance* w = segment(0, 0)->warp();
    ASSERT_NE(w, nullptr);
    drag(P::warpPose, 10353, 600);
    EXPECT_DOUBLE_EQ(w->Limits, 300);
    drag(P::warpPose, 10361, 50);
    EXPECT_DOUBLE_EQ(w->Propagation, 0.5);
    w->Limits = 150;
    w->Smoothing = 0.25;
    controls->loadPoseValues(segment(0, 0));
    EXPECT_EQ(controls->slider(P::warpPose, 10353)->currentValue(), 300);
    EXPECT_EQ(controls->slider(P::easyWarpPose, 10346)->currentValue(), 300);
    EXPECT_EQ(controls->slider(P::easyWarpPose, 10347)->currentValue(), 25);

    choose(1, 1);
    auto* t = dynamic_cast<AnimTransition*>(segment(1, 1));
    ASSERT_NE(t, nullptr);
    struct Case {
        int32_t id;
        double value, second;
        double (*read)(const AnimTransition&);
        double expected;
    };
    const Case cases[] = {
        {10148, 0, 70, [](const AnimTransition& x) { return x.sequence.endEase; }, 30},
        {10108, 30, -1, [](const AnimTransition& x) { return x.sequence.blendingRange; }, 0.3},
        {10108, 30, -1, [](const AnimTransition& x) { return x.pathAction.blendingRange; }, 0.3},
        {10145, 12.7, -1, [](const AnimTransition& x) { return x.sequence.startGaps; }, 12},
        {10151, 49.9, -1, [](const AnimTransition& x) { return x.sequence.easeAmount; }, 49},
        {10133, -40, -1, [](const AnimTransition& x) { return x.path.bowCenter; }, -40},
    };
    for (const Case& c : cases) {
        drag(P::objectTransition, c.id, c.value, c.second);
        EXPECT_DOUBLE_EQ(c.read(*t), c.expected) << c.id;
    }
    t->sequence.endEase = 30;
    t->path.bowDirection = 45;
    controls->loadTransitionValues(manager.trackRowAt(1), t);
    EXPECT_EQ(controls->slider(P::objectTransition, 10148)->secondValue(), 70);
    EXPECT_EQ(controls->knob(P::objectTransition, 10134)->angle(), -45);
}

// One gesture, one undo level: a drag of any length, a menu choice, a box; edits of a pose with
// no current segment take none.
TEST_F(AnimControlsTest, OneGestureOneUndoLevel) {
    track("A", "P0-29 T30-59 P60-89");
    openBoth();
    choose(0, 0);
    int before = undoLevels();
    send(10191, -12345);
    for (int v : {10, 20, 30, 40}) {
        controls->slider(P::objectPose, 10191)->setCurrentValue(v);
        send(10191, v == 10 ? 1 : 0);
    }
    EXPECT_EQ(undoLevels() - before, 1);
    EXPECT_EQ(dynamic_cast<AnimPose*>(segment(0, 0))->poseSettings.spread, 40);
    before = undoLevels();
    pick(P::objectPose, 10196, 10201);  // Shuffle: a menu sends no notice
    EXPECT_EQ(undoLevels() - before, 1);
    EXPECT_EQ(dynamic_cast<AnimPose*>(segment(0, 0))->poseSettings.shuffleType, 4);
    before = undoLevels();
    pick(P::poseMotion, 10281, 10288);
    EXPECT_EQ(undoLevels() - before, 1);
    EXPECT_EQ(dynamic_cast<AnimPose*>(segment(0, 0))->pathAction.actionType, 10288);
    // The Easy twin reaches the same pose through its Advanced control.
    before = undoLevels();
    drag(P::easyObjectPose, 10260, 77);
    EXPECT_EQ(controls->slider(P::objectPose, 10256)->currentValue(), 77);
    EXPECT_EQ(dynamic_cast<AnimPose*>(segment(0, 0))->poseSettings.randomizeDistance, 77);
    EXPECT_EQ(undoLevels() - before, 1);
    // Undo puts the pose back.
    EXPECT_GT(undo(), 0);
    EXPECT_EQ(dynamic_cast<AnimPose*>(manager.sceneTrackAt(0)->segments()[0])
                  ->poseSettings.randomizeDistance,
              0);
}

// The Easy strips and the camera pane work through their twins in the object panes.
TEST_F(AnimControlsTest, RelaysThroughTheTwins) {
    AnimTrack* camera = track("Cam", "P0-29 T30-59 P60-89", AnimTrack::kWarpTrack);
    camera->setWarpInstance(std::make_unique<WarpInstance>());
    track("A", "P0-29 T30-59 P60-89");
    openBoth();
    // The object transition of row 1 carries timing values the camera-like one must not get.
    auto* objectMove = dynamic_cast<AnimTransition*>(segment(1, 1));
    objectMove->sequence.overlap = 40;
    objectMove->sequence.startGaps = 9;
    choose(1, 1);
    auto* warpMove = dynamic_cast<AnimTransition*>(segment(0, 1));
    warpMove->sequence.overlap = 100;
    warpMove->sequence.startGaps = 0;
    choose(0, 1);
    drag(P::cameraTransition, 10150, 10, 60);
    EXPECT_EQ(controls->slider(P::objectTransition, 10148)->secondValue(), 60);
    EXPECT_DOUBLE_EQ(warpMove->sequence.startEase, 10);
    EXPECT_DOUBLE_EQ(warpMove->sequence.endEase, 40);
    EXPECT_DOUBLE_EQ(warpMove->sequence.overlap, 100) << "another transition's values leaked";
    EXPECT_DOUBLE_EQ(warpMove->sequence.startGaps, 0);
    // Easy Ease end arrow; the Easy Arch reaches the handler with the value 0.
    choose(1, 1);
    drag(P::easyTransition, 10149, 0, 75);
    EXPECT_EQ(controls->slider(P::objectTransition, 10148)->secondValue(), 75);
    EXPECT_DOUBLE_EQ(objectMove->sequence.endEase, 25);
    // The move arrows point the Advanced direction pointer; a double click points backwards.
    choose(1, 0);
    struct Case {
        int32_t id, value;
        double elevation, azimuth;
    };
    const Case arrows[] = {
        {10270, 0, 90, 0}, {10273, 0, 0, -90}, {10274, 1, 0, 180}, {10274, 0, 0, 0}};
    for (const Case& c : arrows) {
        send(c.id, c.value);
        double e = 0;
        double a = 0;
        controls->direction()->angles(&e, &a);
        EXPECT_NEAR(e, c.elevation, 1e-9) << c.id << " " << c.value;
        EXPECT_NEAR(a, c.azimuth, 1e-9) << c.id << " " << c.value;
        EXPECT_TRUE(controls->pictureButton(P::easyObjectPose, c.id)->isDown());
    }
    // Keyframe-Based hides the arch controls and shows the smoothing pair, in both places.
    // (A control counts as hidden inside a hidden pane: each is looked at in its mode.)
    objectMove->doAutoSmooth = true;
    choose(1, 1);
    EXPECT_TRUE(controls->control(P::easyTransition, 10132)->isHidden());
    EXPECT_FALSE(controls->control(P::easyTransition, 10126)->isHidden());
    send(LumiAnimControlPanel::kAdvancedId, 0);
    EXPECT_TRUE(controls->control(P::objectTransition, 10131)->isHidden());
    EXPECT_FALSE(controls->control(P::objectTransition, 10125)->isHidden());
    objectMove->doAutoSmooth = false;
    controls->refresh(0);
    EXPECT_FALSE(controls->control(P::objectTransition, 10131)->isHidden());
    EXPECT_TRUE(controls->control(P::objectTransition, 10125)->isHidden());
}

// The segment column's buttons act on every selected pose of every row, as one undo level; the
// fragmentation box on every segment of the current track.
TEST_F(AnimControlsTest, ResetsAndFragmentationReachEverySelectedPose) {
    track("A", "P0-29 T30-59 P60-89");
    track("B", "P0-29 T30-59 P60-89");
    openBoth();
    for (int t : {0, 1})
        for (int s : {0, 2}) {
            auto* pose = dynamic_cast<AnimPose*>(segment(t, s));
            pose->poseSettings.spread = 50;
            pose->pathAction.actionType = 10288;
        }
    choose(0, 0);
    manager.selectSegment(manager.trackRowAt(1)->segmentControl(2), true, true, false);
    const int before = undoLevels();
    send(10076, 0);
    EXPECT_EQ(undoLevels() - before, 1);
    struct Case {
        int track, segment;
        double spread;
    };
    const Case cases[] = {{0, 0, 0}, {0, 2, 50}, {1, 0, 50}, {1, 2, 0}};
    for (const Case& c : cases) {
        auto* pose = dynamic_cast<AnimPose*>(segment(c.track, c.segment));
        EXPECT_EQ(pose->poseSettings.spread, c.spread) << c.track << "/" << c.segment;
        EXPECT_EQ(pose->pathAction.actionType, c.spread == 0 ? 10156 : 10288);
    }
    // Fragmentation turned on for one pose is on for every segment of its track only.
    choose(0, 0);
    controls->checkbox(P::poseFragmentation, 10314)->check();
    send(10314, 0);
    for (AnimTrackSegment* s : manager.sceneTrackAt(0)->segments())
        EXPECT_TRUE(s->fragmentation().Enabled);
    for (AnimTrackSegment* s : manager.sceneTrackAt(1)->segments())
        EXPECT_FALSE(s->fragmentation().Enabled);
    EXPECT_NE(manager.firstCurrentSegmentPosition(nullptr, nullptr), nullptr)
        << "the edited pose is no longer the current one";
    // A typed field applies at its end (value 0), the dock menu at once.
    auto* slices = dynamic_cast<vlCapEd*>(controls->control(P::poseFragmentation, 10316));
    ASSERT_NE(slices, nullptr);
    slices->field()->setText("3.7");
    send(10316, 1);
    EXPECT_EQ(segment(0, 2)->fragmentation().SliceIncrease, 0);
    send(10316, 0);
    EXPECT_EQ(segment(0, 2)->fragmentation().SliceIncrease, 3);
    pick(P::poseFragmentation, 10320, 4);
    EXPECT_EQ(segment(0, 1)->fragmentation().SolidMtlIdx, 4);
}

// "Options..." opens the fragmentation dialog on the current segment's own record; what it leaves
// there reaches every segment of the track, accepted or not.
TEST_F(AnimControlsTest, FragmentationOptionsEditTheCurrentSegmentsRecord) {
    track("A", "P0-29 T30-59 P60-89");
    openBoth();
    LumiObjectManager& objects = *objectManager();
    objects.setSceneSource([this] { return scene.get(); });
    object_command_test::ScriptedObjectCommands dialogs;
    struct Case {
        bool accepted;
        int32_t slices;
    };
    for (const Case& c : {Case{true, 7}, Case{false, 5}}) {
        choose(0, 2);
        const FragmentationParams* edited = nullptr;
        std::string title;
        dialogs.fragmentation = [&](const char* t, FragmentationParams& params) {
            title = t;
            edited = &params;
            params.levels[1].NumSlices = c.slices;
            return c.accepted;
        };
        send(10315, 0);
        EXPECT_EQ(title, "Fragmentation Options");
        EXPECT_EQ(edited, &segment(0, 2)->fragmentation()) << c.accepted;
        for (AnimTrackSegment* s : manager.sceneTrackAt(0)->segments())
            EXPECT_EQ(s->fragmentation().levels[1].NumSlices, c.slices) << c.accepted;
    }
    objects.setSceneSource(nullptr);
    objects.resetSelectionCache();
}

TEST_F(AnimControlsTest, RoutingOfUnlistedIds) {
    track("A", "P0-29");
    openBoth();
    EXPECT_FALSE(send(4242, -1));
    EXPECT_FALSE(send(LumiAnimControlPanel::kConvertTrackId, -12345));
    EXPECT_EQ(skipLeadingSpaces("   Name"), std::string("Name"));
    EXPECT_EQ(skipLeadingSpaces("   "), std::string("   "));
    EXPECT_EQ(skipLeadingSpaces("\tName"), std::string("\tName"));
}

TEST_F(AnimControlsTest, Parenting) {
    track("Lead", "P0-29");
    track("A", "P0-29 T30-59 P60-89");
    openBoth();
    send(LumiAnimControlPanel::kAdvancedId, 0);
    choose(1, 0);
    vlMenu* poseMenu = controls->menu(P::advanced, LumiAnimControlPanel::kPoseParentId);
    ASSERT_NE(poseMenu, nullptr);
    int before = undoLevels();
    send(LumiAnimControlPanel::kPoseParentId, 32003);
    EXPECT_EQ(undoLevels() - before, 1);
    for (AnimTrackSegment* s : manager.sceneTrackAt(1)->segments()) {
        EXPECT_STREQ(s->parentNode().name(), "|ExtTracker3");
        EXPECT_TRUE(s->parentFlag());
    }
    EXPECT_EQ(poseMenu->shownText(), "External 3");
    // A parent chosen from the list by its item, Shift: only the selected segments.
    choose(1, 2);
    const int32_t leadItem = poseMenu->idOfText("Lead", nullptr);
    ASSERT_GE(leadItem, 3);
    send(LumiAnimControlPanel::kPoseParentId, leadItem, true);
    EXPECT_STREQ(segment(1, 0)->parentNode().name(), "|ExtTracker3");
    EXPECT_STREQ(segment(1, 2)->parentNode().name(), "Lead");
    EXPECT_FALSE(segment(1, 2)->parentFlag());
    // Names of 12 characters or more keep their last 11.
    struct Case {
        const char* name;
        const char* shown;
    };
    const Case cases[] = {{"Short", "Short"},
                          {"ElevenChars", "ElevenChars"},
                          {"TwelveLetter", "...welveLetter"},
                          {"SixteenCharsName", "...enCharsName"}};
    for (const Case& c : cases)
        EXPECT_EQ(LumiAnimControlPanel::parentDisplayText(c.name), c.shown) << c.name;
}

TEST_F(AnimControlsTest, PresetsSaveListRenameAndRefuse) {
    track("A", "P0-29");
    openBoth();
    choose(0, 0);
    vlMenu* poses = controls->menu(P::objectPose, 10330);
    // An empty folder: Save, the two submenus and a separator.
    EXPECT_EQ(poses->itemCount(), 4);
    prompts.names = {"Pose Preset"};
    send(10330, LumiAnimControlPanel::kSavePresetValue);
    const auto saved = presetRoot / kPosePresets / "Pose Preset";
    EXPECT_TRUE(std::filesystem::exists(saved));
    EXPECT_EQ(poses->itemCount(), 5);
    EXPECT_EQ(poses->idOfText("Pose Preset", nullptr), 15000);
    // The same name in other letters asks first; No leaves the file.
    prompts.names = {"pose preset"};
    prompts.yes = false;
    send(10330, LumiAnimControlPanel::kSavePresetValue);
    ASSERT_EQ(prompts.questions.size(), 1u);
    EXPECT_EQ(prompts.questions[0], "A preset with this name already exists. Replace?");
    // Names that would leave the folder are refused, nothing written.
    for (const char* bad : {"../escape", "a/b", ".hidden", "tab\there"}) {
        prompts.names = {bad};
        send(10330, LumiAnimControlPanel::kSavePresetValue);
    }
    EXPECT_EQ(prompts.notices.size(), 4u);
    EXPECT_FALSE(std::filesystem::exists(presetRoot / "escape"));
    // A second preset; renaming it onto the first is refused and both stay.
    prompts.names = {"Other"};
    prompts.yes = true;
    send(10330, LumiAnimControlPanel::kSavePresetValue);
    ASSERT_TRUE(std::filesystem::exists(presetRoot / kPosePresets / "Other"));
    const int32_t renameOther = 16000 + (poses->idOfText("Other", nullptr) - 15000);
    prompts.names = {"POSE PRESET"};
    send(10330, renameOther);
    EXPECT_TRUE(std::filesystem::exists(presetRoot / kPosePresets / "Other"));
    EXPECT_TRUE(std::filesystem::exists(saved));
    // A change of letter case renames the preset itself.
    prompts.names = {"OTHER"};
    send(10330, renameOther);
    EXPECT_TRUE(std::filesystem::exists(presetRoot / kPosePresets / "OTHER"));
    EXPECT_FALSE(std::filesystem::exists(presetRoot / kPosePresets / "Other"));
}

// The program's own yes-or-no question, answered in its alert: "Yes" replaces the preset of the
// same name, "No" keeps it.
TEST_F(AnimControlsTest, ReplaceQuestionAnsweredInTheAlert) {
    struct NamesOnly : AnimControlPrompts {
        std::string name;
        bool askName(std::string& text) override {
            text = name;
            return true;
        }
    } names;
    names.name = "Pose Preset";
    track("A", "P0-29");
    openBoth();
    controls->setPrompts(&names);
    choose(0, 0);
    const auto saved = presetRoot / kPosePresets / "Pose Preset";
    struct Case {
        int button;  // 1: "Yes", 2: "No"
        bool replaced;
    };
    send(10330, LumiAnimControlPanel::kSavePresetValue);
    ASSERT_TRUE(std::filesystem::exists(saved));
    for (const Case& c : {Case{2, false}, Case{1, true}}) {
        std::ofstream(saved, std::ios::binary | std::ios::trunc) << "stale";
        std::vector<std::string> asked;
        setModalDialogHook([&](vlModalDialog& d) {
            asked.push_back(d.itemText(11));
            d.press(c.button);
        });
        names.name = "pose preset";
        send(10330, LumiAnimControlPanel::kSavePresetValue);
        setModalDialogHook(nullptr);
        ASSERT_EQ(asked.size(), 1u) << c.button;
        EXPECT_EQ(asked[0], "A preset with this name already exists. Replace?");
        std::ifstream in(saved, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(text != "stale", c.replaced) << c.button;
        EXPECT_FALSE(std::filesystem::exists(presetRoot / kPosePresets / "pose preset"));
    }
}

}  // namespace
