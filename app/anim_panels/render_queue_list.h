#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/vl_control.h"

class RenderItemUnit;
class vlButton;
class vlScrollbar;

// The row text of a queued project: "<name>    [<output file><suffix>]", then "    (<batch>)"
// unless every text batch is rendered ("proj    [movie_0000.jpg]    (2)").
std::string renderQueueLabel(const std::string& name, const RenderItemUnit& item);
// The status picture of a row: 20816 Queued (also for a status outside 1 to 5), 20821 Waiting,
// 20820 Rendered, 20818 Error, 20819 Partial, 20817 Rendering.
int32_t renderQueueStatusPicture(int32_t status);

// What the rows of the queue ask of their owner, the Batch Project Rendering panel.
class RenderQueueOwner {
  public:
    virtual ~RenderQueueOwner() = default;
    // A project to add (useCurrentProject: the open one) or the entry of a row to replace.
    virtual void addProject(bool useCurrentProject, int row) = 0;
    virtual void removeSelected() = 0;
    virtual void writeQueue() = 0;
    // The render options of the row's entry.
    virtual void editRenderOptions(int row) = 0;

  protected:
    RenderQueueOwner() = default;
    RenderQueueOwner(const RenderQueueOwner&) = default;
    RenderQueueOwner& operator=(const RenderQueueOwner&) = default;
};

// The rows of the batch render queue, 20 pixels each, with a strip of buttons along the bottom:
// each row shows its status picture (a click moves the project into or out of the queue), its
// label, and at its right end a button for the text batches and one for the output. A click
// selects a row (Shift extends, Control toggles), a double click edits its output, Delete asks
// and removes the selected rows. Each row owns its entry.
class RenderQueueList : public vlControl {
  public:
    static constexpr int kRowHeight = 20;
    static constexpr int kStatusWidth = 12;
    static constexpr int kButtonWidth = 20;
    static constexpr int kStripHeight = 22;
    enum CommandId : int32_t {
        kScrollBar = 1000000,
        kAddFromDisk = 1000010,
        kAddCurrent = 1000011,
        kDeleteSelected = 1000012,
    };
    // The part of a row under a point.
    enum class Part { none, status, label, textBatch, output };

    RenderQueueList(const vlRect& bounds, vlWindow* parent, int32_t commandId,
                    RenderQueueOwner* owner);
    ~RenderQueueList() override;
    RenderQueueList(const RenderQueueList&) = delete;
    RenderQueueList& operator=(const RenderQueueList&) = delete;

    std::string className() const override { return "RenderQueueList"; }

    int rowCount() const { return static_cast<int>(rows_.size()); }
    RenderItemUnit* item(int row) const;
    const std::string& rowName(int row) const;
    // The entry's flag mirrors the row's selection.
    bool isSelected(int row) const;
    void setSelected(int row, bool on);
    void deselectAll();
    // A new last row for the entry: its index.
    int appendRow(const std::string& name, std::unique_ptr<RenderItemUnit> item);
    // The row takes the entry (the old one goes) and the name.
    void replaceRow(int row, const std::string& name, std::unique_ptr<RenderItemUnit> item);
    void removeRow(int row);
    // Places the strip, the scroll bar and the rows again and redraws.
    void layoutRows();

    // The row under a point of the list (none: -1) and which part of it.
    int rowAt(int y) const;
    Part partAt(int x, int y) const;
    // Deletes the selected rows after asking; true when they went.
    bool askAndDeleteSelected();
    // The status switch of a row: out of the queue showing the last outcome, or back into it.
    void toggleStatus(int row);
    // A click on a row, as the mouse gives it.
    void clickRow(int row, Part part, bool shift, bool control);

    bool draw(vlEvent& event) override;
    bool onMouseDown(vlEvent& event) override;
    bool onDoubleClick(vlEvent& event) override;
    bool onKeyDown(vlEvent& event) override;
    bool onCommand(vlEvent& event) override;
    bool onMouseWheel(double dx, float dy) override;
    void setBounds(const vlRect& rect) override;

    vlButton* button(int32_t id) const;
    int firstShownRow() const { return top_; }

  private:
    struct Row {
        std::string name;
        std::unique_ptr<RenderItemUnit> item;
    };
    int rowsHeight() const;
    int shownRowCount() const;

    RenderQueueOwner* owner_;
    std::vector<Row> rows_;
    std::unique_ptr<vlScrollbar> scrollBar_;
    std::unique_ptr<vlButton> deleteButton_;
    std::unique_ptr<vlButton> addFromDiskButton_;
    std::unique_ptr<vlButton> addCurrentButton_;
    int top_ = 0;
    // The row a Shift-click extends from.
    int anchor_ = -1;
};
