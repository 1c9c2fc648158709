/*
 * Keeps the tree of layer rows behind three list modes: filling it, finding rows in it, committing
 * renames, and laying it out under a scroll position. Rows enter through appendRow, addRow or
 * addTrackRows, and layoutRows then gives them their rectangles and command ids, so it has to run
 * after the tree changes and before a lookup by point can be right. Rows are addressed by three
 * different indexes (top-level, flat over the whole tree, and shown only), which are not
 * interchangeable. Row pointers handed out are borrowed from rows_ and end with the row.
 */
#include "app/anim_panels/layer_list.h"

#include <algorithm>
#include <unordered_map>

#include "anim/anim_track.h"
#include "core/dyn_array.h"
#include "exchange/lumi_object_manager.h"
#include "scene/dag_node.h"
#include "scene/object.h"
#include "scene/root.h"
#include "scene/scene_x.h"
#include "scene/undo_checkpoints.h"
#include "timeline/track_manager.h"
#include "toolkit/vl_event.h"

namespace {

// Array order is screen order from right to left: placeStrip puts the first entry at the right
// end. The empty rectangles are filled in there too.
const LumiLayerList::StripButton kObjectStrip[] = {
    {LumiLayerList::kDeleteId, "Delete the selected Layers", "", {}, "x"},
    {LumiLayerList::kUngroupId,
     "Ungroup Selected",
     "Ungroups the selected layers by one level.\r\rYou can also ungroup by dragging\rlayers in "
     "between higher-level layers.",
     {},
     "U"},
    {LumiLayerList::kGroupId,
     "Group Selected",
     "Creates a group from the selected layers.\r\rYou can also create groups by dragging\rlayers "
     "onto other layers.",
     {},
     "G"},
    {LumiLayerList::kConvertLatheId,
     "Convert a Lathe Object to a\rVector Object or vice versa",
     "",
     {},
     "C"},
    {LumiLayerList::kCreateNullId,
     "Create a 3D Null",
     "Nulls are not visible.  They are used to\rgroup objects together so all the "
     "objects\rlinked to them can be rotated or moved \rmore easily.\r\rMake objects children of a "
     "Null by\rdragging their layer onto the Null's layer.",
     {},
     "N"},
    {LumiLayerList::kCreateLatheId,
     "Create a Lathe Object",
     "Creates an arc in the Object Drawing panel.\rReshape the arc, do not delete it.\r\rIt is "
     "often easier to begin drawing with the\rpen tool, then use the Object > Convert To\rLathe "
     "Object command.",
     {},
     "L"},
    {LumiLayerList::kPrimitiveMenuId, "Create a 3D Primitive (Sphere, Cube, etc.)", "", {}, "P"},
    {LumiLayerList::kCreateTextId, "Create a 3D Text Block", "", {}, "T"},
    {LumiLayerList::kOpenArtworkId,
     "Open an Adobe Illustrator (.ai) file",
     "Make sure 'Use Compression' is OFF\rwhen you save your Illustrator file.\r\rAlso make sure "
     "there are no placed\rimages, clipping masks or patterned fills.\r\rConvert text to Outlines "
     "before saving\rthe Illustrator file.",
     {},
     "Ai"},
    {LumiLayerList::kImportObjectId,
     "Import a 3D Object",
     "Only .vlo files, created by another\rVelloran software, can be edited\ronce imported.  All "
     "other imported\robjects can be textured, repositioned\rand animated, but their "
     "geometry\rcannot be changed.",
     {},
     "3D"},
};

const LumiLayerList::StripButton kQueueStrip[] = {
    {LumiLayerList::kDeleteId, "Delete the selected render items", "", {}, "x"},
    {LumiLayerList::kAddProjectId, "Add a project from disk to the list", "", {}, "+"},
    {LumiLayerList::kAddCurrentProjectId,
     "Add the current project to the Render Queue.",
     "You must save the project before it can be added.",
     {},
     "+P"},
};

}  // namespace

LumiLayerList::LumiLayerList(const vlRect& bounds, vlWindow* parent, int32_t commandId, int mode,
                             LumiTrackManager* manager)
    : vlControl(bounds, parent, "LumiLayerList", commandId), mode_(mode), manager_(manager) {
    // The strip is filled before it is placed, because placeStrip only sets the rectangles of
    // buttons already in strip_.
    create();
    buildStrip();
    placeStrip();
}

LumiLayerList::~LumiLayerList() = default;

