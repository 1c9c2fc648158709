/*
 * Paints and runs one window for two uses: a modal About window that a click closes, and a
 * start-up splash that a clock closes. The constructor paints emblem and texts once into a
 * background picture and lays a scrolling licence list over its lower part, so later drawing only
 * puts the background back. The splash flag, fixed at construction, decides whether the closing
 * hint is painted and whether a click ends the run. The splash has no modal run, so its opener
 * pumps messages itself and hands a quit on to the main loop.
 */
#include "app/dialogs/lumi_about_dialog.h"

#include <chrono>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "app/dialogs/licence_table.h"
#include "platform/version.h"
#include "platform/window/native_window.h"
#include "toolkit/controls/vl_text_list.h"
#include "toolkit/vl_device.h"
#include "toolkit/vl_draw_object.h"
#include "toolkit/vl_event.h"
#include "toolkit/vl_loop.h"
#include "toolkit/vl_picture.h"

namespace {

// The texts start to the right of the emblem, whose widest bar ends at x = 112, and the list
// starts under the painted heading, whose box ends at y = 168. Picture and controls are placed
// separately, so a change to one layout needs the other checked.
constexpr int kTextLeft = 140;
constexpr int kListTop = 170;

// Widens 8-bit parts to 16 bits: 257 is 65535 / 255, so 0 stays 0 and 255 becomes exactly 65535.
// Arguments must lie in 0 to 255, or the cast wraps.
vlColor rgb(int r, int g, int b) {
    return vlColor(static_cast<uint16_t>(r * 257), static_cast<uint16_t>(g * 257),
                   static_cast<uint16_t>(b * 257), vlColor::kModelRGB);
}

std::string versionLine() {
    const plat::ProgramVersion v = plat::programVersion();
    return "Version " + std::to_string(v.major) + "." + std::to_string(v.minor);
}

// The window's picture: a pale sky fading down to blue-grey; at the left a faceted emblem, an
// extruded "F" seen from the front with its bevel facets in three shades; at the right the name,
// version and licence. The texts are part of the picture, so that a click on them is a click in
// the window itself.
vlPicture* aboutPicture(int width, int height, bool splash) {
    auto* picture = new vlPicture(width, height);
    // Without pixels there is nothing to paint on, so the picture goes back as it is.
    if (!picture->hasPixels()) return picture;
    for (int y = 0; y < height; ++y) {
        // t runs from 0 at the top to just under 1: the first row is (0.98, 0.98, 0.99), and the
        // last of 300 rows, with t about 0.997, is close to (0.84, 0.88, 0.94).
        const float t = static_cast<float>(y) / static_cast<float>(height);
        const vlFloatColor row{0.98f - 0.14f * t, 0.98f - 0.10f * t, 0.99f - 0.05f * t, 1.0f};
        for (int x = 0; x < width; ++x)
            picture->setPixel(x, y, row);
    }
    vlDevice device(picture);
    auto facet = [&](std::initializer_list<vlPoint> points, const vlColor& color) {
        const std::vector<vlPoint> list(points);
        device.fillRegion(vlRegion(list.data(), static_cast<int>(list.size())), vlBrush(color));
    };
    const vlColor front = rgb(46, 92, 168), top = rgb(120, 170, 235), side = rgb(24, 50, 100);
    struct Bar {
        int left, top, right, bottom;
    };
    // The upright and the two arms of the "F". Facets are 8 pixels deep, so a bar must be more
    // than 16 wide and high to keep a front face: the upright, 24 wide, keeps x = 38 to 46.
    for (const Bar& b : {Bar{30, 24, 54, 150}, Bar{54, 24, 112, 48}, Bar{54, 78, 96, 100}}) {
        facet(
            {{b.left, b.top}, {b.right, b.top}, {b.right - 8, b.top + 8}, {b.left + 8, b.top + 8}},
            top);
        facet({{b.right, b.top},
               {b.right, b.bottom},
               {b.right - 8, b.bottom - 8},
               {b.right - 8, b.top + 8}},
              side);
        facet({{b.left + 8, b.top + 8},
               {b.right - 8, b.top + 8},
               {b.right - 8, b.bottom - 8},
               {b.left + 8, b.bottom - 8}},
              front);
    }
    struct Line {
        int top, bottom, pixels;
        bool bold;
        plat::Rgb color;
        std::string text;
    };
    const plat::Rgb ink{20, 30, 50}, title{24, 50, 100};
    // The boxes follow one another without overlapping, and the last ends at 134, above the list
    // heading at 150. A longer or larger text has to fit between those limits.
    const std::vector<Line> lines = {
        {14, 56, 32, true, title, "Facetforge"},
        {58, 76, 14, false, ink, versionLine()},
        {82, 98, 12, false, ink, "Builds, animates and renders 3D text and logos."},
        {102, 134, 12, false, ink,
         std::string("Licence: ") + kProgramLicence +
             ". It comes with no warranty; you may share and change it under the terms of that "
             "licence."},
    };
    for (const Line& line : lines) {
        device.setTextFont(plat::FontChoice{"Sans", line.pixels, line.bold, false});
        device.setTextBrush(line.color);
        device.drawTextInRect(line.text.c_str(),
                              vlRect(kTextLeft, line.top, width - 16, line.bottom), 0, true);
    }
    device.setTextFont(plat::FontChoice{"Sans", 13, true, false});
    device.setTextBrush(ink);
    device.drawTextInRect("Libraries and their licences:", vlRect(16, 150, 400, 168), 0, true);
    // A click does not close the splash, so the hint is left out there.
    if (!splash) {
        device.setTextFont(plat::FontChoice{"Sans", 11, false, false});
        device.drawTextInRect("Click outside the list to close.", vlRect(410, 152, width - 16, 168),
                              0, true);
    }
    return picture;
}

// The steady clock does not jump when the system time is changed. The cast drops the fraction, so
// 10.9 seconds reads as 10.
int64_t steadySeconds() {
    using namespace std::chrono;
    return duration_cast<seconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

LumiAboutDialog::LumiAboutDialog(const vlRect& bounds, const char* name, bool splash)
    : LumiDialog(bounds, name), splash_(splash) {
    create();
    setBackgroundColor(rgb(238, 238, 238), false);
    // The picture takes the size of the bounds so that it fills the window. splash_ is already set
    // by the initializer list when it is read here.
    setBackgroundPicture(aboutPicture(bounds.width(), bounds.height(), splash_));
    // The one control: the licence table scrolls, and a click in it does not close the window.
    controls_[0] = std::make_unique<vlTextList>(
        vlRect(16, kListTop, bounds.width() - 16, bounds.height() - 12), this, 1,
        licenceTableLines());
}

LumiAboutDialog::~LumiAboutDialog() {
    // The picture goes first, then the controls, then (in the base) the window.
    setBackgroundPicture(nullptr);
    // Reverse order of making; resetting an empty slot does nothing.
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it)
        it->reset();
}

// Null for an index outside 0 to 14 and also for a slot never filled; the constructor fills only
// slot 0. The dialog keeps ownership of what it returns.
vlWindow* LumiAboutDialog::control(int index) const {
    if (index < 0 || index >= kControlCount) return nullptr;
    return controls_[static_cast<size_t>(index)].get();
}

bool LumiAboutDialog::draw(vlEvent&) {
    vlPaintDevice device(this);
    drawBackground(device);
    return false;
}

// Only the About window is run modally, so only there is a run to end.
bool LumiAboutDialog::onMouseUp(vlEvent&) {
    if (!splash_) endRun();
    return false;
}

void showAboutWindow() {
    auto about = std::make_unique<LumiAboutDialog>(
        vlRect(0, 0, LumiAboutDialog::kWidth, LumiAboutDialog::kHeight), "", false);
    about->runModal();
    // The frame is looked up after the run, and the focus is left alone when no window object
    // belongs to the handle.
    if (vlWindow* frame = vlWindow::fromHandle(frameWindowHandle())) frame->takeFocus(nullptr);
}

void showStartupSplash(int64_t (*secondsNow)()) {
    if (!secondsNow) secondsNow = steadySeconds;
    auto splash = std::make_unique<LumiAboutDialog>(
        vlRect(0, 0, LumiAboutDialog::kWidth, LumiAboutDialog::kHeight), "", true);
    splash->show();
    splash->redrawTree(true);
    bool quitSeen = false;
    int quitCode = 0;
    // Counted in whole seconds: opened at 10.9, the count reads 10 and the loop ends when it
    // reaches 12, after 1.1 seconds.
    const int64_t until = secondsNow() + 2;
    while (secondsNow() < until) {
        plat::Message m;
        // Empties the queue before each repaint. Once a quit is seen nothing more is taken, so
        // later messages stay queued for the main loop.
        while (!quitSeen && plat::peekMessage(&m, true)) {
            if (m.message == plat::msg::kQuit) {
                quitSeen = true;
                quitCode = static_cast<int>(static_cast<int64_t>(m.wParam));
                break;
            }
            plat::dispatchMessage(m);
        }
        splash->redrawTree(false);
        // After a quit the queue is no longer read here, so a plain sleep paces the loop instead
        // of a wait for messages.
        if (quitSeen)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        else
            plat::waitMessage(10);
    }
    splash->hide();
    splash.reset();
    // The quit belongs to the main loop, which has not started yet.
    if (quitSeen) plat::postQuitMessage(quitCode);
}
