/*
 * Implements one row of a tree of list rows, where each row owns its children and refers to a
 * scene member through a handle. The icon setters store a state in the row and pass it on to the
 * member's node as flags, while syncSubtree goes the other way and refills the row and its
 * children from the nodes. Layout, hit testing, id assignment and menu building are recursive
 * walks in the same parent-first order, sharing a running position or counter passed by reference.
 * Changes to the children, the depth or the twirl settings end in placeTwirl, so the arrow follows
 * the tree.
 */
#include "app/anim_panels/layer_list_row.h"

#include <algorithm>

#include "anim/anim_track.h"
#include "app/anim_panels/render_queue_row.h"
#include "core/name_table.h"
#include "objects/object_p.h"
#include "objects/primitive_settings.h"
#include "render/output/batch_queue.h"
#include "scene/dag_node.h"
#include "scene/object.h"
#include "scene/scene_x.h"
#include "text/character_objects.h"
#include "text/text_block.h"
#include "toolkit/controls/vl_menu.h"

namespace {

// The sub value is used directly as an index into a row's icons_, so it has to be a valid slot
// number.
struct IconEntry {
    int sub;
    const char* tooltip;
    // The tooltip's second part, below the title.
    const char* body;
};

// The visibility and lock icons mean the same on Object List rows and track layers.
constexpr char kVisibilityBody[] =
    "Turns off the visibility of the object in both\rthe 3D scene, and the 2D drawing "
    "window.\r\rNote that animation of an object's visibility\ris not done here, it is done in "
    "the Animation\rControls using a Visibility Action.";
constexpr char kLockBody[] = "Prevents selecting or editing\rof the locked object or track.";
constexpr char kTrackSoloBody[] =
    "Solo makes all objects invisible except\rfor the ones with Solo enabled.  More\rthan one "
    "track can be soloed at a time.\r\rGhosting makes all tracks\rpartially transparent "
    "except\rfor the ones with Ghost enabled.\r\rThis setting only affects soloing in the\r3D "
    "Preview panel. It does not affect\rthe creation of the 3D objects.";

// The first three entries describe slots that buildIcons has already filled, so its first loop
// skips them. Its second loop still takes the body text of every entry from here.
constexpr IconEntry kObjectIcons[] = {
    {LumiLayer::kVisibilitySub, "Object Visibility", kVisibilityBody},
    {LumiLayer::kLockSub, "2D and 3D Lock", kLockBody},
    {LumiLayer::kTwirlSub, "", ""},
    {LumiLayer::kEditorSoloSub, "2D Editor Solo and Ghosting",
     "Solo makes all objects invisible except\rfor the ones with Solo enabled.  More\rthan one "
     "layer can be soloed at a time.\r\rGhosting makes all objects\rpartially transparent "
     "except\rfor the ones with Ghost enabled.\r\rThis setting only affects soloing in the\rObject "
     "Drawing panel. It does not affect\rthe creation of the 3D objects."},
    {LumiLayer::kDrawingVisibilitySub, "Drawing Window Visibility",
     "Only affects the visibility in the Object\rDrawing panel.\r\rUsed to clean up the drawing "
     "window\rwithout affecting the 3D scene."},
    {LumiLayer::kSelectChildrenSub, "Select All Children", ""},
    {LumiLayer::kLinkSub, "Link/Unlink Text Characters", ""},
};

// Gives null both for a null member and for a member whose scene is not a SceneX, so callers need
// just one check.
SceneX* sceneOf(SceneMember* member) {
    return member != nullptr ? dynamic_cast<SceneX*>(member->scene()) : nullptr;
}

// The track a head row stands for: the member's name with the track suffix.
AnimTrack* trackNamedAfter(SceneMember* member) {
    SceneX* scene = sceneOf(member);
    if (scene == nullptr) return nullptr;
    // The link between a member and its track is the name alone. Whoever renames the member has to
    // find the track first, while the old name still leads to it.
    const std::string name = std::string(member->name()) + AnimTrack::kTrackNameSuffix;
    return dynamic_cast<AnimTrack*>(scene->findAnimTrack(name.c_str()));
}

bool isTextGroupNull(SceneMember* member) {
    auto* p = dynamic_cast<ObjectP*>(member);
    return p != nullptr && isTextBlockNull(member) &&
           (p->primitiveType() == kPrimitiveNull || p->primitiveType() == kPrimitiveGroupNull);
}

// Rows for such members show no twirl arrow even when they have children; syncSubtree and
// placeTwirl both test for it.
bool isCluster(SceneMember* member) {
    auto* object = dynamic_cast<Object*>(member);
    return object != nullptr && object->subkind() == 3;
}

}  // namespace

// The kind has to be set before buildIcons, which picks the icon slots by it. The icons at the
// right edge get their places later, when setBounds runs.
LumiLayer::LumiLayer(int kind) : kind_(kind) {
    bounds_ = vlRect(0, 0, kDefaultWidth, kRowHeight);
    buildIcons();
}

LumiLayer::~LumiLayer() = default;