// TrackLayers matches neither test, so its strip stays empty and placeStrip has nothing to do.
void LumiLayerList::buildStrip() {
    if (mode_ == ObjectList) strip_.assign(std::begin(kObjectStrip), std::end(kObjectStrip));
    if (mode_ == RenderQueue) strip_.assign(std::begin(kQueueStrip), std::end(kQueueStrip));
}

int LumiLayerList::width() const {
    vlRect r;
    bounds(&r);
    return r.width();
}

int LumiLayerList::height() const {
    vlRect r;
    bounds(&r);
    return r.height();
}

void LumiLayerList::placeStrip() {
    const int w = width();
    const int h = height();
    for (size_t i = 0; i < strip_.size(); ++i) {
        // Buttons are 24 wide and run leftwards, leaving 16 pixels free at the right edge. In a
        // list 300 wide the first button spans 260 to 284 and the second 236 to 260.
        const int x = w - 40 - 24 * static_cast<int>(i);
        strip_[i].place = vlRect(x, h - kStripHeight, x + 24, h);
    }
}

// The base class stores the rectangle first, since the steps after it read the new size back
// through width() and height(). The scroll range comes before the rows, so that they are laid out
// from a position already clamped to the new height.
void LumiLayerList::setBounds(const vlRect& rect) {
    vlControl::setBounds(rect);
    placeStrip();
    updateScrollRange();
    layoutRows();
    markForRedraw();
}

bool LumiLayerList::onSize(vlEvent&) {
    placeStrip();
    updateScrollRange();
    layoutRows();
    markForRedraw();
    return true;
}

vlRect LumiLayerList::rowArea() const {
    const int w = width() - (hasScrollBar() ? kScrollBarWidth : 0);
    const int h = height() - (hasButtonStrip() ? kStripHeight : 0);
    // Clamped to zero, so a list smaller than its scroll bar or strip gives an empty area and not
    // a negative one.
    return vlRect(0, 0, std::max(w, 0), std::max(h, 0));
}

void LumiLayerList::notifyOwner(int value) {
    if (report_) report_(value);
    if (vlWindow* p = parent()) p->sendCommand(commandId(), value, 22);
}

// The track manager's main scene wins; the object manager's current scene is used only when the
// list has no manager or the manager has no scene. Callers must handle null.
SceneX* LumiLayerList::scene() const {
    if (manager_ != nullptr && manager_->mainScene() != nullptr) return manager_->mainScene();
    if (LumiObjectManager* objects = objectManager()) return objects->currentScene();
    return nullptr;
}

Object* LumiLayerList::currentObject() const {
    LumiObjectManager* objects = objectManager();
    return objects != nullptr ? objects->currentObject() : nullptr;
}

int LumiLayerList::takeUndoLevel() const {
    SceneX* s = scene();
    if (s == nullptr) return -1;
    // The scene's content, as the other edits record it: copies of the objects and tracks alone
    // put the letters back beside the outlines their text still held, under new outline names.
    return checkpointSceneContent(s, true);
}

// --- filling ---

LumiLayer* LumiLayerList::appendRow(int kind) {
    rows_.push_back(std::make_unique<LumiLayer>(kind));
    LumiLayer* row = rows_.back().get();
    // The new row is already counted, hence the minus one: the third row starts at twice the row
    // height. This place is provisional, as layoutRows works it out again with scrolling and open
    // subtrees.
    const int top = LumiLayer::kRowHeight * (rowCount(false) - 1);
    row->setBounds(vlRect(0, top, LumiLayer::kDefaultWidth, top + LumiLayer::kRowHeight));
    return row;
}

int LumiLayerList::topLevelIndexOf(const LumiLayer* row) const {
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].get() == row) return static_cast<int>(i);
    return -1;
}

// Takes ownership and, unlike appendRow, leaves the row's bounds as they are until layoutRows
// runs.
LumiLayer* LumiLayerList::addRow(std::unique_ptr<LumiLayer> row) {
    rows_.push_back(std::move(row));
    return rows_.back().get();
}

void LumiLayerList::removeRowAt(int i) {
    if (i < 0 || i >= static_cast<int>(rows_.size())) return;
    // press_ holds a plain pointer to the pressed row, so the press is forgotten before the erase
    // destroys the subtree that row is in.
    if (press_.row != nullptr && rows_[static_cast<size_t>(i)]->contains(press_.row)) press_ = {};
    rows_.erase(rows_.begin() + i);
}

