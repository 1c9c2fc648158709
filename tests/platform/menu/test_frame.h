/*
 * Builds a live frame window with a menu bar and a document client, and offers helpers that inject
 * keys and mouse input the way a user produces them. Input is injected first, and pump() then
 * carries it through the menus and the window procedures, so results can be checked only after
 * pumping. The window procedure is a plain function and finds the fixture through current(), which
 * holds a single pointer: one TestFrame may live at a time. What the frame receives is collected
 * in vectors that tests read and clear.
 */
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/menu/mdi_client.h"
#include "platform/menu/menu.h"
#include "platform/menu/menu_bar.h"
#include "platform/window/native_window.h"

// A frame window with a menu bar and a document client, as the application makes it, recording
// the menu notices and commands it receives.
struct TestFrame {
    // Menu ids: File (&New 11, &Open 12, separator, Recent submenu with 21 and 22, E&xit 19),
    // &Edit (&Undo 31 grayed, &Redo 32, Cu&t 33 disabled), &Window (&About 41), documents
    // from 51.
    static constexpr int kFirstDocument = 51;

    plat::Window frame = nullptr;
    plat::Window client = nullptr;
    plat::Menu bar = nullptr;
    // These menus hang under bar, recentMenu by way of fileMenu, so destroying bar ends them all.
    // The handles are kept for comparing with the menu that is open.
    plat::Menu fileMenu = nullptr;
    plat::Menu recentMenu = nullptr;
    plat::Menu editMenu = nullptr;
    plat::Menu windowMenu = nullptr;
    // Command ids in order of arrival, so a test can also see that a command came only once.
    std::vector<int> commands;
    std::vector<plat::Menu> initMenus;
    std::vector<plat::Menu> initPopups;

    // The function-local static gives all test files that include this header the same pointer,
    // with no separate definition in a source file.
    static TestFrame*& current() {
        static TestFrame* f = nullptr;
        return f;
    }

    // Recording does not consume a message: everything still goes on to defFrameProc. Messages
    // that arrive while createWindow is running are not recorded, because f->frame is still null
    // then, and neither are those of another window made from the same class.
    static int64_t frameProc(plat::Window w, uint32_t message, uint64_t wParam, int64_t lParam) {
        TestFrame* f = current();
        if (f && w == f->frame) {
            // Only the low 16 bits of wParam are taken as the command id.
            if (message == plat::msg::kCommand) f->commands.push_back(int(wParam & 0xFFFF));
            if (message == plat::msg::kInitMenu)
                f->initMenus.push_back(reinterpret_cast<plat::Menu>(wParam));
            if (message == plat::msg::kInitMenuPopup)
                f->initPopups.push_back(reinterpret_cast<plat::Menu>(wParam));
        }
        // The client is null until the constructor has made it, and messages may come before that.
        return plat::defFrameProc(w, f ? f->client : nullptr, message, wParam, lParam);
    }

    static int64_t docProc(plat::Window w, uint32_t message, uint64_t wParam, int64_t lParam) {
        return plat::defMdiChildProc(w, message, wParam, lParam);
    }

    TestFrame() {
        // Set before any window is made, since frameProc can already run inside createWindow.
        current() = this;
        plat::registerWindowClass("testFrame", frameProc, false);
        plat::registerWindowClass("testDoc", docProc, false);
        bar = plat::createMenu();
        fileMenu = plat::createPopupMenu();
        plat::appendMenu(fileMenu, 0, 11, "&New\tCtrl+N");
        plat::appendMenu(fileMenu, 0, 12, "&Open...");
        plat::appendMenu(fileMenu, plat::mf::kSeparator, 0, "");
        recentMenu = plat::createPopupMenu();
        plat::appendMenu(recentMenu, 0, 21, "&1 first");
        plat::appendMenu(recentMenu, 0, 22, "&2 second");
        plat::appendMenu(fileMenu, plat::mf::kPopup, 0, "&Recent", recentMenu);
        plat::appendMenu(fileMenu, 0, 19, "E&xit");
        editMenu = plat::createPopupMenu();
        plat::appendMenu(editMenu, plat::mf::kGrayed, 31, "&Undo");
        plat::appendMenu(editMenu, 0, 32, "&Redo");
        plat::appendMenu(editMenu, plat::mf::kDisabled, 33, "Cu&t");
        windowMenu = plat::createPopupMenu();
        plat::appendMenu(windowMenu, 0, 41, "&About");
        plat::appendMenu(bar, plat::mf::kPopup, 0, "&File", fileMenu);
        plat::appendMenu(bar, plat::mf::kPopup, 0, "&Edit", editMenu);
        plat::appendMenu(bar, plat::mf::kPopup, 0, "&Window", windowMenu);

        plat::CreateParams p;
        p.className = "testFrame";
        p.title = "frame";
        p.style = plat::ws::kCaption | plat::ws::kResizable;
        p.x = 40;
        p.y = 30;
        p.width = 640;
        p.height = 480;
        frame = plat::createWindow(p);
        plat::setWindowMenu(frame, bar);
        // The client is handed windowMenu and the first document id. 51 lies above the menus' own
        // ids, 11 to 41, so the two ranges do not meet.
        client = plat::createMdiClient(frame, windowMenu, kFirstDocument, 3244);
        plat::showWindow(frame, true);
        plat::setFocus(frame);
        // Showing and focusing the frame can leave messages and notices behind; they are handled
        // and forgotten here so that a test starts with empty records.
        pump();
        clear();
    }

