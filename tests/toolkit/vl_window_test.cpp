/*
 * Exercises the toolkit's window class on top of the platform layer: input decoding, creation and
 * deletion, geometry, redraw order and backgrounds. Injected keys and mouse events wait in a queue
 * and reach the windows when dispatchQueued runs; RecordingWindow keeps the handler calls as
 * strings in calls, or in a log shared between windows where their order matters. Backgrounds are
 * checked by reading pixels from the top window's surface. A window needs a successful create
 * before it has a handle to inject into or a surface to read.
 */
#include "toolkit/vl_window.h"

#include <gtest/gtest.h>

#include "core/alert_message.h"
#include "platform/window/native_window.h"
#include "tests/toolkit/vl_test_support.h"
#include "toolkit/vl_loop.h"
#include "toolkit/vl_picture.h"

namespace {

// Input state outlives a single test, so it is reset before each one lest a held key or button
// carry over. TearDown drains events still queued after the test body's own windows have been
// destroyed.
class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override { plat::resetInputState(); }
    void TearDown() override { dispatchQueued(); }
};

TEST_F(WindowTest, KeysAreDecodedToToolkitCodesByWindowKind) {
    struct Case {
        const char* what;
        bool mdi;
        bool control;
        uint32_t key;
        const char* text;
        std::vector<std::string> expected;
    };
    // Several keys come as 1000 plus a code: a plain 5 is 53 and Control+5 is 1053. Control+A
    // comes as 97, the letter a, and not as the character 1 in its text. Tab differs by window
    // kind: a document window gets 105 after the usual 1009.
    const std::vector<Case> cases = {
        {"Tab, ordinary", false, false, plat::key::kTab, "\t", {"key 1009"}},
        {"Tab, document", true, false, plat::key::kTab, "\t", {"key 1009", "key 105"}},
        {"Control+5, ordinary", false, true, plat::key::kDigit0 + 5, "", {"key 1053"}},
        {"Control+5, document", true, true, plat::key::kDigit0 + 5, "", {"key 1053"}},
        {"5 alone", false, false, plat::key::kDigit0 + 5, "5", {"key 53"}},
        {"Control+A", false, true, plat::key::kLetterA, "\x01", {"key 97"}},
        {"keypad * with Control", false, true, plat::key::kKeypadMultiply, "", {"key 1106"}},
        {"Delete", false, false, plat::key::kDelete, "\x7f", {"key 1046"}},
    };
    for (const Case& c : cases) {
        RecordingWindow w(vlRect(0, 0, 100, 100), nullptr, false, c.mdi);
        ASSERT_EQ(w.create(), 0);
        w.takeFocus(nullptr);
        if (c.control) plat::injectKey(plat::key::kControl, true, "");
        plat::injectKey(c.key, true, c.text);
        plat::injectKey(c.key, false, "");
        if (c.control) plat::injectKey(plat::key::kControl, false, "");
        dispatchQueued();
        std::vector<std::string> keys;
        for (const auto& s : w.calls)
            if (s.rfind("key ", 0) == 0) keys.push_back(s);
        EXPECT_EQ(keys, c.expected) << c.what;
    }
}

TEST_F(WindowTest, MouseMessagesCarryTheirPoints) {
    RecordingWindow w(vlRect(0, 0, 100, 100), nullptr);
    ASSERT_EQ(w.create(), 0);
    plat::Window h = w.handle();
    // A double click carries the point of the button-up before it; a wheel notch away from the
    // user scrolls by -1.
    plat::injectButton(h, 10, 10, 1, true);
    plat::injectButton(h, 11, 11, 1, false);
    plat::injectButton(h, 12, 11, 1, true);
    plat::injectButton(h, 12, 11, 1, false);
    plat::injectWheel(h, 50, 50, 1);
    dispatchQueued();
    const std::vector<std::string> expected = {"down 10,10", "up 11,11", "dbl 11,11", "up 12,11",
                                               "wheel 0,-1"};
    EXPECT_EQ(w.calls, expected);

    // Leaving reports a move at (-100, -100), unless a button is held.
    w.calls.clear();
    // The first leave finds no button down and is reported; the second falls between a press and
    // its release and is not, so the count stays at 1.
    plat::injectMouseLeave(h);
    dispatchQueued();
    plat::injectButton(h, 5, 5, 1, true);
    plat::injectMouseLeave(h);
    dispatchQueued();
    plat::injectButton(h, 5, 5, 1, false);
    dispatchQueued();
    EXPECT_EQ(w.calls.front(), "move -100,-100");
    EXPECT_EQ(std::count(w.calls.begin(), w.calls.end(), "move -100,-100"), 1);
}

