#include "platform/cursor.h"

#include <gtest/gtest.h>

#include <vector>

namespace cursor_test {

std::vector<int> changes;
void recordChange(int id) {
    changes.push_back(id);
}

TEST(CursorTest, ChangesReachTheInstalledHandler) {
    changes.clear();
    plat::setCursorChangeHandler(&recordChange);
    plat::setCurrentCursor(210);
    plat::setCurrentCursor(plat::kArrowCursor);
    plat::setCursorChangeHandler(nullptr);
    plat::setCurrentCursor(211);
    EXPECT_EQ(changes, (std::vector<int>{210, plat::kArrowCursor}));
    EXPECT_EQ(plat::currentCursor(), 211);
    plat::setCurrentCursor(plat::kArrowCursor);
}

}  // namespace cursor_test
