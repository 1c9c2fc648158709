/*
 * Provides two kinds of tooltip. The first is a plain platform window per vlWindow: setTooltip
 * stores the text, tooltipRelayMessage notes which window the pointer entered, and tooltipIdle
 * makes, places, shows and later hides the tip. One shared Hover record carries that state between
 * messages and idle passes, and titles() keeps the bare titles by window address. The second kind,
 * vlToolTipWindow, is a toolkit window that draws its own text and opens a longer body on a click.
 */
#include "toolkit/vl_tooltip.h"

#include <algorithm>
#include <chrono>
#include <unordered_map>

#include "platform/window/native_window.h"
#include "toolkit/vl_device.h"
#include "toolkit/vl_draw_object.h"
#include "toolkit/vl_event.h"
#include "toolkit/vl_loop.h"

namespace {

bool gTooltipsEnabled = true;
vlToolTipWindow* gCurrentToolTipWindow = nullptr;

constexpr const char* kTooltipClass = "__vlTooltipClassName";
constexpr int kMaxTipWidth = 500;
constexpr int kPadding = 4;

// Either window is set, while a tip is waited for, or shown is set, while one is up; both are null
// at rest. The handle in shown belongs to the vlWindow that made it, so hiding a tip does not
// destroy it.
struct Hover {
    vlWindow* window = nullptr;
    int64_t since = 0;
    int64_t shownAt = 0;
    plat::Window shown = nullptr;
};

Hover& hover() {
    static Hover h;
    return h;
}

// The title each window's tooltip was made from, kept apart from the composed text so that a
// later body replaces the earlier one rather than nesting inside it.
std::unordered_map<const vlWindow*, std::string>& titles() {
    static std::unordered_map<const vlWindow*, std::string> map;
    return map;
}

// A steady clock, so a change of the system time neither hurries nor delays a tip.
int64_t tipNowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Replaces one for one, so a "\r\n" pair becomes two line feeds and shows as an empty line in
// between.
std::string returnsToLineFeeds(std::string s) {
    std::replace(s.begin(), s.end(), '\r', '\n');
    return s;
}

plat::FontChoice tipFont() {
    return plat::FontChoice{"Arial", 11, false, false};
}

// The tip's text lives in the platform window's title, so painting needs no way back to the
// vlWindow it belongs to.
int64_t tooltipProc(plat::Window handle, uint32_t message, uint64_t wParam, int64_t lParam) {
    if (message == plat::msg::kPaint) {
        plat::Canvas* c = plat::beginPaint(handle);
        int w = 0, h = 0;
        plat::windowBounds(handle, nullptr, nullptr, &w, &h);
        if (c) {
            c->fillRect(0, 0, w, h, {255, 255, 225});
            c->frameRect(0, 0, w, h, {0, 0, 0});
            c->drawText(plat::windowTitle(handle), tipFont(), {0, 0, 0}, kPadding, kPadding,
                        w - kPadding, h - kPadding, plat::kTextWrap);
        }
        plat::endPaint(handle);
        return 0;
    }
    return plat::defaultWindowProc(handle, message, wParam, lParam);
}

// Hides without destroying: the same handle is shown again at the next hover. The isWindow check
// covers a tip that the platform destroyed in the meantime.
void hideShown() {
    Hover& h = hover();
    if (h.shown && plat::isWindow(h.shown)) plat::showWindow(h.shown, false);
    h.shown = nullptr;
}

// Sizes the tip to its text: at most 500 pixels wide, wrapped at words.
void sizeTip(plat::Window tip, const std::string& text) {
    plat::Surface scratch(1, 1);
    plat::Canvas c(&scratch);
    // The limit of 500 holds for the text; the padding comes on top, so the widest tip is 508
    // pixels. A text 300 wide gives 301 + 8 = 309.
    int width = std::min(kMaxTipWidth, c.textWidth(text, tipFont()) + 1);
    const int lineHeight = c.textHeight("X", tipFont());
    // Count the lines as the painting breaks them: at line feeds, then greedily at spaces (a
    // width-based estimate fell short when long words wrap, and the last lines were cut off).
    int lines = 0;
    size_t start = 0;
    // With <= an empty text still counts as one line, and a line feed at the end adds an empty
    // line.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string paragraph = text.substr(start, end - start);
        std::string line;
        size_t pos = 0;
        while (pos <= paragraph.size()) {
            size_t space = paragraph.find(' ', pos);
            if (space == std::string::npos) space = paragraph.size();
            const std::string word = paragraph.substr(pos, space - pos);
            std::string candidate = line.empty() ? word : line + " " + word;
            // A word starts a new line only when something already stands on the current one, so a
            // single word wider than the tip stays whole. If "aa bb" does not fit, "aa" is counted
            // here and "bb" after the loop: two lines.
            if (!line.empty() && c.textWidth(candidate, tipFont()) > width) {
                ++lines;
                candidate = word;
            }
            line = std::move(candidate);
            pos = space + 1;
        }
        ++lines;
        start = end + 1;
    }
    // The place is provisional; tooltipIdle moves the tip to the pointer before showing it.
    plat::moveWindow(tip, 0, 0, width + 2 * kPadding, lines * lineHeight + 2 * kPadding);
}

}  // namespace

