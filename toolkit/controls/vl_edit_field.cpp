/*
 * Implements a text entry that edits UTF-8 text with keyboard, mouse and clipboard and tells its
 * parent when an edit ends. Keys and pastes pass through one filter and end in replaceSelection,
 * while clicks become byte offsets that move the caret or the anchor. Three copies of the text
 * drive the reporting: the one being edited, the last accepted one, which a refused entry or
 * Escape brings back, and the last reported one, which a focus loss is compared with. Drawing also
 * updates the horizontal scroll, and turning a click into an offset relies on it.
 */
#include "toolkit/controls/vl_edit_field.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "platform/clock.h"
#include "platform/window/message.h"
#include "platform/window/native_window.h"
#include "toolkit/controls/vl_control_paint.h"
#include "toolkit/vl_device.h"
#include "toolkit/vl_draw_object.h"
#include "toolkit/vl_event.h"

namespace {

constexpr uint32_t kEscape = 27;
constexpr uint32_t kEnter = 13;
constexpr uint32_t kBackspace = 8;
constexpr uint32_t kSpace = 32;
constexpr int kFontHeight = 10;
constexpr const char* kFontFace = "MS Sans Serif";
// Text starts this far inside the sunken edge.
constexpr int kEdge = 2;
// Drawing and hit testing both start the text at kEdge + kPadding, 3 pixels in, so that a click
// lands on the character seen there.
constexpr int kPadding = 1;
// A press this soon after a double click, this near to it, is the third click of a triple click
// (the platform's double-click limits).
constexpr int64_t kTripleClickMs = 500;
constexpr int kTripleClickDistance = 2;

// The lead byte tells the length and each later byte carries six bits. 0xE9 gives C3 A9: 0xE9 >> 6
// is 3, and the low six bits are 0x29. A value of 0x110000 or more appends nothing.
void appendUtf8(std::string* out, uint32_t cp) {
    if (cp < 0x80) {
        out->push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x110000) {
        out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

bool isContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Skips leading white space and a '+' that from_chars does not take.
const char* numberStart(const std::string& s, bool* plusSign) {
    const char* p = s.c_str();
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v')
        ++p;
    *plusSign = *p == '+';
    // Callers must refuse a '-' after a skipped '+', or from_chars would read "+-5" as -5.
    if (*plusSign) ++p;
    return p;
}

}  // namespace

vlEditField::vlEditField(const vlRect& bounds, vlWindow* parent, int32_t commandId,
                         bool numericOnly, bool multiLine, bool, bool upperCase, bool, bool, bool,
                         bool allowEmpty, bool selectAllOnCommit)
    : vlControl(bounds, parent, "", 0) {
    numericOnly_ = numericOnly;
    multiLine_ = multiLine;
    upperCase_ = upperCase;
    allowEmpty_ = allowEmpty;
    selectAllOnCommit_ = selectAllOnCommit;
    setWindowId(commandId);
    create();
}

void vlEditField::setRange(double minimum, double maximum) {
    minimum_ = minimum;
    maximum_ = maximum;
}

void vlEditField::setSteps(double step, double fineStep, double bigStep) {
    step_ = step;
    fineStep_ = fineStep;
    bigStep_ = bigStep;
}

// Makes the three copies of the text equal, so that a following focus loss finds no change to
// report. The text is not run through the typing filter, and null counts as empty. Offsets go back
// to 0 because old ones could lie past the new end.
void vlEditField::setText(const char* text) {
    text_ = text ? text : "";
    acceptedText_ = text_;
    reportedText_ = text_;
    caret_ = anchor_ = 0;
    scrollX_ = 0;
    refresh();
}

void vlEditField::setInt(int value) {
    setText(std::to_string(value).c_str());
}

void vlEditField::setDouble(double value) {
    if (value == 0.0) {
        setText("0");
        return;
    }
    char buffer[64];
    const auto r =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    setText(std::string(buffer, r.ptr).c_str());
}

int vlEditField::intValue() const {
    bool plus = false;
    const char* p = numberStart(text_, &plus);
    if (plus && *p == '-') return 0;
    const char* end = text_.c_str() + text_.size();
    long long v = 0;
    const auto r = std::from_chars(p, end, v);
    if (r.ec == std::errc::result_out_of_range) return *p == '-' ? INT_MIN : INT_MAX;
    if (r.ec != std::errc()) return 0;
    return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

// Takes the number at the front and ignores the rest, so "2.5mm" gives 2.5.
double vlEditField::doubleValue() const {
    bool plus = false;
    const char* p = numberStart(text_, &plus);
    if (plus && *p == '-') return 0;
    double v = 0;
    const auto r = std::from_chars(p, text_.c_str() + text_.size(), v);
    if (r.ec != std::errc()) return 0;
    return v;
}

// Stricter than doubleValue: the parse must use up the whole text, apart from blanks and tabs at
// its end. "12 " gives 12, while "12mm", "1.2.3" and "-" give nothing.
std::optional<double> vlEditField::numberValue() const {
    bool plus = false;
    const char* p = numberStart(text_, &plus);
    if (plus && *p == '-') return std::nullopt;
    const char* end = text_.c_str() + text_.size();
    while (end > p && (end[-1] == ' ' || end[-1] == '\t'))
        --end;
    double v = 0;
    const auto r = std::from_chars(p, end, v);
    if (r.ec != std::errc() || r.ptr != end || !std::isfinite(v)) return std::nullopt;
    return v;
}

bool vlEditField::hasFocus() const {
    return focusedWindow() == this;
}

void vlEditField::setLineLimit(int count) {
    lineLimit_ = count;
    hasLineLimit_ = true;
}

void vlEditField::notifyParent(int32_t value, int32_t) {
    if (vlWindow* p = parent()) p->sendCommand(windowId(), value, kEventOther);
}

void vlEditField::commit() {
    // An empty entry, or a digits-only entry that is no number, brings the last one back.
    const bool refused = text_.empty() ? !allowEmpty_ : numericOnly_ && !numberValue();
    // The test is on whether there is a number, not on its value, so "0" is accepted while "-" or
    // "1.2.3" is refused.
    if (refused) {
        setText(acceptedText_.c_str());
    } else {
        acceptedText_ = text_;
    }
    // This kind of field keeps the focus. Sending the focus to the host and back lets onFocusLost
    // report the text if it changed, and the selection leaves it ready to be typed over. The three
    // reports below are skipped.
    if (selectAllOnCommit_) {
        if (vlWindow* host = hostWindowOf(this)) host->takeFocus(host);
        takeFocus(this);
        select(0, text_.size());
        return;
    }
    notifyParent(kChangeBegins, kEventOther);
    // Marked as reported before kCommitted goes out, so a focus change made while the parent
    // handles that report does not count the text as changed again.
    reportedText_ = text_;
    notifyParent(kCommitted, kEventOther);
    notifyParent(kFinished, kEventOther);
}

// The accepted text goes back before the focus moves; otherwise the focus loss would report the
// abandoned text as a finished edit.
void vlEditField::revert() {
    setText(acceptedText_.c_str());
    if (vlWindow* host = hostWindowOf(this)) host->takeFocus(host);
    notifyParent(kFinished, kEventOther);
    if (vlWindow* p = parent()) takeFocus(p);
}

void vlEditField::onFocusLost() {
    const bool always = !isHidden() && notifyOnEveryFocusLoss_;
    if (text_ != reportedText_) {
        reportedText_ = text_;
        notifyParent(kFinished, kEventOther);
    } else if (always) {
        notifyParent(kFinished, kEventOther);
    }
}

void vlEditField::focus() {
    if (isDisabled() || !inputEnabled_) return;
    takeFocus(this);
}

void vlEditField::onSetFocus() {
    focused_ = true;
    if (!isHidden()) select(0, text_.size());
}

void vlEditField::onKillFocus() {
    // The toolkit and the platform may both announce one loss.
    if (!focused_) return;
    // Cleared before the report, since the parent may move the focus while handling it and bring
    // this method in again.
    focused_ = false;
    onFocusLost();
    select(caret_, caret_);
}

void vlEditField::resetFields() {
    vlControl::resetFields();
    step_ = 1;
    bigStep_ = 10;
    fineStep_ = 1;
    numericOnly_ = false;
    multiLine_ = false;
    spaceToParent_ = false;
}

void vlEditField::disable() {
    inputEnabled_ = false;
    refresh();
}

void vlEditField::enable() {
    inputEnabled_ = true;
    refresh();
}

bool vlEditField::acceptTabFocus() {
    if (hasFocus()) return false;
    focus();
    return true;
}

bool vlEditField::acceptBackTabFocus() {
    return acceptTabFocus();
}

// Takes two byte offsets in either order. Each is cut to the text length, then moved back to the
// first byte of its character: inside a two-byte character at 0, offset 1 becomes 0. An offset at
// the very end has no byte to test and stays.
void vlEditField::select(size_t anchor, size_t caret) {
    anchor_ = std::min(anchor, text_.size());
    caret_ = std::min(caret, text_.size());
    while (anchor_ > 0 && anchor_ < text_.size() && isContinuation(text_[anchor_]))
        --anchor_;
    while (caret_ > 0 && caret_ < text_.size() && isContinuation(text_[caret_]))
        --caret_;
    refresh();
}

std::string vlEditField::selectedText() const {
    return text_.substr(selectionStart(), selectionEnd() - selectionStart());
}

size_t vlEditField::previousCharacter(size_t at) const {
    if (at == 0) return 0;
    --at;
    while (at > 0 && isContinuation(text_[at]))
        --at;
    return at;
}

size_t vlEditField::nextCharacter(size_t at) const {
    if (at >= text_.size()) return text_.size();
    ++at;
    while (at < text_.size() && isContinuation(text_[at]))
        ++at;
    return at;
}

// Keeping the anchor when extending makes the selection grow from where it began. Unlike select,
// this does not look for a character boundary, so the target must already be one.
void vlEditField::moveCaret(size_t to, bool extend) {
    caret_ = std::min(to, text_.size());
    if (!extend) anchor_ = caret_;
    refresh();
}

bool vlEditField::takesCharacter(uint32_t cp) const {
    if (cp == '\n') return multiLine_ && !numericOnly_;
    if (cp < 32 || cp == 0x7F) return false;
    // Only the characters are checked, not their places: "1-2" can be typed and is turned down by
    // commit.
    if (numericOnly_) return (cp >= '0' && cp <= '9') || cp == '.' || cp == '-';
    return true;
}

std::string vlEditField::filtered(const std::string& text) const {
    std::string out;
    const std::string_view all(text);
    // A one-line field takes the first line of a pasted text.
    const std::string_view s = multiLine_ ? all : all.substr(0, all.find_first_of("\r\n"));
    for (size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        // The lead byte gives the character's length: 0xE2 means 3 bytes. A stray continuation
        // byte counts as 1 and is then dropped by the b < 0x80 test below.
        const size_t n = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        if (n == 1) {
            uint32_t cp = b;
            if (cp == '\r') {
                ++i;
                continue;
            }
            if (upperCase_ && cp >= 'a' && cp <= 'z') cp -= 32;
            if (b < 0x80 && takesCharacter(cp)) out.push_back(static_cast<char>(cp));
            ++i;
            continue;
        }
        if (!numericOnly_ && i + n <= s.size()) out.append(s.substr(i, n));
        i += n;
    }
    return out;
}

// Edits by key and clipboard end here. With nothing selected it inserts, with empty text it
// deletes. Replacing bytes 1 to 3 of "abcd" by "X" gives "aXd" and puts caret and anchor at 2.
void vlEditField::replaceSelection(const std::string& text) {
    const size_t start = selectionStart();
    text_.replace(start, selectionEnd() - start, text);
    caret_ = anchor_ = start + text.size();
    refresh();
}

bool vlEditField::copy() {
    if (!hasSelection()) return false;
    plat::setClipboardText(selectedText());
    return true;
}

bool vlEditField::cut() {
    if (!copy()) return false;
    replaceSelection("");
    return true;
}

bool vlEditField::paste(int32_t, int32_t) {
    std::string s;
    if (!plat::clipboardText(&s)) return false;
    replaceSelection(filtered(s));
    return true;
}

void vlEditField::keyEnter(bool keypad) {
    // Return breaks the line of a multi-line field; keypad Enter commits every field.
    if (!multiLine_ || keypad) {
        commit();
        if (vlWindow* host = hostWindowOf(this)) host->takeFocus(host);
        return;
    }
    if (lineLimit() != 0 &&
        std::count(text_.begin(), text_.end(), '\n') >= static_cast<std::ptrdiff_t>(lineLimit()))
        return;
    if (takesCharacter('\n')) replaceSelection("\n");
}

void vlEditField::keyTab() {
    if (text_.empty() && !allowEmpty_) {
        setText(acceptedText_.c_str());
    } else {
        acceptedText_ = text_;
    }
    // The text is reported by the commit, or, in a field that keeps the focus on commit, by the
    // focus leaving it there: a typed value is taken as Enter takes it before the focus moves on.
    commit();
    // Sent after the commit, so the text is settled by the time the parent moves the focus on.
    notifyParent(kTabbed, kEventOther);
}

void vlEditField::keySpace() {
    vlWindow* p = parent();
    if (!p) return;
    takeFocus(p);
    plat::sendMessage(p->drawingHandle(), plat::msg::kChar, kSpace, 0);
}

// Returns true just when the field takes no input or is hidden, and false for the keys it has
// dealt with, ignored ones included. Escape, Tab and Enter are tested first, so they act even with
// Control held.
bool vlEditField::onKeyDown(vlEvent& event) {
    if (!inputEnabled_ || isHidden()) return true;
    const uint32_t key = event.key;
    if (key == kEscape) {
        revert();
        return false;
    }
    if (key == kKeyTab && !event.typed) {
        keyTab();
        return false;
    }
    if (key == kEnter) {
        keyEnter(event.keypad);
        return false;
    }
    if (key == kSpace && spaceToParent_) {
        keySpace();
        return false;
    }
    if (event.control) {
        if (key == 'c') copy();
        if (key == 'x') cut();
        if (key == 'v') paste(0, 0);
        if (key == 'a') select(0, text_.size());
        return false;
    }
    // A typed character whose code equals a navigation key's is text, not that key.
    switch (event.typed && key >= 1000 ? 0 : key) {
        case kBackspace:
            // With nothing selected, the character before the caret is made the selection and then
            // deleted by the same call. At the start of the text both offsets stay 0 and nothing
            // goes.
            if (!hasSelection()) anchor_ = previousCharacter(caret_);
            replaceSelection("");
            return false;
        case kKeyDelete:
            if (!hasSelection()) anchor_ = nextCharacter(caret_);
            replaceSelection("");
            return false;
        case kKeyLeft:
            if (!event.shift && hasSelection()) {
                moveCaret(selectionStart(), false);
            } else {
                moveCaret(previousCharacter(caret_), event.shift);
            }
            return false;
        case kKeyRight:
            if (!event.shift && hasSelection()) {
                moveCaret(selectionEnd(), false);
            } else {
                moveCaret(nextCharacter(caret_), event.shift);
            }
            return false;
        case kKeyHome:
            moveCaret(0, event.shift);
            return false;
        case kKeyEnd:
            moveCaret(text_.size(), event.shift);
            return false;
        case kKeyUp:
        case kKeyDown:
        case kKeyPageUp:
        case kKeyPageDown:
            return false;
        default:
            break;
    }
    if (key < 32) return false;
    std::string typed;
    appendUtf8(&typed, key);
    replaceSelection(filtered(typed));
    return false;
}

// Turns a point into the byte offset of the nearest character boundary. The font must be the one
// draw uses, and scrollX_ is the value the last draw left, so the answer fits what is on screen.
size_t vlEditField::offsetAtPoint(int x, int y) {
    vlDevice device(this, true);
    vlFont font(kFontFace, kFontHeight, false, false);
    font.select(&device);
    // The line under the point, then the character boundary nearest to x on it.
    size_t lineStart = 0;
    size_t lineEnd = text_.find('\n');
    if (multiLine_) {
        const int lineHeight = std::max(1, device.textHeight("X"));
        for (int line = (y - kEdge - kPadding) / lineHeight;
             line > 0 && lineEnd != std::string::npos; --line) {
            lineStart = lineEnd + 1;
            lineEnd = text_.find('\n', lineStart);
        }
    }
    if (lineEnd == std::string::npos) lineEnd = text_.size();
    const int target = x - kEdge - kPadding + scrollX_;
    auto widthTo = [&](size_t end) {
        return device.textWidth(text_.substr(lineStart, end - lineStart).c_str());
    };
    size_t lo = lineStart, hi = lineEnd;
    // Prefix widths grow with the prefix: a binary search over character boundaries.
    while (lo < hi) {
        // Rounded up so that lo = mid moves forward. Backing up to a character start can still
        // land on lo, and then the next boundary is tried to keep the search moving.
        size_t mid = lo + (hi - lo + 1) / 2;
        while (mid > lo && isContinuation(text_[mid]))
            --mid;
        if (mid == lo) mid = nextCharacter(lo);
        if (widthTo(mid) <= target) {
            lo = mid;
        } else {
            hi = previousCharacter(mid);
            if (hi < lo) hi = lo;
        }
    }
    const size_t next = nextCharacter(lo);
    // Past the middle of the next character the boundary after it is nearer. With boundaries at 10
    // and 18, a target of 15 takes 18, while the exact middle, 14, stays at 10.
    if (lo < lineEnd && next <= lineEnd && target - widthTo(lo) > widthTo(next) - target)
        return next;
    return lo;
}

bool vlEditField::onMouseDown(vlEvent& event) {
    if (!inputEnabled_ || isHidden()) return false;
    if (event.control) {
        // The field is named by its window id; the parent never sees an address.
        reportedText_ = text_;
        if (vlWindow* p = parent()) p->sendCommand(windowId(), windowId(), kEventOther);
    }
    if (!hasFocus()) {
        // A click that brings the focus selects the whole text.
        takeFocus(this);
        // Returning here matters: moving the caret would undo the selection of the whole text.
        return false;
    }
    const bool third = doubleClickTime_ >= 0 &&
                       plat::monotonicMillis() - doubleClickTime_ <= kTripleClickMs &&
                       std::abs(event.point.x() - doubleClickPoint_.x()) <= kTripleClickDistance &&
                       std::abs(event.point.y() - doubleClickPoint_.y()) <= kTripleClickDistance;
    // Cleared by this press whatever it turns out to be, so a double click can lead to one line
    // selection at most.
    doubleClickTime_ = -1;
    if (third) {
        selectLineAt(event.point.x(), event.point.y());
        return false;
    }
    moveCaret(offsetAtPoint(event.point.x(), event.point.y()), event.shift);
    selecting_ = true;
    // Capturing the mouse keeps the moves coming when a drag leaves the field; onMouseUp gives it
    // back.
    captureMouse();
    return false;
}

bool vlEditField::onMouseMove(vlEvent& event) {
    if (selecting_) moveCaret(offsetAtPoint(event.point.x(), event.point.y()), true);
    return false;
}

bool vlEditField::onMouseUp(vlEvent&) {
    if (selecting_) releaseMouse();
    selecting_ = false;
    return false;
}

bool vlEditField::onDoubleClick(vlEvent& event) {
    if (!inputEnabled_) return false;
    // The word under the pointer.
    size_t at = offsetAtPoint(event.point.x(), event.point.y());
    size_t start = at, end = at;
    auto isSpace = [](char c) { return c == ' ' || c == '\n' || c == '\t'; };
    // Grows both ways to the nearest blank, tab or line break. In "one two" at offset 5, start
    // goes to 4 and end to 7.
    while (start > 0 && !isSpace(text_[previousCharacter(start)]))
        start = previousCharacter(start);
    while (end < text_.size() && !isSpace(text_[end]))
        end = nextCharacter(end);
    select(start, end);
    doubleClickTime_ = plat::monotonicMillis();
    doubleClickPoint_ = event.point;
    return false;
}

void vlEditField::selectLineAt(int x, int y) {
    const size_t at = offsetAtPoint(x, y);
    // The search begins one byte earlier because a break at the offset itself ends this line
    // rather than starting it. At 0 there is no earlier byte, and 0 - 1 would wrap to a search of
    // the whole text.
    const size_t before = at == 0 ? std::string::npos : text_.rfind('\n', at - 1);
    const size_t end = text_.find('\n', at);
    select(before == std::string::npos ? 0 : before + 1,
           end == std::string::npos ? text_.size() : end);
}

bool vlEditField::draw(vlEvent&) {
    using namespace vl_control_paint;
    vlPaintDevice paint(this);
    vlOffscreenDevice off(this);
    vlRect r;
    clientRect(&r);
    off.fillRect(r, brushOf(inputEnabled_ ? kWhite : plat::Rgb{212, 208, 200}));
    vlFont font(kFontFace, kFontHeight, false, false);
    font.select(&off);
    const int lineHeight = std::max(1, off.textHeight("X"));
    vlRect inner = r;
    inner.inset(kEdge, kEdge);
    const bool focused = hasFocus();
    // Keep the caret in view on a one-line field.
    const size_t lineStart = multiLine_ ? text_.rfind('\n', caret_ == 0 ? 0 : caret_ - 1) : 0;
    // The caret is measured from the start of its own line. In "ab\ncd" with the caret at 3, the
    // break at 2 is found and the line starts at 3; with the caret at 2 no earlier break exists
    // and it starts at 0.
    const size_t from =
        (multiLine_ && lineStart != std::string::npos && caret_ > 0) ? lineStart + 1 : 0;
    const int caretX = off.textWidth(text_.substr(from, caret_ - from).c_str());
    const int visible = inner.width() - 2 * kPadding - 1;
    if (caretX - scrollX_ > visible) scrollX_ = caretX - visible;
    if (caretX < scrollX_) scrollX_ = caretX;
    if (plat::Canvas* c = off.dc())
        c->clipTo(inner.left(), inner.top(), inner.right(), inner.bottom());
    const int x0 = inner.left() + kPadding - scrollX_;
    int line = 0;
    // Runs while start is at most the length, so empty text and text ending in a line break still
    // get a last empty line for the caret.
    for (size_t start = 0; start <= text_.size(); ++line) {
        size_t end = multiLine_ ? text_.find('\n', start) : std::string::npos;
        if (end == std::string::npos) end = text_.size();
        const int y = inner.top() + kPadding + line * lineHeight;
        const size_t s0 = std::clamp(selectionStart(), start, end);
        const size_t s1 = std::clamp(selectionEnd(), start, end);
        if (focused && s0 < s1) {
            const int a = off.textWidth(text_.substr(start, s0 - start).c_str());
            const int b = off.textWidth(text_.substr(start, s1 - start).c_str());
            off.fillRect(vlRect(x0 + a, y, x0 + b, y + lineHeight), brushOf({51, 153, 255}));
        }
        off.drawTextInRect(text_.substr(start, end - start).c_str(),
                           vlRect(x0, y, x0 + 100000, y + lineHeight), 0, false);
        if (focused && caret_ >= start && caret_ <= end && !hasSelection()) {
            const int cx = x0 + off.textWidth(text_.substr(start, caret_ - start).c_str());
            off.fillRect(vlRect(cx, y, cx + 1, y + lineHeight), brushOf(kBlack));
        }
        start = end + 1;
    }
    // The clip must go first, as the edge lies outside the inner rectangle.
    if (plat::Canvas* c = off.dc()) c->resetClip();
    font.deselect();
    // The sunken edge.
    const int l = r.left(), t = r.top(), rt = r.right(), b = r.bottom();
    polyline(off, kGrey128, 1, {vlPoint(l, b - 1), vlPoint(l, t), vlPoint(rt, t)});
    polyline(off, kWhite, 1, {vlPoint(l, b - 1), vlPoint(rt - 1, b - 1), vlPoint(rt - 1, t - 1)});
    polyline(off, plat::Rgb{64, 64, 64}, 1,
             {vlPoint(l + 1, b - 2), vlPoint(l + 1, t + 1), vlPoint(rt - 1, t + 1)});
    polyline(off, plat::Rgb{212, 208, 200}, 1,
             {vlPoint(l + 1, b - 2), vlPoint(rt - 2, b - 2), vlPoint(rt - 2, t)});
    off.copyTo(&paint);
    return true;
}
