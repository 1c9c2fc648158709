#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/name_handle.h"
#include "core/vl_rect.h"

class DAGNode;
class RenderItemUnit;
class Object;
class SceneMember;
class SceneX;
class TextBlock;
class vlMenu;

// One row of a layer list: an object, a track's head or member, or a queued project. A row owns
// the rows nested below it, so a list is a forest of rows. Rows are not windows: the list draws
// them and hands them its mouse input; each row keeps its place, its icons' states and its
// drop marks. The icons write the member's node flags.
class LumiLayer {
  public:
    enum Kind : int { ObjectList = 1, TrackLayers = 2, RenderQueue = 3 };
    // The controls of a row by their offset in the row's block of command ids.
    enum Sub : int {
        kRowSub = 0,
        kNameSub = 1,
        kTwirlSub = 2,
        kVisibilitySub = 3,
        kLockSub = 4,
        kTrackSoloSub = 5,
        kDrawingVisibilitySub = 6,
        kEditorSoloSub = 7,
        kSelectChildrenSub = 8,
        kLinkSub = 9,
        kStatusSub = 11,
        kOutputSub = 12,
        kTextBatchSub = 13,
    };
    static constexpr int idsPerRow = 16;
    static constexpr int kRowHeight = 20;
    static constexpr int kIndent = 12;
    static constexpr int kDefaultWidth = 100;
    static constexpr int kIconWidth = 20;
    static constexpr int kParkCoordinate = -100000;

    // One icon button: whether the row has it, shows it, lets it be used, and its state (0 up,
    // 1 down; the tri-state solo buttons 0 none, 1 solo, 2 ghost).
    struct Icon {
        bool present = false;
        bool shown = false;
        bool enabled = true;
        int state = 0;
        vlRect place;
        std::string tooltip;
        // The tooltip's second part, below the title ("\r" between its lines).
        std::string tooltipBody;
    };

    explicit LumiLayer(int kind);
    ~LumiLayer();
    LumiLayer(const LumiLayer&) = delete;
    LumiLayer& operator=(const LumiLayer&) = delete;

    // A row; with a name, a plain null of that name is made in the scene and bound to the row.
    static std::unique_ptr<LumiLayer> create(int kind, SceneX* scene, const char* name);

    // --- binding ---
    void setItem(SceneMember* member);
    // The member the row stands for (item, else the fallback); none when both name nothing.
    SceneMember* item() const;
    SceneMember* primaryMember() const;
    DAGNode* node() const;
    void setFallbackItem(const NameHandle& handle) { fallbackItem_ = handle; }
    TextBlock* textBlock(bool* isTextNull) const;
    std::string label() const;
    // Empty for a row of a member that is gone.
    std::string memberName() const;

    // --- fields ---
    int kind() const { return kind_; }
    int depth() const { return depth_; }
    void setDepth(int level);
    int level() const { return depth_ + (warpTrack ? 1 : 0); }
    bool twirlHidden() const { return twirlHidden_; }
    void setTwirlHidden(bool on);
    bool selected = false;
    bool partlySelected = false;
    bool trackHead = false;
    bool objectOrWarpTrack = true;
    bool objectTrack = true;
    bool dropEnabled = true;
    bool dropMarkShown = false;
    bool dropAbove = false;
    bool dropInto = false;
    bool pressHandled = false;
    std::string nameText;
    // The frames the render-queue row's project renders, as its label shows them; empty when
    // unknown.
    std::string framesText;
    bool isWarpTrack() const { return warpTrack; }
    void setWarpTrack(bool on);

    // --- icons ---
    static int leftIconCount(int kind);
    int leftIconCount() const { return leftIconCount(kind_); }
    int rightIconCount() const;
    Icon& icon(int sub) { return icons_[sub]; }
    const Icon& icon(int sub) const { return icons_[sub]; }
    bool hasIcon(int sub) const { return icons_[sub].present; }
    bool isVisible() const;
    void setVisible(bool on);
    bool isLocked() const;
    void setLocked(bool on);
    bool isSolo() const;
    bool isGhost() const;
    void setSoloGhost(bool solo, bool ghost);
    bool isDrawingVisible() const;
    void setDrawingVisible(bool on);
    bool isEditorSolo() const;
    bool isEditorGhost() const;
    void setEditorSoloGhost(bool solo, bool ghost);
    bool isOpen() const;
    void setOpen(bool open);
    void removeIcon(int sub);
    // This row takes the source row's state of one icon (offsets 3 to 7).
    void copyIconState(int sub, const LumiLayer& source);