void LumiLayerList::deleteRows() {
    // Open name edits are committed first because their text lives in the rows about to be
    // destroyed.
    commitRenames();
    press_ = {};
    rows_.clear();
}

// Counts the ancestors below the Root: a direct child of the Root has depth 0, its own child 1. A
// null member, or one that is no DAGNode, also gives 0.
int LumiLayerList::nodeDepth(SceneMember* member) {
    int depth = 0;
    auto* n = dynamic_cast<DAGNode*>(member);
    for (DAGNode* p = n != nullptr ? n->parent() : nullptr; p != nullptr; p = p->parent()) {
        if (dynamic_cast<Root*>(p) != nullptr) break;
        ++depth;
    }
    return depth;
}

// Works in two passes over the members: the first makes a row for each and notes it by node, the
// second hangs the rows under their parents. The returned head stays owned by rows_.
LumiLayer* LumiLayerList::addTrackRows(SceneMember* node, const std::vector<Object*>& members,
                                       bool trackHead, bool warpTrack, bool objectOrWarpTrack,
                                       bool objectTrack, int kind) {
    auto headOwned = std::make_unique<LumiLayer>(kind);
    LumiLayer* head = headOwned.get();
    if (kind == LumiLayer::TrackLayers) head->setTwirlHidden(true);
    head->setItem(node);
    head->objectTrack = objectTrack;
    head->setSelectedFlag(node != nullptr && node->isSelected());
    head->trackHead = trackHead;
    head->setWarpTrack(warpTrack);
    head->objectOrWarpTrack = objectOrWarpTrack;
    head->setDepth(nodeDepth(node));
    rows_.push_back(std::move(headOwned));

    // Each member's row goes under the row of its parent node when the track lists that parent,
    // else under the head; siblings keep the track's member order.
    std::unordered_map<const DAGNode*, LumiLayer*> rowOfNode;
    // With the head entered under its own node, members that are direct children of the node find
    // it like any other parent.
    if (auto* n = dynamic_cast<DAGNode*>(node)) rowOfNode[n] = head;
    std::vector<std::unique_ptr<LumiLayer>> made;
    std::vector<Object*> placed;
    for (size_t i = 0; i < members.size(); ++i) {
        // Skips null entries, the node itself when it leads the list, and members that already
        // have a row, so a duplicate gets no second row.
        Object* member = members[i];
        if (member == nullptr || (i == 0 && member == node) || rowOfNode.count(member) != 0)
            continue;
        auto row = std::make_unique<LumiLayer>(kind);
        row->setItem(member);
        row->setSelectedFlag(member->isSelected());
        if (member->subkind() == 3) {
            row->setTwirlHidden(true);
            // This writes to the scene member, not just to its row: filling the list closes the
            // member's hierarchy.
            member->setOpenHierarchy(false);
        }
        row->setDepth(nodeDepth(member));
        rowOfNode[member] = row.get();
        made.push_back(std::move(row));
        placed.push_back(member);
    }
    // Linking waits until every row exists, because a member may come before its parent. With
    // members C, B and C a child of B, C still lands under B, and B under the head if its own
    // parent is not listed. Moving a unique_ptr leaves the row where it is, so the pointers in the
    // map stay good.
    for (size_t i = 0; i < made.size(); ++i) {
        auto it = rowOfNode.find(placed[i]->parent());
        LumiLayer* parentRow = it != rowOfNode.end() ? it->second : head;
        parentRow->addChild(std::move(made[i]), LumiLayer::kAppend, false);
    }
    return head;
}

// --- queries ---

int LumiLayerList::rowCount(bool shownOnly) const {
    // The two counts differ in kind: without shownOnly only top-level rows are counted, not their
    // children, while shownOnly sums the shown rows of each subtree.
    if (!shownOnly) return static_cast<int>(rows_.size());
    int n = 0;
    for (const auto& r : rows_)
        n += r->shownRowCount(true);
    return n;
}

LumiLayer* LumiLayerList::rowAt(int i) const {
    return i >= 0 && i < static_cast<int>(rows_.size()) ? rows_[static_cast<size_t>(i)].get()
                                                        : nullptr;
}

// Appends in tree order and does not clear the vector, so callers pass an empty one.
void LumiLayerList::forEachRow(std::vector<LumiLayer*>& out) const {
    for (const auto& r : rows_)
        r->collectSubtree(out);
}

