/*
 * Shows the installed fonts in two columns, families on the right and one family's styles on the
 * left, and lets mouse, arrow keys and typed letters choose among them. User input moves a
 * highlight; commitHighlight copies it to the selection, reports to the parent and selects the
 * matching item of the font menu. Row numbers come from rows(), which folds the flat entry list
 * into families; favorites, when there are any, take the first rows and a separator row follows
 * them. The list is read through a pointer, so setFavoriteCount has to be called after each
 * refill.
 */
#include "app/dialogs/lumi_font_pane.h"

#include <algorithm>
#include <cctype>

#include "core/system_utils.h"
#include "core/vl_color.h"
#include "platform/clock.h"
#include "platform/draw/canvas.h"
#include "project/lumi_scene_manager.h"
#include "project/project_files.h"
#include "project/project_prefs.h"
#include "text/text_attr.h"
#include "toolkit/controls/vl_menu.h"
#include "toolkit/controls/vl_scrollbar.h"
#include "toolkit/vl_alert.h"
#include "toolkit/vl_device.h"
#include "toolkit/vl_draw_object.h"
#include "toolkit/vl_event.h"
#include "toolkit/vl_loop.h"

namespace lumi_font_pane_detail {

constexpr int32_t kNotifyKind = 22;
// The bars are created with these ids and their commands come back to onCommand carrying them,
// which is how it tells the two columns apart.
constexpr int32_t kFamilyBarId = 1;
constexpr int32_t kStyleBarId = 2;
constexpr int kResizeCursor = 363;
constexpr int kArrowCursor = -1;
constexpr int kLabelFontHeight = 14;

// Key codes: navigation keys arrive as 1000 + the virtual-key code.
constexpr uint32_t kBackspace = 8;
constexpr uint32_t kTab = 9;
constexpr uint32_t kTabNavigation = 1009;
constexpr uint32_t kReturn = 13;
constexpr uint32_t kPageUp = 1033;
constexpr uint32_t kPageDown = 1034;
constexpr uint32_t kEnd = 1035;
constexpr uint32_t kHome = 1036;
constexpr uint32_t kLeft = 1037;
constexpr uint32_t kUp = 1038;
constexpr uint32_t kRight = 1039;
constexpr uint32_t kDown = 1040;
constexpr uint32_t kDelete = 1046;

// Scroll kinds the bars report.
constexpr int32_t kLineForward = 14;
constexpr int32_t kLineBack = 15;
constexpr int32_t kPageForward = 16;
constexpr int32_t kPageBack = 17;
constexpr int32_t kThumb = 18;

// Color channels run from 0 to 65535, so a half is 32767 and a quarter 16383 in integer division.
constexpr int32_t kFull = 65535;
const vlColor kSelected(kFull / 2, kFull / 2, kFull, vlColor::kModelRGB);
const vlColor kSelectedFrame(kFull / 4, kFull / 4, kFull / 2, vlColor::kModelRGB);
// 0.237 of full intensity, truncated.
const vlColor kGripColor(15531, 15531, 15531, vlColor::kModelRGB);
const vlColor kSeparatorColor(16448, 16448, 16448, vlColor::kModelRGB);

// The interface font: labels without previews, and those their own font cannot draw.
const char kInterfaceFace[] = "Arial";

// The choice a label is drawn with: in its own font while previews are on, unless that font has
// no glyphs for the label's characters (a symbol or CJK font would draw boxes).
plat::FontChoice labelFont(bool previews, const std::string& face, const std::string& label) {
    plat::FontChoice own{face, kLabelFontHeight, false, false};
    if (previews && plat::fontDrawsText(own, label)) return own;
    return plat::FontChoice{kInterfaceFace, kLabelFontHeight, false, false};
}

vlColor halfOf(const vlColor& c) {
    return vlColor(c.red() / 2, c.green() / 2, c.blue() / 2, vlColor::kModelRGB);
}

// Compares byte by byte; the casts matter because tolower is undefined for negative char values.
// An empty prefix matches every text, so typeAheadKey checks for an empty buffer before it
// searches.
bool startsWithNoCase(const std::string& text, const std::string& prefix) {
    if (prefix.size() > text.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) !=
            std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    }
    return true;
}