    // --- selection ---
    // Track-layer rows: their track's active flag; the others their stored flag.
    bool isSelected() const;
    bool memberSelected(bool descend, bool* anyBelow) const;
    void setSelected(bool on, bool syncScene);
    void setSelectedFlag(bool on);
    void syncFromItem();

    // --- renaming ---
    // The in-place name editor: open while a rename is in progress, with the text typed so far.
    bool editingName() const { return editing_; }
    const std::string& editText() const { return editText_; }
    void beginNameEdit();
    void setEditText(std::string text) { editText_ = std::move(text); }
    // Ends an edit: an edited text renames the row; an unedited one changes nothing.
    bool commitNameEdit();
    void cancelNameEdit() { editing_ = false; }
    // The member (or a track head's track) renamed, made unique when another member holds the
    // name; the queue row's shown name. Whether anything changed; the name used comes back in s.
    bool rename(std::string& s);

    // --- render queue ---
    RenderItemUnit* renderItem() const { return renderItem_.get(); }
    void setRenderItem(std::unique_ptr<RenderItemUnit> item);

    // --- tree ---
    const std::vector<std::unique_ptr<LumiLayer>>& children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    LumiLayer* child(int i) const;
    // Appended (insertAfter < -1 ... none: kAppend), or put after the index (-1 first); with
    // reparent the member follows into this row's member, keeping its world placement.
    static constexpr int kAppend = -1000;
    void addChild(std::unique_ptr<LumiLayer> row, int insertAfter, bool reparent);
    void prependChild(std::unique_ptr<LumiLayer> row);
    // Takes the row out of this subtree (not deleted): it, or none when it is not there.
    std::unique_ptr<LumiLayer> removeDescendant(LumiLayer* row);
    LumiLayer* parentOf(const LumiLayer* row, int* indexOut) const;
    bool contains(const LumiLayer* row) const;

    int shownRowCount(bool shownOnly) const;
    LumiLayer* shownRowAt(int index, int& counter);
    LumiLayer* flatRowAt(int index, int& counter);
    int shownIndexOf(const LumiLayer* row, int& counter) const;
    LumiLayer* firstSelectedShown();
    LumiLayer* lastUnselectedChild() const;

    void collectSubtree(std::vector<LumiLayer*>& out);
    void collectDescendants(std::vector<LumiLayer*>& out);
    void removeDescendantsFrom(std::vector<LumiLayer*>& rows);
    void collectSelected(std::vector<LumiLayer*>& out, bool descend, const SceneMember* current);

    void deselectAll();
    void hideSubtree();
    void assignIds(int& counter);
    void layoutSubtree(int x, int& y, int parentDepth, int width, bool park);
    static std::string indentedName(const std::string& text, int levels);
    // The subtree's members as items of a parenting menu, ids counting up from id: a top-level
    // object with children as a submenu of its name, a text block's null by its characters alone.
    void appendToMenu(vlMenu& menu, int depth, int& id) const;
    // Rows without a member and without children deleted; group nulls left empty are handed out.
    bool pruneGoneRows(std::vector<SceneMember*>& emptiedGroups);

    // --- place ---
    int commandId() const { return commandId_; }
    const vlRect& bounds() const { return bounds_; }
    void setBounds(const vlRect& r);
    bool isShown() const { return shown_; }
    void setShown(bool on) { shown_ = on; }
    // Where the indent ends and the name begins, in row coordinates.
    int nameLeft() const;
    // The icon under a point in row coordinates (-1 none).
    int iconAt(int x, int y) const;
    void placeTwirl();

  private:
    void buildIcons();
    // syncFromItem over the subtree: whether a row of it counts as selected.
    bool syncSubtree();
    void applyNodeFlag(uint32_t bit, bool on) const;

    int kind_;
    int depth_ = 0;
    bool twirlHidden_ = false;
    bool warpTrack = false;
    std::vector<std::unique_ptr<LumiLayer>> children_;
    NameHandle item_;
    NameHandle fallbackItem_;
    std::unique_ptr<RenderItemUnit> renderItem_;
    Icon icons_[idsPerRow];
    int commandId_ = 0;
    vlRect bounds_;
    bool shown_ = true;
    bool editing_ = false;
    std::string editText_;
};
