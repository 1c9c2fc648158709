#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/anim_panels/layer_list_row.h"
#include "toolkit/vl_control.h"

class AnimTrack;
class LumiTrackManager;
class TextBlock;
class Object;
class RenderQueueOwner;
class SceneMember;
class SceneX;
namespace plat {
class Canvas;
}

// The scrolling tree of layer rows shared by the Object List panel, the timeline's track layers
// and the render queue. It owns its rows, lays them out top-down, numbers their command ids in
// blocks of 16, draws them, turns the mouse over them into clicks, icon toggles and row drags,
// and carries out drops, grouping, ungrouping and deletion. Scene changes go through the scene,
// the object manager and the track manager; each user action takes one undo level after its
// checks pass.
class LumiLayerList : public vlControl {
  public:
    enum Mode : int { ObjectList = 1, TrackLayers = 2, RenderQueue = 3 };
    // The list's own command ids.
    static constexpr int32_t kScrollBarId = 1000000;
    static constexpr int32_t kCreateLatheId = 1000003;
    static constexpr int32_t kCreateNullId = 1000004;
    static constexpr int32_t kPrimitiveMenuId = 1000005;
    static constexpr int32_t kCreateTextId = 1000006;
    static constexpr int32_t kOpenArtworkId = 1000008;
    static constexpr int32_t kImportObjectId = 1000009;
    static constexpr int32_t kAddProjectId = 1000010;
    static constexpr int32_t kAddCurrentProjectId = 1000011;
    static constexpr int32_t kDeleteId = 1000012;
    static constexpr int32_t kGroupId = 1000013;
    static constexpr int32_t kUngroupId = 1000014;
    static constexpr int32_t kConvertLatheId = 1000015;
    static constexpr int32_t kHolderId = 1000016;
    // Values rows and the holder send the list.
    static constexpr int kClearSelection = -100;
    static constexpr int kApplyToSelected = -102;
    static constexpr int kDroppedBelowRows = -104;
    static constexpr int kEditOutput = -105;
    static constexpr int kDeleteQueueItems = -106;
    static constexpr int kPreviousRow = -107;
    static constexpr int kNextRow = -108;
    static constexpr int kDropBeside = 14;
    static constexpr int kDropInto = 15;
    static constexpr int kStripHeight = 22;
    static constexpr int kScrollBarWidth = 16;
    // A press that moves this far (in x or y) becomes a drag.
    static constexpr int kDragDistance = 5;

    // The ten refusals of a drop, each with its message.
    enum class DropRefusal {
        TargetSelected,
        TracksOnlyBesideTracks,
        Fragments,
        ObjectsWithFragments,
        IntoTextGroup,
        PortionOfTextBlock,
        Locked,
        InfiniteLoop,
        BetweenWarpTracks,
        WarpTracksHere,
    };
    static const char* refusalMessage(DropRefusal refusal);

    // A strip button: command id, tooltip title and body.
    struct StripButton {
        int32_t id;
        const char* title;
        const char* body;
        vlRect place;
        const char* glyph = "";
    };

    LumiLayerList(const vlRect& bounds, vlWindow* parent, int32_t commandId, int mode,
                  LumiTrackManager* manager);
    ~LumiLayerList() override;
    std::string className() const override { return "LumiLayerList"; }

    int mode() const { return mode_; }
    LumiTrackManager* manager() const { return manager_; }
    void setManager(LumiTrackManager* manager) { manager_ = manager; }
    // The list's reports to its owner (0 a row changed, 1 rows rearranged, 2 opened or closed);
    // also sent to the parent window as a command of kind 22.
    void setOwnerReport(std::function<void(int)> report) { report_ = std::move(report); }
    void notifyOwner(int value);
    // The owner of render-queue rows, asked to add, edit, remove and save their entries; without
    // one the list changes only its rows.
    void setQueueOwner(RenderQueueOwner* owner) { queueOwner_ = owner; }

    // --- filling ---
    LumiLayer* appendRow(int kind);
    LumiLayer* addRow(std::unique_ptr<LumiLayer> row);
    void removeRowAt(int i);
    void deleteRows();
    // One head row for the track's node and a row per member, nested by their depth below the
    // root; the members in track order (the node may come first).
    LumiLayer* addTrackRows(SceneMember* node, const std::vector<Object*>& members, bool trackHead,
                            bool warpTrack, bool objectOrWarpTrack, bool objectTrack, int kind);
    static int nodeDepth(SceneMember* member);

    // --- queries ---
    int rowCount(bool shownOnly) const;
    LumiLayer* rowAt(int i) const;
    // A top-level row's index, -1 for any other row.
    int topLevelIndexOf(const LumiLayer* row) const;
    void forEachRow(std::vector<LumiLayer*>& out) const;
    LumiLayer* flatRowAt(int i) const;
    int flatIndexOf(const LumiLayer* row) const;
    LumiLayer* shownRowAt(int i) const;
    int shownIndexOf(const LumiLayer* row) const;
    LumiLayer* firstSelectedShownRow() const;
    LumiLayer* rowForMember(const SceneMember* member) const;
    bool hasTopLevelRowFor(const SceneMember* member) const;
    LumiLayer* parentRowOf(const LumiLayer* row, int* indexOut) const;
    std::string uniqueMemberName(const std::string& base) const;
    // The row under a point of the list (none below the rows or over the strip).
    LumiLayer* rowAtPoint(int x, int y) const;

