// The four flag panes of the Object Controls panel ("Flag Settings", "Flag Pole", "Cloth
// Settings", "Environmental Settings"): built from the tables below, filled from the flag's
// settings and applied to one flag at a time by the routing.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "anim/anim_track.h"
#include "anim/track_segment.h"
#include "app/panels/lumi_object_controls_panel.h"
#include "core/dyn_array.h"
#include "core/matrix4.h"
#include "exchange/lumi_object_manager.h"
#include "objects/flag_cluster.h"
#include "platform/window/native_window.h"
#include "project/panel_registry.h"
#include "scene/dag_node.h"
#include "scene/root.h"
#include "scene/scene_x.h"
#include "sim/flag_unit.h"
#include "timeline/track_manager.h"
#include "toolkit/controls/vl_cap_ed.h"
#include "toolkit/controls/vl_checkbox.h"
#include "toolkit/controls/vl_edit_field.h"
#include "toolkit/controls/vl_menu.h"
#include "toolkit/controls/vl_slider.h"
#include "toolkit/controls/vl_twirly_pane.h"

namespace lumi_object_panes_flag {

// Describes the flag controls as table rows, builds closed panes from them, copies a flag's
// settings into the controls and writes a changed control back to the settings. The control ids
// 601 to 640 tie these stages together: the tables, the filling code and the switch that applies
// an edit must agree on them. Checkbox, menu, number and pole-only slider edits rebuild the flag
// at once. The other slider edits store their dirty bits in deferredCloth_, and the idle hook
// rebuilds once no slider is held. Either way the tracks forget the old members before the rebuild
// and list the new ones after it.
enum class Kind { slider, menu, commandMenu, box, number, caption, divider, fill };

// One control of a flag pane; items are "text|id" pairs ending with a null.
struct FlagRow {
    // Zero for captions, dividers and fills, which are added without an id; the other rows need a
    // unique one, because values are later read and shown by looking the control up by id.
    int32_t id;
    Kind kind;
    const char* label;
    int x;
    int y;
    // For a slider this is also the value it starts with, until a flag is shown.
    double minimum;
    double maximum;
    double decimals;  // sliders; numbers: the small step
    double middle;    // sliders: the value at mid-track (0: linear); numbers: the large step
    int extra;        // dividers: height; fills: width; numbers: caption width
    // The loop that adds the items stops at the null entry, so a list without one would be read
    // past its end. Rows with a null pointer here get no items from the table.
    const char* const* items;
};

// An item's id is its position counted from 1, so "Right" is 1, "Left" 2 and "None" 3. That id is
// stored in the flag's settings as it is, so reordering the list changes what existing settings
// mean.
constexpr const char* kMeshItems[] = {"Right", "Left", "None", nullptr};
constexpr const char* kQuickItems[] = {"Small", "Medium", "Large", "Huge", nullptr};
// The positions matter beyond this menu: hangsFromPole tests ids 2, 3 and 6 (Left, Right, Left And
// Right), and the edit code treats id 1 as no locked edge.
constexpr const char* kLockEdgeItems[] = {"None",   "Left",           "Right",          "Top",
                                          "Bottom", "Left And Right", "Top And Bottom", "All Sides",
                                          nullptr};
constexpr const char* kLockPointItems[] = {"None",
                                           "All Edge Points",
                                           "Corners Only",
                                           "Corners And One Center",
                                           "Corners And Two Centers",
                                           "Two Centers",
                                           nullptr};
constexpr const char* kPoleItems[] = {"None", "Round", "Square", "Pole Image", nullptr};
// These must stay in the same order as kPresets, which is indexed by the chosen id less one.
constexpr const char* kPresetItems[] = {"Stiff Flag", "Loose Flag", "Limp Flag", "Rubbery Flag",
                                        nullptr};

// Width and Height run from 1 to 1000 with 300 at mid-track, so half of the slider's travel covers
// the smaller sizes. The nudge fields use the last numbers differently: a small step of 1, a large
// step of 10 and 45 for the caption.
constexpr FlagRow kFlagSettings[] = {
    {601, Kind::slider, "Width", 5, 10, 1, 1000, 0, 300, 0, nullptr},
    {602, Kind::slider, "Height", 5, 48, 1, 1000, 0, 300, 0, nullptr},
    {0, Kind::caption, "Meshing Direction", 12, 90, 0, 0, 0, 0, 0, nullptr},
    {603, Kind::menu, nullptr, 12, 109, 0, 0, 0, 0, 0, kMeshItems},
    {604, Kind::slider, "Horiz Mesh Count", 5, 133, 2, 50, 0, 0, 0, nullptr},
    {605, Kind::slider, "Vert Mesh Count", 5, 166, 2, 50, 0, 0, 0, nullptr},
    {0, Kind::divider, nullptr, 160, 5, 0, 0, 0, 0, 198, nullptr},
    {0, Kind::fill, nullptr, 167, 10, 0, 0, 0, 0, 145, nullptr},
    {606, Kind::commandMenu, "Quick Size", 172, 16, 0, 0, 0, 0, 0, kQuickItems},
    {0, Kind::caption, "Lock Edges", 172, 45, 0, 0, 0, 0, 0, nullptr},
    {607, Kind::menu, nullptr, 172, 60, 0, 0, 0, 0, 0, kLockEdgeItems},
    {0, Kind::caption, "Lock Points", 172, 84, 0, 0, 0, 0, 0, nullptr},
    {608, Kind::menu, nullptr, 172, 99, 0, 0, 0, 0, 0, kLockPointItems},
    {0, Kind::caption, "Flag Alignment", 172, 126, 0, 0, 0, 0, 0, nullptr},
    {609, Kind::number, "Nudge X", 230, 141, -1e6, 1e6, 1, 10, 45, nullptr},
    {610, Kind::number, "Nudge Y", 230, 161, -1e6, 1e6, 1, 10, 45, nullptr},
    {611, Kind::number, "Nudge Z", 230, 181, -1e6, 1e6, 1, 10, 45, nullptr},
};
// The two cap menus, 618 and 620, have no items here because their choices come from the panel's
// cap lists when the pane is built. Both cap scales are shown in percent, while the settings hold
// factors.
constexpr FlagRow kFlagPole[] = {
    {612, Kind::box, "Show Flag Pole", 12, 5, 0, 0, 0, 0, 0, nullptr},
    {0, Kind::caption, "Pole Style", 5, 26, 0, 0, 0, 0, 0, nullptr},
    {613, Kind::menu, nullptr, 5, 46, 0, 0, 0, 0, 0, kPoleItems},
    {614, Kind::slider, "Pole Length", 5, 70, 0, 2000, 0, 0, 0, nullptr},
    {615, Kind::slider, "Pole Radius", 5, 109, 0, 100, 1, 20, 0, nullptr},
    {616, Kind::slider, "Pivot Offset", 5, 148, -500, 500, 0, 0, 0, nullptr},
    {0, Kind::divider, nullptr, 160, 5, 0, 0, 0, 0, 176, nullptr},
    {617, Kind::box, "Show End Caps", 172, 5, 0, 0, 0, 0, 0, nullptr},
    {0, Kind::caption, "Top Cap And Style", 172, 26, 0, 0, 0, 0, 0, nullptr},
    {618, Kind::menu, nullptr, 172, 46, 0, 0, 0, 0, 0, nullptr},
    {619, Kind::slider, "Cap Scale", 172, 70, 0, 500, 0, 0, 0, nullptr},
    {0, Kind::caption, "Bottom Cap And Style", 172, 104, 0, 0, 0, 0, 0, nullptr},
    {620, Kind::menu, nullptr, 172, 124, 0, 0, 0, 0, 0, nullptr},
    {621, Kind::slider, "Cap Scale", 172, 148, 0, 500, 0, 0, 0, nullptr},
};
// The preset menu writes all six fields below it, so a new cloth field that presets should control
// also needs a member in Preset and a line in the preset case.
constexpr FlagRow kClothRows[] = {
    {622, Kind::commandMenu, "Cloth Presets", 10, 10, 0, 0, 0, 0, 0, kPresetItems},
    {623, Kind::number, "Cloth Stretch", 87, 36, 0, 100, 0.1, 1, 70, nullptr},
    {624, Kind::number, "Cloth Bend", 87, 56, 0, 100, 1, 10, 70, nullptr},
    {625, Kind::number, "Cloth Shear", 87, 76, 0, 100, 1, 10, 70, nullptr},
    {626, Kind::number, "Cloth Weight", 249, 36, 0, 5, 0.1, 0.2, 70, nullptr},
    // Wide enough for its label in the program's font.
    {627, Kind::number, "Cloth Conform", 249, 56, 0, 100, 1, 10, 84, nullptr},
    {628, Kind::number, "Air Friction", 249, 76, 0, 100, 1, 10, 70, nullptr},
};
// Slow-Motion is a percentage of the stored factor, so 100 on the slider is 1.0 in the settings.
constexpr FlagRow kEnvironment[] = {
    {629, Kind::slider, "Pre-Roll (seconds)", 5, 10, 0, 10, 1, 0, 0, nullptr},
    {630, Kind::slider, "Slow-Motion", 5, 51, 1, 200, 0, 0, 0, nullptr},
    {0, Kind::divider, nullptr, 160, 5, 0, 0, 0, 0, 74, nullptr},
    {631, Kind::slider, "Wind Variation", 165, 10, -10, 10, 1, 0, 0, nullptr},
    {632, Kind::box, "Use Relative Forces", 172, 44, 0, 0, 0, 0, 0, nullptr},
    {633, Kind::box, "Prevent Self-Collision", 172, 64, 0, 0, 0, 0, 0, nullptr},
    {634, Kind::box, "Looping On", 17, 89, 0, 0, 0, 0, 0, nullptr},
    {635, Kind::number, "Loop Start", 87, 109, -1, 1000, 1, 5, 70, nullptr},
    {636, Kind::number, "Loop End", 87, 129, -1, 1000, 1, 5, 70, nullptr},
    {637, Kind::number, "Blend Frames", 87, 149, -1, 1000, 1, 5, 70, nullptr},
    {638, Kind::slider, "Flatten", 165, 89, 0, 100, 0, 0, 0, nullptr},
    {639, Kind::slider, "Internal Scale", 165, 119, 0.1, 20, 1, 0, 0, nullptr},
    {640, Kind::slider, "Edge Mass %", 165, 149, 0, 1000, 0, 0, 0, nullptr},
};

// Ties a pane's title and height to its rows. The row pointers form a half-open range into the
// static tables above, so nothing here is owned.
struct PaneRow {
    const char* title;
    int height;
    const FlagRow* first;
    const FlagRow* last;
};
// The panes are created and added to the panel's list in this order.
constexpr PaneRow kPanes[] = {
    {"Flag Settings", 223, std::begin(kFlagSettings), std::end(kFlagSettings)},
    {"Flag Pole", 202, std::begin(kFlagPole), std::end(kFlagPole)},
    {"Cloth Settings", 117, std::begin(kClothRows), std::end(kClothRows)},
    {"Environmental Settings", 200, std::begin(kEnvironment), std::end(kEnvironment)},
};

// The values are filled in by position: in {1, 1, 20, 1, 5, 12} the 20 is the bend and the 12 the
// accuracy steps. Changing the order of the members would silently change every preset.
struct Preset {
    double mass, stretch, bend, shear, airFriction;
    int32_t accuracySteps;
};
// Entry 0 belongs to menu id 1. The four entries differ only in bend and shear; "Loose Flag", for
// example, is "Stiff Flag" with the bend raised from 1 to 20.
constexpr Preset kPresets[] = {
    {1, 1, 1, 1, 5, 12},
    {1, 1, 20, 1, 5, 12},
    {1, 1, 20, 20, 5, 12},
    {1, 1, 1, 50, 5, 12},
};

constexpr const char* kMeshTip =
    "Sets the number of subdivisions in\rthe geometry of the flag cloth.";
constexpr const char* kMeshHelp =
    "Higher values lets you get smaller\rfolds but increases calculation time.";

// Ids 1 and 2 are fixed for "None" and "Ball", and the named caps follow from 3, so names[0] gets
// id 3. applyFlagEdit takes the 3 off again to find the name, and showCap treats lower ids as not
// being named caps.
void fillCapMenu(vlMenu& menu, const std::vector<std::string>& names) {
    menu.addItem("None", 1);
    menu.addSeparator();
    menu.addItem("Ball", 2);
    for (size_t i = 0; i < names.size(); ++i)
        menu.addItem(names[i].c_str(), static_cast<int32_t>(i) + 3);
}

// Turns one table row into a control of the pane. The panel is needed only for its cap lists,
// which must be filled before the panes are built, since the cap menus are filled here.
void addRow(vlTwirlyPane& pane, const FlagRow& row, const LumiObjectPanel& panel) {
    switch (row.kind) {
        case Kind::slider: {
            vlSlider* slider = pane.addSlider(row.x, row.y, row.id, row.label, row.minimum,
                                              row.maximum, row.minimum, row.decimals, false);
            // A middle of 0 leaves the slider linear, which is why a table row cannot ask for a
            // curve centred on zero.
            if (row.middle > 0) slider->setCurve(true, row.middle);
            slider->setPreNotifies(true);
            if (row.id == 604 || row.id == 605) {
                slider->setTooltip(kMeshTip, false);
                slider->setTooltipText(kMeshHelp, false);
            }
            pane.addToTabOrder(slider);
            break;
        }
        case Kind::menu:
        case Kind::commandMenu: {
            vlMenu* menu = pane.addMenu(row.x, row.y, row.id, 135);
            if (row.items != nullptr) {
                // Ids start at 1, not 0, and the edit code compares against these numbers
                // directly.
                for (int i = 0; row.items[i] != nullptr; ++i)
                    menu->addItem(row.items[i], i + 1);
            }
            if (row.id == 618) fillCapMenu(*menu, panel.flagpoleTopCaps());
            if (row.id == 620) fillCapMenu(*menu, panel.flagpoleBottomCaps());
            // A command menu performs an action and holds no setting, so it carries its own label
            // as the title.
            if (row.kind == Kind::commandMenu) menu->setTitle(row.label, false, false);
            if (row.id == 607) {
                menu->setTooltip("Sets which side of the flag is attached\rto the flag pole.",
                                 false);
                menu->setTooltipText(
                    "Locking two sides gets two poles.\rLocking all sides makes a frame.", false);
            }
            break;
        }
        case Kind::box:
            pane.addCheckbox(row.x, row.y, row.id, row.label, false);
            break;
        case Kind::number: {
            vlCapEd* field = pane.addCapEd(row.x, row.y, row.extra, row.id, row.label, 0,
                                           row.decimals, row.middle);
            // Range and notifications belong to the edit field inside the captioned control, and
            // so does the tab stop.
            field->field()->setPreNotifies(true);
            field->field()->setRange(row.minimum, row.maximum);
            pane.addToTabOrder(field->field());
            break;
        }
        case Kind::caption:
            pane.addLabel(row.x, row.y, row.label);
            break;
        case Kind::divider:
            pane.addVerticalDivider(row.x, row.y, row.extra);
            break;
        case Kind::fill:
            pane.addFill(row.x, row.y, row.extra, 28);
            break;
    }
}

// Gives null for a null object, for one that is not a flag cluster and for a cluster whose
// settings are of another type; callers check for this before they touch a setting.
FlagUnit* unitOf(ObjectC* flag) {
    auto* cluster = dynamic_cast<FlagCluster*>(flag);
    return cluster != nullptr ? dynamic_cast<FlagUnit*>(&cluster->unit().settings()) : nullptr;
}

// Takes a "Lock Edges" id and is true for Left, Right and Left And Right. For these the pole
// stands along the flag's height, and pole length, nudge and pivot depend on each other. "All
// Sides", id 8, does not count.
bool hangsFromPole(int32_t lockEdge) {
    return lockEdge == 2 || lockEdge == 3 || lockEdge == 6;
}

// The menu item of a cap style. A flag read from a file had its named cap matched to its id as it
// was read; one whose file was missing runs as "None" and keeps the name, shown as the title
// "<missing cap>". Showing never changes the unit.
void showCap(vlMenu& menu, int32_t style, const std::string& name) {
    // Clears a title that an earlier flag may have left, so "<missing cap>" does not stay on a
    // menu whose present cap is known.
    menu.setTitle("", false, false);
    // Style 1 with a name kept marks a cap whose file was missing. A deliberate choice of "None"
    // clears the name in applyFlagEdit and so takes the next branch.
    if (style == 1 && !name.empty()) {
        menu.selectId(1);
        menu.setTitle("<missing cap>", false, false);
        return;
    }
    // Zero and above is a menu id already. A negative style means the cap is known only by its
    // name, which is looked up below.
    if (style >= 0) {
        menu.selectId(style);
        return;
    }
    bool found = false;
    const int32_t id = menu.idOfText(name.c_str(), &found);
    // Ids below 3 are the built-in "None" and "Ball", so a cap name that happens to read the same
    // is not taken for them.
    if (found && id >= 3) {
        menu.selectId(id);
    } else {
        menu.selectId(1);
        menu.setTitle("<missing cap>", false, false);
    }
}

// Sliders of the pole and caps only: a drag rebuilds the pole at once, never the cloth.
bool movesPoleOnly(int32_t id) {
    // Pole length, 614, is left out on purpose: it also changes the nudge and asks for a new
    // simulation, so it has to wait for the idle pass.
    return id == 615 || id == 616 || id == 619 || id == 621;
}

// Null when there is no object manager, so callers must be ready to do without tracks.
LumiTrackManager* trackManager() {
    LumiObjectManager* manager = objectManager();
    return manager != nullptr ? manager->trackManager() : nullptr;
}

// The tracks forget the flag's members (the cloth, poles and caps, and the descendants of any of
// them that hangs under the scene's root), which the rebuild replaces: their cached elements and
// their places in the tracks' member lists both. A member left listed without its element would be
// hung under the track's node by the evaluation the rebuild runs, and the flag would then have no
// members for its track to list again.
void dropElementCaches(ObjectC& flag) {
    LumiTrackManager* tracks = trackManager();
    if (tracks == nullptr) return;
    // The list holds scene members, and only those that are also objects can be in a track's
    // element caches, hence the cast below.
    DynArray<SceneMember*> list;
    flag.memberPointers(list);
    std::vector<Object*> members;
    for (int i = 0; i < list.count(); ++i) {
        auto* member = dynamic_cast<Object*>(list[i]);
        if (member == nullptr) continue;
        members.push_back(member);
        // A member that hangs under some other node adds only itself; its descendants are gathered
        // only when its parent is the scene's root.
        const bool underRoot = member->scene() != nullptr &&
                               member->parent() == static_cast<DAGNode*>(member->scene()->root());
        if (!underRoot) continue;
        // Walked with a list of its own, not by recursion: a deep tree cannot exhaust the stack.
        std::vector<DAGNode*> open{member};
        while (!open.empty()) {
            DAGNode* node = open.back();
            open.pop_back();
            for (int c = 0; c < node->childCount(false); ++c) {
                DAGNode* child = node->child(c);
                if (child == nullptr) continue;
                if (auto* o = dynamic_cast<Object*>(child)) members.push_back(o);
                // Every child is walked further, even one that is not an object, because objects
                // may hang below it.
                open.push_back(child);
            }
        }
    }
    if (members.empty()) return;
    for (AnimTrack* track : tracks->sceneTracks()) {
        if (track == nullptr) continue;
        // Each segment drops its cached elements first, and then the track drops the same members
        // from its own list. Doing just one of the two would leave the stale state described
        // above.
        for (AnimTrackSegment* segment : track->segments())
            segment->removeElements(members);
        track->removeMembers(members);
    }
}

}  // namespace lumi_object_panes_flag