bool tooltipsEnabled() {
    return gTooltipsEnabled;
}

void setTooltipsEnabled(bool on) {
    gTooltipsEnabled = on;
}

std::string composeTooltip(const std::string& title, const std::string& body) {
    const std::string t = returnsToLineFeeds(title);
    if (body.empty()) return t;
    // The separators stay carriage returns here, while returns inside title and body are already
    // line feeds. tooltipHandle() converts the rest when it makes the window.
    return t + "\r" + std::string(25, '_') + "\r\r" + returnsToLineFeeds(body);
}

// Also drops the hover state that refers to the window, so that the next idle pass does not touch
// a deleted one. The window's own tooltipHandle_ is not reset here; setTooltip does that itself.
void destroyTooltipHandle(vlWindow* window) {
    if (!window) return;
    Hover& h = hover();
    if (h.window == window) h.window = nullptr;
    plat::Window tip = window->madeTooltipHandle();
    if (tip) {
        if (h.shown == tip) h.shown = nullptr;
        if (plat::isWindow(tip)) plat::destroyWindow(tip);
    }
    titles().erase(window);
}

// A handle in shown is not enough: the platform window may have been destroyed or hidden by other
// means.
plat::Window visibleTooltip() {
    Hover& h = hover();
    return (h.shown && plat::isWindow(h.shown) && plat::isWindowVisible(h.shown)) ? h.shown
                                                                                  : nullptr;
}

void vlWindow::setTooltip(const char* title, bool force) {
    const std::string t = title ? title : "";
    // Removal clears the title but leaves tooltipBody_, so a body set earlier is joined to the
    // next title.
    if (t.empty() || (!gTooltipsEnabled && !force)) {
        destroyTooltipHandle(this);
        tooltipHandle_ = nullptr;
        tooltipWanted_ = false;
        tooltipText_.clear();
        return;
    }
    const std::string composed = composeTooltip(t, tooltipBody_);
    titles()[this] = t;
    // Nothing changed and the tip, if made, still exists: it is kept, so setting the same text
    // repeatedly does not make a visible tip vanish.
    if (composed == tooltipText_ && tooltipWanted_ &&
        (tooltipHandle_ == nullptr || plat::isWindow(tooltipHandle_)))
        return;
    if (tooltipHandle_ && plat::isWindow(tooltipHandle_)) {
        if (hover().shown == tooltipHandle_) hover().shown = nullptr;
        plat::destroyWindow(tooltipHandle_);
    }
    // A null handle with tooltipWanted_ set means "make it when first needed"; tooltipHandle()
    // does so with the new text.
    tooltipHandle_ = nullptr;
    tooltipText_ = composed;
    tooltipWanted_ = true;
}

// Makes the platform window at the first request, so windows the pointer does not rest on cost
// nothing. A windowless window has its host's handle as the tip's parent.
plat::Window vlWindow::tooltipHandle() {
    if (tooltipHandle_ != nullptr || !tooltipWanted_) return tooltipHandle_;
    plat::registerWindowClass(kTooltipClass, tooltipProc, false);
    plat::CreateParams p;
    p.className = kTooltipClass;
    // Shown with line feeds: the rule's returns break lines too.
    p.title = returnsToLineFeeds(tooltipText_);
    p.style = plat::ws::kTooltip;
    p.parent = drawingHandle();
    // After a failure tooltipWanted_ stays false until setTooltip is called with a title again;
    // even the same text then allows a new try.
    tooltipHandle_ = plat::createWindow(p);
    // One try: a window that cannot be made is not asked for again at every hover.
    if (tooltipHandle_ == nullptr) tooltipWanted_ = false;
    if (tooltipHandle_) sizeTip(tooltipHandle_, p.title);
    return tooltipHandle_;
}

