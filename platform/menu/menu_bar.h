#pragma once

#include <cstdint>

#include "platform/menu/menu.h"
#include "platform/window/message.h"

namespace plat {

// The menu bar a frame window shows along its top edge, and the drop-down menus opened from it
// or as popups. Menus open without a loop of their own: their windows take the mouse capture, and
// the program's message loop hands key messages to translateMenuKey first, so that Alt with a
// mnemonic opens a menu and the arrows, Return and Escape move in an open one. The chosen item's
// id is posted to the owner window as kCommand (wParam: the id in the low 16 bits, high word 0).

constexpr int kMenuBarHeight = 20;

// Gives a top-level window its menu bar (null takes it away). The bar is drawn by a child window
// along the top edge; the menu stays the caller's to destroy.
bool setWindowMenu(Window frame, Menu bar);
Menu windowMenu(Window frame);
Window menuBarWindow(Window frame);
// Redraws the bar after its items changed.
void drawMenuBar(Window frame);
// Fits the bar to the frame's width; the frame's area below it (the whole frame without a bar).
void layoutMenuBar(Window frame, int* x, int* y, int* width, int* height);

// Opens a popup menu with its top left at a screen point; the choice goes to the owner.
bool trackPopupMenu(Menu menu, int screenX, int screenY, Window owner);
// Handles a key message for the menus; true when the menus took it and the loop must drop it.
bool translateMenuKey(const Message& message);
// Closes every open menu without a choice.
void endMenu();
bool isMenuOpen();

// Where things are, for tests that click: a bar item in the bar window's coordinates, the open
// drop-down at a depth (0 the first) and one of its items in that window's coordinates.
bool menuBarItemRect(Window frame, int position, int* left, int* top, int* right, int* bottom);
Window openPopupWindow(int depth);
Menu openPopupMenu(int depth);
bool popupItemRect(int depth, int position, int* left, int* top, int* right, int* bottom);
// The highlighted item of the open drop-down at a depth, and of the bar; -1 for none.
int popupHotItem(int depth);
int menuBarHotItem();

}  // namespace plat