// The shared info panes come first and the four flag panes after them, all starting closed. The
// list takes ownership of each pane.
void LumiObjectPanel::buildFlagPanes(PaneList& list) {
    using namespace lumi_object_panes_flag;
    buildInfoPanes(list, false, true, true, false, "Flagpole Smoothness");
    for (const PaneRow& paneRow : kPanes) {
        vlRect area = sectionArea_;
        // Every pane starts from the same section area with its own height; that height is also
        // given as the open height, so a change in the table covers both.
        area.setBottom(area.top() + paneRow.height);
        auto pane =
            std::make_unique<vlTwirlyPane>(area, this, kPaneId, paneRow.title, false, false, 0);
        pane->setOpenHeight(paneRow.height);
        for (const FlagRow* row = paneRow.first; row != paneRow.last; ++row)
            addRow(*pane, *row, *this);
        pane->showOpen(false);
        list.push_back(std::move(pane));
    }
}

// Copies the settings into the controls. Everything after the unit check needs a real flag, but
// the section itself is shown before it. The command menus 606 and 622 are passed over because no
// setting stands behind them.
void LumiObjectPanel::showFlagSection(ObjectC* flag) {
    using namespace lumi_object_panes_flag;
    showSection(flagPolePanes_, flag, "Wimplex");
    if (flag->childCount(false) > 0) selectChildrenButton_->show();
    FlagUnit* unit = unitOf(flag);
    if (unit == nullptr) return;
    // These helpers look a control up by id and check its type, so an id that is absent or of
    // another kind is skipped.
    const auto slider = [this](int32_t id, double value) {
        if (auto* s = dynamic_cast<vlSlider*>(findControl(id))) s->setCurrentValue(value);
    };
    const auto number = [this](int32_t id, double value) {
        if (auto* f = dynamic_cast<vlCapEd*>(findControl(id))) f->field()->setDouble(value);
    };
    const auto menu = [this](int32_t id, int32_t value) {
        if (auto* m = dynamic_cast<vlMenu*>(findControl(id))) m->selectId(value);
    };
    const auto box = [this](int32_t id, bool on) {
        if (auto* b = dynamic_cast<vlCheckbox*>(findControl(id))) on ? b->check() : b->uncheck();
    };
    slider(601, unit->Width);
    slider(602, unit->Height);
    menu(603, unit->MeshType);
    slider(604, unit->Nu);
    slider(605, unit->Nv);
    menu(607, unit->LockEdge);
    menu(608, unit->LockPoints);
    number(609, unit->FlagNudge.x);
    number(610, unit->FlagNudge.y);
    number(611, unit->FlagNudge.z);
    box(612, unit->ShowFlagpole);
    menu(613, unit->FlagpoleType);
    slider(614, unit->FlagpoleLength);
    slider(615, unit->FlagpoleRadius);
    slider(616, unit->PolePivot.y);
    box(617, unit->ShowFlagpoleCap);
    if (auto* m = dynamic_cast<vlMenu*>(findControl(618)))
        showCap(*m, unit->FlagpoleTopCapStyle, unit->topCapName);
    // Stored as a factor and shown in percent: 0.5 appears as 50. applyFlagEdit multiplies by 0.01
    // on the way back, and the two must stay in step.
    slider(619, unit->FlagpoleTopCapScale * 100.0);
    if (auto* m = dynamic_cast<vlMenu*>(findControl(620)))
        showCap(*m, unit->FlagpoleBottomCapStyle, unit->bottomCapName);
    slider(621, unit->FlagpoleBottomCapScale * 100.0);
    number(623, unit->Stretch);
    number(624, unit->Bend);
    number(625, unit->Shear);
    number(626, unit->Mass);
    number(627, unit->AccuracySteps);
    number(628, unit->AirFriction);
    slider(629, unit->PreRollTime);
    slider(630, unit->SloMo * 100.0);
    slider(631, unit->WindVariation);
    box(632, unit->UseLocalForces);
    // A stored 1 means the box is unticked and any other value shows it ticked; the edit writes
    // back 2 for ticked and 1 for unticked.
    box(633, unit->SelfCollision != 1);
    box(634, unit->LoopOn);
    number(635, unit->LoopAnchor);
    number(636, unit->LoopRepeat);
    number(637, unit->LoopBlend);
    slider(638, unit->Flatten);
    slider(639, unit->ScaleX);
    slider(640, unit->EdgeMassPercent);
}

