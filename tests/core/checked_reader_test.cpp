/*
 * Checks that CheckedReader refuses reads outside its span and reports the first one that failed.
 * Reads at a given offset, item counts and the moving cursor are tested in turn over the same
 * eight bytes.
 */
#include "core/checked_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace checked_reader_test {

const std::vector<uint8_t> kBytes = {0x12, 0x34, 0xFF, 0xFE, 0x00, 0x01, 0x80, 0x00};

TEST(CheckedReader, ReadsInsideTheSpanAndFailsOutsideWithWhereAndWhat) {
    constexpr uint64_t kHuge = std::numeric_limits<uint64_t>::max();
    // A run of length 0 fits at offset 8, the very end, but not at 9. The wrapping sums would be 2
    // and 1, both small enough to pass a plain comparison.
    struct Case {
        uint64_t at;
        uint64_t n;
        bool fits;
    };
    // The last two would wrap if checked as at + n <= size.
    for (const Case& c :
         {Case{0, 8, true}, Case{8, 0, true}, Case{7, 1, true}, Case{7, 2, false},
          Case{9, 0, false}, Case{kHuge - 1, 4, false}, Case{4, kHuge - 2, false}}) {
        // A new reader for each case, since a recorded failure stays with the reader.
        CheckedReader r(kBytes.data(), kBytes.size());
        EXPECT_EQ(r.fits(c.at, c.n), c.fits) << c.at << " " << c.n;
        EXPECT_EQ(r.bytesAt(c.at, c.n, "a run") != nullptr, c.fits) << c.at << " " << c.n;
        EXPECT_EQ(r.failed(), !c.fits);
        if (!c.fits) {
            EXPECT_EQ(r.failure().offset, c.at);
        }
    }
    CheckedReader r(kBytes.data(), kBytes.size());
    uint32_t u = 0;
    int32_t s = 0;
    EXPECT_TRUE(r.u16At(0, u, "w") && u == 0x1234);
    // 0xFFFE is 65534, and 65534 - 65536 = -2.
    EXPECT_TRUE(r.s16At(2, s, "w") && s == -2);
    EXPECT_TRUE(r.u32At(4, u, "w") && u == 0x00018000u);
    EXPECT_FALSE(r.failed());
    u = 7;
    EXPECT_FALSE(r.u32At(5, u, "a 32-bit table offset"));
    // A failed read sets the destination to 0, so the 7 does not survive.
    EXPECT_EQ(u, 0u);
    EXPECT_FALSE(r.u16At(8, u, "a later failure"));
    // The first failure is the one kept.
    EXPECT_EQ(r.failureText(), "at byte 5: expected a 32-bit table offset");
}

TEST(CheckedReader, CountsFromTheFileAreCheckedBeforeUse) {
    CheckedReader r(kBytes.data(), kBytes.size());
    // Three items of 2 bytes from offset 2 end exactly at 8; a fourth would reach 10.
    EXPECT_TRUE(r.fitsItems(2, 3, 2));
    EXPECT_FALSE(r.fitsItems(2, 4, 2));
    // A forged count whose product with the item size wraps to a small number.
    EXPECT_FALSE(r.fitsItems(0, (uint64_t{1} << 63) + 1, 2));
    // Items of size 0 take no room, so a count of 1000 fits even at the end.
    EXPECT_TRUE(r.fitsItems(8, 1000, 0));
    // fitsItems() merely answers: its refusals above were not recorded, so this is the first
    // failure and the one reported.
    EXPECT_FALSE(r.requireItems(4, 3, 2, "3 glyph offsets"));
    EXPECT_EQ(r.failureText(), "at byte 4: expected 3 glyph offsets");
}

TEST(CheckedReader, TheCursorStaysPutOnAFailedRead) {
    CheckedReader r(kBytes.data(), kBytes.size());
    uint32_t u = 0;
    ASSERT_TRUE(r.skip(6, "header"));
    EXPECT_EQ(r.remaining(), 2u);
    // Four bytes are wanted and two remain. The cursor stays at 6, so the shorter read below still
    // succeeds.
    EXPECT_FALSE(r.u32(u, "a 32-bit length"));
    EXPECT_EQ(r.position(), 6u);
    EXPECT_TRUE(r.u16(u, "w"));
    EXPECT_EQ(u, 0x8000u);
    EXPECT_EQ(r.remaining(), 0u);
    EXPECT_FALSE(r.skip(1, "w"));
    EXPECT_FALSE(r.seek(9, "w"));
    // The end itself is a valid position, and the successful seek does not clear the recorded
    // failure.
    EXPECT_TRUE(r.seek(8, "w"));
    EXPECT_EQ(r.failureText(), "at byte 6: expected a 32-bit length");
    // An empty span reads nothing.
    CheckedReader empty(nullptr, 5);
    // A null pointer makes the span empty whatever size is passed with it.
    EXPECT_EQ(empty.size(), 0u);
    EXPECT_EQ(empty.bytesAt(0, 1, "w"), nullptr);
}

}  // namespace checked_reader_test