// A new null object is made and bound only when both a scene and a name are given. Otherwise the
// row starts without a member.
std::unique_ptr<LumiLayer> LumiLayer::create(int kind, SceneX* scene, const char* name) {
    auto row = std::make_unique<LumiLayer>(kind);
    if (name != nullptr && scene != nullptr) {
        ObjectP* null = ObjectP::createNullObject(scene, name, 0);
        row->setItem(null);
    }
    return row;
}

void LumiLayer::buildIcons() {
    // Render queue rows return early and so get neither visibility, lock nor twirl slots. The
    // readers below test for presence before they trust a state.
    if (kind_ == RenderQueue) {
        icons_[kStatusSub] = Icon{true, true, true, 0, vlRect(0, 0, 12, 20), "", ""};
        icons_[kTextBatchSub] = Icon{true, true, true, 0, vlRect(), "", ""};
        icons_[kTextBatchSub].tooltip = "Set which Text Batch Number(s) to use when rendering.";
        icons_[kTextBatchSub].tooltipBody = kRenderQueueTextBatchTooltipBody;
        icons_[kOutputSub] = Icon{true, true, true, 0, vlRect(), "", ""};
        icons_[kOutputSub].tooltip = "Change the output location and/or Quicktime options.";
        return;
    }
    Icon& vis = icons_[kVisibilitySub];
    vis = Icon{true, true, true, 1, vlRect(0, 0, 20, 20), "Object Visibility", kVisibilityBody};
    if (kind_ == TrackLayers) {
        icons_[kTrackSoloSub] = Icon{
            true, true, true, 0, vlRect(20, 0, 40, 20), "Track Solo and Ghosting", kTrackSoloBody};
    }
    // Track rows have the solo icon at 20 to 40, which pushes the lock to 40 to 60. In other rows
    // the lock takes 20 to 40 itself.
    const int lockX = kind_ == TrackLayers ? 40 : 20;
    icons_[kLockSub] =
        Icon{true, true, true, 0, vlRect(lockX, 0, lockX + 20, 20), "2D and 3D Lock", kLockBody};
    icons_[kTwirlSub] = Icon{true, false, true, 1, vlRect(), "", ""};
    if (kind_ == ObjectList) {
        // The remaining object icons start with state 0 and an empty place; the lines after the
        // loop correct those that must start as on or hidden.
        for (const IconEntry& entry : kObjectIcons) {
            if (entry.sub == kVisibilitySub || entry.sub == kLockSub || entry.sub == kTwirlSub)
                continue;
            Icon& icon = icons_[entry.sub];
            icon = Icon{true, true, true, 0, vlRect(), entry.tooltip, ""};
        }
        icons_[kDrawingVisibilitySub].state = 1;
        icons_[kSelectChildrenSub].state = 1;
        // Hidden until there is a use for it: setBounds shows it once the node has children. The
        // link icon likewise waits for setItem to find a text group or fragments.
        icons_[kSelectChildrenSub].shown = false;
        icons_[kLinkSub].state = 1;
        icons_[kLinkSub].shown = false;
        for (const IconEntry& entry : kObjectIcons)
            icons_[entry.sub].tooltipBody = entry.body;
    }
    placeTwirl();
}

// --- binding ---

void LumiLayer::setItem(SceneMember* member) {
    // Unbinding clears only the main handle. The fallback item stays, so item() can still return a
    // member afterwards.
    if (member == nullptr) {
        item_ = NameHandle();
        return;
    }
    item_ = member->nameHandle();
    if (!icons_[kLinkSub].present) return;
    // The two cases are tested separately and the fragment case comes last, so its state and
    // tooltip win if a member meets both.
    const bool textGroup = isTextGroupNull(member);
    auto* object = dynamic_cast<Object*>(member);
    const bool fragmented = object != nullptr && object->hasFlag(ObjectFlags::hasFragments);
    Icon& link = icons_[kLinkSub];
    if (textGroup) {
        if (TextBlock* block = textBlockOfObject(member)) {
            // The state is 0 only when isLinked() returns 2, and 1 for other results. The value
            // matters beyond drawing, since setBounds enables the select-children icon only while
            // a shown link icon has state 0.
            link.state = block->isLinked() == 2 ? 0 : 1;
            link.shown = true;
            link.tooltip = "Link/Unlink Text Characters";
        }
    }
    if (fragmented) {
        link.state = object->DAGNode::hasFlag(DAGNodeFlags::linkChildren) ? 1 : 0;
        link.shown = true;
        link.tooltip = "Link/Unlink Fragments";
    }
}

// Names, flags and text lookups go through here and accept the fallback. Selection and track
// lookups use primaryMember() and ignore it, so the two are not interchangeable.
SceneMember* LumiLayer::item() const {
    if (auto* m = primaryMember()) return m;
    return static_cast<SceneMember*>(fallbackItem_.target());
}

SceneMember* LumiLayer::primaryMember() const {
    // The cast is unchecked, so the handle must refer to nothing but SceneMember objects. The same
    // holds for the fallback handle.
    return static_cast<SceneMember*>(item_.target());
}

DAGNode* LumiLayer::node() const {
    return dynamic_cast<DAGNode*>(item());
}