// Removes the top or the bottom cap objects of a flag. Gives -1 when the object is not a flag
// cluster and 0 otherwise. It sets no dirty bits, so the caller has to ask for the pole rebuild.
int LumiObjectPanel::resetFlagCaps(ObjectC* flag, bool top) {
    auto* cluster = dynamic_cast<FlagCluster*>(flag);
    if (cluster == nullptr) return -1;
    cluster->removeCaps(top);
    return 0;
}

// Writes one changed control into the flag's settings and asks for the rebuild it needs. For menus
// value is the id of the chosen item; sliders, fields and boxes are read from the control itself.
// Ids outside 601 to 640 and objects without flag settings are ignored.
void LumiObjectPanel::applyFlagEdit(int32_t id, int32_t value, ObjectC* flag) {
    using namespace lumi_object_panes_flag;
    FlagUnit* unit = unitOf(flag);
    if (unit == nullptr || id < 601 || id > 640) return;
    // A slider's steps change the settings at once and leave the cloth to the idle pass after
    // the last of them: a simulation per step would hold the drag up.
    const bool clothAtIdle =
        dynamic_cast<vlSlider*>(findControl(id)) != nullptr && !movesPoleOnly(id);
    // Must come before the rebuild, which replaces the members the tracks still point to. For a
    // deferred edit the flag keeps its members until the idle pass, and runDeferredCloth makes
    // this call then.
    if (!clothAtIdle) dropElementCaches(*flag);
    // The fallback is the present setting, so a missing control leaves the setting as it was.
    const auto slider = [this](int32_t sliderId, double fallback) {
        auto* s = dynamic_cast<vlSlider*>(findControl(sliderId));
        return s != nullptr ? s->currentValue() : fallback;
    };
    const auto showSlider = [this](int32_t sliderId, double v) {
        if (auto* s = dynamic_cast<vlSlider*>(findControl(sliderId))) s->setCurrentValue(v);
    };
    // The fallback also covers a field whose text gives no number.
    const auto number = [this](int32_t fieldId, double fallback) {
        auto* f = dynamic_cast<vlCapEd*>(findControl(fieldId));
        return f != nullptr ? f->field()->numberValue().value_or(fallback) : fallback;
    };
    const auto showNumber = [this](int32_t fieldId, double v) {
        if (auto* f = dynamic_cast<vlCapEd*>(findControl(fieldId))) f->field()->setDouble(v);
    };
    const auto ticked = [this](int32_t boxId) {
        auto* b = dynamic_cast<vlCheckbox*>(findControl(boxId));
        return b != nullptr && b->isChecked();
    };
    const auto showNudge = [&] {
        showNumber(609, unit->FlagNudge.x);
        showNumber(610, unit->FlagNudge.y);
        showNumber(611, unit->FlagNudge.z);
    };
    // Cases that set no bits of their own ask for a cloth settings change only.
    uint32_t bits = FlagCluster::kClothSettingsChanged;
    constexpr uint32_t kCloth = FlagCluster::kClothSettingsChanged;
    constexpr uint32_t kPole = FlagCluster::kPolesCapsChanged;
    constexpr uint32_t kSim = FlagCluster::kResimulateCloth;
    switch (id) {
        case 601:
            unit->Width = slider(601, unit->Width);
            break;
        case 602:
            unit->Height = slider(602, unit->Height);
            break;
        case 603:
            unit->MeshType = value;
            break;
        case 604:
            // The slider gives a double and the mesh count is whole, so any fraction is cut off.
            unit->Nu = static_cast<int32_t>(slider(604, unit->Nu));
            break;
        case 605:
            unit->Nv = static_cast<int32_t>(slider(605, unit->Nv));
            break;
        case 606: {
            bits = kCloth | kPole | kSim;
            const bool vertical = hangsFromPole(unit->LockEdge);
            if (unit->LockEdge != 1 && value >= 1 && value <= 4) {
                // The pole is two to five times the edge it runs along: the height for a side
                // lock, otherwise the width. With a height of 100, "Small" gives 100 * 2 = 200 for
                // the length and 2 for the radius. The nudge is 200 / 2 - 100 / 2 - 10 = 40, which
                // leaves a tenth of the height above the flag.
                const double r = vertical ? unit->Height : unit->Width;
                const double length = r * (value + 1);
                unit->FlagpoleLength = length;
                unit->FlagpoleRadius = length * 0.01;
                unit->FlagNudge =
                    vertical ? Vector3{0, length / 2 - r / 2 - 0.1 * r, 0} : Vector3{0, 0, 0};
            } else {
                // With no locked edge the pole keeps its length and radius and only the nudge is
                // cleared.
                unit->FlagNudge = Vector3{0, 0, 0};
            }
            showSlider(614, unit->FlagpoleLength);
            showSlider(615, unit->FlagpoleRadius);
            showNudge();
            // The pivot uses the length set just above, so a side-locked flag with a pole of 200
            // gets a pivot of 100.
            unit->PolePivot = vertical && unit->LockEdge != 1
                                  ? Vector3{0, unit->FlagpoleLength / 2, 0}
                                  : Vector3{0, 0, 0};
            showSlider(616, unit->PolePivot.y);
            if (auto* m = dynamic_cast<vlMenu*>(findControl(606)))
                m->setTitle("Quick Size", false, false);
            break;
        }
        case 607: {
            bits = kCloth | kPole;
            // Both answers are needed before LockEdge is overwritten further down. Only a change
            // between side-locked and not side-locked resets nudge and pivot; going from Left to
            // Right keeps the user's values.
            const bool before = hangsFromPole(unit->LockEdge);
            const bool after = hangsFromPole(value);
            if (before && !after) {
                unit->FlagNudge = Vector3{0, 0, 0};
                unit->PolePivot = Vector3{0, 0, 0};
            } else if (!before && after) {
                // Starting values for a flag that now hangs by its side: a pole of 300 gives a
                // nudge of 50 and a pivot of 150.
                unit->FlagNudge = Vector3{0, unit->FlagpoleLength / 6, 0};
                unit->PolePivot = Vector3{0, unit->FlagpoleLength / 2, 0};
            }
            showNudge();
            showSlider(616, unit->PolePivot.y);
            unit->LockEdge = value;
            // The number and places of the poles follow the locked edges, so the caps at both ends
            // are removed and made afresh by the rebuild.
            resetFlagCaps(flag, true);
            resetFlagCaps(flag, false);
            break;
        }
        case 608:
            bits = kCloth | kPole;
            unit->LockPoints = value;
            break;
        case 609:
        case 610:
        case 611: {
            bits = kCloth | kSim;
            double* component = &unit->FlagNudge.x + (id - 609);
            *component = number(id, *component);
            break;
        }
        case 612:
            bits = kPole;
            unit->ShowFlagpole = ticked(612);
            break;
        case 613:
            bits = kPole;
            unit->FlagpoleType = value;
            break;
        case 614: {
            bits = kCloth | kSim | kPole;
            const bool vertical = hangsFromPole(unit->LockEdge);
            // The old length matters only for a side-locked flag; otherwise the block that uses it
            // is skipped.
            const double before = vertical ? unit->FlagpoleLength : 1;
            const double after = slider(614, unit->FlagpoleLength);
            unit->FlagpoleLength = after;
            if (vertical) {
                // Half the growth goes into the nudge. When the pole goes from 300 to 360, the
                // nudge rises by 30, the flag moves down by 60 and the pivot becomes 180.
                const double y = unit->FlagNudge.y + (after - before) / 2;
                unit->FlagNudge.y = y;
                showNumber(610, y);
                // The recorded nudges get the new y too, so that they agree with the setting;
                // their x and z are kept.
                for (Vector3& sample : unit->nudgeRecords)
                    sample.y = y;
                // The flag moves down its own y axis by the growth, so the cloth stays put.
                NodeTransform& placement = flag->localTransform();
                // Turned by the flag's rotation, because the translation it is added to is not
                // measured along the flag's own axes. A flag lying on its side therefore moves
                // sideways.
                const Vector3 step = Matrix4::transformPoint(placement.rotationMatrix(),
                                                             Vector3{0, -(after - before), 0});
                const Vector3 t = placement.translate();
                placement.setTranslate(t.x + step.x, t.y + step.y, t.z + step.z);
                // The settings keep their own copy of the placement and a list of recorded ones,
                // and all of them have to follow the move made on the node.
                unit->placement = placement;
                for (NodeTransform& sample : unit->placementRecords)
                    sample = placement;
                // Shows the new position in the controls 24 to 26, which lie outside the flag
                // panes.
                showNumber(24, placement.translate().x);
                showNumber(25, placement.translate().y);
                showNumber(26, placement.translate().z);
                placeAtPose(flag);
                unit->PolePivot = Vector3{0, after / 2, 0};
            }
            showSlider(616, unit->PolePivot.y);
            break;
        }
        case 615:
            bits = kPole;
            unit->FlagpoleRadius = slider(615, unit->FlagpoleRadius);
            break;
        case 616:
            bits = kPole;
            unit->PolePivot = Vector3{0, slider(616, unit->PolePivot.y), 0};
            break;
        case 617:
            bits = kPole;
            unit->ShowFlagpoleCap = ticked(617);
            break;
        case 618:
        case 620: {
            bits = kPole;
            const bool top = id == 618;
            const std::vector<std::string>& names = top ? flagpoleTopCaps_ : flagpoleBottomCaps_;
            // Takes off the offset that fillCapMenu added: id 4 means names[1]. For "None" and
            // "Ball" the index is set to the end of the list, which gives an empty name.
            const size_t at = value >= 3 ? static_cast<size_t>(value - 3) : names.size();
            const std::string name = at < names.size() ? names[at] : std::string();
            (top ? unit->FlagpoleTopCapStyle : unit->FlagpoleBottomCapStyle) = value;
            (top ? unit->topCapName : unit->bottomCapName) = name;
            // The old cap goes once the new style and name are stored, so the rebuild asked for by
            // the pole bit makes the cap from the new choice.
            resetFlagCaps(flag, top);
            break;
        }
        case 619:
            bits = kPole;
            unit->FlagpoleTopCapScale = slider(619, unit->FlagpoleTopCapScale * 100) * 0.01;
            break;
        case 621:
            bits = kPole;
            unit->FlagpoleBottomCapScale = slider(621, unit->FlagpoleBottomCapScale * 100) * 0.01;
            break;
        case 622: {
            if (value < 1 || value > 4) return;
            const Preset& p = kPresets[value - 1];
            unit->Stretch = p.stretch;
            unit->Bend = p.bend;
            unit->Shear = p.shear;
            unit->Mass = p.mass;
            unit->AccuracySteps = p.accuracySteps;
            unit->AirFriction = p.airFriction;
            showNumber(623, p.stretch);
            showNumber(624, p.bend);
            showNumber(625, p.shear);
            showNumber(626, p.mass);
            showNumber(627, p.accuracySteps);
            showNumber(628, p.airFriction);
            break;
        }
        case 623:
            unit->Stretch = number(623, unit->Stretch);
            break;
        case 624:
            unit->Bend = number(624, unit->Bend);
            break;
        case 625:
            unit->Shear = number(625, unit->Shear);
            break;
        case 626:
            unit->Mass = number(626, unit->Mass);
            break;
        case 627:
            unit->AccuracySteps = static_cast<int32_t>(number(627, unit->AccuracySteps));
            break;
        case 628:
            unit->AirFriction = number(628, unit->AirFriction);
            break;
        case 629:
            bits = kCloth | kSim;
            unit->PreRollTime = slider(629, unit->PreRollTime);
            // The frame count is derived at 30 frames a second, so 2.5 seconds gives 75 frames. It
            // must be set together with the time or the two drift apart.
            unit->PreRollFrames = static_cast<int32_t>(unit->PreRollTime * 30.0);
            break;
        case 630:
            bits = kCloth | kSim;
            unit->SloMo = slider(630, unit->SloMo * 100) * 0.01;
            break;
        case 631:
            bits = kCloth | kSim;
            unit->WindVariation = slider(631, unit->WindVariation);
            // A new gust curve is drawn once the drag has ended.
            if (value == 0) unit->WindVariationSeed = 0;
            break;
        case 632:
            bits = kCloth | kSim;
            unit->UseLocalForces = ticked(632);
            break;
        case 633:
            bits = kCloth | kSim;
            unit->SelfCollision = ticked(633) ? 2 : 1;
            break;
        case 634:
            bits = kCloth | kSim;
            unit->LoopOn = ticked(634);
            break;
        case 635:
            unit->LoopAnchor = static_cast<int32_t>(number(635, unit->LoopAnchor));
            break;
        case 636:
            unit->LoopRepeat = static_cast<int32_t>(number(636, unit->LoopRepeat));
            break;
        case 637:
            unit->LoopBlend = static_cast<int32_t>(number(637, unit->LoopBlend));
            break;
        case 638:
            unit->Flatten = slider(638, unit->Flatten);
            break;
        case 639:
            bits = kCloth | kSim;
            // One slider drives both scales, so they stay equal, and the lower bound keeps them
            // above zero.
            unit->ScaleX = std::max(slider(639, unit->ScaleX), 0.01);
            unit->ScaleY = std::max(unit->ScaleX, 0.01);
            break;
        case 640:
            unit->EdgeMassPercent = slider(640, unit->EdgeMassPercent);
            break;
        default:
            return;
    }
    // The settings already hold the new value; only the rebuild is put off.
    if (clothAtIdle) {
        deferClothRebuild(flag, bits);
        return;
    }
    // Takes over what earlier slider edits of this flag left waiting, so one rebuild covers both
    // and the idle pass does not repeat the work.
    flag->addDirtyBits(bits | takeDeferredBits(flag));
    finishFlagEdit(flag);
}