TEST_F(WindowTest, CommandsFromTheProgramAndAltSpace) {
    RecordingWindow w(vlRect(0, 0, 10, 10), nullptr);
    ASSERT_EQ(w.create(), 0);
    const int64_t lParam = kCommandFromProgram | 5;
    int32_t result = 1;
    EXPECT_FALSE(dispatchEvent(&w, plat::msg::kCommand, 42, lParam, &result));
    EXPECT_EQ(w.calls.back(), "cmd 42=5");
    EXPECT_FALSE(dispatchEvent(&w, plat::msg::kSysCommand, 0xF100, 32, &result));
    // A command with id 0 reaches no handler.
    w.calls.clear();
    // True means the event was not taken, where the command that reached the handler gave false.
    EXPECT_TRUE(dispatchEvent(&w, plat::msg::kCommand, 0, lParam, &result));
    EXPECT_TRUE(w.calls.empty());
    w.sendCommand(7, 3, 22);
    EXPECT_EQ(w.calls.back(), "cmd 7=3");
}

// recordAlert is a free function without access to a test's locals, so the messages gather here
// and the test clears them before it counts.
std::vector<std::string> gAlerts;
void recordAlert(const char* text, vlWindow*) {
    gAlerts.push_back(text);
}

TEST_F(WindowTest, SecondCreateIsRefusedAndTheFirstWindowKept) {
    setAlertMessageHandler(recordAlert);
    gAlerts.clear();
    RecordingWindow w(vlRect(0, 0, 10, 10), nullptr);
    ASSERT_EQ(w.create(), 0);
    plat::Window first = w.handle();
    EXPECT_EQ(w.create(), -1);
    EXPECT_EQ(w.handle(), first);
    EXPECT_TRUE(plat::isWindow(first));
    ASSERT_EQ(gAlerts.size(), 1u);
    EXPECT_EQ(gAlerts[0], "Double create!");
    setAlertMessageHandler(nullptr);
}

TEST_F(WindowTest, DeletingAParentDetachesItsChildren) {
    // The parent is on the heap so that it can go while the child, a local, lives on and can be
    // asked afterwards.
    auto* parent = new RecordingWindow(vlRect(0, 0, 100, 100), nullptr);
    ASSERT_EQ(parent->create(), 0);
    RecordingWindow child(vlRect(5, 5, 20, 20), parent);
    ASSERT_EQ(child.create(), 0);
    delete parent;
    EXPECT_EQ(child.parent(), nullptr);
    // Its platform window went with the parent's; the object knows it.
    EXPECT_EQ(child.handle(), nullptr);
    EXPECT_EQ(child.hostWindow(), &child);
}

TEST_F(WindowTest, HostsAndGeometry) {
    RecordingWindow doc(vlRect(100, 100, 500, 400), nullptr, false, true);
    ASSERT_EQ(doc.create(), 0);
    RecordingWindow panel(vlRect(10, 20, 210, 220), &doc);
    ASSERT_EQ(panel.create(), 0);
    RecordingWindow control(vlRect(5, 6, 25, 22), &panel, true);
    ASSERT_EQ(control.create(), 0);
    EXPECT_EQ(control.hostWindow(), &doc);
    EXPECT_EQ(doc.hostWindow(), &doc);
    vlRect r;
    control.boundsInHost(&r, false);
    // Offsets add up on the way to the host, whose own screen position is left out: 10 + 5 = 15
    // and 20 + 6 = 26.
    EXPECT_EQ(r.left(), 15);
    EXPECT_EQ(r.top(), 26);
    // In the document the control covers 15,26 to 35,42, so this point lies in it as well; the
    // answer is still the panel, from childAt and deepestChildAt alike. The point 300,250 is
    // outside the panel, where childAt gives null but deepestChildAt the window it began with.
    EXPECT_EQ(doc.childAt(16, 27), &panel);
    EXPECT_EQ(doc.childAt(300, 250), nullptr);
    // Windows with their own platform windows are found through them, level by level.
    EXPECT_EQ(deepestChildAt(&doc, 16, 27), &panel);
    EXPECT_EQ(deepestChildAt(&doc, 300, 250), &doc);

    // moveTo changes only the left and top of the bounds; setBounds of a top-level window
    // does not move it.
    control.moveTo(50, 60);
    control.bounds(&r);
    // Right and bottom keep the 25 and 22 given at construction although the left and top are now
    // 50 and 60, so after a move the width cannot be read as right less left.
    EXPECT_EQ(r.right(), 25);
    EXPECT_EQ(r.bottom(), 22);
    int x = 0, y = 0;
    plat::windowBounds(doc.handle(), &x, &y, nullptr, nullptr);
    doc.setBounds(vlRect(0, 0, 10, 10));
    int x2 = 0, y2 = 0;
    plat::windowBounds(doc.handle(), &x2, &y2, nullptr, nullptr);
    EXPECT_EQ(x, x2);
    EXPECT_EQ(y, y2);
}