// Looks at the row's own member first, then climbs the node's parents until a text group null or a
// character object supplies the block. The optional flag becomes true only when the member itself
// is the group null, not when the block comes from a parent.
TextBlock* LumiLayer::textBlock(bool* isTextNull) const {
    if (isTextNull != nullptr) *isTextNull = false;
    SceneMember* member = item();
    if (member == nullptr) return nullptr;
    if (isTextGroupNull(member)) {
        if (isTextNull != nullptr) *isTextNull = true;
        return textBlockOfObject(member);
    }
    auto* node = dynamic_cast<DAGNode*>(member);
    for (DAGNode* p = node != nullptr ? node->parent() : nullptr; p != nullptr; p = p->parent()) {
        // The climb ends at the first ancestor that is not an Object, so a text block above such a
        // node is not found.
        if (dynamic_cast<Object*>(p) == nullptr) return nullptr;
        if (isTextGroupNull(p)) return textBlockOfObject(p);
        TextBlock* block = nullptr;
        if (isTextCharacterObject(p, &block)) return block;
    }
    return nullptr;
}

std::string LumiLayer::memberName() const {
    SceneMember* m = item();
    return m != nullptr ? m->name() : std::string();
}

std::string LumiLayer::label() const {
    if (kind_ != RenderQueue) {
        // The text comes from the handle rather than the member. For a fallback it is used even
        // when the handle's target can no longer be reached.
        if (primaryMember() != nullptr) return item_.name();
        return fallbackItem_.isEmpty() ? std::string() : std::string(fallbackItem_.name());
    }
    // The label needs the entry: a row without one shows its name alone.
    if (renderItem_ == nullptr) return nameText + "    []";
    return renderQueueLabel(nameText, *renderItem_, framesText);
}

// Takes over the entry, or drops the present one when given null. The selection is copied at once
// because setSelectedFlag updates only the entry held at the time of its call.
void LumiLayer::setRenderItem(std::unique_ptr<RenderItemUnit> item) {
    renderItem_ = std::move(item);
    if (renderItem_ != nullptr) renderItem_->selected = selected;
}

// --- icons ---

int LumiLayer::leftIconCount(int kind) {
    // These counts must agree with the places set in buildIcons, because nameLeft and placeTwirl
    // start the name and the arrow after this many icon widths.
    if (kind == TrackLayers) return 3;
    if (kind == RenderQueue) return 0;
    return 2;
}

// Two icons are always there, the editor solo and the drawing visibility. A text group null that
// also shows the select-children icon gives 2 + 1 + 1 = 4. That last part reflects the most recent
// setBounds, which decides whether the icon is shown.
int LumiLayer::rightIconCount() const {
    if (kind_ != ObjectList) return 0;
    int n = 2;
    SceneMember* m = item();
    auto* object = dynamic_cast<Object*>(m);
    if (isTextGroupNull(m) || (object != nullptr && object->hasFlag(ObjectFlags::hasFragments)))
        ++n;
    if (icons_[kSelectChildrenSub].shown) ++n;
    return n;
}

// Without a node nothing happens here, so for such a row a setter changes the icon state alone.
void LumiLayer::applyNodeFlag(uint32_t bit, bool on) const {
    if (DAGNode* n = node()) n->setFlag(bit, on);
}

bool LumiLayer::isVisible() const {
    // A row without this icon counts as visible, whereas isLocked treats a missing lock as
    // unlocked.
    return !icons_[kVisibilitySub].present || icons_[kVisibilitySub].state != 0;
}

void LumiLayer::setVisible(bool on) {
    icons_[kVisibilitySub].state = on ? 1 : 0;
    applyNodeFlag(DAGNodeFlags::vis, on);
}

bool LumiLayer::isLocked() const {
    return icons_[kLockSub].present && icons_[kLockSub].state != 0;
}

void LumiLayer::setLocked(bool on) {
    icons_[kLockSub].state = on ? 1 : 0;
    applyNodeFlag(DAGNodeFlags::locked, on);
    // Works one way only: unlocking does not make the track active again.
    if (on && kind_ == TrackLayers) {
        // A locked track cannot stay the active one.
        if (AnimTrack* track = trackNamedAfter(primaryMember())) track->setActive(false);
    }
}

bool LumiLayer::isSolo() const {
    return icons_[kTrackSoloSub].present && icons_[kTrackSoloSub].state == 1;
}

bool LumiLayer::isGhost() const {
    return icons_[kTrackSoloSub].present && icons_[kTrackSoloSub].state == 2;
}

// Solo and ghost exclude each other, and ghost wins. Passing true for both gives state 2, which
// clears the solo flag and sets the ghost flag. Writing both flags each time leaves no stale one
// behind.
void LumiLayer::setSoloGhost(bool solo, bool ghost) {
    const int state = ghost ? 2 : (solo ? 1 : 0);
    icons_[kTrackSoloSub].state = state;
    applyNodeFlag(DAGNodeFlags::solo, state == 1);
    applyNodeFlag(DAGNodeFlags::soloGhost, state == 2);
}

