/*
 * Checks that a cursor change reaches the registered presenter and that the current cursor is
 * still tracked when none is registered.
 */
#include "platform/cursor.h"

#include <gtest/gtest.h>

#include <vector>

namespace cursor_test {

// The presenter's stand-in: records the ids it was asked to show.
class RecordedCursors : public plat::CursorPresenter {
  public:
    void showCursor(int id) override { changes.push_back(id); }
    std::vector<int> changes;
};

TEST(CursorTest, ChangesReachTheRegisteredPresenter) {
    RecordedCursors recorded;
    plat::setCursorPresenter(&recorded);
    plat::setCurrentCursor(210);
    plat::setCurrentCursor(plat::kArrowCursor);
    plat::setCursorPresenter(nullptr);
    plat::setCurrentCursor(211);
    EXPECT_EQ(recorded.changes, (std::vector<int>{210, plat::kArrowCursor}));
    EXPECT_EQ(plat::currentCursor(), 211);
    // The current cursor outlives the test, so the arrow is put back for later tests.
    plat::setCurrentCursor(plat::kArrowCursor);
}

}  // namespace cursor_test