TEST_F(WindowTest, RedrawPaintsFlaggedWindowsChildrenFirst) {
    std::vector<std::string> log;
    RecordingWindow top(vlRect(0, 0, 100, 100), nullptr);
    top.setName("top");
    ASSERT_EQ(top.create(), 0);
    RecordingWindow a(vlRect(0, 0, 50, 50), &top, true);
    a.setName("a");
    RecordingWindow b(vlRect(50, 0, 100, 50), &top, true);
    b.setName("b");
    a.create();
    b.create();
    for (RecordingWindow* w : {&top, &a, &b})
        w->shared = &log;
    // This first pass paints whatever creation left flagged, and the log is then emptied, so that
    // what follows shows just the effect of each request.
    top.redrawTree(false);
    log.clear();

    b.requestRedraw();
    top.redrawTree(false);
    EXPECT_EQ(log, std::vector<std::string>{"b:draw"});

    log.clear();
    // A request on the parent paints its children too, and before it, while the request on b left
    // top and a alone.
    top.requestRedraw();
    top.redrawTree(false);
    EXPECT_EQ(log, (std::vector<std::string>{"a:draw", "b:draw", "top:draw"}));
}

TEST_F(WindowTest, BackgroundsFillGreyOrRunTheAncestorsPicture) {
    RecordingWindow top(vlRect(0, 0, 60, 40), nullptr);
    ASSERT_EQ(top.create(), 0);
    RecordingWindow pane(vlRect(0, 0, 60, 40), &top, true);
    auto* picture = new vlPicture(60, 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) {
            // Each pixel's colour tells its place: red is x times 4 and green y times 6, at most
            // 236 and 234, so both fit a byte.
            uint8_t* p = picture->pixels() + (y * 60 + x) * 4;
            p[0] = static_cast<uint8_t>(x * 4);
            p[1] = static_cast<uint8_t>(y * 6);
            p[2] = 7;
        }
    pane.setBackgroundPicture(picture);
    // The control begins at 10,5, so surface pixel 12,7 is its own 2,2. The pane's picture there
    // is 12 * 4 = 48 and 7 * 6 = 42; a picture started afresh at the control's corner would give 8
    // and 12.
    RecordingWindow control(vlRect(10, 5, 30, 25), &pane, true);
    pane.create();
    control.create();
    top.markTreeForRedraw();
    top.redrawTree(false);
    plat::Surface* s = plat::windowSurface(top.handle());
    ASSERT_NE(s, nullptr);
    // The control shows the pane's picture at its own place, not a flat colour.
    EXPECT_EQ(s->pixel(12, 7), (plat::Rgb{48, 42, 7}));
    // Off the pane's picture nothing is left of the grey 140 below it.
    RecordingWindow plain(vlRect(0, 0, 8, 8), nullptr);
    ASSERT_EQ(plain.create(), 0);
    plain.redrawTree(true);
    EXPECT_EQ(plat::windowSurface(plain.handle())->pixel(3, 3), (plat::Rgb{140, 140, 140}));
}

// A background picture by bitmap id is that resource, drawn at the window's corner; a picture
// set directly clears the id, and id 0 leaves none.
TEST_F(WindowTest, ABackgroundPictureIdShowsThatResource) {
    constexpr int kPlaceholder = 28100;
    const vlPicture resource(kPlaceholder);
    // Asserted, not just expected, since the pixels are read directly further down, at column 20
    // of row 20.
    ASSERT_TRUE(resource.hasPixels());
    RecordingWindow top(vlRect(0, 0, 80, 60), nullptr);
    top.setBackgroundPictureId(kPlaceholder);
    ASSERT_NE(top.backgroundPicture(), nullptr);
    EXPECT_EQ(top.backgroundPictureId(), kPlaceholder);
    EXPECT_EQ(top.backgroundPicture()->resourceId(), kPlaceholder);
    ASSERT_EQ(top.create(), 0);
    top.redrawTree(true);
    plat::Surface* s = plat::windowSurface(top.handle());
    ASSERT_NE(s, nullptr);
    const uint8_t* expected = resource.pixels() + (20 * resource.width() + 20) * 4;
    EXPECT_EQ(s->pixel(20, 20), (plat::Rgb{expected[0], expected[1], expected[2]}));

    top.setBackgroundPicture(new vlPicture(4, 4));
    EXPECT_EQ(top.backgroundPictureId(), 0);
    top.setBackgroundPictureId(0);
    EXPECT_EQ(top.backgroundPicture(), nullptr);
}

}  // namespace

namespace {

// A window whose creation handler refuses, as one whose resources could not be made.
class RefusingWindow : public RecordingWindow {
  public:
    using RecordingWindow::RecordingWindow;
    // The -1 set as the event's result is what create hands back to its caller.
    bool onCreate(vlEvent& e) override {
        e.setResult(-1);
        return false;
    }
};

TEST(WindowCreateTest, AFailedCreateReportsFailureAndLeavesNoWindow) {
    RefusingWindow w(vlRect(0, 0, 10, 10), nullptr);
    EXPECT_EQ(w.create(), -1);
    EXPECT_EQ(w.handle(), nullptr);
    EXPECT_FALSE(w.isCreated());
    // A windowless window has nothing to make and is created at once, hidden when asked.
    vlWindow ghost(vlRect(0, 0, 5, 5), nullptr, "g", false, false, false, true, false, false,
                   false);
    EXPECT_EQ(ghost.create(), 0);
    EXPECT_TRUE(ghost.isHidden());
}

}  // namespace