bool LumiLayer::isDrawingVisible() const {
    return !icons_[kDrawingVisibilitySub].present || icons_[kDrawingVisibilitySub].state != 0;
}

void LumiLayer::setDrawingVisible(bool on) {
    icons_[kDrawingVisibilitySub].state = on ? 1 : 0;
    applyNodeFlag(DAGNodeFlags::editorVis, on);
}

bool LumiLayer::isEditorSolo() const {
    return icons_[kEditorSoloSub].present && icons_[kEditorSoloSub].state == 1;
}

bool LumiLayer::isEditorGhost() const {
    return icons_[kEditorSoloSub].present && icons_[kEditorSoloSub].state == 2;
}

void LumiLayer::setEditorSoloGhost(bool solo, bool ghost) {
    // Same rule as setSoloGhost: 0 is off, 1 is solo, 2 is ghost, and ghost wins over solo.
    const int state = ghost ? 2 : (solo ? 1 : 0);
    icons_[kEditorSoloSub].state = state;
    applyNodeFlag(DAGNodeFlags::editorSolo, state == 1);
    applyNodeFlag(DAGNodeFlags::editorSoloGhost, state == 2);
}

bool LumiLayer::isOpen() const {
    // Judged by the state, not by whether the arrow is drawn, so a row without children can be
    // open. Hiding the twirl makes the row count as closed, which keeps its children out of layout
    // and row counts.
    return icons_[kTwirlSub].present && !twirlHidden_ && icons_[kTwirlSub].state != 0;
}

void LumiLayer::setOpen(bool open) {
    icons_[kTwirlSub].state = open ? 1 : 0;
    applyNodeFlag(DAGNodeFlags::openHierarchy, open);
}

// The open state is left alone, so the row returns to it when the twirl is allowed again.
// placeTwirl then decides from the children whether the arrow appears.
void LumiLayer::setTwirlHidden(bool on) {
    twirlHidden_ = on;
    icons_[kTwirlSub].shown = !on && icons_[kTwirlSub].shown;
    placeTwirl();
}

void LumiLayer::setWarpTrack(bool on) {
    warpTrack = on;
    Icon& solo = icons_[kTrackSoloSub];
    // The solo icon of a warp track stays in place but is disabled; turning the setting off
    // enables it again.
    if (solo.present) solo.enabled = !on;
    placeTwirl();
}

// The slot stays present and keeps its state, so readers such as isVisible still answer from it.
// Being no longer shown, it is passed over by iconAt.
void LumiLayer::removeIcon(int sub) {
    Icon& icon = icons_[sub];
    if (!icon.present) return;
    icon.enabled = false;
    icon.shown = false;
    icon.tooltip.clear();
    icon.tooltipBody.clear();
}

// Goes through the setters, so the node flags of this row's member change as well, and copying a
// lock onto a track row also deactivates its track. Slots without a case here are ignored.
void LumiLayer::copyIconState(int sub, const LumiLayer& source) {
    switch (sub) {
        case kVisibilitySub:
            setVisible(source.isVisible());
            break;
        case kLockSub:
            setLocked(source.isLocked());
            break;
        case kTrackSoloSub:
            setSoloGhost(source.isSolo(), source.isGhost());
            break;
        case kDrawingVisibilitySub:
            setDrawingVisible(source.isDrawingVisible());
            break;
        case kEditorSoloSub:
            setEditorSoloGhost(source.isEditorSolo(), source.isEditorGhost());
            break;
        default:
            break;
    }
}

// --- selection ---

bool LumiLayer::isSelected() const {
    // For track rows the active track is the selection, so the row's own flag is not consulted. A
    // row whose track cannot be found counts as unselected.
    if (kind_ != TrackLayers) return selected;
    AnimTrack* track = trackNamedAfter(primaryMember());
    return track != nullptr && track->isActive();
}

// The return value speaks for this row alone. What lies below is reported through anyBelow, which
// is written only when descend is true and the pointer is given.
bool LumiLayer::memberSelected(bool descend, bool* anyBelow) const {
    bool own = false;
    if (kind_ == ObjectList) {
        SceneMember* m = primaryMember();
        own = m != nullptr && m->isSelected();
    } else {
        own = isSelected();
    }
    if (descend && anyBelow != nullptr) {
        *anyBelow = false;
        for (const auto& c : children_) {
            bool below = false;
            // The call fills below before the right-hand side is read, so one call covers both the
            // child and its descendants. The first hit ends the search.
            if (c->memberSelected(true, &below) || below) {
                *anyBelow = true;
                break;
            }
        }
    }
    return own;
}

// The scene is called only when the member's state differs from the wanted one, so a row already
// in step causes no scene change. The row's own flag is set in either case.
void LumiLayer::setSelected(bool on, bool syncScene) {
    SceneMember* m = primaryMember();
    if (syncScene && m != nullptr) {
        if (SceneX* scene = sceneOf(m)) {
            if (on && !m->isSelected()) scene->addToSelection(m, true, true, true);
            if (!on && m->isSelected()) scene->toggleSelect(m, true, true);
        }
    }
    setSelectedFlag(on);
}

void LumiLayer::setSelectedFlag(bool on) {
    selected = on;
    if (renderItem_ != nullptr) renderItem_->selected = on;
}