LumiLayer* LumiLayerList::flatRowAt(int i) const {
    if (i < 0) return nullptr;
    // One counter runs through all the subtrees; the increment after each steps on to the next
    // top-level row.
    int counter = 0;
    for (const auto& r : rows_) {
        if (LumiLayer* found = r->flatRowAt(i, counter)) return found;
        ++counter;
    }
    return nullptr;
}

int LumiLayerList::flatIndexOf(const LumiLayer* row) const {
    std::vector<LumiLayer*> all;
    forEachRow(all);
    auto it = std::find(all.begin(), all.end(), row);
    return it == all.end() ? -1 : static_cast<int>(it - all.begin());
}

LumiLayer* LumiLayerList::shownRowAt(int i) const {
    if (i < 0) return nullptr;
    int counter = 0;
    for (const auto& r : rows_) {
        if (LumiLayer* found = r->shownRowAt(i, counter)) return found;
        ++counter;
    }
    return nullptr;
}

int LumiLayerList::shownIndexOf(const LumiLayer* row) const {
    int counter = 0;
    for (const auto& r : rows_) {
        const int i = r->shownIndexOf(row, counter);
        if (i >= 0) return i;
        ++counter;
    }
    return -1;
}

LumiLayer* LumiLayerList::firstSelectedShownRow() const {
    for (const auto& r : rows_) {
        if (LumiLayer* found = r->firstSelectedShown()) return found;
    }
    return nullptr;
}

// Returns the first match in tree order. Null is turned away at once, so rows without an item are
// never matched.
LumiLayer* LumiLayerList::rowForMember(const SceneMember* member) const {
    if (member == nullptr) return nullptr;
    std::vector<LumiLayer*> all;
    forEachRow(all);
    for (LumiLayer* r : all) {
        if (r->item() == member) return r;
    }
    return nullptr;
}

// Unlike rowForMember this lets null through, and null matches a top-level row that has no item.
bool LumiLayerList::hasTopLevelRowFor(const SceneMember* member) const {
    return std::any_of(rows_.begin(), rows_.end(),
                       [member](const auto& r) { return r->item() == member; });
}

// Null has two meanings: the row is top-level, in which case indexOut still receives its index in
// rows_, or the row was not found. A caller that must tell them apart should preset the index to
// -1.
LumiLayer* LumiLayerList::parentRowOf(const LumiLayer* row, int* indexOut) const {
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].get() == row) {
            if (indexOut != nullptr) *indexOut = static_cast<int>(i);
            return nullptr;
        }
    }
    for (const auto& r : rows_) {
        if (LumiLayer* p = r->parentOf(row, indexOut)) return p;
    }
    return nullptr;
}

std::string LumiLayerList::uniqueMemberName(const std::string& base) const {
    SceneX* s = scene();
    // Tries base1, base2 and so on until the name table has no such name: with Null1 and Null2
    // taken the result is Null3. Without a scene the first try is returned.
    for (int n = 1;; ++n) {
        const std::string name = base + std::to_string(n);
        if (s == nullptr || !s->nameTable()->contains(name.c_str(), true, true)) return name;
    }
}

LumiLayer* LumiLayerList::rowAtPoint(int x, int y) const {
    const vlRect area = rowArea();
    if (x < 0 || x >= area.right() || y < 0 || y >= area.bottom()) return nullptr;
    std::vector<LumiLayer*> all;
    forEachRow(all);
    for (LumiLayer* r : all) {
        // The bottom and right edges are exclusive, so a point on the border of two rows belongs
        // to the lower one. Bounds already include the scrolling, so the point is taken in the
        // list's own coordinates.
        const vlRect& b = r->bounds();
        if (r->isShown() && y >= b.top() && y < b.bottom() && x >= b.left() && x < b.right())
            return r;
    }
    return nullptr;
}

// --- state ---

void LumiLayerList::deselectAll() {
    for (auto& r : rows_)
        r->deselectAll();
}

void LumiLayerList::refreshRows() {
    for (auto& r : rows_)
        r->syncFromItem();
}