// The longest head of the text (whole characters) that the device draws within the width: a
// label never wraps into the row below.
std::string fitted(vlDevice& device, const std::string& text, int width) {
    if (device.textWidth(text.c_str()) <= width) return text;
    size_t low = 0;
    size_t high = text.size();
    while (low < high) {
        // A binary search over byte counts in which low is a length known to fit. Rounding up
        // makes mid exceed low, so that a fit always moves the search forward.
        size_t mid = (low + high + 1) / 2;
        // Bytes of the form 10xxxxxx continue a UTF-8 character; stepping back to its first byte
        // keeps the cut from splitting it.
        while (mid > 0 && (static_cast<unsigned char>(text[mid]) & 0xC0) == 0x80)
            --mid;
        // Stepping back can end at low again, as with a two-byte character right behind it;
        // without this exit the loop would repeat the same mid forever.
        if (mid <= low) break;
        if (device.textWidth(text.substr(0, mid).c_str()) <= width)
            low = mid;
        else
            high = mid - 1;
    }
    return text.substr(0, low);
}

// A row's label in the device's text font, fitted to [left, right) and standing on the baseline
// the interface font has in the row: a preview font with a tall ascent (a script's glyphs above
// the Latin ones) would otherwise put its letters into the row below. Nothing drawn leaves the
// row.
void drawRowLabel(vlDevice& device, const std::string& text, int left, int right, int top,
                  int rowHeight) {
    // The interface font is set only to measure its ascent. The row's own font has to be back
    // before fitted runs, since that measures in whatever font the device holds.
    const std::optional<plat::FontChoice> own = device.textFont();
    device.setTextFont(plat::FontChoice{kInterfaceFace, kLabelFontHeight, false, false});
    const int baseline = top + 2 + device.textAscent();
    device.setTextFont(own);
    const std::string shown = fitted(device, text, right - left);
    plat::Canvas* canvas = device.dc();
    if (canvas == nullptr) return;
    const auto kept = canvas->saveClip();
    // The canvas clips in its own coordinates, hence the added origin, while drawText below takes
    // coordinates relative to the device.
    canvas->clipTo(canvas->originX() + left, canvas->originY() + top, canvas->originX() + right,
                   canvas->originY() + top + rowHeight);
    // With top 40 and an interface ascent of 13 the baseline is 55; a preview font with ascent 20
    // then starts at 35, and the clip cuts off what rises above the row.
    const int lineTop = baseline - device.textAscent();
    device.drawText(shown.c_str(), vlRect(left, lineTop, right, lineTop + rowHeight),
                    plat::kTextVCenter);
    canvas->restoreClip(kept);
}

// Control rules out lower-case letters only. Navigation keys start at 1000, so '(' with code 40 is
// not mistaken for Down with 1040.
bool isTypeAheadKey(uint32_t key, bool control) {
    if (key >= 'A' && key <= 'Z') return true;
    if (key >= 'a' && key <= 'z') return !control;
    return key == ' ' || key == '(' || key == ')' || key == '-' || key == '_';
}

}  // namespace lumi_font_pane_detail

// The text "---" is also the signal by which draw recognizes the separator, so the two have to
// change together. An entry that heads a group is shown by its family name, a single font by its
// full display name.
std::string fontRowLabel(const InstalledFont& entry) {
    if (!entry.displayName.empty() && entry.displayName[0] == '|') return "---";
    if (entry.groupSize > 0)
        return familyNameOf(entry.displayName, entry.kind == 1 || entry.kind == 2);
    return entry.displayName;
}

// The menu and the entry list are kept as pointers, not copied, so both must outlive the pane.
// Either may be null: a null list counts as empty, and without a menu mirrorInMenu does nothing.
LumiFontPane::LumiFontPane(const vlRect& bounds, vlWindow* parent, int32_t commandId,
                           vlMenu* fontMenu, const std::vector<InstalledFont>* entries)
    : vlControl(bounds, parent, "LumiFontPane", commandId), fontMenu_(fontMenu), entries_(entries) {
    using namespace lumi_font_pane_detail;
    create();
    // Redrawn as the pointer comes and goes; the pane reports only through its commits.
    enableHoverHighlight();
    setBackgroundColor(vlColor(1), false);
    const int h = bounds.height();
    familyBar_ = std::make_unique<vlScrollbar>(
        vlRect(bounds.width() - kScrollbarWidth, 0, bounds.width(), h), this, kFamilyBarId, true, 0,
        0, 0);
    styleBar_ =
        std::make_unique<vlScrollbar>(vlRect(kStartDivider - kScrollbarWidth, 0, kStartDivider, h),
                                      this, kStyleBarId, true, 0, 0, 0);
}

// The bars were created with this pane as their parent, so they are released while the pane is
// still whole.
LumiFontPane::~LumiFontPane() {
    familyBar_.reset();
    styleBar_.reset();
}