void LumiLayer::syncFromItem() {
    (void)syncSubtree();
}

// Returns whether this row or one beneath it is selected, which the parent needs for its
// partlySelected. A row whose main handle has no node returns false at once, and its children are
// not visited.
bool LumiLayer::syncSubtree() {
    SceneMember* m = primaryMember();
    auto* n = dynamic_cast<DAGNode*>(m);
    if (n == nullptr) return false;
    Icon& twirl = icons_[kTwirlSub];
    if (twirl.present) {
        if (!twirlHidden_ && !children_.empty() && !isCluster(m)) {
            twirl.shown = true;
            twirl.state = n->isOpenHierarchy(false) ? 1 : 0;
        } else {
            twirl.shown = false;
        }
    }
    if (icons_[kVisibilitySub].present) icons_[kVisibilitySub].state = n->isVisible(false) ? 1 : 0;
    if (icons_[kLockSub].present) icons_[kLockSub].state = n->isLocked(false) ? 1 : 0;
    if (icons_[kTrackSoloSub].present) {
        // The reverse of setSoloGhost. Should both flags be set on the node, solo is the one shown
        // here.
        icons_[kTrackSoloSub].state = n->hasFlag(DAGNodeFlags::solo)        ? 1
                                      : n->hasFlag(DAGNodeFlags::soloGhost) ? 2
                                                                            : 0;
    }
    // A locked member cannot stay selected.
    if (m->isSelected() && n->isLocked(true)) {
        if (SceneX* scene = sceneOf(m)) scene->toggleSelect(m, true, true);
    }
    // One test serves two slots, because buildIcons creates the drawing visibility and editor solo
    // icons together.
    if (icons_[kDrawingVisibilitySub].present) {
        icons_[kDrawingVisibilitySub].state = n->hasFlag(DAGNodeFlags::editorVis) ? 1 : 0;
        icons_[kEditorSoloSub].state = n->hasFlag(DAGNodeFlags::editorSolo)        ? 1
                                       : n->hasFlag(DAGNodeFlags::editorSoloGhost) ? 2
                                                                                   : 0;
    }
    // Must follow the lock check above, which may just have taken the member out of the selection.
    setSelectedFlag(m->isSelected());
    // What lies below is learnt from the children's own pass, so a deep tree is walked once.
    bool below = false;
    for (auto& c : children_) {
        if (c->syncSubtree()) below = true;
    }
    // Marks a row that is not selected itself but has a selection somewhere below; collectSelected
    // leaves such a row out and searches its children.
    partlySelected = !isSelected() && below;
    placeTwirl();
    return below || memberSelected(false, nullptr);
}

// --- renaming ---

void LumiLayer::beginNameEdit() {
    editing_ = true;
    editText_ = label();
}

bool LumiLayer::commitNameEdit() {
    // Returns false when no edit is under way, so a second commit does nothing. An empty text ends
    // the edit and leaves the name as it was.
    if (!editing_) return false;
    editing_ = false;
    // A copy is passed on because rename may replace the text it is given with a unique name.
    std::string text = editText_;
    if (text.empty()) return false;
    return rename(text);
}

// On success s holds the name actually used, which may differ from the one passed in. False means
// nothing was renamed: no member, no scene or an unchanged name. Render queue rows just store the
// text, with no check for duplicates.
bool LumiLayer::rename(std::string& s) {
    if (kind_ == RenderQueue) {
        nameText = s;
        return true;
    }
    SceneMember* member = item();
    if (member == nullptr || s == member->name()) return false;
    SceneX* scene = sceneOf(member);
    if (scene == nullptr) return false;
    keepMemberNameSaved(s);
    // Compared again after keepMemberNameSaved has worked on s, so a text that ends up equal to
    // the current name is no change.
    if (s == member->name()) return false;
    // Another member's name (in any case) makes the new one unique; never cut short.
    NameTable* names = scene->nameTable();
    if (names->contains(s.c_str(), false, true)) {
        // Trailing digits give way to 1, 2, ... until no member holds the name in any case.
        std::string base = s;
        // If Box, Box1 and Box2 exist, asking for Box2 leaves the base Box, finds 1 and 2 taken
        // and ends at Box3. A name made only of digits leaves an empty base, so the candidates are
        // 1, 2 and so on.
        while (!base.empty() && base.back() >= '0' && base.back() <= '9')
            base.pop_back();
        for (int n = 1;; ++n) {
            std::string candidate = base + std::to_string(n);
            if (!names->contains(candidate.c_str(), false, true)) {
                s = std::move(candidate);
                break;
            }
        }
    }
    if (!trackHead || primaryMember() == nullptr) {
        member->setName(s.c_str());
    } else {
        // Built from the member's old name, since that is what the track is still filed under. If
        // there is no such track, the member is renamed directly.
        const std::string trackName = std::string(member->name()) + AnimTrack::kTrackNameSuffix;
        if (auto* track = dynamic_cast<AnimTrack*>(scene->findAnimTrack(trackName.c_str())))
            track->rename(s.c_str());
        else
            member->setName(s.c_str());
    }
    return true;
}