// Completes an edit after its dirty bits are set. The order matters: the rebuild makes the new
// members, the track then lists them, and the timeline and the object list are redrawn from that
// result.
void LumiObjectPanel::finishFlagEdit(ObjectC* flag) {
    using namespace lumi_object_panes_flag;
    if (flag->needsRebuild(0)) flag->rebuild(0);
    LumiTrackManager* tracks = trackManager();
    if (tracks != nullptr) {
        // The flag's track lists its members as the rebuild left them.
        tracks->expandObjectInItsTrack(flag);
        tracks->rebuildTimeline();
    }
    if (ProjectPanel* list = projectPanel(kObjectListPanel)) list->run(PanelStep::rebuildLayers, 0);
}

// Keeps one entry per flag and merges the bits, so a drag of many steps leads to a single rebuild.
// The flag is remembered by scene and name, not by pointer, because it may be deleted before the
// idle pass runs.
void LumiObjectPanel::deferClothRebuild(ObjectC* flag, uint32_t bits) {
    for (DeferredCloth& pending : deferredCloth_) {
        if (pending.scene == flag->scene() && pending.name == flag->name()) {
            pending.bits |= bits;
            return;
        }
    }
    // The panel's idle hook, which runs whether or not the panel holds the focus, makes it.
    deferredCloth_.push_back(DeferredCloth{flag->scene(), flag->name(), bits});
}