// --- rows ---

const LumiFontPane::Rows& LumiFontPane::rows() const {
    const InstalledFont* data = entries_ != nullptr ? entries_->data() : nullptr;
    const size_t size = entries_ != nullptr ? entries_->size() : 0;
    // The cache is keyed by the list's address and size alone. A refill that keeps both would go
    // unnoticed, which is why setFavoriteCount clears the stored address.
    if (data == rows_.data && size == rows_.size) return rows_;
    rows_.data = data;
    rows_.size = size;
    rows_.starts.clear();
    for (size_t i = 0; i < size;) {
        rows_.starts.push_back(static_cast<int>(i));
        // A group size from the list is outside input to the walk: never past the end.
        const size_t group = static_cast<size_t>(std::max(0, data[i].groupSize));
        // groupSize counts the entries after the head, so sizes 0, 3, x, x, x, 0 give the starts
        // 0, 1 and 5. With six entries and a size of 9 at index 4, min takes 1 and the walk ends
        // exactly at 6.
        i += std::min(group, size - i - 1) + 1;
    }
    return rows_;
}

int LumiFontPane::familyRowCount() const {
    return static_cast<int>(rows().starts.size());
}

int LumiFontPane::familyStart(int row) const {
    const Rows& r = rows();
    return row >= 0 && row < static_cast<int>(r.starts.size()) ? r.starts[static_cast<size_t>(row)]
                                                               : -1;
}

int LumiFontPane::styleCount(int row) const {
    const int start = familyStart(row);
    if (start < 0) return 0;
    const int next =
        row + 1 < familyRowCount() ? familyStart(row + 1) : static_cast<int>(rows().size);
    // With starts 0, 1, 5 and six entries, row 1 has 5 - 1 = 4 styles. A family of one font
    // reports 0, meaning no style column; callers that need to visit its single font use max(1,
    // styleCount(row)).
    const int members = next - start;
    return members > 1 ? members : 0;
}

std::string LumiFontPane::familyLabel(int row) const {
    const int start = familyStart(row);
    if (start < 0) return "<unknown font>";
    return fontRowLabel((*entries_)[static_cast<size_t>(start)]);
}

// --- selection ---

void LumiFontPane::selectByMenuId(int32_t id) {
    // Menu ids are flat entry indexes plus one. With starts 0, 1 and 5, id 4 is position 3 and so
    // row 1, style 2. An id below 1 clears selection and highlight, one beyond the list leaves
    // them alone, and nothing is reported to the parent.
    if (id < 1) {
        selectedRow_ = selectedStyle_ = highlightedRow_ = highlightedStyle_ = -1;
        return;
    }
    const int position = id - 1;
    const int count = familyRowCount();
    for (int row = 0; row < count; ++row) {
        const int start = familyStart(row);
        const int members = std::max(1, styleCount(row));
        if (position >= start && position < start + members) {
            selectedRow_ = highlightedRow_ = row;
            selectedStyle_ = highlightedStyle_ = position - start;
            return;
        }
    }
}

// The inverse of selectByMenuId without the added one: row 1 starting at entry 1 with style 2
// gives 3. The result is -1 when the row or style lies outside the present list, so callers must
// test it before indexing.
int LumiFontPane::flatIndexOfSelection() const {
    const int start = familyStart(selectedRow_);
    if (start < 0) return -1;
    const int style = std::max(0, selectedStyle_);
    if (style >= std::max(1, styleCount(selectedRow_))) return -1;
    return start + style;
}

std::string LumiFontPane::currentFontName() const {
    if (selectedRow_ == -1) return "multiple selected";
    const int index = flatIndexOfSelection();
    if (index < 0) return "multiple selected";
    return (*entries_)[static_cast<size_t>(index)].fullName;
}

// One channel carries several meanings: commitHighlight sends a favorite's row number or -1 for
// any other font, and the kNotify codes travel the same way. A new code must differ from -1 and
// from every possible favorite row.
void LumiFontPane::notify(int32_t value) {
    notifyParent(value, lumi_font_pane_detail::kNotifyKind);
}

// Without a valid selection the index is -1 and the menu is asked for id 0, which no entry has.
void LumiFontPane::mirrorInMenu() {
    if (fontMenu_ != nullptr) fontMenu_->selectId(flatIndexOfSelection() + 1);
}