// Without a stored title this ends in the removal branch of setTooltip, but the body is kept and
// appears once a title is set.
void vlWindow::setTooltipText(const char* body, bool force) {
    tooltipBody_ = returnsToLineFeeds(body ? body : "");
    auto it = titles().find(this);
    const std::string title = it != titles().end() ? it->second : std::string();
    setTooltip(title.c_str(), force);
}

void tooltipRelayMessage(vlWindow* window, uint32_t message) {
    Hover& h = hover();
    namespace m = plat::msg;
    if (message == m::kMouseMove) {
        // Moves inside the same window do not restart the delay, which counts from entering it.
        // After a tip was shown h.window is null, so the next move hides the tip and starts the
        // wait afresh.
        if (h.window != window) {
            hideShown();
            h.window = window;
            h.since = tipNowMs();
        }
    } else if (message == m::kMouseLeave || message == m::kLeftDown || message == m::kRightDown ||
               message == m::kLeftDoubleClick || message == m::kKeyDown) {
        hideShown();
        h.window = nullptr;
    }
}

// Handles one state per pass: a tip that is up, no window waited for, a delay still running, or a
// tip now due.
void tooltipIdle() {
    Hover& h = hover();
    const int64_t now = tipNowMs();
    // The loop sleeps at rest: the tip's next moment is asked for.
    if (h.shown) {
        if (now - h.shownAt > kTooltipAutoPopMs)
            hideShown();
        else
            wakeIdleWithin(h.shownAt + kTooltipAutoPopMs + 1 - now);
        return;
    }
    if (!h.window) return;
    if (now - h.since < kTooltipDelayMs) {
        // With 120 ms gone of the 500, a pass within 380 ms is asked for.
        wakeIdleWithin(h.since + kTooltipDelayMs - now);
        return;
    }
    plat::Window tip = h.window->tooltipHandle();
    if (!tip || !plat::isWindow(tip)) return;
    int x = 0, y = 0, w = 0, ht = 0;
    plat::cursorPosition(&x, &y);
    plat::windowBounds(tip, nullptr, nullptr, &w, &ht);
    // Right of and below the pointer, but 5 pixels inside the screen edge: at x = 1800 on a 1920
    // wide screen a tip 300 wide goes to 1615 rather than 1812.
    x = std::min(x + 12, plat::screenWidth() - w - 5);
    y = std::min(y + 16, plat::screenHeight() - ht - 5);
    plat::moveWindow(tip, x, y, w, ht);
    plat::showWindow(tip, true);
    plat::raiseWindow(tip);
    plat::updateWindow(tip);
    h.shown = tip;
    h.shownAt = now;
    // The wait is over; leaving the window set would bring the tip back as soon as it timed out.
    h.window = nullptr;
}

// ---- vlToolTipWindow ----

vlToolTipWindow* vlToolTipWindow::current() {
    return gCurrentToolTipWindow;
}

vlToolTipWindow::vlToolTipWindow(const vlRect& bounds, vlWindow* owner)
    : vlWindow(bounds, nullptr, "", false, true, false, false, false, false, false), owner_(owner) {
    // Kind and colour must be set before create(), which reads both for the platform window. The
    // newest tooltip window becomes the current one.
    setTooltipKind(true);
    setBackgroundColor(vlColor(65535, 65535, 52428, vlColor::kModelRGB), false);
    create();
    gCurrentToolTipWindow = this;
}

vlToolTipWindow::~vlToolTipWindow() {
    // A newer tooltip window may have taken the place already; it must not be cleared then.
    if (gCurrentToolTipWindow == this) gCurrentToolTipWindow = nullptr;
}

bool vlToolTipWindow::hasHiddenBody() const {
    return !showingBody_ && tooltipBody()[0] != 0;
}

