/*
 * Checks the pictures drawn for cursor ids and how the platform layer takes them as pointer
 * shapes. The drawing tests read the cells that cursorPictureForId returns, where 0 is clear, 1
 * black and 2 white. They cover size, hot spot, outline, differences between pictures and the
 * sector marked by each busy frame. The last test goes through setCurrentCursor instead and
 * compares the resulting shape numbers.
 */
#include "toolkit/vl_cursor_pictures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "core/alert_message.h"
#include "platform/cursor.h"
#include "toolkit/vl_alert.h"

namespace vl_cursor_pictures_test {

// Cells are stored row by row. Anything outside the picture reads as clear, so callers may look at
// neighbours beyond the edge.
int cell(const plat::PointerPicture& p, int x, int y) {
    if (x < 0 || y < 0 || x >= p.width || y >= p.height) return 0;
    return p.cells[static_cast<size_t>(y * p.width + x)];
}

TEST(VlCursorPicturesTest, EveryCursorIs32SquareOutlinedWithItsHotSpot) {
    const struct {
        int id, hotX, hotY;
    } cases[] = {{360, 15, 20}, {361, 1, 1},   {362, 15, 15}, {363, 15, 15}, {364, 15, 15},
                 {218, 1, 30},  {209, 15, 15}, {216, 15, 15}, {600, 15, 15}, {607, 15, 15}};
    for (const auto& c : cases) {
        const plat::PointerPicture p = cursorPictureForId(c.id);
        ASSERT_EQ(p.width, 32) << c.id;
        ASSERT_EQ(p.height, 32) << c.id;
        ASSERT_EQ(p.cells.size(), 32u * 32u) << c.id;
        EXPECT_EQ(p.hotX, c.hotX) << c.id;
        EXPECT_EQ(p.hotY, c.hotY) << c.id;
        int black = 0, white = 0;
        // Stays true when all eight neighbours of each black cell are black or white. A black cell
        // on the border fails too, because the cell beyond the edge reads as 0.
        bool outlined = true;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                if (cell(p, x, y) == 2) ++white;
                if (cell(p, x, y) != 1) continue;
                ++black;
                // Black never meets the clear background: it shows on dark and light alike.
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        if (cell(p, x + dx, y + dy) == 0) outlined = false;
            }
        // Keeps an almost empty picture from passing the outline check, which holds trivially when
        // nothing is black.
        EXPECT_GT(black, 20) << c.id;
        EXPECT_GT(white, 20) << c.id;
        EXPECT_TRUE(outlined) << c.id;
    }
    EXPECT_TRUE(cursorPictureForId(999).cells.empty());
    // 217 is the number right after the first busy style, 209 to 216, and has no picture.
    EXPECT_TRUE(cursorPictureForId(217).cells.empty());
}

TEST(VlCursorPicturesTest, TheBusyFramesAndTheDragCursorsAllDiffer) {
    std::set<std::vector<uint8_t>> seen;
    std::vector<int> ids = {218, 360, 361, 362, 363, 364};
    // Adds both busy styles, 209 to 216 and 600 to 607, for 22 pictures in all. The insert below
    // fails if a picture equals an earlier one.
    for (int i = 0; i < 8; ++i)
        ids.insert(ids.end(), {209 + i, 600 + i});
    for (int id : ids)
        EXPECT_TRUE(seen.insert(cursorPictureForId(id).cells).second) << id;
}

// Frame k of the busy cursor marks the k-th eighth of the ring clockwise from the top: the first
// style fills that sector inside the ring, the second puts its dot there; the other frames leave
// the spot clear. The ring itself is in every frame.
TEST(VlCursorPicturesTest, EachBusyFrameMarksItsOwnSectorClockwiseFromTheTop) {
    const double kPi = 3.14159265358979323846;
    for (int k = 0; k < 8; ++k) {
        // The half step aims at the middle of the sector, away from its borders. For k = 0 the
        // angle is 22.5 degrees, which gives the cell 18,9 at radius 7 and the ring cell 20,4 at
        // radius 12. The centre is 15.5 because cells run from 0 to 31, and the cosine is
        // subtracted because y grows downward.
        const double a = (k + 0.5) * kPi / 4;
        const int x = static_cast<int>(std::lround(15.5 + 7 * std::sin(a)));
        const int y = static_cast<int>(std::lround(15.5 - 7 * std::cos(a)));
        const int ringX = static_cast<int>(std::lround(15.5 + 12 * std::sin(a)));
        const int ringY = static_cast<int>(std::lround(15.5 - 12 * std::cos(a)));
        for (int frame = 0; frame < 8; ++frame) {
            for (const int first : {209, 600}) {
                const plat::PointerPicture p = cursorPictureForId(first + frame);
                EXPECT_EQ(cell(p, x, y), frame == k ? 1 : 0) << first + frame << " sector " << k;
                EXPECT_EQ(cell(p, ringX, ringY), 1) << first + frame << " sector " << k;
            }
        }
    }
}

// A picture's shape number lies at or above kCount, apart from the built-in shapes. Choosing 363
// again after 364 must give the same number as before, so the picture is not added twice. An id
// without a picture shows the arrow.
TEST(VlCursorPicturesTest, CursorIdsBecomeTheirPicturesOnceAndBadPicturesAreRefused) {
    registerToolkitServices();
    plat::setCurrentCursor(363);
    const int shape = plat::pointerShape();
    EXPECT_GE(shape, plat::pointer::kCount);
    plat::setCurrentCursor(364);
    EXPECT_NE(plat::pointerShape(), shape);
    plat::setCurrentCursor(363);
    EXPECT_EQ(plat::pointerShape(), shape);
    plat::setCurrentCursor(999);
    EXPECT_EQ(plat::pointerShape(), plat::pointer::kArrow);
    plat::setCurrentCursor(plat::kArrowCursor);
    EXPECT_EQ(plat::pointerShape(), plat::pointer::kArrow);

    // Each bad picture starts from a good one and breaks a single rule: first one cell too few for
    // 32 by 32, then a hot spot at 32, just past the last column, 31.
    plat::PointerPicture bad = cursorPictureForId(362);
    bad.cells.pop_back();
    EXPECT_EQ(plat::addPointerPicture(bad), -1);
    bad = cursorPictureForId(362);
    bad.hotX = 32;
    EXPECT_EQ(plat::addPointerPicture(bad), -1);
    setAlertMessageHandler(nullptr);
}

}  // namespace vl_cursor_pictures_test