// Makes the highlight the selection. A favorite is reported by its row and stays selected there;
// any other font is reported as -1, and a separator row is not reported at all. With search set,
// findByName may move the selection and commits again, but with search off, so the recursion stops
// after one level.
void LumiFontPane::commitHighlight(bool search) {
    selectedRow_ = highlightedRow_;
    selectedStyle_ = highlightedStyle_;
    if (favoriteCount_ > 0 && selectedRow_ < favoriteCount_) {
        notify(selectedRow_);
        mirrorInMenu();
        return;
    }
    if (!isSeparatorRow(selectedRow_)) {
        notify(-1);
        if (search) {
            // A family row may stand for a font that is also listed further down: the first
            // installed one of that name is the selection.
            const std::string name = currentFontName();
            findByName(name, false, true);
        }
        ensureVisible(true);
    }
    mirrorInMenu();
}

// Walks families and their styles in list order and compares full names, exactly or as a prefix
// without regard to case. The first match is highlighted and committed at once, so a call has the
// side effects of a choice; without a match nothing changes and the result is -1.
int LumiFontPane::findByName(const std::string& text, bool prefix, bool skipFavorites) {
    const int count = familyRowCount();
    // With 3 favorites, rows 0 to 2 are theirs and row 3 is the separator, so the installed fonts
    // begin at row 4.
    const int first = skipFavorites && favoriteCount_ > 0 ? favoriteCount_ + 1 : 0;
    for (int row = first; row < count; ++row) {
        const int start = familyStart(row);
        const int members = std::max(1, styleCount(row));
        for (int style = 0; style < members; ++style) {
            const std::string& name = (*entries_)[static_cast<size_t>(start + style)].fullName;
            const bool match =
                prefix ? lumi_font_pane_detail::startsWithNoCase(name, text) : name == text;
            if (!match) continue;
            highlightedRow_ = row;
            highlightedStyle_ = style;
            commitHighlight(false);
            return row;
        }
    }
    return -1;
}

void LumiFontPane::setFavoriteCount(int count, bool adjust) {
    // The owner calls this after every refill of the list: the rows are found again.
    rows_.data = nullptr;
    const int previous = favoriteCount_;
    favoriteCount_ = std::max(0, count);
    if (!adjust || favoriteCount_ == previous) return;
    // Keeps the selection on the same font while rows are added or removed above it. Going from 2
    // favorites to 3 moves it by 1, from 0 to 3 by 4, and from 3 to 0 by -4, because the separator
    // comes and goes with the favorites. An empty selection of -1 is not shifted.
    int change = favoriteCount_ - previous;
    if (previous == 0) change = favoriteCount_ + 1;  // the separator row comes too
    if (favoriteCount_ == 0) change = -1 - previous;
    if (selectedRow_ >= 0) selectedRow_ = std::max(0, selectedRow_ + change);
    highlightedRow_ = selectedRow_;
    highlightedStyle_ = selectedStyle_;
    commitHighlight(true);
}

// k counts from 1, rows from 0. Unlike commitHighlight this sends -1 instead of the favorite's
// row, and it leaves the menu as it is.
void LumiFontPane::selectFavorite(int k) {
    if (k < 1 || k > favoriteCount_) return;
    selectedRow_ = highlightedRow_ = k - 1;
    selectedStyle_ = highlightedStyle_ = 0;
    notify(-1);
    ensureVisible(true);
}

// --- scrolling ---

int LumiFontPane::clientWidth() const {
    vlRect r;
    clientRect(&r);
    return r.width();
}

int LumiFontPane::clientHeight() const {
    vlRect r;
    clientRect(&r);
    return r.height();
}

void LumiFontPane::updateScrollRanges() {
    // The page is rounded up to include a partly visible row, and the + 1 in the range makes up
    // for it. With 100 families and room for 10.5 rows the page is 11 and the range ends at 90,
    // where the last ten rows fit whole.
    const int page = (clientHeight() + kRowHeight - 1) / kRowHeight;
    familyBar_->setRange(0, std::max(0, familyRowCount() - page + 1));
    familyBar_->setPageStep(page);
    styleBar_->setRange(0, std::max(0, styleCount(highlightedRow_) + 1 - page));
    styleBar_->setPageStep(page);
    familyBar_->refresh();
    styleBar_->refresh();
}

// Scrolls both columns to the selection after a commit, or to the highlight while keys move it,
// and always redraws, even if neither bar had to move.
void LumiFontPane::ensureVisible(bool useSelection) {
    const int full = clientHeight() / kRowHeight;
    const int row = useSelection ? selectedRow_ : highlightedRow_;
    const int first = familyBar_->position();
    // A row out of view is brought to the top, except near the end: with 100 rows and 10 fitting,
    // row 40 gives position 40 but row 95 gives 90, so the view stays filled.
    if (!(first <= row && row <= first + full))
        familyBar_->setPosition(std::min(familyRowCount() - full, row));
    const int style = useSelection ? selectedStyle_ : highlightedStyle_;
    const int firstStyle = styleBar_->position();
    if (!(firstStyle <= style && style <= firstStyle + full))
        styleBar_->setPosition(std::min(styleCount(row) - full, style));
    refresh();
}

