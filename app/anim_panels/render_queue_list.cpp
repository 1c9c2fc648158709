/*
 * Shows the batch render queue as scrolling rows and turns mouse, key and button input into
 * changes of the entries or requests to the owner. The rows own their entries, and selection is
 * stored in the entry itself, so there is no second list to keep in step. Adding, deleting,
 * editing and writing the queue go through the owner, which may be null. Appending or removing a
 * row changes only the data; layoutRows() must follow so that the scroll range, the first shown
 * row and the screen match again.
 */
#include "app/anim_panels/render_queue_list.h"

#include <algorithm>
#include <optional>

#include "platform/draw/canvas.h"
#include "render/output/batch_queue.h"
#include "toolkit/controls/vl_button.h"
#include "toolkit/controls/vl_scrollbar.h"
#include "toolkit/vl_alert.h"
#include "toolkit/vl_device.h"
#include "toolkit/vl_draw_object.h"
#include "toolkit/vl_event.h"

namespace render_queue_list_detail {

constexpr char kDeleteQuestion[] =
    "\rWould you like to delete the selected render items?\r\rThis cannot be undone.";

// Row colours (16-bit channels): the label area, a selected one dark red.
const vlColor kRowColor(0xCCCC, 0xCCCC, 0xCCCC, vlColor::kModelRGB);
const vlColor kSelectedColor(0x8000, 0x0000, 0x0000, vlColor::kModelRGB);
const vlColor kStripColor(0x9D9D, 0x9D9D, 0x9D9D, vlColor::kModelRGB);
const vlColor kLineColor(0x7878, 0x7878, 0x7878, vlColor::kModelRGB);

// The mark a status picture shows, drawn as text in its colour.
struct StatusMark {
    int32_t picture;
    const char* text;
    plat::Rgb ink;
};
// Switches on the picture number rather than the status, so the meaning of a status is decided in
// renderQueueStatusPicture() alone.
StatusMark statusMark(int32_t status) {
    switch (renderQueueStatusPicture(status)) {
        case 20821:
            return {20821, "-", plat::Rgb{0, 0, 0}};
        case 20817:
            return {20817, ">", plat::Rgb{255, 255, 255}};
        case 20818:
            return {20818, "!", plat::Rgb{255, 0, 0}};
        case 20819:
            return {20819, "o", plat::Rgb{64, 64, 64}};
        case 20820:
            return {20820, "v", plat::Rgb{0, 168, 47}};
        default:
            return {20816, "Q", plat::Rgb{0, 0, 0}};
    }
}

}  // namespace render_queue_list_detail

using namespace render_queue_list_detail;

// Only the part of the output path after the last '/' is shown; a path without one is shown whole.
// The name is cut to 255 bytes before the type suffix is added, so the suffix always survives. A
// variableIndex of -1 adds no batch number.
std::string renderQueueLabel(const std::string& name, const RenderItemUnit& item) {
    std::string label = name + "    [";
    const std::string output = item.outputPath.c_str();
    const size_t slash = output.rfind('/');
    std::string file = slash == std::string::npos ? output : output.substr(slash + 1);
    if (file.size() > 255) file.resize(255);
    label += file;
    label += outputTypeSuffix(item.outputType, true, -1);
    label += "]";
    if (item.variableIndex != -1) label += "    (" + std::to_string(item.variableIndex) + ")";
    return label;
}

int32_t renderQueueStatusPicture(int32_t status) {
    switch (status) {
        case kRenderNotQueued:
            return 20821;
        case kRenderedOK:
            return 20820;
        case kRenderedError:
            return 20818;
        case kRenderedPartial:
            return 20819;
        case kRenderRendering:
            return 20817;
        default:
            return 20816;
    }
}