// --- tree ---

LumiLayer* LumiLayer::child(int i) const {
    return i >= 0 && i < childCount() ? children_[static_cast<size_t>(i)].get() : nullptr;
}

namespace {

void reparentKeepingWorld(LumiLayer& row, LumiLayer& parent) {
    DAGNode* n = row.node();
    DAGNode* p = parent.node();
    // Does nothing when either row lacks a node or the node already has this parent, so it can be
    // called repeatedly on the same rows.
    if (n != nullptr && p != nullptr && n->parent() != p) n->reparent(p->nameHandle());
}

}  // namespace

void LumiLayer::addChild(std::unique_ptr<LumiLayer> row, int insertAfter, bool reparent) {
    if (row == nullptr) return;
    // The plain pointer is taken before the move, since row is empty afterwards and the new child
    // is still needed for reparenting.
    LumiLayer* added = row.get();
    if (insertAfter == kAppend) {
        children_.push_back(std::move(row));
        if (reparent) reparentKeepingWorld(*added, *this);
    } else {
        const int count = childCount();
        // Turns "after this child" into an insert position that stays within the list. With three
        // children, 0 gives 1, while 9 is cut to 2 and gives 3. With no children the result is 0.
        const int at = std::clamp(std::min(insertAfter, count - 1) + 1, 0, count);
        children_.insert(children_.begin() + at, std::move(row));
        if (reparent) {
            // An insertion goes through all children, not just the new one; those whose node
            // already sits under this row's node are left alone.
            for (auto& c : children_)
                reparentKeepingWorld(*c, *this);
        }
    }
    placeTwirl();
}

// Changes the row tree only; the member's node keeps its parent in the scene.
void LumiLayer::prependChild(std::unique_ptr<LumiLayer> row) {
    if (row == nullptr) return;
    children_.insert(children_.begin(), std::move(row));
    placeTwirl();
}

// Searches depth first and hands ownership of the found row, with its whole subtree, to the
// caller. Dropping the result destroys those rows. The scene nodes are not touched, and null means
// the row is not below this one.
std::unique_ptr<LumiLayer> LumiLayer::removeDescendant(LumiLayer* row) {
    for (size_t i = 0; i < children_.size(); ++i) {
        if (children_[i].get() == row) {
            std::unique_ptr<LumiLayer> out = std::move(children_[i]);
            children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(i));
            placeTwirl();
            return out;
        }
        if (auto out = children_[i]->removeDescendant(row)) return out;
    }
    return nullptr;
}

// Checks the direct children before going deeper. indexOut is written only on success, so the
// caller must not read it after a null result.
LumiLayer* LumiLayer::parentOf(const LumiLayer* row, int* indexOut) const {
    for (size_t i = 0; i < children_.size(); ++i) {
        if (children_[i].get() == row) {
            if (indexOut != nullptr) *indexOut = static_cast<int>(i);
            return const_cast<LumiLayer*>(this);
        }
    }
    for (const auto& c : children_) {
        if (LumiLayer* p = c->parentOf(row, indexOut)) return p;
    }
    return nullptr;
}

bool LumiLayer::contains(const LumiLayer* row) const {
    if (row == this) return true;
    for (const auto& c : children_) {
        if (c->contains(row)) return true;
    }
    return false;
}

int LumiLayer::shownRowCount(bool shownOnly) const {
    if (!shownOnly) return 1;
    // Counts the row itself, then its children if it is open. An open row with two children, the
    // first open with one child of its own, gives 1 + (1 + 1) + 1 = 4.
    int n = 1;
    if (isOpen()) {
        for (const auto& c : children_)
            n += c->shownRowCount(true);
    }
    return n;
}

// On entry counter must hold this row's own index, and it goes up by one just before each child is
// visited. In an open row at 0 whose first child is open with one child, these get 1 and 2, and
// the second child gets 3. Closed rows hide their descendants from the count.
LumiLayer* LumiLayer::shownRowAt(int index, int& counter) {
    if (index == counter) return this;
    if (!isOpen()) return nullptr;
    for (auto& c : children_) {
        ++counter;
        if (LumiLayer* r = c->shownRowAt(index, counter)) return r;
    }
    return nullptr;
}

// Numbers rows as shownRowAt does but ignores whether they are open, so the same index can mean
// another row in the two methods.
LumiLayer* LumiLayer::flatRowAt(int index, int& counter) {
    if (index == counter) return this;
    for (auto& c : children_) {
        ++counter;
        if (LumiLayer* r = c->flatRowAt(index, counter)) return r;
    }
    return nullptr;
}

// The reverse of shownRowAt, with the same starting value for counter. A row beneath a closed one
// gives -1, just like a row that is not in the tree.
int LumiLayer::shownIndexOf(const LumiLayer* row, int& counter) const {
    if (row == this) return counter;
    if (!isOpen()) return -1;
    for (const auto& c : children_) {
        ++counter;
        const int i = c->shownIndexOf(row, counter);
        if (i >= 0) return i;
    }
    return -1;
}