// --- geometry ---

void LumiFontPane::setPaneWidth(int width) {
    vlRect b;
    bounds(&b);
    setBounds(vlRect(b.left(), b.top(), b.left() + width, b.bottom()));
    notify(kNotifyResized);
}

// Does not limit x, so the caller has to; onMouseMove does so before calling. The scroll ranges
// and the redraw are left to the caller as well.
void LumiFontPane::setDivider(int x) {
    divider_ = x;
    styleBar_->setBounds(vlRect(x - kScrollbarWidth, 0, x, clientHeight()));
}

void LumiFontPane::setBounds(const vlRect& rect) {
    vlControl::setBounds(rect);
    const int w = rect.width();
    const int h = rect.height();
    // A narrower pane pushes the divider left so that the family column keeps its room; a wider
    // pane leaves the divider where it is.
    if (w < divider_ + kRightRoom) divider_ = w - kRightRoom;
    // The 21 is also the limit trackPoint uses for family rows, so that a click on the bar chooses
    // no font. Change both together.
    familyBar_->setBounds(vlRect(w - 21, 0, w - 21 + kScrollbarWidth, h));
    styleBar_->setBounds(vlRect(divider_ - kScrollbarWidth, 0, divider_, h));
    updateScrollRanges();
}

// Translates a bar's scroll command into a new position. The ranges stay as they are; the redraw
// is needed because draw reads its first row from the bars. An unknown kind leaves before it.
bool LumiFontPane::onCommand(vlEvent& event) {
    using namespace lumi_font_pane_detail;
    vlScrollbar* bar = event.id == kFamilyBarId  ? familyBar_.get()
                       : event.id == kStyleBarId ? styleBar_.get()
                                                 : nullptr;
    if (bar == nullptr) return false;
    switch (event.kind) {
        case kLineForward:
            bar->moveBy(1);
            break;
        case kLineBack:
            bar->moveBy(-1);
            break;
        case kPageForward:
            bar->stepBy(1);
            break;
        case kPageBack:
            bar->stepBy(-1);
            break;
        case kThumb:
            bar->setPosition(event.value);
            break;
        default:
            return false;
    }
    refresh();
    return false;
}

// --- mouse ---

bool LumiFontPane::onMouseDown(vlEvent& event) {
    vlControl::onMouseDown(event);
    const int x = event.point.x();
    const int w = clientWidth();
    // dragOffset_ is the distance from the pointer to the edge being dragged, which prevents a
    // jump on the first move. At width 300 a press at 297 stores 3, and moving to 310 gives 313;
    // with the divider at 120 a press at 122 stores -2, and moving to 140 gives 138.
    if (x >= w - kGrip) {
        resizing_ = true;
        dragOffset_ = w - x;
    } else if (x >= divider_ && x < divider_ + kGrip) {
        draggingDivider_ = true;
        dragOffset_ = divider_ - x;
    }
    return false;
}

bool LumiFontPane::onMouseMove(vlEvent& event) {
    using namespace lumi_font_pane_detail;
    vlControl::onMouseMove(event);
    const int x = event.point.x();
    const int w = clientWidth();
    if (resizing_) {
        setCursorById(kResizeCursor);
        // The maximum is applied first and the minimum last, so kMinWidth wins if maxWidth_ is
        // ever smaller.
        setPaneWidth(std::max(kMinWidth, std::min(x + dragOffset_, maxWidth_)));
        updateScrollRanges();
        refresh();
    } else if (draggingDivider_) {
        setCursorById(kResizeCursor);
        setDivider(std::max(kMinDivider, std::min(x + dragOffset_, w - kRightRoom)));
        updateScrollRanges();
        refresh();
    } else if (x >= w - kGrip || (x >= divider_ && x < divider_ + kGrip)) {
        setCursorById(kResizeCursor);
    } else {
        setCursorById(kArrowCursor);
    }
    return false;
}