    // --- state ---
    void deselectAll();
    void refreshRows();
    void commitRenames();
    void layoutRows();
    void updateScrollRange();
    int scrollPosition() const { return scrollPosition_; }
    int scrollMax() const { return scrollMax_; }
    int scrollPage() const { return scrollPage_; }
    void setScrollPosition(int p);
    using vlWindow::setScrollOffset;
    void setScrollOffset(int n);
    bool hasScrollBar() const { return mode_ != TrackLayers; }
    bool hasButtonStrip() const { return mode_ != TrackLayers; }
    const std::vector<StripButton>& stripButtons() const { return strip_; }

    // --- commands (rows, holder, strip) ---
    bool onCommand(vlEvent& event) override;
    // A command as a row, the holder or a strip button sends it.
    void command(int32_t id, int32_t value, bool shift = false, bool control = false,
                 bool alt = false);
    // The row's own click (control 0, value 0) by the modifiers.
    void clickRow(LumiLayer& row, bool shift, bool control, bool alt);
    void toggleIcon(LumiLayer& row, int sub);
    void deleteSelection(int value);
    void groupSelected();
    void ungroupSelected(bool withUndo);
    bool pruneRows();

    // --- drops ---
    void collectSelectedRows(std::vector<LumiLayer*>& out, bool descend) const;
    void adjustDropTarget(LumiLayer*& target, bool& above, bool into) const;
    std::optional<DropRefusal> checkDrop(const std::vector<LumiLayer*>& moving,
                                         const LumiLayer* target, bool above, bool into) const;
    // The whole drop of the selected rows on the target (none: the end of the list).
    void dropRows(LumiLayer* target, bool above, bool into, bool makeGroup);
    void applyRowOrder();
    // The side a dragged row would land on over a row (none: refused), by the point in the
    // row's own coordinates; sets the row's drop marks.
    bool dragOverRow(const LumiLayer& source, LumiLayer& target, int x, int y);

    // --- window ---
    bool draw(vlEvent& event) override;
    void paint(plat::Canvas& canvas);
    bool onMouseDown(vlEvent& event) override;
    bool onMouseMove(vlEvent& event) override;
    // The list's tooltip becomes that of the row icon under the point (none off the icons).
    void showIconTooltipAt(int x, int y);
    bool onMouseUp(vlEvent& event) override;
    bool onDoubleClick(vlEvent& event) override;
    bool onKeyDown(vlEvent& event) override;
    bool onMouseWheel(double dx, float dy) override;
    bool onMouseLeave(const vlPoint& point) override;
    void setBounds(const vlRect& rect) override;
    bool onSize(vlEvent& event) override;

    // The row a press started on and whether it became a drag (tests read them).
    LumiLayer* pressedRow() const { return press_.row; }
    bool dragging() const { return press_.dragging; }
    int width() const;
    int height() const;

  private:
    struct Press {
        LumiLayer* row = nullptr;
        vlPoint start;
        bool shift = false;
        bool control = false;
        bool alt = false;
        bool dragging = false;
        bool sweep = false;
        int sweepSub = -1;
        int sweepRows = 0;
        // The row whose icon is held: a vertical sweep reports whole rows from it.
        LumiLayer* sweepRow = nullptr;
        int sweepTop = 0;
        LumiLayer* over = nullptr;
    };

    void buildStrip();
    void placeStrip();
    void rowCommand(int32_t id, int32_t value, bool shift, bool control, bool alt);
    void listCommand(int32_t id, int32_t value, bool shift, bool control);
    void applyIconToSelected(LumiLayer& row, int sub);
    void sweepIcon(LumiLayer& row, int sub, int count);
    void stepSelection(LumiLayer& row, int step, bool shift);
    void holderClick();
    // A press on a track layer: its timeline row and node become the selection.
    void pressTrackLayer(LumiLayer& row, bool shift, bool alt);
    void dropOnEmptyArea();
    void runDrop(LumiLayer& target, bool control);
    std::unique_ptr<LumiLayer> detachRow(LumiLayer* row);
    void placeRows(std::vector<std::unique_ptr<LumiLayer>>& rows, LumiLayer* target, bool above,
                   bool into);
    void groupSelectedRows();
    // A selected text character whose parent and grandparent are not both selected; strict:
    // only one whose parent is not selected. blockOut (may be null) gets its text block.
    bool findLooseTextCharacter(bool strict, TextBlock** blockOut) const;
    // The block animates by character again: its null's element in each segment at the current
    // frame takes the level and its groups of characters dissolve.
    void revertToCharacters(TextBlock& block);
    void ungroupRows();
    bool anySelectedMember() const;
    // One undo level of every object and track, taken once an action has passed its checks.
    int takeUndoLevel() const;
    SceneX* scene() const;
    Object* currentObject() const;
    vlRect rowArea() const;
    void paintRow(plat::Canvas& canvas, const LumiLayer& row, int top);
    void clearDropMarks();

    int mode_;
    LumiTrackManager* manager_;
    std::vector<std::unique_ptr<LumiLayer>> rows_;
    std::vector<StripButton> strip_;
    std::function<void(int)> report_;
    RenderQueueOwner* queueOwner_ = nullptr;
    int scrollPosition_ = 0;
    int scrollMax_ = 0;
    int scrollPage_ = 0;
    int scrollOffset_ = 0;
    Press press_;
    // The icon tooltip the list shows now.
    std::string tipTitle_;
    std::string tipBody_;
};