// Removes the flag's waiting entry and returns its bits, or 0 when nothing was waiting. The
// predicate gathers the bits as it goes, just before each match is erased.
uint32_t LumiObjectPanel::takeDeferredBits(ObjectC* flag) {
    uint32_t bits = 0;
    std::erase_if(deferredCloth_, [&](const DeferredCloth& pending) {
        if (pending.scene != flag->scene() || pending.name != flag->name()) return false;
        bits |= pending.bits;
        return true;
    });
    return bits;
}

// Checks the whole id range of the flag panes; ids that belong to other kinds of control fail the
// cast and are passed over.
bool LumiObjectPanel::flagSliderHeld() const {
    for (int32_t id = 601; id <= 640; ++id) {
        auto* slider = dynamic_cast<vlSlider*>(findControl(id));
        if (slider != nullptr && slider->isPressed()) return true;
    }
    return false;
}

void LumiObjectPanel::runDeferredCloth() {
    using namespace lumi_object_panes_flag;
    std::vector<DeferredCloth> pending;
    // Empties the member list before any rebuild runs, so an edit deferred meanwhile goes into a
    // fresh list and cannot disturb the loop below.
    pending.swap(deferredCloth_);
    LumiObjectManager* manager = objectManager();
    SceneX* scene = manager != nullptr ? manager->currentScene() : nullptr;
    for (const DeferredCloth& entry : pending) {
        // A flag of another project, or one deleted meanwhile, is passed over.
        if (scene == nullptr || static_cast<const Scene*>(scene) != entry.scene) continue;
        // The name is looked up again at this point, so a flag that has gone gives null instead of
        // a dangling pointer.
        auto* flag = dynamic_cast<FlagCluster*>(scene->findObject(entry.name.c_str()));
        if (flag == nullptr) continue;
        // Same order as for an immediate edit: tracks forget the old members, the bits are set,
        // then the rebuild and the relisting follow.
        dropElementCaches(*flag);
        flag->addDirtyBits(entry.bits);
        finishFlagEdit(flag);
    }
}

// Returns at once when nothing waits, which keeps the frequent idle calls cheap. If a slider is
// still held or a message is pending, the entries stay in the list and a later idle call tries
// again.
void LumiObjectPanel::onIdle() {
    if (deferredCloth_.empty()) return;
    // Idle means no input and nothing left to draw, with the drag over.
    if (flagSliderHeld() || plat::peekMessage(nullptr, false)) return;
    runDeferredCloth();
}