// Ending a drag commits nothing. Any other release commits the highlight even when trackPoint did
// not move it, so a click on the separator commits the row highlighted before.
bool LumiFontPane::onMouseUp(vlEvent& event) {
    if (resizing_ || draggingDivider_) {
        resizing_ = draggingDivider_ = false;
    } else {
        trackPoint(event.point);
        commitHighlight(true);
    }
    // The pane reports only through its commits.
    setSuppressClick(true);
    vlControl::onMouseUp(event);
    setSuppressClick(false);
    return false;
}

// Moves the highlight to the row under the point, without committing, and gives the arrow keys to
// the column that was hit. With the family bar at 12, a point in the third visible row means row
// 14. Points on the style bar or the divider grip fall in neither range and change nothing.
void LumiFontPane::trackPoint(const vlPoint& point) {
    const int x = point.x();
    const int y = point.y();
    const int w = clientWidth();
    if (x < divider_ - kScrollbarWidth && highlightedRow_ >= 0 &&
        highlightedRow_ < familyRowCount()) {
        keysToFamilies_ = false;
        const int style = y / kRowHeight + styleBar_->position();
        if (styleCount(highlightedRow_) > 0 && style != highlightedStyle_ && style >= 0 &&
            style < styleCount(highlightedRow_)) {
            highlightedStyle_ = style;
            refresh();
        }
    } else if (x >= divider_ + kGrip && x < w - 21) {
        keysToFamilies_ = true;
        const int row = familyBar_->position() + y / kRowHeight;
        // Below the last row the highlight stays where it was.
        if (row != highlightedRow_ && row >= 0 && row < familyRowCount() && !isSeparatorRow(row)) {
            highlightedRow_ = row;
            highlightedStyle_ = 0;
        }
        // The style bar's range depends on the highlighted family, so it is recomputed whenever
        // that may have changed.
        updateScrollRanges();
        refresh();
    }
}

// Scrolls the families wherever the pointer is, the style column included. The cast truncates, so
// a dy of 0.4 moves nothing.
bool LumiFontPane::onMouseWheel(double /*dx*/, float dy) {
    // One row a notch, the wheel's sign as the scroll direction.
    familyBar_->moveBy(-static_cast<int>(dy));
    refresh();
    return false;
}

void LumiFontPane::onSetFocus() {
    notFocused_ = false;
    refresh();
}

void LumiFontPane::onKillFocus() {
    notFocused_ = true;
    refresh();
}

// --- keys ---

bool LumiFontPane::onKeyDown(vlEvent& event) {
    using namespace lumi_font_pane_detail;
    const uint32_t key = event.key;
    const bool control = event.control || isControlKeyDown();
    // Undo and redo have to be tested before type-ahead, which accepts upper-case letters even
    // with Control held and would take 'Z' as search text.
    if (control && (key == 'z' || key == 'Z')) {
        notify(kNotifyUndo);
        return true;
    }
    if (control && (key == 'y' || key == 'Y')) {
        notify(kNotifyRedo);
        return true;
    }
    if (isTypeAheadKey(key, control)) {
        typeAheadKey(static_cast<char>(key));
        return true;
    }
    // With Control the parent is told without a commit; otherwise the highlight is committed
    // first, so that the selection is current when kNotifyDone arrives.
    if (key == kTab || key == kTabNavigation || key == kReturn) {
        if (control) {
            notify(kNotifyAcceptControl);
        } else {
            commitHighlight(true);
            notify(kNotifyDone);
        }
        return true;
    }
    if (key == kBackspace || key == kDelete) {
        deleteFavorite();
        return false;
    }
    moveHighlight(key);
    return false;
}

