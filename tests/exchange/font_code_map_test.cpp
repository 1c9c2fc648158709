// A text block reads its fonts for the codes it uses alone. The character map is then worked out
// for those codes only: each must get the glyph a read of every code gives it, whatever other
// codes share the list, in every character-map layout the fixtures hold.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/text/fonts/font_test_support.h"
#include "text/fonts/font.h"

namespace font_code_map_test {

using font_test::exists;
using font_test::fixture;
using font_test::readRecords;

bool sameRecord(const GlyphRecord& a, const GlyphRecord& b) {
    if (a.code != b.code || a.advance != b.advance || a.leftBearing != b.leftBearing ||
        a.contours.count() != b.contours.count())
        return false;
    for (int c = 0; c < a.contours.count(); ++c) {
        const auto p = a.contours[c];
        const auto q = b.contours[c];
        if (p.count() != q.count()) return false;
        for (int k = 0; k < p.count(); ++k) {
            if (p[k].x != q[k].x || p[k].y != q[k].y || p[k].onCurve != q[k].onCurve) return false;
        }
    }
    return true;
}

TEST(FontCodeMap, ListedCodesGetTheGlyphsOfAFullRead) {
    const std::vector<std::string> fonts = {
        "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
        fixture("cmap_format4_12.ttf"),
        fixture("cmap_format6.ttf"),
        fixture("cmap_format2.ttf"),
        fixture("mac_only.ttf"),
        fixture("unicode_mac.ttf"),
    };
    // Sparse lists: a text, Latin-1 and typographic marks (some from a Macintosh map), codes
    // past the font's and a last code.
    const std::vector<std::vector<uint16_t>> lists = {
        {' ', '3', 'D', 'F', 'a', 'c', 'e', 'f', 'g', 'n', 'o', 'r', 's', 't', 'x'},
        {0x41, 0xC5, 0xE9, 0x131, 0x2013, 0x2122, 0xFB01},
        {0, 1, 0x7F, 0x100, 0x3000, 0xF000, 0xFFFE},
    };
    int compared = 0;
    for (const std::string& path : fonts) {
        if (!exists(path)) {
            ADD_FAILURE() << path
                          << " is missing: tools/deps.sh installs the package that holds it";
            continue;
        }
        SCOPED_TRACE(path);
        // Every code read: the map walked in full, the reference.
        DynArray<uint32_t> all;
        for (uint32_t c = 0; c <= 0xFFFE; ++c)
            all.append(static_cast<uint16_t>(c));
        const velloran::Font full = readRecords(path, &all);
        ASSERT_EQ(full.glyphRecords.count(), full.charList.count());
        for (const std::vector<uint16_t>& codes : lists) {
            DynArray<uint32_t> list;
            for (uint16_t c : codes)
                list.append(c);
            const velloran::Font font = readRecords(path, &list);
            ASSERT_EQ(font.glyphRecords.count(), font.charList.count());
            for (int k = 0; k < font.glyphRecords.count(); ++k) {
                const GlyphRecord& record = font.glyphRecords[k];
                ASSERT_LT(record.code, static_cast<uint32_t>(full.glyphRecords.count()));
                EXPECT_TRUE(sameRecord(record, full.glyphRecords[static_cast<int>(record.code)]))
                    << "code " << record.code;
                ++compared;
            }
        }
    }
    EXPECT_GT(compared, 0);
}

}  // namespace font_code_map_test