LumiLayer* LumiLayer::firstSelectedShown() {
    if (isSelected()) return this;
    if (!isOpen()) return nullptr;
    for (auto& c : children_) {
        if (LumiLayer* r = c->firstSelectedShown()) return r;
    }
    return nullptr;
}

// Looks at direct children only, from the end backwards.
LumiLayer* LumiLayer::lastUnselectedChild() const {
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        if (!(*it)->isSelected()) return it->get();
    }
    return nullptr;
}

void LumiLayer::collectSubtree(std::vector<LumiLayer*>& out) {
    out.push_back(this);
    for (auto& c : children_)
        c->collectSubtree(out);
}

void LumiLayer::collectDescendants(std::vector<LumiLayer*>& out) {
    for (auto& c : children_)
        c->collectSubtree(out);
}

void LumiLayer::removeDescendantsFrom(std::vector<LumiLayer*>& rows) {
    std::vector<LumiLayer*> below;
    collectDescendants(below);
    for (LumiLayer* r : below) {
        auto it = std::find(rows.rbegin(), rows.rend(), r);
        // A reverse iterator's base lies one past its element, so stepping on once before base()
        // yields the element itself. Only the last occurrence of each descendant is erased.
        if (it != rows.rend()) rows.erase(std::next(it).base());
    }
}

// Adds to out without duplicates and keeps what is already there. Without descend the walk stops
// at a selected row, so its selected descendants are not listed separately.
void LumiLayer::collectSelected(std::vector<LumiLayer*>& out, bool descend,
                                const SceneMember* current) {
    if (isSelected() && !partlySelected) {
        SceneMember* m = primaryMember();
        // The current member's row always goes to the front, even if it was listed earlier, hence
        // the erase before the insert. The null test keeps rows without a member from matching a
        // null current.
        if (m != nullptr && m == current) {
            out.erase(std::remove(out.begin(), out.end(), this), out.end());
            out.insert(out.begin(), this);
        } else if (std::find(out.begin(), out.end(), this) == out.end()) {
            out.push_back(this);
        }
        if (!descend) return;
    }
    for (auto& c : children_)
        c->collectSelected(out, descend, current);
}

void LumiLayer::deselectAll() {
    // Uses item(), so a member reached only through the fallback is deselected too, unlike in
    // setSelected.
    SceneMember* m = item();
    if (m != nullptr && m->isSelected()) {
        if (SceneX* scene = sceneOf(m)) scene->toggleSelect(m, true, true);
    }
    setSelectedFlag(false);
    for (auto& c : children_)
        c->deselectAll();
}

void LumiLayer::hideSubtree() {
    shown_ = false;
    for (auto& c : children_)
        c->hideSubtree();
}

// Each row takes a block of idsPerRow consecutive ids starting at commandId_, so the blocks do not
// overlap. On return counter is the first free id after the subtree.
void LumiLayer::assignIds(int& counter) {
    commandId_ = counter;
    counter += idsPerRow;
    for (auto& c : children_)
        c->assignIds(counter);
}

void LumiLayer::layoutSubtree(int x, int& y, int parentDepth, int width, bool park) {
    // A parked row moves to the parking place and uses no height, so y stays put. If it is open,
    // its children are laid out normally from that same y, still one level deeper.
    if (park) {
        setBounds(
            vlRect(kParkCoordinate, kParkCoordinate, kParkCoordinate + 10, kParkCoordinate + 10));
    } else {
        setBounds(vlRect(x, y, x + width, y + kRowHeight));
        y += kRowHeight;
    }
    shown_ = !park;
    setDepth(parentDepth + 1);
    if (children_.empty()) return;
    // Rows under a closed one are only marked as not shown. They keep their old bounds, so those
    // bounds mean nothing until the next layout reaches them.
    if (!isOpen()) {
        for (auto& c : children_)
            c->hideSubtree();
        return;
    }
    for (auto& c : children_)
        c->layoutSubtree(x, y, parentDepth + 1, width, false);
}

std::string LumiLayer::indentedName(const std::string& text, int levels) {
    // Three spaces per level, so level 2 gives six. A negative level counts as 0, which also keeps
    // the cast to an unsigned size from producing a huge length.
    return std::string(static_cast<size_t>(std::max(levels, 0)) * 3, ' ') + text;
}

// Each selectable entry uses up one id, and id is shared through the whole recursion, so ids
// follow the order of the entries.
void LumiLayer::appendToMenu(vlMenu& menu, int depth, int& id) const {
    SceneMember* m = item();
    const std::string name = m != nullptr              ? std::string(m->name())
                             : fallbackItem_.isEmpty() ? std::string()
                                                       : std::string(fallbackItem_.name());
    if (children_.empty()) {
        menu.addItem(indentedName(name, depth).c_str(), id++);
        return;
    }
    auto* object = dynamic_cast<Object*>(m);
    // A top-level object with children becomes a submenu title and takes no id of its own. Its
    // children go into the submenu at the same depth, as the submenu already sets them apart.
    if (object != nullptr && object->isTopLevel()) {
        auto* sub = new vlMenu(vlRect(-100, -100, 43, -82), &menu, menu.commandId(), false, false,
                               true, nullptr, false);
        for (const auto& c : children_)
            c->appendToMenu(*sub, depth, id);
        menu.addSubmenu(name.c_str(), sub);
        return;
    }
    // A text block null gets no entry, and its children take its place at the same depth. Other
    // parents are listed first, with their children one level deeper.
    if (!isTextBlockNull(m)) {
        menu.addItem(indentedName(name, depth).c_str(), id++);
        ++depth;
    }
    for (const auto& c : children_)
        c->appendToMenu(menu, depth, id);
}