void LumiFontPane::moveHighlight(uint32_t key) {
    using namespace lumi_font_pane_detail;
    // Right means the families because their column is on the right. Only the column the keys act
    // on changes; nothing is committed.
    if (key == kLeft || key == kRight) {
        keysToFamilies_ = key == kRight;
        ensureVisible(false);
        updateScrollRanges();
        return;
    }
    // At least 1, so that the page keys still move when the bar has no page size. The style column
    // uses the same step.
    const int page = std::max(1, familyBar_->pageStep());
    if (keysToFamilies_) {
        const int last = familyRowCount() - 1;
        int row = highlightedRow_;
        switch (key) {
            case kUp:
                // Steps over the separator: with 3 favorites, Up from row 4 goes to 2, and Down
                // from 2 goes to 4. Page jumps have no such step; if one lands on the separator,
                // commitHighlight reports nothing for it.
                row -= favoriteCount_ > 0 && row == favoriteCount_ + 1 ? 2 : 1;
                break;
            case kDown:
                row += favoriteCount_ > 0 && row == favoriteCount_ - 1 ? 2 : 1;
                break;
            case kPageUp:
                row -= page;
                break;
            case kPageDown:
                row += page;
                break;
            case kHome:
                row = 0;
                break;
            case kEnd:
                row = last;
                break;
            default:
                return;
        }
        // Taking the maximum last gives row 0 for an empty list, where last is -1; familyStart
        // then answers -1 for that row.
        highlightedRow_ = std::max(0, std::min(row, last));
        highlightedStyle_ = 0;
    } else {
        const int n = styleCount(highlightedRow_);
        int style = highlightedStyle_;
        switch (key) {
            case kUp:
                style -= 1;
                break;
            case kDown:
                style += 1;
                break;
            case kPageUp:
                style -= page;
                break;
            case kPageDown:
                style += page;
                break;
            case kHome:
                style = 0;
                break;
            case kEnd:
                style = n - 1;
                break;
            default:
                return;
        }
        // A family of one font keeps style 0.
        highlightedStyle_ = std::max(0, std::min(style, n - 1));
    }
    // Commits without the search: if a font is listed twice, searching its name would jump back to
    // the first listing, and Down could never get past the second.
    commitHighlight(false);
    ensureVisible(false);
    updateScrollRanges();
}

// Each key extends one lower-case buffer and restarts the pause, so typing t and i in quick
// succession looks for "t", then "ti". At the limit further characters are dropped. Favorites are
// skipped, and a buffer that matches nothing leaves the highlight alone but is kept until the
// pause ends.
void LumiFontPane::typeAheadKey(char c) {
    if (static_cast<int>(typeAhead_.size()) < kTypeAheadLimit)
        typeAhead_ += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!typeAhead_.empty() && findByName(typeAhead_, true, true) >= 0) ensureVisible(false);
    typeAheadDeadline_ = plat::monotonicMillis() + kTypeAheadPauseMs;
}

void LumiFontPane::onIdle() {
    const int64_t now = plat::monotonicMillis();
    // The test is strict, which explains the + 1 in the wake-up below: with the deadline at 5000
    // and now at 4400 it asks for 601 ms, and 5001 is the first time that passes.
    if (now > typeAheadDeadline_ && !typeAhead_.empty()) {
        typeAhead_.clear();
        typeAheadDeadline_ = now + kTypeAheadPauseMs;
        refresh();
    }
    // The loop sleeps at rest: the end of the typing pause is asked for.
    if (!typeAhead_.empty()) wakeIdleWithin(typeAheadDeadline_ + 1 - now);
}

// Acts on the selection and does nothing unless that is a favorite. The order matters: remove from
// the preferences, let the owner rebuild the rows, search the rebuilt list, then save.
void LumiFontPane::deleteFavorite() {
    if (favoriteCount_ <= 0 || selectedRow_ < 0 || selectedRow_ >= favoriteCount_) return;
    ProjectPrefs& prefs = projectPrefs();
    const TextAttr* favorite = prefs.favoriteFont(selectedRow_);
    if (favorite == nullptr) return;
    // Both names are copied because the favorite is gone from the preferences by the time fontName
    // is searched for.
    const std::string label = favorite->DisplayName;
    const std::string fontName = favorite->Name;
    const std::string question = "\rAre you sure you want to delete the Font Favorite:\r" + label;
    // Only answer 1, the first button, deletes; any other result leaves everything unchanged.
    if (alertDialog(parent(), question.c_str(), "Yes", "No", nullptr, 4, "") != 1) return;
    prefs.removeFavoriteFont(selectedRow_);
    // The owner rebuilds the entries and the menu and sets the new count.
    notify(kNotifyFavoriteDeleted);
    // Favorites are searched too, so another favorite of the same font is found before its
    // installed entry.
    if (findByName(fontName, false, false) >= 0) commitHighlight(true);
    if (LumiSceneManager* manager = sceneManager()) savePrefs(*manager);
}

// --- drawing ---

