#pragma once

#include <cstdint>

#include "platform/window/message.h"

class VelloranApp;

// The main frame window "vlAppframe": its creation runs the application's start-up, closing asks
// about the scene, and every menu command and shortcut goes to the application's routing.

// The frame window's procedure.
int64_t frameWindowProc(plat::Window window, uint32_t message, uint64_t wParam, int64_t lParam);

// Registers the class (once) and creates the frame window, titled "Facetforge", at (50, 50) and
// 100 pixels smaller than the screen each way; creation runs the start-up of the application.
// None when the window could not be made.
plat::Window createAppFrameWindow(VelloranApp& app);
