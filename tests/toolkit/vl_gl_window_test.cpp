#include "toolkit/vl_gl_window.h"

#include <gtest/gtest.h>

namespace vl_gl_window_test {

// Without a display a window lives in memory: it gets no context, says why, and asking again
// neither crashes nor pretends.
TEST(VlGLWindowTest, AWindowInMemoryHasNoContext) {
    vlWindow parent(vlRect(0, 0, 200, 100), nullptr, "parent", true, false, false, false, false,
                    false, false);
    ASSERT_EQ(parent.create(), 0);
    vlGLWindow view(&parent, vlRect(0, 0, 100, 50), "view", 7, true);
    EXPECT_FALSE(view.hasContext());
    EXPECT_EQ(view.contextError(), "the window has no X window");
    EXPECT_EQ(view.context(), nullptr);
    view.hide();
    EXPECT_TRUE(view.isHidden());
}

}  // namespace vl_gl_window_test
