#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "project/libraries/style_managers.h"
#include "toolkit/vl_drag_ctl.h"

class LumiPresetStyle;
class LumiStyle;
class LumiSwatchControl;
class vlDevice;
class vlPen;
class vlPicture;

// The window that owns preset swatches (the gradient editor) takes their double-clicks and drops
// through this; a parent that is not one ignores them.
class LumiSwatchPresetHost {
  public:
    virtual ~LumiSwatchPresetHost() = default;
    // target is none for a double-click.
    virtual void presetDropped(LumiSwatchControl* dragged, LumiSwatchControl* target) = 0;

  protected:
    LumiSwatchPresetHost() = default;
    LumiSwatchPresetHost(const LumiSwatchPresetHost&) = default;
    LumiSwatchPresetHost& operator=(const LumiSwatchPresetHost&) = default;
};

// A swatch panel's bin as its cells scroll it while a drag rests near its edge. The panels
// register themselves by panel number; an unregistered panel does not scroll.
class SwatchBinScroller {
  public:
    virtual ~SwatchBinScroller() = default;
    // The height in pixels of the bin's visible part.
    virtual int visibleBinHeight() const = 0;
    // Moves the bin's scroll bar by rows (negative: up) and lays the bin out again.
    virtual void scrollBinBy(int rows) = 0;

  protected:
    SwatchBinScroller() = default;
    SwatchBinScroller(const SwatchBinScroller&) = default;
    SwatchBinScroller& operator=(const SwatchBinScroller&) = default;
};
// Registers (none: removes) the scroller of a panel number; not owned. Main thread.
void registerSwatchBinScroller(int panelNumber, SwatchBinScroller* scroller);
SwatchBinScroller* swatchBinScroller(int panelNumber);

// The cell of a swatch bin: one swatch record or one preset inside a frame of five one-pixel
// rings that shows the selection, dragged to objects, docks, bins and other cells, taking such
// drops, applying its record on a double-click and offering the repair of missing texture maps
// through a badge in its lower left corner. The control never owns what it shows.
class LumiSwatchControl : public vlDragCtl {
  public:
    // Drag kinds: what the cell shows and which manager takes its drops.
    static constexpr int32_t kMaterial = SwatchControlState::kMaterial;
    static constexpr int32_t kObjectStyle = SwatchControlState::kObjectStyle;
    static constexpr int32_t kLightingStyle = SwatchControlState::kLightingStyle;
    static constexpr int32_t kLight = SwatchControlState::kLight;
    static constexpr int32_t kGradientPreset = 6;

    static constexpr int kRingCount = 5;
    // The missing-images badge: bitmap id and side.
    static constexpr int32_t kBadgeBitmap = 1194;
    static constexpr int kBadgeSide = 16;
    // A drag resting this near a bin's top or bottom edge scrolls it, at most every kScrollMs.
    static constexpr int kScrollMargin = 15;
    static constexpr int64_t kScrollMs = 100;

    using PenList = std::array<vlPen*, kRingCount>;

    LumiSwatchControl(vlWindow* parent, const vlRect& bounds, int32_t commandId, int32_t dragKind,
                      bool showSelection, bool acceptAnyDrop, bool insertOnDrop,
                      bool verticalSplit);
    ~LumiSwatchControl() override;

    virtual void setEmptyPicture(int32_t bitmapId);
    // The record's name, else the preset's, else nothing.
    virtual void refreshTooltip();
    virtual void setRecord(LumiStyle* record, bool redraw);
    virtual void setPreset(LumiPresetStyle* preset, bool redraw);
    virtual void setBinPosition(int32_t row, int32_t column);
    virtual void binPosition(int32_t* row, int32_t* column) const;
    virtual LumiStyle* record() const { return record_; }
    virtual LumiPresetStyle* preset() const { return preset_; }
    virtual void refreshIfShown();
    virtual bool showsSelection() const { return showSelection_; }
    virtual void setVerticalSplit(bool on) { verticalSplit_ = on; }
    // The frame that fits the cell's state, ring by ring from the outside in; the ring count.
    virtual int drawFrame(vlDevice& device);
    static int normalPens(PenList* out);
    static int highlightPens(PenList* out);
    static int primaryPens(PenList* out);
    static int secondaryPens(PenList* out);

    bool hasRecord() const { return record_ != nullptr; }
    // What a drag from the cell carries: its state as the swatch managers read it (kind, record,
    // bin cell, command id, the copy modifier of the press).
    void* dragPayload() override;
    // What a drop onto the cell tells the managers.
    const SwatchControlState& swatchState();
    // An editor's own swatch (the record it shows is the one the editor edits).
    void setEditorSwatch(bool on) { editorSwatch_ = on; }
    bool dragHighlight() const { return dragHighlight_; }
    bool splitMarker() const { return splitMarker_; }

    bool onCommand(vlEvent& event) override;
    bool onKeyDown(vlEvent& event) override;
    bool dragEnter(vlDragCtl* dragged, vlEvent& event) override;
    bool dragLeave(vlDragCtl* dragged, vlEvent& event) override;
    bool dragOver(vlDragCtl* dragged, vlEvent& event, bool* showOutline) override;
    bool drop(vlDragCtl* dragged, vlEvent& event) override;
    bool draw(vlEvent& event) override;
    bool onDoubleClick(vlEvent& event) override;
    bool onMouseDown(vlEvent& event) override;
    std::string className() const override { return "LumiSwatchControl"; }

    // The first control of the list showing the record, or none.
    static LumiSwatchControl* findByRecord(const std::vector<LumiSwatchControl*>& controls,
                                           const LumiStyle* record);
    // The first control of the list at the bin cell, or none.
    static LumiSwatchControl* findByBinPosition(const std::vector<LumiSwatchControl*>& controls,
                                                int32_t row, int32_t column);
    // The badge picture, drawn once.
    static const vlPicture& badgePicture();

  private:
    bool onBadge(const vlEvent& event) const;
    void repairMissingImages();
    // Hands the drop of dragged (none: a double-click) to the manager of the kind.
    void handOver(LumiSwatchControl* source, LumiSwatchControl* target, bool alt);
    void scrollBinNear(const vlEvent& event);
    void drawContent(vlDevice& device, int inset);

    bool showSelection_;
    bool acceptAnyDrop_;
    bool insertOnDrop_;
    bool verticalSplit_;
    bool dragHighlight_ = false;
    bool splitMarker_ = false;
    int32_t binRow_ = -1;
    int32_t binColumn_ = -1;
    LumiStyle* record_ = nullptr;
    LumiPresetStyle* preset_ = nullptr;
    bool editorSwatch_ = false;
    bool dying_ = false;
    SwatchControlState state_;
};