void vlToolTipWindow::showFor(vlWindow* source, const char* title, const char* body, int x, int y,
                              bool withBody) {
    // Sizes the window to the text in view, places it 12 right of and 16 below the given point,
    // and limits it to the source's host window and then to the screen. The body is stored even
    // when only the title shows, since hasHiddenBody() and a later click depend on it.
    source_ = source;
    // Kept as texts only: this window draws them itself.
    titles()[this] = title ? title : "";
    tooltipBody_ = returnsToLineFeeds(body ? body : "");
    tooltipText_ = composeTooltip(titles()[this], tooltipBody_);
    showingBody_ = withBody;
    const std::string shown = withBody ? tooltipBody_ : returnsToLineFeeds(titles()[this]);
    vlDevice device(this, true);
    vlFont font(0);
    font.select(&device);
    // The 10 extra pixels are the 5 pixel inset that draw() leaves on either side; a hidden body
    // needs 10 more for the "?" strip.
    int w = device.textWidth(shown.c_str()) + 10;
    const int h = device.textHeight(shown.c_str()) + 5;
    if (hasHiddenBody()) w += 10;
    int px = x + 12, py = y + 16;
    if (source) {
        vlRect hr;
        source->hostWindow()->windowRect(&hr);
        px = std::min(px, hr.right() - 6 - w);
        py = std::min(py, hr.bottom() - 6 - h);
    }
    storeBounds(vlRect(px, py, px + w, py + h));
    if (handle()) plat::moveWindow(handle(), px, py, w, h);
    moveOnScreen(px, py);
    show();
    if (source) source->hostWindow()->markForRedraw();
    markForRedraw();
}

// Limits the right and lower edges to 5 pixels inside the screen: at x = 1800 a window 200 wide on
// a 1920 wide screen moves to 1715.
void vlToolTipWindow::moveOnScreen(int x, int y) {
    vlRect b;
    bounds(&b);
    const int w = b.width(), h = b.height();
    if (x + w > plat::screenWidth() - 5) x = plat::screenWidth() - 5 - w;
    if (y + h > plat::screenHeight() - 5) y = plat::screenHeight() - 5 - h;
    // The whole rectangle moves: the size stays.
    storeBounds(vlRect(x, y, x + w, y + h));
    if (handle()) plat::moveWindow(handle(), x, y, w, h);
}

bool vlToolTipWindow::draw(vlEvent&) {
    vlPaintDevice paint(this);
    // Everything is composed off screen and copied at the end, so half-drawn states do not show.
    vlOffscreenDevice off(this);
    drawBackground(off);
    vlRect r;
    clientRect(&r);
    vlFont font(0);
    font.select(&off);
    vlBrush text(32 * 257, 32 * 257, 32 * 257);
    text.select(&off);
    if (hasHiddenBody()) {
        vlBrush strip =
            onHelpMark_ ? vlBrush(200 * 257, 200 * 257, 160 * 257) : vlBrush(65535, 65535, 52428);
        off.fillRect(vlRect(0, 0, 10, r.bottom()), strip);
        off.drawText("?", vlRect(0, 0, 10, r.bottom()), 1);
        vlColor grey(128 * 257, 128 * 257, 128 * 257, vlColor::kModelRGB);
        vlPen pen(1, &grey);
        pen.select(&off);
        off.moveTo(10, 0);
        off.lineTo(10, r.bottom());
        // The text starts right of the strip; showFor() widened the window by the same 10 pixels.
        r.setLeft(r.left() + 10);
    }
    r.inset(5, 5);
    const std::string shown = showingBody_
                                  ? tooltipBody_
                                  : returnsToLineFeeds(titles().count(this) ? titles()[this] : "");
    off.drawText(shown.c_str(), r, 0);
    off.copyTo(&paint);
    return false;
}

bool vlToolTipWindow::onMouseMove(vlEvent& event) {
    // The strip covers x 0 to 9 and its dividing line lies at 10, hence 11.
    onHelpMark_ = hasHiddenBody() && event.point.x() < 11;
    markForRedraw();
    return true;
}

bool vlToolTipWindow::onMouseUp(vlEvent&) {
    if (tooltipBody()[0] != 0) {
        vlRect b;
        bounds(&b);
        // A copy is needed: showFor() writes to titles()[this], the very string this text comes
        // from.
        const std::string title = titles().count(this) ? titles()[this] : "";
        // Subtracting 12 and 16 cancels the offset showFor() adds, so the window grows from its
        // present corner: a left edge of 200 goes in as 188 and comes out as 200.
        showFor(source_, title.c_str(), tooltipBody_.c_str(), b.left() - 12, b.top() - 16, true);
    }
    return true;
}