    // The order matters: an open menu is ended while its frame still exists, and the last messages
    // are pumped while the window classes are registered. current() is reset at the end because
    // frameProc reads the fixture through it.
    ~TestFrame() {
        plat::endMenu();
        plat::destroyWindow(frame);
        plat::destroyMenu(bar);
        pump();
        plat::unregisterWindowClass("testFrame");
        plat::unregisterWindowClass("testDoc");
        plat::resetInputState();
        current() = nullptr;
    }

    void clear() {
        commands.clear();
        initMenus.clear();
        initPopups.clear();
    }

    plat::Window document(const std::string& title, int x = plat::kMdiDefaultPosition,
                          int y = plat::kMdiDefaultPosition, int width = 200, int height = 150) {
        plat::CreateParams p;
        p.className = "testDoc";
        p.title = title;
        p.style = plat::ws::kCaption;
        p.x = x;
        p.y = y;
        p.width = width;
        p.height = height;
        return plat::createMdiChild(client, p);
    }

    // The program's loop: menu keys first, then the window procedures.
    static void pump() {
        plat::Message m;
        // Runs until the queue is empty and does not wait for more, so input still on its way from
        // a server needs another call.
        while (plat::peekMessage(&m, true)) {
            // A key the menus take is not dispatched; otherwise a letter that chooses an item
            // would also reach the focused window.
            if (plat::translateMenuKey(m)) continue;
            plat::dispatchMessage(m);
        }
    }

    // Only the press carries the text; the release is sent with none.
    static void key(uint32_t keyNumber, const std::string& text = "") {
        plat::injectKey(keyNumber, true, text);
        plat::injectKey(keyNumber, false, "");
        pump();
    }

    // Alt goes down first and comes up last, so the key is pressed and released while Alt is held.
    // All four events are injected before the one pump.
    static void altKey(uint32_t keyNumber) {
        plat::injectKey(plat::key::kAlt, true, "");
        plat::injectKey(keyNumber, true, "");
        plat::injectKey(keyNumber, false, "");
        plat::injectKey(plat::key::kAlt, false, "");
        pump();
    }

    // Centre of a bar item, in the bar window's coordinates.
    void barItemCentre(int position, int* x, int* y) const {
        int l = 0, t = 0, r = 0, b = 0;
        EXPECT_TRUE(plat::menuBarItemRect(frame, position, &l, &t, &r, &b));
        *x = (l + r) / 2;
        *y = (t + b) / 2;
    }

    // Depth 0 is the drop-down opened from the bar. The point is in that popup window's own
    // coordinates, as the inject calls need it.
    static void popupItemCentre(int depth, int position, int* x, int* y) {
        int l = 0, t = 0, r = 0, b = 0;
        EXPECT_TRUE(plat::popupItemRect(depth, position, &l, &t, &r, &b));
        *x = (l + r) / 2;
        *y = (t + b) / 2;
    }

    // Presses on a bar item, then releases on an item of the drop-down it opened.
    void clickBarThenItem(int barPosition, int itemPosition) {
        // The bar is a window of its own, so the click on it goes there and not to the frame.
        const plat::Window barWindow = plat::menuBarWindow(frame);
        int x = 0, y = 0;
        barItemCentre(barPosition, &x, &y);
        plat::injectButton(barWindow, x, y, 1, true);
        plat::injectButton(barWindow, x, y, 1, false);
        pump();
        const plat::Window popup = plat::openPopupWindow(0);
        // A failed ASSERT leaves only this helper, not the test that called it, so the caller
        // still has to check the outcome itself.
        ASSERT_NE(popup, nullptr);
        popupItemCentre(0, itemPosition, &x, &y);
        // The pointer is moved onto the item before the press, as a real mouse would arrive there.
        plat::injectMouseMove(popup, x, y);
        plat::injectButton(popup, x, y, 1, true);
        plat::injectButton(popup, x, y, 1, false);
        pump();
    }
};