RenderQueueList::RenderQueueList(const vlRect& bounds, vlWindow* parent, int32_t commandId,
                                 RenderQueueOwner* owner)
    : vlControl(bounds, parent, "RenderQueueList", commandId), owner_(owner) {
    create();
    // The rectangles given to the scroll bar and the buttons are placeholders; layoutRows() at the
    // end of the constructor puts them in place.
    scrollBar_ =
        std::make_unique<vlScrollbar>(vlRect(0, 0, 15, 20), this, kScrollBar, true, 0, 0, 0);
    deleteButton_ = std::make_unique<vlButton>(vlRect(0, 0, 50, 20), this, "Delete",
                                               kDeleteSelected, false, nullptr);
    deleteButton_->setTooltip("Delete the selected render items", false);
    addFromDiskButton_ = std::make_unique<vlButton>(vlRect(0, 0, 50, 20), this, "Add...",
                                                    kAddFromDisk, false, nullptr);
    addFromDiskButton_->setTooltip("Add a project from disk to the list", false);
    addCurrentButton_ = std::make_unique<vlButton>(vlRect(0, 0, 50, 20), this, "Add Current",
                                                   kAddCurrent, false, nullptr);
    addCurrentButton_->setTooltip("Add the current project to the Render Queue.", false);
    addCurrentButton_->setTooltipText("You must save the project before it can be added.", false);
    layoutRows();
}

RenderQueueList::~RenderQueueList() = default;

// Gives null for a row out of range. The pointer stays the row's property and dies when the row is
// removed or replaced.
RenderItemUnit* RenderQueueList::item(int row) const {
    if (row < 0 || row >= rowCount()) return nullptr;
    return rows_[static_cast<size_t>(row)].item.get();
}

const std::string& RenderQueueList::rowName(int row) const {
    // A static empty string, so that the returned reference stays valid when the row does not
    // exist.
    static const std::string none;
    if (row < 0 || row >= rowCount()) return none;
    return rows_[static_cast<size_t>(row)].name;
}

bool RenderQueueList::isSelected(int row) const {
    const RenderItemUnit* entry = item(row);
    return entry != nullptr && entry->selected;
}

void RenderQueueList::setSelected(int row, bool on) {
    if (RenderItemUnit* entry = item(row)) entry->selected = on;
    requestRedraw();
}

void RenderQueueList::deselectAll() {
    for (Row& row : rows_)
        row.item->selected = false;
    requestRedraw();
}

int RenderQueueList::appendRow(const std::string& name, std::unique_ptr<RenderItemUnit> item) {
    // No row may hold a null entry: deselectAll() and draw() use the entry without a test. A
    // missing one is replaced by a default entry here, and replaceRow() refuses null.
    if (item == nullptr) item = std::make_unique<RenderItemUnit>();
    rows_.push_back(Row{name, std::move(item)});
    return rowCount() - 1;
}

void RenderQueueList::replaceRow(int row, const std::string& name,
                                 std::unique_ptr<RenderItemUnit> item) {
    if (row < 0 || row >= rowCount() || item == nullptr) return;
    rows_[static_cast<size_t>(row)] = Row{name, std::move(item)};
    requestRedraw();
}

void RenderQueueList::removeRow(int row) {
    if (row < 0 || row >= rowCount()) return;
    rows_.erase(rows_.begin() + row);
    // An anchor past the new end is dropped. The first shown row is not corrected here;
    // layoutRows() clamps it.
    if (anchor_ >= rowCount()) anchor_ = -1;
}

// The height left above the button strip, never negative even when the control is shorter than the
// strip.
int RenderQueueList::rowsHeight() const {
    vlRect client;
    clientRect(&client);
    return std::max(client.height() - kStripHeight, 0);
}

int RenderQueueList::shownRowCount() const {
    // Counts whole rows only: a client height of 130 leaves 108 for rows, which makes 5, with 8
    // pixels over.
    return rowsHeight() / kRowHeight;
}

void RenderQueueList::setBounds(const vlRect& rect) {
    vlControl::setBounds(rect);
    layoutRows();
}

void RenderQueueList::layoutRows() {
    // A resize that comes before the scroll bar exists has nothing to place.
    if (scrollBar_ == nullptr) return;
    vlRect client;
    clientRect(&client);
    const int w = client.width();
    const int rowsBottom = rowsHeight();
    scrollBar_->setBounds(vlRect(std::max(w - 15, 0), 0, w, rowsBottom));
    // The largest first row allowed: 12 rows with 5 shown give 7. Clamping to it pulls the list
    // back after rows were removed or the control grew, and gives 0 when all rows fit.
    const int hidden = std::max(rowCount() - shownRowCount(), 0);
    top_ = std::clamp(top_, 0, hidden);
    scrollBar_->set(0, hidden, top_);
    scrollBar_->setPageStep(std::max(shownRowCount(), 1));
    // The strip's buttons from the right edge leftwards: delete, add from disk, add current.
    const int y = rowsBottom + 1;
    // In a client 300 wide, delete spans 245 to 295, add from disk 190 to 240 and add current 105
    // to 185.
    deleteButton_->setBounds(vlRect(w - 55, y, w - 5, y + 20));
    addFromDiskButton_->setBounds(vlRect(w - 110, y, w - 60, y + 20));
    addCurrentButton_->setBounds(vlRect(w - 195, y, w - 115, y + 20));
    requestRedraw();
}

