#pragma once

#include "platform/window/native_window.h"

// The program's cursor resources, drawn by us at 32 x 32 in black with a white outline: the frame
// drags' cursors 360 (a tab moved along its strip), 361 (a tab torn off), 362 (a corner), 363
// (left and right borders) and 364 (top and bottom borders), the eyedroppers 208 and 218, and the
// eight frames of the two busy cursors, 209 to 216 and 600 to 607. Other ids give an empty picture.
plat::PointerPicture cursorPictureForId(int id);
// The tools' cursors of the tool shelf, 32 x 32 like the others: selection 700-702, pens 710-714,
// pencils 720 and 721, corners 730 and 731, shapes 740, text 750, view tools 760-766, splits 770.
// Other ids give an empty picture.
plat::PointerPicture toolCursorPicture(int id);
