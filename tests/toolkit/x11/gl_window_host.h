#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "platform/window/native_window.h"
#include "tests/toolkit/x11/xvfb_fixture.h"
#include "toolkit/vl_gl_window.h"
#include "toolkit/vl_window.h"

// Opens a top-level window, waits until the X server shows it, and puts an OpenGL window of the
// given size at (20, 30) inside it. Call under ASSERT_NO_FATAL_FAILURE: a window or context that
// cannot be made fails the test.
inline void openGLWindowInHost(const char* hostName, int width, int height,
                               std::unique_ptr<vlWindow>& host,
                               std::unique_ptr<vlGLWindow>& window) {
    host = std::make_unique<vlWindow>(vlRect(100, 100, 400, 300), nullptr, hostName, true, false,
                                      false, false, false, false, false);
    ASSERT_EQ(host->create(), 0);
    for (int i = 0; i < 300 && !plat::isViewable(host->handle()); ++i)
        pumpFor(10);
    ASSERT_TRUE(plat::isViewable(host->handle()));
    window = std::make_unique<vlGLWindow>(host.get(), vlRect(20, 30, 20 + width, 30 + height),
                                          "view", 0, true);
    ASSERT_TRUE(window->hasContext()) << window->contextError();
    pumpFor(100);
}