int RenderQueueList::rowAt(int y) const {
    if (y < 0 || y >= rowsHeight()) return -1;
    // With row 3 at the top, y = 45 is two rows further down and gives row 5.
    const int row = top_ + y / kRowHeight;
    return row < rowCount() ? row : -1;
}

// Tests run in a fixed order, since each condition relies on the earlier ones having failed: the
// text batch test would also hold for the output button. In a client 300 wide the scroll bar
// starts at 285, so the status takes 0 to 11, the label 12 to 244, the text batch button 245 to
// 264 and the output button 265 to 284.
RenderQueueList::Part RenderQueueList::partAt(int x, int y) const {
    if (rowAt(y) < 0) return Part::none;
    vlRect client;
    clientRect(&client);
    const int right = client.width() - 15;  // the scroll bar's edge
    if (x < 0 || x >= right) return Part::none;
    if (x < kStatusWidth) return Part::status;
    if (x >= right - kButtonWidth) return Part::output;
    if (x >= right - 2 * kButtonWidth) return Part::textBatch;
    return Part::label;
}

void RenderQueueList::toggleStatus(int row) {
    RenderItemUnit* entry = item(row);
    if (entry == nullptr) return;
    entry->toggleQueued();
    // The owner writes the queue at once, so the stored queue follows the switch.
    if (owner_ != nullptr) owner_->writeQueue();
    layoutRows();
}

// Asks only when something is selected, and goes on only for answer 1, the Yes button. The removal
// itself is the owner's work, not done on the rows here.
bool RenderQueueList::askAndDeleteSelected() {
    bool any = false;
    for (int i = 0; i < rowCount(); ++i)
        any = any || isSelected(i);
    if (!any) return false;
    if (alertDialog(this, kDeleteQuestion, "Yes", "No", nullptr, 0, "") != 1) return false;
    if (owner_ != nullptr) owner_->removeSelected();
    return true;
}

// A click outside the rows clears the selection and the anchor. The status and the two buttons act
// at once and leave both untouched; only the remaining parts of a row change the selection.
void RenderQueueList::clickRow(int row, Part part, bool shift, bool control) {
    if (row < 0 || row >= rowCount()) {
        deselectAll();
        anchor_ = -1;
        return;
    }
    switch (part) {
        case Part::status:
            toggleStatus(row);
            return;
        case Part::textBatch:
            if (owner_ != nullptr) owner_->editRenderOptions(row);
            return;
        case Part::output:
            if (owner_ != nullptr) owner_->addProject(false, row);
            return;
        default:
            break;
    }
    // The anchor stays put while Shift extends, so each Shift-click measures from the same row:
    // with anchor 2, a click on 5 selects 2 to 5, and a following one on 1 selects 1 to 2. Without
    // a valid anchor the click is treated as one without Shift.
    if (shift && anchor_ >= 0 && anchor_ < rowCount()) {
        deselectAll();
        for (int i = std::min(anchor_, row); i <= std::max(anchor_, row); ++i)
            setSelected(i, true);
    } else if (control) {
        setSelected(row, !isSelected(row));
        anchor_ = row;
    } else {
        deselectAll();
        setSelected(row, true);
        anchor_ = row;
    }
    // Selection is part of the entries, so a changed selection is written out with the queue too.
    if (owner_ != nullptr) owner_->writeQueue();
}

bool RenderQueueList::onMouseDown(vlEvent& event) {
    takeFocus(this);
    const int x = event.point.x();
    const int y = event.point.y();
    // The button strip is no part of the rows, so a press there goes to the base class and keeps
    // the selection. Empty space above the strip gives row -1, which clickRow() takes as a request
    // to deselect.
    if (y >= rowsHeight()) return vlControl::onMouseDown(event);
    clickRow(rowAt(y), partAt(x, y), event.shift, event.control);
    return true;
}