bool LumiFontPane::draw(vlEvent& /*event*/) {
    using namespace lumi_font_pane_detail;
    // Everything is drawn off screen and copied to the window in one go at the end, so that no
    // half-drawn state shows.
    vlPaintDevice paint(this);
    vlOffscreenDevice device(this);
    const int w = clientWidth();
    const int h = clientHeight();
    const int d = divider_;
    drawBackground(device);
    const vlColor gripLine(5);
    auto drawGrip = [&](int x, int lineA, int lineB) {
        device.fillRect(vlRect(x, 0, x + kGrip, h), vlBrush(kGripColor));
        for (const int lx : {lineA, lineB})
            device.fillRect(vlRect(lx, h / 2 - 5, lx + 1, h / 2 + 5), vlBrush(gripLine));
    };
    drawGrip(d, d + 1, d + 3);
    drawGrip(w - kGrip, w - 4, w - 2);
    const bool focused = !notFocused_;
    const plat::Rgb ink = focused ? plat::Rgb{0, 0, 0} : plat::Rgb{90, 90, 90};
    const vlColor highlight(23);
    const int count = familyRowCount();
    int top = 0;
    for (int row = familyBar_->position(); row < count && top < h; ++row, top += kRowHeight) {
        const vlRect span(d + kGrip, top, w - kScrollbarWidth, top + kRowHeight);
        if (row == selectedRow_) {
            device.fillRect(span, vlBrush(kSelected));
            if (keysToFamilies_ && row == highlightedRow_ && focused)
                device.frameRect(span, vlBrush(kSelectedFrame));
            // At most one style column is drawn: the highlighted family's while the pane has the
            // focus, the selected one's otherwise. As it is drawn from within this loop, it
            // appears only while its family row is in view.
            if (selectedRow_ == highlightedRow_ || !focused) drawStyleColumn(device, row);
        } else if (row == highlightedRow_ && focused) {
            device.fillRect(span, vlBrush(highlight));
            if (keysToFamilies_) device.frameRect(span, vlBrush(halfOf(highlight)));
            drawStyleColumn(device, row);
        }
        if (styleCount(row) > 0) {
            // The left-pointing mark of a family with further styles.
            const int x = d + 10;
            const int y = top + 10;
            const vlColor mark = focused ? vlColor(0, 0, 0, vlColor::kModelRGB)
                                         : vlColor(23130, 23130, 23130, vlColor::kModelRGB);
            // Five one-pixel columns with heights 1, 3, 5, 7 and 9 form a triangle whose tip is at
            // the left.
            for (int k = 0; k <= 4; ++k)
                device.fillRect(vlRect(x + k, y - k, x + k + 1, y + k + 1), vlBrush(mark));
        }
        const std::string label = familyLabel(row);
        if (label == "---") {
            device.fillRect(vlRect(d + 8, top + 10, w - 19, top + 11), vlBrush(kSeparatorColor));
            continue;
        }
        // A favorite is previewed in the font its entry names; for other rows the label itself
        // serves as the face name.
        const int start = familyStart(row);
        const std::string face =
            row < favoriteCount_ ? (*entries_)[static_cast<size_t>(start)].fullName : label;
        device.setTextFont(labelFont(showPreviews_, face, label));
        device.setTextBrush(ink);
        drawRowLabel(device, label, d + 20, w - 16, top, kRowHeight);
    }
    device.copyTo(&paint);
    familyBar_->refresh();
    styleBar_->refresh();
    return false;
}

// Starts at the style bar's position, independent of how far the families are scrolled. A family
// of one font draws nothing here.
void LumiFontPane::drawStyleColumn(vlDevice& device, int row) {
    const int n = styleCount(row);
    if (n == 0) return;
    const int start = familyStart(row);
    const int d = divider_;
    const bool focused = !notFocused_;
    const vlColor highlight(23);
    const std::string family = familyLabel(row);
    for (int i = styleBar_->position(), y = 0; i < n; ++i, y += kRowHeight) {
        const vlRect rect(0, y, d - kScrollbarWidth, y + kRowHeight);
        if (selectedRow_ == highlightedRow_ && i == selectedStyle_) {
            device.fillRect(rect, vlBrush(lumi_font_pane_detail::kSelected));
            if (!keysToFamilies_ && i == highlightedStyle_ && focused)
                device.frameRect(rect, vlBrush(lumi_font_pane_detail::kSelectedFrame));
        } else if (i == highlightedStyle_ && focused) {
            device.fillRect(rect, vlBrush(highlight));
            if (!keysToFamilies_)
                device.frameRect(rect, vlBrush(lumi_font_pane_detail::halfOf(highlight)));
        }
        const InstalledFont& entry = (*entries_)[static_cast<size_t>(start + i)];
        // The label is only the style part of the name, but the preview font needs the entry's
        // full name to show that style.
        const std::string text = styleNameOf(entry.displayName, family);
        device.setTextFont(lumi_font_pane_detail::labelFont(showPreviews_, entry.fullName, text));
        device.setTextBrush(focused ? plat::Rgb{0, 0, 0} : plat::Rgb{90, 90, 90});
        lumi_font_pane_detail::drawRowLabel(device, text, 5, d - 17, y, kRowHeight);
    }
}