bool LumiLayer::pruneGoneRows(std::vector<SceneMember*>& emptiedGroups) {
    bool changed = false;
    // Runs backwards so that erasing at i shifts only rows that have already been handled.
    for (int i = childCount() - 1; i >= 0; --i) {
        LumiLayer* c = children_[static_cast<size_t>(i)].get();
        if (!changed) changed = c->pruneGoneRows(emptiedGroups);
        // A row whose member is gone stays as long as it still has children, so live rows below it
        // are not destroyed with it.
        if (c->item() == nullptr && c->childCount() == 0) {
            children_.erase(children_.begin() + i);
            changed = true;
        }
    }
    auto* p = dynamic_cast<ObjectP*>(primaryMember());
    // A group null that has lost its last row is reported to the caller, and the member itself is
    // not deleted here. Unbinding the row lets the parent's check, which runs right after this
    // call, drop it unless a fallback item remains.
    if (p != nullptr && p->primitiveType() == kPrimitiveGroupNull && children_.empty()) {
        emptiedGroups.push_back(p);
        setItem(nullptr);
        return true;
    }
    placeTwirl();
    return changed;
}

// --- place ---

void LumiLayer::setDepth(int level) {
    depth_ = level;
    placeTwirl();
}

int LumiLayer::nameLeft() const {
    // The arrow set by placeTwirl sits one kIndent to the left of this, so the two formulas have
    // to change together.
    return kIconWidth * leftIconCount() + kIndent * level();
}

void LumiLayer::setBounds(const vlRect& r) {
    bounds_ = r;
    const int w = r.width();
    if (kind_ == ObjectList) {
        // Places are relative to the row and count back from its right edge. At a width of 300,
        // editor solo takes 280 to 300, drawing visibility 260 to 280, select children 240 to 260
        // and a shown link icon 220 to 240.
        icons_[kEditorSoloSub].place = vlRect(w - 20, 0, w, kRowHeight);
        icons_[kDrawingVisibilitySub].place = vlRect(w - 40, 0, w - 20, kRowHeight);
        Icon& select = icons_[kSelectChildrenSub];
        select.place = vlRect(w - 60, 0, w - 40, kRowHeight);
        auto* n = node();
        select.shown = n != nullptr && n->childCount(false) > 0;
        Icon& link = icons_[kLinkSub];
        if (link.shown) {
            link.place = vlRect(w - 80, 0, w - 60, kRowHeight);
            // While a link icon is shown, all children can be selected only in its state 0. Rows
            // without one leave this setting untouched.
            select.enabled = link.state == 0;
        }
    } else if (kind_ == RenderQueue) {
        icons_[kOutputSub].place = vlRect(w - 20, 0, w, kRowHeight);
        icons_[kTextBatchSub].place = vlRect(w - 40, 0, w - 20, kRowHeight);
        // The status icon needs an entry to report on. Its tooltip is read from the entry here, so
        // a changed render status reaches it with the next setBounds.
        icons_[kStatusSub].shown = renderItem_ != nullptr;
        if (renderItem_ != nullptr) {
            icons_[kStatusSub].tooltip = renderQueueStatusTooltip(renderItem_->renderStatus);
            icons_[kStatusSub].tooltipBody =
                renderQueueStatusTooltipBody(renderItem_->renderStatus);
        }
    }
}

// Has to run after any change to the children, the depth or twirlHidden_, because the arrow's
// place and visibility depend on all three. Only place and shown are changed; the open state stays
// as it is.
void LumiLayer::placeTwirl() {
    Icon& twirl = icons_[kTwirlSub];
    if (!twirl.present) return;
    SceneMember* m = primaryMember();
    if (!twirlHidden_ && !children_.empty() && !isCluster(m)) {
        const int x = kIconWidth * leftIconCount() - kIndent + kIndent * level();
        twirl.place = vlRect(x, 0, x + 12, kRowHeight);
        twirl.shown = true;
    } else {
        twirl.shown = false;
    }
}

// Expects coordinates relative to the row and returns the slot number, or -1 if no shown icon is
// hit. Right and bottom edges are excluded, so x = 20 belongs to the icon starting at 20 and not
// to the one ending there. Disabled icons are still reported, which leaves that check to the
// caller.
int LumiLayer::iconAt(int x, int y) const {
    for (int sub = 0; sub < idsPerRow; ++sub) {
        const Icon& icon = icons_[sub];
        if (!icon.present || !icon.shown) continue;
        if (x >= icon.place.left() && x < icon.place.right() && y >= icon.place.top() &&
            y < icon.place.bottom())
            return sub;
    }
    return -1;
}