bool RenderQueueList::onDoubleClick(vlEvent& event) {
    const int row = rowAt(event.point.y());
    // Limited to the label because the status and the buttons already act on a single press.
    if (row >= 0 && partAt(event.point.x(), event.point.y()) == Part::label && owner_ != nullptr)
        owner_->addProject(false, row);
    return true;
}

bool RenderQueueList::onKeyDown(vlEvent& event) {
    if (event.key == plat::key::kDelete || event.key == plat::key::kBackspace ||
        event.key == kKeyDelete) {
        askAndDeleteSelected();
        return true;
    }
    return vlControl::onKeyDown(event);
}

bool RenderQueueList::onCommand(vlEvent& event) {
    // The start of a change carries no result yet; only later notifications are acted on.
    if (event.value == vlControl::kChangeBegins) return true;
    switch (event.id) {
        case kScrollBar:
            top_ = scrollBar_->position();
            requestRedraw();
            break;
        case kAddFromDisk:
            if (owner_ != nullptr) owner_->addProject(false, -1);
            break;
        case kAddCurrent:
            if (owner_ != nullptr) owner_->addProject(true, -1);
            break;
        case kDeleteSelected:
            askAndDeleteSelected();
            break;
        default:
            break;
    }
    return true;
}

bool RenderQueueList::onMouseWheel(double, float dy) {
    scrollBar_->setPosition(scrollBar_->position() + static_cast<int>(dy));
    // Read back from the bar instead of computed here, so the rows start where the bar stands.
    top_ = scrollBar_->position();
    requestRedraw();
    return true;
}

vlButton* RenderQueueList::button(int32_t id) const {
    switch (id) {
        case kDeleteSelected:
            return deleteButton_.get();
        case kAddFromDisk:
            return addFromDiskButton_.get();
        case kAddCurrent:
            return addCurrentButton_.get();
        default:
            return nullptr;
    }
}

// Fills the whole client with the strip colour first, then draws the rows over it. The status and
// button cells get no fill of their own and show that colour.
bool RenderQueueList::draw(vlEvent&) {
    vlPaintDevice paint(this);
    vlRect client;
    clientRect(&client);
    const int right = client.width() - 15;
    paint.fillRect(client, vlBrush(kStripColor));
    // The interface font in the colour of each text; one line, its top 3 pixels into the row.
    paint.setTextFont(plat::FontChoice{"Arial", 11, false, false});
    const auto text = [&paint](const char* s, int left, int top, int r, plat::Rgb ink,
                               bool centred) {
        paint.setTextBrush(ink);
        paint.drawText(s, vlRect(left, top + 3, r, top + kRowHeight), centred ? 1 : 0);
    };
    // Stops before a row that would not fit whole, which keeps row text out of the button strip.
    for (int i = top_, y = 0; i < rowCount() && y + kRowHeight <= rowsHeight();
         ++i, y += kRowHeight) {
        const RenderItemUnit& entry = *item(i);
        const StatusMark mark = statusMark(entry.renderStatus);
        text(mark.text, 0, y, kStatusWidth, mark.ink, true);
        // The label area is one pixel shorter than the row, leaving the last pixel line for the
        // separator drawn below.
        const vlRect labelArea(kStatusWidth, y, right - 2 * kButtonWidth, y + kRowHeight - 1);
        const bool selected = entry.selected;
        paint.fillRect(labelArea, vlBrush(selected ? kSelectedColor : kRowColor));
        text(renderQueueLabel(rowName(i), entry).c_str(), kStatusWidth + 4, y, labelArea.right(),
             selected ? plat::Rgb{255, 255, 255} : plat::Rgb{0, 0, 0}, false);
        // The text batch button (a page) and the output button (a gear).
        text("#", right - 2 * kButtonWidth, y, right - kButtonWidth, plat::Rgb{0, 0, 0}, true);
        text("*", right - kButtonWidth, y, right, plat::Rgb{0, 0, 0}, true);
        paint.fillRect(vlRect(kStatusWidth, y + kRowHeight - 1, right, y + kRowHeight),
                       vlBrush(kLineColor));
    }
    paint.setTextFont(std::nullopt);
    return true;
}