// Closes every open name edit, whether or not it leads to a rename. Several renames take an undo
// level each but share one redraw and one report to the owner.
void LumiLayerList::commitRenames() {
    std::vector<LumiLayer*> all;
    forEachRow(all);
    bool renamed = false;
    for (LumiLayer* r : all) {
        if (!r->editingName()) continue;
        SceneMember* m = r->primaryMember();
        // Copied, not pointed to, because the undo level needs the old name after rename has
        // replaced it.
        const std::string oldName = m != nullptr ? m->name() : std::string();
        std::string text = r->editText();
        r->cancelNameEdit();
        // Empty or unchanged text drops the edit without an undo level.
        if (text.empty() || m == nullptr || text == oldName) continue;
        // One undo level for the rename, of the name the member took: a taken name is made unique
        // and bytes a name cannot hold are replaced, and a level of the typed name had Undo find
        // no member, or rename the one holding it.
        if (!r->rename(text)) continue;
        checkpointRename(dynamic_cast<SceneX*>(m->scene()), oldName.c_str(), m->name());
        renamed = true;
    }
    if (renamed) {
        markForRedraw();
        notifyOwner(0);
    }
}

void LumiLayerList::layoutRows() {
    const vlRect area = rowArea();
    // Both values count rows, not pixels: a value of 3 starts the first row three row heights
    // above the top. The track layers have no scroll bar and follow the offset given to
    // setScrollOffset.
    const int first = hasScrollBar() ? scrollPosition_ : scrollOffset_;
    int y = -first * LumiLayer::kRowHeight;
    const int rowWidth = area.width();
    const bool single = manager_ != nullptr && manager_->setMode();
    for (auto& r : rows_) {
        SceneMember* m = r->primaryMember();
        bool warpRow = false;
        if (mode_ == ObjectList && m != nullptr) {
            // The row's track is found by name, the member's name plus the track suffix, so this
            // depends on the two staying in step.
            const std::string trackName = std::string(m->name()) + AnimTrack::kTrackNameSuffix;
            SceneX* s = scene();
            auto* track = s != nullptr
                              ? dynamic_cast<AnimTrack*>(s->findAnimTrack(trackName.c_str()))
                              : nullptr;
            warpRow = track != nullptr && track->trackType() == AnimTrack::kWarpTrack;
        }
        // A warp track's row stays in the tree but is moved to the parking coordinate with its
        // subtree hidden. Skipping layoutSubtree leaves y as it was, so the next row closes the
        // gap.
        if (warpRow) {
            r->setBounds(vlRect(LumiLayer::kParkCoordinate, LumiLayer::kParkCoordinate,
                                LumiLayer::kParkCoordinate + 10, LumiLayer::kParkCoordinate + 10));
            r->hideSubtree();
            continue;
        }
        const bool park = single && mode_ != RenderQueue;
        // With a single track its head is parked and cannot be opened by hand: its children
        // stand at the top.
        if (park && r->childCount() > 0) r->icon(LumiLayer::kTwirlSub).state = 1;
        r->layoutSubtree(0, y, 0, rowWidth, park);
    }
    // Parked rows are numbered too, so ids follow the tree and not what is on screen.
    int counter = 0;
    for (auto& r : rows_)
        r->assignIds(counter);
    // Run after the loop, since opening and hiding rows there can change the shown count it
    // measures.
    updateScrollRange();
}

void LumiLayerList::updateScrollRange() {
    if (!hasScrollBar()) return;
    const int a = height() - kStripHeight;
    const int total = rowCount(true) * LumiLayer::kRowHeight;
    if (rows_.empty() || total <= a) {
        scrollMax_ = 0;
        scrollPage_ = 0;
    } else {
        // Pixels become scroll steps of 20, with a remainder of 2 or more rounded up. For 300
        // pixels of rows in a height of 203, the maximum is (97 + 18) / 20 = 5 and the page (203 +
        // 18) / 20 = 11.
        scrollMax_ = (total - a + 18) / 20;
        scrollPage_ = (a + 18) / 20;
    }
    // Pulls the position back when rows were removed or closed; once everything fits it becomes 0.
    scrollPosition_ = std::clamp(scrollPosition_, 0, scrollMax_);
}

void LumiLayerList::setScrollPosition(int p) {
    // The limit is the one from the last updateScrollRange, so a position set before the rows are
    // laid out is clamped to the old range.
    scrollPosition_ = std::clamp(p, 0, scrollMax_);
    layoutRows();
    markForRedraw();
}

// Has no upper limit and asks for no redraw, unlike setScrollPosition. In a list with a scroll bar
// the value is stored but layoutRows does not use it.
void LumiLayerList::setScrollOffset(int n) {
    scrollOffset_ = std::max(n, 0);
    layoutRows();
}
