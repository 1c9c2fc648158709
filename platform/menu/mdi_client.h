#pragma once

#include <cstdint>
#include <vector>

#include "platform/menu/menu.h"
#include "platform/window/native_window.h"

namespace plat {

// The client window of a frame that holds its document windows as child windows: one of them is
// active, one may fill the client (maximised, the menu bar stays as it is), others may be reduced
// to small strips along the bottom; cascade, tile and arrange place them. The window menu lists
// the documents after its own items, below a separator, with command ids from the first child
// id upward in the order the documents were made, the active one checked.

// A child window made in the client by other means (createWindow with the client as parent)
// joins the documents the next time the client looks at its list.

// Creates the client inside the frame, below its menu bar. windowMenu may be null.
Window createMdiClient(Window frame, Menu windowMenu, int firstChildId, int id);
bool isMdiClient(Window window);

// A document window: a visible child of the client of the given class, title and size, placed
// where the next cascade step falls when x and y are kMdiDefaultPosition; it becomes active.
constexpr int kMdiDefaultPosition = -32768;
Window createMdiChild(Window client, const CreateParams& params);
// Destroys a document window; the next one in the list becomes active.
void mdiDestroy(Window client, Window child);
// The documents in the order they were made (the window menu's order).
std::vector<Window> mdiChildren(Window client);

// Makes a document the active one: raised, focused, kActivate (wParam 1) to it and (wParam 0) to
// the one before; a maximised active document hands its state to the new one.
void mdiActivate(Window client, Window child);
Window mdiActiveChild(Window client, bool* maximized = nullptr);
// A click or the keyboard focus in a window: the document that holds it (the window itself or
// one of its ancestors) becomes the active one, raised, with kActivate as for mdiActivate; the
// focus stays where it is. False when the window lies in no document; true when its document is
// active (it was already, or is now).
bool mdiActivateHolder(Window window);
// The next (or previous) document after the active one becomes active.
void mdiNext(Window client, bool previous);

void mdiMaximize(Window client, Window child);
void mdiMinimize(Window client, Window child);
// Gives a maximised or minimised document its former place.
void mdiRestore(Window client, Window child);
bool mdiIsMaximized(Window child);
bool mdiIsMinimized(Window child);

// Places the documents that are not minimised one below and right of the other, or side by side
// (vertical) or one above the other (horizontal) filling the client, and lines the minimised ones
// up along the bottom.
void mdiCascade(Window client);
void mdiTile(Window client, bool horizontal);
void mdiArrange(Window client);

// Brings the document list of the window menu up to date (titles change without a notice).
void mdiRefreshWindowMenu(Window client);

// What a frame window with a client leaves to the system: sizes the bar and the client, activates
// a document chosen from the window menu, gives the focus to the active document, opens the menus
// from Alt keys that reach the frame; the rest as defaultWindowProc.
int64_t defFrameProc(Window frame, Window client, uint32_t message, uint64_t wParam,
                     int64_t lParam);
// What a document window leaves to the system: it leaves the list when destroyed, and closing
// destroys it; the rest as defaultWindowProc.
int64_t defMdiChildProc(Window child, uint32_t message, uint64_t wParam, int64_t lParam);

}  // namespace plat
